#pragma once

// The P0 values of the co-occurrence table (-log10 of the hypergeometric
// probability of the joint count of two keys learnt as independent) and the
// pair counters of the learning pass (position and cognate class).

#include <cstdint>
#include <string_view>

#include "corresp/etat_corresp.h"
#include "foundation/etat.h"
#include "foundation/store.h"

namespace brivel {

// Whether a learnt count moved by delta stays a 32-bit count: never below 0,
// never past its width.
[[nodiscard]] bool compteDeplacable(std::uint64_t valeur, std::int64_t delta);

// Counts one pair of kept tokens (positions from 0 among L1 and L2 kept
// tokens) by relative distance and cognate class of its forms; increment is
// the signed step of the learning pass (+1 learns, -1 takes back). Fails,
// changing no counter, when one of the three would leave 32 bits.
[[nodiscard]] bool majnbcomp(EtatCorresp& etat, std::string_view word1, std::string_view word2, std::uint32_t l1,
                             std::uint32_t pos1, std::uint32_t l2, std::uint32_t pos2, std::int32_t increment);
// The same for one counter; majnbcog also fails for a class outside 0..3.
[[nodiscard]] bool majnbpos(EtatCorresp& etat, double d, std::int32_t increment);
[[nodiscard]] bool majnbcog(EtatCorresp& etat, std::uint32_t cognateClass, std::int32_t increment);

// Recomputes the MinusLogP0 of every co-occurrence record; sets
// `modifdbparamcorr` and chain "calcp0" to 1. Fails when the parameter
// store is not open.
[[nodiscard]] bool calcP0(EtatFondation& g, EtatCorresp& etat);
// One record: its codes' occurrence counts and its joint count give the value.
[[nodiscard]] bool majp0(EtatFondation& g, std::uint32_t n, std::uint32_t count, std::string_view key, store::Ref ref,
                         store::Index& codeTree1, store::Index& codeTree2);

double moinslogp0(std::uint32_t n, std::uint32_t a, std::uint32_t b, std::uint32_t k);
double premiertermep0(std::uint32_t n, std::uint32_t big, std::uint32_t small, std::uint32_t j);
double secondtermep0(std::uint32_t n, std::uint32_t big, std::uint32_t small, std::uint32_t j);
// log10(x) for x > 0, else -1e-100.
double logarithme(double x);

}  // namespace brivel
