// The two gold-aligned books run end to end as a user would run them: every
// sentence of each side is exported once and in order, the text export keeps
// every token, and the alignment keeps the quality it had when first measured.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "e2e.h"
#include "scorer.h"
#include "support/run.h"
#include "support/scratch.h"

namespace brivel::test {
namespace {

namespace fs = std::filesystem;

// Figures measured when the books first aligned (2026-12-21: swann 434 of
// 469 links right against 463 gold links, 504 of 521 pairs against 532;
// travailleurs 309 of 371 links against 359, 394 of 425 pairs against 446).
// A run more than kTolerance below any of them fails; a run well above them
// should raise them.
struct Quality {
  const char* book;
  double linkP, linkR, linkF1;
  double pairP, pairR, pairF1;
};
constexpr double kTolerance = 0.02;
constexpr Quality kMeasured[] = {
    {"swann", 0.925, 0.937, 0.931, 0.967, 0.947, 0.957},
    {"travailleurs", 0.833, 0.861, 0.847, 0.927, 0.883, 0.905},
};

class BookRun : public ::testing::TestWithParam<Quality> {
 protected:
  void SetUp() override {
    src_ = booksDir();
    book_ = GetParam().book;
    for (const char* lang : {".en.xml", ".fr.xml"}) fs::copy_file(src_ / (book_ + lang), book_ + lang);
  }

  // Aligns the book into NAME.en-fr.FORMAT beside its inputs.
  std::string align(const std::string& format) {
    const RunResult r = runBrivel({book_ + ".en.xml", book_ + ".fr.xml", "-format1", "xml", "-format2", "xml",
                                   "-export_format", format});
    const std::string out = book_ + ".en-fr." + format;
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("Alignment written to " + out), std::string::npos) << r.out;
    return out;
  }

  fs::path src_;
  std::string book_;
  ScratchDir dir_;
};

TEST_P(BookRun, ExportsEverySentenceOnceInOrderAndKeepsItsQuality) {
  const std::string out = align("cesalign");
  std::string error;
  const auto ours = readCesAlign(readFile(out), error);
  ASSERT_TRUE(ours) << out << ": " << error;
  const auto gold = readCesAlign(readFile(src_ / (book_ + ".en-fr.gold.cesalign")), error);
  ASSERT_TRUE(gold) << "gold: " << error;

  // The gold covers both texts in order too, so every figure below is over
  // the same sentences.
  const auto ids1 = sentenceIds(readFile(book_ + ".en.xml")), ids2 = sentenceIds(readFile(book_ + ".fr.xml"));
  ASSERT_GT(ids1.size(), 300u);
  ASSERT_EQ(sideIds(*gold, 1), ids1);
  ASSERT_EQ(sideIds(*gold, 2), ids2);
  EXPECT_EQ(sideIds(*ours, 1), ids1);
  EXPECT_EQ(sideIds(*ours, 2), ids2);

  const Scores s = score(*ours, *gold);
  const Quality& q = GetParam();
  std::printf("%s: links P %.3f R %.3f F1 %.3f (%zu found, %zu gold, %zu correct); "
              "pairs P %.3f R %.3f F1 %.3f (%zu found, %zu gold, %zu correct)\n",
              q.book, s.links.precision(), s.links.recall(), s.links.f1(), s.links.found, s.links.reference,
              s.links.correct, s.pairs.precision(), s.pairs.recall(), s.pairs.f1(), s.pairs.found,
              s.pairs.reference, s.pairs.correct);
  EXPECT_GE(s.links.precision(), q.linkP - kTolerance);
  EXPECT_GE(s.links.recall(), q.linkR - kTolerance);
  EXPECT_GE(s.links.f1(), q.linkF1 - kTolerance);
  EXPECT_GE(s.pairs.precision(), q.pairP - kTolerance);
  EXPECT_GE(s.pairs.recall(), q.pairR - kTolerance);
  EXPECT_GE(s.pairs.f1(), q.pairF1 - kTolerance);
}

// The tokens of an xml input (one <w> element each), in document order.
std::vector<std::string> inputTokens(const std::string& xml) {
  static const std::regex w(R"(<w\b[^>]*>([^<]*)</w>)");
  std::vector<std::string> toks;
  for (auto it = std::sregex_iterator(xml.begin(), xml.end(), w); it != std::sregex_iterator(); ++it)
    toks.push_back(detail::decodeEntities((*it)[1]));
  return toks;
}

// The ids and tokens of a txt12 side file ("[IDS]\tTEXT" lines, segments of
// one bead joined by " ¤ ").
void readSide(const std::string& text, std::vector<std::string>& ids, std::vector<std::string>& toks) {
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::size_t close = line.find("]\t");
    ASSERT_TRUE(line.size() > 1 && line[0] == '[' && close != std::string::npos) << line;
    for (auto& id : detail::splitIds(line.substr(1, close - 1))) ids.push_back(id);
    for (auto& t : detail::splitIds(line.substr(close + 2)))
      if (t != "\xC2\xA4") toks.push_back(t);
  }
}

TEST_P(BookRun, TextExportKeepsEveryTokenInOrder) {
  const std::string out = align("txt12");
  const std::string base = out.substr(0, out.size() - 6);
  for (const char* lang : {"en", "fr"}) {
    SCOPED_TRACE(lang);
    const std::string input = readFile(book_ + "." + lang + ".xml");
    // A join mark in the text itself would be dropped below with the real ones.
    ASSERT_EQ(input.find("\xC2\xA4"), std::string::npos);
    std::vector<std::string> ids, toks;
    readSide(readFile(base + "." + lang + ".txt12"), ids, toks);
    EXPECT_EQ(ids, sentenceIds(input));
    const std::vector<std::string> expected = inputTokens(input);
    ASSERT_GT(expected.size(), 1000u);
    EXPECT_EQ(toks.size(), expected.size());
    for (std::size_t i = 0; i < std::min(toks.size(), expected.size()); ++i)
      if (toks[i] != expected[i]) {
        ADD_FAILURE() << "token " << i << ": \"" << toks[i] << "\" instead of \"" << expected[i] << "\"";
        break;
      }
  }
}

INSTANTIATE_TEST_SUITE_P(Transread, BookRun, ::testing::ValuesIn(kMeasured),
                         [](const auto& info) { return std::string(info.param.book); });

}  // namespace
}  // namespace brivel::test
