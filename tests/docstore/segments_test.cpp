// Segment recording: records, ids, lengths, running positions, internal
// segmentation and pre-alignment marks.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document_fixture.h"

namespace brivel {
namespace {

using test::DocumentTest;
using test::formes;
using Formes = std::vector<std::string>;

// These tests record sentences through texte, enregistrerlisteseg and enregistrerlistetoken, then
// read the stored cells back with segments() and compare them with hand-computed values. The
// recorders share the stores in g and the counters and indexes in e, so a later call in a test
// continues the numbers left by the earlier ones. Raw text is tokenized and counted during
// recording, whereas a ready token list relies on a reader having already advanced e.nbocc. Mode
// flags set on e before a call decide whether segments are cut and whether positions count
// occurrences or characters.
std::vector<std::string> ids(const std::vector<cellsegment>& s) {
  std::vector<std::string> out;
  for (const cellsegment& x : s) out.push_back(x.id);
  return out;
}

TEST_F(DocumentTest, PlainSentence) {
  texte("Le chat dort.");
  std::vector<cellsegment> s = segments();
  ASSERT_EQ(s.size(), 1u);
  EXPECT_EQ(s[0].id, "s1");
  EXPECT_EQ(s[0].num, 1u);
  EXPECT_EQ(formes(s[0].tokens), (Formes{"Le", "chat", "dort", "."}));
  // Each token's spacing is what stood before it: nothing at the start and
  // before the glued dot, one blank between the words. Lengths count the
  // forms and the list, never the spacing.
  EXPECT_EQ(s[0].tokens[0], (Token{{"orth", "Le"}, {"id", "t1"}, {"esp", ""}}));
  EXPECT_EQ(s[0].tokens[1], (Token{{"orth", "chat"}, {"id", "t2"}, {"esp", " "}}));
  EXPECT_EQ(s[0].tokens[3], (Token{{"orth", "."}, {"id", "t4"}, {"esp", ""}}));
  // 2 + 4 + 4 + 1 characters. The length of 8 is that of the form list, which pairs each of the
  // four forms with the spacing before it, even when that spacing is empty.
  EXPECT_EQ(s[0].nbCar, 11u);
  EXPECT_EQ(s[0].length, 8u);
  EXPECT_EQ(s[0].cumulPos, 4u);  // occurrences: no parameters loaded while reading
  EXPECT_TRUE(s[0].deps.empty());
  ASSERT_EQ(s[0].tokenRefs.size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(type(s[0].tokenRefs[i]).forme, formes(s[0].tokens)[i]);
  EXPECT_EQ(e.nbs, 1u);
  EXPECT_EQ(e.nbocc, 4u);
  EXPECT_EQ(e.nbcar, 11u);
  EXPECT_EQ(e.nbseg, 1u);
  auto r = seg().first("");
  // The number index is keyed by the segment number padded to eight digits, so text order and
  // numeric order agree.
  EXPECT_EQ(e.treesegnum->search("00000001"), r);
  EXPECT_EQ(chercheSegmentId(seg(), *e.treesegid, "s1"), r);
  EXPECT_EQ(e.treesegpreal->size(), 0u);
}

TEST_F(DocumentTest, SeveralFilesPrefixIdsAndEmptySentencesSpendNothing) {
  e.plusieursfichiers = true;
  e.name = "bovary";
  // Lists alternate spacing and form. The two empty lists consume neither a segment number nor an
  // id, so the second sentence with words is s2. Token numbers run on across segments: "Oui" and
  // "." took 1 and 2, which leaves t3 for "Non".
  enregistrerlisteseg(g, e, {{}, {" ", "Oui", " ", "."}, {}, {" ", "Non"}});
  EXPECT_EQ(ids(segments()), (std::vector<std::string>{"bovary-s1", "bovary-s2"}));
  EXPECT_EQ(segments()[1].tokens[0], (Token{{"orth", "Non"}, {"id", "bovary-t3"}, {"esp", " "}}));
  EXPECT_EQ(e.nbs, 2u);
  EXPECT_EQ(e.nbseg, 2u);
  texte(" \n\t ");  // spacing only: one empty sentence, nothing recorded
  EXPECT_EQ(e.nbseg, 2u);
  EXPECT_EQ(e.nbs, 2u);
}

TEST_F(DocumentTest, TaggedSegmentGivenByRawText) {
  enregistrerlistetoken(g, e, {}, "Le chat dort.", "p3", {});
  // Blank text still makes a segment when internal segmentation is off: it keeps its id and
  // dependencies, with no tokens and zero lengths.
  enregistrerlistetoken(g, e, {}, "  ", "p4", {{{"subj"}, {"t1", "t2"}}});
  std::vector<cellsegment> s = segments();
  ASSERT_EQ(s.size(), 2u);
  EXPECT_EQ(s[0].id, "p3");
  // Length counts tokens here, 4, whereas texte gives 8 for the same sentence because it counts
  // the spacing entries too.
  EXPECT_EQ(s[0].length, 4u);
  EXPECT_EQ(s[0].nbCar, 11u);
  EXPECT_EQ(s[1].id, "p4");
  EXPECT_TRUE(s[1].tokens.empty());
  EXPECT_EQ(s[1].nbCar, 0u);
  EXPECT_EQ(s[1].length, 0u);
  EXPECT_EQ(s[1].deps, (listedepend{{{"subj"}, {"t1", "t2"}}}));
  EXPECT_EQ(e.nbs, 0u);  // the tagged readers count ids themselves
}

TEST_F(DocumentTest, TaggedSegmentGivenByTokens) {
  e.nbocc = 3;  // advanced by the reader, one per token
  // The literal is split after \xA7 because the following "a" is a hexadecimal digit and would be
  // read as part of the escape.
  listetoken ts{Token{{"orth", "Oui"}, {"id", "w1"}}, Token{{"tag", "<b>"}}, Token{{"orth", "\xC3\xA7" "a"}}};
  enregistrerlistetoken(g, e, ts, "ignored text", "u7", {{{"obj"}, {"w1"}}});
  std::vector<cellsegment> s = segments();
  ASSERT_EQ(s.size(), 1u);
  EXPECT_EQ(s[0].tokens, ts);
  EXPECT_EQ(s[0].length, 3u);  // markup tokens count
  // "Oui" gives 3 and "ça" gives 2, counted in characters although the latter takes three bytes.
  // The markup token adds nothing here and gets no type reference either.
  EXPECT_EQ(s[0].nbCar, 5u);
  EXPECT_EQ(s[0].tokenRefs.size(), 2u);
  // A given token list leaves e.nbocc alone, so the position is the count the reader had reached.
  EXPECT_EQ(s[0].cumulPos, 3u);
  EXPECT_EQ(s[0].deps, (listedepend{{{"obj"}, {"w1"}}}));
  EXPECT_EQ(e.nbocc, 3u);
}

TEST_F(DocumentTest, InternalSegmentationOfRawText) {
  // Each piece takes the given id plus a suffix starting at -1. "A b." has three forms, each with
  // its spacing entry, hence the length of 6.
  e.segmentationinterne = true;
  enregistrerlistetoken(g, e, {}, "A b. C d.", "p3", {});
  enregistrerlistetoken(g, e, {}, "", "p4", {});  // nothing, no number spent
  std::vector<cellsegment> s = segments();
  EXPECT_EQ(ids(s), (std::vector<std::string>{"p3-1", "p3-2"}));
  for (const cellsegment& x : s) EXPECT_EQ(x.length, 6u);
  EXPECT_EQ(s[1].num, 2u);
  EXPECT_EQ(e.nbs, 0u);
  EXPECT_EQ(e.nbseg, 2u);
  // With dependencies a segment is never cut.
  enregistrerlistetoken(g, e, {}, "A b. C d.", "p5", {{{"r"}, {"x"}}});
  EXPECT_EQ(segments().back().id, "p5");
}

TEST_F(DocumentTest, InternalSegmentationOfATokenList) {
  e.segmentationinterne = true;
  listetoken ts{mot("Oui"), mot("!"), mot("!"), mot("Non")};
  // The list is cut after each end mark, so the second "!" forms a piece by itself: {Oui !}, {!},
  // {Non}. frontliste detaches just the first piece and hands back the rest.
  EXPECT_EQ(listetoken_listelistetoken(e, ts).size(), 3u);
  auto [premier, reste] = frontliste(e, ts);
  EXPECT_EQ(formes(premier), (Formes{"Oui", "!"}));
  EXPECT_EQ(formes(reste), (Formes{"!", "Non"}));
  // Set by hand in place of a reader, since recording given tokens does not count them.
  e.nbocc = 4;
  enregistrerlistetoken(g, e, ts, "", "u1", {});
  // Without an end mark the list stays whole, yet its id still takes the -1 suffix.
  enregistrerlistetoken(g, e, {mot("Sans"), mot("fin")}, "", "u2", {});
  std::vector<cellsegment> s = segments();
  EXPECT_EQ(ids(s), (std::vector<std::string>{"u1-1", "u1-2", "u1-3", "u2-1"}));
  EXPECT_EQ(formes(s[0].tokens), (Formes{"Oui", "!"}));
  EXPECT_EQ(formes(s[1].tokens), (Formes{"!"}));
  EXPECT_EQ(formes(s[2].tokens), (Formes{"Non"}));
  EXPECT_EQ(s[0].length, 2u);
  // Word mode: every piece stands at the reader's count for the whole segment.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(s[i].cumulPos, 4u);
  EXPECT_EQ(e.nbcar, 3u + 1 + 1 + 3 + 4 + 3);
}

TEST_F(DocumentTest, CharacterModePositionsAddUp) {
  e.longueurencar = 1;
  e.segmentationinterne = true;
  // Two sentences of 11 and 7 characters; the token list below adds pieces of 4 and 3. The
  // positions therefore run 11, 18, 22, 25, each including its own segment.
  texte("Le chat dort. Il r\xC3\xAAve.");
  enregistrerlistetoken(g, e, {mot("Oui"), mot("!"), mot("Non")}, "", "u", {});
  std::vector<std::uint32_t> pos;
  std::uint32_t somme = 0;
  for (const cellsegment& x : segments()) {
    somme += x.nbCar;
    EXPECT_EQ(x.cumulPos, somme) << x.id;
  }
  EXPECT_EQ(nbcarounbocc(e), somme);
  EXPECT_EQ(somme, 11u + 7 + 4 + 3);
  // Both counts are kept whatever the mode, so changing the flag merely selects which one is
  // returned.
  e.longueurencar = 0;
  EXPECT_EQ(nbcarounbocc(e), e.nbocc);
}

TEST_F(DocumentTest, PreAlignmentMarkGoesToTheNextSegmentOnly) {
  texte("Un.");
  e.marquepreal = true;  // set by the markup reader before the next segment
  e.segmentationinterne = true;
  // The pending mark is spent on p-1, segment 2; p-2 and "Quatre." follow as segments 3 and 4
  // without one.
  enregistrerlistetoken(g, e, {}, "Deux. Trois.", "p", {});
  texte("Quatre.");
  // A tagged word "<p/>" marks the segment it is recorded in.
  assertbalisespreal(e, "p");
  // Internal segmentation is still on, but the dependency keeps this segment whole, so its id
  // stays "q" and its number is 5.
  enregistrerlistetoken(g, e, {mot("Cinq"), mot("<P/>")}, "", "q", {{{"r"}, {}}});
  EXPECT_FALSE(e.marquepreal);
  std::vector<std::string> marques;
  for (auto r = e.treesegpreal->first(); r; r = e.treesegpreal->next())
    marques.push_back(e.treesegpreal->current()->first + " " + seg().read<cellsegment>(*r).id);
  EXPECT_EQ(marques, (std::vector<std::string>{"00000002 p-1", "00000005 q"}));
}

TEST_F(DocumentTest, LongIdsSharingTheirKeyLengthAreFoundApart) {
  const std::string base(40, 'i');
  enregistrerlistetoken(g, e, {mot("a")}, "", base + "-1", {});
  enregistrerlistetoken(g, e, {mot("b")}, "", base + "-2", {});
  enregistrerlistetoken(g, e, {mot("c")}, "", base, {});
  // The three ids agree on their first 40 characters, and each must keep an index entry of its
  // own. The lookup takes the store as well as the index, so that full ids can be told apart.
  EXPECT_EQ(e.treesegid->size(), 3u);
  for (std::uint32_t n = 1; n <= 3; ++n) {
    std::string id = n == 3 ? base : base + "-" + std::to_string(n);
    auto r = chercheSegmentId(seg(), *e.treesegid, id);
    ASSERT_TRUE(r) << id;
    EXPECT_EQ(seg().read<cellsegment>(*r).num, n);
  }
  // An id that differs from recorded ones only at its end finds nothing, rather than a neighbour
  // with the same beginning.
  EXPECT_FALSE(chercheSegmentId(seg(), *e.treesegid, base + "-3"));
  EXPECT_EQ(seg().read<cellsegment>(*chercheSegmentNum(*e.treesegnum, 2)).id, base + "-2");
}

TEST_F(DocumentTest, TokenCountsOfALongSegmentDoNotWrap) {
  // 70000 exceeds 65535: a 16-bit count would come back as 4464, and the 140000 characters as
  // 8928.
  listetoken ts(70000, mot("ab"));
  enregistrerlistetoken(g, e, ts, "", "long", {});
  cellsegment s = segments().front();
  EXPECT_EQ(s.length, 70000u);
  EXPECT_EQ(s.nbCar, 140000u);
  EXPECT_EQ(listetoken_nbtoknbcar(ts).nbTok, 70000u);
}

TEST_F(DocumentTest, BitextPositions) {
  Textes textes = nouveauxTextes();
  // With neither side's occurrence count set there is no position to give, and the result is
  // empty.
  EXPECT_FALSE(nbcarounbocc12(textes, e));
  e.nbocc1 = 3;
  e.nbocc2 = 5;
  textes[0].nbcar = 30;
  textes[1].nbcar = 50;
  EXPECT_EQ(nbcarounbocc12(textes, e), (std::pair<std::uint32_t, std::uint32_t>{3, 5}));
  // Occurrence counts come from e, character counts from the two texts; the flag chooses the
  // source for both sides at once.
  e.longueurencar = 1;
  EXPECT_EQ(nbcarounbocc12(textes, e), (std::pair<std::uint32_t, std::uint32_t>{30, 50}));
}

}  // namespace
}  // namespace brivel
