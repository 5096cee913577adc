// A byte-order mark decides the encoding of a text when no -encoding option
// names one: the sample written as UTF-8 with its mark, or as UTF-16 in
// either byte order with its mark, aligns without options exactly as its
// plain UTF-8 form, and the mark never reaches the text.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "driver/brivel.h"
#include "e2e.h"
#include "support/run.h"
#include "support/scratch.h"

namespace brivel::test {
namespace {

namespace fs = std::filesystem;

// UTF-8 to UTF-16 code units, surrogate pairs for the characters above
// U+FFFF; the text is valid UTF-8.
std::string versUtf16(const std::string& utf8, bool grandBoutiste) {
  std::string out;
  const auto unite = [&](unsigned u) {
    const char hi = static_cast<char>(u >> 8), lo = static_cast<char>(u & 0xFF);
    out += grandBoutiste ? hi : lo;
    out += grandBoutiste ? lo : hi;
  };
  for (std::size_t i = 0; i < utf8.size();) {
    const auto b = static_cast<unsigned char>(utf8[i]);
    const int n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    unsigned cp = n == 1 ? b : n == 2 ? b & 0x1F : n == 3 ? b & 0x0F : b & 0x07;
    for (int k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    i += n;
    if (cp < 0x10000) {
      unite(cp);
    } else {
      unite(0xD800 + ((cp - 0x10000) >> 10));
      unite(0xDC00 + ((cp - 0x10000) & 0x3FF));
    }
  }
  return out;
}

struct Forme {
  const char* nom;
  std::string octets;
};

TEST(ByteOrderMark, DecidesTheEncodingWithoutOptions) {
  ScratchDir dir;
  const std::string fr = readFile(sourceDir() / "samples" / "lighthouse.fr.txt");
  fs::copy_file(sourceDir() / "samples" / "lighthouse.en.txt", "l.en.txt");
  const auto aligner = [](const std::string& fichierFr, const std::string& format) {
    const SplitRun r = runBrivelSplit({"l.en.txt", fichierFr, "-export_format", format, "-export_file", "out"});
    EXPECT_EQ(r.status, kExitExported) << fichierFr << ": " << r.err;
    return readFile("out");
  };
  fs::create_directories("plain");
  writeFile("plain/l.fr.txt", fr);
  const std::string cesalign = aligner("plain/l.fr.txt", "cesalign");
  const std::string txt = aligner("plain/l.fr.txt", "txt");
  ASSERT_NE(txt.find("Saint-Aubin"), std::string::npos) << txt;

  const std::vector<Forme> formes = {
      {"utf8", "\xEF\xBB\xBF" + fr},
      {"utf16le", "\xFF\xFE" + versUtf16(fr, false)},
      {"utf16be", "\xFE\xFF" + versUtf16(fr, true)},
  };
  for (const Forme& f : formes) {
    fs::create_directories(f.nom);
    const std::string fichier = std::string(f.nom) + "/l.fr.txt";
    writeFile(fichier, f.octets);
    EXPECT_EQ(aligner(fichier, "cesalign"), cesalign) << f.nom;
    const std::string t = aligner(fichier, "txt");
    EXPECT_EQ(t, txt) << f.nom;
    EXPECT_EQ(t.find("\xEF\xBB\xBF"), std::string::npos) << f.nom << ": the mark is in the text";
  }

  // An encoding given on the command line holds: a UTF-16 file said to be
  // UTF-8 is refused as holding NUL characters, not read by its mark.
  const SplitRun dit = runBrivelSplit({"l.en.txt", "utf16le/l.fr.txt", "-encoding2", "UTF-8"});
  EXPECT_EQ(dit.status, kExitFailed) << dit.out;
}

}  // namespace
}  // namespace brivel::test
