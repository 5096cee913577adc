// A character that the export encoding cannot hold is never written as
// another one: the markup formats write it as a character reference, the
// plain-text formats write no export and name the first such character and
// how many there are.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "reliability/outils.h"
#include "support/log.h"
#include "support/run.h"
#include "support/scratch.h"

namespace brivel::test {
namespace {

namespace fs = std::filesystem;

// The euro sign, the oe ligature and a CJK ideograph, none of them in
// ISO-Latin-1, beside an accented letter that is.
void writeTexts() {
  writeFile("a.en.txt", "The price is ten euros. The egg is here. The word is written in Chinese.\n");
  writeFile("a.fr.txt",
            "Le prix est de 10 \xE2\x82\xAC. L'\xC5\x93uf est l\xC3\xA0. Le mot s'\xC3\xA9" "crit \xE4\xB8\xAD.\n");
}

struct Cas {
  std::string format;
  std::vector<std::string> fichiers;  // the export and its side files
};

std::vector<std::string> args(const Cas& c) {
  return {"a.en.txt", "a.fr.txt", "-export_format", c.format, "-export_encoding", "ISO-Latin-1",
          "-export_file", c.fichiers[0]};
}

TEST(CodageExport, MarkupFormatsWriteWhatLatin1LacksAsCharacterReferences) {
  const std::vector<Cas> cas = {{"html", {"out.html"}}, {"tmx", {"out.tmx"}}, {"full_tmx", {"out.full_tmx"}}};
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.format);
    ScratchDir dir;
    writeTexts();
    const SplitRun r = runBrivelSplit(args(c));
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string e = readFile(c.fichiers[0]);
    for (const char* ref : {"&#x20AC;", "&#x153;uf", "&#x4E2D;"})
      EXPECT_NE(e.find(ref), std::string::npos) << ref << " in\n" << e;
    EXPECT_NE(e.find("l\xE0"), std::string::npos) << e;
    EXPECT_EQ(e.find('\xBF'), std::string::npos) << e;
  }
}

TEST(CodageExport, PlainTextFormatsRefuseWhatLatin1Lacks) {
  const std::vector<Cas> cas = {{"txt", {"sortie.txt"}},
                                {"txt12", {"sortie.txt", "sortie.en.txt", "sortie.fr.txt"}},
                                {"txt_corr", {"out.txt_corr"}}};
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.format);
    ScratchDir dir;
    writeTexts();
    for (const std::string& f : c.fichiers) writeFile(f, "an earlier export\n");
    const SplitRun r = runBrivelSplit(args(c));
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("no export written (see brivel.log)"), std::string::npos) << r.err;
    EXPECT_NE(logText().find("Le fichier " + c.fichiers[0] +
                             " n'est pas ecrit : 3 caractere(s) que le codage ISO-Latin-1 ne represente pas, "
                             "le premier U+20AC \"\xE2\x82\xAC\"."),
              std::string::npos)
        << logText();
    for (const std::string& f : c.fichiers) EXPECT_EQ(readFile(f), "an earlier export\n") << f;
    for (const auto& e : fs::directory_iterator("."))
      EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
  }
}

// What Latin-1 holds is written in Latin-1, in every format.
TEST(CodageExport, TextsLatin1HoldsAreExportedInIt) {
  for (const char* format : {"txt", "txt12", "html", "tmx"}) {
    SCOPED_TRACE(format);
    ScratchDir dir;
    writeFile("a.en.txt", "The egg is here. It is white.\n");
    writeFile("a.fr.txt", "L'oeuf est l\xC3\xA0. Il est blanc.\n");
    const SplitRun r = runBrivelSplit({"a.en.txt", "a.fr.txt", "-export_format", format, "-export_encoding",
                                       "ISO-Latin-1", "-export_file", std::string("export.") + format});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(readFile(std::string("export.") + format).find("est l\xE0"), std::string::npos);
  }
}

}  // namespace
}  // namespace brivel::test
