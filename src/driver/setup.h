#pragma once

// The start of a run in the current folder: the log "brivel.log", the run
// prefix `path`, the work folder "./temp" and the session store "_Projet.prj".

#include <cstddef>
#include <string>
#include <vector>

#include "driver/run.h"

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
void creerPrefixeEtSession(Run& g);

// How many runs keep their work stores under "./temp" when default.dat says
// nothing (its chain "TravauxConserves", loaded as a session value).
inline constexpr std::size_t kTravauxConservesParDefaut = 10;
// The number the session asks for: a whole number of at least 1, else the
// default.
std::size_t travauxConserves(const Session& session);

// Bounds "./temp" at the start of a run: the temporary files that killed
// runs left there (NAME.tmpPID of a process that no longer runs) go, and so
// do the work files of every run prefix but the `garder` newest (by the
// time their files were last written): the current run's prefix `courant`
// ("H-M-S-C") counts first. A prefix holding one of the files this run reads
// (`entrees`) stays. Gives the number of files removed. Nothing outside
// "./temp" is touched.
std::size_t nettoyerTemp(std::size_t garder, const std::vector<std::string>& entrees, std::string_view courant);

}  // namespace brivel
