#pragma once

// Whole files in and out of a test's scratch folder, byte for byte.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace brivel::test {

inline std::string readFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Writes the file, making its folder when it names one.
inline void writeFile(const std::filesystem::path& p, const std::string& text) {
  if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

}  // namespace brivel::test
