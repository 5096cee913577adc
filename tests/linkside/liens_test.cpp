/*
 * Checks the keys under which link records are found: segment numbers, word pairs and best-path
 * cells. A link gets one index entry per item of a side, and all of them point to the same record.
 */
#include <gtest/gtest.h>

#include "foundation/etat.h"
#include "foundation/keys.h"
#include "foundation/liens.h"
#include "support/scratch.h"

using namespace brivel;

TEST(LinkKeys, OneEntryPerSegmentNumberOfASide) {
  test::ScratchDir dir;
  EtatFondation g;
  store::Store& al = g.stores.create("dbalignement", "al", store::Place::in_ems);
  store::Index& ix1 = al.createIndex("index1", 8, 2);
  store::Index& ix2 = al.createIndex("index2", 8, 2);
  // A 2-1 link (4, 5 | 9) and a 0-1 link (| 10).
  store::Ref l21 = al.insertEnd("", std::uint32_t{1});
  store::Ref l01 = al.insertEnd("", std::uint32_t{2});
  // Two numbers make two entries. The empty side of the 0-1 link adds none, so ix1 ends with size
  // 2.
  insertKeyAl(ix1, {4, 5}, l21);
  insertKeyAl(ix2, {9}, l21);
  insertKeyAl(ix1, {}, l01);
  insertKeyAl(ix2, {10}, l01);
  EXPECT_EQ(ix1.size(), 2u);
  EXPECT_EQ(ix1.search("00000004"), l21);
  EXPECT_EQ(ix1.search("00000005"), l21);
  EXPECT_EQ(ix2.search("00000010"), l01);
  // A number in two links: two entries under one key.
  insertKeyAl(ix1, {5}, l01);
  // Searching with a reference as well picks one entry among those sharing the key.
  EXPECT_TRUE(ix1.search("00000005", l21));
  EXPECT_TRUE(ix1.search("00000005", l01));

  store::Index& co = al.createIndex("co", 20, 2);
  insertKeyCo(co, {"chat cat", "chien dog"}, l21);
  insertKeyCo(co, {}, l01);
  EXPECT_EQ(co.size(), 2u);
  EXPECT_EQ(co.search("chien dog"), l21);
}

TEST(LinkKeys, BestPathCellKey) {
  // Each number is padded to eight digits, so 12 and 7 give 00000012 followed by 00000007.
  EXPECT_EQ(numinumj_Keyij(12, 7), "0000001200000007");
  EXPECT_EQ(numinumj_Keyij(0, 0), std::string(16, '0'));
}
