#pragma once

// The list types passed between subsystems. Lists are plain vectors: the
// helpers of "foundation/listes.h" never change their inputs, they return
// new lists.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "foundation/store.h"

namespace brivel {

using listechaine = std::vector<std::string>;
using listeentier = std::vector<std::uint32_t>;
using listereel = std::vector<double>;
using listeref = std::vector<store::Ref>;
using listelister = std::vector<listeref>;
// A dependency relation of a parsed sentence: its name followed by its
// features, then the ids of its arguments in document order; stored as a
// two-element list [[name, feature...], [argument...]].
using depend = std::pair<listechaine, listechaine>;
// Dependencies of a segment (empty but for parsed input).
using listedepend = std::vector<depend>;

// A key string with the record it designates.
struct kr {
  std::string key;
  store::Ref ref;
  friend bool operator==(const kr&, const kr&) = default;
};
using listekr = std::vector<kr>;

// A scored correspondence: its score, the kind of unit it links and the
// record it designates.
struct corr {
  double reel = 0;
  std::string symbole;
  store::Ref ref;
  friend bool operator==(const corr&, const corr&) = default;
};
using listecorr = std::vector<corr>;

// One-byte characters.
using listechar = std::vector<char>;

// A kept correspondence: the references of two records, one of each text
// (token types, in the correspondence filters).
struct co {
  store::Ref ref1, ref2;
  friend bool operator==(const co&, const co&) = default;
};
using cellcorresp = std::vector<co>;

// A candidate correspondence: the two references and five measures. The
// filters test v1 against an absolute threshold, v2 against v3 and v4
// against v5 for the margin over rival candidates.
struct co2 {
  store::Ref ref1, ref2;
  double v1 = 0, v2 = 0, v3 = 0, v4 = 0, v5 = 0;
  friend bool operator==(const co2&, const co2&) = default;
};
using cellcorresp2 = std::vector<co2>;

}  // namespace brivel
