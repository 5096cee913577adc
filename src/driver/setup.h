#pragma once

// The start of a run in the current folder: the log "brivel.log", the run
// prefix `path`, the work folder "./temp" and the session store "_Projet.prj".

#include <string>

#include "foundation/globals.h"

namespace brivel {

inline constexpr std::string_view kTempFolder = "./temp";
inline constexpr std::string_view kSessionStoreName = "_Projet.prj";
inline constexpr std::string_view kSessionSelector = "dbsession";

// "./temp/H-M-S-C": hours, minutes, seconds and hundredths, without leading zeros.
std::string tempprefixe(const platform::LocalTime& t);
// The time one hundredth of a second later (wrapping at midnight).
platform::LocalTime nextHundredth(platform::LocalTime t);
// Makes "./temp" when it is missing; an existing folder is left untouched, and
// a folder that cannot be made is not reported here.
void creertempsibesoin();

// Takes the run prefix from the clock, makes "./temp" when needed, stores
// `path` and creates the session store prefix + "_Projet.prj" (selector
// `dbsession`, left open). When a run started in the same hundredth already
// owns that prefix, the next free hundredth is taken. Store and file errors
// are not caught.
void creerPrefixeEtSession(Globals& g);

}  // namespace brivel
