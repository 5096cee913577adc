#pragma once

// Helpers of the runs that reach the entry operations from the command line:
// the sample pair copied into the scratch folder, the listing of a folder,
// and the check of a refused command line.

#include <cstdlib>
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

// A command line refused once the log is open, for a file of the run that
// would take the place of another: exit 2, the one line "brivel: " + ligne
// on standard error, and nothing but the log, default.dat and temp/ added to
// the folder, which held `avant`.
inline void attendreRefusApresLog(const std::vector<std::string>& args, const std::string& ligne,
                                  const std::set<std::string>& avant) {
  namespace fs = std::filesystem;
  const SplitRun r = runBrivelSplit(args);
  EXPECT_EQ(r.status, kExitUsage) << ligne;
  EXPECT_EQ(r.err, "brivel: " + ligne + "\n");
  fs::remove("out.txt");
  fs::remove("err.txt");
  std::set<std::string> apres = contenu();
  for (const char* f : {"brivel.log", "default.dat", "temp"}) apres.erase(f);
  std::erase_if(apres, [](const std::string& f) { return f.starts_with("temp/"); });
  EXPECT_EQ(apres, avant) << ligne;
}

// Whether xmllint finds the file well formed.
inline bool bienForme(const std::string& f) {
  return std::system(("xmllint --noout --nonet " + f + " 2>/dev/null").c_str()) == 0;
}

inline std::size_t compter(const std::string& texte, const std::string& motif) {
  std::size_t n = 0;
  for (std::size_t p = texte.find(motif); p != std::string::npos; p = texte.find(motif, p + motif.size())) ++n;
  return n;
}

}  // namespace brivel::test
