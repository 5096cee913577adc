#pragma once

// The entity table of a run: loaded by the markup readers before they read,
// used to decode every text they record, dropped when reading ends.

#include <string>
#include <string_view>

#include "foundation/entitytable.h"
#include "foundation/etat.h"

namespace brivel {

inline constexpr std::string_view kEntityTableFile = "param/entities2utf8.txt";
inline constexpr std::string_view kEntityTableMissing =
    "Impossible d'ouvrir la table de conversion des entites SGML vers UTF8";

// The shipped table under the program folder (session value RepertoireBrivel).
std::string entityTablePath(const EtatFondation& g);

// Loads the table file at path into g.treedbentities, replacing a table
// already loaded. Lines that do not split into exactly two pieces at their
// TABs are skipped. A file that cannot be read logs kEntityTableMissing and
// leaves g.treedbentities as it was: reading goes on, decoding the decimal
// references only. Gives the number of lines skipped.
std::size_t readFileEntities(EtatFondation& g, std::string_view path);

// Every entity of text decoded with the loaded table (decimal references
// only when none is loaded).
std::string entities2utf8(const EtatFondation& g, std::string_view text);

// Drops the loaded table; nothing happens when none is loaded.
void closeDbEntities(EtatFondation& g);

}  // namespace brivel
