#pragma once

// The "html" reader. Each tag falls in one of four classes named by the
// shipped file "param/param.format.html.txt" (one class also takes every
// tag the file does not list):
//   1 boundary tag: ends the current text chunk; the tag is markup between
//     segments;
//   2 inline tag: stays in the text as one markup token of its segment;
//   3 opaque element: ends the chunk; the element with its whole content is
//     markup between segments (head, script, style...);
//   4 inline element: the element with its whole content is one markup
//     token of its segment.
// Text chunks are cut into segments; the markup met between segments is kept
// in the structure store "_Structure" + suffix + ".dat" (index "index1": the
// 8-character number of the segment that follows it), which the document
// reading driver creates and closes.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "document/etat_entree.h"
#include "foundation/etat.h"
#include "foundation/listtypes.h"
#include "foundation/store.h"
#include "readers/lecture.h"

namespace brivel {

inline constexpr std::string_view kFichierClassesHtml = "param/param.format.html.txt";
inline constexpr std::string_view kDbBalises = "dbbalises";
inline constexpr std::string_view kNomDbBalises = "dbBalises.dat";

// The four class indexes of the tag-class store.
struct IndexClasses {
  store::Index* classe[4] = {nullptr, nullptr, nullptr, nullptr};
};

// Whether name belongs to the class of index cible: a key of it, or cible is
// the default class and no other index holds the name.
[[nodiscard]] bool cherchebal(const EtatEntree& etat, store::Index* cible, const IndexClasses& ix,
                              const std::string& nom);

// The number of occurrences of ouvrante in texte that open an element of
// that name: followed by a blank, ">" or "/" ("<br" is no "<b").
std::size_t compteouvrante(std::string_view ouvrante, std::string_view texte);

// Reads the input up to the closing tag that balances the element whose
// opening tag has just been read (nested openings counted); the content,
// closing tags written as fermante. Fails when the input ends first.
[[nodiscard]] std::optional<std::string> lirejusquafermante(EtatFondation& g, EtatLecture& etat,
                                                            std::string_view ouvrante, std::string_view fermante);

// One tag by its class; fails when an element of class 3 or 4 has no closing
// tag (the reading ends).
[[nodiscard]] bool traiterbalisexml(EtatFondation& g, EtatLecture& etat, const IndexClasses& ix, const std::string& nom,
                                    const std::string& attributs);

// Records a text chunk (its segments, after the pending markup is written to
// the structure store), or moves a chunk without text to the pending markup.
void enregistrertexte(EtatFondation& g, EtatLecture& etat, const std::string& chunk);

// The markup tokens ([tag, text], [esp, spacing]) of a chunk without text,
// which lies between two segments, made balanced on their own: the inline
// tags still open from earlier such chunks (pile, oldest first) are opened
// again at the front, and every tag left open at the end is closed there
// ("</" + name + ">"), so that no inline tag of the markup between segments
// spans a segment. The pile keeps the tags open at that point of the
// document (the markup tokens of the segments recorded move it too): an
// opening tag pushes (void elements such as br or img, self-closing tags and
// whole elements do not), a closing tag pops its name and closes the tags
// opened after it; a closing tag whose name the pile does not hold is left
// as is.
// The pile holds at most kPileBalisesMax tags: the oldest is dropped for a
// new one.
inline constexpr std::size_t kPileBalisesMax = 32;
listetoken reequilibrerBalises(listetoken& pile, const listetoken& tokens);

// A final segment of markup forms only joined to the segment before it.
void groupesegmentsvides(std::vector<listechaine>& segments);
// Whether a spacing-and-form list holds markup forms only.
[[nodiscard]] bool segmentvide(const listechaine& segment);

// The reading loop of one "html" file (tag classes set up first), and the
// end-of-file write of the pending markup.
void lirehtml(EtatFondation& g, EtatLecture& etat);
void finhtml(EtatFondation& g, EtatLecture& etat);

}  // namespace brivel
