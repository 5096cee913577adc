// Scoring word correspondences against a reference: hand-made correspondence
// stores, laid out as the correspondence extraction writes them.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "eval/eval.h"
#include "foundation/cellindco.h"
#include "foundation/etat.h"
#include "foundation/log.h"
#include "support/scratch.h"

namespace brivel {
namespace {

// Runs evalCorresp on pairs of correspondence stores and checks its counts, its ratios and what it
// prints. Each test writes its files with correspondances, evaluates them by file name, then
// compares the returned Evaluation with the captured screen and the log. Scores and misses are
// expected on the screen, the message for an empty evaluation in the log. Couples weigh 1 each
// here, so the weights are plain counts. As g and etat are shared by the evaluations of a test,
// rienNeReste checks that each one leaves them empty.
class EvalCorrespTest : public ::testing::Test {
 protected:
  void SetUp() override {
    openLog(g);
    // Capture starts before any evaluation, and ecran is not cleared between two evaluations of
    // the same test.
    g.io.captureScreen(&ecran);
  }
  void TearDown() override { closeLog(g); }

  // A correspondence store file: each record on the main chain, entered in
  // "index1" under every text-1 id and in "index2" under every text-2 id.
  void correspondances(const std::string& fichier, const std::vector<cellindco>& liste) {
    store::Store& s = g.stores.create("fixture", fichier, store::Place::in_file);
    store::Index& i1 = s.createIndex(kIndexCorresp1, kCleCorresp, kNoeudCorresp);
    store::Index& i2 = s.createIndex(kIndexCorresp2, kCleCorresp, kNoeudCorresp);
    for (const cellindco& c : liste) {
      // A record is stored once and indexed once per id: {t4, t5}-{t7} gets two entries in the
      // first index and one in the second, all with the same reference.
      const store::Ref r = s.insertEnd("", c);
      for (const auto& id : c.ids1) i1.insert(id, r);
      for (const auto& id : c.ids2) i2.insert(id, r);
    }
    g.stores.close("fixture");
  }

  std::string journal() {
    // Buffered lines must reach the file before it is read back, or the latest ones would be
    // missing.
    g.io.flush(kLogSymbol);
    std::ifstream in("brivel.log", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }

  void rienNeReste() {
    for (auto sel : {kDbAlignementRef, kDbAlignementEval, kDbCouple}) EXPECT_FALSE(g.stores.isOpen(sel)) << sel;
    // No text store is opened by this fixture, so the list of open stores must be wholly empty,
    // not just free of the evaluation's names.
    EXPECT_TRUE(g.db_ouvertes.empty());
    EXPECT_FALSE(g.stores.imageExists(kImageCouple));
    EXPECT_EQ(etat.treealref, nullptr);
    EXPECT_EQ(etat.treecouple, nullptr);
    EXPECT_FALSE(etat.cardaref || etat.cardaeval || etat.cardarefintereval || etat.couplescorrects);
  }

  static std::vector<cellindco> reference() {
    // These hold 1 + 2 + 2 = 5 couples, the divisor of recall in the tests below. The scores
    // include a negative one.
    return {
        {0.8, {"t1"}, {"t2"}},
        {2.5, {"t4", "t5"}, {"t7"}},
        {-1.0, {"t9"}, {"t10", "t11"}},
    };
  }

  // Declared before g, so the directory is created before the state that uses files in it and
  // destroyed after it.
  test::ScratchDir scratch;
  EtatFondation g;
  Textes textes = nouveauxTextes();
  EtatEval etat;
  std::string ecran;
};

TEST_F(EvalCorrespTest, AStoreAgainstACopyOfItselfIsExactWhateverTheScores) {
  correspondances("ref.dat", reference());
  std::vector<cellindco> copie = reference();
  // Zeroing the scores of the copy shows that they play no part: were they used as weights, the
  // evaluated side would weigh nothing.
  for (auto& c : copie) c.poids = 0.0;
  correspondances("copie.dat", copie);
  for (const char* eval : {"copie.dat", "ref.dat"}) {
    SCOPED_TRACE(eval);
    const Evaluation e = evalCorresp(g, etat, "ref.dat", eval);
    EXPECT_EQ(e.precision, 1.0);
    EXPECT_EQ(e.rappel, 1.0);
    EXPECT_EQ(e.corrects, 5u);
    EXPECT_EQ(e.poidsReference, 5u);
    rienNeReste();
  }
  // The two passes of the loop each add a line. It has no count of erroneous couples, unlike the
  // one for alignments.
  EXPECT_EQ(ecran, "P : 1\tR : 1\tCorrects : 5\nP : 1\tR : 1\tCorrects : 5\n");
  EXPECT_EQ(journal().find("P : "), std::string::npos);
}

TEST_F(EvalCorrespTest, EachMissIsALineOnTheConsole) {
  correspondances("ref.dat", reference());
  correspondances("eval.dat", {
                                  {1.0, {"t1"}, {"t2", "t3"}},   // one right, one wrong
                                  {1.0, {"t4"}, {"t7"}},         // right
                                  {1.0, {"t6"}, {"t8"}},         // t6 in no reference correspondence
                                  {1.0, {}, {"t10"}},            // no couple
                                  {1.0, {"t1"}, {"t2"}},         // right again: counted twice
                                  {1.0, {"t9\"x"}, {"t11"}},     // an id with a quote, unknown
                              });
  const Evaluation e = evalCorresp(g, etat, "ref.dat", "eval.dat");
  // Couples per record: 2, 1, 1, 0, 1 and 1, so 6 evaluated. The right ones are (t1,t2) twice and
  // (t4,t7). The repeated couple counts in both ratios: 3/6 and 3/5.
  EXPECT_EQ(e.corrects, 3u);
  EXPECT_EQ(e.couplesEvalues, 6u);
  EXPECT_EQ(e.poidsEvalue, 6u);
  EXPECT_EQ(e.poidsReference, 5u);
  EXPECT_DOUBLE_EQ(e.precision, 3.0 / 6.0);
  EXPECT_DOUBLE_EQ(e.rappel, 3.0 / 5.0);
  // The whole screen is compared, so right couples must print nothing. Only t1 has a reference
  // correspondence to show; t6 and t9"x get the short line. Ids are quoted in the reference lists
  // but written bare in the couple, even when they contain a quote.
  EXPECT_EQ(ecran,
            "Alignement correct : [\"t1\"],[\"t2\"]    vs  Alignement incorrect : t1,t3\n"
            "Alignement incorrect : t6,t8\n"
            "Alignement incorrect : t9\"x,t11\n"
            "P : 0.5\tR : 0.6\tCorrects : 3\n");
  rienNeReste();
}

TEST_F(EvalCorrespTest, CouplesAreComparedOnTheirWholeIds) {
  // Joined without a separator, (t1, t23) and (t12, t3) would be one couple;
  // ids longer than any key stay apart from those sharing their first bytes.
  const std::string longA = "un-document-au-nom-tres-long.en-t123456789012345678901234567890-1";
  const std::string longB = "un-document-au-nom-tres-long.fr-t123456789012345678901234567890-1";
  // The long ids differ only in their last character, 0 or 1, far beyond the first 40 bytes. Each
  // evaluated long couple has one id right and the other wrong, so a comparison of truncated ids
  // would accept both.
  correspondances("ref.dat", {{1.0, {"t1"}, {"t23"}}, {1.0, {longA + "0"}, {longB + "0"}}});
  correspondances("eval.dat", {{1.0, {"t12"}, {"t3"}}, {1.0, {longA + "1"}, {longB + "0"}},
                               {1.0, {longA + "0"}, {longB + "1"}}});
  const Evaluation e = evalCorresp(g, etat, "ref.dat", "eval.dat");
  EXPECT_EQ(e.corrects, 0u);
  EXPECT_EQ(e.precision, 0.0);
  // A text-1 id that only shares the reference's first 40 bytes has no
  // reference correspondence; the whole id finds its own.
  EXPECT_NE(ecran.find("Alignement incorrect : " + longA + "1," + longB + "0\n"), std::string::npos) << ecran;
  EXPECT_NE(ecran.find("Alignement correct : [\"" + longA + "0\"],[\"" + longB + "0\"]    vs  Alignement incorrect : " +
                       longA + "0," + longB + "1\n"),
            std::string::npos)
      << ecran;
}

TEST_F(EvalCorrespTest, AnEmptySideGivesTheEmptyMessage) {
  correspondances("ref.dat", reference());
  correspondances("vide.dat", {});
  // This record exists and is indexed under t1, but with no text-2 id it forms no couple: a store
  // can be non-empty and still have nothing to score.
  correspondances("sanscouple.dat", {{1.0, {"t1"}, {}}});
  // Covers an evaluated store without records, a reference without records, and an evaluated store
  // without couples.
  for (auto [ref, eval] : {std::pair{"ref.dat", "vide.dat"}, std::pair{"vide.dat", "ref.dat"},
                           std::pair{"ref.dat", "sanscouple.dat"}}) {
    SCOPED_TRACE(eval);
    const Evaluation e = evalCorresp(g, etat, ref, eval);
    EXPECT_EQ(e.precision, 0.0);
    EXPECT_EQ(e.rappel, 0.0);
    rienNeReste();
  }
  EXPECT_EQ(ecran.find("P : "), std::string::npos) << ecran;
  const std::string log = journal();
  std::size_t n = 0;
  // Each of the three evaluations must log the message exactly once.
  for (auto p = log.find(kMessageEvaluationVide); p != std::string::npos; p = log.find(kMessageEvaluationVide, p + 1))
    ++n;
  EXPECT_EQ(n, 3u) << log;
}

TEST_F(EvalCorrespTest, AMissingStoreIsAStoreError) {
  correspondances("ref.dat", reference());
  EXPECT_THROW((void)evalCorresp(g, etat, "ref.dat", "absent.dat"), store::StoreError);
  // The reference exists and may already be open when the other file fails, so the exception must
  // not leave it open.
  rienNeReste();
}

}  // namespace
}  // namespace brivel
