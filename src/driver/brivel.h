#pragma once

// The entry point of one run: the log, the defaults, the run prefix and its
// session store, the command line, the pipeline and the export.

#include <string>
#include <vector>

#include "driver/etapes.h"
#include "driver/options.h"
#include "driver/run.h"

namespace brivel {

// Exit statuses of a run.
inline constexpr int kExitExported = 0;  // the export was written
inline constexpr int kExitFailed = 1;    // a committed run wrote no export, or an error stopped it
inline constexpr int kExitUsage = 2;     // the command line or the named files were refused
inline constexpr int kExitHelp = 0;      // the usage text was asked for (-h, -help, --help)

// One run in the current folder on the token list argv[1..]. Store and
// platform errors that no helper turns into a failure are thrown.
int executerBrivel(Run& g, const std::vector<std::string>& tokens);

// The end of a committed run, once the pipeline has run: the step "export"
// (driver/pipeline.h), then the log closed; gives kExitExported only when
// every export file was written.
int exporterResultat(Run& g, const Reglages& r);

// Runs brivel on its command line and gives the process exit status.
int mainBrivel(int argc, char** argv);

}  // namespace brivel
