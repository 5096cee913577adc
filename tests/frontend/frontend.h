#pragma once

// Helpers of the runs that reach the entry operations from the command line:
// the sample pair copied into the scratch folder, files read whole, and the
// listing of a folder, to show that a refused run wrote nothing.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "support/scratch.h"

namespace brivel::test {

inline std::string lire(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

inline void ecrire(const std::filesystem::path& p, const std::string& texte) {
  std::ofstream(p, std::ios::binary) << texte;
}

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

inline std::size_t compter(const std::string& texte, const std::string& motif) {
  std::size_t n = 0;
  for (std::size_t p = texte.find(motif); p != std::string::npos; p = texte.find(motif, p + motif.size())) ++n;
  return n;
}

}  // namespace brivel::test
