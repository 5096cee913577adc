// Token recording: tokens of a form list, token types, their occurrences,
// codes and indexes.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "document_fixture.h"
#include "support/log.h"

namespace brivel {
namespace {

using test::DocumentTest;
using test::formes;

// These tests follow tokens from a form list into the type store. listeforme_listetoken builds
// tokens and numbers the words, then majdbtoken finds or creates a type for each word and returns
// references in token order. The key index, code index and form index lead to the same stored
// types, while e holds the next code and the type count. Types are matched on their full key,
// built from the attributes in e.listetagcleindex2. ecrireTypesEnCours must run before another
// reader can rely on types still being worked on.
TEST_F(DocumentTest, TokensOfAFormList) {
  e.nbocc = 10;
  // The list alternates spacing and form. Word ids continue from the count of 10, giving t11 and
  // t12; markup takes no id and adds no characters, so the position ends at 3 + 1 = 4.
  auto tp = listeforme_listetoken(e, {" ", "<br/>", " ", "Oui", "  ", "!"}, 0);
  ASSERT_TRUE(tp);
  ASSERT_EQ(tp->tokens.size(), 3u);
  EXPECT_EQ(tp->tokens[0], (Token{{"tag", "<br/>"}, {"esp", " "}}));
  EXPECT_EQ(tp->tokens[1], (Token{{"orth", "Oui"}, {"id", "t11"}, {"esp", " "}}));
  EXPECT_EQ(tp->tokens[2], (Token{{"orth", "!"}, {"id", "t12"}, {"esp", "  "}}));
  EXPECT_EQ(tp->pos, 4u);
  EXPECT_EQ(e.nbocc, 12u);
  // Three tokens give two references, because markup has no type. Reference positions therefore
  // cannot be used directly as token positions.
  EXPECT_EQ(majdbtoken(g, e, tp->tokens, 1).size(), 2u);

  // Markup must both begin with "<" and end with ">"; characters, not bytes.
  auto mots = listeforme_listetoken(e, {" ", "<", " ", "a<b>", " ", "\xC3\xA9t\xC3\xA9"}, 5);
  ASSERT_TRUE(mots);
  EXPECT_EQ(formes(mots->tokens), (std::vector<std::string>{"<", "a<b>", "\xC3\xA9t\xC3\xA9"}));
  for (const Token& t : mots->tokens) EXPECT_FALSE(estBalise(t));
  EXPECT_EQ(mots->pos, 5u + 1 + 4 + 3);

  // A list with an odd number of entries leaves a spacing without its form and gives no result. An
  // empty list is valid and returns the starting position unchanged.
  EXPECT_FALSE(listeforme_listetoken(e, {" ", "a", " "}, 0));
  auto vide = listeforme_listetoken(e, {}, 7);
  ASSERT_TRUE(vide);
  EXPECT_TRUE(vide->tokens.empty());
  EXPECT_EQ(vide->pos, 7u);
  // A default state has no occurrence count, so words cannot be numbered and the conversion yields
  // nothing.
  EtatEntree sansCompteur;
  EXPECT_FALSE(listeforme_listetoken(sansCompteur, {" ", "mot"}, 0));
}

TEST_F(DocumentTest, FirstOccurrencesCreateTypesWithCodesInOrder) {
  texte("Le chat dort.");
  std::vector<celltoken> ts = types();
  // Newest first, the sentinel last.
  ASSERT_EQ(ts.size(), 5u);
  EXPECT_EQ(ts[0], (celltoken{".", ".", "AAD", 1, {1}}));
  EXPECT_EQ(ts[1], (celltoken{"dort", "dort", "AAC", 1, {1}}));
  EXPECT_EQ(ts[2], (celltoken{"chat", "chat", "AAB", 1, {1}}));
  EXPECT_EQ(ts[3], (celltoken{"Le", "Le", "AAA", 1, {1}}));
  EXPECT_EQ(ts[4], typeSentinelle());
  EXPECT_EQ(e.nbtok, 4u);
  // The counter holds the next code to give, not the last one given.
  EXPECT_EQ(e.codeaaa, "AAE");

  // Each type is found by key, code and form.
  for (const char* f : {"Le", "chat", "dort", "."}) {
    auto r = chercheType(tok(), *e.treetokkey, f);
    ASSERT_TRUE(r);
    celltoken t = tok().read<celltoken>(*r);
    EXPECT_EQ(e.treetokcode->search(t.code), r);
    EXPECT_EQ(chercheTypeForme(tok(), *e.treetokforme, f), r);
  }
  // The sentinel is entered in the key index alone, hence 5 entries against 4 in the others.
  EXPECT_EQ(e.treetokkey->size(), 5u);
  EXPECT_EQ(e.treetokcode->size(), 4u);
  EXPECT_EQ(e.treetokforme->size(), 4u);
}

TEST_F(DocumentTest, SentinelTypeIsKeyedWithTheJoinMark) {
  EXPECT_EQ(kJointure, " \xC2\xA4 ");
  auto r = chercheType(tok(), *e.treetokkey, " \xC2\xA4 ");
  ASSERT_TRUE(r);
  EXPECT_EQ(tok().read<celltoken>(*r), (celltoken{" \xC2\xA4 ", "", "", 0, {}}));
  // New types go to the front of the chain, which leaves the sentinel at its end.
  EXPECT_EQ(tok().last(""), r);
  // A tagged word whose form is the join mark gets a type of its own.
  listeref refs = majdbtoken(g, e, {mot(" \xC2\xA4 ")}, 1);
  ASSERT_EQ(refs.size(), 1u);
  // Both types have the same key text, so finding the key is not enough: recording must not count
  // a word on the sentinel.
  EXPECT_NE(refs[0], *r);
  EXPECT_EQ(type(*r), typeSentinelle());
  EXPECT_EQ(type(refs[0]).nbOcc, 1u);
}

TEST_F(DocumentTest, LaterOccurrencesNewestFirst) {
  texte("Le chat dort. Le chien le voit le.");
  celltoken le = typeDeCle("le");
  EXPECT_EQ(le.nbOcc, 2u);
  // The list has one entry per occurrence, not per segment, so two uses in one segment repeat its
  // number. Case matters too: "Le" is a separate type.
  EXPECT_EQ(le.occurrences, (std::vector<std::uint32_t>{2, 2}));  // twice in segment 2
  celltoken Le = typeDeCle("Le");
  EXPECT_EQ(Le, (celltoken{"Le", "Le", "AAA", 2, {2, 1}}));
  EXPECT_EQ(typeDeCle(".").occurrences, (std::vector<std::uint32_t>{2, 1}));
  EXPECT_EQ(e.nbtok, 7u);  // Le chat dort . chien le voit
  // TokenRefs point at the types, in token order.
  std::vector<cellsegment> s = segments();
  ASSERT_EQ(s.size(), 2u);
  ASSERT_EQ(s[1].tokenRefs.size(), 6u);
  EXPECT_EQ(s[1].tokenRefs[0], s[0].tokenRefs[0]);
  // Tokens 2 and 4 of the second sentence are both "le" and share one reference.
  EXPECT_EQ(s[1].tokenRefs[2], s[1].tokenRefs[4]);
  EXPECT_EQ(s[1].tokenRefs[5], s[0].tokenRefs[3]);
}

TEST_F(DocumentTest, OccurrenceListStopsAt5000AndCountsGoPast16Bits) {
  // The list is full at 5000 entries and then keeps what it has: occurrence 5001 raises the count,
  // but the front stays at 5000. The list thus covers the earliest occurrences, not the latest.
  for (std::uint32_t n = 1; n <= 5001; ++n) majdbtoken(g, e, {mot("de")}, n);
  celltoken de = typeDeCle("de");
  EXPECT_EQ(de.nbOcc, 5001u);
  ASSERT_EQ(de.occurrences.size(), 5000u);
  EXPECT_EQ(de.occurrences.front(), 5000u);
  EXPECT_EQ(de.occurrences.back(), 1u);
  // The count continues past 65535, the largest 16-bit value, while the list and the code remain
  // unchanged.
  for (std::uint32_t n = 5002; n <= 70000; ++n) majdbtoken(g, e, {mot("de")}, n);
  de = typeDeCle("de");
  EXPECT_EQ(de.nbOcc, 70000u);
  EXPECT_EQ(de.occurrences.size(), 5000u);
  EXPECT_EQ(de.occurrences.front(), 5000u);
  EXPECT_EQ(de.code, "AAA");
}

TEST_F(DocumentTest, LongWordsSharingTheirKeyLengthStayApart) {
  const std::string a = "anticonstitutionnelle";  // 21 bytes...
  const std::string w1 = a + "ment";                // 25 bytes
  const std::string w2 = a + "mant";                // same first 20 bytes
  ASSERT_EQ(w1.size(), 25u);
  // The first two words differ only after their first 20 bytes, so they must be compared in full.
  // The third repeats the first and adds an occurrence to its type instead of making another.
  listeref r = majdbtoken(g, e, {mot(w1), mot(w2), mot(w1)}, 1);
  ASSERT_EQ(r.size(), 3u);
  EXPECT_NE(r[0], r[1]);
  EXPECT_EQ(r[0], r[2]);
  EXPECT_EQ(type(r[0]), (celltoken{w1, w1, "AAA", 2, {1, 1}}));
  EXPECT_EQ(type(r[1]), (celltoken{w2, w2, "AAB", 1, {1}}));
  EXPECT_EQ(e.nbtok, 2u);
  EXPECT_EQ(chercheType(tok(), *e.treetokkey, w1), r[0]);
  EXPECT_EQ(chercheType(tok(), *e.treetokkey, w2), r[1]);
  // This word begins like the recorded ones but equals neither in full, so nothing is found.
  EXPECT_FALSE(chercheType(tok(), *e.treetokkey, a + "xxxx"));
  EXPECT_EQ(chercheTypeForme(tok(), *e.treetokforme, w2), r[1]);
  // The cut word itself is a third type.
  const std::string cut = w1.substr(0, 20);
  listeref c = majdbtoken(g, e, {mot(cut)}, 2);
  EXPECT_NE(c[0], r[0]);
  EXPECT_NE(c[0], r[1]);
  EXPECT_EQ(chercheType(tok(), *e.treetokkey, cut), c[0]);
}

TEST_F(DocumentTest, TypesRecordedBeforeAreFoundInTheStore) {
  // Types written to the store by an earlier recording (or another reader of
  // the same store) are found there on their full key, not made again.
  const std::string longMot(30, 'x');
  listeref r = majdbtoken(g, e, {mot("chat"), mot(longMot)}, 1);
  // Writes the types to the store so that the second state, which shares just the indexes, can
  // find them there.
  ecrireTypesEnCours(g, e);
  // Another reader of the same store, which goes on with its code counter.
  EtatEntree autre;
  autre.treetokkey = e.treetokkey;
  autre.treetokcode = e.treetokcode;
  autre.treetokforme = e.treetokforme;
  // Two codes are already spent, so copying the counter makes "chien" AAC. A counter starting over
  // would give it a code already held by "chat".
  autre.codeaaa = e.codeaaa;
  autre.nbtok = 2;
  autre.listetagcleindex2 = listechaine{"orth"};
  listeref r2 = majdbtoken(g, autre, {mot("chat"), mot(longMot), mot("chien")}, 2);
  EXPECT_EQ(r2[0], r[0]);
  EXPECT_EQ(r2[1], r[1]);
  EXPECT_EQ(autre.nbtok, 3u);
  // The new occurrence of "chat" has to be written before the direct read below can see a count of
  // 2.
  ecrireTypesEnCours(g, autre);
  EXPECT_EQ(tok().read<celltoken>(r[0]), (celltoken{"chat", "chat", "AAA", 2, {2, 1}}));
  EXPECT_EQ(tok().read<celltoken>(r2[2]).code, "AAC");
}

TEST_F(DocumentTest, MarkupTokensAndSeveralIndexAttributes) {
  // A key joins the listed attribute values with a blank, so the same form with another base is
  // another type.
  e.listetagcleindex2 = listechaine{"orth", "base"};
  listetoken ts{Token{{"tag", "<p>"}, {"esp", " "}}, Token{{"orth", "porte"}, {"base", "porter"}},
                Token{{"orth", "porte"}, {"base", "porte"}}, Token{{"orth", "porte"}, {"base", "porter"}}};
  ts.push_back(Token::fromItems({{"tag", "x", "y"}, {"orth", "t3"}}));  // no pair "tag" first: a word
  listeref r = majdbtoken(g, e, ts, 4);
  // Five tokens, four references: "<p>" has none, so r[0] belongs to ts[1].
  ASSERT_EQ(r.size(), 4u);
  EXPECT_EQ(r[0], r[2]);
  EXPECT_NE(r[0], r[1]);
  EXPECT_EQ(typeDeCle("porte porter").nbOcc, 2u);
  EXPECT_EQ(typeDeCle("porte porte").nbOcc, 1u);
  // The token has no "base"; its value counts as empty but the separating blank remains in the
  // key.
  EXPECT_EQ(typeDeCle("t3 ").forme, "t3");
  EXPECT_EQ(tok_tokkey({}, ts[1]), "");
  // Values follow the order of the attribute list, not their order in the token.
  EXPECT_EQ(tok_tokkey({"base", "orth"}, ts[1]), "porter porte");
  // The form index holds the form of each type's first occurrence.
  std::size_t portes = 0;
  // next() can move on to entries with other keys, so each entry's key is compared before it is
  // counted.
  for (auto x = e.treetokforme->search("porte"); x; x = e.treetokforme->next())
    if (e.treetokforme->current()->first == "porte") ++portes;
  EXPECT_EQ(portes, 2u);
  EXPECT_FALSE(chercheType(tok(), *e.treetokkey, "<p>"));
}

TEST_F(DocumentTest, ASegmentOnlyStoreRecordsNoTypes) {
  e.notoken = true;
  texte("Le chat dort.");
  std::vector<cellsegment> s = segments();
  ASSERT_EQ(s.size(), 1u);
  // Segments keep their tokens but have no references, and neither a code nor a type number is
  // spent.
  EXPECT_TRUE(s[0].tokenRefs.empty());
  EXPECT_EQ(s[0].tokens.size(), 4u);
  EXPECT_EQ(tok().chainSize(""), 1u);  // the sentinel alone
  EXPECT_EQ(e.nbtok, 0u);
  EXPECT_EQ(e.codeaaa, "AAA");
}

TEST_F(DocumentTest, RunningOutOfCodesLogsOnceAndRecordingGoesOn) {
  // "zzz" is the last code: "un" takes it, and the two later new words are recorded with an empty
  // one.
  e.codeaaa = "zzz";
  listeref r = majdbtoken(g, e, {mot("un"), mot("deux"), mot("trois"), mot("deux")}, 1);
  ASSERT_EQ(r.size(), 4u);
  EXPECT_EQ(type(r[0]).code, "zzz");
  EXPECT_EQ(type(r[1]), (celltoken{"deux", "deux", "", 2, {1, 1}}));
  EXPECT_EQ(type(r[2]).code, "");
  // A type without a code is still found by its key, so the second "deux" joins the first.
  EXPECT_EQ(r[1], r[3]);
  EXPECT_EQ(e.nbtok, 3u);
  EXPECT_EQ(e.treetokcode->size(), 1u);  // only the type that got a code
  EXPECT_EQ(chercheType(tok(), *e.treetokkey, "trois"), r[2]);
  // The log is closed before it is read. Two types went without a code, yet the message appears
  // once.
  closeLog(g);
  EXPECT_EQ(test::logText(), "limites du code atteintes.\n");
  openLog(g);
}

TEST_F(DocumentTest, PreAlignmentTagFormsSetTheMark) {
  // Given "p", the mark is set by the self-closing tag in either case; the opening tag, the bare
  // name and other elements leave it alone.
  assertbalisespreal(e, "p");
  for (const char* f : {"<p/>", "<P/>"}) {
    // Cleared on each turn so that a mark set by the previous form cannot pass for this one's.
    e.marquepreal = false;
    majdbtoken(g, e, {mot(f)}, 1);
    EXPECT_TRUE(e.marquepreal) << f;
  }
  for (const char* f : {"<p>", "p", "<div/>"}) {
    e.marquepreal = false;
    majdbtoken(g, e, {mot(f)}, 1);
    EXPECT_FALSE(e.marquepreal) << f;
  }
  e.marquepreal = false;
  majdbtoken(g, e, {Token{{"tag", "<p/>"}}}, 1);  // markup never reaches the test
  EXPECT_FALSE(e.marquepreal);
}

}  // namespace
}  // namespace brivel
