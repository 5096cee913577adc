// Records of the formats that list lexical correspondences.

#include "export/binomes.h"

namespace brivel {

// The correspondence records are not built yet: they fail, so that the export
// reports itself incomplete rather than passing for a written one.
bool ecrireBinomeCorresp(ContexteBinome&, const listeentier&, const listeentier&) { return false; }

}  // namespace brivel
