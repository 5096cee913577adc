#include <gtest/gtest.h>

#include "deux_textes.h"
#include "document/cotes.h"
#include "foundation/keys.h"
#include "foundation/listetoken.h"

namespace brivel {
namespace {

using test::concat;
using test::DeuxTextes;

// Sentences are numbered 1 to 5, with sentinels 0 and 6 around them; the later tests count on
// these numbers. The join record's form is the sign ¤, two bytes in UTF-8, between two blanks.
TEST_F(DeuxTextes, FixtureHasFiveSentencesAndSentinels) {
  EXPECT_EQ(segment(1, 3).id, "s3");
  EXPECT_EQ(listeToken_listeForme(segment(1, 3).tokens), (listechaine{"Nous", "partons", "demain", "."}));
  EXPECT_EQ(segment(2, 6).id, "s6");
  EXPECT_EQ(tok(1).read<celltoken>(jointure(1)).forme, " \xC2\xA4 ");
}

// The first variant puts the join reference between segments and a blank between ids; the second
// has no join and puts a blank after each id, even the last. The character count adds up the
// segments' own counts and leaves the join out: 4 + 7 + 6 + 1 = 18 for s3, plus 14 for s4.
TEST_F(DeuxTextes, SideOfTwoSegmentsThroughTheSelector) {
  const cellsegment s3 = segment(1, 3), s4 = segment(1, 4);
  auto a = listeNumSeg_listeRefTok(g, textes, {3, 4}, 1);
  ASSERT_TRUE(a);
  EXPECT_EQ(a->refs, concat({s3.tokenRefs, {jointure(1)}, s4.tokenRefs}));
  EXPECT_EQ(a->ids, "s3 s4");
  auto b = listeNumSeg_listeRefTok2(g, textes, {3, 4}, 1);
  ASSERT_TRUE(b);
  EXPECT_EQ(b->refs, concat({s3.tokenRefs, s4.tokenRefs}));
  EXPECT_EQ(b->ids, "s3 s4 ");
  auto c = listeNumSeg_listeRefTokNbCar(g, textes, {3, 4}, 1);
  ASSERT_TRUE(c);
  EXPECT_EQ(c->refs, a->refs);
  EXPECT_EQ(c->nbCar, s3.nbCar + s4.nbCar);
  EXPECT_EQ(c->nbCar, 18u + 14u);

  // One segment: no join reference, no blank.
  EXPECT_EQ(listeNumSeg_listeRefTok(g, textes, {3}, 1), (RefsIds{s3.tokenRefs, "s3"}));
  EXPECT_EQ(listeNumSeg_listeRefTok2(g, textes, {3}, 1), (RefsIds{s3.tokenRefs, "s3 "}));
  // Text 2 has its own stores.
  auto t2 = listeNumSeg_listeRefTok(g, textes, {1}, 2);
  ASSERT_TRUE(t2);
  EXPECT_EQ(listeRefTok_chaine2(tok(2), t2->refs), "The cat sleeps .");
  // Used as given: repeated and descending numbers.
  auto r = listeNumSeg_listeRefTok(g, textes, {4, 3, 3}, 1);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->ids, "s4 s3 s3");
  EXPECT_EQ(r->refs, concat({s4.tokenRefs, {jointure(1)}, s3.tokenRefs, {jointure(1)}, s3.tokenRefs}));
}

TEST_F(DeuxTextes, SelectorFailures) {
  // The empty side succeeds whatever the selector.
  EXPECT_EQ(listeNumSeg_listeRefTok(g, textes, {}, 9), RefsIds{});
  EXPECT_EQ(listeNumSeg_listeRefTok2(g, textes, {}, 0), RefsIds{});
  EXPECT_EQ(listeNumSeg_listeRefTokNbCar(g, textes, {}, 3), RefsNbCar{});
  EXPECT_FALSE(listeNumSeg_listeRefTok(g, textes, {1}, 3));
  EXPECT_FALSE(listeNumSeg_listeRefTok2(g, textes, {1}, 0));
  // A missing segment anywhere fails the whole call.
  EXPECT_FALSE(listeNumSeg_listeRefTok(g, textes, {3, 99}, 1));
  EXPECT_FALSE(listeNumSeg_listeRefTok2(g, textes, {99, 3}, 1));
  EXPECT_FALSE(listeNumSeg_listeRefTokNbCar(g, textes, {7}, 2));
  // Without the join record only a one-segment side can be made.
  textes[0].treetokkey = nullptr;
  EXPECT_TRUE(listeNumSeg_listeRefTok(g, textes, {3}, 1));
  EXPECT_FALSE(listeNumSeg_listeRefTok(g, textes, {3, 4}, 1));
  EXPECT_FALSE(listeNumSeg_listeRefTokNbCar(g, textes, {3, 4}, 1));
  EXPECT_TRUE(listeNumSeg_listeRefTok2(g, textes, {3, 4}, 1));  // needs no join
}

TEST_F(DeuxTextes, SentinelSides) {
  const cellsegment s1 = segment(1, 1);
  EXPECT_EQ(listeNumSeg_listeRefTok(g, textes, {0}, 1), (RefsIds{{}, "s0"}));
  EXPECT_EQ(listeNumSeg_listeRefTok(g, textes, {6}, 1), (RefsIds{{}, "s6"}));
  // The join reference stands on each side of a sentinel's place.
  EXPECT_EQ(listeNumSeg_listeRefTok(g, textes, {0, 1}, 1), (RefsIds{concat({{jointure(1)}, s1.tokenRefs}), "s0 s1"}));
  // Sentinels have no references of their own, so the one join is all that is left, and it adds
  // nothing to the count.
  EXPECT_EQ(listeNumSeg_listeRefTokNbCar(g, textes, {0, 6}, 2), (RefsNbCar{{jointure(2)}, 0}));
  // A sentinel's text is its marker.
  EXPECT_EQ(listeNumSeg_concatForme(g, seg(1), num(1), {0}), "<D\xC3\xA9" "but de fichier>");
  EXPECT_EQ(listeNumSeg_concatForme(g, seg(2), num(2), {6}), "<Fin de fichier>");
  EXPECT_EQ(listeNumSeg_concatListeID(g, seg(2), num(2), {0, 6}), "s0 s6");
  EXPECT_TRUE(journal().empty());
}

TEST_F(DeuxTextes, TextOfASide) {
  // Each segment's text as it was read, without a blank before it.
  const std::string t3 = "Nous partons demain.", t4 = "Le train arrive.";
  // The tokens keep the blank that stood before each sentence.
  ASSERT_EQ(listeToken_concatForme(segment(1, 3).tokens), " " + t3);
  ASSERT_EQ(listeToken_concatForme(segment(1, 4).tokens), " " + t4);
  EXPECT_EQ(listeNumSeg_concatForme(g, seg(1), num(1), {3, 4}), t3 + " \xC2\xA4 " + t4);
  EXPECT_EQ(listeNumSeg_concatForme(g, seg(1), num(1), {}), "");
  EXPECT_TRUE(journal().empty());
}

TEST_F(DeuxTextes, MissingSegmentIsLoggedAndSkipped) {
  const std::string t3 = "Nous partons demain.", t4 = "Le train arrive.";
  const std::string ligne99 =
      "La cle 00000099 n'a pas ete trouvee. Le format du fichier comporte des incoherences.";
  // The separator follows a found segment by its place in the side.
  EXPECT_EQ(listeNumSeg_concatForme(g, seg(1), num(1), {3, 99}), t3 + " \xC2\xA4 ");
  EXPECT_EQ(listeNumSeg_concatForme(g, seg(1), num(1), {99, 4}), t4);
  EXPECT_EQ(listeNumSeg_concatListeID(g, seg(1), num(1), {3, 99}), "s3 ");
  EXPECT_EQ(listeNumSeg_concatListeID(g, seg(1), num(1), {99, 4}), "s4");
  // Each call logs one line for its missing segment, with the number padded to eight digits. The
  // two from {98, 97} follow in the order of the side and bring the total to six.
  EXPECT_EQ(journal(), (std::vector<std::string>{ligne99, ligne99, ligne99, ligne99}));
  EXPECT_EQ(listeNumSeg_concatListeID(g, seg(1), num(1), {98, 97}), "");
  auto lignes = journal();
  ASSERT_EQ(lignes.size(), 6u);
  EXPECT_EQ(lignes[4], "La cle 00000098 n'a pas ete trouvee. Le format du fichier comporte des incoherences.");
  EXPECT_EQ(lignes[5], "La cle 00000097 n'a pas ete trouvee. Le format du fichier comporte des incoherences.");
}

// The merges differ in their separator: ListeTokFusionnee inserts a token with an empty esp,
// listeTokenSep one without esp, ListeTokDepFusionnee and listeToken none. Unlike concatForme,
// they fail as a whole when a segment is missing.
TEST_F(DeuxTextes, IdsWithNumbersAndMergedTokenLists) {
  EXPECT_EQ(listeNumSeg_concatListeIDNum(seg(1), num(1), {3, 4}), "s3 (3) s4 (4)");
  EXPECT_EQ(listeNumSeg_concatListeIDNum(seg(1), num(1), {0}), "s0 (0)");
  EXPECT_EQ(listeNumSeg_concatListeIDNum(seg(1), num(1), {}), "");
  EXPECT_FALSE(listeNumSeg_concatListeIDNum(seg(1), num(1), {3, 99}));

  const listetoken k3 = segment(1, 3).tokens, k4 = segment(1, 4).tokens;
  listetoken fusion = k3;
  fusion.push_back(Token{{"orth", " \xC2\xA4 "}, {"esp", ""}});
  fusion.insert(fusion.end(), k4.begin(), k4.end());
  EXPECT_EQ(listeNumSeg_ListeTokFusionnee(seg(1), num(1), {3, 4}), fusion);
  EXPECT_EQ(listeNumSeg_ListeTokFusionnee(seg(1), num(1), {3}), k3);
  EXPECT_FALSE(listeNumSeg_ListeTokFusionnee(seg(1), num(1), {3, 99}));
  listetoken suite = k3;
  suite.insert(suite.end(), k4.begin(), k4.end());
  EXPECT_EQ(listeNumSeg_ListeTokDepFusionnee(seg(1), num(1), {3, 4}), (TokensDeps{suite, {}}));
  EXPECT_FALSE(listeNumSeg_ListeTokDepFusionnee(seg(1), num(1), {99}));

  listetoken sep = k3;
  sep.push_back(Token{{"orth", " \xC2\xA4 "}});
  sep.insert(sep.end(), k4.begin(), k4.end());
  EXPECT_EQ(listeNumSeg_listeTokenSep(seg(1), num(1), {3, 4}), sep);
  EXPECT_EQ(listeNumSeg_listeTokenSep(seg(1), num(1), {3}), k3);
  EXPECT_EQ(listeNumSeg_listeTokenSep(seg(1), num(1), {}), listetoken{});
  EXPECT_FALSE(listeNumSeg_listeTokenSep(seg(1), num(1), {42}));
  EXPECT_EQ(listeNumSeg_listeToken(seg(1), num(1), {3, 4}), suite);
  EXPECT_FALSE(listeNumSeg_listeToken(seg(1), num(1), {3, 42}));
}

// Reading stops at the first unknown id. The numbers before it are kept and the text is logged
// from where the last good id ended, blank included: "s2 s9 s4" gives {2} and logs " s9 s4",
// although s4 exists.
TEST_F(DeuxTextes, IdsBackToNumbers) {
  struct Case {
    const char* texte;
    listeentier nums;
    const char* journal;  // the rest logged, or nullptr
  };
  const Case cases[] = {
      {"  s2   s4  ", {2, 4}, nullptr},
      {"s5", {5}, nullptr},
      {"s0 s6", {0, 6}, nullptr},
      {"", {}, nullptr},
      {"    ", {}, nullptr},
      {"&nbsp;s1&nbsp; s3", {}, "&nbsp;s1&nbsp; s3"},  // an entity against an id is part of it
      {"&nbsp; s1 s3", {1, 3}, nullptr},
      {"s2 s9 s4", {2}, " s9 s4"},
      {"s2\ts3", {}, "s2\ts3"},  // only a blank ends an id
      {"s1 x", {1}, " x"},
  };
  for (const Case& c : cases) {
    const std::size_t avant = journal().size();
    EXPECT_EQ(concatListeID_listeNumSeg(g, seg(1), ids(1), c.texte), c.nums) << c.texte;
    auto lignes = journal();
    if (c.journal) {
      ASSERT_EQ(lignes.size(), avant + 1) << c.texte;
      EXPECT_EQ(lignes.back(), std::string("Format ID incorrect ou ID non trouvee pour ") + c.journal);
    } else {
      EXPECT_EQ(lignes.size(), avant) << c.texte;
    }
  }

  EXPECT_EQ(listeID_listeNumSeg(g, seg(2), ids(2), {"s1", "s5", "s0"}), (listeentier{1, 5, 0}));
  EXPECT_EQ(listeID_listeNumSeg(g, seg(2), ids(2), {}), listeentier{});
  EXPECT_TRUE(journal().size() == 4u);
  // From a list, the unread ids are logged run together without a blank, so s9 and s3 appear as
  // s9s3.
  EXPECT_EQ(listeID_listeNumSeg(g, seg(2), ids(2), {"s1", "s9", "s3"}), (listeentier{1}));
  EXPECT_EQ(journal().back(), "Format ID incorrect ou ID non trouvee pour s9s3");
}

// The chaine variant ends each form with a blank, while chaine2 only separates them. The count is
// 2 + 4 + 4 + 1 = 11, without blanks. A code that was not given out, such as zzz or the longer
// AAAB, yields an empty form.
TEST_F(DeuxTextes, FormsOfTokenReferences) {
  const listeref refs = segment(1, 1).tokenRefs;
  EXPECT_EQ(listeRefTok_listeForme(tok(1), refs), (listechaine{"Le", "chat", "dort", "."}));
  EXPECT_EQ(listeRefTok_chaine(tok(1), refs), "Le chat dort . ");
  EXPECT_EQ(listeRefTok_chaine2(tok(1), refs), "Le chat dort .");
  EXPECT_EQ(listeRefTok_chaine(tok(1), {}), "");
  EXPECT_EQ(listeRefTok_chaine2(tok(1), {}), "");
  EXPECT_EQ(listeRefToken_nbCar(refs, tok(1)), 11u);

  // The first type of a document gets the code AAA.
  const listekr codes = listeRef_listeCodeRef(tok(1), refs);
  ASSERT_EQ(codes.size(), 4u);
  EXPECT_EQ(codes[0], (kr{"AAA", refs[0]}));
  EXPECT_EQ(codes[1], (kr{"AAB", refs[1]}));
  EXPECT_EQ(code_Forme(tok(1), *textes[0].treetokcode, "AAA"), "Le");
  EXPECT_EQ(code_Forme(tok(1), *textes[0].treetokcode, "AAB"), "chat");
  EXPECT_EQ(code_Forme(tok(1), *textes[0].treetokcode, "zzz"), "");
  EXPECT_EQ(code_Forme(tok(1), *textes[0].treetokcode, "AAAB"), "");
}

TEST_F(DeuxTextes, ConsecutiveNumbersAgreeWithSeparateLookups) {
  // The side mixes a run, a jump back to 0, a repeated 2, a gap and a step down. This variant puts
  // no join between segments, so the result for the whole side must equal the single results
  // placed end to end.
  const listeentier cote = {1, 2, 3, 4, 5, 6, 0, 1, 2, 2, 5, 4};
  RefsIds attendu;
  for (std::uint32_t n : cote) {
    auto un = listeNumSeg_listeRefTok2(g, textes, {n}, 2);
    ASSERT_TRUE(un);
    attendu.refs.insert(attendu.refs.end(), un->refs.begin(), un->refs.end());
    attendu.ids += un->ids;
  }
  EXPECT_EQ(listeNumSeg_listeRefTok2(g, textes, cote, 2), attendu);
  // Whatever the index cursor was left on by someone else.
  (void)num(2).last();
  EXPECT_EQ(listeNumSeg_listeRefTok2(g, textes, cote, 2), attendu);
  EXPECT_EQ(listeNumSeg_concatListeIDNum(seg(2), num(2), {5, 6, 7}), std::nullopt);
}

// The sides of consecutive links, read one after another as the export
// reads them, give what each gives read on its own, under a repeated number
// too: a side that starts where the one before ended steps the index cursor
// only onto the entry a search finds.
TEST_F(DeuxTextes, SidesOfConsecutiveLinksAgreeWithSeparateLookups) {
  // Segment 3's number also names segment 5, after its own entry; after the
  // end sentinel stands a key that no lookup by number asks for.
  num(1).insert(num_key(3, 8), *num(1).search(num_key(5, 8)));
  num(1).insert("7", *num(1).search(num_key(2, 8)));
  const std::vector<listeentier> cotes = {{0}, {1}, {2, 3}, {3}, {4}, {5}, {6}, {7}, {3}, {4, 5}, {}, {6}, {99}, {1}, {2}};
  std::vector<std::string> seules;
  for (const listeentier& c : cotes) {
    (void)num(1).last();
    seules.push_back(listeNumSeg_concatListeID(g, seg(1), num(1), c));
  }
  EXPECT_EQ(seules[2], "s2 s3");
  EXPECT_EQ(seules[3], "s3");
  EXPECT_EQ(seules[4], "s4");
  for (const listeentier& c : cotes) {
    const std::size_t k = static_cast<std::size_t>(&c - cotes.data());
    EXPECT_EQ(listeNumSeg_concatListeID(g, seg(1), num(1), c), seules[k]) << k;
  }
}

// Tokens of unusual shapes: the text read straight from the record is the
// text of the decoded token list.
TEST(CotesTexte, TextOfUnusualTokens) {
  test::ScratchDir scratch;
  EtatFondation g;
  openLog(g);
  store::Store& s = g.stores.create("dbsegment1", "seg", store::Place::in_ems);
  IndexSegment ix = initialiserDbSegment(s);
  cellsegment c;
  c.id = "x1";
  c.num = 1;
  c.tokens.push_back(Token{{"ORTH", "A"}, {"Esp", "\t"}});
  c.tokens.push_back(Token{{"orth", "b"}});
  c.tokens.push_back(Token{{"tag", "<p >"}, {"esp", "  "}});
  // Markup only when "tag" comes first.
  c.tokens.push_back(Token{{"esp", "_"}, {"tag", "<i>"}});
  Token bizarre;
  // An item with no value, an item with two, and attributes that occur twice: whichever value the
  // decoded list uses, the direct reading must use the same.
  bizarre.appendItem({"esp"});
  bizarre.appendItem({"orth", "c", "d"});
  bizarre.append("orth", "e");
  bizarre.append("orth", "f");
  bizarre.append("esp", "");
  bizarre.append("esp", "!");
  c.tokens.push_back(bizarre);
  c.tokens.push_back(Token{{"orth", std::string(100, 'z')}, {"esp", std::string(30, ' ')}});
  c.tokens.push_back(Token{});
  // The record's reference has to be filed under the key of number 1, since the calls below look
  // the segment up through this index.
  ix.num->insert(cleNumSegment(1), s.insertEnd("", c));
  // The segment's text is the tokens' text without the spacing before its
  // first form.
  const std::string liste = listeToken_concatForme(c.tokens);
  // The expected text comes from the decoded list, so two ways of reading are compared with each
  // other. The first token's esp is one tab, written before its form, and substr(1) takes off just
  // that byte.
  ASSERT_EQ(liste.front(), '\t');
  EXPECT_EQ(listeNumSeg_concatForme(g, s, *ix.num, {1}), liste.substr(1));
  EXPECT_EQ(listeNumSeg_ListeTokFusionnee(s, *ix.num, {1}), c.tokens);
  closeLog(g);
}

}  // namespace
}  // namespace brivel
