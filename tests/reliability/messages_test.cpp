// The one line a failed run prints on standard error names the file at
// fault, and points to brivel.log only when the log holds the reason.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <csignal>
#include <string>
#include <sys/resource.h>

#include "support/run.h"
#include "support/scratch.h"

namespace brivel::test {
namespace {

namespace fs = std::filesystem;

std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void writeSample() {
  std::ofstream("a.en.txt", std::ios::binary) << readFile(sourceDir() / "samples" / "lighthouse.en.txt");
  std::ofstream("a.fr.txt", std::ios::binary) << readFile(sourceDir() / "samples" / "lighthouse.fr.txt");
}

// Runs f with files limited to `octets` bytes, the signal of a write past
// the limit ignored (the write then fails with EFBIG): what the runs it
// starts inherit.
template <class F>
auto avecLimite(rlim_t octets, F f) {
  rlimit avant{};
  ::getrlimit(RLIMIT_FSIZE, &avant);
  rlimit limite = avant;
  limite.rlim_cur = octets;
  struct sigaction ignorer {}, ancien{};
  ignorer.sa_handler = SIG_IGN;
  ::sigaction(SIGXFSZ, &ignorer, &ancien);
  ::setrlimit(RLIMIT_FSIZE, &limite);
  auto r = f();
  ::setrlimit(RLIMIT_FSIZE, &avant);
  ::sigaction(SIGXFSZ, &ancien, nullptr);
  return r;
}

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
