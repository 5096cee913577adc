#pragma once

// The statistics store "_Stats.dat" of a run (selector `dbstats`): one chain
// per statistic, whose first record is its value (unsigned counts, real
// rates and means).

#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/etat.h"

namespace brivel {

inline constexpr std::string_view selStats = "dbstats";
inline constexpr std::string_view fichierStats = "_Stats.dat";

// Replace the first record of the statistic's chain, or start the chain.
void majStatsReal(EtatFondation& g, std::string_view nom, double valeur);
void majStatsInt(EtatFondation& g, std::string_view nom, std::uint32_t valeur);

// The statistic as text ("%g" for reals, decimal for counts); "" when it was
// never written.
std::string chercheStatsReal(EtatFondation& g, std::string_view nom);
std::string chercheStatsInt(EtatFondation& g, std::string_view nom);

// Creates the store anew under the run prefix (through `cree`) with the six
// document counts of both texts. Fails when there is no run prefix.
[[nodiscard]] bool recreerdbstats(EtatFondation& g, std::string_view suffixe1, std::string_view suffixe2,
                                  std::uint32_t nbSeg1, std::uint32_t nbOcc1, std::uint32_t nbTok1,
                                  std::uint32_t nbSeg2, std::uint32_t nbOcc2, std::uint32_t nbTok2);

}  // namespace brivel
