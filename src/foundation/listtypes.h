#pragma once

// The list types passed between subsystems. Lists are plain vectors: the
// helpers of "foundation/listes.h" never change their inputs, they return
// new lists.

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/store.h"

namespace brivel {

using listechaine = std::vector<std::string>;
using listeentier = std::vector<std::uint32_t>;
using listereel = std::vector<double>;
using listeref = std::vector<store::Ref>;
using listelister = std::vector<listeref>;
// Dependencies of a segment: each a relation name followed by its argument ids.
using listedepend = std::vector<listechaine>;

// A key string with the record it designates.
struct kr {
  std::string key;
  store::Ref ref;
  friend bool operator==(const kr&, const kr&) = default;
};
using listekr = std::vector<kr>;

}  // namespace brivel
