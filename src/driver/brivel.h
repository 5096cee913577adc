#pragma once

// The entry point of one run: the log, the defaults, the run prefix and its
// session store, the command line, the pipeline and the export.

#include <string>
#include <vector>

#include "foundation/globals.h"

namespace brivel {

// Exit statuses of a run.
inline constexpr int kExitExported = 0;  // the export was written
inline constexpr int kExitFailed = 1;    // a committed run wrote no export, or an error stopped it
inline constexpr int kExitUsage = 2;     // the set-up failed: the usage text was printed

// One run in the current folder on the token list argv[1..]. Store and
// platform errors that no helper turns into a failure are thrown.
int executerBrivel(Globals& g, const std::vector<std::string>& tokens);

// Runs brivel on its command line and gives the process exit status.
int mainBrivel(int argc, char** argv);

}  // namespace brivel
