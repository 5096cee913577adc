// STAND-IN until the transfuge collection, candidate updates, filtering and
// block index are built: this file goes away with them. Nothing here is ever
// called by the extraction driver, which first asks transfugesDisponibles().

#include "anchors/ancrages.h"

namespace brivel {

bool transfugesDisponibles() { return false; }

bool relevertransfuges(Globals&, EtatAncrage&) { return false; }
bool confronter(Globals&, EtatAncrage&) { return false; }
bool deleteprealign(Globals&, EtatAncrage&) { return false; }
std::optional<std::uint32_t> filtreprealign(Globals&, EtatAncrage&, std::uint8_t) { return std::nullopt; }
bool creerindexconv(Globals&, EtatAncrage&) { return false; }
bool deleteindexconv(Globals&, EtatAncrage&) { return false; }

}  // namespace brivel
