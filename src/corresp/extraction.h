#pragma once

// Word correspondences of one aligned pair of segments: every pair (token of
// side 1, token of side 2) gets a score, then pairs are taken by falling
// score so that each token id ends up in at most one pair.

#include <cstdint>
#include <string_view>
#include <vector>

#include "config/parametres.h"
#include "corresp/etat_corresp.h"
#include "foundation/cellindco.h"
#include "foundation/etat.h"
#include "foundation/store.h"
#include "foundation/token.h"

namespace brivel {

using listeindco = std::vector<cellindco>;

// Pairs above this product of the two lengths are not scored.
inline constexpr std::uint64_t kBorneExtraction = 10000;
// Relative distances from this one on take the weight spos1.
inline constexpr double kSeuilPosition = 0.2;

// The correspondences of Tokens1 and Tokens2 by Mode: "cognat" scores a pair
// by the weight of its cognate test, "PCP" by its co-occurrence, cognate
// class and position terms, any other mode 0.0. Best first; each token id
// of either side at most once. Len1 and Len2 are the lengths the caller
// holds for the two sides (not recounted). A product above 10000 scores
// nothing and notes it in the log. The cognate tests read their weights in
// the parameters, the PCP terms the learnt weights and co-occurrences.
listeindco extractCorresp(EtatFondation& g, const ParametresAlignement& p, const EtatCorresp& etat,
                          std::string_view mode, const listetoken& tokens1, std::uint32_t len1,
                          const listetoken& tokens2, std::uint32_t len2);

// The sum of the scores of the correspondences extractCorresp gives (in its
// order), without building them: the cognate score of a pair of segments.
double sommeCorresp(EtatFondation& g, const ParametresAlignement& p, const EtatCorresp& etat, std::string_view mode,
                    const listetoken& tokens1, std::uint32_t len1, const listetoken& tokens2, std::uint32_t len2);

// The score of one pair by Mode, Pos1 and Pos2 being 1-based positions.
double valeurindice(EtatFondation& g, const ParametresAlignement& p, const EtatCorresp& etat, std::string_view mode,
                    const Token& t1, std::uint32_t pos1, std::uint32_t len1, const Token& t2, std::uint32_t pos2,
                    std::uint32_t len2);

// The key that orders the scores: round(S x 10000) + 1000000000 in ten
// digits, held as an unsigned 32-bit value.
std::uint32_t cleScore(double score);

// The tokens whose "orth", lower-cased (A-Z), is not a key of the stop list.
listetoken elimineStopList(store::Index* stopTree, const listetoken& tokens);

}  // namespace brivel
