// The backtrace of hand-made best-path tables into the alignment store.

#include "align2/alignement_fixture.h"

namespace brivel::test {
namespace {

class EstimationTest : public AlignementTest {
 protected:
  // A table holding the origin and the given cells.
  void table(const std::vector<std::tuple<std::uint32_t, std::uint32_t, cellchemin>>& cellules) {
    etat.chemin.vider();
    etat.chemin.stocker(0, 0, {0, 0, 0.0});
    for (const auto& [i, j, c] : cellules) etat.chemin.stocker(i, j, c);
  }
  EtatAlignement etat;
};

TEST_F(EstimationTest, OneToOnePathGivesChainedLinksAndItsStatistics) {
  textes[0].nbseg = textes[1].nbseg = 3;
  table({{2, 2, {1, 1, 0.5}}, {3, 3, {1, 1, 1.25}}, {4, 4, {1, 1, 4.5}}});
  ASSERT_TRUE(estimation(g, textes, p, etat));
  const std::vector<Lien> attendu{{{0}, {0}}, {{1}, {1}}, {{2}, {2}}, {{3}, {3}}, {{4}, {4}}};
  EXPECT_EQ(liens(), attendu);
  const std::string j = journal();
  EXPECT_NE(j.find("Dernier couple obtenu : 0000000400000004\n"), std::string::npos);
  EXPECT_NE(j.find("Proportion de transitions 1-1 : 1\n"), std::string::npos);
  // The cost of the path over its three steps.
  EXPECT_EQ(stat("MoyDistAl"), 1.5);
  EXPECT_EQ(stat("PT1"), 1.0);
  EXPECT_EQ(stat("PT8"), 0.0);
}

TEST_F(EstimationTest, EveryStepTypeWritesItsSegmentsAndItsKeys) {
  textes[0].nbseg = 8;
  textes[1].nbseg = 7;
  table({{4, 2, {7, 1, 1.0}},
         {4, 3, {4, 7, 2.0}},
         {5, 3, {5, 4, 3.0}},
         {7, 5, {6, 5, 4.0}},
         {8, 6, {1, 6, 5.0}},
         {9, 8, {3, 2, 6.0}}});
  ASSERT_TRUE(estimation(g, textes, p, etat));
  // liens() also checks that each segment number is keyed once in its side's
  // index, empty sides having no key.
  const std::vector<Lien> attendu{{{0}, {0}}, {{1, 2, 3}, {1}}, {{}, {2}},        {{4}, {}},
                                  {{5, 6}, {3, 4}}, {{7}, {5}}, {{8}, {6, 7}}, {{9}, {8}}};
  EXPECT_EQ(liens(), attendu);
  for (int t : {1, 3, 4, 5, 6, 7}) EXPECT_DOUBLE_EQ(*stat("PT" + std::to_string(t)), 1.0 / 6) << t;
  EXPECT_EQ(stat("PT2"), 0.0);
  EXPECT_EQ(stat("PT8"), 0.0);
  EXPECT_EQ(stat("MoyDistAl"), 1.0);
}

TEST_F(EstimationTest, StepsThroughTheStartSentinelsKeepOnlyRealSegments) {
  textes[0].nbseg = 2;
  textes[1].nbseg = 3;
  // (0, 0) -> (1, 2) is a 1-2 step over both start sentinels and segment 1
  // of text 2; (0, 1) is a row-0 cell over the sentinel of text 2 alone.
  table({{1, 2, {3, 0, 6.45}}, {2, 3, {1, 3, 6.5}}, {3, 4, {1, 1, 6.6}}});
  ASSERT_TRUE(estimation(g, textes, p, etat));
  const std::vector<Lien> attendu{{{0}, {0}}, {{}, {1}}, {{1}, {2}}, {{2}, {3}}, {{3}, {4}}};
  EXPECT_EQ(liens(), attendu);
  // The walk went on at the origin, which ends no zone.
  EXPECT_NE(journal().find("decrochement\n0 0\n"), std::string::npos);

  table({{0, 1, {4, 0, 7.4}}, {1, 2, {1, 4, 12.5}}, {2, 3, {1, 1, 12.6}}, {3, 4, {1, 1, 12.7}}});
  ASSERT_TRUE(estimation(g, textes, p, etat));
  EXPECT_EQ(liens(), attendu);
}

// A path whose last cell lies past the end of the texts: the step into it
// keeps the real segments it covers, and the sentinel beyond them goes.
TEST_F(EstimationTest, AStepPastTheEndKeepsOnlyRealSegments) {
  textes[0].nbseg = 2;
  textes[1].nbseg = 3;
  table({{1, 1, {1, 1, 0.1}}, {2, 2, {1, 1, 0.2}}, {4, 3, {2, 1, 0.3}}});
  ASSERT_TRUE(estimation(g, textes, p, etat));
  const std::vector<Lien> attendu{{{0}, {0}}, {{1}, {1}}, {{2}, {2}}, {{4}, {3}}};
  EXPECT_EQ(liens(), attendu);
}

// No path crosses a bridged zone: nothing pairs its sentences, so each is a
// link of its own (text 1's first), none is lost, and the count is kept.
TEST_F(EstimationTest, JumpExportsEachSentenceOfTheZoneOnItsOwn) {
  textes[0].nbseg = 5;
  textes[1].nbseg = 4;
  etat.decrochement = {{1, 1, 4, 3}};
  table({{4, 3, {0, 0, 0.0}}, {5, 4, {1, 0, 0.2}}, {6, 5, {1, 1, 0.4}}});
  ASSERT_TRUE(estimation(g, textes, p, etat));
  const std::vector<Lien> attendu{{{0}, {0}}, {{1}, {}}, {{2}, {}}, {{3}, {}}, {{}, {1}},
                                  {{}, {2}},  {{4}, {3}}, {{5}, {4}}, {{6}, {5}}};
  EXPECT_EQ(liens(), attendu);
  EXPECT_EQ(etat.nonAlignes1, 3u);
  EXPECT_EQ(etat.nonAlignes2, 2u);
  EXPECT_NE(journal().find("3 phrases du texte 1 et 2 du texte 2 sont dans des zones non alignees"),
            std::string::npos);
  EXPECT_NE(journal().find("decrochement\n4 3\n"), std::string::npos);
  // Two steps counted, the jump not.
  EXPECT_EQ(stat("MoyDistAl"), 0.2);
  EXPECT_EQ(stat("PT1"), 1.0);
}

TEST_F(EstimationTest, ImpossibleLastCellGivesNoLinks) {
  textes[0].nbseg = textes[1].nbseg = 1;
  table({{2, 2, {1, 1, kImpossible}}});
  EXPECT_FALSE(estimation(g, textes, p, etat));
  EXPECT_NE(journal().find("Aucun chemin n'a pu etre trouve"), std::string::npos);
  EXPECT_FALSE(stat("PT1"));
  EXPECT_FALSE(std::filesystem::exists(*g.path + "_Alignement.dat"));
}

TEST_F(EstimationTest, TableIsReadFromItsFileWhenNotInMemory) {
  textes[0].nbseg = textes[1].nbseg = 1;
  table({{2, 2, {1, 1, 0.1}}});
  ASSERT_TRUE(ecrireChemin(g, etat.chemin));
  etat.chemin.vider();
  ASSERT_TRUE(estimation(g, textes, p, etat));
  const std::vector<Lien> attendu{{{0}, {0}}, {{1}, {1}}, {{2}, {2}}};
  EXPECT_EQ(liens(), attendu);

  std::filesystem::remove(*g.path + "_Chemin.dat");
  etat.chemin.vider();
  EXPECT_FALSE(estimation(g, textes, p, etat));
  EXPECT_NE(journal().find("_Chemin.dat n'existe pas !"), std::string::npos);
}

}  // namespace
}  // namespace brivel::test
