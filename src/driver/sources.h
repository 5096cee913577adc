#pragma once

// The small decisions of the pipeline: each text's suffix, where the anchor
// points come from (extracted, a ready anchor store, or a cesAlign file
// imported and then completed by extraction), which token and segment stores
// the later stages open (the run's own, or a saved pair given in the format
// "dat"), the copies kept next to the inputs (-save_dat) and the removal of
// leftover work files.

#include <optional>
#include <string>
#include <string_view>

#include "anchors/ancrages.h"
#include "driver/run.h"
#include "foundation/listtypes.h"

namespace brivel {

// "." + the language code found in the file name, or `numero` ("1", "2")
// when it holds none.
std::string filename_suffixe(const Run& g, std::string_view fichier, std::string_view numero);

// The suffixes of the two texts: filename_suffixe of each, text 2 taking "2"
// when it would share the suffix of text 1 (both texts' stores are named by
// their suffixes); `memeLangue` tells that it did.
struct SuffixesTextes {
  std::string texte1;
  std::string texte2;
  bool memeLangue = false;
};
SuffixesTextes suffixesDesTextes(const Run& g, std::string_view file1, std::string_view file2);

// Deletes the file when it exists; a deletion the system refuses is logged
// and passed over.
void deleteifexists(Run& g, std::string_view fichier);

// start + the 0-based index of the first piece equal to `langue`.
[[nodiscard]] std::optional<int> cherchepos(std::string_view langue, const listechaine& morceaux, int debut);
// The side of a cesAlign anchor file's links that belongs to the language:
// the second extension of the file's name ("en-fr" in "anchors.en-fr.ces")
// cut at "-", the 1-based position of `langue` there, else `defaut`. An empty
// language code matches nothing.
int calcpos(std::string_view fichier, std::string_view langue, int defaut);

struct PositionsAncrage {
  int texte1 = 1;
  int texte2 = 2;
  friend bool operator==(const PositionsAncrage&, const PositionsAncrage&) = default;
};
// The sides of both texts; when only one language is named in the file's name
// and the other text's default side is that same side, the other text takes
// the remaining one, so that the two texts never read the same side.
PositionsAncrage positionsAncrage(std::string_view fichier, std::string_view langue1, std::string_view langue2);

struct StoresDocument {
  std::string segment;
  std::string token;
  friend bool operator==(const StoresDocument&, const StoresDocument&) = default;
};
// The stores to open for a text: for one input file F in the format "dat", F
// itself with the run's token store when there is one, else the token store
// saved with F (the reading driver's rule); otherwise the run's own segment and token stores.
StoresDocument siformatdat(const listechaine& fichiers, std::string_view format, std::string_view storeSegment,
                           std::string_view storeToken);

// The copy of a document store kept next to its input with -save_dat "yes":
// dossier + NAME + genre + LANGEXT + ".dat", NAME and LANGEXT from the input's
// name less its extension split at its last dot ("bovary.en.txt" with ".tok"
// gives "bovary.tok.en.dat"). Nothing is copied for another -save_dat value,
// for an input that is itself a ".dat" store, or for a name pattern (a copy
// would get the pattern as its name). Gives the copy written; a copy the
// system refuses throws platform::PlatformError.
std::optional<std::string> conserverfichierdat(Run& g, std::string_view saveDat, std::string_view dossier,
                                               std::string_view nomFichier, std::string_view genre,
                                               std::string_view store);
// The name of that copy; nothing when none is made (the pattern case apart,
// which conserverfichierdat logs).
std::optional<std::string> nomCopieDat(std::string_view saveDat, std::string_view dossier,
                                       std::string_view nomFichier, std::string_view genre);

// Obtains the anchor store `storeAncrage`: extraction when no anchor file is
// given; the file copied as the store for the format "dat"; for "ces" the
// file imported as protected anchors, then completed by extraction. Fails on
// another format (logged), when the import cannot run, or when the
// extraction fails. A copy the system refuses throws platform::PlatformError.
[[nodiscard]] bool lancerprealignement(Run& g, EtatAncrage& etat, std::string_view fichierAncrage,
                                       std::string_view formatAncrage, std::string_view storeAncrage,
                                       std::string_view langue1, std::string_view langue2);

}  // namespace brivel
