// The html reader: tag classes, text chunks cut into segments, and the
// markup between segments kept in the structure store.

#include <filesystem>

#include "foundation/listetoken.h"
#include "reading/reading_fixture.h"
#include "readers/html.h"

namespace brivel::test {
namespace {

namespace fs = std::filesystem;
using Records = std::vector<std::pair<std::string, std::string>>;

class HtmlTest : public LectureTest {
 protected:
  bool lireHtml(const listechaine& fichiers) {
    return lireDocument(g, p, e, fichiers, "html", "UTF-8", ".en", "orth", {"", "s", "", "0", "w"}, "");
  }
  // The test's own tag classes and segmentation rules under ./param.
  void classes(const std::string& fichier) {
    separateur("\\n\\n");
    ecrireFichier("param/param.format.html.txt", fichier);
  }
  // The words of each segment (markup tokens left out), joined by blanks.
  std::vector<std::string> mots() {
    std::vector<std::string> out;
    Contenu c = contenuRun();
    for (std::size_t i = 1; i + 1 < c.segments.size(); ++i) {
      std::string s;
      for (const Token& t : c.segments[i].tokens)
        if (!tag_valeur(t, "orth").empty()) {
          if (!s.empty()) s += ' ';
          s += tag_valeur(t, "orth");
        }
      out.push_back(s);
    }
    return out;
  }
  // The markup tokens of segment i.
  std::vector<std::string> balises(std::size_t i) {
    std::vector<std::string> out;
    const Contenu c = contenuRun();
    for (const Token& t : c.segments[i].tokens)
      if (!tag_valeur(t, "tag").empty()) out.emplace_back(tag_valeur(t, "tag"));
    return out;
  }
  Records structure() {
    Records out;
    store::Store& s = g.stores.openReadOnly("lu_struct", fichierRun("_Structure.en.dat"), store::Place::in_file);
    store::Index& ix = s.openIndex("index1");
    for (auto r = ix.first(); r; r = ix.next()) out.emplace_back(ix.current()->first, s.read<std::string>(*r));
    g.stores.close("lu_struct");
    return out;
  }
};

constexpr const char* kClasses =
    "frontieres\tp div\ninternes\tbr img\nexterieurs\thead script td\nelements\tb\ndefaut\t2\n";

TEST_F(HtmlTest, SampleGivesItsSentencesAndTheMarkupBetweenThem) {
  ecrireFichier("a.en.html",
                "<html><head><title>T</title><script>var a=\"<p>\";</script></head><body><p>Hello <b>big</b> "
                "world.</p><p>Second &amp; last sentence.</p></body></html>\n");
  ASSERT_TRUE(lireHtml({"a.en.html"}));
  EXPECT_EQ(mots(), (std::vector<std::string>{"Hello big world .", "Second & last sentence ."}));
  EXPECT_EQ(balises(1), (std::vector<std::string>{"<b >", "</b >"}));
  // The text reads as the page: the blanks around the inline element are
  // kept (the one before <b> is the markup's, taken by the glued "big").
  EXPECT_EQ(listeToken_concatForme(contenuRun().segments[1].tokens), "Hello big world.");
  EXPECT_EQ(structure(),
            (Records{{"00000001",
                      "<html ><head ><title>T</title><script>var a=\"<p>\";</script></head><body ><p >"},
                     {"00000002", "</p ><p >"},
                     {"00000003", "</p ></body ></html >"}}));
  EXPECT_NE(journal().find("Texte traite : Hello <[0]>big<[1]> world.\n\n"), std::string::npos);
  // The tag classes live for one file only.
  EXPECT_FALSE(g.stores.isOpen(kDbBalises));
}

TEST_F(HtmlTest, ElementClassesNestByWholeNamesAndStrayClosingTagsAreBoundaries) {
  classes(kClasses);
  ecrireFichier("a.en.html",
                "<p>One <b>bold<br>text</b> here.</p></td><br>\n<p>Two <B>x</b>.</p>Last words\n<img src=x>");
  ASSERT_TRUE(lireHtml({"a.en.html"}));
  EXPECT_EQ(mots(), (std::vector<std::string>{"One here .", "Two .", "Last words"}));
  EXPECT_EQ(balises(1), (std::vector<std::string>{"<b >bold<br>text</b>"}));
  EXPECT_EQ(balises(2), (std::vector<std::string>{"<b >x</b>"}));
  EXPECT_EQ(structure(), (Records{{"00000001", "<p >"},
                                  {"00000002", "</p ></td > <br ><p >"},
                                  {"00000003", "</p >"}}));
  // Text that no boundary closes is still the last chunk.
  EXPECT_EQ(balises(3), (std::vector<std::string>{"<img src=x>"}));
}

TEST_F(HtmlTest, DeepNestingIsReadWithoutRecursion) {
  classes(kClasses);
  const int n = 200000;
  std::string texte = "<p>Start here.</p><div>";
  for (int i = 0; i < n; ++i) texte += "<b>";
  texte += "deep";
  for (int i = 0; i < n; ++i) texte += "</b>";
  texte += " after.</div><p>End here.</p>\n";
  ecrireFichier("a.en.html", texte);
  ASSERT_TRUE(lireHtml({"a.en.html"}));
  EXPECT_EQ(mots(), (std::vector<std::string>{"Start here .", "after .", "End here ."}));
}

// An element read whole that never closes holds the rest of the page: what
// was read before it is not the page, which is refused.
TEST_F(HtmlTest, UnclosedElementRefusesThePage) {
  classes(kClasses);
  ecrireFichier("a.en.html", "<p>One here.</p><p>Two here.</p><script>never closed <p>Lost.</p>\n");
  EXPECT_FALSE(lireHtml({"a.en.html"}));
  const std::string log = journal();
  EXPECT_NE(log.find("Fichier malforme : pas de balise fermante pour <script >\n"
                     "Lecture impossible : le fichier a.en.html ne ferme jamais son element <script> ; texte refuse."),
            std::string::npos)
      << log;
}

TEST_F(HtmlTest, MissingOrMalformedClassFileReadsNothingAndLeavesNoStore) {
  separateur("\\n\\n");
  ecrireFichier("a.en.html", "<p>One here.</p><p>Two here.</p>\n");
  EXPECT_FALSE(lireHtml({"a.en.html"}));
  EXPECT_NE(journal().find("impossible d'ouvrir le fichier param.format.html.txt"), std::string::npos);
  EXPECT_FALSE(g.stores.isOpen(kDbBalises));
  int run = 0;
  for (const char* mauvais : {"a\tp\nb\tbr\nc\thead\nd\tb\ne\t5\n", "a\tp\nb\tbr br\tx\nc\thead\nd\tb\ne\t1\n"}) {
    nouveauRun("13-" + std::to_string(++run) + "-0-0");
    ecrireFichier("param/param.format.html.txt", mauvais);
    EXPECT_FALSE(lireHtml({"a.en.html"}));
    EXPECT_FALSE(g.stores.isOpen(kDbBalises));
  }
  nouveauRun("14-0-0-0");
  ecrireFichier("param/param.format.html.txt", kClasses);
  ASSERT_TRUE(lireHtml({"a.en.html"}));
  EXPECT_EQ(mots(), (std::vector<std::string>{"One here .", "Two here ."}));
}

TEST_F(HtmlTest, InlineTagsBetweenSegmentsAreBalancedInEachRecord) {
  classes(kClasses);
  // i, span and u fall in the default class (inline tags). i, opened before
  // the first paragraph and closed before the third, span, closed with it,
  // and u, opened in the fourth sentence and closed in the fifth, are opened
  // again and closed in each piece of markup between segments.
  ecrireFichier("a.en.html",
                "<i><p>One here.</p><span class=\"x\"><br><p>Two here.</p></i><p>Three <i>in</i> here.</p>"
                "<p>Four <u>under.</p><br><p>Five</u> here.</p><br>\n");
  ASSERT_TRUE(lireHtml({"a.en.html"}));
  EXPECT_EQ(mots(),
            (std::vector<std::string>{"One here .", "Two here .", "Three in here .", "Four under .", "Five here ."}));
  EXPECT_EQ(structure(), (Records{{"00000001", " <i > </i><p >"},
                                  {"00000002", "</p > <i > <span class=\"x\"> <br > </span> </i><p >"},
                                  {"00000003", "</p > <i > <span class=\"x\"> </span> </i ><p >"},
                                  {"00000004", "</p ><p >"},
                                  {"00000005", "</p > <u > <br > </u><p >"},
                                  {"00000006", "</p > <br >"}}));
  // Tags inside a segment stay its own markup tokens.
  EXPECT_EQ(balises(3), (std::vector<std::string>{"<i >", "</i >"}));
  const std::string j = journal();
  EXPECT_NE(j.find("Ajout de balises ouvrantes apres le segment 1\n"), std::string::npos) << j;
  EXPECT_NE(j.find("Ajout de balises fermantes avant le segment 2\n"), std::string::npos) << j;
}

TEST(Html, ReBalancingKeepsTheTagsOpenInTheDocument) {
  const auto tag = [](std::string_view t) { return Token{{"tag", t}}; };
  const auto textes = [](const listetoken& l) {
    std::vector<std::string> out;
    for (const Token& t : l) out.emplace_back(tag_valeur(t, "tag"));
    return out;
  };
  struct Cas {
    std::vector<std::string> pile, chunk, sortie, pileApres;
  } cas[] = {
      // Nothing open, nothing left open.
      {{}, {}, {}, {}},
      {{}, {"<br >", "<img src=x/>", "<a name=n/>", "<!-- c -->"}, {"<br >", "<img src=x/>", "<a name=n/>", "<!-- c -->"}, {}},
      // Opened here: closed at the end, kept open in the document.
      {{}, {"<i >", "<span class=x>"}, {"<i >", "<span class=x>", "</span>", "</i>"}, {"<i >", "<span class=x>"}},
      // Open from before: opened again at the front.
      {{"<i >"}, {"<br >"}, {"<i >", "<br >", "</i>"}, {"<i >"}},
      {{"<i >"}, {"</i >"}, {"<i >", "</i >"}, {}},
      // A closing tag closes the tags opened after its own.
      {{"<i >", "<u >"}, {"</i >"}, {"<i >", "<u >", "</u>", "</i >"}, {}},
      // A closing tag that nothing opened is left alone.
      {{"<i >"}, {"</q >"}, {"<i >", "</q >", "</i>"}, {"<i >"}},
      // A whole element is balanced already.
      {{}, {"<b >x</b>"}, {"<b >x</b>"}, {}},
  };
  for (const Cas& c : cas) {
    listetoken pile, chunk;
    for (const std::string& t : c.pile) pile.push_back(tag(t));
    for (const std::string& t : c.chunk) chunk.push_back(tag(t));
    EXPECT_EQ(textes(reequilibrerBalises(pile, chunk)), c.sortie) << ::testing::PrintToString(c.chunk);
    EXPECT_EQ(textes(pile), c.pileApres) << ::testing::PrintToString(c.chunk);
  }
  // Tags never closed: only the newest stay open, so each piece of markup
  // between segments stays bounded.
  listetoken pile, chunk;
  for (int i = 0; i < 100; ++i) chunk.push_back(tag("<font n=" + std::to_string(i) + ">"));
  (void)reequilibrerBalises(pile, chunk);
  ASSERT_EQ(pile.size(), kPileBalisesMax);
  EXPECT_EQ(tag_valeur(pile.front(), "tag"), "<font n=" + std::to_string(100 - kPileBalisesMax) + ">");
  EXPECT_EQ(reequilibrerBalises(pile, {tag("<br >")}).size(), 2 * kPileBalisesMax + 1);
}

TEST(Html, OpeningTagsCountOnlyWholeNames) {
  EXPECT_EQ(compteouvrante("<b", "<b><br><b x=1><b/><big><B>"), 3u);
  EXPECT_EQ(compteouvrante("<b", "<b"), 0u);
  EXPECT_EQ(compteouvrante("<b", ""), 0u);
}

TEST(Html, OnlyAFinalMarkupSegmentJoinsThePreviousOne) {
  std::vector<listechaine> s{{"", "Hello", "", "."}, {" ", "<img >"}};
  groupesegmentsvides(s);
  EXPECT_EQ(s, (std::vector<listechaine>{{"", "Hello", "", ".", " ", "<img >"}}));
  std::vector<listechaine> seul{{" ", "<img >"}};
  groupesegmentsvides(seul);
  EXPECT_EQ(seul.size(), 1u);
  EXPECT_TRUE(segmentvide({}));
  EXPECT_FALSE(segmentvide({"x"}));
  EXPECT_FALSE(segmentvide({"", "<a>", "", "b"}));
}

}  // namespace
}  // namespace brivel::test
