// A file that a run produces replaces its target only once it is whole: it
// is written beside the target under a temporary name, and a write that
// fails, or a file given up, leaves the target as it was and no new file.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "foundation/platform.h"
#include "reliability/limite.h"
#include "reliability/outils.h"
#include "support/scratch.h"

namespace brivel::test {
namespace {

namespace fs = std::filesystem;
using platform::FileMode;
using platform::PlatformError;
using platform::Replacement;

// The files of the current folder.
std::vector<std::string> listing() {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(".")) out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

TEST(Replacement, TheTargetChangesOnlyWhenTheFileIsPublished) {
  ScratchDir dir;
  writeFile("out.txt", "the earlier export\n");
  {
    Replacement r("out.txt");
    ASSERT_EQ(r.temporary(), "out.txt.tmp" + std::to_string(::getpid()));
    std::fputs("the new export\n", r.stream());
    std::fflush(r.stream());
    EXPECT_EQ(readFile("out.txt"), "the earlier export\n");
    EXPECT_EQ(readFile(r.temporary()), "the new export\n");
    r.publish();
  }
  EXPECT_EQ(readFile("out.txt"), "the new export\n");
  EXPECT_EQ(listing(), (std::vector<std::string>{"out.txt"}));

  // Given up (the run failed): the earlier file stays, nothing new is left.
  {
    Replacement r("out.txt");
    std::fputs("half an export", r.stream());
  }
  EXPECT_EQ(readFile("out.txt"), "the new export\n");
  {
    Replacement r("new.txt");
    std::fputs("half an export", r.stream());
    r.abandon();
  }
  EXPECT_EQ(listing(), (std::vector<std::string>{"out.txt"}));
}

// The files of one export are all sealed (whole, durable) before the first
// takes its place: a sealed file given up still leaves its target as it was.
// The folder entry of a durable file (an export, default.dat, a kept store)
// is synced after its rename: a bare name is in the current folder, and a
// folder that is not there is a failure, not a crash.
TEST(Replacement, TheFolderOfAFileIsSynced) {
  ScratchDir dir;
  fs::create_directory("sub");
  EXPECT_TRUE(platform::syncFolderOf("default.dat"));
  EXPECT_TRUE(platform::syncFolderOf("sub/out.dat"));
  EXPECT_TRUE(platform::syncFolderOf(fs::absolute("sub/out.dat").string()));
  EXPECT_FALSE(platform::syncFolderOf("missing/out.dat"));
}

TEST(Replacement, ASealedFileTakesItsPlaceOnlyWhenPublished) {
  ScratchDir dir;
  writeFile("out.txt", "earlier\n");
  {
    Replacement r("out.txt");
    std::fputs("sealed, then given up\n", r.stream());
    r.seal();
    EXPECT_EQ(readFile(r.temporary()), "sealed, then given up\n");
  }
  EXPECT_EQ(readFile("out.txt"), "earlier\n");
  EXPECT_EQ(listing(), (std::vector<std::string>{"out.txt"}));
  Replacement r("out.txt");
  std::fputs("whole\n", r.stream());
  r.seal();
  r.seal();
  EXPECT_EQ(readFile("out.txt"), "earlier\n");
  r.publish();
  EXPECT_EQ(readFile("out.txt"), "whole\n");
}

// A link keeps leading to its file, which is replaced with the permissions
// it had; a device is written as it is, with nothing beside it.
TEST(Replacement, LinksKeepLeadingToTheFileAndDevicesAreWrittenDirectly) {
  ScratchDir dir;
  fs::create_directory("real");
  writeFile("real/export.txt", "earlier\n");
  fs::permissions("real/export.txt", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  fs::create_symlink("real/export.txt", "out.txt");
  platform::writeFileReplacing("out.txt", {"new\n"});
  EXPECT_TRUE(fs::is_symlink("out.txt"));
  EXPECT_EQ(readFile("real/export.txt"), "new\n");
  EXPECT_EQ(fs::status("real/export.txt").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_EQ(listing(), (std::vector<std::string>{"out.txt", "real"}));

  platform::writeFileReplacing("/dev/null", {"nothing to keep\n"});
  for (const auto& e : fs::directory_iterator("/dev"))
    EXPECT_NE(e.path().filename().string().rfind("null.tmp", 0), 0u) << e.path();
}

TEST(Replacement, AWriteThatFailsLeavesTheTargetAsItWas) {
  ScratchDir dir;
  const std::string avant(1000, 'a');
  writeFile("out.txt", avant);
  avecLimite(64 * 1024, [] {
    Replacement r("out.txt");
    const std::string ligne(1000, 'b');
    for (int i = 0; i < 200; ++i) std::fwrite(ligne.data(), 1, ligne.size(), r.stream());
    try {
      r.publish();
      ADD_FAILURE() << "a file cut by the limit was published";
    } catch (const PlatformError& e) {
      EXPECT_NE(std::string(e.what()).find("cannot write out.txt"), std::string::npos) << e.what();
    }
  });
  EXPECT_EQ(readFile("out.txt"), avant);
  EXPECT_EQ(listing(), (std::vector<std::string>{"out.txt"}));
}

TEST(Replacement, AnAppendedReportStartsFromWhatTheFileHolds) {
  ScratchDir dir;
  {
    Replacement r("results.log", /*keep=*/true);
    std::fputs("first\n", r.stream());
    r.publish();
  }
  {
    Replacement r("results.log", /*keep=*/true);
    std::fputs("second\n", r.stream());
    r.publish();
  }
  {
    Replacement r("results.log", /*keep=*/true);
    std::fputs("third, never whole", r.stream());
  }
  EXPECT_EQ(readFile("results.log"), "first\nsecond\n");
}

// What a killed process left for a target goes when the target is written
// again; a file of a process still running stays.
TEST(Replacement, TemporaryFilesOfKilledProcessesGo) {
  ScratchDir dir;
  const pid_t mort = ::fork();
  if (mort == 0) ::_exit(0);
  ::waitpid(mort, nullptr, 0);
  const std::string perdu = "out.txt.tmp" + std::to_string(mort);
  const std::string vivant = "out.txt.tmp1";  // init runs
  writeFile(perdu, "cut");
  writeFile(vivant, "still being written");
  writeFile("other.txt.tmp" + std::to_string(mort), "not this target's");
  platform::writeFileReplacing("out.txt", {"whole ", "export\n"});
  EXPECT_EQ(readFile("out.txt"), "whole export\n");
  EXPECT_FALSE(fs::exists(perdu));
  EXPECT_TRUE(fs::exists(vivant));
  EXPECT_TRUE(fs::exists("other.txt.tmp" + std::to_string(mort)));
}

TEST(Replacement, CopiesAndTextFilesGoTheSameRoad) {
  ScratchDir dir;
  writeFile("store.dat", std::string("\0\1binary\2", 9));
  writeFile("copy.dat", "old copy");
  platform::copyFileReplacing("store.dat", "copy.dat");
  EXPECT_EQ(readFile("copy.dat"), std::string("\0\1binary\2", 9));
  EXPECT_THROW(platform::copyFileReplacing("missing.dat", "copy.dat"), PlatformError);
  EXPECT_EQ(readFile("copy.dat"), std::string("\0\1binary\2", 9));

  platform::Io io;
  writeFile("out.txt", "earlier\n");
  io.open("output", "out.txt", FileMode::replace, platform::LineEnd::crlf);
  io.writer("output").line("new line");
  io.flush("output");
  EXPECT_EQ(readFile("out.txt"), "earlier\n");
  io.publish("output");
  EXPECT_FALSE(io.isOpen("output"));
  EXPECT_EQ(readFile("out.txt"), "new line\r\n");
  io.open("output", "out.txt", FileMode::replace);
  io.writer("output").line("given up");
  EXPECT_TRUE(io.close("output"));
  EXPECT_EQ(readFile("out.txt"), "new line\r\n");
  EXPECT_THROW(io.publish("output"), PlatformError);
  EXPECT_EQ(listing(), (std::vector<std::string>{"copy.dat", "out.txt", "store.dat"}));
}

}  // namespace
}  // namespace brivel::test
