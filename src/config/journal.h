#pragma once

// The configuration stores' single route to the run's log.

#include <string_view>

#include "foundation/etat.h"
#include "foundation/log.h"

namespace brivel {

inline void journal(EtatFondation& g, std::string_view message) { writeLog(g, message); }

}  // namespace brivel
