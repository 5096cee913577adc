// STAND-IN until the alignment driver is built: it says so in the log and
// fails, so that no run passes for an aligned one.

#include "align/aligne.h"
#include "foundation/log.h"

namespace brivel {

bool alignementDesPhrases(Globals& g) {
  writeLog(g, "alignementDesPhrases : le calcul de l'alignement n'est pas encore construit.");
  return false;
}

}  // namespace brivel
