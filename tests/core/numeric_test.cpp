/*
 * Covers number helpers and the functions that build and split keys, mostly at their edges: 32-bit
 * overflow, 16-bit wrap-around, tiny powers and keys too long to fit. Pair keys are tested first
 * with an explicit flag, then with the flag held in the state.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "foundation/etat.h"
#include "foundation/tools.h"

using namespace brivel;

TEST(Numeric, MaxMin) {
  EXPECT_EQ(brivel::max(2.5, 1.0), 2.5);
  EXPECT_EQ(brivel::min(2.5, 1.0), 1.0);
  EXPECT_EQ(brivel::max(-1.0, -1.0), -1.0);
  EXPECT_EQ(maxdword(3, 7), 7u);
  EXPECT_EQ(mindword(3, 7), 3u);
  EXPECT_EQ(maxdword(4294967295u, 0), 4294967295u);
}

TEST(Numeric, BinomialCoefficients) {
  struct Case {
    std::uint16_t n, k;
    std::uint32_t c;
  };
  // For k above n, as in 3 and 5, combinaison gives 1, whereas combin gives 0 for 2 and 5 below.
  const std::vector<Case> cases = {
      {5, 2, 10}, {5, 5, 1}, {5, 4, 5}, {3, 5, 1}, {5, 0, 1}, {1, 0, 1}, {0, 0, 1},
      {10, 3, 120}, {20, 10, 184756}, {30, 15, 155117520}, {33, 16, 1166803110},
  };
  for (const auto& c : cases) EXPECT_EQ(combinaison(c.n, c.k), c.c) << c.n << " " << c.k;
  EXPECT_EQ(combin(7, 1), 7u);
  EXPECT_EQ(combin(6, 2), 15u);
  EXPECT_EQ(combin(6, 0), 1u);
  EXPECT_EQ(combin(2, 5), 0u);
  // Past the 32-bit range the coefficient saturates instead of wrapping.
  EXPECT_EQ(combinaison(40, 20), 4294967295u);
  EXPECT_EQ(combinaison(65535, 30000), 4294967295u);
}

TEST(Numeric, PowerAndBinomialProbability) {
  EXPECT_NEAR(PUISSANCE(2.0, 10.0), 1024.0, 1e-9);
  // The true power, near 6e-61, lies below the floor, so the constant 3.72e-44 itself comes back
  // and an exact comparison holds.
  EXPECT_EQ(PUISSANCE(0.5, 200.0), 3.72e-44);  // logarithm about -138.6
  EXPECT_EQ(PUISSANCE(123.0, 0.0), 1.0);
  EXPECT_EQ(PUISSANCE(0.0, 0.0), 1.0);
  EXPECT_NEAR(PUISSANCE(9.0, 0.5), 3.0, 1e-12);
  EXPECT_EQ(PUISSANCE(0.0, 2.0), 3.72e-44);  // the floor, never NaN
  EXPECT_NEAR(binome(1, 2, 0.5), 0.5, 1e-15);
  EXPECT_NEAR(binome(0, 3, 0.5), 0.125, 1e-15);
  EXPECT_NEAR(binome(2, 4, 0.25), 6 * 0.0625 * 0.5625, 1e-15);
  double total = 0;
  for (std::uint32_t k = 0; k <= 10; ++k) total += binome(k, 10, 0.3);
  EXPECT_NEAR(total, 1.0, 1e-12);
}

TEST(Numeric, Factorial) {
  EXPECT_EQ(factorielle(1), 1u);
  EXPECT_EQ(factorielle(5), 120u);
  EXPECT_EQ(factorielle(12), 479001600u);
  // 13! is 6227020800 and wraps to 1932053504, unlike the binomial coefficients, which saturate.
  EXPECT_EQ(factorielle(13), static_cast<std::uint32_t>(6227020800ull % 4294967296ull));
  EXPECT_EQ(factorielle(0), 1u);
}

TEST(Keys, FittingKeyAndByteSum) {
  const std::string s30(30, 'b');
  EXPECT_EQ(chaine_keysynt(s30), s30);
  // Past 30 bytes the key becomes its first 25 bytes followed by the byte sum: 31 times 97 is
  // 3007. A 16-bit sum has at most five digits, so the result fits in 25 + 5 = 30.
  EXPECT_EQ(chaine_keysynt(std::string(31, 'a')), std::string(25, 'a') + "3007");
  EXPECT_EQ(chaine_keysynt(""), "");
  // The sum wraps at 16 bits and the key stays at most 30 bytes.
  const std::string big(1000, '\xFF');
  EXPECT_EQ(sommecar(big), static_cast<std::uint16_t>(1000 * 255 % 65536));
  EXPECT_EQ(chaine_keysynt(big), std::string(25, '\xFF') + std::to_string(1000 * 255 % 65536));
  EXPECT_LE(chaine_keysynt(big).size(), 30u);
  EXPECT_EQ(sommecar(""), 0);
  // Bytes count as unsigned: 195 + 169 = 364.
  EXPECT_EQ(sommecar("\xC3\xA9"), 0xC3 + 0xA9);
}

TEST(Keys, LowerCaseOneAsciiLetter) {
  EXPECT_EQ(maj_minuscule('A'), 'a');
  EXPECT_EQ(maj_minuscule('Z'), 'z');
  EXPECT_EQ(maj_minuscule('a'), 'a');
  EXPECT_EQ(maj_minuscule('@'), '@');
  EXPECT_EQ(maj_minuscule('['), '[');
  EXPECT_EQ(maj_minuscule('\xC9'), '\xC9');
}

TEST(Keys, PairKeysInBothModes) {
  bool code = false;
  EXPECT_EQ(key1key2_key12(code, "chat", "cat"), "chat cat");
  EXPECT_EQ(key12_key1key2(code, "chat cat"), (Key1Key2{"chat", "cat"}));
  // The split is at the first space, so the second key may contain spaces but the first cannot.
  EXPECT_EQ(key12_key1key2(code, "pomme de terre"), (Key1Key2{"pomme", "de terre"}));
  EXPECT_EQ(key12_key1key2(code, " x"), (Key1Key2{"", "x"}));
  EXPECT_FALSE(key12_key1key2(code, "chat").has_value());
  code = true;
  // In this mode the first key takes exactly three bytes and no separator is written. Three bytes
  // alone give an empty second key; two are too few to split.
  EXPECT_EQ(key1key2_key12(code, "a0Z", "cat"), "a0Zcat");
  EXPECT_EQ(key12_key1key2(code, "a0Zcat"), (Key1Key2{"a0Z", "cat"}));
  EXPECT_EQ(key12_key1key2(code, "a0Z"), (Key1Key2{"a0Z", ""}));
  EXPECT_FALSE(key12_key1key2(code, "a0").has_value());
}

TEST(Keys, PairKeysFollowTheGlobalFlag) {
  EtatFondation g;
  // A new state starts with the flag off, so the form with a space is used.
  EXPECT_EQ(key1key2_key12(g, "chat", "cat"), "chat cat");
  g.code = true;
  EXPECT_EQ(key1key2_key12(g, "abc", "cat"), "abccat");
  EXPECT_EQ(key12_key1key2(g, "abccat"), (Key1Key2{"abc", "cat"}));
}
