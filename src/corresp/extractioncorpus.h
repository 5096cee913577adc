#pragma once

// The word correspondences of a whole aligned text pair: for every link of
// the run's alignment store, the pair extraction of its segments' tokens
// without stop words, kept in the correspondence store "_corresp.dat" under
// the run prefix (layout in foundation/cellindco.h), with chain "id" (the
// ids of each link's segments, side 1 first) and "index3"/"index4" (each
// token id of a linked segment of side 1 / side 2 -> its "id" record), which
// the lexicon collection reads.

#include <string>
#include <string_view>

#include "config/parametres.h"
#include "corresp/etat_corresp.h"
#include "corresp/extraction.h"
#include "document/texte.h"
#include "foundation/etat.h"
#include "foundation/listtypes.h"

namespace brivel {

inline constexpr std::string_view kIndexCorresp3 = "index3";
inline constexpr std::string_view kIndexCorresp4 = "index4";
inline constexpr std::string_view kChaineIdCorresp = "id";

// "(12,13 ; 12)": the segment numbers of the two sides of a link.
std::string ligneLien(const listeentier& segs1, const listeentier& segs2);

// Result reordered by the side-1 tokens: for each token, the first
// remaining correspondence of its id; the ones left follow as they were.
listeindco reordonnelisteindco(const listetoken& tokens, listeindco result);

// Builds the stop-list store from the parameter store (unless a caller
// holds it open) and extracts. Needs the parameter store open, the segment
// stores of both texts with their number indexes, and the run's alignment
// store on file. Fails when the parameter store names no stop lists;
// otherwise succeeds, also when the extraction is refused with its message
// (nothing learnt, P0 values not computed).
[[nodiscard]] bool lanceExtractCorresp(EtatFondation& g, const ParametresAlignement& p, EtatCorresp& etat,
                                       const Textes& textes);
// The extraction proper, the stop lists in place.
void extractFullCorresp(EtatFondation& g, const ParametresAlignement& p, EtatCorresp& etat, const Textes& textes);

}  // namespace brivel
