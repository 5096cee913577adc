#pragma once

// The cognate-class and position weights of the "PCP" pair score, derived
// from the pair counters of the learning: the rarer a class among all the
// compared pairs, the larger its weight (-log10 of its share).

#include <cstdint>
#include <optional>

#include "corresp/etat_corresp.h"

namespace brivel {

// The weight of a class counted `count` times among `nbcomp` pairs. A class
// never seen weighs as one seen a tenth of a time: rare, but finite.
double poidsClasse(std::uint32_t count, std::uint32_t nbcomp);

// Sets scascognat[0..3], spos1 and spos2 from the counters. Fails, setting
// nothing, when a counter is missing or when nbcog0, nbcog1, nbcog2, nbtrans
// or nbcomp is 0. Weights already set are kept: the first ones hold until
// retractsParam.
[[nodiscard]] bool assertsParam(EtatCorresp& etat);
// Removes every weight.
void retractsParam(EtatCorresp& etat);

}  // namespace brivel
