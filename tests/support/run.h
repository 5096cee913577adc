#pragma once

// Runs the brivel binary as a user would and captures what it prints.

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "support/scratch.h"

namespace brivel::test {

struct RunResult {
  int status = -1;
  std::string out;  // standard output and standard error together
};

inline std::string shellQuote(const std::string& s) {
  std::string q = "'";
  for (char c : s) {
    if (c == '\'') q += "'\\''";
    else q += c;
  }
  return q + "'";
}

inline RunResult runBrivel(const std::vector<std::string>& args, const std::string& stdinText = "") {
  std::string cmd = shellQuote(brivelExe().string());
  for (const auto& a : args) {
    cmd += ' ';
    cmd += shellQuote(a);
  }
  cmd += " 2>&1";
  if (stdinText.empty()) cmd += " </dev/null";
  else {
    std::string piped = "printf '%s' ";
    piped += shellQuote(stdinText);
    piped += " | ";
    piped += cmd;
    cmd = std::move(piped);
  }
  RunResult r;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  std::array<char, 4096> buf{};
  size_t n;
  while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) r.out.append(buf.data(), n);
  int st = pclose(p);
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return r;
}

// The binary with standard output and standard error kept apart (through
// files of the current folder: out.txt and err.txt).
struct SplitRun {
  int status = -1;
  std::string out;
  std::string err;
};

inline SplitRun runBrivelSplit(const std::vector<std::string>& args) {
  std::string cmd = shellQuote(brivelExe().string());
  for (const auto& a : args) {
    cmd += ' ';
    cmd += shellQuote(a);
  }
  cmd += " >out.txt 2>err.txt </dev/null";
  const int st = std::system(cmd.c_str());
  SplitRun s;
  s.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  const auto slurp = [](const char* f) {
    std::ifstream in(f, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  s.out = slurp("out.txt");
  s.err = slurp("err.txt");
  std::remove("out.txt");
  std::remove("err.txt");
  return s;
}

}  // namespace brivel::test
