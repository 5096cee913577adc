#pragma once

// The export's own state: the indexes of the correspondence store while an
// export lists the correspondences of its links, and the filter queries that
// the bilingual headers show.

#include <optional>
#include <string>

#include "foundation/store.h"

namespace brivel {

struct EtatExport {
  // "index1" and "index2" (token id of text 1, of text 2) of "_Corresp.dat".
  store::Index* treeco1 = nullptr;
  store::Index* treeco2 = nullptr;
  // The queries that filtered text 1 and text 2, when there were any.
  std::optional<std::string> requete1;
  std::optional<std::string> requete2;
};

}  // namespace brivel
