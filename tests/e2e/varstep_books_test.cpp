// The two gold-aligned books through the variable-step search (a parameter
// store with TransitionsFixes 0): every sentence of each side is exported
// once and in order, and the alignment keeps the quality it had when first
// measured.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "e2e.h"
#include "scorer.h"
#include "support/run.h"
#include "support/scratch.h"

namespace brivel::test {
namespace {

namespace fs = std::filesystem;

// Measured when the search first ran on the books (2026-12-21). With no
// lexical weight and no transition cost, larger steps cost fewer terms, so
// this search merges sentences far more than the fixed-step one: swann 267
// of 400 links right against 463 gold links, travailleurs 134 of 298 against
// 359.
struct Quality {
  const char* book;
  double linkP, linkR, pairP, pairR;
};
constexpr double kTolerance = 0.02;
constexpr Quality kMeasured[] = {
    {"swann", 0.667, 0.577, 0.681, 0.752},
    {"travailleurs", 0.450, 0.373, 0.500, 0.556},
};

class VariableStepBookRun : public ::testing::TestWithParam<Quality> {};

TEST_P(VariableStepBookRun, ExportsEverySentenceOnceInOrderAndKeepsItsQuality) {
  const fs::path src = booksDir();
  ScratchDir dir;
  const std::string book = GetParam().book;
  for (const char* lang : {".en.xml", ".fr.xml"}) fs::copy_file(src / (book + lang), book + lang);
  const std::string outil = shellQuote((binaryDir() / "brivel-param").string());
  ASSERT_EQ(std::system((outil + " p0.dat --transitions-fixes 0 --set IndiceLex=0").c_str()), 0);
  const RunResult r = runBrivel(
      {book + ".en.xml", book + ".fr.xml", "-format1", "xml", "-format2", "xml", "-paramfile", "p0.dat"});
  ASSERT_EQ(r.status, 0) << r.out;

  std::string error;
  const auto ours = readCesAlign(readFile(book + ".en-fr.cesalign"), error);
  ASSERT_TRUE(ours) << error;
  const auto gold = readCesAlign(readFile(src / (book + ".en-fr.gold.cesalign")), error);
  ASSERT_TRUE(gold) << "gold: " << error;
  EXPECT_EQ(sideIds(*ours, 1), sentenceIds(readFile(book + ".en.xml")));
  EXPECT_EQ(sideIds(*ours, 2), sentenceIds(readFile(book + ".fr.xml")));

  const Scores s = score(*ours, *gold);
  const Quality& q = GetParam();
  std::printf("%s, variable steps: links P %.3f R %.3f (%zu found, %zu gold, %zu correct); "
              "pairs P %.3f R %.3f (%zu found, %zu gold, %zu correct)\n",
              q.book, s.links.precision(), s.links.recall(), s.links.found, s.links.reference, s.links.correct,
              s.pairs.precision(), s.pairs.recall(), s.pairs.found, s.pairs.reference, s.pairs.correct);
  EXPECT_GE(s.links.precision(), q.linkP - kTolerance);
  EXPECT_GE(s.links.recall(), q.linkR - kTolerance);
  EXPECT_GE(s.pairs.precision(), q.pairP - kTolerance);
  EXPECT_GE(s.pairs.recall(), q.pairR - kTolerance);
}

INSTANTIATE_TEST_SUITE_P(Transread, VariableStepBookRun, ::testing::ValuesIn(kMeasured),
                         [](const auto& info) { return std::string(info.param.book); });

}  // namespace
}  // namespace brivel::test
