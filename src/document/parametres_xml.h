#pragma once

// Reading parameters set before a document is read: the five XML reading
// parameters (used by the "xml" reader only), the attributes whose values
// make a token's index key, and the pre-alignment tags. Element names are
// kept in lower case (the readers compare them so); the id attribute is kept
// as the user spelt it.

#include <string>
#include <string_view>

#include "document/etat_entree.h"
#include "foundation/listtypes.h"

namespace brivel {

// The index-key attributes named by a setting: "" gives none; any other is
// cut at every blank (two blanks in a row give an empty name between them).
listechaine analyseCleIndex(std::string_view attributs);

// For "xml": parameters = [container tags, segmentation tag, id attribute,
// internal segmentation, token tag]; any other count fails with nothing set.
// The setters run in the order container, segmentation, token, id attribute,
// internal segmentation; an internal segmentation that is not a decimal
// integer fails after the other four are set. Other formats: nothing, true.
[[nodiscard]] bool assertparametresxml(EtatEntree& etat, std::string_view format, const listechaine& parametres);

// Container elements: "" records the whole document (`recordxml` set, no
// containers); otherwise the lower-cased names and their closing names, and
// `recordxml` cleared until a container opens.
void assertbalisesintegration(EtatEntree& etat, std::string_view balises);
// "/" in front of every name.
listechaine addslashes(const listechaine& noms);
// The segment element; "" sets none.
void assertbalises(EtatEntree& etat, std::string_view balise);
// The token element (also when empty).
void assertbalisetok(EtatEntree& etat, std::string_view balise);
// The id attribute, "id" when empty.
void assertattributid(EtatEntree& etat, std::string_view attribut);
// Any value but 0 sets internal segmentation.
void assertsegmentationinterne(EtatEntree& etat, long valeur);

// Each name n as the empty-element tag "<n/>".
listechaine listebalpreal_listebalisepreal(const listechaine& noms);
// The pre-alignment option: lower-cased names cut at blanks into
// `listeeltpreal`, their tags into `listebalisepreal`. Empty pieces (an empty
// option, doubled blanks) name no element and are dropped, so that a
// nameless tag never counts as a pre-alignment mark.
void assertbalisespreal(EtatEntree& etat, std::string_view balises);

// ASCII A-Z lowered, every other byte kept (names may hold UTF-8).
std::string minusculesAscii(std::string_view s);

}  // namespace brivel
