// The five gold-aligned books run end to end as a user would run them: every
// sentence of each side is exported once and in order, the text export keeps
// every token, and the alignment keeps the quality it had when first measured.

#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "books.h"
#include "e2e.h"
#include "scorer.h"
#include "support/scratch.h"

namespace brivel::test {
namespace {

// Figures measured with the shipped English-French store (2026-12-27): alice
// 643 of 769 links right against 746 gold links, 933 of 1020 pairs against
// 1063; lafaute 211 of 221 against 222, 258 of 263 against 264; mohicans 178
// of 198 against 197, 228 of 240 against 238; swann 427 of 464 against 463,
// 509 of 530 against 532; travailleurs 321 of 362 against 359, 414 of 436
// against 446. Where an earlier store scored higher (alice's link
// precision, travailleurs) its figure is kept.
constexpr BookFloors kMeasured[] = {
    {"alice", 0.839, 0.862, 0.849, 0.915, 0.878, 0.896},
    {"lafaute", 0.955, 0.950, 0.953, 0.981, 0.977, 0.979},
    {"mohicans", 0.899, 0.904, 0.901, 0.950, 0.958, 0.954},
    {"swann", 0.920, 0.922, 0.921, 0.960, 0.957, 0.959},
    {"travailleurs", 0.894, 0.897, 0.896, 0.950, 0.933, 0.940},
};

class BookRun : public ::testing::TestWithParam<BookFloors> {
 protected:
  void SetUp() override {
    book_ = GetParam().book;
    copyBook(book_);
  }

  std::string book_;
  ScratchDir dir_;
};

TEST_P(BookRun, ExportsEverySentenceOnceInOrderAndKeepsItsQuality) {
  checkBookQuality(alignBook(book_), GetParam(), "");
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
  const std::string out = alignBook(book_, {"-export_format", "txt12"});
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

INSTANTIATE_TEST_SUITE_P(Transread, BookRun, ::testing::ValuesIn(kMeasured), bookCaseName);

// The books French first, as a run on NAME.fr.xml NAME.en.xml takes them,
// with the shipped French-English store (2026-12-27): alice 642 of 767
// links right against 746 gold links, 929 of 1016 pairs against 1063;
// lafaute 206 of 220, 252 of 264; mohicans 180 of 198, 229 of 240; swann 418
// of 464, 495 of 528; travailleurs 319 of 362, 411 of 437.
constexpr BookFloors kMeasuredFrenchFirst[] = {
    {"alice", 0.837, 0.861, 0.849, 0.914, 0.874, 0.894},
    {"lafaute", 0.936, 0.928, 0.932, 0.955, 0.955, 0.955},
    {"mohicans", 0.909, 0.914, 0.911, 0.954, 0.962, 0.958},
    {"swann", 0.901, 0.903, 0.902, 0.938, 0.930, 0.934},
    {"travailleurs", 0.881, 0.889, 0.885, 0.941, 0.922, 0.931},
};

class FrenchFirstBookRun : public BookRun {};

TEST_P(FrenchFirstBookRun, ExportsEverySentenceOnceInOrderAndKeepsItsQuality) {
  checkBookQuality(alignBook(book_, {}, Sens::francaisDabord), GetParam(), "French first", Sens::francaisDabord);
}

INSTANTIATE_TEST_SUITE_P(Transread, FrenchFirstBookRun, ::testing::ValuesIn(kMeasuredFrenchFirst), bookCaseName);

}  // namespace
}  // namespace brivel::test
