// The bundled sample pair aligned by the binary in every export format, each
// file compared byte for byte with its reviewed golden file. Only the TMX
// creation date varies from run to run; it is checked for its form and then
// written as a fixed placeholder.

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <utility>
#include <vector>

#include "e2e.h"
#include "support/run.h"
#include "support/scratch.h"

namespace brivel::test {
namespace {

namespace fs = std::filesystem;

std::string normalised(const std::string& file, std::string text) {
  if (file.ends_with(".tmx") || file.ends_with(".full_tmx")) {
    static const std::regex date(R"re( creationdate="(\d{8}T\d{6}Z)")re");
    std::smatch m;
    EXPECT_TRUE(std::regex_search(text, m, date)) << file << " has no creation date of the form YYYYMMDDThhmmssZ";
    text = std::regex_replace(text, date, R"re( creationdate="YYYYMMDDThhmmssZ")re");
  }
  return text;
}

// The first line where two texts part, for the failure message.
std::string firstDifference(const std::string& want, const std::string& got) {
  std::istringstream a(want), b(got);
  std::string la, lb;
  for (int n = 1;; ++n) {
    const bool ha = static_cast<bool>(std::getline(a, la)), hb = static_cast<bool>(std::getline(b, lb));
    if (ha && !la.empty() && la.back() == '\r') la.pop_back();
    if (hb && !lb.empty() && lb.back() == '\r') lb.pop_back();
    if (!ha && !hb) return "same lines";
    if (!ha || !hb || la != lb)
      return "line " + std::to_string(n) + ":\n  golden: " + (ha ? la : "<end>") + "\n  run:    " + (hb ? lb : "<end>");
  }
}

// Compares with the golden file; a differing file is left in the build tree
// to be reviewed and, when right, copied over the golden one.
void expectGolden(const std::string& goldenName, const std::string& produced) {
  const fs::path want = sourceDir() / "tests/e2e/golden" / goldenName;
  const std::string text = normalised(goldenName, readFile(produced));
  if (fs::exists(want) && readFile(want) == text) return;
  const fs::path actual = binaryDir() / "e2e-golden-actual" / goldenName;
  fs::create_directories(actual.parent_path());
  writeFile(actual, text);
  ADD_FAILURE() << goldenName << " differs from its golden file (" << firstDifference(readFile(want), text)
                << ")\nthe run's file is " << actual;
}

struct Case {
  const char* format;
  const char* encoding;
  const char* goldenDir;  // under tests/e2e/golden
};
const Case kCases[] = {
    {"cesalign", "UTF-8", ""},
    {"html", "UTF-8", ""},
    {"tmx", "UTF-8", ""},
    {"full_tmx", "UTF-8", ""},
    {"txt", "UTF-8", ""},
    {"txt12", "UTF-8", ""},
    // No run writes a correspondence store yet: each link lists none, as
    // "[]" or as an empty line.
    {"txt_corr", "UTF-8", ""},
    {"corresp", "UTF-8", ""},
    // The French text has an oe ligature: a reference in html. A plain-text
    // export could not hold it (tests/reliability/codage_test.cpp).
    {"html", "ISO-Latin-1", "latin1/"},
};

class SampleExport : public ::testing::TestWithParam<Case> {};

TEST_P(SampleExport, WritesItsGoldenFiles) {
  const Case& c = GetParam();
  ScratchDir dir;
  for (const char* f : {"lighthouse.en.txt", "lighthouse.fr.txt"}) fs::copy_file(sourceDir() / "samples" / f, f);
  const RunResult r = runBrivel(
      {"lighthouse.en.txt", "lighthouse.fr.txt", "-export_format", c.format, "-export_encoding", c.encoding});
  const std::string out = std::string("lighthouse.en-fr.") + c.format;
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("Alignment written to " + out + "\n"), std::string::npos) << r.out;
  ASSERT_TRUE(fs::exists(out)) << r.out;
  expectGolden(c.goldenDir + out, out);
  if (std::string(c.format) == "txt12")
    for (const char* side : {"lighthouse.en-fr.en.txt12", "lighthouse.en-fr.fr.txt12"}) {
      ASSERT_TRUE(fs::exists(side)) << r.out;
      expectGolden(c.goldenDir + std::string(side), side);
    }
}

INSTANTIATE_TEST_SUITE_P(Sample, SampleExport, ::testing::ValuesIn(kCases), [](const auto& info) {
  std::string name = std::string(info.param.format) + "_" + info.param.encoding;
  for (char& ch : name)
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return name;
});

// The segments of a side of a TMX in order, the entities of the export
// undone, the segments of one unit parted at the join mark.
std::vector<std::string> segmentsDuCote(const std::string& tmx, const std::string& langue) {
  static const std::regex tuv(R"re(<tuv xml:lang="([^"]*)">\s*<seg>([^<]*)</seg>)re");
  std::vector<std::string> segments;
  for (auto it = std::sregex_iterator(tmx.begin(), tmx.end(), tuv); it != std::sregex_iterator(); ++it) {
    if ((*it)[1] != langue) continue;
    std::string seg = (*it)[2];
    for (const auto& [entite, car] : {std::pair<std::string, std::string>{"&lt;", "<"}, {"&gt;", ">"},
                                      {"&quot;", "\""}, {"&amp;", "&"}})
      for (std::size_t p; (p = seg.find(entite)) != std::string::npos;) seg.replace(p, entite.size(), car);
    const std::string jointure = " \xC2\xA4 ";
    for (std::size_t p = 0;;) {
      const std::size_t fin = seg.find(jointure, p);
      segments.push_back(seg.substr(p, fin - p));
      if (fin == std::string::npos) break;
      p = fin + jointure.size();
    }
  }
  return segments;
}

// Where the segments and the text read part: every segment is a piece of
// the text as it stands, the pieces follow each other with at most the one
// blank that stood between two sentences, and together they are the whole
// text. "" when they agree.
std::string ecart(const std::vector<std::string>& segments, const std::string& texte) {
  std::size_t pos = 0;
  for (const std::string& seg : segments) {
    if (seg.empty()) continue;
    if (pos < texte.size() && texte[pos] == ' ') ++pos;
    if (texte.compare(pos, seg.size(), seg) != 0)
      return "segment [" + seg + "] where the text reads [" + texte.substr(pos, seg.size() + 10) + "]";
    pos += seg.size();
  }
  return pos == texte.size() ? "" : "text left after the last segment: [" + texte.substr(pos) + "]";
}

// The input with each run of blanks and line breaks as one blank.
std::string texteLu(const std::string& entree) {
  std::string out;
  for (char ch : entree) {
    const bool blanc = ch == ' ' || ch == '\n' || ch == '\t' || ch == '\r';
    if (blanc) {
      if (!out.empty() && out.back() != ' ') out += ' ';
    } else {
      out += ch;
    }
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

// A translation memory made from the sample holds its text as it was read,
// character for character: hyphens and apostrophes without blanks round them
// (Saint-Aubin, l'ingénieur, Ships'), no-break spaces in numbers (1 204), no
// blank before a dot or at the start of a segment, and the sample's double
// blank as one.
TEST(Sample, TheTmxHoldsTheTextAsItWasRead) {
  ScratchDir dir;
  for (const char* f : {"lighthouse.en.txt", "lighthouse.fr.txt"}) fs::copy_file(sourceDir() / "samples" / f, f);
  const RunResult r = runBrivel({"lighthouse.en.txt", "lighthouse.fr.txt", "-export_format", "tmx"});
  ASSERT_EQ(r.status, 0) << r.out;
  const std::string tmx = readFile("lighthouse.en-fr.tmx");
  const std::string en = readFile("lighthouse.en.txt"), fr = readFile("lighthouse.fr.txt");
  ASSERT_NE(en.find("century,  the"), std::string::npos);  // the fixture's double blank
  ASSERT_NE(fr.find("1\u00A0204"), std::string::npos);     // and its no-break space
  EXPECT_EQ(ecart(segmentsDuCote(tmx, "en"), texteLu(en)), "");
  EXPECT_EQ(ecart(segmentsDuCote(tmx, "fr"), texteLu(fr)), "");
  for (const char* attendu : {"<seg>The lighthouse of Saint-Aubin stands", "par l'ingénieur Léonce Reynaud,",
                              "Ships' officers", "mentionne 1\u00A0204 navires", "century, the light"})
    EXPECT_NE(tmx.find(attendu), std::string::npos) << attendu;
  EXPECT_EQ(tmx.find("<seg> "), std::string::npos);
  EXPECT_EQ(tmx.find(" .</seg>"), std::string::npos);
}

// Exit status of a shell command; its standard error in err.
int shell(const std::string& cmd, std::string& err) {
  const int st = std::system((cmd + " 2>cmd-err.txt >/dev/null").c_str());
  err = readFile("cmd-err.txt");
  return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

// A golden file is only as good as its review: the XML ones must parse and
// the TMX ones be valid, so that an update that breaks them is caught.
TEST(Sample, GoldenXmlFilesAreWellFormedAndTmxIsValid) {
  ScratchDir dir;
  std::string err;
  if (shell("xmllint --version", err) != 0) GTEST_SKIP() << "xmllint is not installed";
  fs::copy_file(sourceDir() / "tests/export/tmx14.dtd", "tmx14.dtd");
  const fs::path golden = sourceDir() / "tests/e2e/golden";
  for (const char* f : {"lighthouse.en-fr.cesalign", "lighthouse.en-fr.tmx", "lighthouse.en-fr.full_tmx"}) {
    fs::copy_file(golden / f, f);
    const bool tmx = !std::string(f).ends_with(".cesalign");
    EXPECT_EQ(shell(std::string("xmllint --noout --nonet ") + (tmx ? "--valid " : "") + f, err), 0) << f << ": " << err;
  }
  for (const char* f : {"lighthouse.en-fr.html", "latin1/lighthouse.en-fr.html"}) {
    fs::copy_file(golden / f, "page.html", fs::copy_options::overwrite_existing);
    EXPECT_EQ(shell("xmllint --html --noout --nonet page.html", err), 0) << f << ": " << err;
    EXPECT_EQ(err, "") << f;
  }
}

}  // namespace
}  // namespace brivel::test
