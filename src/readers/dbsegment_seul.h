#pragma once

// Reading one tag from the current input, and the segment-only store: the
// segments of one file with their two sentinels and their number and id
// indexes, without token types, for the correspondence learning.

#include <optional>
#include <string_view>

#include "document/etat_entree.h"
#include "foundation/etat.h"
#include "readers/lecture.h"

namespace brivel {

// Reads the current input through the next tag: the text before its "<", the
// element name (lower-cased) and the attribute text. Fails when no complete
// tag is left.
[[nodiscard]] std::optional<UniteBalise> lireBalise(EtatFondation& g, EtatLecture& etat);

// Reads a fixed text through lireBalise and writes its three results
// separated by tabs, then a line break, to the current output.
void testLireBalise(EtatFondation& g, EtatLecture& etat);

// Reads `fichier` (UTF-8, in `format`, under the built-in segmentation
// rules) into a segment-only store written to the file `fichierStore`, used
// as given: main chain of segments between the head sentinel s0 and the tail
// sentinel s(N+1) whose running position is 0, indexes "index1" (number) and
// "index2" (id), nothing else. Logs "Extraction terminee. N phrases
// extraites.". A file that cannot be opened and store errors are thrown to
// the caller; the global and reader state are left clean either way.
void creerDbSegment(EtatFondation& g, EtatLecture& etat, std::string_view fichier, std::string_view format,
                    std::string_view fichierStore);

}  // namespace brivel
