#pragma once

// Importing a bilingual word list into a word-pair lexicon store.
//
// The word list is a text file of lines SOURCE TAB TARGET. The store (selector
// `dblexique`, the file named as given, without the run prefix) counts how
// often each distinct pair occurs: its main chain holds one unsigned 32-bit
// count per pair, and its index "index" (key length 41, node size 4) leads
// from the key SOURCE TAB TARGET, cut to 41 bytes, to that count.
//
// This is not the layout of the anchor lexicon "_LexiqueAncrage.dat" that the
// anchor extraction reads (a form of text 1 leading to its translation as a
// string): a word list never becomes an anchor lexicon.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/etat.h"
#include "foundation/lexiques.h"  // the selector `dblexique`
#include "foundation/store.h"

namespace brivel {

inline constexpr std::string_view kIndexLexiqueMots = "index";
inline constexpr int kCleLexiqueMots = 41;
inline constexpr int kNoeudLexiqueMots = 4;

// What an import did.
struct BilanImportLexique {
  // The source was a store file (".dat"), copied whole: nothing was counted.
  bool copie = false;
  std::uint32_t paires = 0;     // pair lines read
  std::uint32_t nouvelles = 0;  // distinct pairs, each new to the store
  // The line (from 1) that is not SOURCE TAB TARGET and stopped the reading;
  // none when the list was read to its end.
  std::optional<std::uint32_t> ligneArret;
  // Pairs whose key, cut to the store's key length, is that of another
  // pair: they are counted under it (each is named on the log).
  std::uint32_t confondues = 0;
};

// Counts one occurrence of the pair `cle` in `index`, of the store open under
// `dblexique`: the count of a key found goes up by one, a new key gets a
// count of 1. Gives whether the key was new.
bool majdblexique(EtatFondation& g, store::Index& index, std::string_view cle);

// Turns the word list `source` into the lexicon store `cible`, which it
// replaces, or, when the last extension of `source` is exactly ".dat", copies
// that file over `cible` whatever it holds. The reading stops at the first
// line that does not give exactly two pieces when cut at its tabs (an empty
// line included), logging the incomplete-import message; the pairs before it
// are kept. The log gets the count line. Lines may end in LF or CR LF; a
// UTF-8 byte-order mark is not part of the first word. Fails, logging "Impossible
// d'ouvrir le fichier indique" and creating nothing, when `source` cannot be
// read. Store and file-system errors are thrown; the store is written
// whole under a temporary name before it takes the place of `cible`.
[[nodiscard]] std::optional<BilanImportLexique> importerLexique(EtatFondation& g, std::string_view source,
                                                                std::string_view cible);

}  // namespace brivel
