// Form rules: each case cuts a text with the built-in parameters and checks
// its forms (and, where it matters, the stored spacings).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/entrees.h"
#include "foundation/token.h"
#include "foundation/unicode.h"

namespace brivel {
namespace {

using Formes = std::vector<std::string>;

EtatEntree etatParDefaut() {
  EtatEntree e;
  assertParamSegParDefaut(e);
  return e;
}

// The forms alone (odd elements of the form list).
Formes formes(EtatEntree& e, std::string_view texte) {
  listechaine l = chaine_listeforme(e, texte);
  EXPECT_EQ(l.size() % 2, 0u);
  Formes out;
  for (std::size_t i = 1; i < l.size(); i += 2) out.push_back(l[i]);
  return out;
}

Formes formes(std::string_view texte) {
  EtatEntree e = etatParDefaut();
  return formes(e, texte);
}

// Every character well formed: a one-byte character is ASCII.
bool utf8Valide(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    std::size_t n = utf8CharLength(s, i);
    if (n == 1 && static_cast<unsigned char>(s[i]) >= 0x80) return false;
    i += n;
  }
  return true;
}

struct Cas {
  const char* texte;
  Formes attendu;
};

void verifier(const std::vector<Cas>& cas) {
  for (const Cas& c : cas) EXPECT_EQ(formes(c.texte), c.attendu) << "text: " << c.texte;
}

// The spacing of a form is what stood before it: nothing for a glued form
// (so that the text reads back as it was written), one blank for a run of
// blanks, tabs and line breaks.
TEST(FormRules, SpacingIsWhatPrecededTheForm) {
  EtatEntree e = etatParDefaut();
  EXPECT_EQ(chaine_listeforme(e, "Le chat dort."), (listechaine{"", "Le", " ", "chat", " ", "dort", "", "."}));
  EXPECT_EQ(chaine_listeforme(e, "Saint-Malo, l'homme"),
            (listechaine{"", "Saint", "", "-", "", "Malo", "", ",", " ", "l", "", "'", "", "homme"}));
  // A no-break space belongs to the word after it: nothing is added.
  EXPECT_EQ(chaine_listeforme(e, "5\u00A0000 m"), (listechaine{"", "5", "", "\u00A0000", " ", "m"}));
  // Runs of blanks, tabs and line breaks are one blank.
  EXPECT_EQ(chaine_listeforme(e, "Il a\n\n3,5 kg."),
            (listechaine{"", "Il", " ", "a", " ", "3,5", " ", "kg", "", "."}));
  EXPECT_EQ(chaine_listeforme(e, "a \t b"), (listechaine{"", "a", " ", "b"}));
  EXPECT_EQ(chaine_listeforme(e, "a\n\tb"), (listechaine{"", "a", " ", "b"}));
  EXPECT_EQ(chaine_listeforme(e, "a  b"), (listechaine{"", "a", " ", "b"}));
  // "&nbsp;" entities are spacing, kept as written; the capitalised entity is not.
  EXPECT_EQ(chaine_listeforme(e, "a&nbsp; b"), (listechaine{"", "a", "&nbsp; ", "b"}));
  EXPECT_EQ(chaine_listeforme(e, "a \t&nbsp;&nbsp;\n\nb"), (listechaine{"", "a", " &nbsp;&nbsp; ", "b"}));
  EXPECT_EQ(formes(e, "a&NBSP;b"), (Formes{"a", "&", "NBSP", ";", "b"}));
  // Spacing only, or nothing: no form; trailing spacing dropped; leading
  // spacing is the first form's.
  EXPECT_TRUE(chaine_listeforme(e, "").empty());
  EXPECT_TRUE(chaine_listeforme(e, " \n\t ").empty());
  EXPECT_EQ(chaine_listeforme(e, "  oui \n "), (listechaine{" ", "oui"}));
}

TEST(FormRules, SpacingReaderAgreesWithTheTokenSpacingReader) {
  // The tokeniser reads spacing through byte tables; it must cut exactly
  // where lireEsp does.
  const listechaine espacements[] = {{"\t", " ", "\n"}, {" "}, {}, {" ", "ab", ""}};
  const char* textes[] = {"", " ", "  x", "&nbsp;&nbsp; \tx", "&nbsp", "&NBSP; x", "\n\n\ty", "ab x", "x "};
  for (const listechaine& l : espacements) {
    ParamSegmentation p("\n", {}, {}, l, {});
    for (const char* t : textes)
      EXPECT_EQ(detail::longueurEspacement(p, t), lireEsp(t, l).esp.size()) << t;
  }
}

TEST(FormRules, ReplacenlcharMakesEachRunOneBlank) {
  EXPECT_EQ(replacenlchar(""), "");
  EXPECT_EQ(replacenlchar(" "), " ");
  EXPECT_EQ(replacenlchar("\n\n"), " ");
  EXPECT_EQ(replacenlchar("\r\n"), " ");
  EXPECT_EQ(replacenlchar(" \n\t"), " ");
  EXPECT_EQ(replacenlchar("&nbsp;\n&nbsp;"), "&nbsp; &nbsp;");
}

TEST(FormRules, AbbreviationsAndInitials) {
  verifier({
      {"M. Dupont", {"M.", "Dupont"}},
      {"Mr. Dupont", {"Mr", ".", "Dupont"}},
      {"J. Smith", {"J.", "Smith"}},
      {"etc.", {"etc."}},
      {"ETC.", {"ETC", "."}},
      {"Etc.", {"Etc", "."}},
      {"MRS. X", {"MRS.", "X"}},
      // The acronym rule comes before the abbreviation rule.
      {"cf.p. 3", {"cf.p.", "3"}},
      {"Ph.D.", {"Ph", ".", "D."}},
  });
}

TEST(FormRules, Acronyms) {
  verifier({
      {"U.S.A. et e.g. ou a.b", {"U.S.A.", "et", "e.g.", "ou", "a.b"}},
      {"A.b.", {"A.", "b", "."}},
      {"a.B", {"a", ".", "B"}},
      {"e.g.,", {"e.g.", ","}},
      {"a.b.c.d", {"a.b.c.d"}},
      // A dot not followed by a group ends the acronym after that dot.
      {"a.b..", {"a.b.", "."}},
      {"U.S", {"U.S"}},
  });
}

TEST(FormRules, Numbers) {
  verifier({
      {"12/05/2003", {"12/05/2003"}},
      {"1.000.000", {"1.000.000"}},
      {"3-4", {"3-4"}},
      {"3,5", {"3,5"}},
      {"3.", {"3", "."}},
      {"1.5.", {"1.5", "."}},
      {"-5", {"-", "5"}},
      {"2x", {"2", "x"}},
      {"x2", {"x2"}},
      {"3. 5", {"3", ".", "5"}},
      {"1,,2", {"1", ",", ",", "2"}},
      {"10:30", {"10", ":", "30"}},
  });
}

TEST(FormRules, WordsApostrophesAndPunctuation) {
  verifier({
      {"l'homme", {"l", "'", "homme"}},
      {"l\u2019homme", {"l\u2019homme"}},
      {"T-shirt", {"T", "-", "shirt"}},
      {"a...", {"a", ".", ".", "."}},
      {"\u00e9t\u00e9 \u00c9t\u00e9", {"\u00e9t\u00e9", "\u00c9t\u00e9"}},
      {"\u00abOui\u00bb", {"\u00abOui\u00bb"}},
      {"a{b}~c|", {"a", "{", "b", "}", "~", "c", "|"}},
      {"\u043f\u0440\u0438\u0432\u0435\u0442!", {"\u043f\u0440\u0438\u0432\u0435\u0442", "!"}},
  });
}

TEST(FormRules, NoCharacterIsEverSplit) {
  // Upper-case groups stop before a multi-byte character instead of taking
  // its lead byte (a Latin-1 capital) and leaving its continuation byte.
  verifier({
      {"A.B\u00c9", {"A.B", "\u00c9"}},
      {"\u00c9.U.", {"\u00c9", ".", "U."}},
      {"\u00e9.u.", {"\u00e9.u."}},
      {"x\u20ac", {"x\u20ac"}},
  });
  // The forms put back together give the text without its blanks, and no
  // form begins or ends inside a character.
  EtatEntree e = etatParDefaut();
  const std::string texte =
      "A.B\u00c9 \u00c9.U. \u00c0 l'\u00e9t\u00e9 3,5\u20ac \U0001F600. M.\u00c9mile \u00c9T\u00c9.";
  std::string recolle, sansBlancs;
  for (const std::string& f : formes(e, texte)) {
    recolle += f;
    EXPECT_TRUE(utf8Valide(f)) << f;
  }
  for (char c : texte)
    if (c != ' ') sansBlancs += c;
  EXPECT_EQ(recolle, sansBlancs);
}

TEST(FormRules, InvalidBytesBecomeOneByteForms) {
  // A byte that starts no character is a form of its own.
  EXPECT_EQ(formes("a \xff b"), (Formes{"a", "\xff", "b"}));
  EXPECT_EQ(formes("\xc3"), (Formes{"\xc3"}));
}

TEST(FormRules, InternalMarkupPlaceholder) {
  EtatEntree e = etatParDefaut();
  e.baliseinterne = {{"3", "<br/>"}, {"4", "<img src=\"x\"/>"}};
  EXPECT_EQ(formes(e, "a<[3]>b <[3]> <[4]>"),
            (Formes{"a", "<br/>", "b", "<", "[", "3", "]", ">", "<img src=\"x\"/>"}));
  EXPECT_TRUE(e.baliseinterne.empty());
  // No pending entry, or no closing "]>": cut like any other text.
  EXPECT_EQ(formes(e, "<[7]>"), (Formes{"<", "[", "7", "]", ">"}));
  e.baliseinterne = {{"7", "<b>"}};
  EXPECT_EQ(formes(e, "<[7"), (Formes{"<", "[", "7"}));
  EXPECT_EQ(e.baliseinterne.size(), 1u);
  // The first entry of a number is the one taken.
  e.baliseinterne = {{"1", "<i>"}, {"1", "<u>"}};
  EXPECT_EQ(formes(e, "<[1]><[1]>"), (Formes{"<i>", "<u>"}));
  // Markup of plain text is not markup here.
  EXPECT_EQ(formes(e, "<p>"), (Formes{"<", "p", ">"}));
}

TEST(FormRules, SingleRulesAndTheirRests) {
  EtatEntree e = etatParDefaut();
  auto r = lireacromaj("U.S.A. x");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->forme, "U.S.A.");
  EXPECT_EQ(r->reste, " x");
  EXPECT_FALSE(lireacromin("a. b"));
  EXPECT_FALSE(lirenum(e, "x1"));
  auto n = lirenum(e, "3.5.");
  ASSERT_TRUE(n);
  EXPECT_EQ(n->reste, ".");
  EXPECT_FALSE(lireabrev(e, "Mr."));
  EXPECT_FALSE(chaine_formedetete(e, ""));
  auto f = chaine_formedetete(e, "!?");
  ASSERT_TRUE(f);
  EXPECT_EQ(f->forme, "!");
  EXPECT_EQ(f->reste, "?");
  // The word test on single characters.
  EXPECT_TRUE(alphanum(e, "z"));
  EXPECT_TRUE(alphanum(e, "\u2019"));
  EXPECT_FALSE(alphanum(e, "{"));
  EXPECT_FALSE(alphanum(e, "'"));
}

TEST(FormRules, ParametersChangeTheRules) {
  // A multi-byte separator is kept out of words; abbreviations and number
  // separators come from the parameters.
  EtatEntree e;
  e.paramsegmentation = ParamSegmentation("\n", {".", "\u2026"}, {"Mr"}, {" "}, {":"});
  EXPECT_EQ(formes(e, "Bon\u2026 Mr. M. 10:30 3,5"),
            (Formes{"Bon", "\u2026", "Mr.", "M.", "10:30", "3", ",", "5"}));
  EXPECT_FALSE(alphanum(e, "\u2026"));
  // Tabs are not spacing any more.
  EXPECT_EQ(formes(e, "a\tb"), (Formes{"a", "\t", "b"}));
  // Without parameters the lists read as empty: no spacing at all.
  EtatEntree vide;
  EXPECT_EQ(chaine_listeforme(vide, "a b"), (listechaine{"", "a", "", " ", "", "b"}));
}

}  // namespace
}  // namespace brivel
