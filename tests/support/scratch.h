#pragma once

// A fresh working folder per test: runs write brivel.log, default.dat and
// temp/ into the current directory, so each test gets its own.

#include <filesystem>
#include <random>
#include <string>

namespace brivel::test {

inline std::filesystem::path sourceDir() { return BRIVEL_SOURCE_DIR; }
inline std::filesystem::path binaryDir() { return BRIVEL_BINARY_DIR; }
inline std::filesystem::path brivelExe() { return BRIVEL_EXE; }
// The gold-aligned books that the end-to-end, reading and evaluation tests
// read; they are kept in the tree so that a clone alone runs every test.
inline std::filesystem::path booksDir() { return sourceDir() / "tests" / "data" / "transread"; }

class ScratchDir {
 public:
  ScratchDir() {
    namespace fs = std::filesystem;
    std::random_device rd;
    path_ = fs::temp_directory_path() / ("brivel-test-" + std::to_string(rd()) + std::to_string(rd()));
    fs::create_directories(path_);
    old_ = fs::current_path();
    fs::current_path(path_);
  }
  ~ScratchDir() {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::current_path(old_, ec);
    fs::remove_all(path_, ec);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
  std::filesystem::path old_;
};

}  // namespace brivel::test
