#pragma once

// The bilingual lexicon of a run: every word of one text that the run's word
// correspondences ("_corresp.dat") pair with words of the other, how often,
// and in which sentence pairs, each language optionally restricted by a
// token pattern. It is kept in the lexicon store "_lex.dat" under the run
// prefix and written either as an HTML page beside the HTML bitext of the
// alignment in a two-frame page (links jump to the sentence pair and
// highlight both words), or as a plain text file.
//
// Lexicon store "_lex.dat", selector `dblexique`: "IndexSource" and
// "IndexTarget" (key 20, node 4: the "id" of a token of text 1 / text 2 ->
// its record on the main chain; tokens without an id under the empty key),
// "IndexDico" (key 30, node 4: an entry key -> its entry record, a list of
// dic), chains "motif1" and "motif2" (the two patterns as given) and
// "direction" (the direction it was built in, one byte). The main chain
// holds the tokens of text 1, then those of text 2, then the entries in the
// order their keys were first met.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "document/texte.h"
#include "export/etat_export.h"
#include "foundation/etat.h"
#include "foundation/listtypes.h"
#include "foundation/store.h"
#include "foundation/token.h"
#include "lexicon/regex.h"

namespace brivel {

// One equivalent of an entry: its key, how many times the pair was
// recorded, and the id of the text-1 segment of each recording, the most
// recent first (an id repeats when the pair was found again there).
struct dic {
  std::string equivalent;
  std::uint32_t count = 0;
  listechaine segmentIds;
  friend bool operator==(const dic&, const dic&) = default;
};
BRIVEL_RECORD(dic, "dic", equivalent, count, segmentIds)

// An entry record: its equivalents in the order they were first met.
using EntreeLexique = std::vector<dic>;

inline constexpr std::string_view kFichierLexique = "_lex.dat";
// The selector the anchor lexicon also uses: the two are never open at once.
inline constexpr std::string_view kDbLexiqueBilingue = "dblexique";
inline constexpr std::string_view kIndexLexSource = "IndexSource";
inline constexpr std::string_view kIndexLexCible = "IndexTarget";
inline constexpr std::string_view kIndexLexDico = "IndexDico";
inline constexpr std::string_view kChaineMotif1 = "motif1";
inline constexpr std::string_view kChaineMotif2 = "motif2";
inline constexpr std::string_view kChaineDirection = "direction";

// Links per equivalent in the HTML page: more ids end in "[...]".
inline constexpr std::size_t kLiensParEquivalent = 1000;

// Starts the browser program on the page address; false when it could not
// be started. Tests put a recorder in its place.
using Lanceur = std::function<bool(const std::string& programme, const std::string& adresse)>;
// Starts the program with the address as its one argument, no shell between.
bool lancerNavigateur(const std::string& programme, const std::string& adresse);

// What a lexicon build is asked for.
struct DemandeLexique {
  // The frame page (format "html") or the text file ("txt"); may carry a
  // folder. The HTML road writes beside it BASE_bitext.html and
  // BASE_lex.html, BASE being the file less its extension.
  std::string sortie;
  // Exactly "html" or "txt"; any other value fails once the store is built.
  std::string format = "html";
  // 1: entries are words of text 1, equivalents words of text 2; 2: the
  // reverse; any other value collects nothing.
  std::uint8_t direction = 1;
  // An equivalent is listed when its count reaches minCount and its share
  // of the entry's total count reaches minShare.
  double minCount = 0.0;
  double minShare = 0.0;
  // Token patterns of text 1 and text 2; "" or "<>" for none.
  std::string motifSource = "<>";
  std::string motifCible = "<>";
};

// The key of a token as an entry or equivalent: its "orth" when it has no
// "base", its "base" when it has no "ctag", else base + "-" + ctag.
std::string cle(const Token& t);
// The word of a key shown and highlighted: the part before its last "-"
// (the key itself without one).
std::string mot(std::string_view key);
// The record with one more recording of the pair in segment `segment`.
EntreeLexique addlisteequiv(EntreeLexique entree, std::string_view segment, std::string_view equivalent);
// The equivalents by count, highest first; equal counts keep their order.
EntreeLexique trielisteequiv(const EntreeLexique& entree);

// Builds and writes the lexicon. Needs the segment stores of both texts
// with their number and id indexes; reads the run's alignment store and
// correspondence store under the run prefix. A lexicon store left by an
// earlier build of the run is reused unless the user asks for it to be
// rebuilt; one built with other patterns or in the other direction is
// refused and the build fails. The HTML road shows the frame page with the
// browser of the session value "Navigateur" when that names an executable
// file, and otherwise prints the page's path. Fails, after a log line,
// when the bitext page or the lexicon cannot be written, the alignment
// store is missing or the format is neither "html" nor "txt"; what was
// written stays.
[[nodiscard]] bool creeLexique(EtatFondation& g, const Textes& textes, EtatExport& exportation, EtatLexique& lexique,
                               const DemandeLexique& demande, const Lanceur& lanceur = lancerNavigateur);

}  // namespace brivel
