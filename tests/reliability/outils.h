#pragma once

// Files of the scratch folder as the reliability tests write and read them.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "support/scratch.h"

namespace brivel::test {

inline std::string readFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

inline void writeFile(const std::filesystem::path& p, const std::string& text) {
  std::ofstream(p, std::ios::binary) << text;
}

// The sample pair as a.en.txt and a.fr.txt.
inline void writeSample() {
  writeFile("a.en.txt", readFile(sourceDir() / "samples" / "lighthouse.en.txt"));
  writeFile("a.fr.txt", readFile(sourceDir() / "samples" / "lighthouse.fr.txt"));
}

}  // namespace brivel::test
