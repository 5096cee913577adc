// The anchor walk, the backtrace and the statistics of the variable-step
// search (TransitionsFixes 0).

#include "align2/alignement_fixture.h"

namespace brivel::test {
namespace {

class PasVariablesTest : public AlignementTest {
 protected:
  void SetUp() override {
    AlignementTest::SetUp();
    g.transitionsfixes = 0;
    g.seuilrapportmax = 3.0;
    g.indicelex = 1;
  }
};

TEST_F(PasVariablesTest, MergedAndSplitSentencesGiveTwoToOneAndOneToTwoLinks) {
  // Segments 2 and 3 of text 1 are one sentence of text 2; segment 5 of
  // text 1 is two sentences of text 2.
  texte(1, {100, 80, 120, 60, 140, 90, 110});
  texte(2, {118, 236, 71, 83, 82, 106, 130});
  ancragesExtremes();
  ASSERT_TRUE(alignementDesPhrases(g));
  const auto l = liens();
  verifierCouverture(l);
  const std::vector<Lien> attendu{{{0}, {0}}, {{1}, {1}}, {{2, 3}, {2}}, {{4}, {3}}, {{5}, {4, 5}},
                                  {{6}, {6}}, {{7}, {7}}, {{8}, {8}}};
  EXPECT_EQ(l, attendu);

  // Four 1-1 steps, one 2-1, one 1-2.
  EXPECT_DOUBLE_EQ(*stat("PT1"), 4.0 / 6);
  EXPECT_DOUBLE_EQ(*stat("PT2"), 1.0 / 6);
  EXPECT_DOUBLE_EQ(*stat("PT3"), 1.0 / 6);
  for (int t : {4, 5, 6, 7, 8}) EXPECT_EQ(stat("PT" + std::to_string(t)), 0.0) << t;
  EtatAlignement etat;
  ASSERT_TRUE(chargerChemin(g, etat.chemin));
  const auto fin = etat.chemin.trouver(8, 8);
  ASSERT_TRUE(fin);
  EXPECT_EQ(fin->b1, 1);
  EXPECT_EQ(fin->b2, 1);
  EXPECT_DOUBLE_EQ(*stat("MoyDistAl"), fin->dist / 6);
  EXPECT_TRUE(stat("MoyDistNonAl"));
  EXPECT_EQ(etat.chemin.trouver(4, 3), (cellchemin{2, 1, etat.chemin.trouver(4, 3)->dist}));
  EXPECT_EQ(etat.chemin.trouver(6, 6), (cellchemin{1, 2, etat.chemin.trouver(6, 6)->dist}));

  const std::string j = journal();
  char ligne[64];
  std::snprintf(ligne, sizeof ligne, "0000000800000008 : 1-1 %g\n", fin->dist);
  EXPECT_NE(j.find(ligne), std::string::npos);
  EXPECT_NE(j.find("Dernier couple obtenu : 0000000800000008\n"), std::string::npos);
  EXPECT_NE(j.find("Chainage du binome 0000000700000007\nChainage du binome 0000000600000006\n"
                   "Chainage du binome 0000000500000004\n"),
            std::string::npos);
  // Every weight was 0.0: said once.
  const std::string avertissement = "Attention : le poids lexical est nul pour toutes les paires de phrases";
  ASSERT_NE(j.find(avertissement), std::string::npos);
  EXPECT_EQ(j.find(avertissement), j.rfind(avertissement));
  EXPECT_EQ(j.find("pas variables n'est pas disponible"), std::string::npos);
}

}  // namespace
}  // namespace brivel::test
