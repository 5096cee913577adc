#pragma once

// Index entries of alignment links: a link store indexes every link under
// each segment number of a side, so the link holding a given segment is one
// key search away.

#include "foundation/listtypes.h"
#include "foundation/store.h"

namespace brivel {

// For each segment number n, in order, the key num_key(n, 8) with ref into
// the given index of the link store (nothing for an empty side). Store errors
// reach the caller.
void insertKeyAl(store::Index& index, const listeentier& nums, store::Ref ref);
// Each string of keys, in order, with ref into the given index.
void insertKeyCo(store::Index& index, const listechaine& keys, store::Ref ref);

}  // namespace brivel
