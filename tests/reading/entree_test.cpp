// The character input, the markup pass and the tag syntax.

#include "reading_fixture.h"

namespace brivel::test {
namespace {

class EntreeTest : public LectureTest {
 protected:
  // The text becomes the current input, read through an emptied buffer.
  void entree(std::string texte, std::string codage = "UTF-8") {
    g.io.setKeyboardText(std::move(texte));
    g.io.selectKeyboard();
    e.codage = std::move(codage);
    e.tampon.emplace();
  }
};

TEST_F(EntreeTest, DecodingDropsEveryCrAndEndsTheLastLine) {
  struct Cas {
    std::string codage, octets, texte;
  };
  const std::vector<Cas> cas = {
      {"UTF-8", "", ""},
      {"UTF-8", "a\r\nb", "a\nb\n"},
      {"UTF-8", "a\rb\n\r\n", "ab\n\n"},
      {"UTF-8", "\xEF\xBB\xBFx", "x\n"},
      {"ISO-Latin-1", "caf\xE9\r\n", "caf\xC3\xA9\n"},
      {"UTF-16", std::string("\xFF\xFE" "a\0\r\0\n\0", 8), "a\n"},
      {"UTF-16", std::string("\xFE\xFF\0a\0\r\0\n\0b", 10), "a\nb\n"},
  };
  for (const Cas& k : cas) EXPECT_EQ(decoderEntree(k.codage, k.octets), k.texte) << k.codage << " " << k.octets;
  EXPECT_FALSE(decoderEntree("latin1", "a"));
}

TEST_F(EntreeTest, UnknownEncodingReadsNothingAndSaysSo) {
  entree("abc\n", "utf8");
  EXPECT_FALSE(voirnchar(g, e, 1));
  EXPECT_FALSE(lirejusqua(g, e, "\n"));
  EXPECT_NE(journal().find("Lecture impossible : encodage inconnu \"utf8\"\n"), std::string::npos);
}

TEST_F(EntreeTest, PeekTakeAndReadUpToADelimiter) {
  entree("Le\tDET\tle\nchat\tNOM\tchat\n.\tsent\t.\nrest");
  EXPECT_EQ(voirnchar(g, e, 2), "Le");
  EXPECT_EQ(voirnchar(g, e, 2), "Le");  // a peek consumes nothing
  EXPECT_TRUE(lirenchar(g, e, 3));
  EXPECT_EQ(lirejusqua(g, e, ""), "");  // an empty delimiter matches at once
  // Compared without regard to case; the text is given as read.
  EXPECT_EQ(lirejusqua(g, e, "\tSENT\t"), "DET\tle\nchat\tNOM\tchat\n.");
  EXPECT_EQ(lirejusqua(g, e, "\n"), ".");
  EXPECT_FALSE(finentree(g, e));
  EXPECT_FALSE(voirnchar(g, e, 6));
  EXPECT_FALSE(lirenchar(g, e, 6));
  EXPECT_EQ(voirnchar(g, e, 5), "rest\n");
  // No delimiter before the end: fails, the rest is consumed and kept in lu.
  EXPECT_FALSE(lirejusqua(g, e, ">"));
  EXPECT_EQ(e.lu, "rest\n");
  EXPECT_TRUE(finentree(g, e));
  EXPECT_FALSE(lirejusqua(g, e, ">"));
  EXPECT_EQ(e.lu, "");
}

TEST_F(EntreeTest, DelimiterSearchHandlesPartialMatches) {
  entree("aaXaab<<B>x");
  EXPECT_EQ(lirejusqua(g, e, "AAB"), "aaX");
  EXPECT_EQ(lirejusqua(g, e, "<b>"), "<");
  EXPECT_EQ(lirejusqua(g, e, "x\n"), "");
  EXPECT_TRUE(finentree(g, e));
  // Both cases of the first byte are candidates, in text order.
  entree("aAaAAbz\tSent\tq");
  EXPECT_EQ(lirejusqua(g, e, "aab"), "aAa");
  EXPECT_EQ(lirejusqua(g, e, "\tsent\t"), "z");
  EXPECT_EQ(lirejusqua(g, e, "Q"), "");
}

// A long input is given back to the system as it is read: every piece read
// after that is still the text that stood there, up to the last.
TEST_F(EntreeTest, ALongInputReadsWholeWhileWhatIsReadIsGivenBack) {
  std::string texte;
  std::size_t n = 0;
  for (; texte.size() < (std::size_t{14} << 20); ++n)
    texte += "<w id=\"" + std::to_string(n) + "\">mot" + std::to_string(n + 1) + "</w>\n";
  entree(texte);
  for (std::size_t i = 0; i < n; ++i) {
    const std::string attendu = "w id=\"" + std::to_string(i) + "\"";
    ASSERT_EQ(lirejusquaVue(g, e, "<"), i == 0 ? "" : "\n") << i;
    ASSERT_EQ(lirejusquaVue(g, e, ">"), attendu) << i;
    ASSERT_EQ(lirejusquaVue(g, e, "<"), "mot" + std::to_string(i + 1)) << i;
    ASSERT_EQ(lirejusquaVue(g, e, ">"), "/w") << i;
  }
  EXPECT_GT(e.tampon->rendu, std::size_t{8} << 20);
  EXPECT_FALSE(lirejusquaVue(g, e, "<"));
  EXPECT_EQ(e.lu, "\n");
}

bool garderBalise(EtatFondation&, EtatLecture& etat, const std::string& element, const std::string& attributs) {
  etat.listefeature->push_back(element + "|" + attributs + "|" + etat.text.value_or("-"));
  return element != "stop";
}

TEST_F(EntreeTest, MarkupPassHandsOverTextAndTags) {
  struct Cas {
    EtapeTexte etape;
    std::string entree;
    listechaine vus;
  };
  const std::vector<Cas> cas = {
      // Blank text between tags leaves the pending text unchanged; text
      // after the last tag and a final "<" without ">" are not handed over.
      {EtapeTexte::simple, "<S ID=\"a1\"> Hello \n</S>\n \t<BR/>tail<unfinished",
       {"s|ID=\"a1\"|-", "/s||Hello", "br||Hello"}},
      {EtapeTexte::cumul, "a<x> b <y>", {"x||a", "y||ab"}},
      {EtapeTexte::chomp, "one\n\n<x>", {"x||one"}},
      // A handler that fails ends the reading.
      {EtapeTexte::simple, "<a><stop><b>", {"a||-", "stop||-"}},
  };
  for (const Cas& k : cas) {
    SCOPED_TRACE(k.entree);
    e = EtatLecture{};
    e.listefeature.emplace();
    entree(k.entree);
    lireBalises(g, e, k.etape, garderBalise);
    EXPECT_EQ(*e.listefeature, k.vus);
  }
}

TEST_F(EntreeTest, PreAlignmentMarkIsSetOnceForListedElements) {
  e.listeeltpreal = listechaine{"p", "div"};
  assertmarquepreal(e, "/p");
  EXPECT_FALSE(e.marquepreal);
  assertmarquepreal(e, "P");
  EXPECT_FALSE(e.marquepreal);
  assertmarquepreal(e, "p");
  assertmarquepreal(e, "div");
  EXPECT_TRUE(e.marquepreal);
}

TEST_F(EntreeTest, TextStepsAndChomp) {
  traitertexte(e, " \t\n");
  EXPECT_FALSE(e.text);
  traitertexte(e, "  a b \n");
  EXPECT_EQ(e.text, "a b");
  traitertexte(e, "c");
  EXPECT_EQ(e.text, "c");
  traitertextecumul(e, " d ");
  EXPECT_EQ(e.text, "cd");
  EXPECT_EQ(chomp("a\n"), "a");
  EXPECT_EQ(chomp("a\n\n"), "a\n");
  EXPECT_EQ(chomp("a"), "a");
  EXPECT_EQ(chomp(""), "");
}

TEST_F(EntreeTest, FormatDispatch) {
  for (std::string f : {"TXT", "bitxt", "dat", ""}) {
    SCOPED_TRACE(f);
    entree("One. Two.\n");
    g.treedbentities.emplace();
    lire(g, e, f);
    EXPECT_EQ(e.tampon->pos, 0u);    // nothing read
    EXPECT_FALSE(g.treedbentities);  // the final steps ran
  }
  EXPECT_EQ(journal().find("Lecture impossible"), std::string::npos);
  // Every format keyword has its entry, in the order they are tried.
  std::vector<std::string> noms;
  for (const FormatLecture& f : formatsLecture()) noms.emplace_back(f.nom);
  EXPECT_EQ(noms, (std::vector<std::string>{"txt", "ttg", "txs", "ces", "xip", "cesalign", "xml", "tmx", "html"}));
  // lirefichier needs a format, and leaves no buffer behind.
  e.formatfile.reset();
  EXPECT_FALSE(lirefichier(g, e));
  e.formatfile = "bitxt";
  EXPECT_TRUE(lirefichier(g, e));
  EXPECT_FALSE(e.tampon);
}

TEST(Balises, TagContentSplitsAtTheFirstBlank) {
  struct Cas {
    std::string contenu, element, attributs;
  };
  for (const Cas& k : std::vector<Cas>{{"S ID=\"a1\"", "s", "ID=\"a1\""},
                                       {"/S", "/s", ""},
                                       {"BR/", "br", ""},
                                       {"tok lemma=\"x\"/", "tok", "lemma=\"x\"/"},
                                       {"", "", ""},
                                       {"!-- note --", "!--", "note --"},
                                       {"a\tb", "a\tb", ""}}) {
    EltAttributs r = contenu_eltattributs(k.contenu);
    EXPECT_EQ(r.element, k.element) << k.contenu;
    EXPECT_EQ(r.attributs, k.attributs) << k.contenu;
  }
}

TEST(Balises, AttributeLists) {
  using Items = std::vector<std::vector<std::string>>;
  struct Cas {
    std::string texte;
    Items items;
  };
  for (const Cas& k : std::vector<Cas>{
           {" id=\"t1\" Lemma=\"chat\" ", {{"id", "t1"}, {"lemma", "chat"}}},
           {"a=\"1\" selected", {{"a", "1"}, {" selected"}}},
           {"selected a=\"1\"", {{"selected", "true"}, {"a", "1"}}},
           {"a=\"1\"/", {{"a", "1"}, {"/"}}},
           {"a=1 b=\"2\"", {{"a", "2"}}},
           {"a='1' b", {{"a='1'", "true"}, {" b"}}},
           {"", {}},
       }) {
    EXPECT_EQ(attribut_listeattrval(k.texte).items(), k.items) << k.texte;
  }
}

}  // namespace
}  // namespace brivel::test
