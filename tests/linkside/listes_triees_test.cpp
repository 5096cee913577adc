/*
 * Checks insertion, splitting, intersection and store-based sorting on sorted lists of unsigned
 * numbers. Several results are compared with a simpler way to get them: element-by-element
 * insertion for whole lists, and the plain merge walk for the split intersections. The lists to
 * intersect are in descending order, and repeats count. The random tests use fixed seeds, so a
 * failing round can be reproduced.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>

#include "foundation/etat.h"
#include "foundation/keys.h"
#include "foundation/listes_triees.h"
#include "support/scratch.h"

using namespace brivel;

TEST(SortedLists, Insertions) {
  // ajouteTriE works on descending lists and keeps repeats: adding 3 to {5, 3, 1} gives two 3s.
  EXPECT_EQ(ajouteTriE(3, {5, 3, 1}), (listeentier{5, 3, 3, 1}));
  EXPECT_EQ(ajouteTriE(9, {5, 3, 1}), (listeentier{9, 5, 3, 1}));
  EXPECT_EQ(ajouteTriE(0, {5, 3, 1}), (listeentier{5, 3, 1, 0}));
  EXPECT_EQ(ajouteTriE(3, {}), (listeentier{3}));
  // ajouteTriE2 works on ascending lists and leaves the list unchanged when the value is already
  // there.
  EXPECT_EQ(ajouteTriE2(3, {1, 3, 5}), (listeentier{1, 3, 5}));
  EXPECT_EQ(ajouteTriE2(4, {1, 3, 5}), (listeentier{1, 3, 4, 5}));
  EXPECT_EQ(ajouteTriE2(9, {1, 3, 5}), (listeentier{1, 3, 5, 9}));
  // ajouteTriE3 works on descending lists without repeats. The second member tells whether the
  // value was added: 0 for the 3 already present, 1 for the 4.
  EXPECT_EQ(ajouteTriE3(3, {5, 3, 1}), (ListeAjout{{5, 3, 1}, 0}));
  EXPECT_EQ(ajouteTriE3(4, {5, 3, 1}), (ListeAjout{{5, 4, 3, 1}, 1}));
  EXPECT_EQ(ajouteTriE3(0, {}), (ListeAjout{{0}, 1}));
  // Values compare as unsigned numbers.
  EXPECT_EQ(ajouteTriE(0x80000000u, {1}), (listeentier{0x80000000u, 1}));
}

TEST(SortedLists, WholeListInsertions) {
  EXPECT_EQ(ajouteListeTriE({3, 1, 3}, {}), (listeentier{1, 3}));
  EXPECT_EQ(ajouteListeTriE({4, 2}, {2, 5}), (listeentier{2, 4, 5}));
  // The two 3s inserted join the one already there, giving three. The NonRec form must return the
  // same list.
  EXPECT_EQ(ajouteListeTriERep({3, 7, 3}, {5, 3}), (listeentier{7, 5, 3, 3, 3}));
  EXPECT_EQ(ajouteListeTriENonRec({3, 7, 3}, {5, 3}), (listeentier{7, 5, 3, 3, 3}));
  EXPECT_EQ(ajouteListeTriERep({}, {}), listeentier{});
  // Against the element-by-element definition on random input.
  std::mt19937 rng(7);
  for (int round = 0; round < 20; ++round) {
    listeentier l, triee;
    // Thirty draws from only 15 values are certain to contain repeats, which the ascending form
    // must drop and the descending form must keep.
    for (int i = 0; i < 30; ++i) l.push_back(rng() % 15);
    for (int i = 0; i < 10; ++i) triee = ajouteTriE2(rng() % 15, triee);
    listeentier parUn = triee;
    for (auto it = l.rbegin(); it != l.rend(); ++it) parUn = ajouteTriE2(*it, parUn);
    EXPECT_EQ(ajouteListeTriE(l, triee), parUn);
    listeentier desc;
    for (int i = 0; i < 10; ++i) desc = ajouteTriE(rng() % 15, desc);
    listeentier rep = desc;
    for (auto it = l.rbegin(); it != l.rend(); ++it) rep = ajouteTriE(*it, rep);
    EXPECT_EQ(ajouteListeTriERep(l, desc), rep);
  }
}

TEST(SortedLists, SplitHelpers) {
  // split1 cuts by count. A count beyond the length, as in the next case, puts the whole list in
  // the first part.
  EXPECT_EQ(split1({4, 3, 2, 1}, 2), (std::pair<listeentier, listeentier>{{4, 3}, {2, 1}}));
  EXPECT_EQ(split1({4}, 3), (std::pair<listeentier, listeentier>{{4}, {}}));
  // split2 cuts a descending list by value: elements greater than the limit go first. One equal to
  // it goes to the second part, so limit 7 splits {9, 7} into {9} and {7}.
  EXPECT_EQ(split2({9, 7, 5, 3}, 6), (std::pair<listeentier, listeentier>{{9, 7}, {5, 3}}));
  EXPECT_EQ(split2({9, 7}, 1), (std::pair<listeentier, listeentier>{{9, 7}, {}}));
  EXPECT_EQ(split2({9, 7}, 7), (std::pair<listeentier, listeentier>{{9}, {7}}));
}

TEST(SortedLists, IntersectionByMergeWalk) {
  struct Case {
    listeentier a, b, common;
  };
  const Case cases[] = {
      {{9, 7, 5, 3}, {8, 7, 3, 2}, {7, 3}},
      {{5, 5, 2}, {5, 2, 2}, {5, 2}},
      {{5, 5, 5}, {5, 5}, {5, 5}},
      {{}, {3, 2}, {}},
      {{3, 2}, {}, {}},
      {{4, 1}, {3, 2}, {}},
  };
  for (const Case& c : cases) {
    // A common value appears as often as in the list holding fewer of it: {5, 5, 2} and {5, 2, 2}
    // share one 5 and one 2.
    EXPECT_EQ(interDvec1Dvec2DvecSingle(c.a, c.b), c.common);
    EXPECT_EQ(interDvec1Dvec2Single(c.a, c.b), c.common.size());
    auto n1 = static_cast<std::uint32_t>(c.a.size()), n2 = static_cast<std::uint32_t>(c.b.size());
    EXPECT_EQ(interDvec1Dvec2Dvec(n1, n2, c.a, c.b), c.common);
    EXPECT_EQ(interDvec1Dvec2(n1, n2, c.a, c.b), c.common.size());
  }
}

TEST(SortedLists, LongListsKeepRepeatsAcrossTheMiddle) {
  // 2500 + 1500 elements: a cut of the longer list after its first 1250
  // elements falls inside a run of 100s that both lists hold 40 times.
  listeentier l1, l2;
  // The loop stops on the length, not on v. It adds 5000 down to 3771, all above 100, so the list
  // stays descending.
  for (std::uint32_t v = 5000; l1.size() < 1230; --v) l1.push_back(v);
  // The 100s fill positions 1230 to 1269, counted from 0, so a cut after 1250 elements leaves 20
  // on each side.
  for (int i = 0; i < 40; ++i) l1.push_back(100);
  while (l1.size() < 2500) l1.push_back(50);
  for (int i = 0; i < 40; ++i) l2.push_back(100);
  for (int i = 0; i < 1460; ++i) l2.push_back(50);
  ASSERT_EQ(l1.size(), 2500u);
  ASSERT_EQ(l2.size(), 1500u);
  // l1 holds 2500 - 1230 - 40 = 1230 fifties and l2 holds 1460, so the smaller count, 1230, is
  // shared.
  const std::uint32_t common = 40 + 1230;  // every 100, and the 50s of l1
  EXPECT_EQ(interDvec1Dvec2(2500, 1500, l1, l2), common);
  EXPECT_EQ(interDvec1Dvec2Dvec(2500, 1500, l1, l2).size(), common);
  EXPECT_EQ(interDvec1Dvec2Dvec(2500, 1500, l1, l2), interDvec1Dvec2DvecSingle(l1, l2));
  // The split forms agree with the merge walk too.
  EXPECT_EQ(interDvec1Dvec2Double(2500, l1, l2), common);
  EXPECT_EQ(interDvec1Dvec2DvecDouble(2500, l1, l2), interDvec1Dvec2DvecSingle(l1, l2));
}

TEST(SortedLists, SplitFormsAgreeWithTheWalkOrFail) {
  std::mt19937 rng(11);
  for (int round = 0; round < 200; ++round) {
    listeentier a, b;
    for (std::size_t i = 1 + rng() % 40; i > 0; --i) a.push_back(rng() % 10);
    // Unlike a, which has at least one element, b may be empty.
    for (std::size_t i = rng() % 40; i > 0; --i) b.push_back(rng() % 10);
    std::sort(a.begin(), a.end(), std::greater<>());
    std::sort(b.begin(), b.end(), std::greater<>());
    auto n = static_cast<std::uint32_t>(rng() % (a.size() * 2 + 1));
    auto got = interDvec1Dvec2DvecDouble(n, a, b);
    // Half of n, rounded up, must stay below the size of a. With 5 elements, n = 8 gives 4 and a
    // result; n = 9 gives 5 and none.
    if ((n + 1) / 2 >= a.size()) {
      EXPECT_FALSE(got.has_value());
      EXPECT_FALSE(interDvec1Dvec2Double(n, a, b).has_value());
    } else {
      EXPECT_EQ(got, interDvec1Dvec2DvecSingle(a, b));
      EXPECT_EQ(interDvec1Dvec2Double(n, a, b), interDvec1Dvec2Single(a, b));
    }
  }
  // An empty first list leaves nothing to cut: half of 0 is already not below its size.
  EXPECT_FALSE(interDvec1Dvec2DvecDouble(0, {}, {1}).has_value());
}

TEST(SortedLists, SortThroughTheScratchStore) {
  test::ScratchDir dir;
  EtatFondation g;
  store::Store& arbre = g.stores.create("arbre", "arbre", store::Place::in_ems);
  // An empty main chain: the sort has no reference to key with and fails.
  EXPECT_FALSE(ajouteTriABR(g, {3}, {1}).has_value());
  arbre.insertEnd("", std::uint32_t{0});
  // The result is descending and keeps the 3 that comes from both lists twice.
  EXPECT_EQ(ajouteTriABR(g, {3, 10}, {7, 3}), (listeentier{10, 7, 3, 3}));
  EXPECT_EQ(ajouteTriABR(g, {}, {}), listeentier{});
  // Exact beyond one million, and the store left as it was found.
  EXPECT_EQ(ajouteTriABR(g, {1'000'001}, {2'000'000'000u}), (listeentier{2'000'000'000u, 1'000'001}));
  // The temporary index must be gone after each sort, and the chain must still hold just the one
  // record inserted above.
  EXPECT_FALSE(arbre.hasIndex("Index"));
  EXPECT_EQ(arbre.chainSize(""), 1u);
}

TEST(SortedLists, KeysOfATemporaryIndex) {
  test::ScratchDir dir;
  EtatFondation g;
  store::Store& arbre = g.stores.create("arbre", "arbre", store::Place::in_ems);
  store::Ref r = arbre.insertEnd("", std::uint32_t{0});
  store::Index& ix = arbre.createIndex("Index", 8, 2);
  EXPECT_EQ(extractDvecABR(ix), listeentier{});
  addDvecABR(r, {3, 10}, ix);
  addDvecABR(r, {7, 3}, ix);
  // 3 is added twice with the same reference, and both entries are kept: 2 + 2 = 4.
  EXPECT_EQ(ix.size(), 4u);
  // The entries share one reference, so the values live in the keys alone, and extractDvecABR gets
  // them back from there.
  EXPECT_EQ(ix.search(num_key(10, 8)), r);
  EXPECT_EQ(extractDvecABR(ix), (listeentier{10, 7, 3, 3}));
}
