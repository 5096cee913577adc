// The variable-step search weighing sentence pairs by their cognates
// (IndiceLex 1) through the binary: the bundled sample and the two
// gold-aligned books, every sentence once and in order, and the books
// aligned better than with no lexical weight.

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

void parametres(const std::string& fichier, const std::string& indice) {
  const std::string outil = shellQuote((binaryDir() / "brivel-param").string());
  ASSERT_EQ(std::system((outil + " " + fichier + " --transitions-fixes 0 --set IndiceLex=" + indice).c_str()), 0);
}

TEST(CognateWeight, SampleAlignsWithEverySentenceOnce) {
  ScratchDir dir;
  for (const char* f : {"lighthouse.en.txt", "lighthouse.fr.txt"}) fs::copy_file(sourceDir() / "samples" / f, f);
  parametres("p0.dat", "0");
  parametres("p1.dat", "1");
  std::string error;
  const RunResult r0 = runBrivel({"lighthouse.en.txt", "lighthouse.fr.txt", "-paramfile", "p0.dat"});
  ASSERT_EQ(r0.status, 0) << r0.out;
  const auto sans = readCesAlign(readFile("lighthouse.en-fr.cesalign"), error);
  ASSERT_TRUE(sans) << error;
  const RunResult r1 = runBrivel({"lighthouse.en.txt", "lighthouse.fr.txt", "-paramfile", "p1.dat"});
  ASSERT_EQ(r1.status, 0) << r1.out;
  const auto avec = readCesAlign(readFile("lighthouse.en-fr.cesalign"), error);
  ASSERT_TRUE(avec) << error;
  EXPECT_EQ(sideIds(*avec, 1), sideIds(*sans, 1));
  EXPECT_EQ(sideIds(*avec, 2), sideIds(*sans, 2));
}

// Measured when the cognate weight was first wired in (2026-12-21). Without
// a lexical weight the same search scores swann links P 0.667 R 0.577, pairs
// P 0.681 R 0.752; travailleurs links P 0.450 R 0.373, pairs P 0.500 R 0.556.
struct Quality {
  const char* book;
  double linkP, linkR, pairP, pairR;
};
constexpr double kTolerance = 0.02;
constexpr Quality kMeasured[] = {
    {"swann", 0.742, 0.678, 0.785, 0.833},
    {"travailleurs", 0.684, 0.596, 0.740, 0.798},
};

class CognateWeightBookRun : public ::testing::TestWithParam<Quality> {};

TEST_P(CognateWeightBookRun, ExportsEverySentenceOnceInOrderAndKeepsItsQuality) {
  const fs::path src = booksDir();
  ScratchDir dir;
  const std::string book = GetParam().book;
  for (const char* lang : {".en.xml", ".fr.xml"}) fs::copy_file(src / (book + lang), book + lang);
  parametres("p1.dat", "1");
  const RunResult r = runBrivel(
      {book + ".en.xml", book + ".fr.xml", "-format1", "xml", "-format2", "xml", "-paramfile", "p1.dat"});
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
  std::printf("%s, cognate weight: links P %.3f R %.3f (%zu found, %zu gold, %zu correct); "
              "pairs P %.3f R %.3f (%zu found, %zu gold, %zu correct)\n",
              q.book, s.links.precision(), s.links.recall(), s.links.found, s.links.reference, s.links.correct,
              s.pairs.precision(), s.pairs.recall(), s.pairs.found, s.pairs.reference, s.pairs.correct);
  EXPECT_GE(s.links.precision(), q.linkP - kTolerance);
  EXPECT_GE(s.links.recall(), q.linkR - kTolerance);
  EXPECT_GE(s.pairs.precision(), q.pairP - kTolerance);
  EXPECT_GE(s.pairs.recall(), q.pairR - kTolerance);
}

INSTANTIATE_TEST_SUITE_P(Transread, CognateWeightBookRun, ::testing::ValuesIn(kMeasured),
                         [](const auto& info) { return std::string(info.param.book); });

}  // namespace
}  // namespace brivel::test
