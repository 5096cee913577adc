// A translation memory as FILE1: both texts and their links are loaded from
// it and exported (and scored) as a run's own alignment would be.

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "driver/brivel.h"
#include "frontend.h"
#include "support/run.h"
#include "support/scratch.h"

namespace brivel::test {
namespace {

namespace fs = std::filesystem;

// The creation date depends on when the run took place. Only its value is emptied, so a memory
// that lost the attribute altogether would still compare as different.
std::string sansDate(std::string tmx) {
  static const std::regex date(R"(creationdate="[^"]*")");
  return std::regex_replace(tmx, date, "creationdate=\"\"");
}

// One alignment is followed along two routes, straight to cesAlign and through a memory to
// cesAlign, and both results must agree. The memory is also exported as a memory, which must
// reproduce it apart from the dates.
TEST(Memoire, TmxWrittenByBrivelReadsBackIntoTheSameLinks) {
  ScratchDir dir;
  copierExemple();
  ASSERT_EQ(runBrivelSplit({"l.en.txt", "l.fr.txt", "-export_format", "tmx"}).status, kExitExported);
  // The direct export needs a name of its own: the conversion of the memory further down writes to
  // l.en-fr.cesalign, the default name, and would replace it.
  ASSERT_EQ(runBrivelSplit({"l.en.txt", "l.fr.txt", "-export_file", "direct.cesalign"}).status, kExitExported);
  const std::string tmx = readFile("l.en-fr.tmx");

  // The memory given back, exported as a memory again: the same units.
  const SplitRun encore = runBrivelSplit({"l.en-fr.tmx", "en-fr", "-export_format", "tmx", "-export_file", "back.tmx"});
  ASSERT_EQ(encore.status, kExitExported) << encore.out << encore.err;
  EXPECT_EQ(sansDate(readFile("back.tmx")), sansDate(tmx));

  // Converted to cesAlign, named after the memory: one link per unit, with
  // the beads of the run that wrote it.
  const SplitRun ces = runBrivelSplit({"l.en-fr.tmx", "en-fr"});
  ASSERT_EQ(ces.status, kExitExported) << ces.out << ces.err;
  EXPECT_NE(ces.out.find("Alignment written to l.en-fr.cesalign"), std::string::npos) << ces.out;
  const std::string lu = readFile("l.en-fr.cesalign"), direct = readFile("direct.cesalign");
  // A unit lost or split on reading would change this number. The next check ties the same number
  // to the direct export, so that an error made while writing the memory shows as well.
  EXPECT_EQ(compter(lu, "<link "), compter(tmx, "<tu>"));
  EXPECT_EQ(compter(lu, "<link "), compter(direct, "<link "));
  // The beads' shapes (how many ids each side holds) are those of the run.
  static const std::regex cibles(R"re(xtargets="([^"]*)")re");
  // Only the blanks and semicolons of each xtargets value are kept, so "a b ; c" becomes two
  // blanks, a semicolon and a blank. The ids themselves drop out, as a text loaded from a memory
  // need not number its sentences like the original documents.
  const auto formes = [](const std::string& x) {
    std::vector<std::string> v;
    for (auto it = std::sregex_iterator(x.begin(), x.end(), cibles); it != std::sregex_iterator(); ++it) {
      std::string f;
      for (char c : (*it)[1].str())
        if (c == ' ' || c == ';') f += c;
      v.push_back(f);
    }
    return v;
  };
  // The vectors are compared in order, so two links of different shapes that changed places fail
  // here although the counts above agree.
  EXPECT_EQ(formes(lu), formes(direct));
}

// The languages come from FILE2, in its order: the French variants become
// text 1.
TEST(Memoire, File2OrdersTheLanguages) {
  ScratchDir dir;
  writeFile("m.tmx",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tmx version=\"1.4\"><header srclang=\"en\"/><body>\n"
         "<tu><tuv xml:lang=\"en\"><seg>The house is red.</seg></tuv><tuv xml:lang=\"fr\"><seg>La maison est "
         "rouge.</seg></tuv></tu>\n"
         "<tu><tuv xml:lang=\"en-GB\"><seg>The cat sleeps.</seg></tuv><tuv xml:lang=\"fr-FR\"><seg>Le chat "
         "dort.</seg></tuv></tu>\n"
         "</body></tmx>\n");
  // The units list English first, so French can only come first in the output if the order of
  // FILE2 decides.
  const SplitRun r = runBrivelSplit({"m.tmx", "fr-en", "-export_format", "txt"});
  ASSERT_EQ(r.status, kExitExported) << r.out << r.err;
  const std::string txt = readFile("m.fr-en.txt");
  const std::size_t maison = txt.find("maison"), house = txt.find("house");
  ASSERT_NE(maison, std::string::npos) << txt;
  // This must stop the test: npos is the largest value, so a missing house would let the order
  // check below pass.
  ASSERT_NE(house, std::string::npos) << txt;
  EXPECT_LT(maison, house);
  // The second unit is marked en-GB and fr-FR. Finding its French word shows that a variant with a
  // region is taken for the plain code fr.
  EXPECT_NE(txt.find("chat"), std::string::npos);
}

// One of the two languages is present in every unit, which is still not enough: without German
// there is nothing to link, and the run has to fail instead of exporting half an alignment.
TEST(Memoire, MemoryWithoutTheSecondLanguageExportsNothing) {
  ScratchDir dir;
  writeFile("m.tmx",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tmx version=\"1.4\"><body>\n"
         "<tu><tuv xml:lang=\"en\"><seg>The house is red.</seg></tuv><tuv xml:lang=\"fr\"><seg>La maison est "
         "rouge.</seg></tuv></tu>\n"
         "<tu><tuv xml:lang=\"en\"><seg>The cat sleeps.</seg></tuv><tuv xml:lang=\"fr\"><seg>Le chat "
         "dort.</seg></tuv></tu>\n"
         "</body></tmx>\n");
  const SplitRun r = runBrivelSplit({"m.tmx", "en-de"});
  EXPECT_EQ(r.status, kExitFailed) << r.out << r.err;
  // Exactly one line break means one line of error, with no further messages following from the
  // first.
  EXPECT_EQ(compter(r.err, "\n"), 1u) << r.err;
  EXPECT_NE(r.err.find("the translation memory m.tmx gave no text in en and de"), std::string::npos) << r.err;
  EXPECT_FALSE(fs::exists("m.en-de.cesalign"));
}

TEST(Memoire, CommandLinesThatCannotReadAMemoryAreRefused) {
  ScratchDir dir;
  copierExemple();
  // This memory has no units, but the expected lines are about the command line and not about a
  // memory without text.
  writeFile("m.tmx", "<tmx/>\n");
  // The pair en-EN is refused because the two codes differ only in case. The last case turns the
  // matter round: tmx is no format for FILE2 when FILE1 is a document.
  struct Cas {
    std::vector<std::string> args;
    const char* ligne;
  } cas[] = {
      {{"m.tmx", "l.fr.txt"},
       "with a translation memory as FILE1, FILE2 names its two languages as LANG1-LANG2 (eg. en-fr), not "
       "l.fr.txt"},
      {{"m.tmx", "en-EN"},
       "with a translation memory as FILE1, FILE2 names its two languages as LANG1-LANG2 (eg. en-fr), not en-EN"},
      {{"m.tmx", "en-fr", "-format2", "txt"}, "-format2 has no use with a translation memory: FILE2 names the languages"},
      {{"m.tmx", "en-fr", "-save_dat", "yes"},
       "-save_dat yes keeps the stores of documents read, not those of a translation memory"},
      {{"m.tmx", "en-fr", "-anchor_points_file", "l.fr.txt", "-anchor_points_format", "ces"},
       "-anchor_points_file has no use with a translation memory: its links are the alignment"},
      {{"l.en.txt", "l.fr.txt", "-format2", "tmx"}, "-format2 tmx is not one of txt|ces|html|dat|ttg|txs|xip|xml"},
  };
  for (const Cas& c : cas) attendreRefus(c.args, c.ligne);
}

}  // namespace
}  // namespace brivel::test
