#pragma once

// The two stores of a text, shared by every later stage (anchors, alignment,
// export, import, cognates, correspondences, evaluation), which only read them.
//
// Token store "_Token<suffix>.dat", main chain (""): one record celltoken per
// token type, the type created last at the front and the sentinel type (form
// " ¤ ", no key, no code) always last; chains "NbTok" and "NbOcc" (one
// uint32 each); indexes "index1" (index key, 20 bytes, plus " ¤ " for the
// sentinel), "index2" (code, 3 bytes) and "index3" (form of the first
// occurrence, 20 bytes).
//
// Segment store "_Segment<suffix>.dat", main chain (""): one record
// cellsegment per segment in reading order, between the head sentinel s0
// (Num 0) and the tail sentinel (Num N+1); chain "NbSeg" (N) and chain
// "nomDeFichier" (one [file name, first segment number] per input file);
// indexes "index1" (8-digit Num), "index2" (Id, 40 bytes) and "index3"
// (8-digit Num of the segments carrying a pre-alignment mark, and both
// sentinels).
//
// Index keys are cut to the index's key length by the store. Two index keys
// that agree up to that length stay two types, or two segments: the lookups
// below compare the full key or id of the records found under a cut key.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/listetoken.h"  // the join mark, also the form and key of the sentinel type
#include "foundation/listtypes.h"
#include "foundation/store.h"
#include "foundation/token.h"

namespace brivel {

// A token type. Counts are 32-bit: a type of a long book may well occur more
// than 65,535 times.
struct celltoken {
  std::string forme;  // "orth" value of the latest occurrence recorded
  std::string key;    // index key of that occurrence (the full key, uncut)
  std::string code;   // three bytes, "" for the sentinel or once codes ran out
  std::uint32_t nbOcc = 0;
  // Segment numbers of the first kMaxOccurrences occurrences, newest first;
  // a segment holding the type twice is listed twice.
  std::vector<std::uint32_t> occurrences;
  friend bool operator==(const celltoken&, const celltoken&) = default;
};
BRIVEL_RECORD(celltoken, "t", forme, key, code, nbOcc, occurrences)

inline constexpr std::uint32_t kMaxOccurrences = 5000;

// A segment (sentence). NbCar and Length are 32-bit for every kind of segment.
struct cellsegment {
  std::string id;
  std::uint32_t num = 0;
  std::uint32_t cumulPos = 0;  // running length (characters or occurrences) to its end
  listetoken tokens;           // word and markup tokens in text order
  std::uint32_t nbCar = 0;     // characters of its word forms
  std::uint32_t length = 0;    // length in items, as its recording path counts them
  listeref tokenRefs;          // types of its word tokens, in token order
  listedepend deps;            // dependency relations (xip input), else empty
  friend bool operator==(const cellsegment&, const cellsegment&) = default;
};
BRIVEL_RECORD(cellsegment, "s", id, num, cumulPos, tokens, nbCar, length, tokenRefs, deps)

// --- Names -------------------------------------------------------------------

inline constexpr std::string_view kDbToken = "dbtoken";
inline constexpr std::string_view kDbSegment = "dbsegment";
// The selectors of the two texts' stores while a run aligns them.
inline constexpr std::string_view kDbToken1 = "dbtoken1";
inline constexpr std::string_view kDbToken2 = "dbtoken2";
inline constexpr std::string_view kDbSegment1 = "dbsegment1";
inline constexpr std::string_view kDbSegment2 = "dbsegment2";
inline constexpr std::string_view kChaineNbTok = "NbTok";
inline constexpr std::string_view kChaineNbOcc = "NbOcc";
inline constexpr std::string_view kChaineNbSeg = "NbSeg";
inline constexpr std::string_view kChaineNomDeFichier = "nomDeFichier";

std::string nomDbToken(std::string_view suffixe);    // "_Token" + suffix + ".dat"
std::string nomDbSegment(std::string_view suffixe);  // "_Segment" + suffix + ".dat"

struct SpecIndex {
  std::string_view nom;
  int keyLength;
  int nodeSize;
};
inline constexpr SpecIndex kIndexTokKey{"index1", 20, 4};
inline constexpr SpecIndex kIndexTokCode{"index2", 3, 1};
inline constexpr SpecIndex kIndexTokForme{"index3", 20, 4};
inline constexpr SpecIndex kIndexSegNum{"index1", 8, 4};
inline constexpr SpecIndex kIndexSegId{"index2", 40, 4};
inline constexpr SpecIndex kIndexSegPreal{"index3", 8, 4};

// --- Records -----------------------------------------------------------------

celltoken typeSentinelle();
cellsegment sentinelleDebut();
// s("s" + (N+1), N+1, T, [[["orth", "<Fin de fichier>"]]], 0, 0, [], []).
cellsegment sentinelleFin(std::uint32_t n, std::uint32_t total);
// The 8-digit key of a segment number (index1 and index3 of a segment store).
std::string cleNumSegment(std::uint32_t num);

// --- Layout --------------------------------------------------------------------

struct IndexToken {
  store::Index* key = nullptr;
  store::Index* code = nullptr;
  store::Index* forme = nullptr;
};
struct IndexSegment {
  store::Index* num = nullptr;
  store::Index* id = nullptr;
  store::Index* preal = nullptr;
};

// A new token store's three indexes, and the sentinel type at the front of
// its main chain, keyed " ¤ " in "index1". The store must be empty.
IndexToken initialiserDbToken(store::Store& s);
IndexToken ouvrirIndexToken(store::Store& s);
// A new segment store's three indexes.
IndexSegment initialiserDbSegment(store::Store& s);
IndexSegment ouvrirIndexSegment(store::Store& s);

// Completes a segment store of n segments whose final running total is
// `total`: the head sentinel at the front, the tail sentinel at the end, each
// entered in the three indexes, and n appended to "NbSeg".
void completerDbSegment(store::Store& s, const IndexSegment& ix, std::uint32_t n, std::uint32_t total);
// Appends [file name without folder, first segment number in decimal] to
// "nomDeFichier" when an input file of the text is opened.
void ajouterNomDeFichier(store::Store& s, std::string_view nom, std::uint32_t premierSegment);
// Appends the type and occurrence counts to "NbTok" and "NbOcc".
void ecrireComptesDbToken(store::Store& s, std::uint32_t nbTok, std::uint32_t nbOcc);

// --- Checks of stores read from outside --------------------------------------------

// The first fault of a segment store given as input (a saved store): a main
// chain whose records are not the segments numbered 0 to N+1 in order with
// N in "NbSeg", or a number or id index that does not lead from each
// segment's key to that segment, once. Nothing when the store is whole. A
// record of another type throws store::StoreError.
[[nodiscard]] std::optional<std::string> defautDbSegment(store::Store& s);
// The same for a token store: every entry of its key index leads to a type
// of the main chain under that type's key (the sentinel under " ¤ "), and
// every type has one entry there.
[[nodiscard]] std::optional<std::string> defautDbToken(store::Store& s);

// --- Lookups -------------------------------------------------------------------

// The type whose full index key is `key` (the sentinel for " ¤ ").
[[nodiscard]] std::optional<store::Ref> chercheType(const store::Store& s, store::Index& keyIndex,
                                                    std::string_view key);
// The type created by an occurrence of form `forme`: the oldest such type
// whose record still holds that form is not guaranteed (Forme follows the
// latest occurrence), so the first entry under the form is taken when none
// matches fully.
[[nodiscard]] std::optional<store::Ref> chercheTypeForme(const store::Store& s, store::Index& formIndex,
                                                         std::string_view forme);
// The segment whose full id is `id` (the first recorded when an input repeats it).
[[nodiscard]] std::optional<store::Ref> chercheSegmentId(const store::Store& s, store::Index& idIndex,
                                                         std::string_view id);
// The segment of number num.
[[nodiscard]] std::optional<store::Ref> chercheSegmentNum(store::Index& numIndex, std::uint32_t num);

}  // namespace brivel
