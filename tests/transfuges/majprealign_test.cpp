// Candidate updates: counting the pairs proposed, conflicts, protected anchors.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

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

// The progress lines wait to be written in lots: more than a lot of them,
// a line of the log written by another way in between, and a last line left
// to the end of the object all come out whole and in order.
TEST_F(Candidats, ProgressLinesKeepTheirOrderAmongTheOtherLogLines) {
  std::string attendu;
  {
    JournalFichier j;
    for (std::uint32_t k = 0; k < 10000; ++k) {
      const std::string ligne = "Ajout d'un point redondant : " + std::to_string(k);
      j.ligne(g, ligne);
      attendu += ligne + "\n";
    }
    j.vider();
    writeLog(g, "Entre deux lots");
    j.ligne(g, "Derniere ligne");
    attendu += "Entre deux lots\nDerniere ligne\n";
  }
  const std::string log = journal();
  EXPECT_NE(log.find(attendu), std::string::npos);
  EXPECT_EQ(occurrences(log, "Ajout d'un point redondant : "), 10000u);
}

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

// The same updates made on the records kept by the table of first entries
// and on the store through key searches: an index with two entries under one key (the first one
// protected, or both candidates), a key the updates do not write, new keys
// past the end of the table and pairs repeated after being made.
class Mises : public Candidats {
 public:
  void TestBody() override {}
  std::pair<std::vector<Paire>, std::string> lancer(bool table) {
    SetUp();
    ancre(5, 5, 0);
    ancre(5, 6, 2);
    ancre(7, 7, 2);
    ancre(7, 8, 1);
    const store::Ref hors = ancre(9, 9, 2);
    EXPECT_TRUE(etat.treeal1->erase(num_key(9, 8), hors));
    etat.treeal1->insert("9", hors);
    std::optional<PremieresEntrees> premieres;
    if (table) premieres.emplace(g.stores.get(kDbAncrage), *etat.treeal1);
    PremieresEntrees* pe = premieres ? &*premieres : nullptr;
    const std::string debut = journal();
    EXPECT_TRUE(majprealign(g, textes, etat, {5, 7, 7, 9, 9, 3}, {5, 7, 9, 9, 9, 3}, pe));
    EXPECT_TRUE(majprealign(g, textes, etat, {3, 20, 20, 12, 0, 21}, {3, 20, 19, 12, 1, 21}, pe));
    if (premieres) premieres->enregistrer();
    std::pair<std::vector<Paire>, std::string> out{paires(), journal().substr(debut.size())};
    TearDown();
    return out;
  }
};

TEST(TableDesPremieres, FindsTheEntriesThatTheKeySearchFinds) {
  Mises parRecherche, parTable;
  const auto attendu = parRecherche.lancer(false);
  const auto obtenu = parTable.lancer(true);
  EXPECT_EQ(obtenu.first, attendu.first);
  EXPECT_EQ(obtenu.second, attendu.second);
  // What the search finds, spelt out: the protected first entry of 5 and the
  // first candidate of 7 answer; the entry under "9" is none of segment 9's.
  auto a = [&](const Paire& p) { return std::count(attendu.first.begin(), attendu.first.end(), p); };
  EXPECT_EQ(a(Paire{{5, 0}, {5}, "preal"}), 1);
  EXPECT_EQ(a(Paire{{5, 2}, {6}, "ok"}), 1);
  EXPECT_EQ(a(Paire{{7, 3}, {9, 7}, "conflit"}), 1);
  EXPECT_EQ(a(Paire{{7, 1}, {8}, "ok"}), 1);
  EXPECT_NE(attendu.second.find("Insertion d'un nouveau point 9,9(90,90)\nAjout d'un point redondant : 9,9   2 fois."),
            std::string::npos)
      << attendu.second;
  EXPECT_NE(attendu.second.find("Insertion d'un nouveau point 20,20(200,200)\n"), std::string::npos);
}

}  // namespace
}  // namespace brivel::test
