#pragma once

// Reading aligned texts into link stores: cesAlign anchor files and bitexts.

#include <cstdint>
#include <optional>
#include <string_view>

#include "foundation/globals.h"

namespace brivel {

// Reads the cesAlign file `fichier` into the link store file `fichierStore`
// (built in memory on `dbalignement` and copied there): links of type
// `type`, the side `pos1` of each link's targets belonging to text 1 and
// `pos2` to text 2; `bordures` 1 adds the border links [0]-[0] and
// [nbseg1+1]-[nbseg2+1]. Gives the link count (0 after a reading that failed
// and wrote no store); nothing when the import could not be run at all.
[[nodiscard]] std::optional<std::uint32_t> importerAlignement(Globals& g, std::string_view fichier,
                                                             std::string_view fichierStore, std::string_view type,
                                                             int pos1, int pos2, int bordures);

}  // namespace brivel
