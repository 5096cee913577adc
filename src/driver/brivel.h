#pragma once

namespace brivel {

// Runs brivel on its command line and gives the process exit status:
// 0 only when the export was written, 1 for a committed run that failed,
// 2 for a set-up failure (usage text).
int mainBrivel(int argc, char** argv);

}  // namespace brivel
