// Sentence rules: each case cuts a block with the built-in parameters and
// checks its sentences, each written as its forms joined by one blank.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/entrees.h"

namespace brivel {
namespace {

using Phrases = std::vector<std::string>;

// The list alternates spacing and form, so the forms are at the odd positions. The stored spacing
// is ignored: a final dot glued to its word still reads "dort .".
std::string texteDe(const listechaine& phrase) {
  std::string t;
  for (std::size_t i = 1; i < phrase.size(); i += 2) {
    if (i > 1) t += ' ';
    t += phrase[i];
  }
  return t;
}

// An odd size would mean a spacing without its form, which would shift every form read after it.
Phrases phrases(EtatEntree& e, std::string_view bloc) {
  Phrases out;
  for (const listechaine& p : bloc_listeSegment(e, bloc)) {
    EXPECT_EQ(p.size() % 2, 0u);
    out.push_back(texteDe(p));
  }
  return out;
}

EtatEntree etatParDefaut() {
  EtatEntree e;
  assertParamSegParDefaut(e);
  return e;
}

struct Cas {
  const char* bloc;
  Phrases attendu;
};

// The cases share one state, so a case that changed it would affect the ones after it.
void verifier(EtatEntree& e, const std::vector<Cas>& cas) {
  for (const Cas& c : cas) EXPECT_EQ(phrases(e, c.bloc), c.attendu) << "block: " << c.bloc;
}

void verifier(const std::vector<Cas>& cas) {
  EtatEntree e = etatParDefaut();
  verifier(e, cas);
}

TEST(SentenceRules, SeparatorsEndSentences) {
  EtatEntree e = etatParDefaut();
  auto l = bloc_listeSegment(e, "Le chat dort. Le chien aussi.");
  ASSERT_EQ(l.size(), 2u);
  // The second sentence keeps the blank that stood before it; the first
  // starts the text and has none.
  EXPECT_EQ(l[0], (listechaine{"", "Le", " ", "chat", " ", "dort", "", "."}));
  EXPECT_EQ(l[1], (listechaine{" ", "Le", " ", "chien", " ", "aussi", "", "."}));
  verifier({
      {"Un; deux: trois? Quatre!", {"Un ;", "deux :", "trois ?", "Quatre !"}},
      {"! Oui.", {"!", "Oui ."}},
      {"Fin", {"Fin"}},
  });
}

// A separator that comes again, even after blanks, stays in the sentence: "Oui . . . non" is cut
// after the third dot. A different separator does not, so "?!" leaves "!" as a sentence of its
// own.
TEST(SentenceRules, RepeatedAndMixedSeparators) {
  verifier({
      {"Quoi ?! Non.", {"Quoi ?", "!", "Non ."}},
      {"Attends... Bon.", {"Attends . . .", "Bon ."}},
      {"Oui . . . non", {"Oui . . .", "non"}},
      {"Quoi?? Non", {"Quoi ? ?", "Non"}},
      {"(Il part.) Puis non.", {"( Il part .", ") Puis non ."}},
  });
}

// Forms are cut before sentences, and a dot ends a sentence only when it is a form by itself.
// "3.5" is one number and cuts nothing, while "3. 5" gives "3", "." and "5" and so two sentences.
TEST(SentenceRules, WholeFormsKeepTheirDots) {
  verifier({
      {"M. Dupont a 3.5 kg, etc. Il part.", {"M. Dupont a 3.5 kg , etc. Il part ."}},
      {"Voir Ph.D. ici.", {"Voir Ph .", "D. ici ."}},
      {"a.b c.", {"a.b c ."}},
      {"a.B", {"a .", "B"}},
      {"3. 5", {"3 .", "5"}},
      {"3.5", {"3.5"}},
      {"Les U.S.A. sont loin. Oui.", {"Les U.S.A. sont loin .", "Oui ."}},
      {"J. Smith part.", {"J. Smith part ."}},
  });
}

TEST(SentenceRules, SpacingInsideAndAroundBlocks) {
  EtatEntree e = etatParDefaut();
  verifier(e, {
      {"Il part\ndemain.", {"Il part demain ."}},
      {"Il part.   ", {"Il part ."}},
      {"Un. Deux.  \n", {"Un .", "Deux ."}},
      {"Un.&nbsp;Deux.", {"Un .", "Deux ."}},
      {"Un.&nbsp;.", {"Un . ."}},
  });
  // Spacing only: one empty sentence; the empty block: none.
  auto vide = bloc_listeSegment(e, "  \n ");
  ASSERT_EQ(vide.size(), 1u);
  EXPECT_TRUE(vide[0].empty());
  EXPECT_TRUE(bloc_listeSegment(e, "").empty());
}

TEST(SentenceRules, MultiByteSeparators) {
  EtatEntree e;
  // The built-in lists with one more separator, which takes three bytes in UTF-8.
  e.paramsegmentation = ParamSegmentation("\n", {".", ";", ":", "?", "!", "\u2026"},
                                          ParamSegmentation::parDefaut().listeabreviations(), {"\t", " ", "\n"},
                                          {".", ",", "-", "/"});
  // A separator of several bytes is never taken for repeated.
  verifier(e, {
      {"Bon\u2026 Oui.", {"Bon \u2026", "Oui ."}},
      {"Bon\u2026\u2026 Oui.", {"Bon \u2026", "\u2026", "Oui ."}},
  });
  // A listed string of several characters never ends a sentence.
  e.paramsegmentation = ParamSegmentation("\n", {".", "..."}, {}, {" "}, {});
  // The three dots of "Bon..." stay together through the repetition of ".", not through the listed
  // "...". The ellipsis character is no longer listed, so it stays in its word.
  verifier(e, {{"Bon\u2026 Oui.", {"Bon\u2026 Oui ."}}, {"Bon... Oui", {"Bon . . .", "Oui"}}});
}

TEST(SentenceRules, FrontSentenceAndItsRest) {
  EtatEntree e = etatParDefaut();
  PhraseEtReste r = chaine_phrasedetete(e, "Oui. Non.");
  EXPECT_EQ(r.phrase, (listechaine{"", "Oui", "", "."}));
  // The rest keeps its leading blank, which becomes the first spacing of the next sentence.
  EXPECT_EQ(r.reste, " Non.");
  r = chaine_phrasedetete(e, "   ");
  EXPECT_TRUE(r.phrase.empty());
  EXPECT_EQ(r.reste, "");
  // The answer is true when the sentence may end at this separator. Blanks are skipped before
  // looking for a repeat, and a rest of blanks alone gives false, in line with "Il part.   "
  // making one sentence with no empty one after it.
  EXPECT_TRUE(nonrepete(e, ".", "  x"));
  EXPECT_FALSE(nonrepete(e, ".", " ."));
  EXPECT_FALSE(nonrepete(e, ".", "  "));
  EXPECT_TRUE(nonrepete(e, "\u2026", "\u2026"));
}

TEST(SentenceRules, PlaceholdersAreFormsInsideSentences) {
  EtatEntree e = etatParDefaut();
  e.baliseinterne = {{"1", "<br/>"}};
  // The placeholder is replaced by its markup as a single form, so the dot after it still ends the
  // sentence.
  auto l = bloc_listeSegment(e, "Oui<[1]>. Non.");
  ASSERT_EQ(l.size(), 2u);
  EXPECT_EQ(l[0], (listechaine{"", "Oui", "", "<br/>", "", "."}));
  EXPECT_TRUE(e.baliseinterne.empty());
}

}  // namespace
}  // namespace brivel
