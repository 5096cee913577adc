// The command line as a user types it: what is refused is refused before
// anything is read or written, with exit status 2 and one line on standard
// error; what is asked for is done, not silently replaced by a default.

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "driver/brivel.h"
#include "support/files.h"
#include "support/run.h"
#include "support/scratch.h"

namespace brivel {
namespace {

namespace fs = std::filesystem;
using test::runBrivelSplit;
using test::readFile;
using test::ScratchDir;
using test::writeFile;

std::set<std::string> contenu() {
  // Names only, without subfolders or contents. The set sorts them, as directory order is
  // unspecified, so two snapshots compare equal whenever the names are the same.
  std::set<std::string> noms;
  for (const auto& e : fs::directory_iterator(".")) noms.insert(e.path().filename().string());
  return noms;
}

TEST(Refusals, EachIsOneLineOnStandardErrorAndWritesNothing) {
  ScratchDir dir;
  fs::copy_file(test::sourceDir() / "samples" / "lighthouse.en.txt", "l.en.txt");
  fs::copy_file(test::sourceDir() / "samples" / "lighthouse.fr.txt", "l.fr.txt");
  // This file serves the extension case at the end. It has to exist before the snapshot is taken,
  // or the comparisons with avant would fail.
  writeFile("l.en.text", "x\n");
  // One snapshot serves every case, as all run in the same folder: a file left by one case also
  // fails the cases after it.
  const std::set<std::string> avant = contenu();
  // options follows the two file names on the command line; ligne is the expected message without
  // the "brivel: " prefix and the final newline.
  struct Cas {
    std::vector<std::string> options;
    const char* ligne;
  } cas[] = {
      {{"-bogus", "yes"}, "unknown option -bogus (brivel -h lists the options)"},
      {{"--export_format", "tmx"},
       "unknown option --export_format: write -export_format VALUE (one dash, the value as the next argument)"},
      {{"-export_format=tmx"},
       "unknown option -export_format=tmx: write -export_format tmx (one dash, the value as the next argument)"},
      {{"-export_format", "docx"},
       "-export_format docx is not one of cesalign|html|tmx|full_tmx|txt|txt12|txt_corr|corresp"},
      {{"-encoding1", "KOI8"}, "-encoding1 KOI8 is not an encoding brivel reads (UTF-8, ISO-Latin-1 or UTF-16)"},
      {{"-encoding2", "cp1252"},
       "-encoding2 cp1252 is not an encoding brivel reads (UTF-8, ISO-Latin-1 or UTF-16)"},
      {{"-export_encoding", "KOI8-R"},
       "-export_encoding KOI8-R is not an encoding brivel writes (UTF-8 or ISO-Latin-1)"},
      {{"-export_encoding", "UTF-16"},
       "-export_encoding UTF-16 is not an encoding brivel writes (UTF-8 or ISO-Latin-1)"},
      {{"-verbose", "YES"}, "-verbose YES is not one of yes|no"},
      {{"-save_dat", "true"}, "-save_dat true is not one of yes|no"},
      {{"-format1", "bitxt"}, "-format1 bitxt is not one of txt|ces|html|dat|ttg|txs|xip|xml|tmx"},
      {{"-internal_segmentation", "yes"}, "-internal_segmentation yes is not an integer"},
      {{"-anchor_points_file", "l.fr.txt"}, "-anchor_points_file needs -anchor_points_format dat or ces"},
      {{"-verbose"}, "option -verbose has no value (brivel -h lists the options)"},
      {{"-export_format", "tmx", "-export_format", "txt"}, "option -export_format is given twice"},
      {{"l.de.txt"},
       "unexpected argument l.de.txt: options come after FILE1 and FILE2 as -name VALUE (brivel -h lists the "
       "options)"},
  };
  // The checks in this loop are EXPECT, not ASSERT, so a row that fails doesn't hide the rows
  // after it.
  for (const Cas& c : cas) {
    std::vector<std::string> args{"l.en.txt", "l.fr.txt"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const test::SplitRun r = runBrivelSplit(args);
    EXPECT_EQ(r.status, kExitUsage) << c.ligne;
    // Equality, not a search: a second line on standard error fails the case.
    EXPECT_EQ(r.err, "brivel: " + std::string(c.ligne) + "\n");
    // Not even the usage is printed here, unlike the run where patterns give no pair.
    EXPECT_EQ(r.out, "") << c.ligne;
    // No log, no temp folder, no export.
    EXPECT_EQ(contenu(), avant) << c.ligne;
  }
  // The same for the files' own places.
  const test::SplitRun options = runBrivelSplit({"-export_format", "tmx", "l.en.txt", "l.fr.txt"});
  EXPECT_EQ(options.status, kExitUsage);
  EXPECT_EQ(options.err,
            "brivel: option -export_format in the place of FILE1: the two files come first (brivel FILE1 FILE2 "
            "[OPTIONS])\n");
  // No -format1 is given, so the format has to come from the extension, and .text names none.
  const test::SplitRun extension = runBrivelSplit({"l.en.text", "l.fr.txt"});
  EXPECT_EQ(extension.status, kExitUsage);
  EXPECT_EQ(extension.err,
            "brivel: the extension of l.en.text names no format brivel reads: give -format1 "
            "(txt|ces|html|dat|ttg|txs|xip|xml|tmx)\n");
  EXPECT_EQ(contenu(), avant);
}

TEST(Refusals, HelpPrintsTheUsageAndSucceeds) {
  ScratchDir dir;
  std::string usage;
  {
    // The expected text comes from ecrireUsage itself, so rewording the usage needs no change
    // here. The inner scope ends the writer's life before usage is compared.
    platform::TextWriter w;
    w.captureInto(&usage);
    ecrireUsage(w);
  }
  // The last row asks for help after two files that don't exist and a valid option: help still
  // wins over the missing files. The help flag is last in each row, so args.back() names the row
  // in a failure.
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"-h"}, {"-help"}, {"--help"}, {"a.en.txt", "a.fr.txt", "-verbose", "yes", "--help"}}) {
    const test::SplitRun r = runBrivelSplit(args);
    EXPECT_EQ(r.status, kExitHelp) << args.back();
    EXPECT_EQ(r.out, usage) << args.back();
    EXPECT_EQ(r.err, "") << args.back();
  }
  // Nothing was written to the folder before the runs, so it has to be empty still.
  EXPECT_TRUE(contenu().empty());
}

// Latin-1 by its usual names is read and written as Latin-1: no accent turns
// into a replacement character, and the export holds Latin-1 bytes.
TEST(Refusals, Latin1ByItsUsualNamesIsReadAndWrittenAsLatin1) {
  ScratchDir dir;
  // Plain ASCII, the same bytes in UTF-8 and Latin-1, so -encoding1 can be left out of the command
  // below.
  const std::string en = "The lighthouse keeper spoke.\nHe was glad.\nThe night was long.\n";
  // \xE9 is é in Latin-1. The escape ends at the t, which is no hex digit. A lone E9 before a t is
  // not valid UTF-8, so reading this text as UTF-8 could not give the accent back.
  const std::string fr = "Le gardien du phare parla.\nIl \xE9tait content.\nLa nuit fut longue.\n";
  writeFile("p.en.txt", en);
  writeFile("p.fr.txt", fr);
  const test::SplitRun r = runBrivelSplit({"p.en.txt", "p.fr.txt", "-encoding2", "latin1", "-export_format", "txt",
                                           "-export_encoding", "latin1", "-export_file", "p.txt"});
  ASSERT_EQ(r.status, kExitExported) << r.out << r.err;
  // The alias latin1 is reported under the name ISO-Latin-1.
  EXPECT_NE(r.out.find("Encoding2 : ISO-Latin-1\n"), std::string::npos) << r.out;
  // The small e and the missing 2 matter: the Encoding2 line can't satisfy this search, only a
  // line on the export can.
  EXPECT_NE(r.out.find("encoding : ISO-Latin-1\n"), std::string::npos) << r.out;
  const std::string txt = readFile("p.txt");
  // The input lines end in \n, but the txt export is expected to end them in \r\n. The accent has
  // to come out as the single byte it was read as.
  EXPECT_NE(txt.find("Il \xE9tait content.\r\n"), std::string::npos) << txt;
  EXPECT_EQ(txt.find("\xEF\xBF\xBD"), std::string::npos) << txt;  // no U+FFFD
  EXPECT_EQ(txt.find("\xC3\xA9"), std::string::npos) << txt;      // not UTF-8
}

}  // namespace
}  // namespace brivel
