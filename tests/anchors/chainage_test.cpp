/*
 * Checks how extracted anchors become a numbered, doubly linked chain. The chaining cases open a
 * new anchor store, plant records in index1 in the shape the extraction leaves, then call
 * chainerBinomes. That call sets numbers, links and statuses in the order of index1, fills index2
 * with the text-2 segments, and records both ends under "Debut" and "Fin". The last cases try the
 * status helpers alone, where the cursor of index1 is the state that matters.
 */
#include <gtest/gtest.h>

#include "ancrage_fixture.h"

namespace brivel::test {
namespace {

class Chainage : public AncrageTest {
 protected:
  void SetUp() override {
    AncrageTest::SetUp();
    bitexte(14, 14);
    nouveauStoreAncrage();
  }
  store::Store& s() { return g.stores.get(kDbAncrage); }
  // A record as the extraction leaves it, keyed under I in index1.
  store::Ref ajoute(std::string_view chaine, std::uint32_t i, std::uint32_t count,
                    std::vector<std::uint32_t> segs2, std::string_view status) {
    // Before chaining the number is 0, both links hold the placeholder reference, and segs1 is the
    // pair {segment, count}. Chaining reads the count and then drops it: {3, 3} becomes {3} with
    // the status "multiple".
    const store::Ref r = s().insertEnd(chaine, cellal{0, *etat.refbidon, *etat.refbidon, {i, count}, std::move(segs2),
                                                      std::string(status)});
    // Keys are padded to eight digits so that their text order is also the numeric order: 8 gives
    // "00000008", which sorts before "00000010".
    etat.treeal1->insert(num_key(i, 8), r);
    return r;
  }
  // Lists one key per entry in index order, so a key shared by two records appears twice. The walk
  // moves the cursor of the index.
  std::vector<std::string> cles(store::Index& idx) {
    std::vector<std::string> out;
    for (auto r = idx.first(); r; r = idx.next()) out.push_back(idx.current()->first);
    return out;
  }
  store::Ref unique(std::string_view chaine) {
    EXPECT_EQ(s().chainSize(chaine), 1u) << chaine;
    return s().read<store::Ref>(*s().first(chaine));
  }
};

TEST_F(Chainage, TwoEndMarksAreNumberedLinkedAndKeyedByJ) {
  const store::Ref a = ajoute("preal", 0, 0, {0}, "preal");
  const store::Ref b = ajoute("preal", 15, 0, {17}, "preal");
  ASSERT_TRUE(chainerBinomes(g, kDbAncrage, *etat.treeal1, *etat.treeal2));
  // The ends of the chain point to themselves: the first record is its own prev and the last its
  // own next. A walk must therefore stop at a record equal to its neighbour, not at an empty link.
  EXPECT_EQ(s().read<cellal>(a), (cellal{1, a, b, {0}, {0}, "preal"}));
  EXPECT_EQ(s().read<cellal>(b), (cellal{2, a, b, {15}, {17}, "preal"}));
  EXPECT_EQ(unique("Debut"), a);
  EXPECT_EQ(unique("Fin"), b);
  EXPECT_EQ(cles(*etat.treeal2), (std::vector<std::string>{"00000000", "00000017"}));
}

// Counts become "simple" / "multiple", a conflict leaves both indexes and its
// neighbours are linked to each other, two anchors may share a J.
TEST_F(Chainage, CandidatesConflictsAndKeptAnchors) {
  const store::Ref debut = ajoute("preal", 0, 0, {0}, "preal");
  const store::Ref trois = ajoute("", 3, 3, {4}, "ok");
  const store::Ref conflit = ajoute("", 5, 1, {9, 6}, "conflit");
  const store::Ref sept = ajoute("", 7, 1, {8}, "ok");
  const store::Ref huit = ajoute("", 8, 2, {8}, "ok");
  const store::Ref importe = ajoute("preal", 10, 0, {11}, "ok");
  const store::Ref marque = ajoute("preal", 12, 0, {12}, "preal");
  const store::Ref fin = ajoute("preal", 15, 0, {15}, "preal");
  const cellal avant = s().read<cellal>(conflit);

  ASSERT_TRUE(chainerBinomes(g, kDbAncrage, *etat.treeal1, *etat.treeal2));

  EXPECT_EQ(s().read<cellal>(debut), (cellal{1, debut, trois, {0}, {0}, "preal"}));
  // The next link is sept, not conflit, although conflit at segment 5 lies between them in index1.
  EXPECT_EQ(s().read<cellal>(trois), (cellal{2, debut, sept, {3}, {4}, "multiple"}));
  EXPECT_EQ(s().read<cellal>(sept), (cellal{3, trois, huit, {7}, {8}, "simple"}));
  EXPECT_EQ(s().read<cellal>(huit), (cellal{4, sept, importe, {8}, {8}, "multiple"}));
  // A count of 0 with the status "ok" also gives "multiple", since only a count of exactly 1 gives
  // "simple".
  EXPECT_EQ(s().read<cellal>(importe), (cellal{5, huit, marque, {10}, {11}, "multiple"}));
  EXPECT_EQ(s().read<cellal>(marque), (cellal{6, importe, fin, {12}, {12}, "preal"}));
  EXPECT_EQ(s().read<cellal>(fin), (cellal{7, marque, fin, {15}, {15}, "preal"}));
  // The conflict keeps its extraction values in the main chain.
  EXPECT_EQ(s().read<cellal>(conflit), avant);
  // The four are trois, conflit, sept and huit: leaving the indexes does not delete the conflict
  // from its chain.
  EXPECT_EQ(s().chainSize(""), 4u);

  EXPECT_EQ(cles(*etat.treeal1),
            (std::vector<std::string>{"00000000", "00000003", "00000007", "00000008", "00000010", "00000012",
                                      "00000015"}));
  EXPECT_EQ(cles(*etat.treeal2),
            (std::vector<std::string>{"00000000", "00000004", "00000008", "00000008", "00000011", "00000012",
                                      "00000015"}));
  // Neither text-2 segment of the conflict, 9 or 6, may have been keyed.
  EXPECT_FALSE(etat.treeal2->search("00000009"));
  EXPECT_FALSE(etat.treeal2->search("00000006"));
  EXPECT_EQ(unique("Debut"), debut);
  EXPECT_EQ(unique("Fin"), fin);
}

TEST_F(Chainage, FailsWithFewerThanTwoAnchors) {
  EXPECT_FALSE(chainerBinomes(g, kDbAncrage, *etat.treeal1, *etat.treeal2));
  ajoute("preal", 0, 0, {0}, "preal");
  // One anchor is still too few, because start and end must be two records. The failed call leaves
  // no "Debut" and no key in index2.
  EXPECT_FALSE(chainerBinomes(g, kDbAncrage, *etat.treeal1, *etat.treeal2));
  EXPECT_FALSE(s().first("Debut"));
  EXPECT_EQ(etat.treeal2->size(), 0u);
}

TEST_F(Chainage, ChainingAgainKeepsOneStartAndOneEnd) {
  const store::Ref a = ajoute("preal", 0, 0, {0}, "preal");
  const store::Ref b = ajoute("preal", 15, 0, {15}, "preal");
  ASSERT_TRUE(chainerBinomes(g, kDbAncrage, *etat.treeal1, *etat.treeal2));
  // A second, empty index takes the keys of the second call, apart from those already laid by the
  // first.
  etat.treeal2 = &s().createIndex("index2bis", 8, 4);
  // The records now have the chained shape: numbering stops at once, but
  // the links and the start and end stay right.
  ASSERT_TRUE(chainerBinomes(g, kDbAncrage, *etat.treeal1, *etat.treeal2));
  EXPECT_EQ(unique("Debut"), a);
  EXPECT_EQ(unique("Fin"), b);
  EXPECT_EQ(s().read<cellal>(a).next, b);
  EXPECT_EQ(s().read<cellal>(b).next, b);
}

TEST_F(Chainage, SimpleOuMultiple) {
  EXPECT_EQ(simpleoumultiple(0, "preal"), "preal");
  // "preal" is kept whatever the count; a count of 1 does not turn it into "simple".
  EXPECT_EQ(simpleoumultiple(1, "preal"), "preal");
  EXPECT_EQ(simpleoumultiple(1, "ok"), "simple");
  EXPECT_EQ(simpleoumultiple(0, "ok"), "multiple");
  EXPECT_EQ(simpleoumultiple(2, "ok"), "multiple");
}

TEST_F(Chainage, GetAncrageOkSkipsMarksAndConflicts) {
  const store::Ref debut = ajoute("preal", 0, 0, {0}, "preal");
  ajoute("", 2, 1, {3, 2}, "conflit");
  const store::Ref ok = ajoute("", 4, 1, {4}, "ok");
  const store::Ref fin = ajoute("preal", 15, 0, {15}, "preal");

  // The search also places the cursor, and getAncrageOk goes forward from there: key 0 is "preal",
  // key 2 is "conflit", key 4 is "ok" and is returned.
  ASSERT_EQ(etat.treeal1->search("00000000"), debut);
  EXPECT_EQ(getAncrageOk(g, kDbAncrage, *etat.treeal1, debut), ok);
  EXPECT_EQ(etat.treeal1->current()->second, ok);
  // On an accepted anchor it stays put.
  EXPECT_EQ(getAncrageOk(g, kDbAncrage, *etat.treeal1, ok), ok);
  EXPECT_EQ(etat.treeal1->current()->second, ok);
  ASSERT_EQ(etat.treeal1->search("00000015"), fin);
  // Only the end mark is left from here, so the walk runs out and the result is empty.
  EXPECT_FALSE(getAncrageOk(g, kDbAncrage, *etat.treeal1, fin));
  EXPECT_TRUE(ancrageok("multiple"));
  EXPECT_FALSE(ancrageok("conflit"));
}

}  // namespace
}  // namespace brivel::test
