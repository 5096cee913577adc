/*
 * Files one record reference under several index keys, with one insertion per list element,
 * repeated elements included.
 */
#include "foundation/liens.h"

#include "foundation/keys.h"

namespace brivel {

void insertKeyAl(store::Index& index, const listeentier& nums, store::Ref ref) {
  for (std::uint32_t n : nums) index.insert(num_key(n, 8), ref);
}

void insertKeyCo(store::Index& index, const listechaine& keys, store::Ref ref) {
  for (const std::string& k : keys) index.insert(k, ref);
}

}  // namespace brivel
