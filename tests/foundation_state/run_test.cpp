/*
 * Checks how a run gets its own work files. The time of day becomes a prefix under ./temp, the
 * folder is made if needed, and a session store is created under that prefix; if the prefix is
 * taken, the time moves on by a hundredth until one is free. The later tests start the whole
 * program and read its status, log and output, including when the store cannot be created.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "driver/setup.h"
#include "foundation/platform.h"
#include "support/log.h"
#include "support/run.h"

namespace brivel {
namespace {

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(RunPrefix, FromTheClock) {
  EXPECT_EQ(tempprefixe({2026, 1, 1, 0, 0, 0, 0}), "./temp/0-0-0-0");
  EXPECT_EQ(tempprefixe({2026, 1, 1, 9, 5, 3, 7}), "./temp/9-5-3-7");
  EXPECT_EQ(tempprefixe({2026, 1, 1, 14, 30, 59, 99}), "./temp/14-30-59-99");
  // The carry runs through seconds, minutes and hours and wraps at midnight. The fields are not
  // padded and the date is not part of the prefix.
  platform::LocalTime t = nextHundredth({2026, 1, 1, 23, 59, 59, 99});
  EXPECT_EQ(tempprefixe(t), "./temp/0-0-0-0");
  EXPECT_EQ(tempprefixe(nextHundredth({2026, 1, 1, 9, 5, 3, 7})), "./temp/9-5-3-8");
  EXPECT_EQ(tempprefixe(nextHundredth({2026, 1, 1, 9, 5, 59, 99})), "./temp/9-6-0-0");
}

TEST(RunSetUp, MakesTempAndTheSessionStore) {
  test::ScratchDir dir;
  brivel::Run g;
  g.io.clock = [] {
    platform::LocalTime t{2026, 12, 21, 0, 0, 0, 0};
    return t;
  };
  creerPrefixeEtSession(g);
  EXPECT_EQ(g.path, "./temp/0-0-0-0");
  EXPECT_TRUE(platform::dirExists("temp"));
  EXPECT_EQ(g.db_ouvertes, std::vector<std::string>{"dbsession"});
  EXPECT_TRUE(g.stores.isOpen("dbsession"));
  // The store is closed before its file is looked for, so the check concerns what remains on disk
  // after use.
  g.stores.close("dbsession");
  EXPECT_TRUE(platform::fileExists("./temp/0-0-0-0_Projet.prj"));
}

TEST(RunSetUp, ExistingTempIsKeptAndASecondRunInTheSameHundredthMovesOn) {
  test::ScratchDir dir;
  ASSERT_TRUE(platform::makeDirectory("temp"));
  std::ofstream("temp/old-work.dat") << "earlier run";
  // The clock stands still at 98 hundredths, so the second and third runs can differ just by
  // stepping: the second takes 99, and the third passes both and carries into the next minute.
  auto clock = [] { return platform::LocalTime{2026, 12, 21, 14, 30, 59, 98}; };
  brivel::Run first;
  first.io.clock = clock;
  creerPrefixeEtSession(first);
  brivel::Run second;
  second.io.clock = clock;
  creerPrefixeEtSession(second);
  brivel::Run third;
  third.io.clock = clock;
  creerPrefixeEtSession(third);
  EXPECT_EQ(first.path, "./temp/14-30-59-98");
  EXPECT_EQ(second.path, "./temp/14-30-59-99");
  EXPECT_EQ(third.path, "./temp/14-31-0-0");
  EXPECT_EQ(slurp("temp/old-work.dat"), "earlier run");
}

TEST(RunSetUp, NoWorkFolderRaisesTheError) {
  test::ScratchDir dir;
  // A plain file named temp blocks the creation of the folder. The error comes before any store is
  // registered, so db_ouvertes stays empty.
  std::ofstream("temp") << "a file where the folder should be";
  brivel::Run g;
  EXPECT_ANY_THROW(creerPrefixeEtSession(g));
  EXPECT_TRUE(g.db_ouvertes.empty());
}

TEST(Run, CreatesLogTempAndSessionStore) {
  test::ScratchDir dir;
  std::ofstream("brivel.log") << "an older log\n";
  // Without arguments the program ends with status 2, but the set-up has already been done: the
  // old log is replaced and one session store exists.
  test::RunResult r = test::runBrivel({});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(test::logText().find("an older log"), std::string::npos);
  ASSERT_TRUE(platform::dirExists("temp"));
  EXPECT_EQ(platform::findFiles("temp/*_Projet.prj").size(), 1u);
}

TEST(Run, AStoreErrorEndsTheRunWithTheErrorReport) {
  test::ScratchDir dir;
  // A file in place of the work folder: the session store cannot be created.
  std::ofstream("temp") << "not a folder";
  test::RunResult r = test::runBrivel({"a.en.txt", "a.fr.txt"});
  EXPECT_NE(r.status, 0);
  std::string log = test::logText();
  // The defaults may log before the report: the report is a line of its own.
  EXPECT_TRUE(log.rfind("Error: ", 0) == 0 || log.find("\nError: ") != std::string::npos) << log;
  EXPECT_NE(log.find("\nFile:"), std::string::npos);
  EXPECT_NE(log.find("\nPos: "), std::string::npos);
  // The console output names the log, which is where the details of the error are found.
  EXPECT_NE(r.out.find("brivel.log"), std::string::npos);
}

}  // namespace
}  // namespace brivel
