#include "export/sorties.h"

#include "foundation/log.h"

namespace brivel {

// Stand-in until the export formats are built: it says so in the log and
// fails, so that no run passes for an exported one.
bool exporterAlignement(Globals& g, std::string_view, std::string_view, std::string_view, store::Ref, store::Ref) {
  writeLog(g, "exporterAlignement : l'export n'est pas encore construit.");
  return false;
}

}  // namespace brivel
