#pragma once

// Helpers of the runs that reach the entry operations from the command line:
// the sample pair copied into the scratch folder, the listing of a folder,
// and the check of a refused command line.

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "driver/brivel.h"
#include "support/files.h"
#include "support/run.h"
#include "support/scratch.h"

namespace brivel::test {

// The sample pair as l.en.txt and l.fr.txt.
inline void copierExemple() {
  namespace fs = std::filesystem;
  fs::copy_file(sourceDir() / "samples" / "lighthouse.en.txt", "l.en.txt");
  fs::copy_file(sourceDir() / "samples" / "lighthouse.fr.txt", "l.fr.txt");
}

// Every file and folder under the current folder, by relative path.
inline std::set<std::string> contenu() {
  namespace fs = std::filesystem;
  std::set<std::string> noms;
  for (const auto& e : fs::recursive_directory_iterator(".")) noms.insert(e.path().lexically_normal().string());
  return noms;
}

// A command line refused before anything is read or written: exit 2, the
// one line "brivel: " + ligne on standard error, and no file left behind
// (the captures of standard output and standard error apart).
inline void attendreRefus(const std::vector<std::string>& args, const std::string& ligne) {
  namespace fs = std::filesystem;
  const std::set<std::string> avant = contenu();
  const SplitRun r = runBrivelSplit(args);
  EXPECT_EQ(r.status, kExitUsage) << ligne;
  EXPECT_EQ(r.err, "brivel: " + ligne + "\n");
  fs::remove("out.txt");
  fs::remove("err.txt");
  EXPECT_EQ(contenu(), avant) << ligne;
}

inline std::size_t compter(const std::string& texte, const std::string& motif) {
  std::size_t n = 0;
  for (std::size_t p = texte.find(motif); p != std::string::npos; p = texte.find(motif, p + motif.size())) ++n;
  return n;
}

}  // namespace brivel::test
