#include "foundation/entities.h"

#include <fstream>

#include "foundation/log.h"
#include "foundation/platform.h"

namespace brivel {

std::string entityTablePath(const EtatFondation& g) {
  return platform::joinPath(g.session.value("RepertoireBrivel"), kEntityTableFile);
}

std::size_t readFileEntities(EtatFondation& g, std::string_view path) {
  // Read directly rather than through the current input: the readers load
  // the table while their document is the current input.
  std::ifstream in{std::string(path), std::ios::binary};
  if (!in || !platform::fileExists(path)) {
    writeLog(g, kEntityTableMissing);
    return 0;
  }
  EntityTable table;
  std::size_t skipped = 0;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!table.addLine(line)) ++skipped;
  }
  if (in.bad()) {
    writeLog(g, kEntityTableMissing);
    return skipped;
  }
  g.treedbentities = std::move(table);
  return skipped;
}

std::string entities2utf8(const EtatFondation& g, std::string_view text) {
  return entities2utf8(g.treedbentities ? &*g.treedbentities : nullptr, text);
}

void closeDbEntities(EtatFondation& g) { g.treedbentities.reset(); }

}  // namespace brivel
