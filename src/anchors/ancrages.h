#pragma once

// The anchor points of a run: pairs (I, J) of a segment of text 1 and a
// segment of text 2 taken to correspond, kept in the anchor store
// "_Ancrage.dat" that the sentence alignment walks interval by interval.
//
// Anchor store (selector `dbancrage`), records cellal al(N, Prev, Next,
// SegsI, SegsJ, Status):
//   chain ""      the extracted candidates, SegsI = [I, count >= 1];
//   chain "preal" the protected initial anchors, SegsI = [I, 0];
//   chain "bloc"  block numbers behind "index3"/"index4" (extraction only);
//   chains "Debut", "Fin" (one reference each) and "nbbin" (one count),
//                 written when the anchors are chained;
//   "index1" num_key(I, 8), at most one entry per I while extracting;
//   "index2" num_key(J, 8), written by the chaining;
//   "index3"/"index4" block conversion keys, removed before the store is saved.
// After chaining the anchors in "index1" are numbered from 1 in the order of
// I, doubly linked (the first points back to itself, the last forward to
// itself), SegsI = [I], SegsJ = [J], status "simple", "multiple" or "preal".
// Conflicting candidates stay in the main chain but are in no index.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/parametres.h"
#include "document/texte.h"
#include "foundation/cellal.h"
#include "foundation/etat.h"
#include "foundation/lexiques.h"
#include "foundation/store.h"

namespace brivel {

// --- Names -----------------------------------------------------------------------

inline constexpr std::string_view kDbAncrageAncien = "dbancrageancien";
inline constexpr std::string_view kDbTransfuge = "dbtransfuge";
inline constexpr std::string_view kDbStoplist = "dbstoplist";

inline constexpr std::string_view kFichierTransfuge = "_Transfuge.dat";
inline constexpr std::string_view kFichierLexiqueAncrage = "_LexiqueAncrage.dat";
inline constexpr std::string_view kNomStoplist = "stoplist";

inline constexpr std::string_view kChainePreal = "preal";
inline constexpr std::string_view kChaineBloc = "bloc";
inline constexpr std::string_view kChaineMotsStoplist = "mots";

// Key length and node size of the anchor and transfuge store indexes.
inline constexpr std::uint8_t kLongueurCleAncrage = 8;
inline constexpr std::uint8_t kNoeudAncrage = 4;
// The stop-list index: words are told apart by their first 15 bytes.
inline constexpr std::uint8_t kLongueurCleStoplist = 15;
inline constexpr std::uint8_t kNoeudStoplist = 2;

// --- The anchor module's own state ---------------------------------------------------

// Entries of the anchor module, kept from one call to the next by whoever runs
// the extraction (the run holds one; each test its own).
// No segment of that number in a table of positions.
inline constexpr std::uint32_t kSansPosition = UINT32_MAX;

// The records of the transfuge store in the order of its index, copied for
// the block pairing: every pass reads every record, whose bytes lie all over
// memory, while between two collections only their status changes.
struct TransfugesLus {
  std::vector<store::Ref> refs;
  // The occurrences of record k: text 1 from debuts[2k] to debuts[2k + 1],
  // text 2 from there to debuts[2k + 2].
  std::vector<std::uint32_t> occ;
  std::vector<std::size_t> debuts;
  // The status of each record: 0 "nb", 1 "ok", 2 any other.
  std::vector<std::uint8_t> statuts;
  // The class of each record, as its place in `noms` (a handful of them):
  // a record whose status changes is written again from what is here,
  // without reading it back.
  std::vector<std::uint32_t> classes;
  std::vector<std::string> noms;
  bool lus = false;
};

struct EtatAncrage {
  // The indexes "index1" (I) and "index2" (J) of the anchor store while it is
  // written.
  store::Index* treeal1 = nullptr;
  store::Index* treeal2 = nullptr;
  // The placeholder link of new anchor records.
  std::optional<store::Ref> refbidon;
  // The stages of the extraction under way: numbers, capitalised words,
  // transfuges (each present while its stage runs).
  bool integrenombre = false;
  bool integremaj = false;
  bool integretransfuge = false;
  // The guard of the repeated filter passes.
  std::optional<std::uint32_t> numrepeat2;
  // The interval being searched for candidates: the whole bitext.
  std::optional<Debut> debut;
  std::optional<Fin> fin;
  // Anchors kept by the last filter pass.
  std::optional<std::uint32_t> nbanc;
  // Occurrences in text 1 and text 2 of the transfuges recorded since the
  // current stage began.
  std::optional<std::uint32_t> nbtransfuge1;
  std::optional<std::uint32_t> nbtransfuge2;
  // Cumulative position of each text's end sentinel: the text's length.
  std::optional<std::uint32_t> maxcoord1;
  std::optional<std::uint32_t> maxcoord2;
  // The anchors of an imported anchor store are to survive into the new one.
  bool conservation = false;
  store::Index* treetransfuge = nullptr;       // "index1" of "_Transfuge.dat"
  store::Index* treeconv1 = nullptr;           // "index3" of the anchor store
  store::Index* treeconv2 = nullptr;           // "index4"
  // The same blocks by segment number (0: no key), built instead of the
  // entries of the two indexes when they start empty: the pairing looks up
  // every occurrence of every transfuge, which a table does without a key
  // search. Until the indexes are deleted, the blocks then live only here.
  std::vector<std::uint32_t> blocsconv1, blocsconv2;
  bool blocsSansIndex = false;
  // The cumulative position of every segment of each text, by number, read
  // once from the number index of its segment store when the extraction
  // starts (kSansPosition where it holds none): the candidates and the
  // filter ask for positions at every pass.
  std::vector<std::uint32_t> positions1, positions2;
  // Kept by the block pairing; a collection of transfuges sets `lus` false.
  TransfugesLus transfugeslus;
  store::Index* treedbstoplist = nullptr;      // "index" of the stop list
  store::Index* treelexiqueancrage = nullptr;  // "index" of the anchor lexicon
};

// --- Extraction driver -----------------------------------------------------------------

// Finds the anchor points of the two open texts and saves the anchor store and
// the transfuge store to prefix + "_Ancrage.dat" and prefix + "_Transfuge.dat".
// Reads the segment and token stores of both texts with their handles,
// their segment counts, the parameters EtapeArret, RappelMaximumAncrages and
// LexiqueAncrage, the session values Stoplist1/2 and Suffixe1/2, and the
// statistics "NbOcc" + suffix; writes the statistics of each stage run,
// "DensiteTransfuges" and "NbPreal", and flushes the statistics store.
// Fails when the final chaining or saving cannot be done (no anchor count, a
// missing suffix or occurrence count, fewer than two anchors).
[[nodiscard]] bool prealigneAncrages(EtatFondation& g, const Textes& textes, const ParametresAlignement& p,
                                     EtatAncrage& etat);
struct EtapesTransfuges;
// The same with the given stage operations.
[[nodiscard]] bool prealigneAncrages(EtatFondation& g, const Textes& textes, const ParametresAlignement& p,
                                     EtatAncrage& etat, const EtapesTransfuges& op);

// Makes the next prealigneAncrages keep the links of the anchor store file
// already under prefix + "_Ancrage.dat" (an imported cesAlign anchor file) as
// protected anchors.
void conserverAnciensPoints(EtatAncrage& etat);

// --- Initial anchors ---------------------------------------------------------------------

// Lays the protected anchors (count 0, chain "preal") into the new anchor store
// open as `dbancrage`, keyed in `treeal1`: the one-to-one links of the old
// store when `conservation` is set (which it clears), then the pre-alignment
// marks of both texts paired in order (start sentinels first), then the pair
// of end sentinels. Logs "Ancrage conserve : (KEY,J)" for each anchor written.
void insererancragesinitiaux(EtatFondation& g, const Textes& textes, EtatAncrage& etat);

// Appends al(0, prev, next, segs1, segs2, status) to chain "preal" of the
// anchor store and enters key in index, unless key is already there.
// segs2 must not be empty. True when the anchor was written.
bool insertpointifnotexist(EtatFondation& g, store::Ref prev, store::Ref next, const std::vector<std::uint32_t>& segs1,
                           const std::vector<std::uint32_t>& segs2, std::string_view status, store::Index& index,
                           std::string_view key);

// --- Chaining ---------------------------------------------------------------------------

// "preal" stays "preal"; otherwise a count of 1 gives "simple", any other
// count "multiple".
std::string simpleoumultiple(std::uint32_t count, std::string_view status);

// Turns the anchors of index1 into the final chain: drops the conflicting
// candidates from index1, numbers the anchors from 1 in key order, links them
// both ways, keys each under its J in index2 and writes the chains "Debut"
// and "Fin" (one reference each). Fails when index1 has fewer than two
// entries.
[[nodiscard]] bool chainerBinomes(EtatFondation& g, std::string_view db, store::Index& index1, store::Index& index2);

// From ref onwards in the key order of index (whose cursor stands on ref's
// entry), the first anchor whose status passes ancrageok; the cursor is left
// on it. Nothing when no such anchor remains.
[[nodiscard]] std::optional<store::Ref> getAncrageOk(EtatFondation& g, std::string_view db, store::Index& index,
                                                     store::Ref ref);

// --- Stop list ----------------------------------------------------------------------------

// Stop-list store (memory only, selector `dbstoplist`): the record "stopword"
// heads its main chain; chain "mots" holds each word, lower-cased and whole;
// index "index" keys each word (cut at 15 bytes) to its record.
//
// Puts every line of the file, lower-cased, into the stop-list store open as
// `dbstoplist` and its index. A missing file (or an empty name) adds nothing;
// a word already there is not added again.
void adddbstoplist(EtatFondation& g, std::string_view file, store::Index& index);

// Whether the form, compared in full and as given (no lower-casing), is a
// word of the stop list whose index is `index`.
[[nodiscard]] bool estStopword(EtatFondation& g, store::Index& index, std::string_view forme);

// The file a Stoplist1/Stoplist2 value names: the name itself when it is
// found (or empty, or absolute), else the same relative name under the
// program folder (RepertoireBrivel, then the executable's folder), else the
// name unchanged.
std::string fichierStoplist(const EtatFondation& g, std::string_view nom);

// The stop-list spelling of a line: ASCII capitals and the UTF-8 Latin-1
// capitals (À..Þ, not ×) lowered, every other byte kept.
std::string minusculeStoplist(std::string_view ligne);

}  // namespace brivel

#include "anchors/transfuges.h"
