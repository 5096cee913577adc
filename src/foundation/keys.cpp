/*
 * Hands out sequence numbers and builds zero-padded decimal keys for indexes.
 */
#include "foundation/keys.h"

#include <cassert>

namespace brivel {

std::optional<std::uint32_t> incCompte(EtatFondation& g) {
  if (!g.compte) return std::nullopt;
  std::uint32_t n = *g.compte;
  g.compte = n + 1;
  return n;
}

std::string num_key(std::uint64_t n, int len) {
  assert(len >= 1 && len <= 20);
  std::string key(static_cast<std::size_t>(len), '0');
  // Digits fill from the right: 42 with len 5 gives "00042", 12345 with len 3 gives "345".
  for (int i = len - 1; i >= 0 && n != 0; --i) {
    key[static_cast<std::size_t>(i)] = static_cast<char>('0' + n % 10);
    n /= 10;
  }
  return key;
}

std::string numinumj_Keyij(std::uint32_t i, std::uint32_t j) { return num_key(i, 8) + num_key(j, 8); }

}  // namespace brivel
