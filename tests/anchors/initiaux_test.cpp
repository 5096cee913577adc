/*
 * Checks the anchors laid in a new store before any extraction. bitexte sets up two texts with
 * optional marks and nouveauStoreAncrage opens the store. Where an older anchor file is to be
 * kept, conserverAnciensPoints is called next, and insererancragesinitiaux then lays the kept
 * links, the marks and the two ends, one anchor at most per text-1 key. The results are read back
 * through index1, the chain of kept links and the log.
 */
#include <gtest/gtest.h>

#include <tuple>

#include "ancrage_fixture.h"

namespace brivel::test {
namespace {

using A = Ancre;

class Initiaux : public AncrageTest {
 protected:
  store::Store& s() { return g.stores.get(kDbAncrage); }
  std::vector<Ancre> resultat() { return ancres(s(), *etat.treeal1); }
  // The kept links listed for the alignment: (I, J) of each, in order.
  std::vector<std::pair<std::uint32_t, std::uint32_t>> liensConserves() {
    std::vector<std::pair<std::uint32_t, std::uint32_t>> out;
    for (auto r = s().first(kChaineLiensConserves); r; r = s().next(*r)) {
      const cellal a = s().read<cellal>(*r);
      // These checks do not stop the helper, so the test on the sizes below is what prevents
      // reading element 0 of an empty list.
      EXPECT_EQ(a.segs1.size(), 1u);
      EXPECT_EQ(a.segs2.size(), 1u);
      if (a.segs1.size() == 1 && a.segs2.size() == 1) out.emplace_back(a.segs1[0], a.segs2[0]);
    }
    return out;
  }

  // The file an imported cesAlign anchor file leaves: its links, one key per
  // text-1 segment in "index1".
  void ancienStore(const std::vector<std::pair<std::vector<std::uint32_t>, std::vector<std::uint32_t>>>& liens) {
    // Built as a file under the name the anchor store uses, then closed at the end, so that
    // conserverAnciensPoints finds it on disk.
    ASSERT_TRUE(cree(g, kFichierAncrage, "dbimport", Place::in_file));
    store::Store& st = g.stores.get("dbimport");
    store::Index& i1 = st.createIndex("index1", 8, 2);
    std::uint32_t n = 0;
    for (const auto& [s1, s2] : liens) {
      const store::Ref r = st.insertEnd("", cellal{++n, {}, {}, s1, s2, "ok"});
      // A link with several text-1 segments gets several keys to one record: {5, 6} is reached
      // from both "00000005" and "00000006".
      for (auto i : s1) i1.insert(num_key(i, 8), r);
    }
    db_ferme(g, "dbimport");
  }
};

TEST_F(Initiaux, WithoutMarksOnlyTheEndsAreLaid) {
  bitexte(6, 9);
  nouveauStoreAncrage();
  insererancragesinitiaux(g, textes, etat);
  // The end anchor sits one past the last segment of each text: 6 and 9 segments give the pair (7,
  // 10). The start is (0, 0).
  EXPECT_EQ(resultat(), (std::vector<A>{{{0, 0}, {0}, "preal"}, {{7, 0}, {10}, "preal"}}));
  EXPECT_EQ(s().chainSize("preal"), 2u);
  EXPECT_EQ(s().chainSize(""), 0u);
  EXPECT_EQ(s().chainSize(kChaineLiensConserves), 0u);
  // Only index1 is filled at this step, and both links still hold the placeholder reference;
  // chaining sets them later.
  EXPECT_EQ(etat.treeal2->size(), 0u);
  const cellal debut = s().read<cellal>(*etat.treeal1->first());
  EXPECT_EQ(debut.prev, *etat.refbidon);
  EXPECT_EQ(debut.next, *etat.refbidon);
  EXPECT_EQ(journal(), "Ancrage conserve : (00000000,0)\nAncrage conserve : (00000007,10)\n");
}

// The k-th mark of one text goes with the k-th of the other; the surplus of
// the longer one is left out, with one warning naming that text.
class MarquesInegales : public Initiaux,
                        public ::testing::WithParamInterface<std::tuple<std::set<std::uint32_t>,
                                                                        std::set<std::uint32_t>, std::vector<A>,
                                                                        const char*>> {};

// Each parameter holds the marks of text 1, those of text 2, the expected anchors and the text the
// warning must name. The texts have 14 and 15 segments, so the end anchor is (15, 16) in both
// cases.
TEST_P(MarquesInegales, ArePairedInOrder) {
  const auto& [m1, m2, attendu, avertissement] = GetParam();
  bitexte(14, 15, m1, m2);
  nouveauStoreAncrage();
  insererancragesinitiaux(g, textes, etat);
  EXPECT_EQ(resultat(), attendu);
  const std::string log = journal();
  EXPECT_NE(log.find(std::string("Attention : il y a plus de marques de prealignement dans le ") + avertissement +
                     "."),
            std::string::npos)
      << log;
  // The first and last positions agree only if there is a single warning; the check above has
  // shown that there is one.
  EXPECT_EQ(log.find("Attention"), log.rfind("Attention")) << log;
}

// In the first case 3 goes with 4 and 8 with 13, so mark 12 is left over. In the second, 5 goes
// with 2 and mark 7 is left over.
INSTANTIATE_TEST_SUITE_P(
    Initiaux, MarquesInegales,
    ::testing::Values(
        std::make_tuple(std::set<std::uint32_t>{3, 8, 12}, std::set<std::uint32_t>{4, 13},
                        std::vector<A>{{{0, 0}, {0}, "preal"},
                                       {{3, 0}, {4}, "preal"},
                                       {{8, 0}, {13}, "preal"},
                                       {{15, 0}, {16}, "preal"}},
                        "fichier source"),
        std::make_tuple(std::set<std::uint32_t>{5}, std::set<std::uint32_t>{2, 7},
                        std::vector<A>{{{0, 0}, {0}, "preal"}, {{5, 0}, {2}, "preal"}, {{15, 0}, {16}, "preal"}},
                        "fichier cible")),
    [](const auto& info) { return info.index == 0 ? "MoreMarksInTheSource" : "MoreMarksInTheTarget"; });

// A 2-1 link in the middle of the anchor file is passed over with a log
// line; the links after it are still kept. A conserved link wins over a mark
// at the same text-1 segment.
TEST_F(Initiaux, AnchorFileLinksAreConservedPastALinkOfAnotherShape) {
  // The marks would pair 12 with 15, but the file links 12 to 14. The result must hold (12, 14),
  // with the status "ok" of a kept link.
  bitexte(14, 15, {12}, {15});
  ancienStore({{{0}, {0}}, {{2}, {3}}, {{5, 6}, {7}}, {{8}, {9, 10}}, {{11}, {12}}, {{12}, {14}}, {{15}, {16}}});
  nouveauStoreAncrage();
  conserverAnciensPoints(etat);
  insererancragesinitiaux(g, textes, etat);

  // The ends are "ok" rather than "preal" here, because the file already had links at 0 and 15 and
  // those keys were taken.
  EXPECT_EQ(resultat(), (std::vector<A>{{{0, 0}, {0}, "ok"},
                                        {{2, 0}, {3}, "ok"},
                                        {{11, 0}, {12}, "ok"},
                                        {{12, 0}, {14}, "ok"},
                                        {{15, 0}, {16}, "ok"}}));
  // The same links are listed as links for the alignment; the marks are not.
  EXPECT_EQ(liensConserves(),
            (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{0, 0}, {2, 3}, {11, 12}, {12, 14}, {15, 16}}));
  // Once the links are laid, the request to conserve is cleared and the old store is closed.
  EXPECT_FALSE(etat.conservation);
  EXPECT_FALSE(g.stores.isOpen(kDbAncrageAncien));
  const std::string log = journal();
  // The link [5,6] - [7] has two keys in the old index, yet it is reported once.
  EXPECT_EQ(log,
            "Conservation des anciens points d'ancrage.\n"
            "Ancrage conserve : (00000000,0)\n"
            "Ancrage conserve : (00000002,3)\n"
            "Attention : lien non conserve comme point d'ancrage (pas un couple simple) : [5,6] - [7]\n"
            "Attention : lien non conserve comme point d'ancrage (pas un couple simple) : [8] - [9,10]\n"
            "Ancrage conserve : (00000011,12)\n"
            "Ancrage conserve : (00000012,14)\n"
            "Ancrage conserve : (00000015,16)\n");
}

TEST_F(Initiaux, LinksBeyondTheTextsAreNotConserved) {
  bitexte(4, 4);
  // With 4 segments a side, 5 is the highest position, that of the end anchor. So (3, 9) fails on
  // text 2, (8, 2) fails on text 1, and (5, 5) is just within range.
  ancienStore({{{0}, {0}}, {{3}, {9}}, {{8}, {2}}, {{5}, {5}}});
  nouveauStoreAncrage();
  conserverAnciensPoints(etat);
  insererancragesinitiaux(g, textes, etat);
  EXPECT_EQ(resultat(), (std::vector<A>{{{0, 0}, {0}, "ok"}, {{5, 0}, {5}, "ok"}}));
  EXPECT_NE(journal().find("(hors des textes) : [3] - [9]"), std::string::npos);
}

TEST_F(Initiaux, MissingAnchorFileConservesNothing) {
  bitexte(4, 4);
  nouveauStoreAncrage();
  // No older file was written in this test, so the call can only log its absence; the ends are
  // then laid as usual.
  conserverAnciensPoints(etat);
  insererancragesinitiaux(g, textes, etat);
  EXPECT_EQ(resultat(), (std::vector<A>{{{0, 0}, {0}, "preal"}, {{5, 0}, {5}, "preal"}}));
  EXPECT_NE(journal().find("_Ancrage.dat n'existe pas !"), std::string::npos);
  EXPECT_FALSE(etat.conservation);
}

TEST_F(Initiaux, InsertPointIfNotExistWritesOnce) {
  bitexte(4, 4);
  nouveauStoreAncrage();
  const store::Ref r = *etat.refbidon;
  EXPECT_TRUE(insertpointifnotexist(g, r, r, {3, 0}, {4}, "ok", *etat.treeal1, "00000003"));
  // The key is already taken, so the call returns false: the record keeps segment 4 and "ok", and
  // no second line is logged.
  EXPECT_FALSE(insertpointifnotexist(g, r, r, {3, 0}, {2}, "preal", *etat.treeal1, "00000003"));
  EXPECT_EQ(resultat(), (std::vector<A>{{{3, 0}, {4}, "ok"}}));
  EXPECT_EQ(journal(), "Ancrage conserve : (00000003,4)\n");
}

}  // namespace
}  // namespace brivel::test
