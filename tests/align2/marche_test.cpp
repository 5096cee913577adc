// The anchor walk and the interval search, through alignementDesPhrases on
// small texts.

#include <cstdlib>

#include "align2/alignement_fixture.h"
#include "config/parametres.h"
#include "support/run.h"

namespace brivel::test {
namespace {

using Cellules = std::vector<std::pair<std::uint32_t, std::uint32_t>>;

TEST(CellulesEtapes, StagesAlongTheLongerSide) {
  struct Cas {
    std::uint32_t i0, j0, i, j;
    std::int32_t p;
    Cellules attendu;
  };
  const Cas cas[] = {
      // Along text 1, R = 20 / 23.
      {0, 0, 23, 20, 5, {{0, 0}, {5, 4}, {10, 9}, {15, 13}, {20, 17}, {23, 20}}},
      // Along text 2 with R = 1 (DJ >= DI).
      {7, 7, 17, 17, 5, {{7, 7}, {12, 12}, {17, 17}}},
      {0, 0, 4, 12, 5, {{0, 0}, {2, 5}, {3, 10}, {4, 12}}},
      // Short intervals: one call on the end cell.
      {3, 3, 8, 8, 5, {{8, 8}}},
      {3, 3, 3, 8, 5, {{3, 8}}},
      // The anchor itself: nothing.
      {4, 9, 4, 9, 5, {}},
      // A step below 1 is taken as 1.
      {0, 0, 2, 1, 0, {{0, 0}, {1, 1}, {2, 1}}},
  };
  for (const Cas& c : cas)
    EXPECT_EQ(cellulesEtapes(c.i0, c.j0, c.i, c.j, c.p), c.attendu) << c.i0 << "," << c.j0 << " -> " << c.i << ","
                                                                    << c.j;
}

class MarcheTest : public AlignementTest {};

TEST_F(MarcheTest, OneToOneTextsGiveOneLinkPerSentence) {
  texte(1, {100, 80, 120, 60, 140, 90, 110});
  texte(2, {118, 94, 141, 71, 165, 106, 130});
  ancragesExtremes();
  ASSERT_TRUE(alignementDesPhrases(g, textes, p));

  const auto l = liens();
  std::vector<Lien> attendu{{{0}, {0}}};
  for (std::uint32_t k = 1; k <= 8; ++k) attendu.push_back({{k}, {k}});
  EXPECT_EQ(l, attendu);
  const std::string j = journal();
  EXPECT_NE(j.find("Alignement entre (0,0) et (0,0)\n"), std::string::npos);
  EXPECT_NE(j.find("Alignement entre (0,0) et (8,8)\n"), std::string::npos);
  EXPECT_NE(j.find("Dernier couple obtenu : 0000000800000008\n"), std::string::npos);
  EXPECT_NE(j.find("Proportion de transitions 1-1 : 1\n"), std::string::npos);
  EXPECT_EQ(j.find("zone non alignee"), std::string::npos);

  EXPECT_EQ(stat("PT1"), 1.0);
  for (int k = 2; k <= 8; ++k) EXPECT_EQ(stat("PT" + std::to_string(k)), 0.0) << k;
  // Seven 1-1 steps from (1, 1): the cost of the end cell over seven.
  EtatAlignement etat;
  ASSERT_TRUE(chargerChemin(g, etat.chemin));
  const auto fin = etat.chemin.trouver(8, 8);
  ASSERT_TRUE(fin);
  ASSERT_TRUE(stat("MoyDistAl"));
  EXPECT_DOUBLE_EQ(*stat("MoyDistAl"), fin->dist / 7);
  EXPECT_TRUE(stat("MoyDistNonAl"));
  EXPECT_EQ(statInt("NbAl"), 9u);
}

TEST_F(MarcheTest, LongIntervalIsSearchedInStagesThroughTheirCells) {
  std::vector<std::uint32_t> a, b;
  for (int k = 0; k < 22; ++k) {
    a.push_back(60 + (k * 37) % 120);
    b.push_back(a.back() * 118 / 100);
  }
  // 22 segments against 19: the last four of text 1 go with three of text 2.
  b.resize(19);
  texte(1, a);
  texte(2, b);
  ancragesExtremes();
  ASSERT_TRUE(alignementDesPhrases(g, textes, p));
  EtatAlignement etat;
  ASSERT_TRUE(chargerChemin(g, etat.chemin));
  for (auto [i, j] : Cellules{{5, 4}, {10, 9}, {15, 13}, {20, 17}, {23, 20}})
    EXPECT_TRUE(etat.chemin.contient(i, j)) << i << "," << j;
  verifierCouverture(liens());
}

TEST_F(MarcheTest, ZoneFromAmplitudeMaximumExportsEachSentenceOnItsOwn) {
  // The parameter store a user would make.
  const std::string outil = shellQuote((binaryDir() / "brivel-param").string());
  ASSERT_EQ(std::system((outil + " param.test.dat --set AmplitudeMaximum=3").c_str()), 0);
  testing::internal::CaptureStderr();
  ASSERT_TRUE(chargerParametres(g, p, "param.test.dat"));
  testing::internal::GetCapturedStderr();
  ASSERT_EQ(p.amplitudemaximum, 3);

  texte(1, {100, 80, 120, 60, 140, 90, 110, 70, 50});
  texte(2, {118, 94, 141, 71, 165, 106, 130, 83});
  // (2, 2) to (9, 8) is longer than 3 on both sides: skipped.
  ancrages({{0, 0, "preal"}, {2, 2, "preal"}, {9, 8, "preal"}, {10, 9, "preal"}});
  ASSERT_TRUE(alignementDesPhrases(g, textes, p));

  EXPECT_NE(journal().find("de (2,2) a (9,8) -> zone non alignee !\n"), std::string::npos);
  const auto l = liens();
  std::vector<Lien> attendu{{{0}, {0}}, {{1}, {1}}};
  for (std::uint32_t n = 2; n <= 8; ++n) attendu.push_back({{n}, {}});
  for (std::uint32_t n = 2; n <= 7; ++n) attendu.push_back({{}, {n}});
  attendu.push_back({{9}, {8}});
  attendu.push_back({{10}, {9}});
  EXPECT_EQ(l, attendu);
  verifierCouverture(l);
}

TEST_F(MarcheTest, WholeTextSkippedFromTheOriginKeepsOnlyRealSegments) {
  p.amplitudemaximum = 3;
  texte(1, {100, 80, 120, 60, 140});
  texte(2, {118, 94, 141, 71, 165, 50});
  ancragesExtremes();
  ASSERT_TRUE(alignementDesPhrases(g, textes, p));
  EXPECT_NE(journal().find("de (0,0) a (6,7) -> zone non alignee !\n"), std::string::npos);
  std::vector<Lien> attendu{{{0}, {0}}};
  for (std::uint32_t n = 1; n <= 5; ++n) attendu.push_back({{n}, {}});
  for (std::uint32_t n = 1; n <= 6; ++n) attendu.push_back({{}, {n}});
  attendu.push_back({{6}, {7}});
  EXPECT_EQ(liens(), attendu);
  // No step of types 1 to 8: no proportion nor mean cost.
  EXPECT_FALSE(stat("PT1"));
  EXPECT_FALSE(stat("MoyDistAl"));
  EXPECT_NE(journal().find("Aucun chemin n'a pu etre trouve"), std::string::npos);
}

TEST_F(MarcheTest, IntervalWithoutPossiblePathIsBridged) {
  // A band so narrow that only the diagonal of each interval is left: no
  // step joins (0, 0) to (3, 2).
  p.largeurdiag = std::vector<double>{0.01, 0.01, 0.01};
  p.seuillargeur = std::vector<double>{0, 0};
  texte(1, {100, 80, 120, 60, 140});
  texte(2, {118, 141, 71, 165});
  ancrages({{0, 0, "preal"}, {3, 2, "preal"}, {6, 5, "preal"}});
  ASSERT_TRUE(alignementDesPhrases(g, textes, p));
  EXPECT_NE(journal().find("de (0,0) a (3,2) -> zone non alignee !\n"), std::string::npos);
  const auto l = liens();
  const std::vector<Lien> attendu{{{0}, {0}}, {{1}, {}},  {{2}, {}},  {{}, {1}},
                                  {{3}, {2}}, {{4}, {3}}, {{5}, {4}}, {{6}, {5}}};
  EXPECT_EQ(l, attendu);
  // Three 1-1 steps counted, the jump not.
  EXPECT_EQ(stat("PT1"), 1.0);
}

TEST_F(MarcheTest, FirstFrenchSentenceWithoutCounterpartIsAZeroOneLink) {
  // Each set of probabilities makes the unmatched sentence a step of its
  // own: the first through the start sentinels (a 1-2 step from the origin
  // that ties with a merge), the second a 0-1 step.
  const std::vector<std::vector<double>> pts{
      {1.0, 0.0442, 0.0442, 0.0049, 0.0049, 0.01, 0.0044, 0.0044},
      {0.85, 0.02, 0.001, 0.05, 0.05, 0.01, 0.01, 0.009},
  };
  for (const auto& pt : pts) {
    p.pt = pt;
    texte(1, {100, 80, 120});
    texte(2, {300, 118, 94, 141});
    ancragesExtremes();
    ASSERT_TRUE(alignementDesPhrases(g, textes, p));
    const std::vector<Lien> attendu{{{0}, {0}}, {{}, {1}}, {{1}, {2}}, {{2}, {3}}, {{3}, {4}}, {{4}, {5}}};
    EXPECT_EQ(liens(), attendu) << pt[0];
  }
}

TEST_F(MarcheTest, CrossingAnchorIsSkippedWithALogLine) {
  texte(1, {100, 80, 120, 60, 140, 90});
  texte(2, {118, 94, 141, 71, 165, 106});
  // In the order of text 1, (5, 3) comes after (4, 5) and goes back in text 2.
  ancrages({{0, 0, "preal"}, {4, 5, "multiple"}, {5, 3, "simple"}, {7, 7, "preal"}});
  ASSERT_TRUE(alignementDesPhrases(g, textes, p));
  const std::string j = journal();
  EXPECT_NE(j.find("Ancrage (5,3) croise l'ancrage (4,5) : il est ignore.\n"), std::string::npos);
  EXPECT_NE(j.find("Alignement entre (4,5) et (7,7)\n"), std::string::npos);
  verifierCouverture(liens());
}

TEST_F(MarcheTest, StepBelowOneIsTakenAsOne) {
  p.pasdesiterations = 0;
  texte(1, {100, 80, 120, 60});
  texte(2, {118, 94, 141, 71});
  ancragesExtremes();
  ASSERT_TRUE(alignementDesPhrases(g, textes, p));
  EXPECT_NE(journal().find("PasDesIterations vaut 0 : la recherche avance de 1 segment a la fois.\n"),
            std::string::npos);
  verifierCouverture(liens());
}

TEST_F(MarcheTest, MissingAnchorStoreFails) {
  texte(1, {100});
  texte(2, {118});
  EXPECT_FALSE(alignementDesPhrases(g, textes, p));
  EXPECT_NE(journal().find("_Ancrage.dat n'existe pas !"), std::string::npos);
}

TEST_F(MarcheTest, WalkThatStopsBeforeTheEndOfTheTextsFails) {
  texte(1, {100, 80, 120});
  texte(2, {118, 94, 141});
  ancrages({{0, 0, "preal"}, {2, 2, "preal"}});
  EXPECT_FALSE(alignementDesPhrases(g, textes, p));
  EXPECT_NE(journal().find("la fin des textes n'est pas alignee"), std::string::npos);
  // The links of the part that was walked are written all the same, and no
  // store is left open.
  const std::vector<Lien> l = liens();
  ASSERT_FALSE(l.empty());
  EXPECT_EQ(l.front(), (Lien{{0}, {0}}));
  EXPECT_FALSE(g.stores.isOpen(selAlignement));
}

}  // namespace
}  // namespace brivel::test
