// The tuning tool runs each candidate store in a folder of its own: paths
// given relative to where it was started must still reach the binary and
// the books, and a run that fails leaves its output where the tool says.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

#include "support/files.h"
#include "support/run.h"
#include "support/scratch.h"

namespace brivel::test {
namespace {

namespace fs = std::filesystem;

// Runs brivel-tune on one book with the built-in values; standard output and
// standard error together.
RunResult tune(const std::string& brivel, const std::string& livres) {
  const std::string cmd = shellQuote((binaryDir() / "brivel-tune").string()) + " --books " + shellQuote(livres) +
                          " --book lafaute --jobs 1 --brivel " + shellQuote(brivel) + " >tune.txt 2>&1";
  const int st = std::system(cmd.c_str());
  return {WIFEXITED(st) ? WEXITSTATUS(st) : -1, readFile("tune.txt")};
}

TEST(TuneTool, RelativePathsReachTheBinaryAndTheBooks) {
  ScratchDir dir;
  const RunResult r = tune(fs::relative(brivelExe()).string(), fs::relative(booksDir()).string());
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out.find("failed"), std::string::npos) << r.out;
  // The book's line: bead precision, recall and F1 after the first bar; a
  // run that never reached the binary would score 0.
  const std::size_t ligne = r.out.find("\nlafaute");
  ASSERT_NE(ligne, std::string::npos) << r.out;
  std::istringstream champs(r.out.substr(r.out.find('|', ligne) + 1));
  double p = 0, rappel = 0, f1 = 0;
  champs >> p >> rappel >> f1;
  EXPECT_GT(f1, 0.8) << r.out;
}

TEST(TuneTool, AFailedRunKeepsTheOutputItPointsTo) {
  ScratchDir dir;
  writeFile("echoue.sh", "#!/bin/sh\necho cannot align\nexit 3\n");
  fs::permissions("echoue.sh", fs::perms::owner_all);
  const RunResult r = tune("echoue.sh", booksDir().string());
  ASSERT_EQ(r.status, 0) << r.out;
  const std::string voir = "(see ";
  const std::size_t debut = r.out.find(voir);
  ASSERT_NE(debut, std::string::npos) << r.out;
  const std::size_t fin = r.out.find(')', debut);
  const fs::path sortie = r.out.substr(debut + voir.size(), fin - debut - voir.size());
  EXPECT_EQ(readFile(sortie), "cannot align\n") << r.out;
  EXPECT_NE(r.out.find("kept in"), std::string::npos) << r.out;
  std::error_code ec;
  fs::remove_all(sortie.parent_path().parent_path().parent_path(), ec);
}

}  // namespace
}  // namespace brivel::test
