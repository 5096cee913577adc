// The cognate-density pre-alignment: corners, the scan of each rectangle,
// links, ties, the step test, rounding of the cell scores, acceptance and the
// road back to the old anchor store.

#include "cognates/prealignement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "anchors/ancrages.h"
#include "config/stats.h"
#include "document/stores.h"
#include "document/texte.h"
#include "driver/run.h"
#include "foundation/cellal.h"
#include "foundation/keys.h"
#include "foundation/log.h"
#include "foundation/wrappers.h"
#include "support/log.h"
#include "support/scratch.h"

namespace brivel {
namespace {

TEST(PrealignCognats, StepTestByTheShorterStep) {
  struct Cas {
    double ratio, mn;
    bool accepte;
  } cas[] = {
      // A step as long as expected passes whatever its length.
      {1.0, 1.0, true}, {1.0, 3.0, true}, {1.0, 7.0, true}, {1.0, 15.0, true}, {1.0, 30.0, true}, {1.0, 60.0, true},
      // One segment: up to four times the other step, then the next row rejects.
      {3.99, 1.0, true}, {4.0, 1.0, false},
      {2.49, 2.0, true}, {2.5, 2.0, false}, {2.49, 0.5, true}, {2.5, 0.5, false},
      {1.99, 5.0, true}, {2.0, 9.99, false},
      {17.0 / 10.0, 10.0, true}, {1.7000000000000002, 10.0, false}, {1.71, 19.99, false},
      {1.49, 20.0, true}, {1.5, 49.0, false},
      {1.29, 50.0, true}, {1.3, 60.0, false},
  };
  for (const Cas& c : cas) EXPECT_EQ(selectionne(c.ratio, c.mn), c.accepte) << c.ratio << " / " << c.mn;
}

TEST(PrealignCognats, LinkOfACell) {
  EXPECT_EQ(calclien(3, 0, 5, 10), 0.0);
  EXPECT_EQ(calclien(3, 4, 0, 10), 0.0);
  EXPECT_DOUBLE_EQ(calclien(3, 4, 5, 10), 0.05);  // (3 - 20/10)^2 / 20
  EXPECT_EQ(calclien(3, 4, 5, 10), calclien(3, 5, 4, 10));
  // Totals past 16 bits, and their product past 32.
  EXPECT_DOUBLE_EQ(calclien(70000, 70000, 70000, 70000), 0.0);
  EXPECT_GT(calclien(0, 100000, 100000, 200000), 0.0);
  EXPECT_EQ(sommeindco({}), 0.0);
  EXPECT_EQ(sommeindco({cellindco{2.5, {}, {}}, cellindco{1.0, {}, {}}}), 3.5);
}

struct Ancre {
  std::uint32_t i, j;
  std::string status;
  friend bool operator==(const Ancre&, const Ancre&) = default;
  friend std::ostream& operator<<(std::ostream& o, const Ancre& a) {
    return o << "(" << a.i << "," << a.j << " " << a.status << ")";
  }
};

std::string octets(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class Prealign : public ::testing::Test {
 protected:
  void SetUp() override {
    openLog(g);
    std::filesystem::create_directories("temp");
    g.path = "temp/1-2-3-4";
    g.session.append("Suffixe1", ".en");
    g.session.append("Suffixe2", ".fr");
    g.seuilcoterect = 10;
    g.largeurbalayage = 200;
    g.extensionrect = 4;
    g.rappelmaximumancrages = 0.99;
    g.io.captureScreen(&ecran);
  }
  void TearDown() override { closeLog(g); }

  // A text of n segments of one token each, whose id "side:k" tells the
  // scores below which segment it is.
  void texte(int cote, std::uint32_t n) {
    Texte& t = g.textes[cote - 1];
    store::Store& s = g.stores.create(t.dbsegment, "_Segment" + std::to_string(cote) + ".dat", store::Place::in_ems);
    IndexSegment ix = initialiserDbSegment(s);
    for (std::uint32_t k = 1; k <= n; ++k) {
      cellsegment seg;
      seg.id = "s" + std::to_string(k);
      seg.num = k;
      seg.cumulPos = k;
      seg.tokens = {Token{{"orth", "w"}, {"id", std::to_string(cote) + ":" + std::to_string(k)}}};
      seg.nbCar = 1;
      seg.length = 1;
      const store::Ref r = s.insertEnd("", seg);
      ix.num->insert(cleNumSegment(k), r);
      ix.id->insert(seg.id, r);
    }
    completerDbSegment(s, ix, n, n);
    t.nbseg = n;
    t.treesegnum = ix.num;
  }
  void bitexte(std::uint32_t n1, std::uint32_t n2) {
    texte(1, n1);
    texte(2, n2);
    ASSERT_TRUE(recreerdbstats(g, ".en", ".fr", n1, n1, n1, n2, n2, n2));
  }

  // The anchor store as the anchor extraction saves it: (I, J, status) in
  // the order of I.
  // The kept links of an imported anchor file go into the chain "liens".
  void ancien(const std::vector<Ancre>& ancres, const std::vector<Ancre>& liens = {}) {
    ASSERT_TRUE(cree(g, kFichierAncrage, kDbAncrage, Place::in_ems));
    store::Store& s = g.stores.get(kDbAncrage);
    store::Index& i1 = s.createIndex("index1", 8, 4);
    store::Index& i2 = s.createIndex("index2", 8, 4);
    std::uint32_t n = 0;
    for (const Ancre& a : ancres) {
      const store::Ref r = s.insertEnd("", cellal{++n, {}, {}, {a.i}, {a.j}, a.status});
      i1.insert(num_key(a.i, 8), r);
      i2.insert(num_key(a.j, 8), r);
    }
    for (const Ancre& l : liens) s.insertEnd(kChaineLiensConserves, cellal{0, {}, {}, {l.i}, {l.j}, l.status});
    s.insertEnd(kChaineNbbin, n);
    ASSERT_TRUE(saveFromEMS(g, kFichierAncrage, kDbAncrage));
    avant = octets(fichier(kFichierAncrage));
  }

  static std::filesystem::path fichier(std::string_view nom) { return "temp/1-2-3-4" + std::string(nom); }

  // Cell scores by (I, J); any other cell scores nothing.
  ScoreCognats extraction() {
    return [this](const listetoken& a, std::uint32_t, const listetoken& b, std::uint32_t) {
      ++cellules;
      if (a.empty() || b.empty()) return 0.0;
      const std::string_view ia = tag_valeur(a[0], "id"), ib = tag_valeur(b[0], "id");
      if (ia.size() < 3 || ib.size() < 3) return 0.0;
      const auto k = std::pair{static_cast<std::uint32_t>(std::stoul(std::string(ia.substr(2)))),
                               static_cast<std::uint32_t>(std::stoul(std::string(ib.substr(2))))};
      if (k == panne) throw store::StoreError("store error in a cell");
      const auto it = scores.find(k);
      return it == scores.end() ? 0.0 : it->second;
    };
  }

  // The anchors of the anchor store file, in the order of index1.
  std::vector<Ancre> ancresDuFichier() {
    std::vector<Ancre> out;
    EXPECT_TRUE(db_opensafe(g, "lecture", fichier(kFichierAncrage).string(), Place::in_file));
    store::Store& s = g.stores.get("lecture");
    store::Index& i1 = s.openIndex("index1");
    for (auto r = i1.first(); r; r = i1.next()) {
      const cellal a = s.read<cellal>(*r);
      out.push_back({a.segs1.at(0), a.segs2.at(0), a.status});
    }
    g.stores.close("lecture");
    return out;
  }

  std::string journal() {
    g.io.flush(kLogSymbol);
    return test::logText();
  }

  test::ScratchDir scratch;
  brivel::Run g;
  std::string ecran;
  std::string avant;
  std::map<std::pair<std::uint32_t, std::uint32_t>, double> scores;
  std::pair<std::uint32_t, std::uint32_t> panne{0, 0};
  std::size_t cellules = 0;
};

TEST_F(Prealign, EndMarksOnlyMakeOneRectangleWhoseStrongCellsBecomeAnchors) {
  bitexte(30, 30);
  ancien({{0, 0, "preal"}, {31, 31, "preal"}});
  for (std::uint32_t k = 3; k <= 30; k += 3) scores[{k, k}] = 10.0;
  const ResultatPrealignCognats r = prealigneCognats2(g, g.textes, g, extraction());
  ASSERT_TRUE(r.accepte);
  std::vector<Ancre> attendues{{0, 0, "simple"}};
  for (std::uint32_t k = 3; k <= 30; k += 3) attendues.push_back({k, k, "simple"});
  attendues.push_back({31, 31, "simple"});
  EXPECT_EQ(ancresDuFichier(), attendues);
  // Every row of the band: the 30 columns, the end mark of text 2 (no
  // words) and three columns past it that do not exist.
  EXPECT_EQ(cellules, 30u * 31u);
  EXPECT_EQ(r.cellules, 30u * 31u);
  EXPECT_EQ(r.comparaisons, 900u);
  EXPECT_EQ(r.cognats, 100u);
  EXPECT_EQ(r.ancrages, 12u);
  EXPECT_DOUBLE_EQ(r.rappel, 0.4);
  EXPECT_EQ(ecran,
            "Densite de cognats : 100/900 = 0.111111\n"
            "Rappel a l'issue du filtrage des matrices de cognations : 0.4\n");
  EXPECT_NE(journal().find("Etape 5 : calcul des matrice de densite de cognat.\n"
                           "Matrice de densite de cognats : calcul de (1,1) a (31,31)\n"),
            std::string::npos);
  EXPECT_EQ(chercheStatsReal(g, "DensiteCognats"), "0.111111");
  EXPECT_EQ(chercheStatsReal(g, "RappelCognats"), "0.4");
  EXPECT_EQ(chercheStatsInt(g, "NbPreal"), "12");
  // The old store is kept aside as it was, the weight store left empty.
  EXPECT_EQ(octets(fichier(kFichierAncrageTrans)), avant);
  EXPECT_TRUE(std::filesystem::exists(fichier(kFichierPoidsCognats)));
  for (std::string_view sel : {kDbAncrageCognat, kDbAncrageTrans, kDbPoidsCognats})
    EXPECT_FALSE(g.stores.isOpen(sel)) << sel;
  // The chained store: its ends and its count.
  ASSERT_TRUE(db_opensafe(g, "lecture", fichier(kFichierAncrage).string(), Place::in_file));
  store::Store& s = g.stores.get("lecture");
  EXPECT_EQ(s.read<std::uint32_t>(*s.first(kChaineNbbin)), 12u);
  EXPECT_EQ(s.read<cellal>(s.read<store::Ref>(*s.first(kChaineDebut))).segs1, std::vector<std::uint32_t>{0});
  EXPECT_EQ(s.read<cellal>(s.read<store::Ref>(*s.first(kChaineFin))).segs1, std::vector<std::uint32_t>{31});
  EXPECT_EQ(s.openIndex("index2").size(), 12u);
  g.stores.close("lecture");
}

TEST_F(Prealign, RecallAboveTheMaximumPutsTheOldStoreBack) {
  bitexte(30, 30);
  ancien({{0, 0, "preal"}, {31, 31, "preal"}});
  for (std::uint32_t k = 3; k <= 30; k += 3) scores[{k, k}] = 10.0;
  g.rappelmaximumancrages = 0.0001;
  const ResultatPrealignCognats r = prealigneCognats2(g, g.textes, g, extraction());
  EXPECT_FALSE(r.accepte);
  EXPECT_DOUBLE_EQ(r.rappel, 0.4);
  EXPECT_EQ(octets(fichier(kFichierAncrage)), avant);
  EXPECT_FALSE(std::filesystem::exists(fichier(kFichierAncrageTrans)));
  EXPECT_TRUE(std::filesystem::exists(fichier(kFichierPoidsCognats)));
  EXPECT_EQ(ecran, "");
  EXPECT_EQ(chercheStatsReal(g, "DensiteCognats"), "");
  EXPECT_EQ(chercheStatsInt(g, "NbPreal"), "");
  for (std::string_view sel : {kDbAncrageCognat, kDbAncrageTrans, kDbPoidsCognats})
    EXPECT_FALSE(g.stores.isOpen(sel)) << sel;
  // A recall equal to the maximum is kept.
  g.rappelmaximumancrages = 0.4;
  EXPECT_TRUE(prealigneCognats2(g, g.textes, g, extraction()).accepte);
}

TEST_F(Prealign, ARectangleThatFailsPutsTheOldStoreBack) {
  bitexte(30, 30);
  ancien({{0, 0, "preal"}, {14, 13, "simple"}, {31, 31, "preal"}});
  for (std::uint32_t k = 3; k <= 30; k += 3) scores[{k, k}] = 10.0;
  panne = {20, 21};  // in the second rectangle, after anchors of the first
  const ResultatPrealignCognats r = prealigneCognats2(g, g.textes, g, extraction());
  EXPECT_FALSE(r.accepte);
  EXPECT_EQ(octets(fichier(kFichierAncrage)), avant);
  EXPECT_FALSE(std::filesystem::exists(fichier(kFichierAncrageTrans)));
  EXPECT_EQ(ecran, "");
  EXPECT_NE(journal().find("Matrice de densite de cognats interrompue : store error in a cell. Ancrages inchanges."),
            std::string::npos);
  for (std::string_view sel : {kDbAncrageCognat, kDbAncrageTrans, kDbPoidsCognats})
    EXPECT_FALSE(g.stores.isOpen(sel)) << sel;
}

TEST_F(Prealign, WithoutAnAnchorStoreNothingIsTouched) {
  bitexte(30, 30);
  EXPECT_FALSE(prealigneCognats2(g, g.textes, g, extraction()).accepte);
  EXPECT_FALSE(std::filesystem::exists(fichier(kFichierAncrage)));
  EXPECT_FALSE(std::filesystem::exists(fichier(kFichierAncrageTrans)));
  EXPECT_NE(journal().find("_Ancrage.dat n'existe pas ! Ancrages inchanges."), std::string::npos);
}

TEST_F(Prealign, CornersAreUsableAnchorsClearOfThePreviousOneOnBothSides) {
  bitexte(30, 30);
  ancien({{0, 0, "preal"},
          {11, 25, "simple"},    // 10 rows beyond (1, 1): not more than SeuilCoteRect
          {16, 12, "multiple"},  // a corner
          {22, 18, "conflit"},
          {24, 19, "simple"},    // 8 rows beyond (16, 12)
          {31, 31, "conflit"}});  // the last anchor: a corner whatever its status
  const ResultatPrealignCognats r = prealigneCognats2(g, g.textes, g, extraction());
  ASSERT_TRUE(r.accepte);
  EXPECT_EQ(ancresDuFichier(), (std::vector<Ancre>{{0, 0, "simple"}, {16, 12, "simple"}, {31, 31, "simple"}}));
  const std::string j = journal();
  EXPECT_NE(j.find("Matrice de densite de cognats : calcul de (1,1) a (16,12)\n"
                   "Matrice de densite de cognats : calcul de (16,12) a (31,31)\n"),
            std::string::npos);
  // Nothing scores: every link is 0.0, so no row has a strongest cell.
  EXPECT_EQ(r.cognats, 0u);
  // Rows 1 to 15 against columns 1 to 15, rows 16 to 30 against columns 8
  // to 30 (and the end mark of text 2, which has no words).
  EXPECT_EQ(ecran,
            "Densite de cognats : 0/570 = 0\n"
            "Rappel a l'issue du filtrage des matrices de cognations : 0.1\n");
}

// The anchors a user gave (pre-alignment marks, the links of an anchor file,
// an anchor store given whole) are corners wherever they stand, so the
// cognates never take their place; no other corner passes one of them.
class PrealignAncresDonnees : public Prealign {
 protected:
  void verifier(bool toutImposer, const std::vector<Ancre>& attendues) {
    bitexte(30, 30);
    ancien({{0, 0, "preal"},
            {1, 1, "preal"},     // where the first rectangle starts
            {5, 5, "simple"},    // a link of the anchor file, 4 rows beyond (1, 1)
            {8, 9, "simple"},    // 3 rows beyond it
            {18, 27, "simple"},  // past the mark (20, 20) in text 2
            {20, 20, "preal"},
            {31, 31, "preal"}},
           {{5, 5, "ok"}});
    ASSERT_TRUE(prealigneCognats2(g, g.textes, g, extraction(), toutImposer).accepte);
    EXPECT_EQ(ancresDuFichier(), attendues);
    // The link goes on with the new store, for the alignment to keep it.
    ASSERT_TRUE(db_opensafe(g, "lecture", fichier(kFichierAncrage).string(), Place::in_file));
    store::Store& s = g.stores.get("lecture");
    const auto l = s.first(kChaineLiensConserves);
    ASSERT_TRUE(l);
    EXPECT_EQ(s.read<cellal>(*l).segs1, std::vector<std::uint32_t>{5});
    EXPECT_EQ(s.read<cellal>(*l).segs2, std::vector<std::uint32_t>{5});
    EXPECT_FALSE(s.next(*l));
    g.stores.close("lecture");
  }
};

TEST_F(PrealignAncresDonnees, MarksAndLinksOfExtractedAnchors) {
  verifier(false, {{0, 0, "simple"}, {1, 1, "preal"}, {5, 5, "simple"}, {20, 20, "preal"}, {31, 31, "simple"}});
}

TEST_F(PrealignAncresDonnees, EveryAnchorOfAStoreGivenWhole) {
  verifier(true, {{0, 0, "simple"}, {1, 1, "preal"}, {5, 5, "simple"}, {8, 9, "simple"}, {20, 20, "preal"},
                 {31, 31, "simple"}});
}

TEST_F(Prealign, SharedStrongestLinksGiveNoAnchor) {
  bitexte(30, 30);
  ancien({{0, 0, "preal"}, {31, 31, "preal"}});
  for (std::uint32_t k = 3; k <= 30; k += 3) scores[{k, k}] = 10.0;
  scores[{12, 14}] = 10.0;  // row 12 has two strongest cells
  scores[{17, 18}] = 10.0;  // and column 18 two strongest rows
  ASSERT_TRUE(prealigneCognats2(g, g.textes, g, extraction()).accepte);
  std::vector<Ancre> attendues{{0, 0, "simple"}};
  for (std::uint32_t k = 3; k <= 30; k += 3)
    if (k != 12 && k != 18) attendues.push_back({k, k, "simple"});
  attendues.push_back({31, 31, "simple"});
  EXPECT_EQ(ancresDuFichier(), attendues);
}

TEST_F(Prealign, CellScoresCountRoundedToTheNearestWhole) {
  bitexte(30, 30);
  ancien({{0, 0, "preal"}, {31, 31, "preal"}});
  scores[{5, 5}] = 0.5;   // counts as 1
  scores[{6, 6}] = 0.4;   // counts as 0, and so does the next one:
  scores[{7, 7}] = 0.4;   // the sums drop the fraction of each cell
  scores[{8, 8}] = 2.49;  // 2
  const ResultatPrealignCognats r = prealigneCognats2(g, g.textes, g, extraction());
  EXPECT_EQ(r.cognats, 3u);
  EXPECT_EQ(r.comparaisons, 900u);
}

TEST_F(Prealign, StepsFarFromTheExpectedOneAreDropped) {
  bitexte(30, 30);
  ancien({{0, 0, "preal"}, {31, 31, "preal"}});
  scores[{5, 5}] = 10.0;
  scores[{6, 16}] = 10.0;  // one row further, ten columns: too far a step
  scores[{20, 20}] = 10.0;
  scores[{15, 25}] = 10.0;  // a row lower than the anchor before it
  ASSERT_TRUE(prealigneCognats2(g, g.textes, g, extraction()).accepte);
  EXPECT_EQ(ancresDuFichier(),
            (std::vector<Ancre>{{0, 0, "simple"}, {5, 5, "simple"}, {20, 20, "simple"}, {31, 31, "simple"}}));
}

}  // namespace
}  // namespace brivel
