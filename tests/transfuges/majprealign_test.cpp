// Candidate updates: counting the pairs proposed, conflicts, protected anchors.

#include <gtest/gtest.h>

#include "bitexte.h"

namespace brivel::test {
namespace {

class Candidats : public Bitexte {
 protected:
  void SetUp() override {
    Bitexte::SetUp();
    bitexte(20, 20);
    extraction();
    bouts();
  }
  using L = std::vector<std::uint32_t>;
};

TEST_F(Candidats, ARepeatedPairIsCounted) {
  for (int k = 0; k < 3; ++k) ASSERT_TRUE(majprealign(g, textes, etat, {5}, {7}));
  EXPECT_EQ(paires()[1], (Paire{{5, 3}, {7}, "ok"}));
  const std::string log = journal();
  EXPECT_NE(log.find("Insertion d'un nouveau point 5,7(50,70)\n"), std::string::npos) << log;
  EXPECT_NE(log.find("Ajout d'un point redondant : 5,7   2 fois.\n"), std::string::npos) << log;
  EXPECT_NE(log.find("Ajout d'un point redondant : 5,7   3 fois.\n"), std::string::npos) << log;
  // New candidates go to the main chain with the placeholder links.
  const cellal a = g.stores.get(kDbAncrage).read<cellal>(*g.stores.get(kDbAncrage).first(""));
  EXPECT_EQ(a.prev, *etat.refbidon);
  EXPECT_EQ(a.next, *etat.refbidon);
}

TEST_F(Candidats, AnotherJMakesAConflictThatKeepsEveryJ) {
  ASSERT_TRUE(majprealign(g, textes, etat, {5}, {7}));
  ASSERT_TRUE(majprealign(g, textes, etat, {5}, {9}));
  EXPECT_EQ(paires()[1], (Paire{{5, 1}, {9, 7}, "conflit"}));
  ASSERT_TRUE(majprealign(g, textes, etat, {5}, {7}));
  EXPECT_EQ(paires()[1], (Paire{{5, 1}, {7, 9, 7}, "conflit"}));
}

TEST_F(Candidats, ProtectedAnchorsNeverChange) {
  ASSERT_TRUE(majprealign(g, textes, etat, {0, 21, 0}, {0, 3, 4}));
  EXPECT_EQ(paires(), (std::vector<Paire>{{{0, 0}, {0}, "preal"}, {{21, 0}, {21}, "preal"}}));
}

TEST_F(Candidats, ListsOfDifferentLengthsFailAfterTheCommonPart) {
  EXPECT_FALSE(majprealign(g, textes, etat, {3, 1}, {4}));
  EXPECT_EQ(paires()[1], (Paire{{3, 1}, {4}, "ok"}));
  EXPECT_EQ(paires().size(), 3u);
  EXPECT_TRUE(majprealign(g, textes, etat, {}, {}));
}

TEST_F(Candidats, DeletingTheCandidatesKeepsTheProtectedAnchors) {
  ASSERT_TRUE(majprealign(g, textes, etat, {3, 8, 12}, {4, 9, 11}));
  ASSERT_TRUE(majprealign(g, textes, etat, {8}, {10}));  // a conflict goes too
  ASSERT_EQ(paires().size(), 5u);
  ASSERT_TRUE(deleteprealign(g, etat));
  EXPECT_EQ(paires(), (std::vector<Paire>{{{0, 0}, {0}, "preal"}, {{21, 0}, {21}, "preal"}}));
  EXPECT_EQ(g.stores.get(kDbAncrage).chainSize(""), 0u);
  EXPECT_EQ(g.stores.get(kDbAncrage).chainSize("preal"), 2u);
}

}  // namespace
}  // namespace brivel::test
