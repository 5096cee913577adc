#pragma once

// Files of the scratch folder as the reliability tests write and read them.

#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "support/files.h"
#include "support/run.h"
#include "support/scratch.h"

namespace brivel::test {

// The sample pair as a.en.txt and a.fr.txt.
inline void writeSample() {
  writeFile("a.en.txt", readFile(sourceDir() / "samples" / "lighthouse.en.txt"));
  writeFile("a.fr.txt", readFile(sourceDir() / "samples" / "lighthouse.fr.txt"));
}

// The binary started in the background with these arguments, its output
// dropped, for a test that kills it at a chosen moment; throws when it
// cannot be started (a pid of 0 or -1 would signal far more than it).
inline pid_t lancerEnFond(const std::vector<std::string>& args) {
  std::vector<std::string> tout = {brivelExe().string()};
  tout.insert(tout.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : tout) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int erreur = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (erreur != 0 || pid <= 0) throw std::runtime_error("the binary could not be started");
  return pid;
}

}  // namespace brivel::test
