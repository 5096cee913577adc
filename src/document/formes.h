#pragma once

// Cutting untokenised text into forms and sentences under the segmentation
// parameters of the text being read.
//
// A form list is [spacing before form 1, form 1, ..., spacing before form N,
// form N]: even length, the spacing after the last form dropped. A spacing is
// what stood before its form in the text, each run of spacing characters
// (blanks, tabs, line breaks) as one blank and each "&nbsp;" as it stands; it
// is empty for a form glued to the one before it (the "-" and "Malo" of
// "Saint-Malo") and for the first form of a text that begins with it.
//
// The form rules, tried in order at the front of a text (the first that
// applies wins, and nothing is ever read twice):
//   1. an internal-markup placeholder "<[n]>" left by the HTML reader,
//      replaced by its markup text (the entry is consumed);
//   2. a lower-case acronym (e.g., a.b) and 3. an upper-case one (U.S.A.);
//   4. a number, with the listed separators between runs of digits;
//   5. a listed abbreviation with its dot (etc.), or an initial (J.);
//   6. a word; 7. one character; 8. one byte.
//
// A sentence ends at a listed separator character that the next non-spacing
// byte does not repeat; abbreviations, initials, acronyms and numbers are
// read whole before their dots could be tested.
//
// All functions work on views: the text must outlive the results.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "document/etat_entree.h"

namespace brivel {

struct FormeEtReste {
  std::string forme;
  std::string_view reste;
};

struct PhraseEtReste {
  listechaine phrase;
  std::string_view reste;
};

// The spacing kept for a run of spacing read before a form: empty for none,
// each run of spacing bytes as one blank, each "&nbsp;" as it stands.
std::string replacenlchar(std::string_view espacement);

// The word-character test on one character (a one-character string).
[[nodiscard]] bool alphanum(const EtatEntree& etat, std::string_view caractere);

// The form rules one by one; nothing when the rule does not apply.
[[nodiscard]] std::optional<FormeEtReste> lirebaliseinterne(EtatEntree& etat, std::string_view texte);
[[nodiscard]] std::optional<FormeEtReste> lireacromin(std::string_view texte);
[[nodiscard]] std::optional<FormeEtReste> lireacromaj(std::string_view texte);
[[nodiscard]] std::optional<FormeEtReste> lirenum(const EtatEntree& etat, std::string_view texte);
[[nodiscard]] std::optional<FormeEtReste> lireabrev(const EtatEntree& etat, std::string_view texte);
[[nodiscard]] std::optional<FormeEtReste> lirealphanum(const EtatEntree& etat, std::string_view texte);

// The first form of a text that does not begin with spacing; nothing for an
// empty text only.
[[nodiscard]] std::optional<FormeEtReste> chaine_formedetete(EtatEntree& etat, std::string_view texte);

// The form list of a text; its number of forms is half its length.
listechaine chaine_listeforme(EtatEntree& etat, std::string_view texte);

// Calls f(spacing, form) for each form of the text, in order, without
// building the list (both views are valid only during the call).
template <class F>
void pourChaqueForme(EtatEntree& etat, std::string_view texte, F&& f);

// Whether, after the spacing at the front of apres, there is a next byte and
// it differs from the separator (a separator of several bytes never equals
// one byte).
[[nodiscard]] bool nonrepete(const EtatEntree& etat, std::string_view separateur, std::string_view apres);

// The first sentence of a text and the text after it (never fails; a text of
// spacing only gives the empty sentence and an empty rest).
PhraseEtReste chaine_phrasedetete(EtatEntree& etat, std::string_view texte);

// The sentences of a block, in order; a block of spacing only gives one
// empty sentence, the empty block none.
std::vector<listechaine> bloc_listeSegment(EtatEntree& etat, std::string_view bloc);

// ---------------------------------------------------------------------------
namespace detail {

// The form at the front of texte (which must not be empty): the number of
// bytes of texte it takes; when rule 1 applied, the markup text (moved into
// balise) stands for those bytes instead.
struct LectureForme {
  std::size_t longueur;
  bool balise;
};
LectureForme lireForme(EtatEntree& etat, const ParamSegmentation& p, std::string_view texte, std::string& balise);
// Byte length of the spacing at the front of texte.
std::size_t longueurEspacement(const ParamSegmentation& p, std::string_view texte);
const ParamSegmentation& regles(const EtatEntree& etat);
// replacenlchar into a buffer; returns the normalised view (which may point
// into espacement itself when it is empty or one blank).
std::string_view normaliserEspacement(std::string_view espacement, std::string& tampon);

}  // namespace detail

template <class F>
void pourChaqueForme(EtatEntree& etat, std::string_view texte, F&& f) {
  const ParamSegmentation& p = detail::regles(etat);
  std::string tampon, balise;
  for (;;) {
    std::size_t e = detail::longueurEspacement(p, texte);
    if (e == texte.size()) return;
    std::string_view esp = detail::normaliserEspacement(texte.substr(0, e), tampon);
    texte.remove_prefix(e);
    detail::LectureForme l = detail::lireForme(etat, p, texte, balise);
    f(esp, l.balise ? std::string_view(balise) : texte.substr(0, l.longueur));
    texte.remove_prefix(l.longueur);
  }
}

}  // namespace brivel
