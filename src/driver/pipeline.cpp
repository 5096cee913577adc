#include "driver/pipeline.h"

#include "foundation/log.h"

namespace brivel {

// Stand-in until the reading, anchoring and alignment stages are built: it
// says so in the log and fails, so that no run passes for an aligned one.
bool alignerDirectement(Globals& g, std::string_view, std::string_view, std::string_view, std::string_view,
                        std::string_view, std::string_view, std::string_view, const std::vector<std::string>&,
                        std::string_view, std::string_view, std::string_view, std::string_view) {
  writeLog(g, "alignerDirectement : le pipeline d'alignement n'est pas encore construit.");
  return false;
}

}  // namespace brivel
