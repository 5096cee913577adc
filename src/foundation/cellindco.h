#pragma once

// The word-correspondence record indco(Score, Ids1, Ids2) and the layout of
// the correspondence store that the correspondence extraction writes and the
// export, the lexicon builder and the evaluation read.
//
// Score is the pair's score (-1.0 for a correspondence imported from an
// aligned file); Ids1 and Ids2 are the token ids ("id" values) of each side.
//
// Correspondence store "_corresp.dat" under the run prefix, selector
// `dbcorresp`: indco records on its main chain; "index1" maps each text-1
// token id of a correspondence to its record, "index2" each text-2 token id
// (key length 40, node size 2, a key may have several entries).

#include <string_view>

#include "foundation/listtypes.h"
#include "foundation/store.h"

namespace brivel {

struct cellindco {
  double poids = 0.0;
  listechaine ids1;
  listechaine ids2;
  friend bool operator==(const cellindco&, const cellindco&) = default;
};
BRIVEL_RECORD(cellindco, "indco", poids, ids1, ids2)

// The one name of the correspondence store, under the run prefix.
inline constexpr std::string_view kFichierCorresp = "_corresp.dat";
inline constexpr std::string_view kDbCorresp = "dbcorresp";
inline constexpr std::string_view kIndexCorresp1 = "index1";
inline constexpr std::string_view kIndexCorresp2 = "index2";
inline constexpr int kCleCorresp = 40;
inline constexpr int kNoeudCorresp = 2;

}  // namespace brivel
