// The word cognate tests, the cognate weight of a sentence pair and the
// common-subsequence class.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "cognates/dcognat.h"

namespace brivel {
namespace {

class CognatTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g.proportionscm = 0.66;
    g.ponderations = std::vector<std::uint8_t>{10, 10, 5, 1, 8, 6, 6, 3, 8, 10};
  }
  ParametresAlignement g;
};

TEST_F(CognatTest, WordPairsGetTheWeightOfTheirClassOrAreNotCognates) {
  struct Cas {
    const char* w1;
    const char* w2;
    std::optional<double> poids;
  };
  const Cas cas[] = {
      {"2006", "2006", 10.0},                  // identical, with a digit
      {"2006", "2007", std::nullopt},          // a number only matches itself
      {"1990", "1990s", std::nullopt},
      {"abcd", "abcd1", 5.0},                  // only the first word is tested for digits
      {"abcd1", "abcd", std::nullopt},
      {"abc", "abc", 10.0},                    // identical
      {"ab", "ab", std::nullopt},              // too short
      {"table", "tables", 5.0},                // short words sharing a run of four
      {"nation", "nacion", std::nullopt},      // longest run 3, same length
      {"president", "pr\xc3\xa9sident", 3.0},  // common chain 8 of 10 bytes
      {"pr\xc3\xa9sident", "president", 3.0},
      {"gouvernement", "government", 10.0},    // common chain 10
      {"constitutionnel", "constitutional", std::nullopt},  // chain 13: no weight past 10
      {"abcdefg", "abcdefh", std::nullopt},    // different words of equal length
      {"", "", std::nullopt},
      {"", "table", std::nullopt},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(std::string(c.w1) + " / " + c.w2);
    EXPECT_EQ(cognatCM(g, c.w1, c.w2), c.poids);
  }
}

TEST_F(CognatTest, MissingParametersMakeNoCognates) {
  ParametresAlignement nu;
  EXPECT_FALSE(cognatCM(nu, "abc", "abc"));
  nu.ponderations = g.ponderations;
  EXPECT_EQ(cognatCM(nu, "table", "tables"), 5.0);  // the run test needs no proportion
  EXPECT_FALSE(cognatCM(nu, "gouvernement", "government"));
  EXPECT_FALSE(pcm(g, 0));
  EXPECT_FALSE(pcm(g, 11));
  EXPECT_EQ(pcm(g, 1), 10.0);
  EXPECT_EQ(pcm(g, 4), 1.0);
}

TEST(CommonChain, IsTheSkippingWalkNotTheLongestSubsequence) {
  EXPECT_EQ(chainemaximale("abxyc", "abc"), 2);
  EXPECT_EQ(chainemaximale("abc", "abxyc"), 2);
  EXPECT_EQ(chainemaximale("gouvernement", "government"), 10);
  EXPECT_EQ(chainemaximale("pr\xc3\xa9sident", "president"), 8);
  EXPECT_EQ(chainemaximale("", "abc"), 0);
  EXPECT_EQ(chainemaximale("abc", ""), 0);
  EXPECT_EQ(chainemaximale("xabc", "abc"), 3);  // a suffix of the first word
  EXPECT_EQ(scm("abxyc", "abc"), 3u);
  EXPECT_TRUE(cognat("table", "tables", 4));
  EXPECT_FALSE(cognat("nation", "nacion", 4));
  EXPECT_TRUE(cognat("nation", "nacion", 3));
}

TEST(CommonChain, LongWordsAreQuick) {
  // A plain recursion would never finish on these.
  const std::string a(200, 'a'), b(190, 'a');
  EXPECT_EQ(chainemaximale(a, b), 190);
  EXPECT_EQ(scm(std::string(3000, 'x'), std::string(3000, 'x') + "y"), 3000u);
}

TEST_F(CognatTest, SentencePairWeightSumsEveryWordPair) {
  EXPECT_EQ(poidsCognatsCM(g, {}, {"table"}).count, 0);
  EXPECT_EQ(poidsCognatsCM(g, {}, {"table"}).weight, 0.0);
  EXPECT_EQ(poidsCognatsCM(g, {"table"}, {}).weight, 0.0);
  PoidsCognats p = poidsCognatsCM(g, {"table", "table"}, {"tables"});
  EXPECT_EQ(p.count, 2);
  EXPECT_EQ(p.weight, 10.0);
  p = poidsCognatsCM(g, {"Le", "gouvernement", "de", "2006"}, {"The", "government", "of", "2006", "2006"});
  EXPECT_EQ(p.count, 3);
  EXPECT_EQ(p.weight, 30.0);
  ParametresAlignement nu;
  EXPECT_EQ(poidsCognatsCM(nu, {"abc"}, {"abc"}).weight, 0.0);
}

TEST(CasCognat, ClassesByCommonSubsequence) {
  struct Cas {
    std::string w1, w2;
    std::uint32_t classe;
  };
  const Cas cas[] = {
      {"", "", 3},
      {std::string(20, 'z'), std::string(20, 'z'), 3},
      {"internationale", "international", 2},
      {"nation", "nacion", 1},
      {"abc", "abd", 1},
      {"ab", "ac", 0},
      {"president", "pr\xc3\xa9sident", 1},
      {"constitutionnel", "constitutionel", 0},  // 15 bytes: only identity counts
      {"", "a", 0},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.w1 + " / " + c.w2);
    EXPECT_EQ(casCognat(c.w1, c.w2), c.classe);
  }
  EXPECT_EQ(cascognat2(6.0 / 7.0), 2u);
  EXPECT_EQ(cascognat2(5.0 / 6.0), 1u);
  EXPECT_EQ(cascognat2(2.0 / 3.0), 1u);
  EXPECT_EQ(cascognat2(0.666), 0u);
}

TEST_F(CognatTest, CandidateCognateAgainstTheProportion) {
  EXPECT_EQ(candidatCognat(g, "table", "tables"), 5.0);
  EXPECT_FALSE(candidatCognat(g, "abc", "abd"));  // too short
  EXPECT_FALSE(candidatCognat(g, "table", "chaise"));
  EXPECT_FALSE(candidatCognat(ParametresAlignement{}, "table", "tables"));
}

}  // namespace
}  // namespace brivel

namespace brivel {
namespace {

// The common chain by its definition, a plain recursion, for short words.
std::uint32_t chaineParDefinition(std::string_view a, std::string_view b, bool saut) {
  if (a.empty() || b.empty()) return 0;
  if (a[0] != b[0] && saut) return 0;
  const std::uint32_t suite = chaineParDefinition(a.substr(1), b.substr(1), false) + (a[0] == b[0] ? 1 : 0);
  return std::max({suite, chaineParDefinition(a, b.substr(1), true), chaineParDefinition(a.substr(1), b, true)});
}

TEST_F(CognatTest, FastPathsAgreeWithTheDefinitions) {
  // Words of bytes above 0x7f (the two bytes of é), digits and letters: the
  // test of prepared words and the sentence-pair weight, which sorts and
  // filters its words, must give each pair what the word test gives it, and
  // the chain what its definition does.
  const std::string octets[] = {"a", "b", "c", "\xc3", "\xa9", "1"};
  std::uint32_t etat = 12345;
  auto hasard = [&etat](std::uint32_t n) {
    etat = etat * 1103515245u + 12345u;
    return (etat >> 16) % n;
  };
  for (int k = 0; k < 20000; ++k) {
    std::string a, b;
    const std::uint32_t la = hasard(11), lb = hasard(11);
    for (std::uint32_t i = 0; i < la; ++i) a += octets[hasard(k % 7 == 0 ? 6 : 5)];
    for (std::uint32_t i = 0; i < lb; ++i) b += octets[hasard(k % 7 == 0 ? 6 : 5)];
    SCOPED_TRACE(a + " / " + b);
    const std::optional<double> w = cognatCM(g, a, b);
    MotCognat ma, mb;
    ma.preparer(a);
    mb.preparer(b);
    ASSERT_EQ(cognatCM(g, ma, mb), w);
    const PoidsCognats p = poidsCognatsCM(g, {a}, {b});
    ASSERT_EQ(p.weight, w.value_or(0.0));
    ASSERT_EQ(p.count, w ? 1 : 0);
    if (la <= 8 && lb <= 8) {
      std::uint32_t n = 0;
      for (std::size_t i = 0; i < a.size(); ++i) n = std::max(n, chaineParDefinition(std::string_view(a).substr(i), b, false));
      ASSERT_EQ(chainemaximale(a, b), n);
      // Stopped past a limit, the chain says only that it is longer.
      const auto limite = static_cast<std::uint8_t>(k % 5);
      ASSERT_EQ(chainemaximale(a, b, limite), std::min<std::uint32_t>(n, limite + 1u));
    }
  }
}

}  // namespace
}  // namespace brivel

namespace brivel {
namespace {

TEST_F(CognatTest, LongWordsAreNeverShortWords) {
  // A length of 65,540 bytes held in 16 bits would read as 4.
  std::string long1 = std::string(65534, 'x') + "tables";
  ASSERT_EQ(long1.size(), 65540u);
  EXPECT_FALSE(cognatCM(g, "tables", long1));
  EXPECT_FALSE(cognatCM(g, long1, "tables"));
  EXPECT_EQ(poidsCognatsCM(g, {"tables"}, {long1}).count, 0);
  EXPECT_EQ(poidsCognatsCM(g, {long1}, {"tables"}).count, 0);
  // Identical long words are still cognates.
  EXPECT_EQ(cognatCM(g, long1, long1), 10.0);
}

TEST_F(CognatTest, TheCommonChainStopsPastWhatCanWeigh) {
  const std::string a(10000, 'a'), b(9000, 'a');
  EXPECT_EQ(chainemaximale(a, b, 10), 11);
  EXPECT_EQ(chainemaximale("gouvernement", "government", 10), 10);
  EXPECT_EQ(chainemaximale("constitutionnel", "constitutional", 10), 11);
  EXPECT_EQ(chainemaximale("constitutionnel", "constitutional"), 13);
  // Long alike words are no cognates: no chain of ten bytes is two thirds
  // of them, whatever a full search would find.
  EXPECT_FALSE(cognatCM(g, a, b));
  ParametresAlignement faible;  // a proportion so low that long words need the chain
  faible.proportionscm = 0.0004;
  faible.ponderations = g.ponderations;
  EXPECT_FALSE(cognatCM(faible, a, b));                              // a chain over 10
  EXPECT_EQ(cognatCM(faible, std::string(10000, 'x') + "abcde", "abcde" + std::string(9000, 'y')), 8.0);  // 5
}

}  // namespace
}  // namespace brivel
