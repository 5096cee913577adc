// An export takes the place of an earlier one only once it is whole: a run
// killed while it writes its export, or whose disk fills, leaves the earlier
// export (and its side files) as they were, never a part of the new one.

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "reliability/limite.h"
#include "reliability/outils.h"
#include "support/run.h"
#include "support/scratch.h"

extern char** environ;

namespace brivel::test {
namespace {

namespace fs = std::filesystem;
using Horloge = std::chrono::steady_clock;

// The sample `fois` times over, as one text per language.
void writeLongSample(int fois) {
  for (const char* lang : {"en", "fr"}) {
    const std::string t = readFile(sourceDir() / "samples" / (std::string("lighthouse.") + lang + ".txt"));
    std::string longue;
    for (int i = 0; i < fois; ++i) longue += t + "\n";
    writeFile(std::string("a.") + lang + ".txt", longue);
  }
}

const std::vector<std::string> kFichiers = {"sortie.txt", "sortie.en.txt", "sortie.fr.txt"};
const std::vector<std::string> kArgs = {"a.en.txt", "a.fr.txt", "-export_format", "txt12", "-export_file", "sortie.txt"};

// Whether the export has begun: one of its files is written (in place or
// under a temporary name).
bool exportCommence() {
  for (const auto& e : fs::directory_iterator(".")) {
    const std::string n = e.path().filename().string();
    for (const std::string& f : kFichiers)
      if (n.rfind(f + ".tmp", 0) == 0 || (n == f && readFile(n) != "an earlier export\n")) return true;
  }
  return false;
}

TEST(ExportWhole, ARunKilledDuringItsExportLeavesTheEarlierExport) {
  ScratchDir dir;
  writeLongSample(40);
  // The whole export, and how long its writing takes.
  for (const std::string& f : kFichiers) writeFile(f, "an earlier export\n");
  const pid_t ref = lancerEnFond(kArgs);
  while (!exportCommence()) std::this_thread::sleep_for(std::chrono::microseconds(100));
  const auto debut = Horloge::now();
  int st = 0;
  ASSERT_EQ(::waitpid(ref, &st, 0), ref);
  ASSERT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0);
  const auto duree = Horloge::now() - debut;
  std::vector<std::string> entier;
  for (const std::string& f : kFichiers) entier.push_back(readFile(f));

  std::mt19937 hasard(12345);
  for (int k = 0; k < 20; ++k) {
    SCOPED_TRACE("kill " + std::to_string(k));
    for (const std::string& f : kFichiers) writeFile(f, "an earlier export\n");
    const pid_t pid = lancerEnFond(kArgs);
    while (!exportCommence()) {
      if (::waitpid(pid, &st, WNOHANG) == pid) FAIL() << "the run ended before its export";
      std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    std::this_thread::sleep_for(std::uniform_real_distribution<double>(0, 1)(hasard) * duree);
    ::kill(pid, SIGKILL);
    ASSERT_EQ(::waitpid(pid, &st, 0), pid);
    for (std::size_t i = 0; i < kFichiers.size(); ++i) {
      const std::string t = readFile(kFichiers[i]);
      EXPECT_TRUE(t == "an earlier export\n" || t == entier[i])
          << kFichiers[i] << " holds " << t.size() << " bytes, a part of the export";
    }
  }
  // What the killed runs left under temporary names goes with the next run.
  const SplitRun fin = runBrivelSplit(kArgs);
  ASSERT_EQ(fin.status, 0) << fin.err;
  for (const auto& e : fs::directory_iterator("."))
    EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
}

// A disk that fills while the export is written (here a limit on the size
// of files, beyond which a write fails as on a full disk).
TEST(ExportWhole, ADiskThatFillsDuringTheExportLeavesTheEarlierExport) {
  ScratchDir dir;
  // Texts of long sentences, read back from saved stores so that the
  // export is the largest file the run writes.
  writeLongSample(12);
  for (const char* lang : {"en", "fr"}) {
    std::string t = readFile(std::string("a.") + lang + ".txt");
    for (std::size_t p = t.find(". "); p != std::string::npos; p = t.find(". ", p)) t.replace(p, 2, ", ");
    writeFile(std::string("a.") + lang + ".txt", t);
  }
  ASSERT_EQ(runBrivelSplit({"a.en.txt", "a.fr.txt", "-save_dat", "yes", "-export_file", "first.cesalign"}).status, 0);
  fs::remove("brivel.log");
  fs::create_symlink("/dev/null", "brivel.log");
  for (const std::string& f : kFichiers) writeFile(f, "an earlier export\n");
  const SplitRun r = avecLimite(48 * 1024, [] {
    return runBrivelSplit({"a.seg.en.dat", "a.seg.fr.dat", "-format1", "dat", "-format2", "dat", "-export_format",
                           "txt12", "-export_file", "sortie.txt"});
  });
  EXPECT_EQ(r.status, 1) << r.out << r.err;
  EXPECT_NE(r.err.find("no export written"), std::string::npos) << r.err;
  for (const std::string& f : kFichiers) {
    const std::string t = readFile(f);
    EXPECT_TRUE(t == "an earlier export\n") << f << " holds " << t.size() << " bytes, a part of the export";
  }
  for (const auto& e : fs::directory_iterator("."))
    EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
}

}  // namespace
}  // namespace brivel::test
