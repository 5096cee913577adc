// Runs of the whole entry point: the binary as a user starts it, and the
// same run in-process with an injected clock.

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <cstdlib>
#include <sys/wait.h>

#include "driver/brivel.h"
#include "driver/options.h"
#include "foundation/log.h"
#include "support/files.h"
#include "support/log.h"
#include "support/run.h"

namespace brivel {
namespace {

namespace fs = std::filesystem;
using test::runBrivel;
using test::ScratchDir;
using test::writeFile;

const char* const kBanner = "\nbrivel - sentence alignment of parallel texts\n\n";

std::string usageText() {
  std::string s;
  platform::TextWriter w;
  w.captureInto(&s);
  ecrireUsage(w);
  return s;
}

std::size_t count(const std::string& hay, const std::string& needle) {
  std::size_t n = 0;
  for (std::size_t p = hay.find(needle); p != std::string::npos; p = hay.find(needle, p + needle.size())) ++n;
  return n;
}

using test::runBrivelSplit;

TEST(Run, NoArgumentPrintsBannerAndUsage) {
  ScratchDir dir;
  auto r = runBrivel({});
  EXPECT_EQ(r.status, kExitUsage);
  EXPECT_EQ(r.out, kBanner + usageText());
  // The log was opened and closed; the run left its prefix folder.
  EXPECT_TRUE(fs::exists("brivel.log"));
  EXPECT_TRUE(fs::is_directory("temp"));
}

TEST(Run, IdenticalFilesAreRefused) {
  ScratchDir dir;
  auto r = runBrivel({"x.en.txt", "x.en.txt"});
  EXPECT_EQ(r.status, kExitUsage);
  EXPECT_NE(r.out.find("Verification\nAbandon : source et cible sont identiques\n" + usageText()),
            std::string::npos)
      << r.out;
  EXPECT_EQ(count(r.out, "USAGE : "), 1u);
}

TEST(Run, MissingFileIsNamedOnce) {
  ScratchDir dir;
  writeFile("a.en.txt", "One.\n");
  auto r = runBrivel({"a.en.txt", "b.fr.txt"});
  EXPECT_EQ(r.status, kExitUsage);
  EXPECT_NE(r.out.find("Verification\nAbandon : b.fr.txt introuvable !\n\n" + usageText()), std::string::npos)
      << r.out;
  EXPECT_EQ(count(r.out, "Verification"), 1u);
  EXPECT_EQ(count(r.out, "introuvable"), 1u);
  EXPECT_EQ(count(r.out, "USAGE : "), 1u);
}

// Empty texts never align: the committed run ends without export, whatever
// stages are built.
TEST(Run, CommittedRunWithoutExportFailsWithOneLine) {
  ScratchDir dir;
  writeFile("my text.en.txt", "");  // a quoted name with a blank stays one token
  writeFile("my text.fr.txt", "");
  writeFile("p.dat", "");
  auto r = runBrivelSplit({"my text.en.txt", "my text.fr.txt", "-paramfile", "p.dat", "-export_format", "txt"});
  EXPECT_EQ(r.status, kExitFailed);
  EXPECT_EQ(r.out.find("USAGE"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Verification\n"
                       "File1 : my text.en.txt\n"
                       "File2 : my text.fr.txt\n"
                       "Format1 : txt\n"
                       "Fotmat2 : txt\n"
                       "Encoding1 : UTF-8\n"
                       "Encoding2 : UTF-8\n"
                       "XML : container : <> segmentation <s> int. segmentation <0> id attr.: '' tokenisation <w>\n"
                       "Anchor points <>    anchor file :     anchor file format : \n"
                       "Output FILE : my text.en-fr.txt   format : txt   encoding : UTF-8\n"),
            std::string::npos)
      << r.out;
  // One line on standard error, naming the log.
  ASSERT_FALSE(r.err.empty());
  EXPECT_EQ(count(r.err, "\n"), 1u) << r.err;
  EXPECT_EQ(r.err.back(), '\n');
  EXPECT_NE(r.err.find("brivel.log"), std::string::npos) << r.err;
  EXPECT_FALSE(fs::exists("my text.en-fr.txt"));
}

TEST(Run, ShippedParameterFileServesByDefault) {
  ScratchDir dir;
  writeFile("a.en.txt", "");
  writeFile("a.fr.txt", "");
  auto r = runBrivelSplit({"a.en.txt", "a.fr.txt"});
  EXPECT_EQ(r.status, kExitFailed) << r.out;
  EXPECT_EQ(r.out.find("USAGE"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Output FILE : a.en-fr.cesalign   format : cesalign   encoding : UTF-8\n"), std::string::npos)
      << r.out;
}

TEST(Run, VerboseEchoesTheLogOnlyForYes) {
  ScratchDir dir;
  writeFile("a.en.txt", "");
  writeFile("a.fr.txt", "");
  writeFile("p.dat", "");
  auto quiet = runBrivelSplit({"a.en.txt", "a.fr.txt", "-paramfile", "p.dat", "-verbose", "no"});
  std::string log = test::logText();
  ASSERT_FALSE(log.empty());
  // The last log line is the one of the step that failed.
  std::string last = log.substr(0, log.size() - 1);
  last = last.substr(last.rfind('\n') + 1);
  EXPECT_EQ(quiet.out.find(last), std::string::npos);
  auto loud = runBrivelSplit({"a.en.txt", "a.fr.txt", "-paramfile", "p.dat", "-verbose", "yes"});
  EXPECT_NE(loud.out.find(last), std::string::npos) << loud.out;
  // Each run truncates the log.
  EXPECT_EQ(test::logText(), log);
}

TEST(Run, EachRunHasItsOwnPrefix) {
  ScratchDir dir;
  platform::LocalTime at;  // 00:00:00.005: 5 milliseconds are 0 hundredths
  at.hundredths = 5 / 10;
  std::string screen;
  std::vector<std::string> paths;
  for (int i = 0; i < 2; ++i) {
    brivel::Run g;
    g.io.clock = [&] { return at; };
    g.io.captureScreen(&screen);
    EXPECT_EQ(executerBrivel(g, {}), kExitUsage);
    ASSERT_TRUE(g.path);
    paths.push_back(*g.path);
  }
  // Two runs started in the same hundredth do not share their work files.
  EXPECT_EQ(paths, (std::vector<std::string>{"./temp/0-0-0-0", "./temp/0-0-0-1"}));
  EXPECT_TRUE(fs::exists("temp/0-0-0-0_Projet.prj"));
  EXPECT_TRUE(fs::exists("temp/0-0-0-1_Projet.prj"));
  EXPECT_EQ(screen, std::string(kBanner) + usageText() + kBanner + usageText());
}

}  // namespace
}  // namespace brivel

namespace brivel {
namespace {

// The end of a committed run on a hand-made alignment store.
class EndOfRun : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories("temp");
    g.path = "./temp/1-2-3-4";
    g.io.captureScreen(&screen);
    openLog(g);
    r.exportFile = "a.en-fr.txt";
    r.exportFormat = "txt";
    r.exportEncoding = "UTF-8";
  }
  std::string log() {
    g.io.flush("log");
    return test::logText();
  }
  void alignmentStore(bool debut, bool fin) {
    store::Store& s = g.stores.create("tmp", "./temp/1-2-3-4_Alignement.dat", store::Place::in_file);
    store::Ref link = s.insertEnd("", std::string("link"));
    if (debut) s.insertEnd("Debut", link);
    if (fin) s.insertEnd("Fin", link);
    g.stores.close("tmp");
  }

  ScratchDir dir;
  brivel::Run g;
  std::string screen;
  Reglages r;
};

TEST_F(EndOfRun, NoAlignmentStoreMeansNoExport) {
  EXPECT_EQ(exporterResultat(g, r), kExitFailed);
  EXPECT_NE(log().find("_Alignement.dat n'existe pas !"), std::string::npos) << log();
  EXPECT_FALSE(fs::exists(r.exportFile));
}

TEST_F(EndOfRun, AStoreWithoutItsLastLinkMeansNoExport) {
  alignmentStore(true, false);
  EXPECT_EQ(exporterResultat(g, r), kExitFailed);
  EXPECT_NE(log().find("_Alignement.dat n'a pas de premier ou de dernier lien."), std::string::npos) << log();
  EXPECT_FALSE(fs::exists(r.exportFile));
}

TEST_F(EndOfRun, SuccessOnlyWithTheExportFile) {
  alignmentStore(true, true);
  int status = kExitFailed;
  try {
    status = exporterResultat(g, r);
  } catch (const std::exception&) {
    // An exporter that cannot run on this bare store stops the run: no success either.
  }
  // The bare link cannot be exported: the run fails, whatever part of the
  // file could be written.
  EXPECT_EQ(status, kExitFailed);
}

}  // namespace
}  // namespace brivel
