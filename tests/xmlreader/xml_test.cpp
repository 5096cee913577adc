// The xml reader: configured element names, ids, tokens, text kept around
// inline elements, entities, and segments left open at the end of a file.

#include <filesystem>
#include <regex>

#include <gmock/gmock.h>

#include "document/formes.h"
#include "reading/reading_fixture.h"
#include "readers/balisage.h"
#include "readers/xml.h"

namespace brivel::test {
namespace {

namespace fs = std::filesystem;

struct Segment {
  std::string id;
  std::string texte;  // forms joined by one blank
};

// Tests call lireXml first, then segments(), which takes its content from contenuRun for the same
// suffix. By default s elements are segments, w elements are tokens, and an empty id attribute
// name means id.
class XmlTest : public LectureTest {
 protected:
  // Reads files as the xml format with the given options: container tags,
  // segmentation tag, id attribute, internal segmentation, token tag.
  bool lireXml(const listechaine& fichiers, const listechaine& options = {"", "s", "", "0", "w"},
               std::string_view suffixe = ".en") {
    return lireDocument(g, p, e, fichiers, "xml", "UTF-8", suffixe, "orth", options, "");
  }
  std::vector<Segment> segments(std::string_view suffixe = ".en") {
    std::vector<Segment> out;
    Contenu c = contenuRun(suffixe);
    // The first and last entries are not segments of the text: two segments read give four
    // entries. Writing the bound as i + 1 < size avoids the unsigned wrap of size - 1 on an empty
    // list.
    for (std::size_t i = 1; i + 1 < c.segments.size(); ++i) {
      Segment s{c.segments[i].id, {}};
      for (const std::string& f : formes(c.segments[i])) {
        if (!s.texte.empty()) s.texte += ' ';
        s.texte += f;
      }
      out.push_back(std::move(s));
    }
    return out;
  }
};

MATCHER_P2(Seg, id, texte, std::string("segment ") + id + " \"" + texte + "\"") {
  return arg.id == id && arg.texte == texte;
}
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Segment;
// without it a failed match would print raw bytes.
void PrintTo(const Segment& s, std::ostream* os) { *os << s.id << " \"" << s.texte << "\""; }
using ::testing::ElementsAre;

TEST_F(XmlTest, DefaultsTakeIdsFromTheIdAttributeAndKeepTextAroundInlineElements) {
  ecrireFichier("a.en.xml",
                "<?xml version=\"1.0\"?>\n<text>\n<p id=\"1\">\n"
                "<s>Hello <b>big</b> world.</s>\n"
                "<s id='x'>Second &amp; last <i>one</i>, caf&#233; &#xE9;t&eacute;.</s>\n"
                "<s xml:id=\"a\" id=\"b\">Whole<br/>names.</s>\n"
                "</p>\n</text>\n");
  ASSERT_TRUE(lireXml({"a.en.xml"}));
  // The first s has no id and gets s1, from its position. In the third, xml:id is a different name
  // from id, so b is taken. The br element puts no blank between its neighbours, hence Wholenames.
  EXPECT_THAT(segments(), ElementsAre(Seg("s1", "Hello big world ."),
                                      Seg("x", "Second & last one , caf\xC3\xA9 \xC3\xA9t\xC3\xA9 ."),
                                      Seg("b", "Wholenames .")));
  const std::string j = journal();
  EXPECT_NE(j.find("Lecture du segment s1\n"), std::string::npos) << j;
  EXPECT_NE(j.find("Lecture du segment x\n"), std::string::npos);
}

TEST_F(XmlTest, TokenElementsGiveTheTokensAndTheirIds) {
  ecrireFichier("a.en.xml",
                "<text><s id=\"p\"><w id=\"t7\">chat</w>\n  <w>noir</w> <w id='q'>&lt;3</w></s>"
                "<s><w>un</w><w/><w>deux</w></s></text>\n");
  ASSERT_TRUE(lireXml({"a.en.xml"}));
  Contenu c = contenuRun();
  ASSERT_EQ(c.segments.size(), 4u);
  const cellsegment& s = c.segments[1];
  EXPECT_EQ(s.id, "p");
  ASSERT_EQ(s.tokens.size(), 3u);
  EXPECT_EQ(tag_valeur(s.tokens[0], "orth"), "chat");
  EXPECT_EQ(tag_valeur(s.tokens[0], "id"), "t7");
  EXPECT_EQ(tag_valeur(s.tokens[1], "orth"), "noir");
  // This token has no id and gets its position in the segment, t2, though it is the first one
  // without an id.
  EXPECT_EQ(tag_valeur(s.tokens[1], "id"), "t2");
  EXPECT_EQ(tag_valeur(s.tokens[2], "orth"), "<3");
  EXPECT_EQ(tag_valeur(s.tokens[2], "id"), "q");
  // A token element without text gives no token.
  EXPECT_EQ(formes(c.segments[2]), (std::vector<std::string>{"un", "deux"}));
  EXPECT_EQ(c.segments[2].id, "s2");
}

TEST_F(XmlTest, TextBetweenTokenElementsIsTokenisedInPlace) {
  ecrireFichier("a.en.xml",
                "<text><s id=\"1\"><w>a</w> , <w>b</w></s>\n"
                "<s id=\"2\">Before <w>x</w> <i>mid</i> dle <w>y</w> after &amp; more.</s>\n"
                "<s id=\"3\">\n  <w>p</w>\n  \n <w>q</w>\n</s>\n"
                "<s id=\"4\"><w/> lone <w></w></s></text>\n");
  ASSERT_TRUE(lireXml({"a.en.xml"}));
  // White space between token elements adds nothing; a segment whose token
  // elements are all empty keeps its text.
  EXPECT_THAT(segments(), ElementsAre(Seg("1", "a , b"), Seg("2", "Before x mid dle y after & more ."),
                                      Seg("3", "p q"), Seg("4", "lone")));
  Contenu c = contenuRun();
  const cellsegment& s = c.segments[1];
  ASSERT_EQ(s.tokens.size(), 3u);
  // The text's token is numbered in reading order among the token elements,
  // with the spacing of text-made tokens.
  EXPECT_EQ(s.tokens[1].items(), (std::vector<std::vector<std::string>>{{"orth", ","}, {"id", "t2"}, {"esp", " "}}));
  EXPECT_EQ(tag_valeur(s.tokens[2], "id"), "t3");
  // Before, x, mid, dle, y, after, &, more and the full stop: text and w elements share one list,
  // and the i element adds no token of its own.
  EXPECT_EQ(c.segments[2].tokens.size(), 9u);
}

TEST_F(XmlTest, TextBetweenTokenElementsTakesPartInInternalSegmentation) {
  // The stop that ends y-1 comes from the loose text between two w elements, so the cut must see
  // both kinds of token in one sequence.
  ecrireFichier("a.en.xml", "<text><s id=\"y\"><w>Tok</w> one. <w>Tok</w> two</s></text>\n");
  ASSERT_TRUE(lireXml({"a.en.xml"}, {"", "s", "", "1", "w"}));
  EXPECT_THAT(segments(), ElementsAre(Seg("y-1", "Tok one ."), Seg("y-2", "Tok two")));
}

TEST_F(XmlTest, ContainerSegmentationTagAndIdAttributeAreConfigurable) {
  // Only seg elements inside body count, so out, after and the s element are dropped. N='a2'
  // answers to the option n: attribute names match in either case.
  ecrireFichier("a.en.xml",
                "<doc><seg n=\"out\">Outside one.</seg>\n<body>\n"
                "<seg id=\"zz\" n=\"a1\">First one.</seg>\n<s id=\"no\">Not a segment.</s>\n"
                "<seg N='a2'>Second one.</seg>\n</body>\n<seg n=\"after\">After.</seg></doc>\n");
  ASSERT_TRUE(lireXml({"a.en.xml"}, {"body", "seg", "n", "0", ""}));
  EXPECT_THAT(segments(), ElementsAre(Seg("a1", "First one ."), Seg("a2", "Second one .")));
}

TEST_F(XmlTest, InternalSegmentationCutsEachSegmentIntoNumberedSentences) {
  // In y the stop is a w element of its own and still closes the sentence; the last sentence of y
  // has no stop and ends with its segment.
  ecrireFichier("a.en.xml",
                "<text><s id=\"x\">One sentence. Two <b>more</b> words.</s>"
                "<s id=\"y\"><w>Tok</w><w>one</w><w>.</w><w>Tok</w><w>two</w></s></text>\n");
  ASSERT_TRUE(lireXml({"a.en.xml"}, {"", "s", "", "1", "w"}));
  EXPECT_THAT(segments(), ElementsAre(Seg("x-1", "One sentence ."), Seg("x-2", "Two more words ."),
                                      Seg("y-1", "Tok one ."), Seg("y-2", "Tok two")));
}

TEST_F(XmlTest, ContainerTextIsCutBySentenceRulesWhenNoElementIsConfigured) {
  // The white space between the two hr elements makes no segment and uses up no number, so the
  // last text is s3.
  ecrireFichier("a.en.xml", "<doc>Ignored here.<body>First one. Second one.<hr/>  \n<hr/>Third.</body>Out.</doc>\n");
  ASSERT_TRUE(lireXml({"a.en.xml"}, {"body", "", "", "0", ""}));
  EXPECT_THAT(segments(), ElementsAre(Seg("s1", "First one ."), Seg("s2", "Second one ."), Seg("s3", "Third .")));
}

TEST_F(XmlTest, ContainerTextRunsOnAcrossInlineElementsAndBreaksAtBlockLines) {
  // The title has no final stop, yet it does not join the next paragraph, which starts on a new
  // line. The second body is still open when doc closes, and its text is kept as s5.
  ecrireFichier("a.en.xml",
                "<doc>Out.<body>\n<p>Hello <b>big</b> world. Second <i>one</i>, caf&#233;.</p>\n"
                "  <head>A title</head>\n<p>Last &amp; <em>final</em> words</p></body>Tail.\n"
                "<body>Open <b>to</b> the end</doc>");
  ASSERT_TRUE(lireXml({"a.en.xml"}, {"body", "", "", "0", ""}));
  EXPECT_THAT(segments(), ElementsAre(Seg("s1", "Hello big world ."), Seg("s2", "Second one , caf\xC3\xA9 ."),
                                      Seg("s3", "A title"), Seg("s4", "Last & final words"),
                                      Seg("s5", "Open to the end")));
}

TEST_F(XmlTest, TextBetweenNestedContainersIsInsideTheOuterOne) {
  // Closing a div leads back into body, not out of it: the text between and after the div elements
  // is still read, and only Out. and After. are lost. The numbers run on through both levels.
  ecrireFichier("a.en.xml",
                "<doc>Out.<body>Intro <b>here</b>.<div>Inside <i>one</i>.</div>Between <b>two</b>."
                "<div>Inside two.</div>Last.</body>After.</doc>\n");
  ASSERT_TRUE(lireXml({"a.en.xml"}, {"body div", "", "", "0", ""}));
  EXPECT_THAT(segments(), ElementsAre(Seg("s1", "Intro here ."), Seg("s2", "Inside one ."), Seg("s3", "Between two ."),
                                      Seg("s4", "Inside two ."), Seg("s5", "Last .")));
}

TEST_F(XmlTest, InternalSegmentationInAContainerKeepsInlineText) {
  ecrireFichier("a.en.xml",
                "<doc><seg n=\"out\">Not read.</seg><body><seg n=\"a\">One <b>big</b> sentence. "
                "Two <i>more</i>.</seg></body></doc>\n");
  ASSERT_TRUE(lireXml({"a.en.xml"}, {"body", "seg", "n", "1", ""}));
  EXPECT_THAT(segments(), ElementsAre(Seg("a-1", "One big sentence ."), Seg("a-2", "Two more .")));
}

TEST_F(XmlTest, SegmentsOpenAtTheEndOfAFileStayInThatFile) {
  // Each file is whole (its document element closed): only the segment or
  // the token is left open.
  ecrireFichier("a.en.xml", "<text><s id=\"a1\">Closed one.</s><s id=\"a2\">Left <b>open</b> here.</text>");
  ecrireFichier("b.en.xml", "<text><s id=\"b1\">Next file.</s><s id=\"b2\"><w>tok</w><w>en</text>");
  ecrireFichier("c.en.xml", "<s>Last file.</s>\n");
  ASSERT_TRUE(lireXml({"a.en.xml", "b.en.xml", "c.en.xml"}));
  // With several files, ids take a prefix from the file name, a- for a.en.xml. Generated numbers
  // do not restart: the only segment of the last file is the fifth of the run, hence c-s5.
  EXPECT_THAT(segments(), ElementsAre(Seg("a-a1", "Closed one ."), Seg("a-a2", "Left open here ."),
                                      Seg("b-b1", "Next file ."), Seg("b-b2", "tok en"), Seg("c-s5", "Last file .")));
  // The open token is the last of its segment, with its own id.
  const Contenu c = contenuRun();
  ASSERT_EQ(c.segments[4].tokens.size(), 2u);
  const std::string idtok(tag_valeur(c.segments[4].tokens[1], "id"));
  // Only the prefix and the letter are fixed here; the number is taken from the result and used
  // again to find the matching log line.
  EXPECT_TRUE(idtok.starts_with("b-t")) << idtok;
  const std::string j = journal();
  EXPECT_NE(j.find("Fin de fichier avant la fin du segment a-a2"), std::string::npos) << j;
  EXPECT_NE(j.find("Fin de fichier avant la fin du token " + idtok + " : token enregistre tel quel\n"),
            std::string::npos)
      << j;
}

TEST_F(XmlTest, AStrayClosingTagEndsTheFile) {
  // No element is open when the third closing s tag arrives. Reading stops there without failing:
  // the two segments before it are kept and lireXml returns true.
  ecrireFichier("a.en.xml", "<s>One here.</s><s>Two here.</s></s><s>Never read.</s>\n");
  ASSERT_TRUE(lireXml({"a.en.xml"}));
  EXPECT_THAT(segments(), ElementsAre(Seg("s1", "One here ."), Seg("s2", "Two here .")));
}

TEST(Balisage, AttributeValuesMatchWholeNamesInBothQuoteStyles) {
  // valeur is nullopt when no attribute qualifies, an unterminated quote included. An empty nom
  // asks for the first attribute whatever its name: n="1" id="2" gives 1. A name inside another
  // attribute's quoted value is not matched, so the id in title is passed over.
  struct Cas {
    std::string attributs, nom;
    std::optional<std::string> valeur;
  } cas[] = {
      {"xml:id=\"a\" id=\"b\"", "id", "b"},   {"xml:id=\"a\"", "id", std::nullopt},
      {"lemid='x' ID = 'y'/", "id", "y"},     {"n=\"1\" id=\"2\"", "", "1"},
      {"selected id=\"3\"", "id", "3"},       {"a=x id=4", "id", "4"},
      {"id=\"unterminated", "id", std::nullopt}, {"", "", std::nullopt},
      {"title=\"id='no'\" id=\"yes\"", "id", "yes"},
  };
  for (const Cas& c : cas) EXPECT_EQ(valeurAttribut(c.attributs, c.nom), c.valeur) << c.attributs;
}

TEST(Balisage, EntitiesAreDecodedWithoutATable) {
  EtatFondation g;
  // One pass only: &amp;lt; becomes &lt; and is not decoded further. What cannot be decoded stays
  // as written: an unknown name, a bare &, and &#xD800;, a surrogate that stands for no character
  // by itself.
  EXPECT_EQ(decoderEntites(g, "a &amp; b &lt;c&gt; &quot;&apos; &#65;&#x42;&#X63; &amp;lt; & x; &bogus; &#xD800;"),
            "a & b <c> \"' ABc &lt; & x; &bogus; &#xD800;");
  EXPECT_TRUE(blank(" \t\n&nbsp;"));
  EXPECT_TRUE(blank(""));
  EXPECT_FALSE(blank("&nbsp;x"));
}

// The two books of the shared corpus: every <s id> is a segment, in order.
TEST_F(XmlTest, SharedBooksGiveOneSegmentPerSentenceElement) {
  const fs::path dossier = booksDir();
  struct Livre {
    std::string fichier, suffixe;
    std::size_t n;
  } livres[] = {{"swann.en.xml", ".en", 495}, {"swann.fr.xml", ".fr", 492}};
  for (const Livre& l : livres) {
    // Kept in a named variable because the regex iterators below point into it.
    const std::string texte = lireFichier(dossier / l.fichier);
    std::vector<std::string> attendus;
    // Matches only s elements whose first attribute is id; the count checked below catches a
    // corpus where that no longer holds.
    const std::regex s("<s id=\"([^\"]*)\"");
    for (auto it = std::sregex_iterator(texte.begin(), texte.end(), s); it != std::sregex_iterator(); ++it)
      attendus.push_back((*it)[1]);
    ASSERT_EQ(attendus.size(), l.n);
    ASSERT_TRUE(lireXml({(dossier / l.fichier).string()}, {"", "s", "", "0", "w"}, l.suffixe));
    Contenu c = contenuRun(l.suffixe);
    // Stops the test before the loop could index past the end; the two extra entries are the first
    // and the last.
    ASSERT_EQ(c.segments.size(), l.n + 2) << l.fichier;
    for (std::size_t i = 0; i < l.n; ++i) {
      EXPECT_EQ(c.segments[i + 1].id, attendus[i]);
      EXPECT_FALSE(c.segments[i + 1].tokens.empty()) << attendus[i];
    }
    // Generated token ids look like t1, so 1.1.1 shows that the id came from the file, in both
    // languages.
    EXPECT_EQ(tag_valeur(c.segments[1].tokens[0], "id"), "1.1.1");
  }
}

}  // namespace
}  // namespace brivel::test
