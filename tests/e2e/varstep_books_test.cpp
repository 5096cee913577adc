// The two gold-aligned books through the variable-step search (a parameter
// store with TransitionsFixes 0): every sentence of each side is exported
// once and in order, and the alignment keeps the quality it had when first
// measured.

#include <gtest/gtest.h>

#include <string>

#include "books.h"
#include "support/scratch.h"

namespace brivel::test {
namespace {

// Measured when the search first ran on the books (2026-12-21). With no
// lexical weight and no transition cost, larger steps cost fewer terms, so
// this search merges sentences far more than the fixed-step one: swann 267
// of 400 links right against 463 gold links, travailleurs 134 of 298 against
// 359.
constexpr BookFloors kMeasured[] = {
    {.book = "swann", .linkP = 0.667, .linkR = 0.577, .pairP = 0.681, .pairR = 0.752},
    {.book = "travailleurs", .linkP = 0.450, .linkR = 0.373, .pairP = 0.500, .pairR = 0.556},
};

class VariableStepBookRun : public ::testing::TestWithParam<BookFloors> {};

TEST_P(VariableStepBookRun, ExportsEverySentenceOnceInOrderAndKeepsItsQuality) {
  ScratchDir dir;
  const std::string book = GetParam().book;
  copyBook(book);
  writeParams("p0.dat", "--transitions-fixes 0 --set IndiceLex=0");
  checkBookQuality(alignBook(book, {"-paramfile", "p0.dat"}), GetParam(), "variable steps");
}

INSTANTIATE_TEST_SUITE_P(Transread, VariableStepBookRun, ::testing::ValuesIn(kMeasured), bookCaseName);

}  // namespace
}  // namespace brivel::test
