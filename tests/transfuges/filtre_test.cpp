// Filtering of the anchor candidates.

#include <gtest/gtest.h>

#include "bitexte.h"

namespace brivel::test {
namespace {

class Filtre : public Bitexte {
 protected:
  // Texts of n segments of 10, the end anchors laid, and thresholds high
  // enough that only the order rules act (unless a test lowers them).
  void preparer(std::uint32_t n = 20) {
    bitexte(n, n);
    extraction();
    p.deviation = std::vector<double>{100, 100, 100, 100, 100};
  }
  std::vector<std::pair<std::uint32_t, std::uint32_t>> ij() {
    std::vector<std::pair<std::uint32_t, std::uint32_t>> v;
    for (const Paire& p : paires()) v.emplace_back(p.segs1[0], p.segs2[0]);
    return v;
  }
  using IJ = std::vector<std::pair<std::uint32_t, std::uint32_t>>;
};

TEST_F(Filtre, TheTwoEndAnchorsAreKeptAndCountedOnce) {
  preparer();
  bouts();
  EXPECT_EQ(filtreprealign(g, textes, p, etat, 2), 2u);
  EXPECT_EQ(paires().size(), 2u);
  const std::string log = journal();
  EXPECT_EQ(occurrences(log, "Filtrage de : "), 2u) << log;
  EXPECT_NE(log.find("Filtrage de : 0 0 200 200\nFiltrage de : 200 200 200 200\n"), std::string::npos) << log;
}

TEST_F(Filtre, EmptyIndex) {
  preparer();
  EXPECT_EQ(filtreprealign(g, textes, p, etat, 2), 0u);
  EXPECT_NE(journal().find("0 binomes traites - \n"), std::string::npos);
}

TEST_F(Filtre, RareCandidatesAndConflictsGo) {
  preparer();
  bouts();
  ancre(5, 5, 1);
  ancre(8, 8, 3);
  ancre(12, 12, 4, "conflit");
  EXPECT_EQ(filtreprealign(g, textes, p, etat, 2), 3u);
  EXPECT_EQ(ij(), (IJ{{0, 0}, {8, 8}, {21, 21}}));
}

TEST_F(Filtre, ACandidateSeenOnceStaysWithMinCountOne) {
  preparer();
  bouts();
  ancre(5, 5, 1);
  ancre(12, 12, 1, "conflit");
  EXPECT_EQ(filtreprealign(g, textes, p, etat, 1), 3u);
  EXPECT_EQ(ij(), (IJ{{0, 0}, {5, 5}, {21, 21}}));
}

// Previous kept pair at (100, 110), current at (150, 105).
TEST_F(Filtre, APairBehindThePreviousOneGoes) {
  preparer();
  bouts();
  ancre(10, 11, 0);
  ancre(15, 10, 2);
  EXPECT_EQ(filtreprealign(g, textes, p, etat, 2), 3u);
  EXPECT_EQ(ij(), (IJ{{0, 0}, {10, 11}, {21, 21}}));
  EXPECT_NE(journal().find("1.2 : suppression de I,100\n"), std::string::npos);
}

// The current pair lies beyond the next two in text 2: it goes.
TEST_F(Filtre, APairAheadOfTheNextTwoGoes) {
  preparer();
  bouts();
  ancre(5, 18, 2);
  ancre(6, 6, 2);
  ancre(7, 7, 2);
  EXPECT_EQ(filtreprealign(g, textes, p, etat, 2), 4u);
  EXPECT_EQ(ij(), (IJ{{0, 0}, {6, 6}, {7, 7}, {21, 21}}));
  EXPECT_NE(journal().find("1.3 : suppression de I,180\n"), std::string::npos);
}

// The current pair lies beyond the next one only: the next one goes, and the
// current one stays without being counted.
TEST_F(Filtre, ANextPairBehindTheCurrentOneGoes) {
  preparer();
  bouts();
  ancre(5, 8, 2);
  ancre(6, 3, 2);
  ancre(7, 9, 2);
  EXPECT_EQ(filtreprealign(g, textes, p, etat, 2), 3u);
  EXPECT_EQ(ij(), (IJ{{0, 0}, {5, 8}, {7, 9}, {21, 21}}));
  EXPECT_NE(journal().find("2 : suppression de In,30\n"), std::string::npos);
}

// ... unless that next pair is protected: then the current one goes.
TEST_F(Filtre, BeforeAProtectedPairTheCurrentOneGoes) {
  preparer();
  bouts();
  ancre(5, 8, 2);
  ancre(6, 3, 0);
  ancre(7, 9, 2);
  EXPECT_EQ(filtreprealign(g, textes, p, etat, 2), 4u);
  EXPECT_EQ(ij(), (IJ{{0, 0}, {6, 3}, {7, 9}, {21, 21}}));
  EXPECT_NE(journal().find("1.4 : suppression de I,80\n"), std::string::npos);
}

// M1 = M2 = 800, previous (100, 100), current (110, 150): R = 10, D = 50,
// ratio 5 in the range of Dmin below 20, whose threshold decides.
class Espacement : public Filtre, public ::testing::WithParamInterface<double> {};

TEST_P(Espacement, AgainstTheLengthRatio) {
  const double d4 = GetParam();
  const bool garde = d4 > 5;
  preparer(80);
  p.deviation = std::vector<double>{100, 100, 100, d4, 100};
  bouts();
  ancre(10, 10, 0);
  ancre(11, 15, 2);
  EXPECT_EQ(filtreprealign(g, textes, p, etat, 2), garde ? 4u : 3u);
  EXPECT_EQ(paires().size(), garde ? 4u : 3u);
  EXPECT_EQ(journal().find("1.1 : suppression de 110-150  Dmax : 50  Dmin : 10\n") != std::string::npos, !garde);
}
INSTANTIATE_TEST_SUITE_P(D4, Espacement, ::testing::Values(6.0, 5.0),
                         [](const auto& info) { return info.param > 5 ? "Kept" : "Removed"; });

TEST_F(Filtre, SelectRanges) {
  p.deviation = std::vector<double>{4, 10, 3, 2.5, 2};
  EXPECT_FALSE(select(p, 4.5, 1));  // Dmin 1 uses D1 alone
  EXPECT_TRUE(select(p, 3.9, 1));
  EXPECT_TRUE(select(p, 4.5, 0.5));
  EXPECT_TRUE(select(p, 4.5, 4.9));
  EXPECT_FALSE(select(p, 3, 5));
  EXPECT_TRUE(select(p, 2.9, 9.9));
  EXPECT_FALSE(select(p, 2.5, 10));
  EXPECT_FALSE(select(p, 2, 20));
  EXPECT_TRUE(select(p, 1.9, 1000));
}

// Dmin = 1 with D1 = 4 and a ratio of 4.5: the pair goes though D2 is larger.
TEST_F(Filtre, AGapOfOneUsesTheFirstThreshold) {
  texte(1, {10, 13}, 200);
  texte(2, {10, 11}, 300);
  extraction();
  p.deviation = std::vector<double>{4, 10, 10, 10, 10};
  bouts();
  ancre(1, 1, 0);
  ancre(2, 2, 2);
  EXPECT_EQ(filtreprealign(g, textes, p, etat, 2), 3u);
  EXPECT_NE(journal().find("1.1 : suppression de 13-11  Dmax : 4.5  Dmin : 1\n"), std::string::npos) << journal();
}

// 900,000 characters and a gap of 3,000: M2 times the gap is beyond 32 bits,
// and the proportion is still exact.
TEST_F(Filtre, LongTextsKeepTheExactProportion) {
  texte(1, {3000}, 900000);
  texte(2, {9000}, 900000);
  extraction();
  bouts();
  ancre(1, 1, 2);
  EXPECT_EQ(filtreprealign(g, textes, p, etat, 2), 2u);
  EXPECT_NE(journal().find("1.1 : suppression de 3000-9000  Dmax : 9000  Dmin : 3000\n"), std::string::npos)
      << journal();
}

// Two pairs at the same position (an empty segment between them) do not end
// the walk before the end of the index.
TEST_F(Filtre, PairsAtTheSamePositionDoNotEndTheWalk) {
  texte(1, {10, 20, 20, 30, 40}, 50);
  texte(2, {10, 20, 30, 40, 45}, 50);
  extraction();
  p.deviation = std::vector<double>{100, 100, 100, 100, 100};
  bouts();
  ancre(2, 2, 2);
  ancre(3, 3, 2);
  ancre(4, 4, 1);  // below the minimum count
  ancre(5, 5, 2);
  EXPECT_EQ(filtreprealign(g, textes, p, etat, 2), 5u);
  EXPECT_EQ(ij(), (IJ{{0, 0}, {2, 2}, {3, 3}, {5, 5}, {6, 6}}));
}

}  // namespace
}  // namespace brivel::test
