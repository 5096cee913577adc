// The readers of annotated documents (txs, ces, xip): segments, tokens with
// their attributes, dependencies, text kept around inline elements,
// entities, malformed tags, and segments left open at the end of a file.

#include <gmock/gmock.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "reading/reading_fixture.h"
#include "readers/annotes.h"
#include "export/segments.h"
#include "readers/balisage.h"
#include "support/run.h"

namespace brivel::test {
namespace {

namespace fs = std::filesystem;
using Items = std::vector<std::vector<std::string>>;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

// Each test puts annotated text into files, has it read, and compares the segments that come back
// with expected items, forms and ids. lire1 covers the one-file case: it writes the file and
// passes its name on to lire, which runs the reader and then fetches the result from the run's
// contents. Checks on the log come after the reading, since journal() has nothing to show for it
// before. The free helpers below turn a segment into values that compare in one line.
class AnnoteTest : public LectureTest {
 protected:
  // The segments read from the given files, sentinels left out.
  std::vector<cellsegment> lire(const listechaine& fichiers, std::string_view format) {
    // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that returns a
    // value. A failed reading is therefore recorded with its log, and the code still goes on to
    // fetch the contents.
    EXPECT_TRUE(lireTexte(fichiers, format)) << journal();
    Contenu c = contenuRun();
    // The run's contents must hold both sentinels: with fewer than two segments this range would
    // end before it begins.
    return {c.segments.begin() + 1, c.segments.end() - 1};
  }
  // The format serves both as the file's extension and as the format name given to the reader.
  std::vector<cellsegment> lire1(std::string_view format, const std::string& texte) {
    ecrireFichier("a.en." + std::string(format), texte);
    return lire({"a.en." + std::string(format)}, format);
  }
};

// at() throws when the token is not there, so a missing token shows as a failed test and not as a
// read past the end.
Items items(const cellsegment& s, std::size_t i) { return s.tokens.at(i).items(); }

// Joins the forms with one blank between them. A full stop that is a token of its own therefore
// shows as "sentence .", which lets the tests see where the text was cut.
std::string texte(const cellsegment& s) {
  std::string out;
  for (const std::string& f : formes(s)) out += (out.empty() ? "" : " ") + f;
  return out;
}

// --- txs -------------------------------------------------------------------------

TEST_F(AnnoteTest, TxsTokensKeepTheirAttributesInOrderWithTheirIds) {
  // The gloss spells U+00E9 in decimal, in hexadecimal and by name, so its expected value is the
  // two UTF-8 bytes C3 A9 three times over.
  auto s = lire1("txs",
                 "<text>\n<s id=\"p1\"><tok id=\"w1\" lemma=\"le\">Le</tok>\n"
                 "  <tok lemma='chat' pos=\"N\">chat</tok></s>\n"
                 "<s><tok lemma=\"&amp;\" gloss=\"caf&#233;&#xE9;&eacute;\">&amp;</tok><tok xml:id=\"a\" id=\"b\">x</tok></s>\n</text>\n");
  ASSERT_EQ(s.size(), 2u);
  EXPECT_EQ(s[0].id, "p1");
  // An id given in the source stays at its place among the attributes, here before lemma.
  EXPECT_EQ(items(s[0], 0), (Items{{"orth", "Le"}, {"id", "w1"}, {"lemma", "le"}}));
  // A made-up id goes last. Its number is the token's rank in the file, not a count of missing
  // ids: w1 spent 1, so this token is t2, and the first token of the next segment is t3.
  EXPECT_EQ(items(s[0], 1), (Items{{"orth", "chat"}, {"lemma", "chat"}, {"pos", "N"}, {"id", "t2"}}));
  // Segments are numbered by rank in the same way: the second one is s2 although the first has its
  // own name, p1.
  EXPECT_EQ(s[1].id, "s2");
  // Entities decoded in forms and values; "id" matched whole, not inside "xml:id".
  EXPECT_EQ(items(s[1], 0),
            (Items{{"orth", "&"}, {"lemma", "&"}, {"gloss", "caf\xC3\xA9\xC3\xA9\xC3\xA9"}, {"id", "t3"}}));
  EXPECT_EQ(items(s[1], 1), (Items{{"orth", "x"}, {"xml:id", "a"}, {"id", "b"}}));
  const std::string j = journal();
  EXPECT_THAT(j, HasSubstr("Lecture de la phrase p1\n"));
  // Equal first and last positions mean that the line occurs once. Both searches would also agree
  // on npos if it were absent, so the check above has to come with this one.
  EXPECT_EQ(j.find("Lecture de la phrase p1\n"), j.rfind("Lecture de la phrase p1\n"));
}

// The third token's tag has a bare name, both kinds of quotes and a quote that never closes, all
// in one tag.
TEST_F(AnnoteTest, TxsEmptyTokensAndStrayAttributesDoNotEndTheReading) {
  auto s = lire1("txs",
                 "<s id=\"a\"><tok id=\"x\"/><tok/><tok a=\"1\" junk b='2' c=\"open>Le</tok>"
                 "<tok>petit <b>chat</b></tok></s>\n"
                 "<s id=\"b\"><tok>Encore</tok> <tok>un</tok></s>\n");
  ASSERT_EQ(s.size(), 2u);
  // The empty elements spend their numbers but give no token.
  ASSERT_EQ(s[0].tokens.size(), 2u);
  // The tag ends at its ">" even though the quote of c is still open: c is dropped and Le remains
  // the form. A name without a value reads as "true". The two empty elements before it took 1 and
  // 2, hence t3.
  EXPECT_EQ(items(s[0], 0), (Items{{"orth", "Le"}, {"a", "1"}, {"junk", "true"}, {"b", "2"}, {"id", "t3"}}));
  // Inline markup inside a token leaves its text whole.
  EXPECT_EQ(items(s[0], 1), (Items{{"orth", "petit chat"}, {"id", "t4"}}));
  // The open quote in the first segment must not swallow the segment after it.
  EXPECT_EQ(texte(s[1]), "Encore un");
}

TEST_F(AnnoteTest, TxsTextOutsideTokenElementsBecomesTokensInPlace) {
  // Text that no token element holds is neither lost nor given to the next
  // token as its form.
  auto s = lire1("txs", "<s>Ici <tok>Un</tok> deux <i>trois</i>\n<tok id=\"q\">quatre</tok> fin</s>"
                        "<s>Deux <b>trois</b> quatre.<tok/></s>\n");
  ASSERT_EQ(s.size(), 2u);
  EXPECT_EQ(texte(s[0]), "Ici Un deux trois quatre fin");
  // Loose words draw on the same counter as token elements: Ici is 1, Un 2, deux 3 and trois 4.
  // Then quatre keeps its own id q but still spends 5, which makes fin t6.
  EXPECT_EQ(tag_valeur(s[0].tokens[0], "id"), "t1");
  EXPECT_EQ(tag_valeur(s[0].tokens[1], "id"), "t2");
  EXPECT_EQ(tag_valeur(s[0].tokens[3], "id"), "t4");
  EXPECT_EQ(tag_valeur(s[0].tokens[4], "id"), "q");
  EXPECT_EQ(tag_valeur(s[0].tokens[5], "id"), "t6");
  // A segment without tokens is cut from its whole text.
  EXPECT_EQ(texte(s[1]), "Deux trois quatre .");
}

// --- ces -------------------------------------------------------------------------

TEST_F(AnnoteTest, CesTokensFromTheirPartsAndSegmentsFromPlainText) {
  // The segments cover tokens built from parts, a token of bare text, plain sentences, inline
  // markup and a segment without its closing tag.
  auto s = lire1("ces",
                 "<?xml version=\"1.0\"?>\n<cesAna>\n<chunkList>\n<chunk>\n"
                 "<s><tok><orth>chiens</orth><base>chien</base><ctag>N</ctag><msd>Ncmp</msd></tok>\n"
                 "<tok id='w2'>\n <orth>&amp;</orth>\n <lex><base>et</base><ctag>C</ctag></lex>\n</tok>"
                 "<tok type=\"PUNCT\">.</tok></s>\n"
                 "<s id=\"x\">Plain sentence.</s>\n"
                 "<s>Hello <hi rend=\"b\">big</hi> world</s>\n"
                 "<s>First <!-- a > b --> open\n"
                 "<s>Second.</s>\n</chunk></chunkList></cesAna>\n");
  // There are five opening tags for four closing ones. The ">" in "a > b" must not end the comment
  // early, or what follows it would turn up among the words of the fourth segment.
  ASSERT_EQ(s.size(), 5u);
  EXPECT_EQ(s[0].id, "s1");
  // The id comes right after the form here even when it is made up, whereas txs puts a made-up id
  // last.
  EXPECT_EQ(items(s[0], 0),
            (Items{{"orth", "chiens"}, {"id", "t1"}, {"base", "chien"}, {"ctag", "N"}, {"msd", "Ncmp"}}));
  // A missing part is left out rather than ending the reading; a token
  // without an orth element is its own text.
  EXPECT_EQ(items(s[0], 1), (Items{{"orth", "&"}, {"id", "w2"}, {"base", "et"}, {"ctag", "C"}}));
  // The type attribute leaves no item, unlike in txs, where a token's attributes are kept. The
  // number is 3 because w2 spent 2.
  EXPECT_EQ(items(s[0], 2), (Items{{"orth", "."}, {"id", "t3"}}));
  EXPECT_EQ(s[1].id, "x");
  EXPECT_EQ(texte(s[1]), "Plain sentence .");
  EXPECT_EQ(texte(s[2]), "Hello big world");
  // A segment that the next one opens is recorded first; a comment is no text.
  EXPECT_EQ(texte(s[3]), "First open");
  EXPECT_EQ(texte(s[4]), "Second .");
}

TEST_F(AnnoteTest, CesTextBetweenTokensIsTokensOfItsOwn) {
  auto s = lire1("ces",
                 "<cesAna><s><tok><orth>Un</orth></tok> , <tok>deux</tok> trois</s>\n"
                 "<s> <tok>quatre</tok> </s></cesAna>\n");
  ASSERT_EQ(s.size(), 2u);
  EXPECT_EQ(texte(s[0]), "Un , deux trois");
  // Blanks around a token element are not text to keep, so they give no empty tokens.
  EXPECT_EQ(s[1].tokens.size(), 1u);
}

TEST_F(AnnoteTest, StrayClosingTagsAreLoggedAndSkipped) {
  auto s = lire1("ces",
                 "</s></tok><s>Un deux.</s></s><s><tok id=\"z\"/><tok/><tok><orth>trois</orth></tok></tok>"
                 "<tok><orth/><base>vide</base></tok></s>\n");
  ASSERT_EQ(s.size(), 2u);
  // These three tokens, cut from plain text, spend the numbers 1 to 3. The two empty elements of
  // the next segment spend 4 and 5, so trois is t6 below.
  EXPECT_EQ(texte(s[0]), "Un deux .");
  // Empty token elements, and a token of empty form, give no token.
  EXPECT_EQ(items(s[1], 0), (Items{{"orth", "trois"}, {"id", "t6"}}));
  EXPECT_EQ(s[1].tokens.size(), 1u);
  EXPECT_THAT(journal(), HasSubstr("Balise </s> ignoree : aucun element ouvert\n"));
}

TEST_F(AnnoteTest, PreAlignmentElementsMarkTheSegmentThatFollows) {
  // The second p has an attribute and a line break before its first segment: neither may keep the
  // mark from reaching that segment.
  ecrireFichier("a.en.ces", "<p><s>Un.</s><s>Deux.</s></p>\n<p n=\"2\">\n<s><tok>Trois</tok></s></p>\n");
  ASSERT_TRUE(lireDocument(g, p, e, {"a.en.ces"}, "ces", "UTF-8", ".en", "orth", {"", "", "", "0", ""}, "p"));
  // The keys count the opening sentinel as 0, so Un, Deux and Trois are 1 to 3 and the closing
  // sentinel is 4. Un and Trois each follow a p and are listed, as are both sentinels; Deux starts
  // no p, so 2 is absent.
  EXPECT_EQ(contenuRun().cles3, (std::vector<std::string>{"00000000", "00000001", "00000003", "00000004"}));
}

// --- xip -------------------------------------------------------------------------

// A parsed sentence as the parser writes it: upper-case names, one tag per
// line, attributes on following lines too.
const char* const kPhraseXip =
    "<XIPRESULT>\n<LUNIT>\n"
    "<NODE num=\"0\" tag=\"TOP\">\n"
    "<NODE num=\"1\" tag=\"NOUN\">\n"
    "<FEATURE attribute='NOUN' value=\"+\"/>\n"
    "<TOKEN pos='NOUN'\n start=\"0\">\n"
    "<READING lemma='dog'>\n<FEATURE attribute=\"SG\" value=\"+\"/>\n<FEATURE attribute=\"NOUN\" value=\"+\"/>\n"
    "</READING>\ndog\n</TOKEN>\n</NODE>\n"
    "<NODE num=\"2\" tag=\"VERB\">\n<FEATURE attribute=\"VERB\" value=\"+\"/>\n"
    "<TOKEN pos=\"VERB\">\n<READING lemma=\"bark\">\n</READING>\nbarks\n</TOKEN>\n</NODE>\n"
    "<TOKEN pos=\"PUNCT\">\n<READING lemma=\".\">\n</READING>\n.\n</TOKEN>\n"
    "</NODE>\n"
    "<DEPENDENCY name='DETERM'>\n<FEATURE attribute=\"PRE\" value=\"+\"/>\n"
    "<PARAMETER ind=\"0\" num=\"2\"/>\n<PARAMETER ind=\"1\" num=\"1\"/>\n</DEPENDENCY>\n"
    "<DEPENDENCY name=\"SUBJ\">\n<PARAMETER num=\"2\"/>\n<PARAMETER num=\"1\"/>\n</DEPENDENCY>\n"
    "</LUNIT>\n";

// The first unit has nested nodes, features at two levels and dependencies; the second has none of
// the last two, so anything carried over from the first would show in it.
TEST_F(AnnoteTest, XipUnitGivesTokensWithTheirNodesAndTheDependencies) {
  auto s = lire1("xip", std::string(kPhraseXip) + "<LUNIT>\n<NODE num=\"1\">\n<TOKEN>\n&lt;Hi&gt;\n</TOKEN>\n"
                                                  "<TOKEN>\nthere\n</TOKEN>\n</NODE>\n</LUNIT>\n</XIPRESULT>\n");
  ASSERT_EQ(s.size(), 2u);
  EXPECT_EQ(s[0].id, "s1");
  ASSERT_EQ(s[0].tokens.size(), 3u);
  // A feature met twice is listed once; the reading's features join the node's.
  EXPECT_EQ(items(s[0], 0), (Items{{"orth", "dog"},
                                   {"idNode", "1"},
                                   {"base", "dog"},
                                   {"ctag", "NOUN"},
                                   {"msd", "NOUN SG"},
                                   {"id", "t1"}}));
  // ctag comes from the token's pos and not from the node's tag: the full stop below has PUNCT
  // although its node is tagged TOP. That node has no features of its own, and its msd is kept as
  // an empty item, where ces would leave a missing part out.
  EXPECT_EQ(items(s[0], 1), (Items{{"orth", "barks"},
                                   {"idNode", "2"},
                                   {"base", "bark"},
                                   {"ctag", "VERB"},
                                   {"msd", "VERB"},
                                   {"id", "t2"}}));
  // Nodes nest: after the inner nodes close, the outer node is the token's.
  EXPECT_EQ(items(s[0], 2), (Items{{"orth", "."},
                                   {"idNode", "0"},
                                   {"base", "."},
                                   {"ctag", "PUNCT"},
                                   {"msd", ""},
                                   {"id", "t3"}}));
  // The newest dependency first, each [[name, features], [arguments in order]].
  EXPECT_EQ(s[0].deps, (listedepend{{{"SUBJ"}, {"2", "1"}}, {{"DETERM", "PRE"}, {"2", "1"}}}));
  // Two tokens of one node share its number and features.
  ASSERT_EQ(s[1].tokens.size(), 2u);
  // Entities are decoded once the tags have been found, so the decoded <Hi> is a form and not a
  // tag. The line breaks around it are trimmed.
  EXPECT_EQ(tag_valeur(s[1].tokens[0], "orth"), "<Hi>");
  EXPECT_EQ(tag_valeur(s[1].tokens[1], "idNode"), "1");
  // The dependencies of the first unit must not pass to the next.
  EXPECT_TRUE(s[1].deps.empty());
  // The two lines are matched as one string, so nothing may be logged between them.
  EXPECT_THAT(journal(), HasSubstr("Lecture de la phrase s1\nLecture de la phrase s2\n"));
}

// Tags turn up here with nothing open to receive them, both ahead of the first unit and inside it.
// The tokens have no node around them and must be read all the same.
TEST_F(AnnoteTest, XipStrayTagsAreSkipped) {
  auto s = lire1("xip",
                 "</LUNIT><FEATURE attribute=\"X\"/><PARAMETER num=\"1\"/></DEPENDENCY>\n"
                 "<LUNIT><TOKEN>Un</TOKEN></NODE><FEATURE attribute=\"X\"/><TOKEN>deux</TOKEN></LUNIT>\n"
                 "<LUNIT><TOKEN>trois</TOKEN></LUNIT>\n");
  ASSERT_EQ(s.size(), 2u);
  EXPECT_EQ(texte(s[0]), "Un deux");
  // The feature just before this token has no open node to join, so it must not end up in the
  // token's msd.
  EXPECT_EQ(tag_valeur(s[0].tokens[1], "msd"), "");
  EXPECT_EQ(texte(s[1]), "trois");
}

// --- Several files ---------------------------------------------------------------

// A segment left open at the end of a file whose document element is closed
// is recorded there; nothing of it reaches the next file.
TEST_F(AnnoteTest, SegmentOpenAtEndOfFileIsRecordedWithItsFile) {
  // One format with its two files, then the text and the id expected of the one segment that each
  // file gives.
  struct Cas {
    std::string format, premier, second;
    std::vector<std::string> textes, ids;
  };
  // Each second file begins with the rest of a segment: a closing tag, in txs and xip with a token
  // "faux" before it. If the open segment outlived its file, this rest would be added to it.
  const std::vector<Cas> cas{
      {"txs", "<text><s id=\"a\"><tok>Un</tok><tok>deux</text>",
       "<tok>faux</tok></s><s id=\"b\"><tok>trois</tok></s>", {"Un deux", "trois"}, {"a-a", "b-b"}},
      {"ces", "<text><s id=\"a\">Un <hi>deux</hi> trois</text>", "</s><s id=\"b\">quatre</s>",
       {"Un deux trois", "quatre"}, {"a-a", "b-b"}},
      {"xip",
       "<XIPRESULT><LUNIT><NODE num=\"1\"><TOKEN>Un</TOKEN><DEPENDENCY name=\"R\"><PARAMETER num=\"1\"/>"
       "</XIPRESULT>",
       "<TOKEN>faux</TOKEN></LUNIT><LUNIT><TOKEN>deux</TOKEN></LUNIT>", {"Un", "deux"}, {"a-s1", "b-s2"}},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.format);
    // The run's name carries the format, so the three passes do not share one run.
    nouveauRun("12-0-0-" + c.format);
    reinitialiser(e);
    ecrireFichier("a.en." + c.format, c.premier);
    ecrireFichier("b.en." + c.format, c.second);
    auto s = lire({"a.en." + c.format, "b.en." + c.format}, c.format);
    // Two in all: "faux" neither joins the first segment nor opens one of its own.
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(texte(s[0]), c.textes[0]);
    EXPECT_EQ(texte(s[1]), c.textes[1]);
    // With two files read together, ids are prefixed with the start of the file's name. The xip
    // units have no ids, and their numbers run on across files: the second is b-s2, not b-s1.
    EXPECT_EQ(s[0].id, c.ids[0]);
    EXPECT_EQ(s[1].id, c.ids[1]);
    if (c.format == "xip") {
      // The dependency was still open too when the file ended; it is recorded with the argument
      // read so far.
      EXPECT_EQ(s[0].deps, (listedepend{{{"R"}, {"1"}}}));
    }
    EXPECT_THAT(journal(), HasSubstr("Fin de fichier avant la fin du segment " + c.ids[0] +
                                     " : segment enregistre tel quel\n"));
  }
}

// A document written out as txs or cesAna by the segmented-document export
// reads back with the same segment ids and forms.
TEST_F(AnnoteTest, SegmentedExportsReadBackAlike) {
  ecrireFichier("lighthouse.en.txt", echantillon());
  ASSERT_TRUE(lireTexte({"lighthouse.en.txt"}));
  // Unlike the result of lire, this list keeps its sentinels, which explains the + 2 and the i + 1
  // in the comparisons below.
  const std::vector<cellsegment> lu = contenuRun().segments;
  // Guards against a sample read as next to nothing, for which the comparisons would prove little.
  ASSERT_GT(lu.size(), 10u);
  ASSERT_TRUE(ouvreInFile(g, "_Segment.en.dat", "dbsegment1"));
  for (const std::string format : {"txs", "cesana"}) {
    SCOPED_TRACE(format);
    ASSERT_TRUE(exporterDbSegment(g, "dbsegment1", "doc." + format, format, "UTF-8")) << journal();
  }
  db_ferme(g, "dbsegment1");
  for (const std::string format : {"txs", "ces"}) {
    SCOPED_TRACE(format);
    nouveauRun("12-0-1-" + format);
    // The export calls the format cesana and the reader calls it ces, so the copy also changes the
    // extension, and it adds the language that the other input names carry.
    fs::copy_file(format == "txs" ? "doc.txs" : "doc.cesana", "doc.en." + format);
    const std::vector<cellsegment> relu = lire({"doc.en." + format}, format);
    ASSERT_EQ(relu.size() + 2, lu.size());
    for (std::size_t i = 0; i < relu.size(); ++i) {
      EXPECT_EQ(relu[i].id, lu[i + 1].id);
      EXPECT_EQ(formes(relu[i]), formes(lu[i + 1]));
      // Token ids are compared for txs alone, by the first token of each segment; for ces the
      // check stops at segment ids and forms.
      if (format == "txs") {
        EXPECT_EQ(tag_valeur(relu[i].tokens.at(0), "id"), tag_valeur(lu[i + 1].tokens.at(0), "id"));
      }
    }
  }
}

// --- Attribute lists ---------------------------------------------------------------

TEST(ListeAttributs, PairsOnlyWholeNamesBothQuotes) {
  using P = std::vector<std::pair<std::string, std::string>>;
  // Names are put in lower case and values are left alone. The other kind of quote is plain text
  // inside a value.
  EXPECT_EQ(listeAttributs(" ID=\"t1\" Lemma='l\"x' "), (P{{"id", "t1"}, {"lemma", "l\"x"}}));
  EXPECT_EQ(listeAttributs("a=\"1\" selected"), (P{{"a", "1"}, {"selected", "true"}}));
  // The slash of an empty element belongs to the tag and must not be taken for a name.
  EXPECT_EQ(listeAttributs("a=\"1\"/"), (P{{"a", "1"}}));
  // Blanks around "=" are allowed, a value without a name is dropped, and an unquoted value stops
  // before the closing slash: c is "4", not "4/".
  EXPECT_EQ(listeAttributs("a=1 b = \"2\" =\"3\" c=4/"), (P{{"a", "1"}, {"b", "2"}, {"c", "4"}}));
  // An unclosed quote costs its own pair, not those already read.
  EXPECT_EQ(listeAttributs("a='1' b=\"never closed"), (P{{"a", "1"}}));
  EXPECT_EQ(listeAttributs("\n\txml:id=\"q\"\n"), (P{{"xml:id", "q"}}));
  EXPECT_TRUE(listeAttributs("").empty());
}

// --- Whole runs ------------------------------------------------------------------------

// The sample as cesAna, one token per word, an ampersand in each text.
std::string enCes(const std::string& texteBrut, const std::string& langue) {
  std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<cesAna>\n<chunkList>\n";
  std::size_t debut = 0;
  int n = 0;
  while (debut < texteBrut.size()) {
    std::size_t fin = texteBrut.find_first_of(".?!", debut);
    // Without a further mark, the rest is the last sentence. For "A b. C" the first pass takes up
    // to index 3; the second finds no mark, sets fin to 5, and debut becomes 6, the size, which
    // ends the loop.
    if (fin == std::string::npos) fin = texteBrut.size() - 1;
    std::string phrase = texteBrut.substr(debut, fin + 1 - debut);
    debut = fin + 1;
    std::string mots;
    std::size_t i = 0;
    while (i < phrase.size()) {
      while (i < phrase.size() && (phrase[i] == ' ' || phrase[i] == '\n')) ++i;
      std::size_t j = i;
      while (j < phrase.size() && phrase[j] != ' ' && phrase[j] != '\n') ++j;
      // j equals i when the blanks ran to the end of the sentence and no word is left. Words go in
      // unescaped, so the text given must contain no "&" or "<".
      if (j > i) mots += "<tok><orth>" + phrase.substr(i, j - i) + "</orth><ctag>W</ctag></tok>\n";
      i = j;
    }
    // A piece of blanks alone, such as the line break after the last full stop, gives no segment
    // and spends no number, so the ids have no gaps.
    if (mots.empty()) continue;
    ++n;
    // Both languages get this token in their first sentence. It is escaped here, so the reader has
    // to decode it and the export to escape it again, once.
    if (n == 1) mots = "<tok><orth>R&amp;D</orth></tok>\n" + mots;
    out += "<s id=\"" + langue + std::to_string(n) + "\">\n" + mots + "</s>\n";
  }
  return out + "</chunkList>\n</cesAna>\n";
}

TEST(AnnoteRun, CesPairRunsEndToEnd) {
  ScratchDir dir;
  // The language goes into the ids, which lets the links checked below tell the two sides apart.
  ecrireFichier("a.en.ces", enCes(lireFichier(sourceDir() / "samples" / "lighthouse.en.txt"), "en"));
  ecrireFichier("a.fr.ces", enCes(lireFichier(sourceDir() / "samples" / "lighthouse.fr.txt"), "fr"));
  RunResult r = runBrivel({"a.en.ces", "a.fr.ces", "-export_format", "tmx", "-export_file", "a.tmx"});
  ASSERT_EQ(r.status, 0) << r.out << lireFichier("brivel.log");
  const std::string tmx = lireFichier("a.tmx");
  EXPECT_THAT(tmx, HasSubstr("R&amp;D"));
  // This would appear if the reader kept the entity undecoded and the export escaped its ampersand
  // a second time.
  EXPECT_THAT(tmx, Not(HasSubstr("&amp;amp;")));
  // Without export options the run writes cesAlign and builds the file's name from those of the
  // two inputs.
  RunResult c = runBrivel({"a.en.ces", "a.fr.ces"});
  ASSERT_EQ(c.status, 0) << c.out;
  const std::string ces = lireFichier("a.en-fr.cesalign");
  EXPECT_THAT(ces, HasSubstr("xtargets=\"en1 ; fr1\""));
  EXPECT_THAT(ces, HasSubstr("xtargets=\"en2 ; fr2\""));
}

TEST(AnnoteRun, XipDependenciesShowInTheDump) {
  ScratchDir dir;
  // Three units in one document element (the sentence's own is left out).
  const std::string unite = std::string(kPhraseXip).substr(std::string_view("<XIPRESULT>\n").size());
  std::string xip = "<XIPRESULT>";
  for (int i = 0; i < 3; ++i) xip += unite;
  xip += "</XIPRESULT>\n";
  ecrireFichier("a.en.xip", xip);
  // Both sides get the same text, since the test is about what is stored and not about how it
  // aligns.
  ecrireFichier("a.fr.xip", xip);
  RunResult r = runBrivel({"a.en.xip", "a.fr.xip"});
  ASSERT_EQ(r.status, 0) << r.out << lireFichier("brivel.log");
  fs::path segment;
  // The beginning of the store's name is the run's own, so the file is found by its ending.
  for (const auto& f : fs::directory_iterator("temp"))
    if (f.path().filename().string().ends_with("_Segment.en.dat")) segment = f.path();
  ASSERT_FALSE(segment.empty());
  std::string cmd = shellQuote((binaryDir() / "brivel-dump").string()) + " " + shellQuote(segment.string()) +
                    " > dump.txt 2>&1";
  // Zero means that the dump ended well. Its error output goes to the same file, so both end up in
  // the text searched below.
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  const std::string dump = lireFichier("dump.txt");
  // The same items in the same order as the reader gave in the xip test above, this time read back
  // from the stored file.
  EXPECT_THAT(dump, HasSubstr("[[\"orth\", \"dog\"], [\"idNode\", \"1\"], [\"base\", \"dog\"], [\"ctag\", \"NOUN\"], "
                              "[\"msd\", \"NOUN SG\"], [\"id\", \"t1\"]]"));
  EXPECT_THAT(dump, HasSubstr("[[[\"SUBJ\"], [\"2\", \"1\"]], [[\"DETERM\", \"PRE\"], [\"2\", \"1\"]]])"));
}

// A shared book's xml form (<s id> segments of <w id> tokens) rewritten as
// txs and as cesAna aligns exactly as the xml form does.
std::string remplacer(const std::string& s, std::string_view de, std::string_view par) {
  std::string out;
  out.reserve(s.size() * 2);
  std::size_t p = 0;
  // The search resumes after the match in the source, so text just put in is not searched again.
  // An empty de would never move p forward, and the loop would not end.
  for (std::size_t q; (q = s.find(de, p)) != std::string::npos; p = q + de.size()) {
    out.append(s, p, q - p);
    out += par;
  }
  // Copies what follows the last match, which is the whole text when there was none.
  out.append(s, p);
  return out;
}
// The blank in "<w " keeps other tags whose names begin with w from matching; it also means that a
// w without attributes is not rewritten.
std::string enTxs(const std::string& xml) { return remplacer(remplacer(xml, "<w ", "<tok "), "</w>", "</tok>"); }
std::string enCesAna(const std::string& xml) {
  std::string out;
  out.reserve(xml.size() * 2);
  for (std::size_t p = 0; p < xml.size();) {
    const std::size_t w = xml.find("<w ", p);
    if (w == std::string::npos) {
      out.append(xml, p);
      break;
    }
    // Takes the first ">" as the end of the tag, so the attributes must contain none.
    const std::size_t fin = xml.find('>', w);
    out.append(xml, p, w - p);
    out += "<tok ";
    // Copies the attributes alone: w + 3 skips "<w " and the length stops before ">". In <w
    // id="a"> at 0, fin is 9, so the six characters id="a" are taken.
    out.append(xml, w + 3, fin - w - 3);
    out += "><orth>";
    p = fin + 1;
  }
  // The loop leaves closing tags as they are, so one pass at the end closes both elements.
  return remplacer(out, "</w>", "</orth></tok>");
}

TEST(AnnoteRun, BookAlignsAlikeInItsXmlTxsAndCesForms) {
  const fs::path livres = booksDir();
  ScratchDir dir;
  for (const char* langue : {"en", "fr"}) {
    const std::string xml = lireFichier(livres / ("swann." + std::string(langue) + ".xml"));
    ecrireFichier("swann." + std::string(langue) + ".xml", xml);
    ecrireFichier("swann." + std::string(langue) + ".txs", enTxs(xml));
    ecrireFichier("swann." + std::string(langue) + ".ces", enCesAna(xml));
  }
  std::string attendu;
  // xml has to come first, because its export is the one the others are compared with.
  for (const std::string f : {"xml", "txs", "ces"}) {
    SCOPED_TRACE(f);
    RunResult r = runBrivel({"swann.en." + f, "swann.fr." + f, "-export_file", "out." + f + ".cesalign"});
    ASSERT_EQ(r.status, 0) << r.out;
    const std::string export_ = lireFichier("out." + f + ".cesalign");
    if (attendu.empty()) {
      attendu = export_;
      // Also rules out an empty reference, which would otherwise let the next format take its
      // place unnoticed.
      EXPECT_THAT(attendu, HasSubstr("xtargets=\"1.1 ; 1.1\""));
    } else {
      EXPECT_EQ(export_, attendu);
    }
  }
}

}  // namespace
}  // namespace brivel::test
