// Name patterns as FILE1 and FILE2: the files they pair, the files they leave
// out, and the export of each pair.

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>
#include <string>

#include "driver/brivel.h"
#include "support/files.h"
#include "support/run.h"
#include "support/scratch.h"

namespace brivel {
namespace {

namespace fs = std::filesystem;
using test::runBrivelSplit;
using test::readFile;
using test::ScratchDir;
using test::writeFile;

// Sentences of both languages with numbers and names for the anchors.
std::string texte(const std::string& langue, const std::string& livre, int n) {
  std::string t;
  // Line i carries the year 1800+i and the count i*7, so i=3 gives 1803 and 21 in both languages:
  // the numbers and the name agree line by line between the two texts. Any langue other than "en"
  // gives French.
  for (int i = 1; i <= n; ++i)
    t += (langue == "en" ? "In " + std::to_string(1800 + i) + " " + livre + " sailed to Brest with " +
                               std::to_string(i * 7) + " men.\n"
                         : "En " + std::to_string(1800 + i) + " " + livre + " fit voile vers Brest avec " +
                               std::to_string(i * 7) + " hommes.\n");
  return t;
}

// The text-1 ids of the links of a cesAlign export.
std::set<std::string> idsTexte1(const std::string& ces) {
  std::set<std::string> ids;
  // The capture stops at the first semicolon and can't cross a quote: from xtargets="a-s1
  // a-s2;b-s1" it takes "a-s1 a-s2", the text-1 side alone.
  static const std::regex lien(R"re(xtargets="([^;"]*);)re");
  for (auto it = std::sregex_iterator(ces.begin(), ces.end(), lien); it != std::sregex_iterator(); ++it) {
    std::string cote = (*it)[1];
    std::size_t p = 0;
    // Runs of spaces are skipped, and a link with an empty text-1 side adds no id.
    while ((p = cote.find_first_not_of(' ', p)) != std::string::npos) {
      const std::size_t f = cote.find(' ', p);
      // For the last id f is npos: substr clamps the length to the end of cote, and the next
      // search from npos ends the loop. An id found in several links is kept once.
      ids.insert(cote.substr(p, f - p));
      p = f;
    }
  }
  return ids;
}

TEST(Patterns, EachPairHasItsExportAndTheFilesLeftOutAreNamed) {
  ScratchDir dir;
  // The 12 lines of Alpha and 9 of Beta fix the id ranges and the total of 21 checked below.
  writeFile("corpus/alpha.en.txt", texte("en", "Alpha", 12));
  writeFile("corpus/alpha.fr.txt", texte("fr", "Alpha", 12));
  writeFile("corpus/beta.en.txt", texte("en", "Beta", 9));
  writeFile("corpus/beta.fr.txt", texte("fr", "Beta", 9));
  writeFile("corpus/gamma.en.txt", texte("en", "Gamma", 3));  // no French
  writeFile("corpus/delta.fr.txt", texte("fr", "Delta", 3));  // no English
  const test::SplitRun r = runBrivelSplit({"corpus/*.en.txt", "corpus/*.fr.txt"});
  ASSERT_EQ(r.status, kExitExported) << r.out << r.err;
  // The whole of standard error is compared, so the order counts too: first the file left out of
  // the FILE1 pattern, then the one of FILE2.
  EXPECT_EQ(r.err,
            "brivel: corpus/gamma.en.txt has no partner among corpus/*.fr.txt: it is left out\n"
            "brivel: corpus/delta.fr.txt has no partner among corpus/*.en.txt: it is left out\n");
  EXPECT_NE(r.out.find("Output FILE : corpus/alpha.en-fr.cesalign corpus/beta.en-fr.cesalign   format : cesalign"),
            std::string::npos)
      << r.out;
  // Both lines are sought as one string: alpha has to come straight before beta.
  EXPECT_NE(r.out.find("Alignment written to corpus/alpha.en-fr.cesalign\n"
                       "Alignment written to corpus/beta.en-fr.cesalign\n"),
            std::string::npos)
      << r.out;
  // A star in a file name would mean an export was named after the pattern instead of the pair.
  for (const auto& e : fs::directory_iterator("corpus"))
    EXPECT_EQ(e.path().filename().string().find('*'), std::string::npos) << e.path();
  // Each export holds the sentences of its own pair's file of text 1.
  const std::set<std::string> alpha = idsTexte1(readFile("corpus/alpha.en-fr.cesalign"));
  const std::set<std::string> beta = idsTexte1(readFile("corpus/beta.en-fr.cesalign"));
  for (int i = 1; i <= 12; ++i) EXPECT_TRUE(alpha.count("alpha-s" + std::to_string(i))) << i;
  // Sentence numbers run on from one pair to the next: beta starts at 13, after alpha's 12, and
  // ends at 12 + 9 = 21.
  for (int i = 13; i <= 21; ++i) EXPECT_TRUE(beta.count("beta-s" + std::to_string(i))) << i;
  // rfind from position 0 can match only at the start, so this is a prefix test. It catches ids of
  // another file, which the presence checks above would let through.
  for (const std::string& id : alpha) EXPECT_EQ(id.rfind("alpha-", 0), 0u) << id;
  for (const std::string& id : beta) EXPECT_EQ(id.rfind("beta-", 0), 0u) << id;

  // With -export_file the whole corpus goes into that one file.
  const test::SplitRun un = runBrivelSplit({"corpus/*.en.txt", "corpus/*.fr.txt", "-export_file", "corpus.ces"});
  ASSERT_EQ(un.status, kExitExported) << un.out << un.err;
  const std::set<std::string> tout = idsTexte1(readFile("corpus.ces"));
  // 12 + 9 sentences; the 3 of gamma, which has no partner, would make it 24.
  EXPECT_EQ(tout.size(), 21u);
}

TEST(Patterns, APatternOfOnePairNamesTheExportAfterThePair) {
  ScratchDir dir;
  writeFile("corpus/alpha.en.txt", texte("en", "Alpha", 6));
  writeFile("corpus/alpha.fr.txt", texte("fr", "Alpha", 6));
  const test::SplitRun r = runBrivelSplit({"corpus/al*.en.txt", "corpus/*.fr.txt", "-export_format", "txt"});
  ASSERT_EQ(r.status, kExitExported) << r.out << r.err;
  // Both files are paired, so no line about a file left out is expected.
  EXPECT_EQ(r.err, "");
  EXPECT_TRUE(fs::exists("corpus/alpha.en-fr.txt"));
  EXPECT_NE(r.out.find("Output FILE : corpus/alpha.en-fr.txt   format : txt"), std::string::npos) << r.out;
}

TEST(Patterns, NoPairIsSaidAsSuchAndNothingIsRead) {
  ScratchDir dir;
  writeFile("corpus/alpha.en.txt", texte("en", "Alpha", 3));
  writeFile("corpus/beta.en.txt", texte("en", "Beta", 3));
  writeFile("corpus/gamma.fr.txt", texte("fr", "Gamma", 3));
  const test::SplitRun r = runBrivelSplit({"corpus/*.en.txt", "corpus/*.fr.txt"});
  EXPECT_EQ(r.status, kExitUsage);
  // With no pair at all, this message stands alone: the three files get no "left out" lines of
  // their own.
  EXPECT_EQ(r.err,
            "brivel: no pair: no file of corpus/*.en.txt shares its NAME with a file of corpus/*.fr.txt (a pair is "
            "NAME.LANG1.EXT and NAME.LANG2.EXT, eg. bovary.en.txt and bovary.fr.txt)\n");
  EXPECT_NE(r.out.find("USAGE : "), std::string::npos);
  EXPECT_EQ(r.out.find("File1 : "), std::string::npos) << r.out;  // never committed
  // An export in the default format would show here by its .cesalign extension.
  for (const auto& e : fs::directory_iterator("corpus")) EXPECT_EQ(e.path().extension(), ".txt") << e.path();
}

}  // namespace
}  // namespace brivel
