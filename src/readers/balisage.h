#pragma once

// Text and attribute handling shared by the markup readers of well-formed
// documents (xml, html): entity decoding that never depends on the entity
// table for the five predefined entities and the numeric references, an
// attribute lookup that matches whole names and reads both quote styles, and
// the accumulation of a segment's text around inline elements.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "document/etat_entree.h"
#include "foundation/etat.h"

namespace brivel {

struct EtatLecture;  // readers/lecture.h

// Every entity of text decoded: "&amp;", "&lt;", "&gt;", "&quot;", "&apos;",
// decimal "&#N;" and hexadecimal "&#xH;" references always, other names
// through the loaded entity table (kept as written when it has none). One
// pass: "&amp;lt;" gives "&lt;".
std::string decoderEntites(const EtatFondation& g, std::string_view text);

// The value of the attribute named nom (whole name, ASCII case ignored) in
// the attribute text of a tag, between double or single quotes; with an
// empty nom the value of the first attribute. Nothing when absent. The value
// is given as written (entities not decoded).
[[nodiscard]] std::optional<std::string> valeurAttribut(std::string_view attributs, std::string_view nom);
// The same as a view into attributs.
[[nodiscard]] std::optional<std::string_view> valeurAttributVue(std::string_view attributs, std::string_view nom);

// The value of attribute `nom` in the attribute text of a tag: the name
// matched whole and without regard to ASCII case ("id" is not found in
// "xml:id" nor in "lemid"), blanks allowed round "=", the value between
// double or single quotes, its predefined entities and numeric references
// decoded. Empty when absent.
std::string valeurAttributCes(std::string_view attributs, std::string_view nom);
// The predefined XML entities and the decimal and hexadecimal references of
// a text decoded; anything else is kept as it stands.
std::string decoderReferences(std::string_view texte);

// Every attribute of a tag in order, as [name, value]: names ASCII
// lower-cased, values between double or single quotes (or up to the next
// blank) as written; a word without "=" gives [word, "true"]. A "/" and what
// cannot be read as an attribute (a value whose quote never closes) are
// skipped.
[[nodiscard]] std::vector<std::pair<std::string, std::string>> listeAttributs(std::string_view attributs);

// Whether text holds only blanks, TABs, LFs and "&nbsp;" (the empty text
// too).
[[nodiscard]] bool blank(std::string_view text);

// Text step of a reader that keeps a segment's text whole: the trimmed piece
// is joined after the pending text, with one blank where the source had
// white space between them. The pending text may then begin and end with
// one blank, which prendreTexte drops.
void cumulerTexte(EtatEntree& etat, std::string_view piece);
// The pending text taken (retracttext) without a final blank, and without
// its first blank unless blancDevant (text that becomes tokens after other
// tokens: its first token's spacing is that blank).
std::string prendreTexte(EtatEntree& etat, bool blancDevant = false);

// The document element, the first one a file opens. A file cut short leaves
// it open (or ends inside a tag), which a file whose last segments are never
// closed but whose document element is, does not.
struct RacineDocument {
  std::string nom;
  std::size_t profondeur = 0;  // its elements of that name still open

  bool ouverte() const { return profondeur > 0; }
  // One tag: its element name lower-cased, "/" + name for a closing tag,
  // and whether it is an empty element. Declarations and comments are not
  // given.
  void suivre(std::string_view element, bool vide);
  // The same from the content of a tag as read (between "<" and ">"):
  // declarations and comments pass.
  void suivreContenu(std::string_view contenu);
  // The same when the tag's element name has been split off already.
  void suivreContenu(std::string_view contenu, std::string_view element);
};

// Refuses the text being read: logs "Lecture impossible : le fichier F " +
// pourquoi + " ; texte refuse." and marks the input unusable, so that
// nothing recorded from it is kept.
void refuserTexte(EtatFondation& g, EtatLecture& etat, std::string_view pourquoi);
// The same for a file cut short: pourquoi says where.
void refuserCoupe(EtatFondation& g, EtatLecture& etat, std::string_view pourquoi);

}  // namespace brivel
