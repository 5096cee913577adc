// A gold-aligned book aligned by the binary, then its alignment store scored
// against the gold imported as a link store: the figures must agree with the
// independent scorer of the end-to-end tests over the same sentence pairs.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <utility>

#include "document/stores.h"
#include "e2e/e2e.h"
#include "e2e/scorer.h"
#include "eval/eval.h"
#include "foundation/log.h"
#include "foundation/wrappers.h"
#include "import/importation.h"
#include "support/run.h"
#include "support/scratch.h"

namespace brivel {
namespace {

namespace fs = std::filesystem;

// Compares evalAlignement with a second computation that shares only the segment lengths with it.
// SetUp runs the binary on a book, finds the stores it left in temp and opens both segment stores,
// recording the length of each sentence id. The test imports the gold as a link store and
// evaluates the binary's alignment store against it. Separately, it reads the exported cesalign
// file and the gold as text, scores their pairs with test::score and weighs them with poids. The
// counts, weights and ratios of the two routes must agree.
class EvalLivre : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    src_ = test::booksDir();
    livre_ = GetParam();
    for (const std::string& f : {livre_ + ".en.xml", livre_ + ".fr.xml", livre_ + ".en-fr.gold.cesalign"})
      fs::copy_file(src_ / f, f);
    // One run yields both inputs of the comparison: the exported cesalign file and the alignment
    // store kept in temp.
    const test::RunResult r = test::runBrivel({livre_ + ".en.xml", livre_ + ".fr.xml", "-format1", "xml",
                                               "-format2", "xml", "-export_format", "cesalign"});
    ASSERT_EQ(r.status, 0) << r.out;
    for (const auto& e : fs::directory_iterator("temp")) {
      const std::string nom = e.path().filename().string();
      // The file prefix is recovered from the store's name by cutting the 15 characters of
      // "_Alignement.dat"; the segment stores share that prefix.
      if (nom.ends_with("_Alignement.dat")) prefixe_ = "temp/" + nom.substr(0, nom.size() - 15);
    }
    ASSERT_FALSE(prefixe_.empty());
    // A log file of its own keeps the messages of this evaluation, whose lines are counted below,
    // apart from those of the binary.
    openLog(g, "eval.log");
    g.path = prefixe_;
    ouvrirTexte(1, ".en");
    ouvrirTexte(2, ".fr");
  }
  void TearDown() override {
    // The index pointers lead into the segment stores, so they are cleared before those are
    // closed; the log is closed last.
    for (Texte& t : textes) t.treesegnum = t.treesegid = nullptr;
    db_ferme(g, "dbsegment1");
    db_ferme(g, "dbsegment2");
    closeLog(g);
  }

  void ouvrirTexte(int k, const std::string& suffixe) {
    const std::string sel = "dbsegment" + std::to_string(k);
    ASSERT_TRUE(db_opensafe(g, sel, prefixe_ + "_Segment" + suffixe + ".dat", Place::in_file));
    store::Store& s = g.stores.get(sel);
    textes[k - 1].treesegnum = &s.openIndex("index1");
    textes[k - 1].treesegid = &s.openIndex("index2");
    // Read from its own named chain; the loop below walks the unnamed main chain, where the
    // segments are.
    textes[k - 1].nbseg = s.read<std::uint32_t>(*s.first(kChaineNbSeg));
    for (auto r = s.first(""); r; r = s.next(*r)) {
      const cellsegment seg = s.read<cellsegment>(*r);
      longueurs_[k - 1][seg.id] = seg.length;
    }
  }

  // The weights of the scorer's sentence pairs, counted its way: each gold
  // pair matched at most once.
  struct Poids {
    std::uint64_t reference = 0, evalue = 0, commun = 0;
  };
  Poids poids(const std::vector<test::Bead>& trouve, const std::vector<test::Bead>& gold) {
    Poids p;
    // Counts rather than a set, so that a pair listed twice in the gold can be matched twice, and
    // no more.
    std::map<std::pair<std::string, std::string>, std::size_t> paires;
    auto poidsPaire = [&](const std::string& a, const std::string& b) {
      // An unknown id is reported here; the lookup below then creates it with length 0, so the sum
      // goes on without its weight.
      EXPECT_TRUE(longueurs_[0].count(a) && longueurs_[1].count(b)) << a << " " << b;
      // Widened before the multiplication, so that the product of two 32-bit lengths cannot wrap.
      return std::uint64_t{longueurs_[0][a]} * longueurs_[1][b];
    };
    for (const auto& b : gold)
      for (const auto& x : b.side1)
        for (const auto& y : b.side2) {
          ++paires[{x, y}];
          p.reference += poidsPaire(x, y);
        }
    for (const auto& b : trouve)
      for (const auto& x : b.side1)
        for (const auto& y : b.side2) {
          const std::uint64_t w = poidsPaire(x, y);
          p.evalue += w;
          // A pair found twice but present once in the gold adds its weight to evalue both times
          // and to commun only the first time.
          if (auto it = paires.find({x, y}); it != paires.end() && it->second > 0) {
            --it->second;
            p.commun += w;
          }
        }
    return p;
  }

  fs::path src_;
  std::string livre_, prefixe_;
  // Lengths by sentence id, text 1 then text 2, because the cesalign beads name sentences by id
  // and not by number.
  std::map<std::string, std::uint32_t> longueurs_[2];
  test::ScratchDir dir_;
  EtatFondation g;
  Textes textes = nouveauxTextes();
  EtatEval etat;
};

TEST_P(EvalLivre, AgreesWithTheIndependentScorer) {
  const std::string gold = livre_ + ".en-fr.gold.cesalign";
  const auto lus = importerAlignement(g, textes, gold, "gold.dat", "Al", 1, 2, 1);
  // The lower bound stops the test if the import took in only a small part of the gold, where
  // agreement would prove little.
  ASSERT_TRUE(lus && *lus > 300u);
  g.io.flush(kLogSymbol);
  // The gold's ids must have been recognised on import, otherwise the store would not hold the
  // same links as the text file read below.
  ASSERT_EQ(test::readFile("eval.log").find("Format ID incorrect"), std::string::npos);

  std::string erreur;
  const auto nous = test::readCesAlign(test::readFile(livre_ + ".en-fr.cesalign"), erreur);
  ASSERT_TRUE(nous) << erreur;
  const auto reference = test::readCesAlign(test::readFile(gold), erreur);
  ASSERT_TRUE(reference) << erreur;
  const test::Scores s = test::score(*nous, *reference);
  const Poids p = poids(*nous, *reference);

  const auto e = evalAlignement(g, textes, etat, "gold.dat", prefixe_ + "_Alignement.dat");
  ASSERT_TRUE(e);
  std::printf("%s: P %g R %g (weighted), %llu of %llu couples right, %llu erroneous\n", livre_.c_str(),
              e->precision, e->rappel, static_cast<unsigned long long>(e->corrects),
              static_cast<unsigned long long>(e->couplesEvalues), static_cast<unsigned long long>(e->errones));
  EXPECT_EQ(e->corrects, s.pairs.correct);
  EXPECT_EQ(e->couplesEvalues, s.pairs.found);
  // Only an upper bound: a wrong couple is left out of errones when its text-1 segment has no
  // reference link, or one with an empty text-2 side.
  EXPECT_LE(e->errones, s.pairs.found - s.pairs.correct);
  EXPECT_EQ(e->poidsReference, p.reference);
  EXPECT_EQ(e->poidsEvalue, p.evalue);
  EXPECT_EQ(e->poidsCommun, p.commun);
  EXPECT_DOUBLE_EQ(e->precision, double(p.commun) / double(p.evalue));
  EXPECT_DOUBLE_EQ(e->rappel, double(p.commun) / double(p.reference));
  g.io.flush(kLogSymbol);
  const std::string log = test::readFile("eval.log");
  std::size_t lignes = 0;
  for (auto q = log.find("Alignement incorrect : "); q != std::string::npos;
       q = log.find("Alignement incorrect : ", q + 1))
    ++lignes;
  // Misses left out of errones still write a line, so the lines give the exact number of wrong
  // pairs. The text searched for occurs once in both forms of the line, with or without the
  // reference link.
  EXPECT_EQ(lignes, s.pairs.found - s.pairs.correct);

  // The gold against itself.
  const auto soi = evalAlignement(g, textes, etat, "gold.dat", "gold.dat");
  ASSERT_TRUE(soi);
  EXPECT_EQ(soi->precision, 1.0);
  EXPECT_EQ(soi->rappel, 1.0);
  // Scored against itself, the gold must yield as many right couples as the independent scorer
  // counts reference pairs.
  EXPECT_EQ(soi->corrects, s.pairs.reference);
}

// The book name doubles as the test name, so a new entry must be unique and keep to letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(TransRead, EvalLivre, ::testing::Values("swann", "travailleurs"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
}  // namespace brivel
