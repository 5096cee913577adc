/*
 * Checks path handling, wildcard search, file operations, the named-channel Io, page release and
 * the clock against the real system. Tests that write files declare a ScratchDir first and then
 * use relative names. slurp and touch work in binary mode, so line ends are compared byte for
 * byte. The Io tests share one pattern: a channel is opened under a name, selected as current
 * output or input, and closed before its file is read back.
 */
#include "foundation/platform.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>

#include "support/scratch.h"

namespace brivel::platform {
namespace {

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The stream is a temporary: it is flushed and closed at the end of the statement, so the next
// call sees the full contents. An existing file is truncated.
void touch(const std::string& path, const std::string& text = "") {
  std::ofstream(path, std::ios::binary) << text;
}

// An empty folder adds no slash, since "/x.dat" would point at the root instead of the current
// folder.
TEST(Paths, JoinUsesOneSlash) {
  EXPECT_EQ(joinPath("temp", "x.dat"), "temp/x.dat");
  EXPECT_EQ(joinPath("temp/", "x.dat"), "temp/x.dat");
  EXPECT_EQ(joinPath("temp/", "/x.dat"), "temp/x.dat");
  EXPECT_EQ(joinPath("", "x.dat"), "x.dat");
  EXPECT_EQ(joinPath("/opt/brivel/", "param/lang.list.txt"), "/opt/brivel/param/lang.list.txt");
}

TEST(Paths, UserNamesSplitAtBothSlashesButNotColon) {
  struct Case {
    const char* in;
    const char* folder;
    const char* name;
  };
  const Case cases[] = {
      {"bovary.en.txt", "", "bovary.en.txt"},
      {"books/bovary.en.txt", "books/", "bovary.en.txt"},
      {"books\\bovary.en.txt", "books\\", "bovary.en.txt"},
      {"a\\b/c.txt", "a\\b/", "c.txt"},
      {"C:bovary.txt", "", "C:bovary.txt"},
      {"dir.v2/x", "dir.v2/", "x"},
      {"folder/", "folder/", ""},
  };
  // The folder keeps its separator, so folder and name put together give the input back:
  // "a\\b/c.txt" is cut after the last separator of either kind, into "a\\b/" and "c.txt".
  for (const auto& c : cases) {
    EXPECT_EQ(folderPart(c.in), c.folder) << c.in;
    EXPECT_EQ(namePart(c.in), c.name) << c.in;
    // The std::string is needed: comparing the const char* with "" would compare addresses.
    EXPECT_EQ(hasFolder(c.in), std::string(c.folder) != "") << c.in;
  }
}

TEST(Paths, ExecutableFolderIsAbsoluteWithFinalSlash) {
  std::string f = executableFolder();
  // Fatal, because front() and back() need a non-empty string.
  ASSERT_FALSE(f.empty());
  EXPECT_EQ(f.front(), '/');
  EXPECT_EQ(f.back(), '/');
  EXPECT_TRUE(dirExists(f));
}

TEST(Wildcard, Table) {
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  };
  // The pattern must cover the whole name. "*.*" wants a real dot, so "noext" fails; "*a*b" fails
  // on "ab_a" because the name does not end in b; "?" takes exactly one character, while "*" may
  // take none.
  const Case cases[] = {
      {"*.*", "a.txt", true},     {"*.*", "noext", false},   {"*", "", true},
      {"*.en.txt", "bovary.en.txt", true}, {"*.en.txt", "bovary.fr.txt", false},
      {"b?vary*", "bovary.en.txt", true},  {"b?vary*", "bvary", false},
      {"*a*b*", "xxaYYbzz", true},  {"*a*b", "ab_a", false},  {"abc", "ABC", false},
      {"a**c", "abbbc", true},      {"?", "", false},
  };
  for (const auto& c : cases) EXPECT_EQ(wildcardMatch(c.pattern, c.name), c.match) << c.pattern << " / " << c.name;
}

TEST(FileSystem, FindFilesSortedRegularOnly) {
  test::ScratchDir dir;
  ASSERT_TRUE(makeDirectory("d"));
  touch("d/c.en.txt");
  touch("d/a.en.txt");
  touch("d/b.fr.txt");
  ASSERT_TRUE(makeDirectory("d/z.en.txt"));  // a folder that matches
  auto found = findFiles("d/*.en.txt");
  // Fatal, because both entries are indexed next. The files were made c before a, so the order
  // checked below comes from sorting.
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].path, "d/a.en.txt");
  EXPECT_EQ(found[1].name, "c.en.txt");
  EXPECT_GT(found[0].mtime, 0);
  // A user's backslash between folders works too, and a missing folder finds nothing.
  EXPECT_EQ(findFiles("d\\*.txt").size(), 3u);
  EXPECT_TRUE(findFiles("missing/*.*").empty());
}

TEST(FileSystem, ExistsCopyRenameDeleteMkdir) {
  test::ScratchDir dir;
  touch("a.txt", "hello");
  EXPECT_TRUE(fileExists("a.txt"));
  EXPECT_FALSE(fileExists("b.txt"));
  EXPECT_FALSE(fileExists(""));
  ASSERT_TRUE(copyFile("a.txt", "b.txt"));
  // Longer than "hello" (12 characters against 5), so a copy that did not truncate its target
  // would leave a tail behind.
  touch("c.txt", "old contents");
  ASSERT_TRUE(copyFile("a.txt", "c.txt"));  // overwrites
  EXPECT_EQ(slurp("c.txt"), "hello");
  ASSERT_TRUE(renameFile("b.txt", "d.txt"));
  EXPECT_FALSE(fileExists("b.txt"));
  EXPECT_TRUE(fileExists("d.txt"));
  EXPECT_TRUE(deleteFile("d.txt"));
  EXPECT_FALSE(deleteFile("d.txt"));
  EXPECT_FALSE(copyFile("missing.txt", "e.txt"));

  ASSERT_TRUE(makeDirectory("temp"));
  touch("temp/keep.txt", "x");
  EXPECT_TRUE(makeDirectory("temp"));  // existing folder untouched
  EXPECT_TRUE(fileExists("temp/keep.txt"));
  EXPECT_TRUE(dirExists("temp"));
  // An existing folder is not a file: fileExists and dirExists answer differently for the same
  // name.
  EXPECT_FALSE(fileExists("temp"));
  EXPECT_FALSE(makeDirectory("a.txt"));       // a file is in the way
  EXPECT_FALSE(makeDirectory("no/such/dir"));  // one level only
}

TEST(Io, CurrentOutputAndLineEnds) {
  test::ScratchDir dir;
  Io io;
  std::string screen;
  io.captureScreen(&screen);
  io.open("output", "crlf.txt", FileMode::write, LineEnd::crlf);
  io.open("journal", "lf.txt", FileMode::write);
  // Nothing has been selected yet, so this goes to the screen, the initial output.
  io.writeLine("on screen");
  io.selectOutput("output");
  io.writeLine("one");
  // write adds no line end; newline adds the one chosen when the channel was opened, so "two" ends
  // with CR LF like "one".
  io.write("two");
  io.newline();
  io.selectOutput("journal");
  io.writeLine("three");
  // Selecting the screen closes neither channel; both are closed below before their files are
  // compared.
  io.selectScreen();
  io.writeLine("again");
  EXPECT_TRUE(io.close("output"));
  EXPECT_FALSE(io.close("output"));
  io.close("journal");
  EXPECT_EQ(screen, "on screen\nagain\n");
  EXPECT_EQ(slurp("crlf.txt"), "one\r\ntwo\r\n");
  EXPECT_EQ(slurp("lf.txt"), "three\n");

  // Appending keeps what was there; closing the current output returns to the screen.
  io.open("journal", "lf.txt", FileMode::append);
  io.selectOutput("journal");
  io.writeLine("four");
  io.close("journal");
  EXPECT_TRUE(io.outputIsScreen());
  EXPECT_EQ(slurp("lf.txt"), "three\nfour\n");
  EXPECT_THROW(io.selectOutput("journal"), PlatformError);
  EXPECT_THROW(io.open("x", "no/such/folder/f.txt", FileMode::write), PlatformError);
}

TEST(Io, ReadLinesFromFileAndKeyboard) {
  test::ScratchDir dir;
  // CR LF, LF, an empty line and a last line without an end. readLine strips either ending, and
  // gives "" for the empty line but nullopt at the end of input, so a loop must test for nullopt
  // and not for an empty string.
  touch("in.txt", "first\r\nsecond\n\nlast");
  Io io;
  io.open("input", "in.txt", FileMode::read);
  EXPECT_THROW(io.selectOutput("input"), PlatformError);
  io.selectInput("input");
  EXPECT_EQ(io.readLine(), "first");
  EXPECT_EQ(io.readLine(), "second");
  EXPECT_EQ(io.readLine(), "");
  EXPECT_EQ(io.readLine(), "last");
  EXPECT_EQ(io.readLine(), std::nullopt);
  io.selectKeyboard();
  io.setKeyboardText("o\n");
  EXPECT_EQ(io.readLine(), "o");
  EXPECT_EQ(io.readLine(), std::nullopt);
}

// The whole pages inside the range read as zeros; the bytes of the pages cut
// at either end, and everything outside, are kept, and the memory is still
// the buffer's own.
TEST(Memory, ReleasedPagesReadAsZerosAndTheCutEndsAreKept) {
  const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  // Eight pages leave room for the six-page range below wherever the allocator puts the buffer: at
  // the worst alignment fin is 8 * page - 3.
  std::vector<char> buffer(8 * page, 'x');
  const auto adresse = reinterpret_cast<std::uintptr_t>(buffer.data());
  // Three bytes into the second page of the buffer, to two bytes before the
  // end of its seventh page.
  const std::size_t debut = (page - adresse % page) % page + page + 3;
  const std::size_t fin = debut - 3 + 6 * page - 2;
  ASSERT_LE(fin, buffer.size());
  releasePages(buffer.data() + debut, fin - debut);
  for (std::size_t i = 0; i < buffer.size(); ++i) {
    // debut - 3 is a page boundary. The range touches six pages but cuts the first and the last,
    // so only the four between them read as zeros: offsets 4096 to 20479 from that boundary with
    // 4096-byte pages.
    const bool rendue = i >= debut - 3 + page && i < debut - 3 + 5 * page;
    ASSERT_EQ(buffer[i], rendue ? '\0' : 'x') << i;
  }
  // Same size, so the vector writes into the memory it already holds, released pages included.
  buffer.assign(buffer.size(), 'y');
  EXPECT_EQ(std::count(buffer.begin(), buffer.end(), 'y'), static_cast<std::ptrdiff_t>(buffer.size()));
  // A range without a whole page gives nothing back.
  releasePages(buffer.data() + debut, page - 4);
  // The range starts 3 bytes into a page and is page - 4 long, so it stops one byte before that
  // page ends: 3 + 4092 = 4095 with 4096-byte pages.
  EXPECT_EQ(std::count(buffer.begin(), buffer.end(), 'y'), static_cast<std::ptrdiff_t>(buffer.size()));
}

TEST(Clock, InjectableAndSane) {
  Io io;
  LocalTime real = io.now();
  EXPECT_GE(real.year, 2020);
  EXPECT_GE(real.hundredths, 0);
  EXPECT_LE(real.hundredths, 99);
  // The values fill the fields by position: the fourth is the hour (14), the seventh the
  // hundredths (5).
  io.clock = [] { return LocalTime{2007, 3, 5, 14, 7, 9, 5}; };
  EXPECT_EQ(io.now().hour, 14);
  EXPECT_EQ(io.now().hundredths, 5);
}

}  // namespace
}  // namespace brivel::platform
