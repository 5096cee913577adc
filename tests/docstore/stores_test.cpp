// Completing the two stores of a text: sentinels, count chains, and the
// layout as read back from the saved files.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "document_fixture.h"

namespace brivel {
namespace {

using test::DocumentTest;

// These tests complete a segment store and a token store, then check what a separate reader finds
// in the saved files. Recording comes first, completion adds the sentinels and counts, and the
// stores are closed before their images are saved. Later tests show which parts of the reading
// state must be set anew for another document, and that recording throws when a required part is
// absent.
TEST(Stores, NamesAndSentinels) {
  EXPECT_EQ(nomDbToken(".fr"), "_Token.fr.dat");
  EXPECT_EQ(nomDbSegment("2"), "_Segment2.dat");
  cellsegment d = sentinelleDebut();
  EXPECT_EQ(d.id, "s0");
  EXPECT_EQ(d.num, 0u);
  // The literal is split because the "b" after \xA9 is a hexadecimal digit and would extend the
  // escape.
  EXPECT_EQ(d.tokens, (listetoken{Token{{"orth", "<D\xC3\xA9" "but de fichier>"}}}));
  // The end sentinel is numbered one past the last segment, 12 + 1 = 13, and carries the final
  // position, 345.
  cellsegment f = sentinelleFin(12, 345);
  EXPECT_EQ(f, (cellsegment{"s13", 13, 345, {Token{{"orth", "<Fin de fichier>"}}}, 0, 0, {}, {}}));
  EXPECT_EQ(cleNumSegment(13), "00000013");
}

TEST_F(DocumentTest, CompletedPairReadsBackFromItsFiles) {
  ajouterNomDeFichier(seg(), "a.fr.txt", 1);
  for (int i = 0; i < 12; ++i) texte("Le chat dort.");
  ajouterNomDeFichier(seg(), "b.fr.txt", 13);
  ASSERT_EQ(e.nbseg, 12u);
  // Until now the chain held just the text's segments. Completion puts segment 0 in front and
  // segment 13 behind, and enters both in the three indexes. The position passed is 12 sentences
  // of 4 occurrences, 48.
  completerDbSegment(seg(), {e.treesegnum, e.treesegid, e.treesegpreal}, *e.nbseg, *nbcarounbocc(e));
  completerDbToken(g, e, *e.nbtok, *e.nbocc);
  g.stores.close(kDbSegment);
  g.stores.close(kDbToken);
  g.stores.saveImage("_Segment1.dat", "seg.dat");
  g.stores.saveImage("_Token1.dat", "tok.dat");

  // A fresh state makes the checks depend on the saved files rather than on objects left from
  // recording.
  EtatFondation h;
  store::Store& s = h.stores.open("s", "seg.dat", store::Place::in_file);
  store::Store& t = h.stores.open("t", "tok.dat", store::Place::in_file);
  IndexSegment is = ouvrirIndexSegment(s);
  IndexToken it = ouvrirIndexToken(t);

  // Segments 0..13 in chain order, each under its number.
  std::uint32_t n = 0;
  for (auto r = s.first(""); r; r = s.next(*r), ++n) {
    cellsegment c = s.read<cellsegment>(*r);
    EXPECT_EQ(c.num, n);
    EXPECT_EQ(is.num->search(cleNumSegment(n)), r);
  }
  // Twelve sentences plus the two sentinels.
  EXPECT_EQ(n, 14u);
  cellsegment fin = s.read<cellsegment>(*s.last(""));
  EXPECT_EQ(fin, sentinelleFin(12, 48));
  EXPECT_EQ(s.read<cellsegment>(*s.first("")), sentinelleDebut());
  EXPECT_EQ(s.read<std::uint32_t>(*s.first(kChaineNbSeg)), 12u);
  ASSERT_EQ(s.chainSize(kChaineNomDeFichier), 2u);
  EXPECT_EQ(s.read<listechaine>(*s.last(kChaineNomDeFichier)), (listechaine{"b.fr.txt", "13"}));
  EXPECT_EQ(is.id->search("s0"), s.first(""));
  EXPECT_EQ(is.id->search("s13"), s.last(""));
  // Only the sentinels carry a mark here.
  ASSERT_EQ(is.preal->size(), 2u);
  EXPECT_EQ(is.preal->first(), s.first(""));
  EXPECT_EQ(is.preal->last(), s.last(""));

  // Types with their final counts; references of the segments still hold.
  EXPECT_EQ(t.read<std::uint32_t>(*t.first(kChaineNbTok)), 4u);
  EXPECT_EQ(t.read<std::uint32_t>(*t.first(kChaineNbOcc)), 48u);
  // Four distinct forms plus the type sentinel, however often the sentence was repeated.
  EXPECT_EQ(t.chainSize(""), 5u);
  cellsegment s7 = s.read<cellsegment>(*is.num->search("00000007"));
  celltoken chat = t.read<celltoken>(s7.tokenRefs[1]);
  EXPECT_EQ(chat.forme, "chat");
  EXPECT_EQ(chat.nbOcc, 12u);
  // One entry for each sentence, with the latest segment number first.
  EXPECT_EQ(chat.occurrences, (std::vector<std::uint32_t>{12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1}));
  EXPECT_EQ(chercheType(t, *it.key, "chat"), s7.tokenRefs[1]);
  // "chat" was the second new form met, so it holds the second code.
  EXPECT_EQ(it.code->search("AAB"), s7.tokenRefs[1]);
  EXPECT_EQ(t.read<celltoken>(*chercheType(t, *it.key, kJointure)), typeSentinelle());
}

}  // namespace
}  // namespace brivel

namespace brivel {
namespace {

TEST_F(DocumentTest, ASecondDocumentStartsWithTypesOfItsOwn) {
  texte("Le chat dort.");
  completerDbToken(g, e, *e.nbtok, *e.nbocc);
  g.stores.close(kDbToken);
  // The next text's token store, under the same selector.
  IndexToken it = initialiserDbToken(g.stores.create(kDbToken, "_Token2.dat", store::Place::in_ems));
  // The indexes, next code and type count live in e, not in the store. All must be replaced
  // together, or new types would be looked up and numbered as part of the previous text.
  e.treetokkey = it.key;
  e.treetokcode = it.code;
  e.treetokforme = it.forme;
  e.codeaaa = kPremierCode;
  e.nbtok = 0;
  listeref r = majdbtoken(g, e, {mot("chat"), mot("chien")}, 1);
  // "chat" was AAB in the first text; here it is the first new form and gets AAA.
  EXPECT_EQ(type(r[0]), (celltoken{"chat", "chat", "AAA", 1, {1}}));
  EXPECT_EQ(e.nbtok, 2u);
  EXPECT_EQ(tok().chainSize(""), 3u);
}

TEST_F(DocumentTest, RecordingOutsideAReadingIsRefused) {
  e.nbocc.reset();
  EXPECT_THROW(texte("Le chat dort."), std::logic_error);
  // Each missing part is restored before the next is removed, so each throw has a single cause.
  e.nbocc = 0;
  e.nbseg.reset();
  EXPECT_THROW(enregistrerlistetoken(g, e, {mot("a")}, "", "x", {}), std::logic_error);
  e.nbseg = 0;
  e.treetokkey = nullptr;
  EXPECT_THROW(majdbtoken(g, e, {mot("a")}, 1), std::logic_error);
  // The refused calls left no segment behind.
  EXPECT_EQ(seg().chainSize(""), 0u);
}

}  // namespace
}  // namespace brivel
