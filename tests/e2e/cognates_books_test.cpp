// The variable-step search weighing sentence pairs by their cognates
// (IndiceLex 1) through the binary: the bundled sample and the two
// gold-aligned books, every sentence once and in order, and the books
// aligned better than with no lexical weight.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "books.h"
#include "e2e.h"
#include "scorer.h"
#include "support/run.h"
#include "support/scratch.h"

namespace brivel::test {
namespace {

namespace fs = std::filesystem;

void parametres(const std::string& fichier, const std::string& indice) {
  writeParams(fichier, "--transitions-fixes 0 --set IndiceLex=" + indice);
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
constexpr BookFloors kMeasured[] = {
    {.book = "swann", .linkP = 0.742, .linkR = 0.678, .pairP = 0.785, .pairR = 0.833},
    {.book = "travailleurs", .linkP = 0.684, .linkR = 0.596, .pairP = 0.740, .pairR = 0.798},
};

class CognateWeightBookRun : public ::testing::TestWithParam<BookFloors> {};

TEST_P(CognateWeightBookRun, ExportsEverySentenceOnceInOrderAndKeepsItsQuality) {
  ScratchDir dir;
  const std::string book = GetParam().book;
  copyBook(book);
  parametres("p1.dat", "1");
  checkBookQuality(alignBook(book, {"-paramfile", "p1.dat"}), GetParam(), "cognate weight");
}

INSTANTIATE_TEST_SUITE_P(Transread, CognateWeightBookRun, ::testing::ValuesIn(kMeasured), bookCaseName);

}  // namespace
}  // namespace brivel::test
