// Scoring an alignment against a reference: two small texts read through the
// txt reader, and hand-made link stores of them written as files.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "eval/eval.h"
#include "export/export_fixture.h"

namespace brivel {
namespace {

using test::Lien;

// Runs evalAlignement on pairs of link stores and checks the couples it counts, the weights behind
// precision and recall, the lines it logs and the state it leaves. A test writes its stores with
// liens, which needs the texts loaded by SetUp, then passes the file names to evalAlignement.
// Expected weights are recomputed from the segment stores through longueur and poids, so no
// segment length is written into the tests. Since one g and one etat can serve several evaluations
// in a test, rienNeReste checks between them that stores, indexes and counters were released.
class EvalAlignementTest : public test::ExportTest {
 protected:
  EtatEval etat;

  // The base class is set up first; bitexte then provides the texts whose nbseg liens dereferences
  // and whose segment stores longueur reads.
  void SetUp() override {
    ExportTest::SetUp();
    bitexte();
  }

  // A link store file as the engine writes one: the opening link, the links
  // given, the closing link (each border only when asked), chained, with
  // "Debut", "Fin", "nbbin" and both number indexes.
  void liens(const std::string& fichier, const std::vector<Lien>& liens, bool bordures = true) {
    // The selector "fixture" is reused by each call, so the store is closed at the end;
    // evalAlignement later finds it by file name alone.
    store::Store& s = g.stores.create("fixture", fichier, store::Place::in_file);
    store::Index& i1 = s.createIndex("index1", 8, 2);
    store::Index& i2 = s.createIndex("index2", 8, 2);
    std::vector<Lien> tous;
    if (bordures) tous.push_back({{0}, {0}});
    tous.insert(tous.end(), liens.begin(), liens.end());
    // The closing border lies one past the last segment of each side: 6 for text 1, which has five
    // segments.
    if (bordures) tous.push_back({{*textes[0].nbseg + 1}, {*textes[1].nbseg + 1}});
    std::vector<store::Ref> refs;
    for (std::size_t k = 0; k < tous.size(); ++k) {
      cellal a;
      a.num = static_cast<std::uint32_t>(k + 1);
      a.segs1 = tous[k].first;
      a.segs2 = tous[k].second;
      a.status = "void";
      refs.push_back(s.insertEnd("", a));
      // A link is entered once per segment it holds, so a 2-3 link gets two entries in index1 and
      // three in index2, all leading to the same record. An empty side gets none.
      for (auto n : a.segs1) i1.insert(cleNumSegment(n), refs.back());
      for (auto n : a.segs2) i2.insert(cleNumSegment(n), refs.back());
    }
    // Chaining takes a second pass because the reference of the next record exists only once that
    // record is inserted. The two ends point to themselves: the first link is its own prev, the
    // last its own next.
    for (std::size_t k = 0; k < refs.size(); ++k) {
      cellal a = s.read<cellal>(refs[k]);
      a.prev = refs[k == 0 ? 0 : k - 1];
      a.next = refs[k + 1 == refs.size() ? k : k + 1];
      s.replace(refs[k], a);
    }
    // Without any link there is no front or back to take, so "Debut" and "Fin" are left out, while
    // "nbbin" is still written, as 0.
    if (!refs.empty()) {
      s.insertEnd("Debut", refs.front());
      s.insertEnd("Fin", refs.back());
    }
    // The count includes the borders: five links given with borders make 7.
    s.insertEnd("nbbin", static_cast<std::uint32_t>(refs.size()));
    g.stores.close("fixture");
  }

  // Here k is the text number, 1 or 2, and n the segment number. The 64-bit result keeps the
  // products of lengths from wrapping at 32 bits.
  std::uint64_t longueur(int k, std::uint32_t n) {
    return segments(k).read<cellsegment>(refSegment(k, n)).length;
  }
  // The whole cell is read, changed and put back under the same reference, so its other fields and
  // the index entries leading to it stay as they were.
  void fixerLongueur(int k, std::uint32_t n, std::uint32_t l) {
    cellsegment s = segments(k).read<cellsegment>(refSegment(k, n));
    s.length = l;
    segments(k).replace(refSegment(k, n), s);
  }
  // Weight of a link: the product of the sums of both sides' lengths.
  std::uint64_t poids(const Lien& l) {
    // An empty side sums to 0 and makes the link weigh nothing. Otherwise the product equals the
    // sum over the link's couples: {2}-{2,3} gives len(2) * (len(2) + len(3)), which is the weight
    // of (2,2) plus that of (2,3).
    std::uint64_t a = 0, b = 0;
    for (auto n : l.first) a += longueur(1, n);
    for (auto n : l.second) b += longueur(2, n);
    return a * b;
  }

  // Nothing of the evaluation is left behind.
  void rienNeReste() {
    // Both the store table and the list of open names are checked, since an entry could stay in
    // one after leaving the other.
    for (auto sel : {kDbAlignementRef, kDbAlignementEval, kDbCouple}) {
      EXPECT_FALSE(g.stores.isOpen(sel)) << sel;
      EXPECT_EQ(std::count(g.db_ouvertes.begin(), g.db_ouvertes.end(), std::string(sel)), 0) << sel;
    }
    EXPECT_FALSE(g.stores.imageExists(kImageCouple));
    EXPECT_EQ(etat.treealref, nullptr);
    EXPECT_EQ(etat.treecouple, nullptr);
    EXPECT_FALSE(etat.cardaref || etat.cardaeval || etat.cardarefintereval || etat.couplescorrects ||
                 etat.cumuldecalage);
  }

  static std::size_t compte(const std::string& texte, const std::string& motif) {
    std::size_t n = 0;
    // The search resumes one character after each match, so overlapping matches count too: "aa" is
    // found twice in "aaa".
    for (auto p = texte.find(motif); p != std::string::npos; p = texte.find(motif, p + 1)) ++n;
    return n;
  }
};

TEST_F(EvalAlignementTest, AStoreAgainstACopyOfItselfIsExact) {
  liens("ref.dat", liensPhare());
  liens("copie.dat", liensPhare());
  // Guards the test itself: if the lengths had not been filled in, the weights compared below
  // could all be zero.
  ASSERT_GT(longueur(1, 2), 0u);
  std::uint64_t total = 0;
  for (const Lien& l : liensPhare()) total += poids(l);
  // The same file given twice is opened once.
  for (const char* eval : {"copie.dat", "ref.dat"}) {
    SCOPED_TRACE(eval);
    const auto e = evalAlignement(g, textes, etat, "ref.dat", eval);
    ASSERT_TRUE(e) << journal();
    EXPECT_EQ(e->precision, 1.0);
    EXPECT_EQ(e->rappel, 1.0);
    // The couples of the walked links: 1 + 2 + 1 + 0 + 2; not the borders.
    EXPECT_EQ(e->corrects, 6u);
    EXPECT_EQ(e->couplesEvalues, 6u);
    EXPECT_EQ(e->errones, 0u);
    EXPECT_EQ(e->poidsReference, total);
    EXPECT_EQ(e->poidsEvalue, total);
    rienNeReste();
  }
  const std::string log = journal();
  // The log keeps growing over both passes of the loop, hence two identical score lines.
  EXPECT_EQ(compte(log, "P : 1\tR : 1\tCorrects : 6\tErrones : 0\n"), 2u) << log;
  EXPECT_EQ(log.find("Alignement"), std::string::npos) << log;
}

TEST_F(EvalAlignementTest, CouplesAreWeightedByTheirLengthsAndEachMissIsALine) {
  // Set before the evaluation, so that the check on the screen at the end proves something: a
  // message subject to echoing would show up there.
  assertVerbose(g, "yes");
  liens("ref.dat", liensPhare());
  // 1-1 right; a 2-3 link holding the reference's (2,2), (2,3) and (3,4)
  // with three wrong couples; (4,5) wrong; (5,6) right.
  liens("eval.dat", {{{1}, {1}}, {{2, 3}, {2, 3, 4}}, {{4}, {5}}, {{5}, {6}}});
  const auto e = evalAlignement(g, textes, etat, "ref.dat", "eval.dat");
  ASSERT_TRUE(e) << journal();
  EXPECT_EQ(e->corrects, 5u);
  // One couple for 1-1, six for the 2-3 link, one each for (4,5) and (5,6): 9 evaluated, 5 right,
  // 4 wrong.
  EXPECT_EQ(e->couplesEvalues, 9u);
  EXPECT_EQ(e->errones, 4u);  // couples, not links
  // Only couples present on both sides count here: (1,1), (2,2), (2,3), (3,4) and (5,6), each
  // weighing the product of its two lengths.
  const std::uint64_t commun = longueur(1, 1) * longueur(2, 1) + longueur(1, 2) * longueur(2, 2) +
                               longueur(1, 2) * longueur(2, 3) + longueur(1, 3) * longueur(2, 4) +
                               longueur(1, 5) * longueur(2, 6);
  std::uint64_t evalue = 0, reference = 0;
  for (const Lien& l : std::vector<Lien>{{{1}, {1}}, {{2, 3}, {2, 3, 4}}, {{4}, {5}}, {{5}, {6}}}) evalue += poids(l);
  for (const Lien& l : liensPhare()) reference += poids(l);
  EXPECT_EQ(e->poidsCommun, commun);
  EXPECT_EQ(e->poidsEvalue, evalue);
  EXPECT_EQ(e->poidsReference, reference);
  EXPECT_DOUBLE_EQ(e->precision, double(commun) / double(evalue));
  EXPECT_DOUBLE_EQ(e->rappel, double(commun) / double(reference));
  const std::string log = journal();
  // Searched as one block, so the order matters and no other line may come between: text-1
  // segments in turn, and for each its text-2 segments. The left half shows the reference link
  // that holds the text-1 segment.
  EXPECT_NE(log.find("Alignement correct : [2],[2,3]    vs  Alignement incorrect : 2,4\n"
                     "Alignement correct : [3],[4]    vs  Alignement incorrect : 3,2\n"
                     "Alignement correct : [3],[4]    vs  Alignement incorrect : 3,3\n"
                     "Alignement correct : [4,5],[6]    vs  Alignement incorrect : 4,5\n"),
            std::string::npos)
      << log;
  char attendu[128];
  // The weights depend on the text, so the expected line is built from the returned figures with
  // the same %g form, six significant digits.
  std::snprintf(attendu, sizeof attendu, "P : %g\tR : %g\tCorrects : 5\tErrones : 4\n", e->precision, e->rappel);
  EXPECT_NE(log.find(attendu), std::string::npos) << log;
  // Straight to the log: never echoed on the screen, even when verbose.
  EXPECT_EQ(ecran.find("Alignement"), std::string::npos) << ecran;
  rienNeReste();
}

TEST_F(EvalAlignementTest, AMissWhoseReferenceLinkHasNoTextTwoSideIsNotCountedErroneous) {
  liens("ref.dat", {{{1}, {1}}, {{2}, {}}, {{3}, {2, 3}}, {{4, 5}, {4, 5, 6}}});
  liens("eval.dat", {{{1}, {1}}, {{2}, {2}}, {{3}, {3}}, {{4, 5}, {4, 5, 6}}});
  const auto e = evalAlignement(g, textes, etat, "ref.dat", "eval.dat");
  ASSERT_TRUE(e);
  // Right couples are (1,1), (3,3) and the six of the last link. With (2,2) that makes 9
  // evaluated, 8 right and none erroneous, so corrects plus errones can be less than
  // couplesEvalues.
  EXPECT_EQ(e->corrects, 1u + 1u + 6u);
  EXPECT_EQ(e->errones, 0u);
  EXPECT_NE(journal().find("Alignement correct : [2],[]    vs  Alignement incorrect : 2,2\n"), std::string::npos)
      << journal();
  EXPECT_NE(journal().find("\tErrones : 0\n"), std::string::npos);
}

TEST_F(EvalAlignementTest, AReferenceThatAlignsNothingWithASegmentStillScoresTheRest) {
  // A partial reference: segment 2 of text 1 is in none of its links.
  liens("ref.dat", {{{1}, {1}}, {{3}, {4}}, {{4, 5}, {6}}});
  liens("eval.dat", liensPhare());
  const auto e = evalAlignement(g, textes, etat, "ref.dat", "eval.dat");
  ASSERT_TRUE(e);
  const std::string log = journal();
  // With no reference link to show, the line has only its second half; these two misses are not
  // counted in errones either.
  EXPECT_NE(log.find("\nAlignement incorrect : 2,2\nAlignement incorrect : 2,3\n"), std::string::npos) << log;
  // The links after it are walked: (3,4), (4,6) and (5,6) are found.
  EXPECT_EQ(e->corrects, 4u);
  EXPECT_EQ(e->errones, 0u);
  // Each couple of the reference is found, so recall is full, while the two unmatched couples
  // still weigh in the divisor of precision.
  EXPECT_EQ(e->rappel, 1.0);
  EXPECT_LT(e->precision, 1.0);
}

TEST_F(EvalAlignementTest, EmptySidesAndZeroLengthsAddNoWeight) {
  // 1-0 and 0-1 links have no couple; a couple of length 0 is right but weighs nothing.
  fixerLongueur(1, 1, 0);
  liens("ref.dat", {{{1}, {1}}, {{2}, {}}, {{}, {2}}, {{3}, {3}}});
  liens("eval.dat", {{{1}, {1}}, {{2}, {}}, {{}, {2}}, {{3}, {3}}});
  const auto e = evalAlignement(g, textes, etat, "ref.dat", "eval.dat");
  ASSERT_TRUE(e);
  EXPECT_EQ(e->corrects, 2u);
  EXPECT_EQ(e->couplesEvalues, 2u);
  // Only (3,3) contributes: (1,1) is counted among the two right couples but its text-1 length was
  // set to 0.
  EXPECT_EQ(e->poidsEvalue, longueur(1, 3) * longueur(2, 3));
  EXPECT_EQ(e->precision, 1.0);
}

TEST_F(EvalAlignementTest, AnAlignmentWithoutWeightGivesTheEmptyMessage) {
  struct Cas {
    const char* nom;
    std::vector<Lien> ref, eval;
    bool bordures;
  };
  const std::vector<Cas> cas = {
      // The border links alone: the walk would start past its end.
      {"borders only", liensPhare(), {}, true},
      {"no links at all", liensPhare(), {}, false},
      {"only empty sides", {{{1}, {}}, {{}, {1}}}, {{{1}, {}}, {{}, {1}}}, true},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    liens("ref.dat", c.ref);
    liens("eval.dat", c.eval, c.bordures);
    const auto e = evalAlignement(g, textes, etat, "ref.dat", "eval.dat");
    // A result is still returned, filled with zeros; an empty one would mean a refusal, as for
    // stores of other texts.
    ASSERT_TRUE(e) << journal();
    EXPECT_EQ(e->precision, 0.0);
    EXPECT_EQ(e->rappel, 0.0);
    EXPECT_EQ(e->corrects, 0u);
    rienNeReste();
  }
  const std::string log = journal();
  // One message per case, counted after the loop because the log accumulates over the cases.
  EXPECT_EQ(compte(log, std::string(kMessageEvaluationVide) + "\n"), cas.size()) << log;
  EXPECT_EQ(log.find("P : "), std::string::npos) << log;
}

TEST_F(EvalAlignementTest, AStoreOfOtherTextsIsRefused) {
  liens("ref.dat", liensPhare());
  // Text 1 has five segments: 9 is none of them, nor a border.
  liens("eval.dat", {{{1}, {1}}, {{9}, {2}}});
  EXPECT_FALSE(evalAlignement(g, textes, etat, "ref.dat", "eval.dat"));
  EXPECT_NE(journal().find("Evaluation impossible : le lien de eval.dat qui contient le segment 9 du texte 1"),
            std::string::npos)
      << journal();
  rienNeReste();
  // The same pair with the roles swapped: the foreign store is refused as the reference too.
  EXPECT_FALSE(evalAlignement(g, textes, etat, "eval.dat", "ref.dat"));
  EXPECT_EQ(journal().find("P : "), std::string::npos);
  rienNeReste();
}

TEST_F(EvalAlignementTest, AMissingStoreIsAStoreErrorAndLeavesNothingOpen) {
  liens("ref.dat", liensPhare());
  EXPECT_THROW((void)evalAlignement(g, textes, etat, "ref.dat", "absent.dat"), store::StoreError);
  // The other file of the pair does exist, so whatever was opened before the exception must be
  // released on the way out. The swapped call covers the opposite order.
  rienNeReste();
  EXPECT_THROW((void)evalAlignement(g, textes, etat, "absent.dat", "ref.dat"), store::StoreError);
  rienNeReste();
  // The stores still open afterwards.
  const auto e = evalAlignement(g, textes, etat, "ref.dat", "ref.dat");
  ASSERT_TRUE(e);
  EXPECT_EQ(e->precision, 1.0);
}

}  // namespace
}  // namespace brivel
