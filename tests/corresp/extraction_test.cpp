// Pair scoring and the greedy one-to-one extraction of word correspondences,
// and the removal of stop words.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "corresp/extraction.h"
#include "corresp/paramcorr.h"
#include "foundation/log.h"
#include "foundation/wrappers.h"
#include "support/log.h"
#include "support/scratch.h"

namespace brivel {
namespace {

Token mot(const std::string& id, const std::string& orth) { return Token{{"orth", orth}, {"id", id}}; }

// Ids count from 1: mots("a", {"x", "y"}) gives a1 and a2, so an id also tells the token's
// position in the scoring.
listetoken mots(const std::string& prefixe, const std::vector<std::string>& formes) {
  listetoken l;
  for (std::size_t k = 0; k < formes.size(); ++k) l.push_back(mot(prefixe + std::to_string(k + 1), formes[k]));
  return l;
}

// Keeps the order of extraction, which the tests compare, and checks that each correspondence
// links exactly one token to one token.
std::vector<std::pair<std::string, std::string>> paires(const listeindco& l) {
  std::vector<std::pair<std::string, std::string>> v;
  for (const cellindco& c : l) {
    EXPECT_EQ(c.ids1.size(), 1u);
    EXPECT_EQ(c.ids2.size(), 1u);
    v.emplace_back(c.ids1.front(), c.ids2.front());
  }
  return v;
}

using Paires = std::vector<std::pair<std::string, std::string>>;

// Gives each test an open log, fixed cognate settings and an `etat` of its own. Tests of mode PCP
// must set the weights they need in `etat`, because a missing weight turns the score into 0.0.
class ExtractionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    openLog(g);
    p.proportionscm = 0.66;
    p.ponderations = std::vector<std::uint8_t>{10, 10, 5, 1, 8, 6, 6, 3, 8, 10};
  }
  void TearDown() override { closeLog(g); }
  test::ScratchDir dir;
  EtatFondation g;
  ParametresAlignement p;
  EtatCorresp etat;
};

TEST_F(ExtractionTest, EqualScoresComeOutFromTheEndsOfBothSides) {
  const listetoken t1 = mots("a", {"x", "y", "z"}), t2 = mots("b", {"u", "v"});
  // An unknown mode, and mode PCP with no weights learnt: every score 0.0.
  for (const char* mode : {"autre", "PCP"}) {
    SCOPED_TRACE(mode);
    // All six pairs tie, so the last one scored, a3-b2, comes first. It rules out a3-b1 and a2-b2,
    // which leaves a2-b1. Side 2 is then used up and a1 stays without a partner.
    const listeindco r = extractCorresp(g, p, etat, mode, t1, 3, t2, 2);
    EXPECT_EQ(paires(r), (Paires{{"a3", "b2"}, {"a2", "b1"}}));
    for (const cellindco& c : r) EXPECT_EQ(c.poids, 0.0);
  }
  EXPECT_TRUE(extractCorresp(g, p, etat, "cognat", {}, 0, t2, 2).empty());
  EXPECT_TRUE(extractCorresp(g, p, etat, "cognat", t1, 3, {}, 0).empty());
}

TEST_F(ExtractionTest, CognateModeTakesTheBestPairsFirstAndEachTokenOnce) {
  const listetoken t1 = mots("a", {"Le", "gouvernement", "de", "2006", "table"});
  const listetoken t2 = mots("b", {"The", "government", "tables", "of", "2006"});
  const listeindco r = extractCorresp(g, p, etat, "cognat", t1, 5, t2, 5);
  ASSERT_EQ(r.size(), 5u);
  // gouvernement/government (chain 10) and 2006/2006 weigh 10, table/tables
  // 5; among equal scores the pair scored later comes first.
  EXPECT_EQ(paires(r)[0], std::make_pair(std::string("a4"), std::string("b5")));
  EXPECT_EQ(paires(r)[1], std::make_pair(std::string("a2"), std::string("b2")));
  EXPECT_EQ(paires(r)[2], std::make_pair(std::string("a5"), std::string("b3")));
  EXPECT_EQ(r[0].poids, 10.0);
  EXPECT_EQ(r[2].poids, 5.0);
  // The rest are pairs the cognate test rejects, still extracted at 0.0.
  EXPECT_EQ(r[3].poids, 0.0);
  // a1, a3, b1 and b4 remain, all at 0.0. The pair scored last among them is a3-b4, and a1-b1
  // makes the fifth.
  EXPECT_EQ(paires(r)[3], std::make_pair(std::string("a3"), std::string("b4")));
}

// The extraction by its definition: every pair scored in order, sorted by
// falling key (the later pair first among equal keys), each id taken once.
listeindco extractionParDefinition(EtatFondation& g, const ParametresAlignement& p, const EtatCorresp& etat,
                                   std::string_view mode, const listetoken& t1, std::uint32_t l1,
                                   const listetoken& t2, std::uint32_t l2) {
  struct P {
    std::uint32_t cle, ordre;
    double score;
    std::string id1, id2;
  };
  std::vector<P> v;
  std::uint32_t ordre = 0;
  for (std::size_t a = 0; a < t1.size(); ++a)
    for (std::size_t b = 0; b < t2.size(); ++b) {
      // Positions passed to the scoring count from 1, hence the + 1 on both indexes.
      const double s = valeurindice(g, p, etat, mode, t1[a], static_cast<std::uint32_t>(a + 1), l1, t2[b],
                                    static_cast<std::uint32_t>(b + 1), l2);
      v.push_back({cleScore(s), ordre++, s, std::string(tag_valeur(t1[a], "id")), std::string(tag_valeur(t2[b], "id"))});
    }
  // `ordre` is unique, so no two elements compare equal and the result does not depend on
  // std::sort, which is not stable.
  std::sort(v.begin(), v.end(), [](const P& x, const P& y) { return x.cle != y.cle ? x.cle > y.cle : x.ordre > y.ordre; });
  listeindco r;
  std::set<std::string> pris1, pris2;
  for (const P& x : v)
    if (!pris1.count(x.id1) && !pris2.count(x.id2)) {
      pris1.insert(x.id1);
      pris2.insert(x.id2);
      // Keeps the score itself, not the rounded key that ordered it: two scores with one key can
      // still differ in the sum.
      r.push_back(cellindco{x.score, {x.id1}, {x.id2}});
    }
  return r;
}

TEST_F(ExtractionTest, ExtractionAndItsScoreSumAgreeWithTheDefinition) {
  // Words alike and not, numbers, repeated words, ids repeated and missing,
  // in both modes, including negative and tiny scores among the zeros; the
  // words carry codes (a word under two codes, or none, now and then) and
  // some pairs of codes have a P0 value.
  const char* formes[] = {"table", "tables", "2006", "gouvernement", "government", "de", "la", "nation", "nacion", "x"};
  // 0.00001 rounds to the same key as 0.0, so such pairs tie in order while their scores differ;
  // -0.25 sorts below the zeros.
  etat.scascognat = {-0.25, 0.00001, 2.0, 3.0};
  etat.spos1 = 0.0;
  etat.spos2 = 0.5;
  ASSERT_TRUE(cree(g, "cooc", "dbparamcorrcooc", Place::in_ems));
  store::Store& cooc = g.stores.get("dbparamcorrcooc");
  store::Index& ix = cooc.createIndex("indexcooc", 6, 4);
  // code(0) is "$$A" and code(10) is "$$K". Two codes joined make a key of six bytes, the length
  // given to the index.
  const auto code = [](std::uint32_t forme) { return std::string("$$").append(1, static_cast<char>('A' + forme)); };
  // Gives 40 of the 121 code pairs a value, from -1.0 (a = b = 0) to 1.25 (a + b = 18). Multiples
  // of 0.125 are exact in binary.
  for (std::uint32_t a = 0; a < 11; ++a)
    for (std::uint32_t b = 0; b < 11; ++b)
      if ((a * 7 + b) % 3 == 0) ix.insert(code(a) + code(b), cooc.insertEnd("", cellcooc{1, 0.125 * (a + b) - 1.0}));
  etat.treedbparamcorrcooc = &ix;
  // A fixed seed makes every run draw the same cases, so a failing case number can be replayed.
  // The unsigned product wraps by definition, and the high bits are used for the draw.
  std::uint32_t graine = 99;
  auto hasard = [&graine](std::uint32_t n) {
    graine = graine * 1103515245u + 12345u;
    return (graine >> 16) % n;
  };
  for (int k = 0; k < 300; ++k) {
    listetoken t1, t2;
    for (listetoken* t : {&t1, &t2}) {
      // Zero to eight tokens, so empty sides occur too. With only seven possible ids, eight tokens
      // that all have one must repeat at least one.
      const std::uint32_t n = hasard(9);
      for (std::uint32_t i = 0; i < n; ++i) {
        const std::uint32_t r = hasard(12);
        const std::uint32_t f = hasard(10);
        std::string id = std::to_string(hasard(7));
        // A draw of 9 puts the word under code(10) instead of its own code, 10 leaves out the
        // code, and 11 leaves out both id and code.
        const std::string c = r == 9 ? code(10) : code(f);
        if (r == 11) t->push_back(Token{{"orth", formes[f]}});
        else if (r == 10) t->push_back(Token{{"orth", formes[f]}, {"id", id}});
        else t->push_back(Token{{"orth", formes[f]}, {"id", id}, {"aaa", c}});
      }
    }
    for (const char* mode : {"cognat", "PCP"}) {
      SCOPED_TRACE(std::string(mode) + " case " + std::to_string(k));
      const auto l1 = static_cast<std::uint32_t>(t1.size()), l2 = static_cast<std::uint32_t>(t2.size());
      const listeindco attendu = extractionParDefinition(g, p, etat, mode, t1, l1, t2, l2);
      ASSERT_EQ(extractCorresp(g, p, etat, mode, t1, l1, t2, l2), attendu);
      // Added in the order of extraction, since the comparison is exact and floating-point sums
      // can change with the order of their terms.
      double somme = 0.0;
      for (const cellindco& c : attendu) somme += c.poids;
      ASSERT_EQ(sommeCorresp(g, p, etat, mode, t1, l1, t2, l2), somme);
    }
  }
  // `etat` only points at the index, which belongs to the store, so the pointer is cleared before
  // the store is closed.
  etat.treedbparamcorrcooc = nullptr;
  db_ferme(g, "dbparamcorrcooc");
  // Sides too long to score: nothing, and the log says so.
  const listetoken longs(101, mot("a", "table"));
  // 101 x 100 = 10100 passes the limit of 10000 pairs. The lengths passed decide, not the size of
  // the lists.
  EXPECT_EQ(sommeCorresp(g, p, etat, "cognat", longs, 101, longs, 100), 0.0);
  // The log is written out before the test reads its text back.
  g.io.flush(kLogSymbol);
  EXPECT_NE(test::logText().find("Extraction des correspondances annulee pour :"), std::string::npos);
}

TEST_F(ExtractionTest, TokensWithoutIdShareTheEmptyId) {
  const listetoken t1{Token{{"orth", "abc"}}, Token{{"orth", "abc"}}};
  const listetoken t2{Token{{"orth", "abc"}}, Token{{"orth", "abc"}}};
  // A missing id reads as "". The first of the four pairs takes "" on both sides, so the other
  // three are ruled out.
  const listeindco r = extractCorresp(g, p, etat, "cognat", t1, 2, t2, 2);
  EXPECT_EQ(paires(r), (Paires{{"", ""}}));
}

TEST_F(ExtractionTest, PcpScoreAddsTheCognateClassAndPositionWeights) {
  // Weights by cognate class 0 to 3. `spos1` is added for a far pair and `spos2` for a near one:
  // class 1 near gives 1.0 + 0.5, class 3 far gives 3.0 + 0.0.
  etat.scascognat = {0.0, 1.0, 2.0, 3.0};
  etat.spos1 = 0.0;
  etat.spos2 = 0.5;
  const Token a = mot("a", "nation"), b = mot("b", "nacion"), c = mot("c", "nation");
  // Class 1 (5/6) near the diagonal; class 3 at a relative distance of
  // exactly 0.2 (2 x 1 / 10), which is far.
  EXPECT_EQ(valeurindice(g, p, etat, "PCP", a, 1, 5, b, 1, 5), 1.5);
  EXPECT_EQ(valeurindice(g, p, etat, "PCP", a, 1, 5, c, 2, 5), 3.0);
  EXPECT_EQ(valeurindice(g, p, etat, "PCP", a, 1, 5, c, 1, 5), 3.5);
  // The pivot form is compared where a token has one.
  const Token pivot{{"orth", "Nations"}, {"pivot", "nation"}, {"id", "p"}};
  EXPECT_EQ(valeurindice(g, p, etat, "PCP", a, 1, 5, pivot, 1, 5), 3.5);
  // A missing weight makes the whole score 0.0.
  etat.spos2.reset();
  EXPECT_EQ(valeurindice(g, p, etat, "PCP", a, 1, 5, b, 1, 5), 0.0);
  etat.spos2 = 0.5;
  etat.scascognat[1].reset();
  EXPECT_EQ(valeurindice(g, p, etat, "PCP", a, 1, 5, b, 1, 5), 0.0);
  // Class 3 and the near position still have their weights here, so the 0.0 comes from the mode
  // name alone.
  EXPECT_EQ(valeurindice(g, p, etat, "pcp", a, 1, 5, c, 1, 5), 0.0);  // modes are compared with their case
}

TEST_F(ExtractionTest, CoOccurrenceTermIsReadUnderTheTwoCodes) {
  // These must be set, though to zero: an unset weight would make the whole score 0.0 and hide the
  // co-occurrence term.
  etat.scascognat = {0.0, 0.0, 0.0, 0.0};
  etat.spos1 = etat.spos2 = 0.0;
  ASSERT_TRUE(cree(g, "cooc", "dbparamcorrcooc", Place::in_ems));
  store::Store& s = g.stores.get("dbparamcorrcooc");
  store::Index& ix = s.createIndex("indexcooc", 6, 4);
  // The key is the side-1 code followed by the side-2 code. x and y find 2.5 under "AAABBB"; x and
  // z have no entry under "AAACCC", which adds nothing.
  ix.insert("AAABBB", s.insertEnd("", cellcooc{3, 2.5}));
  etat.treedbparamcorrcooc = &ix;
  const Token x{{"orth", "chat"}, {"aaa", "AAA"}, {"id", "x"}};
  const Token y{{"orth", "cat"}, {"aaa", "BBB"}, {"id", "y"}};
  const Token z{{"orth", "dog"}, {"aaa", "CCC"}, {"id", "z"}};
  EXPECT_EQ(valeurindice(g, p, etat, "PCP", x, 1, 2, y, 1, 2), 2.5);
  EXPECT_EQ(valeurindice(g, p, etat, "PCP", x, 1, 2, z, 1, 2), 0.0);
  etat.treedbparamcorrcooc = nullptr;
  db_ferme(g, "dbparamcorrcooc");
}

TEST_F(ExtractionTest, ProductsAboveTenThousandAreNotScored) {
  const listetoken t1 = mots("a", {"abc"}), t2 = mots("b", {"abc"});
  // One token a side is enough, as the limit is tested on the lengths passed: 100 x 100 is exactly
  // 10000 and still scored, 100 x 101 is not. In 32 bits 65536 x 65536 would wrap to 0 and slip
  // under the limit.
  EXPECT_EQ(extractCorresp(g, p, etat, "cognat", t1, 100, t2, 100).size(), 1u);
  EXPECT_TRUE(extractCorresp(g, p, etat, "cognat", t1, 100, t2, 101).empty());
  // No wrap-around of the product for very long sides.
  EXPECT_TRUE(extractCorresp(g, p, etat, "cognat", t1, 65536, t2, 65536).empty());
  closeLog(g);
  const std::string journal = test::logText();
  const std::string note = "Extraction des correspondances annulee pour :\n"
                           "[[[\"orth\",\"abc\"],[\"id\",\"a1\"]]]\n[[[\"orth\",\"abc\"],[\"id\",\"b1\"]]]\n\n";
  EXPECT_NE(journal.find(note), std::string::npos) << journal;
  // Reopened so that TearDown finds a log to close.
  openLog(g);
}

TEST_F(ExtractionTest, ScoreKeysOrderTheRoundedScores) {
  // The key is the score times 10000, rounded, plus 1000000000. The offset keeps negative scores
  // in order as unsigned numbers: 1.23456 gives 12346 above it, -0.5 gives 5000 below. 0.00004
  // rounds to 0.
  EXPECT_EQ(cleScore(0.0), 1000000000u);
  EXPECT_EQ(cleScore(1.23456), 1000012346u);
  EXPECT_EQ(cleScore(-0.5), 999995000u);
  EXPECT_EQ(cleScore(0.00004), cleScore(0.0));
}

TEST_F(ExtractionTest, StopWordsAreLeftOutWhateverTheCaseOfTheirLetters) {
  ASSERT_TRUE(cree(g, "stop", "dbstoplist", Place::in_ems));
  store::Store& s = g.stores.get("dbstoplist");
  store::Index& ix = s.createIndex("index", 15, 2);
  // The list holds lower-case forms only, yet "Le" and "DE" must be found in it. "la" and "dame"
  // are not listed and stay, in their original order.
  for (const char* w : {"le", "de"}) ix.insert(w, s.insertEnd("", std::string(w)));
  const listetoken t = mots("a", {"Le", "chat", "DE", "la", "dame"});
  const listetoken kept = elimineStopList(&ix, t);
  ASSERT_EQ(kept.size(), 3u);
  EXPECT_EQ(tag_valeur(kept[0], "id"), "a2");
  EXPECT_EQ(tag_valeur(kept[1], "id"), "a4");
  EXPECT_EQ(tag_valeur(kept[2], "id"), "a5");
  db_ferme(g, "dbstoplist");
}

}  // namespace
}  // namespace brivel
