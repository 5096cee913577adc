// Token-form codes: the odometer sequence, its order, and running out.

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "foundation/codes.h"
#include "foundation/log.h"
#include "support/log.h"
#include "support/scratch.h"

namespace brivel {
namespace {

std::string apres(std::string code, int pas) {
  EtatFondation g;
  std::optional<std::string> codeaaa = std::move(code);
  for (int i = 0; i < pas; ++i) EXPECT_TRUE(nextCode(g, codeaaa));
  return codeCourant(codeaaa).value_or("<none>");
}

TEST(Codes, SequenceOfTheOdometer) {
  struct Cas {
    const char* depart;
    int pas;
    const char* attendu;
  };
  // A position has 58 values, from 'A' to 'z' in byte order. So 58 steps carry once into the
  // middle character, and 3364 = 58 x 58 steps carry into the first.
  for (const Cas& c : {Cas{"AAA", 1, "AAB"}, Cas{"AAA", 58, "ABA"}, Cas{"AAA", 3364, "BAA"},
                       Cas{"AAz", 1, "ABA"}, Cas{"AZz", 1, "A[A"}, Cas{"Azz", 1, "BAA"}, Cas{"zzy", 1, "zzz"},
                       Cas{"AAY", 2, "AA["}})
    EXPECT_EQ(apres(c.depart, c.pas), c.attendu) << c.depart << " + " << c.pas;
  // The six characters between 'Z' and 'a' are digits of the sequence too.
  EXPECT_EQ(nextCar('Z'), '[');
  EXPECT_EQ(nextCar('`'), 'a');
}

TEST(Codes, EveryCodeIsHandedOutOnceInByteOrder) {
  test::ScratchDir scratch;
  EtatFondation g;
  openLog(g);
  std::optional<std::string> codeaaa = kPremierCode;
  std::string precedent;
  std::size_t n = 0;
  while (auto c = codeCourant(codeaaa)) {
    // Strictly rising order also proves that no code comes twice; the empty starting value is
    // below any code.
    ASSERT_LT(precedent, *c);
    for (char b : *c) ASSERT_TRUE(b >= 'A' && b <= 'z');
    precedent = *c;
    ++n;
    // The step from "zzz" still succeeds and leaves the counter absent, which ends the loop.
    ASSERT_TRUE(nextCode(g, codeaaa));
  }
  EXPECT_EQ(n, 58u * 58u * 58u);
  EXPECT_EQ(precedent, "zzz");
  closeLog(g);
}

TEST(Codes, RunningOutLogsOnceAndNeverWaitsForInput) {
  test::ScratchDir scratch;
  EtatFondation g;
  openLog(g);
  std::optional<std::string> codeaaa = "zzz";
  // Nothing is open for reading: a pause for a key would find no input.
  EXPECT_TRUE(nextCode(g, codeaaa));
  EXPECT_FALSE(codeaaa);
  EXPECT_FALSE(codeCourant(codeaaa));
  EXPECT_FALSE(nextCode(g, codeaaa));
  EXPECT_FALSE(nextCode(g, codeaaa));
  closeLog(g);
  EXPECT_EQ(test::logText(), "limites du code atteintes.\n");
}

TEST(Codes, AbsentCounterFails) {
  EtatFondation g;
  std::optional<std::string> codeaaa;
  EXPECT_FALSE(codeCourant(codeaaa));
  EXPECT_FALSE(nextCode(g, codeaaa));
}

}  // namespace
}  // namespace brivel
