// brivel -merge: cesAlign alignments of several language pairs merged by
// transitive closure, one cesAlign file per pair.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "driver/brivel.h"
#include "frontend.h"
#include "support/run.h"
#include "support/scratch.h"

namespace brivel::test {
namespace {

namespace fs = std::filesystem;

// Builds a small cesAlign text with the languages declared in the order l1, l2. Each entry of
// liens goes unescaped into one xtargets, so it must be "ids of l1;ids of l2" and hold no quote or
// markup.
std::string cesAlign(const std::string& l1, const std::string& l2, const std::vector<std::string>& liens) {
  std::string x = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<cesAlign type=\"sent\" version=\"1.6\">\n"
                  "<cesHeader version=\"2.3\"><translations>\n<translation lang=\"" + l1 +
                  "\" />\n<translation lang=\"" + l2 + "\" />\n</translations></cesHeader>\n<linkList>\n"
                  "<linkGrp targType=\"s\">\n";
  for (const std::string& l : liens) x += "<link xtargets=\"" + l + "\" />\n";
  return x + "</linkGrp>\n</linkList>\n</cesAlign>\n";
}

// Values come back in document order and untrimmed, so comparing them also checks the order of the
// links and the spaces around the semicolon.
std::vector<std::string> cibles(const std::string& ces) {
  // The raw string needs its own delimiter, re, because the pattern itself holds a parenthesis
  // followed by a quote, which would end a plain one.
  static const std::regex re(R"re(xtargets="([^"]*)")re");
  std::vector<std::string> v;
  for (auto it = std::sregex_iterator(ces.begin(), ces.end(), re); it != std::sregex_iterator(); ++it)
    v.push_back((*it)[1]);
  return v;
}

// English-French and French-German alignments of one text: the groups
// {en s1, fr s1, de s4} and {en s2, fr s2}, written for each pair, the
// English-German one that only the closure gives included.
TEST(Fusion, TwoPairsGiveThreeMergedFiles) {
  ScratchDir dir;
  writeFile("corpus.en-fr.ces", cesAlign("en", "fr", {"s1;s1", "s2;s2"}));
  writeFile("corpus.fr-de.ces", cesAlign("fr", "de", {"s1;s4"}));
  // The merge does not create its output folder; a missing one is refused.
  fs::create_directories("out");
  const SplitRun r = runBrivelSplit({"-merge", "out", "corpus.en-fr.ces", "corpus.fr-de.ces"});
  ASSERT_EQ(r.status, kExitExported) << r.out << r.err;
  EXPECT_EQ(r.err, "");
  // Links are written with spaces around the semicolon, unlike the input. French s2 has no German
  // link, so its group keeps an empty German side, "s2 ; ", instead of being left out.
  struct Attendu {
    const char* fichier;
    std::vector<std::string> liens;
  } attendus[] = {
      {"out/corpus.en-fr.ces", {"s1 ; s1", "s2 ; s2"}},
      {"out/corpus.fr-de.ces", {"s1 ; s4", "s2 ; "}},
      {"out/corpus.en-de.ces", {"s1 ; s4", "s2 ; "}},
  };
  for (const Attendu& a : attendus) {
    EXPECT_NE(r.out.find(std::string("Creation de ") + a.fichier + " terminee."), std::string::npos) << r.out;
    EXPECT_EQ(cibles(readFile(a.fichier)), a.liens) << a.fichier;
    EXPECT_EQ(std::system(("xmllint --noout --nonet " + std::string(a.fichier)).c_str()), 0) << a.fichier;
  }
  // Three languages make three pairs, so a count of 3 rules out extras such as a reversed fr-en
  // file.
  EXPECT_EQ(std::distance(fs::directory_iterator("out"), fs::directory_iterator()), 3);
}

TEST(Fusion, CommandLinesThatCannotMergeAreRefusedWithoutWriting) {
  ScratchDir dir;
  writeFile("corpus.en-fr.ces", cesAlign("en", "fr", {"s1;s1"}));
  writeFile("corpus.fr-de.ces", cesAlign("fr", "de", {"s1;s4"}));
  // Same content as corpus.fr-de.ces, so the name alone can be the reason for the refusal.
  writeFile("corpus.ces", cesAlign("fr", "de", {"s1;s4"}));
  // Present so that the cases naming out fail for their own reason, not for a missing folder.
  fs::create_directories("out");
  struct Cas {
    std::vector<std::string> args;
    const char* ligne;
  } cas[] = {
      {{"-merge", "out", "corpus.en-fr.ces"},
       "-merge needs an output folder and two cesAlign files or more: brivel -merge OUTPUT_FOLDER FILE..."},
      {{"-merge", "nowhere", "corpus.en-fr.ces", "corpus.fr-de.ces"},
       "-merge: the output folder nowhere is not a folder"},
      {{"-merge", "out", "corpus.en-fr.ces", "corpus.de-it.ces"}, "-merge: corpus.de-it.ces is not found"},
      {{"-merge", "out", "corpus.en-fr.ces", "corpus.ces"},
       "-merge: the name of corpus.ces gives no language pair (NAME.LANG1-LANG2.EXT, eg. corpus.en-fr.ces)"},
      {{"-merge", ".", "corpus.en-fr.ces", "corpus.fr-de.ces"},
       "-merge: the merged file ./corpus.en-fr.ces would overwrite the input corpus.en-fr.ces"},
  };
  // The cases can share one scratch folder because attendreRefus checks after each that its
  // contents are unchanged.
  for (const Cas& c : cas) attendreRefus(c.args, c.ligne);
}

}  // namespace
}  // namespace brivel::test
