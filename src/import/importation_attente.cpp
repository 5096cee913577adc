// STAND-IN until the cesAlign import is built: it says so in the log and
// gives nothing, so that an anchor file is never silently left unread.

#include "foundation/log.h"
#include "import/importation.h"

namespace brivel {

std::optional<std::uint32_t> importerAlignement(Globals& g, std::string_view, std::string_view, std::string_view, int,
                                                int, int) {
  writeLog(g, "importerAlignement : l'importation des fichiers cesAlign n'est pas encore construite.");
  return std::nullopt;
}

}  // namespace brivel
