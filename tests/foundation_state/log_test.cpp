/*
 * Checks what reaches the log file byte for byte, and what is echoed elsewhere. A message goes to
 * the log with CR LF line ends; when the verbose flag is on, it also goes to the current output
 * with plain line feeds, after which the screen becomes the current output. The log must be opened
 * first, and opening it discards earlier content. The last tests cover the time headings and the
 * counter kept in the same state.
 */
#include "foundation/log.h"

#include <gtest/gtest.h>

#include <ctime>
#include <fstream>
#include <iterator>
#include <utime.h>

#include "foundation/keys.h"
#include "support/scratch.h"

namespace brivel {
namespace {

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The scratch folder is declared first and so destroyed last, after the state that holds the open
// log. The screen is captured before the log is opened, so that no output escapes the checks.
struct LogFixture : ::testing::Test {
  test::ScratchDir dir;
  EtatFondation g;
  std::string screen;
  void SetUp() override {
    g.io.captureScreen(&screen);
    openLog(g);
  }
};

TEST_F(LogFixture, LinesAsWrittenWithoutStampOrEcho) {
  writeLog(g, "Lecture du fichier bovary.en.txt");
  writeLog(g, "");
  // Each call adds one line end of its own, so this message, which already ends in a line feed,
  // leaves a blank line after it.
  writeLog(g, "\n\n*** Extraction des points d'ancrage\n");
  writeLogLC(g, {"La cle ", "00000012", " n'a pas ete trouvee."});
  dlg_notelog(g, "fin");
  EXPECT_EQ(slurp("brivel.log"),
            "Lecture du fichier bovary.en.txt\r\n\r\n\r\n\r\n*** Extraction des points d'ancrage\r\n\r\n"
            "La cle 00000012 n'a pas ete trouvee.\r\nfin\r\n");
  EXPECT_EQ(screen, "");
}

TEST_F(LogFixture, OpeningTruncatesAnEarlierLog) {
  writeLog(g, "first run");
  closeLog(g);
  openLog(g);
  writeLog(g, "second run");
  EXPECT_EQ(slurp("brivel.log"), "second run\r\n");
}

TEST_F(LogFixture, VerboseEchoesOnlyAfterExactYesUntilRetracted) {
  // The comparison is exact: "Yes" does not turn the echo on, and once it is on neither "no" nor
  // "YES" changes it. The screen therefore gets "b" and the blank line, but not "a" or "c".
  assertVerbose(g, "Yes");
  writeLog(g, "a");
  assertVerbose(g, "yes");
  writeLog(g, "b");
  assertVerbose(g, "no");  // leaves the echo on
  assertVerbose(g, "YES");
  writeLog(g, "");
  retractVerbose(g);
  writeLog(g, "c");
  EXPECT_EQ(screen, "b\n\n");
  EXPECT_EQ(slurp("brivel.log"), "a\r\nb\r\n\r\nc\r\n");
}

TEST_F(LogFixture, EchoGoesToTheCurrentOutputAndScreenIsSelectedAfter) {
  g.io.open("output", "out.txt", platform::FileMode::write);
  g.io.selectOutput("output");
  g.io.writeLine("before");
  // The echo follows the selected output, so "logged" lands in out.txt after "before". Writing it
  // also moves the selection to the screen, which is why "after" is not in the file.
  assertVerbose(g, "yes");
  writeLog(g, "logged");
  EXPECT_TRUE(g.io.outputIsScreen());
  g.io.writeLine("after");
  g.io.close("output");
  EXPECT_EQ(slurp("out.txt"), "before\nlogged\n");
  EXPECT_EQ(screen, "after\n");
  // The unread note flag changes nothing.
  assertNoteLog(g);
  writeLog(g, "x");
  retractNoteLog(g);
  EXPECT_EQ(slurp("brivel.log"), "logged\r\nx\r\n");
}

// Every line feed that reaches the log becomes CR LF, whoever writes it and
// however it is cut into writes; a CR already there is never doubled.
TEST_F(LogFixture, EveryLineFeedBecomesCrLfWithoutDoublingACr) {
  assertVerbose(g, "yes");
  writeLog(g, "a\r\nb");  // a CR LF inside a message
  // The closing CR joins the line feed that the call adds, giving one CR LF and not CR CR LF.
  writeLog(g, "c\r");      // a message ending in CR
  writeLog(g, "\r\n");
  retractVerbose(g);
  // Writers that buffer their lines and write them to the log directly.
  platform::TextWriter& log = g.io.writer(kLogSymbol);
  log.write("d\ne\n\n");
  // The pair is split over two writes: the CR ends this one and the line feed starts the next. The
  // writer has to remember its last byte between calls to avoid a second CR.
  log.write("f\r");
  log.write("\ng\r");
  log.line("");
  log.line("h");
  // The log is still open, so buffered text must be flushed before the file is read back.
  log.flush();
  EXPECT_EQ(slurp("brivel.log"), "a\r\nb\r\nc\r\n\r\n\r\nd\r\ne\r\n\r\nf\r\ng\r\nh\r\n");
  // The echo on the screen keeps plain line feeds.
  EXPECT_EQ(screen, "a\r\nb\nc\r\n\r\n\n");
}

TEST(Log, WritingWithoutAnOpenLogIsAnError) {
  EtatFondation g;
  EXPECT_THROW(writeLog(g, "lost"), platform::PlatformError);
}

TEST(Log, DateTimeHeading) {
  test::ScratchDir dir;
  EtatFondation g;
  // A fixed clock makes the heading predictable. Its fields are not padded, and the 42 hundredths
  // do not appear in it.
  g.io.clock = [] { return platform::LocalTime{2007, 3, 5, 14, 7, 9, 42}; };
  g.io.open("journal", "j.txt", platform::FileMode::append);
  g.io.selectOutput("journal");
  g.io.write("entry");
  // The heading goes to the selected output, not to the log. It starts on a new line and ends with
  // a tab, so the next text continues on the same line.
  writeDateTime(g);
  g.io.write("next");
  g.io.close("journal");
  EXPECT_EQ(slurp("j.txt"), "entry\n-- 5/3/2007, 14:7:9 -->\tnext");
}

TEST(Log, FileTimeStamp) {
  test::ScratchDir dir;
  std::ofstream("stamped.dat") << "x";
  std::tm tm{};
  // The tm fields count years from 1900 and months from 0, so 107 and 2 mean March 2007. The
  // daylight flag of -1 lets mktime decide, and the local time read back then agrees in any time
  // zone.
  tm.tm_year = 2007 - 1900;
  tm.tm_mon = 2;
  tm.tm_mday = 5;
  tm.tm_hour = 14;
  tm.tm_min = 7;
  tm.tm_sec = 9;
  tm.tm_isdst = -1;
  utimbuf times{std::mktime(&tm), std::mktime(&tm)};
  ASSERT_EQ(::utime("stamped.dat", &times), 0);
  EXPECT_EQ(fileTimeStamp("stamped.dat"), "14-7-9-2007-3-5");
  // A pattern is resolved to a file that matches. A missing file and a folder both give an empty
  // stamp rather than an error.
  EXPECT_EQ(fileTimeStamp("stamp*.dat"), "14-7-9-2007-3-5");
  EXPECT_EQ(fileTimeStamp("missing.dat"), "");
  std::filesystem::create_directory("folder");
  EXPECT_EQ(fileTimeStamp("folder"), "");
}

TEST(Compte, IncCompteIsARealCounter) {
  EtatFondation g;
  // An unset counter stays unset and yields nothing. Once set, each call returns the value from
  // before the increment, so 7 and 8 are handed out and 9 is left.
  EXPECT_EQ(incCompte(g), std::nullopt);
  g.compte = 7;
  EXPECT_EQ(incCompte(g), 7u);
  EXPECT_EQ(incCompte(g), 8u);
  EXPECT_EQ(g.compte, 9u);
}

}  // namespace
}  // namespace brivel
