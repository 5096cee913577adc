// Collecting the transfuges and pairing their occurrences, in order and by blocks.

#include <gtest/gtest.h>

#include "bitexte.h"

namespace brivel::test {
namespace {

using L = std::vector<std::uint32_t>;
using B = std::vector<std::optional<std::uint32_t>>;

TEST(Coincide2, PairsTheBlocksHoldingAsManyOccurrencesInBothTexts) {
  struct Cas {
    const char* nom;
    L l1;
    B b1;
    L l2;
    B b2;
    L f1, f2;
  };
  const std::vector<Cas> cas = {
      // Block 7 pairs; block 5 has no partner; block 4 is one against two;
      // block 2 is left alone in text 1.
      {"7 7 4 2 / 7 7 5 4 4", {75, 72, 40, 20}, {7, 7, 4, 2}, {78, 74, 50, 44, 41}, {7, 7, 5, 4, 4}, {75, 72}, {78, 74}},
      {"no balanced block", {75, 40}, {7, 4}, {78, 74, 50}, {7, 7, 5}, {}, {}},
      // The groups found later come first.
      {"two blocks", {75, 40, 38}, {7, 4, 4}, {78, 44, 41}, {7, 4, 4}, {40, 38, 75}, {44, 41, 78}},
      {"three blocks of three sizes, one unbalanced between", {90, 85, 80, 70, 60, 55, 50},
       {9, 9, 8, 7, 6, 6, 6}, {91, 86, 71, 61, 56, 51}, {9, 9, 7, 6, 6, 6}, {60, 55, 50, 70, 90, 85},
       {61, 56, 51, 71, 91, 86}},
      // A list that ends leaves the block as well as one that moves on.
      {"ends together", {75, 72}, {7, 7}, {78, 74, 50}, {7, 7, 5}, {75, 72}, {78, 74}},
      {"ends first", {75, 60}, {7, 6}, {78}, {7}, {75}, {78}},
      // A segment without a block ends the pairing.
      {"no block", {75, 40}, {7, std::nullopt}, {78, 41}, {7, 4}, {}, {}},
      {"no block at the head", {75}, {std::nullopt}, {78}, {7}, {}, {}},
      {"empty", {}, {}, {78}, {7}, {}, {}},
  };
  // The same into one output kept from case to case, as the pairing keeps
  // it from one transfuge to the next: nothing of the case before remains.
  PairesBlocs garde{{1, 2, 3, 4, 5, 6}, {6, 5, 4, 3, 2, 1}};
  for (const Cas& c : cas) {
    const PairesBlocs p = coincide2(c.l1, c.b1, c.l2, c.b2);
    EXPECT_EQ(p.f1, c.f1) << c.nom;
    EXPECT_EQ(p.f2, c.f2) << c.nom;
    coincide2(c.l1, c.b1, c.l2, c.b2, garde);
    EXPECT_EQ(garde.f1, c.f1) << c.nom << " (kept output)";
    EXPECT_EQ(garde.f2, c.f2) << c.nom << " (kept output)";
  }
}

class Appariement : public Bitexte {
 protected:
  void SetUp() override {
    Bitexte::SetUp();
    bitexte(100, 100);
  }
  std::vector<celltransfuge> transfuges() {
    std::vector<celltransfuge> v;
    store::Store& s = g.stores.get(kDbTransfuge);
    for (auto r = s.first(""); r; r = s.next(*r)) v.push_back(s.read<celltransfuge>(*r));
    return v;
  }
};

TEST_F(Appariement, InOrderPairsInAndOffTheBand) {
  extraction();
  EXPECT_EQ(coincide(p, etat, {90, 50, 10}, {90, 52, 10}), "ok");
  EXPECT_EQ(coincide(p, etat, {90, 50, 10}, {90, 95, 10}), "diag");
  EXPECT_FALSE(coincide(p, etat, {90, 50}, {90}));
}

// A form as often in both texts is paired in order at once, even when a pair
// lies off the band; a form of unequal counts is only recorded and counted.
TEST_F(Appariement, RecordingAndInOrderPairing) {
  type(1, "1871", {90, 50, 10});
  type(2, "1871", {90, 95, 10});
  type(1, "1952", {60, 20});
  type(2, "1952", {61, 40, 21});
  type(1, "phare", {30});
  type(2, "phare", {30});
  type(1, "Fanch", {70});
  extraction();
  bouts();
  etat.integrenombre = true;
  ASSERT_TRUE(relevertransfuges(g, textes, p, etat));

  const auto t = transfuges();
  ASSERT_EQ(t.size(), 2u);  // "phare" is no number, "Fanch" not in text 2
  std::map<L, celltransfuge> parOcc;
  for (const auto& r : t) parOcc[r.occ1] = r;
  EXPECT_EQ(parOcc[L({90, 50, 10})], (celltransfuge{{90, 50, 10}, {90, 95, 10}, "mixte", "diag"}));
  EXPECT_EQ(parOcc[L({60, 20})], (celltransfuge{{60, 20}, {61, 40, 21}, "mixte", "nb"}));
  EXPECT_EQ(etat.nbtransfuge1, 5u);
  EXPECT_EQ(etat.nbtransfuge2, 6u);
  EXPECT_EQ(paires(), (std::vector<Paire>{{{0, 0}, {0}, "preal"},
                                          {{10, 1}, {10}, "ok"},
                                          {{50, 1}, {95}, "ok"},
                                          {{90, 1}, {90}, "ok"},
                                          {{101, 0}, {101}, "preal"}}));
  EXPECT_EQ(etat.treetransfuge->size(), 2u);
}

// Stop words and forms of closed classes are not recorded.
TEST_F(Appariement, StopWordsAreNotRecorded) {
  type(1, "le", {30});
  type(2, "le", {30});
  type(1, "leur", {40});
  type(2, "leur", {40});
  extraction({"le"});
  bouts();
  etat.integrenombre = etat.integremaj = etat.integretransfuge = true;
  ASSERT_TRUE(relevertransfuges(g, textes, p, etat));
  const auto t = transfuges();
  ASSERT_EQ(t.size(), 1u);
  EXPECT_EQ(t[0].occ1, L{40});
  EXPECT_EQ(t[0].classe, "transfuge");
}

// Block pairing of the recorded forms: a form recorded at two stages is
// paired twice, so its pairs reach a count of 2.
TEST_F(Appariement, BlockPairingOfEveryRecording) {
  type(1, "1871", {60, 20});
  type(2, "1871", {62, 22, 21});  // unequal counts: no in-order pairing
  type(1, "Reynaud", {80, 40});
  type(2, "Reynaud", {81, 41});
  extraction();
  bouts();
  ancre(50, 50, 2);  // cuts both texts at 50
  etat.integrenombre = true;
  ASSERT_TRUE(relevertransfuges(g, textes, p, etat));
  etat.integremaj = true;
  ASSERT_TRUE(relevertransfuges(g, textes, p, etat));
  ASSERT_EQ(transfuges().size(), 3u);

  ASSERT_TRUE(creerindexconv(g, textes, etat));
  ASSERT_TRUE(deleteprealign(g, etat));
  ASSERT_TRUE(confronter(g, textes, etat));
  // 1871: block 2 (60 / 62) is balanced, block 1 (20 / 22, 21) is not.
  EXPECT_EQ(paires(), (std::vector<Paire>{{{0, 0}, {0}, "preal"},
                                          {{40, 1}, {41}, "ok"},
                                          {{60, 2}, {62}, "ok"},
                                          {{80, 1}, {81}, "ok"},
                                          {{101, 0}, {101}, "preal"}}));
  for (const auto& t : transfuges()) EXPECT_EQ(t.statut, "ok");
}

// Pass after pass the pairing reads the records it kept from the first one:
// a status that comes and goes with the blocks reaches the store each time,
// and a collection in between brings its new records into the next pass.
TEST_F(Appariement, LaterPassesSeeStatusChangesAndNewRecords) {
  type(1, "1871", {60, 20});
  type(2, "1871", {62, 22, 21});
  type(1, "Reynaud", {80, 40});
  type(2, "Reynaud", {81, 41});
  extraction();
  bouts();
  etat.integrenombre = true;
  ASSERT_TRUE(relevertransfuges(g, textes, p, etat));
  auto passe = [&](bool coupe) {
    ASSERT_TRUE(deleteindexconv(g, etat));
    ASSERT_TRUE(deleteprealign(g, etat));
    if (coupe) ancre(50, 50, 2);
    ASSERT_TRUE(creerindexconv(g, textes, etat));
    ASSERT_TRUE(deleteprealign(g, etat));
    ASSERT_TRUE(confronter(g, textes, etat));
  };
  using Statuts = std::vector<std::pair<L, std::string>>;
  auto statuts = [&] {
    Statuts v;
    for (const auto& t : transfuges()) v.emplace_back(t.occ1, t.statut);
    return v;
  };
  passe(false);  // one block: 1871 has two occurrences against three
  EXPECT_EQ(statuts(), (Statuts{{{60, 20}, "nb"}}));
  EXPECT_EQ(paires().size(), 2u);
  passe(true);  // cut at 50: the block of 60 / 62 is balanced
  EXPECT_EQ(statuts(), (Statuts{{{60, 20}, "ok"}}));
  EXPECT_EQ(paires(), (std::vector<Paire>{{{0, 0}, {0}, "preal"}, {{60, 1}, {62}, "ok"}, {{101, 0}, {101}, "preal"}}));
  passe(false);
  EXPECT_EQ(statuts(), (Statuts{{{60, 20}, "nb"}}));
  EXPECT_EQ(paires().size(), 2u);

  etat.integremaj = true;
  ASSERT_TRUE(relevertransfuges(g, textes, p, etat));  // 1871 again, and Reynaud
  passe(true);
  EXPECT_EQ(statuts(), (Statuts{{{60, 20}, "ok"}, {{80, 40}, "ok"}, {{60, 20}, "ok"}}));
  EXPECT_EQ(paires(), (std::vector<Paire>{{{0, 0}, {0}, "preal"},
                                          {{40, 1}, {41}, "ok"},
                                          {{60, 2}, {62}, "ok"},
                                          {{80, 1}, {81}, "ok"},
                                          {{101, 0}, {101}, "preal"}}));
}

TEST_F(Appariement, NoBalancedBlockLeavesTheStatusNb) {
  type(1, "1871", {60, 55});
  type(2, "1871", {62});
  extraction();
  bouts();
  etat.integrenombre = true;
  ASSERT_TRUE(relevertransfuges(g, textes, p, etat));
  ASSERT_TRUE(creerindexconv(g, textes, etat));
  ASSERT_TRUE(confronter(g, textes, etat));
  EXPECT_EQ(transfuges().at(0).statut, "nb");
  EXPECT_EQ(paires().size(), 2u);
}

// A lexicon entry whose translation is not as frequent as the form: a
// "mixte" record with status "nb", then the form itself is tried.
TEST_F(Appariement, LexiconFirstThenTheSameForm) {
  type(1, "lighthouse", {30, 20});
  type(2, "phare", {30});
  type(2, "lighthouse", {31, 21});
  extraction();
  bouts();
  ASSERT_TRUE(cree(g, kFichierLexiqueAncrage, kDbLexique, Place::in_ems));
  store::Index& lex = ouvreOuCreeBt(g, kDbLexique, "index", 20, 4);
  lex.insert("lighthouse", g.stores.get(kDbLexique).insertEnd("", std::string("phare")));
  etat.treelexiqueancrage = &lex;
  etat.integrenombre = etat.integremaj = etat.integretransfuge = true;
  ASSERT_TRUE(relevertransfuges(g, textes, p, etat));
  const auto t = transfuges();
  ASSERT_EQ(t.size(), 2u);
  EXPECT_EQ(t[0], (celltransfuge{{30, 20}, {30}, "mixte", "nb"}));
  EXPECT_EQ(t[1], (celltransfuge{{30, 20}, {31, 21}, "transfuge", "ok"}));
  EXPECT_EQ(etat.nbtransfuge1, 4u);
  EXPECT_EQ(etat.nbtransfuge2, 3u);
  EXPECT_EQ(paires().size(), 4u);
}

// Forms sharing their first 20 bytes are told apart in text 2.
TEST_F(Appariement, LongFormsAreComparedInFull) {
  type(1, "internationalisations", {30});
  type(2, "internationalisation", {31});
  type(2, "internationalisationsX", {32});
  extraction();
  bouts();
  etat.integrenombre = etat.integremaj = etat.integretransfuge = true;
  ASSERT_TRUE(relevertransfuges(g, textes, p, etat));
  EXPECT_TRUE(transfuges().empty());
  EXPECT_EQ(paires().size(), 2u);
}

}  // namespace
}  // namespace brivel::test
