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

}  // namespace brivel
