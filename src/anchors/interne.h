#pragma once

// Helpers shared by the transfuge stages of the anchor extraction.

#include <string_view>

#include "foundation/etat.h"
#include "foundation/log.h"

namespace brivel::ancrages_detail {

// A progress line of the extraction: to the log file only, never echoed on
// the screen (there are thousands per pass). Not flushed by itself: the next
// writeLog line flushes it.
inline void ligneFichierLog(EtatFondation& g, std::string_view ligne) { g.io.writer(kLogSymbol).line(ligne); }

}  // namespace brivel::ancrages_detail
