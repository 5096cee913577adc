// The backtrace of hand-made variable-step tables into the alignment store.

#include "align2/alignement_fixture.h"

namespace brivel::test {
namespace {

// Each cell holds the step that led into it and the cost accumulated so far. A step (di, dj) into
// (i, j) links segments i - di to i - 1 of text 1 with j - dj to j - 1 of text 2; the backtrace
// starts from the end sentinels.
class Estimation2Test : public AlignementTest {
 protected:
  void SetUp() override {
    AlignementTest::SetUp();
    p.transitionsfixes = 0;
  }
  // A table holding the walk's origin and the given cells.
  void table(const std::vector<std::tuple<std::uint32_t, std::uint32_t, cellchemin>>& cellules) {
    etat.chemin.vider();
    etat.chemin.stocker(0, 0, {0, 0, 0.0});
    for (const auto& [i, j, c] : cellules) etat.chemin.stocker(i, j, c);
  }
  EtatAlignement etat;
};

TEST_F(Estimation2Test, StepSizesGiveTheLinksAndTheirTypes) {
  // A store without TransitionsFixes reads it as 0.
  p.transitionsfixes.reset();
  textes[0].nbseg = 4;
  textes[1].nbseg = 5;
  // (1, 1) -1-1-> (2, 2) -2-1-> (4, 3) -1-3-> (5, 6), the end sentinels.
  table({{2, 2, {1, 1, 0.5}}, {4, 3, {2, 1, 1.5}}, {5, 6, {1, 3, 3.0}}});
  ASSERT_TRUE(estimation(g, textes, p, etat));
  const std::vector<Lien> attendu{{{0}, {0}}, {{1}, {1}}, {{2, 3}, {2}}, {{4}, {3, 4, 5}}, {{5}, {6}}};
  EXPECT_EQ(liens(), attendu);
  // Three steps of types 1, 2 and 8 give each a share of one third, and the final cost 3.0 over
  // three steps gives a mean of 1.0.
  for (int t : {1, 2, 8}) EXPECT_DOUBLE_EQ(*stat("PT" + std::to_string(t)), 1.0 / 3) << t;
  for (int t : {3, 4, 5, 6, 7}) EXPECT_EQ(stat("PT" + std::to_string(t)), 0.0) << t;
  EXPECT_EQ(stat("MoyDistAl"), 1.0);
  const std::string j = journal();
  // The log runs backwards from the end pair, while the stored chain runs forwards. The starting
  // pair (1, 1) gets no line of its own, as checked below.
  EXPECT_NE(j.find("Dernier couple obtenu : 0000000500000006\n"
                   "Chainage du binome 0000000400000003\n"
                   "Chainage du binome 0000000200000002\n"),
            std::string::npos);
  EXPECT_EQ(j.find("Chainage du binome 0000000100000001"), std::string::npos);
}

TEST_F(Estimation2Test, StepOfFourSegmentsIsWrittenWholeButOfNoType) {
  textes[0].nbseg = 2;
  textes[1].nbseg = 5;
  // The 1-4 step into (2, 5) covers segment 1 against segments 1 to 4. Having no type, it is left
  // out of the shares, yet it counts in the mean cost: 3.0 / 2 = 1.5.
  table({{2, 5, {1, 4, 2.0}}, {3, 6, {1, 1, 3.0}}});
  ASSERT_TRUE(estimation(g, textes, p, etat));
  const std::vector<Lien> attendu{{{0}, {0}}, {{1}, {1, 2, 3, 4}}, {{2}, {5}}, {{3}, {6}}};
  EXPECT_EQ(liens(), attendu);
  // Among the typed steps the 1-1 one is all; the cost is over both steps.
  EXPECT_EQ(stat("PT1"), 1.0);
  EXPECT_EQ(stat("PT8"), 0.0);
  EXPECT_EQ(stat("MoyDistAl"), 1.5);
}

TEST_F(Estimation2Test, JumpExportsEachSentenceOfTheZoneOnItsOwn) {
  textes[0].nbseg = 5;
  textes[1].nbseg = 4;
  // The zone runs from (1, 1) up to, but not including, (4, 3): segments 1 to 3 of text 1 come out
  // alone, then 1 and 2 of text 2. The cell at (4, 3) has a zero step, so the way back comes from
  // this entry.
  etat.decrochement = {{1, 1, 4, 3}};
  table({{4, 3, {0, 0, 0.0}}, {5, 4, {1, 1, 0.2}}, {6, 5, {1, 1, 0.4}}});
  ASSERT_TRUE(estimation(g, textes, p, etat));
  const std::vector<Lien> attendu{{{0}, {0}}, {{1}, {}}, {{2}, {}}, {{3}, {}}, {{}, {1}},
                                  {{}, {2}},  {{4}, {3}}, {{5}, {4}}, {{6}, {5}}};
  EXPECT_EQ(liens(), attendu);
  EXPECT_NE(journal().find("decrochement\n4 3\n"), std::string::npos);
  // The jump counts neither as a step nor as a cost: 0.4 is shared by the two 1-1 steps alone.
  EXPECT_EQ(stat("MoyDistAl"), 0.2);
  EXPECT_EQ(stat("PT1"), 1.0);
}

TEST_F(Estimation2Test, SkippedFirstIntervalEndsAtTheOrigin) {
  textes[0].nbseg = textes[1].nbseg = 3;
  // A zone starting at the origin must not export sentinel 0 again, since the start link already
  // holds it; only segments 1 and 2 of each side are written alone.
  etat.decrochement = {{0, 0, 3, 3}};
  table({{3, 3, {0, 0, 0.0}}, {4, 4, {1, 1, 1.0}}});
  ASSERT_TRUE(estimation(g, textes, p, etat));
  const std::vector<Lien> attendu{{{0}, {0}}, {{1}, {}}, {{2}, {}}, {{}, {1}}, {{}, {2}}, {{3}, {3}}, {{4}, {4}}};
  EXPECT_EQ(liens(), attendu);
  const std::string j = journal();
  // Here the walk back does reach (0, 0), whose own zero step is logged as a jump too, but it adds
  // no link.
  EXPECT_NE(j.find("Chainage du binome 0000000300000003\ndecrochement\n3 3\n"
                   "Chainage du binome 0000000000000000\ndecrochement\n0 0\n"),
            std::string::npos);
  EXPECT_EQ(stat("MoyDistAl"), 1.0);
}

TEST_F(Estimation2Test, TransitionTypesOfStepSizes) {
  // The order of the sides matters: 3-1 is type 7 but 1-3 is type 8. Type 0 stands for a step
  // without a type, such as 0-0, 3-3 or one with four segments on a side.
  const std::tuple<std::uint32_t, std::uint32_t, int> cas[] = {
      {1, 1, 1}, {2, 1, 2}, {1, 2, 3}, {0, 1, 4}, {1, 0, 5}, {2, 2, 6}, {3, 1, 7},
      {1, 3, 8}, {0, 0, 0}, {4, 1, 0}, {1, 4, 0}, {255, 1, 0}, {3, 3, 0}};
  for (const auto& [di, dj, t] : cas) EXPECT_EQ(calctransition(di, dj), t) << di << "-" << dj;
}

}  // namespace
}  // namespace brivel::test
