// The block conversion index: blocks between the same two anchors in both texts.

#include <gtest/gtest.h>

#include "bitexte.h"

namespace brivel::test {
namespace {

class Blocs : public Bitexte {
 protected:
  using V = std::vector<std::uint32_t>;
  // The block of segments 1..max(N1, N2) of each text, from the tables that
  // the pairing reads: built on empty indexes, they serve instead of them,
  // which stay empty, while each block still has its record.
  std::pair<V, V> blocs() {
    V b1, b2;
    const std::uint32_t max = std::max(*textes[0].nbseg, *textes[1].nbseg);
    EXPECT_EQ(etat.blocsconv1.size(), max + 1u);
    EXPECT_EQ(etat.blocsconv2.size(), max + 1u);
    for (std::uint32_t k = 1; k <= max; ++k) {
      b1.push_back(k < etat.blocsconv1.size() ? etat.blocsconv1[k] : 0);
      b2.push_back(k < etat.blocsconv2.size() ? etat.blocsconv2[k] : 0);
    }
    EXPECT_EQ(etat.treeconv1->size(), 0u);
    EXPECT_EQ(etat.treeconv2->size(), 0u);
    EXPECT_EQ(g.stores.get(kDbAncrage).chainSize(kChaineBloc), 2u * max);
    return {b1, b2};
  }
  // The same read through the indexes.
  std::pair<V, V> blocsDesIndex() {
    V b1, b2;
    const std::uint32_t max = std::max(*textes[0].nbseg, *textes[1].nbseg);
    for (std::uint32_t k = 1; k <= max; ++k) {
      b1.push_back(convert(g, *etat.treeconv1, k).value_or(0));
      b2.push_back(convert(g, *etat.treeconv2, k).value_or(0));
    }
    EXPECT_FALSE(convert(g, *etat.treeconv1, max + 1));
    EXPECT_FALSE(convert(g, *etat.treeconv2, 0));
    return {b1, b2};
  }
  void anchors14(const std::vector<std::tuple<std::uint32_t, std::uint32_t, std::string>>& a) {
    bitexte(14, 14);
    extraction();
    ancre(0, 0, 0);
    for (const auto& [i, j, s] : a) ancre(i, j, s == "preal" ? 0 : 2, s);
    ancre(15, 15, 0);
    ASSERT_TRUE(creerindexconv(g, textes, etat));
  }
};

// Anchors (5, 6) and (9, 12): block 2 runs from the first to the segment
// before the second in both texts, block 3 from the second to the end.
TEST_F(Blocs, BlocksRunFromOneAnchorToTheNext) {
  anchors14({{5, 6, "ok"}, {9, 12, "ok"}});
  const auto [b1, b2] = blocs();
  EXPECT_EQ(b1, (V{1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3}));
  EXPECT_EQ(b2, (V{1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 3, 3, 3}));
}

// Built again without being deleted, the indexes first get the blocks of the
// first build, and answer with them: a search finds the first entry of a key.
TEST_F(Blocs, ASecondBuildWithoutDeletingKeepsTheFirstBlocksFirst) {
  anchors14({{5, 6, "ok"}});
  const auto premiers = blocs();
  ancre(9, 12, 2, "ok");
  ASSERT_TRUE(creerindexconv(g, textes, etat));
  EXPECT_TRUE(etat.blocsconv1.empty());
  EXPECT_TRUE(etat.blocsconv2.empty());
  EXPECT_EQ(etat.treeconv1->size(), 28u);
  EXPECT_EQ(etat.treeconv2->size(), 28u);
  EXPECT_EQ(g.stores.get(kDbAncrage).chainSize(kChaineBloc), 56u);
  EXPECT_EQ(blocsDesIndex(), premiers);
}

TEST_F(Blocs, OneAnchorCutsEachTextInTwo) {
  anchors14({{5, 6, "simple"}});
  const auto [b1, b2] = blocs();
  EXPECT_EQ(b1, (V{1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2}));
  EXPECT_EQ(b2, (V{1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2, 2}));
}

// Pre-alignment marks and conflicts cut nothing.
TEST_F(Blocs, MarksAndConflictsCutNothing) {
  anchors14({{5, 6, "preal"}, {9, 12, "conflit"}});
  const auto [b1, b2] = blocs();
  EXPECT_EQ(b1, V(14, 1));
  EXPECT_EQ(b2, V(14, 1));
}

// An anchor at segment 2 starts its block at its own segment like any other.
TEST_F(Blocs, AnAnchorAtSegmentTwo) {
  anchors14({{2, 3, "multiple"}, {7, 8, "ok"}, {9, 10, "ok"}});
  const auto [b1, b2] = blocs();
  EXPECT_EQ(b1, (V{1, 2, 2, 2, 2, 2, 3, 3, 4, 4, 4, 4, 4, 4}));
  EXPECT_EQ(b2, (V{1, 1, 2, 2, 2, 2, 2, 3, 3, 4, 4, 4, 4, 4}));
}

// Anchors on consecutive segments and at segment 1 each open a block.
TEST_F(Blocs, AdjacentAnchors) {
  anchors14({{1, 1, "ok"}, {2, 2, "ok"}, {3, 5, "ok"}});
  const auto [b1, b2] = blocs();
  EXPECT_EQ(b1, (V{2, 3, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4}));
  EXPECT_EQ(b2, (V{2, 3, 3, 3, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4}));
}

// Texts of 10 and 14 segments: keys 1 to 14 in both indexes, the text-1 keys
// above 10 in the last text-1 block.
TEST_F(Blocs, TextsOfDifferentLengths) {
  bitexte(10, 14);
  extraction();
  ancre(0, 0, 0);
  ancre(4, 6, 2);
  ancre(11, 15, 0);
  ASSERT_TRUE(creerindexconv(g, textes, etat));
  const auto [b1, b2] = blocs();
  EXPECT_EQ(b1, (V{1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2}));
  EXPECT_EQ(b2, (V{1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2, 2}));
}

TEST_F(Blocs, DeletingAndRebuildingGivesTheSameBlocks) {
  anchors14({{5, 6, "ok"}, {9, 12, "ok"}});
  const auto avant = blocs();
  ASSERT_TRUE(deleteindexconv(g, etat));
  EXPECT_EQ(etat.treeconv1->size(), 0u);
  EXPECT_EQ(etat.treeconv2->size(), 0u);
  EXPECT_TRUE(etat.blocsconv1.empty());
  EXPECT_EQ(g.stores.get(kDbAncrage).chainSize(kChaineBloc), 0u);
  ASSERT_TRUE(creerindexconv(g, textes, etat));
  EXPECT_EQ(blocs(), avant);
}

TEST_F(Blocs, NoAnchorsNoBlocks) {
  bitexte(5, 5);
  extraction();
  ASSERT_TRUE(creerindexconv(g, textes, etat));
  EXPECT_EQ(etat.treeconv1->size(), 0u);
}

}  // namespace
}  // namespace brivel::test
