#pragma once

// Files for the pipeline tests: small texts, reading files back, and the
// binary run with its standard output and standard error kept apart.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "support/run.h"
#include "support/scratch.h"

namespace brivel::test {

inline std::string lire(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void ecrire(const std::filesystem::path& p, const std::string& texte) {
  if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << texte;
}

inline std::filesystem::path echantillon(const std::string& langue) {
  return sourceDir() / "samples" / ("lighthouse." + langue + ".txt");
}

inline std::filesystem::path paramDefaut() { return binaryDir() / "param" / "param.default.dat"; }

// The lines of a text, without their line ends.
inline std::vector<std::string> lignes(const std::string& texte) {
  std::vector<std::string> out;
  std::istringstream in(texte);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

// Whether `attendues` are lines of `texte`, in that order (other lines may
// come between them). On failure, the first line missing.
inline ::testing::AssertionResult dansLOrdre(const std::string& texte, const std::vector<std::string>& attendues) {
  std::vector<std::string> ls = lignes(texte);
  std::size_t i = 0;
  for (const std::string& a : attendues) {
    while (i < ls.size() && ls[i] != a) ++i;
    if (i == ls.size()) return ::testing::AssertionFailure() << "missing in order: \"" << a << "\"\n" << texte;
    ++i;
  }
  return ::testing::AssertionSuccess();
}

// The one run prefix under ./temp (the name before "_Projet.prj").
inline std::string prefixeDuRun() {
  std::string trouve;
  for (const auto& e : std::filesystem::directory_iterator("temp")) {
    std::string n = e.path().filename().string();
    const std::string fin = "_Projet.prj";
    if (n.size() > fin.size() && n.compare(n.size() - fin.size(), fin.size(), fin) == 0) {
      EXPECT_TRUE(trouve.empty()) << "two runs in ./temp";
      trouve = "temp/" + n.substr(0, n.size() - fin.size());
    }
  }
  return trouve;
}

using RunSepare = SplitRun;
inline RunSepare lancer(const std::vector<std::string>& args) { return runBrivelSplit(args); }

}  // namespace brivel::test
