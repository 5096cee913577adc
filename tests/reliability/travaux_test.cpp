// The work folder ./temp stays bounded: each run keeps its work stores there,
// and a run removes at its start what killed runs left under temporary
// names and the stores of all but the newest runs.

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <set>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "driver/setup.h"
#include "foundation/store.h"
#include "reliability/outils.h"
#include "support/run.h"
#include "support/scratch.h"

extern char** environ;

namespace brivel::test {
namespace {

namespace fs = std::filesystem;

// The run prefixes that have files under ./temp.
std::set<std::string> prefixes() {
  std::set<std::string> out;
  for (const auto& e : fs::directory_iterator("temp")) {
    const std::string n = e.path().filename().string();
    out.insert(n.substr(0, n.find('_')));
  }
  return out;
}

// The id of a process that has ended.
pid_t finishedPid() {
  const pid_t pid = ::fork();
  if (pid == 0) ::_exit(0);
  int st = 0;
  ::waitpid(pid, &st, 0);
  return pid;
}

void setKept(const std::string& n) {
  store::StoreSystem sys;
  store::Store& s = sys.openInvalid("d", "default.dat", store::Place::in_file);
  s.insertEnd("TravauxConserves", n);
  sys.close("d");
}

TEST(Travaux, TheNumberKeptIsAWholeNumberOfAtLeastOne) {
  struct Cas {
    std::string valeur;
    std::size_t garde;
  };
  for (const Cas& c : std::vector<Cas>{{"3", 3}, {"1", 1}, {"250", 250}, {"0", 10}, {"-2", 10}, {"trois", 10},
                                       {"3 ", 10}, {"", 10}}) {
    Session s;
    s.append("TravauxConserves", c.valeur);
    EXPECT_EQ(travauxConserves(s), c.garde) << '"' << c.valeur << '"';
  }
  EXPECT_EQ(travauxConserves(Session{}), kTravauxConservesParDefaut);
}

TEST(Travaux, OnlyTheNewestRunsKeepTheirWorkStores) {
  ScratchDir dir;
  writeSample();
  auto runOnce = [] {
    const SplitRun r = runBrivelSplit({"a.en.txt", "a.fr.txt", "-export_file", "out.cesalign"});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
  };
  for (int i = 0; i < 12; ++i) runOnce();
  EXPECT_EQ(prefixes().size(), 10u);
  EXPECT_NE(readFile("brivel.log").find("Nettoyage de ./temp : "), std::string::npos);

  // default.dat says how many.
  setKept("3");
  runOnce();
  EXPECT_EQ(prefixes().size(), 3u);
  // -save_dat copies are the user's, beside the inputs: never removed.
  fs::remove("default.dat");
  runOnce();
  setKept("1");
  ASSERT_EQ(runBrivelSplit({"a.en.txt", "a.fr.txt", "-save_dat", "yes", "-export_file", "o.cesalign"}).status, 0);
  runOnce();
  EXPECT_EQ(prefixes().size(), 1u);
  EXPECT_TRUE(fs::exists("a.seg.en.dat"));
  EXPECT_TRUE(fs::exists("a.tok.fr.dat"));
}

// An anchor store left by an earlier run, given as this run's anchor file,
// keeps its run's files however old that run is.
TEST(Travaux, AnAnchorStoreThatTheRunReadsIsKept) {
  ScratchDir dir;
  writeSample();
  ASSERT_EQ(runBrivelSplit({"a.en.txt", "a.fr.txt", "-export_file", "out.cesalign"}).status, 0);
  fs::path ancrage;
  for (const auto& e : fs::directory_iterator("temp"))
    if (e.path().filename().string().ends_with("_Ancrage.dat")) ancrage = e.path();
  ASSERT_FALSE(ancrage.empty());
  setKept("1");
  // However the run is given its path: relative, absolute, through a link
  // to the folder.
  fs::create_directory_symlink("temp", "lien");
  const std::vector<std::string> chemins = {ancrage.string(), fs::absolute(ancrage).string(), ancrage.string(),
                                            "lien/" + ancrage.filename().string()};
  for (const std::string& chemin : chemins) {
    const SplitRun r = runBrivelSplit({"a.en.txt", "a.fr.txt", "-anchor_points_file", chemin,
                                         "-anchor_points_format", "dat", "-export_file", "out.cesalign"});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_TRUE(fs::exists(ancrage)) << chemin;
    EXPECT_EQ(prefixes().size(), 2u) << chemin;
  }
}

// The temporary files of a killed run go at the next start; those of a
// process still running, and files that are not brivel's, stay.
TEST(Travaux, TemporaryFilesOfKilledRunsAreRemoved) {
  ScratchDir dir;
  writeSample();
  ASSERT_EQ(runBrivelSplit({"a.en.txt", "a.fr.txt", "-export_file", "out.cesalign"}).status, 0);
  const std::string mort = std::to_string(finishedPid());
  const std::string vivant = std::to_string(::getpid());
  const std::vector<std::string> partis = {"temp/9-8-7-6_Segment.en.dat.tmp" + mort, "default.dat.tmp" + mort};
  const std::vector<std::string> restent = {"temp/9-8-7-6_Segment.en.dat.tmp" + vivant, "notes.tmp" + mort,
                                            "temp/notes.tmp" + mort, "default.dat.tmp" + vivant};
  for (const auto& f : partis) writeFile(f, "half a store");
  for (const auto& f : restent) writeFile(f, "kept");
  const SplitRun r = runBrivelSplit({"a.en.txt", "a.fr.txt", "-export_file", "out.cesalign"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  for (const auto& f : partis) EXPECT_FALSE(fs::exists(f)) << f;
  for (const auto& f : restent) EXPECT_TRUE(fs::exists(f)) << f;
}

// The work stores are written without waiting for the disk, but each under
// a temporary name put in its place once whole: a run killed at any moment,
// while it reads, extracts anchors, aligns or exports, leaves under ./temp
// only stores that read back whole (or the temporary files of the one it
// was writing), and the next run aligns and removes those.
TEST(Travaux, ARunKilledAnywhereLeavesOnlyWholeStores) {
  ScratchDir dir;
  for (const char* lang : {"en", "fr"}) {
    const std::string t = readFile(sourceDir() / "samples" / (std::string("lighthouse.") + lang + ".txt"));
    std::string longue;
    for (int i = 0; i < 40; ++i) longue += t + "\n";
    writeFile(std::string("a.") + lang + ".txt", longue);
  }
  const std::vector<std::string> args = {"a.en.txt", "a.fr.txt", "-export_file", "out.cesalign"};
  const auto debut = std::chrono::steady_clock::now();
  ASSERT_EQ(runBrivelSplit(args).status, 0);
  const auto duree = std::chrono::steady_clock::now() - debut;

  std::mt19937 hasard(2027);
  for (int k = 0; k < 20; ++k) {
    SCOPED_TRACE("kill " + std::to_string(k));
    const pid_t pid = lancerEnFond(args);
    std::this_thread::sleep_for(std::uniform_real_distribution<double>(0, 1)(hasard) * duree);
    ::kill(pid, SIGKILL);
    int st = 0;
    ASSERT_EQ(::waitpid(pid, &st, 0), pid);
    for (const auto& e : fs::directory_iterator("temp")) {
      const std::string n = e.path().filename().string();
      if (n.find(".tmp") != std::string::npos || n.ends_with(".txt")) continue;
      store::StoreSystem sys;
      try {
        // A store flushed while still open is whole too: only its mark says so.
        sys.openReadOnly("s", e.path().string(), store::Place::in_file, /*acceptInvalid=*/true);
        sys.close("s");
      } catch (const store::StoreError& err) {
        ADD_FAILURE() << n << " is not whole: " << err.what();
      }
    }
  }
  const SplitRun fin = runBrivelSplit(args);
  ASSERT_EQ(fin.status, 0) << fin.out << fin.err;
  for (const auto& e : fs::directory_iterator("temp"))
    EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
}

}  // namespace
}  // namespace brivel::test
