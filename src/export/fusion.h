#pragma once

// The merge of several cesAlign alignments that share languages (an
// English-French and a French-German alignment of one text, say): their
// links are joined by transitive closure into groups of segments, keyed
// "LANG ID", and one cesAlign file is written per language pair, each group
// becoming one link.

#include <string_view>

#include "foundation/etat.h"
#include "foundation/listtypes.h"

namespace brivel {

// Merges two files. paires: language pairs separated by blanks, each pair
// codes joined by "-" ("en-fr fr-de"); each is written to
// base + "." + pair + ".ces", its groups in the order of their first id in
// the first language of fichierA (the number after the id's first
// character). simplesSeuls 1 writes only the groups that hold one segment
// of each language. Fails, writing nothing, when fichierA declares no
// language; fails too when a pair is not plain codes (empty, or holding
// "/", "\" or "..") or a file could not be written, the other pairs being
// written all the same. A file that cannot be opened is logged and skipped.
[[nodiscard]] bool clotureTransitive(EtatFondation& g, std::string_view fichierA, std::string_view fichierB,
                                     std::string_view base, std::string_view paires, int simplesSeuls);
// The same for a list of files; the languages of each file not seen before
// go in front of the list, and the groups follow the first of that list.
// Fails, writing nothing, when no file declares a language.
[[nodiscard]] bool clotureTransitive2(EtatFondation& g, const listechaine& fichiers, std::string_view base,
                                      std::string_view paires, int simplesSeuls);

// Whether id a comes after id b in a link: as whole numbers when both are,
// else by the numbers after their first character when both have one
// ("s9" before "s10"); ids that compare neither way keep their order.
bool idSuperieur(std::string_view a, std::string_view b);

}  // namespace brivel
