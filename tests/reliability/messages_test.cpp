// The one line a failed run prints on standard error names the file at
// fault, and points to brivel.log only when the log holds the reason.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>

#include "reliability/limite.h"
#include "reliability/outils.h"
#include "support/run.h"
#include "support/scratch.h"

namespace brivel::test {
namespace {

namespace fs = std::filesystem;

// A log that cannot be made holds nothing to point to.
TEST(Messages, ALogThatCannotBeMadeIsNotPointedTo) {
  ScratchDir dir;
  writeSample();
  fs::create_directory("brivel.log");
  const SplitRun r = runBrivelSplit({"a.en.txt", "a.fr.txt", "-export_file", "out.cesalign"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "brivel: error: cannot open brivel.log: Is a directory\n");
  EXPECT_FALSE(fs::exists("out.cesalign"));
}

// A write that the system refuses (here a file-size limit, its signal
// ignored as a shell may) names the file it was writing.
TEST(Messages, AWriteErrorNamesItsFile) {
  ScratchDir dir;
  writeSample();
  const SplitRun r = avecLimite(64 * 1024, [] {
    return runBrivelSplit({"a.en.txt", "a.fr.txt", "-export_file", "out.cesalign"});
  });
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(std::regex_search(r.err, std::regex("^brivel: error: write error on [^ :]+: File too large")))
      << r.err;
}

}  // namespace
}  // namespace brivel::test
