#pragma once

// The quality runs of the gold-aligned books, shared by the end-to-end
// suites: a book aligned by the binary as a user aligns it, its cesAlign
// export read back, checked to hold every sentence of each side once and in
// order, scored against the gold, and held to the figures recorded when that
// way of aligning it was first measured.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "e2e.h"
#include "scorer.h"
#include "support/run.h"
#include "support/scratch.h"

namespace brivel::test {

// How far below a recorded figure a run may fall before it fails; a run
// well above its figures should raise them.
inline constexpr double kBookTolerance = 0.02;

// The figures recorded for one book aligned one way: precision, recall and
// (where it was recorded) F1 over exact links and over sentence pairs.
struct BookFloors {
  const char* book;
  double linkP = 0, linkR = 0;
  std::optional<double> linkF1 = std::nullopt;
  double pairP = 0, pairR = 0;
  std::optional<double> pairF1 = std::nullopt;
};

// A failing case names its book rather than the bytes of its figures.
inline void PrintTo(const BookFloors& f, std::ostream* os) { *os << f.book; }

// Copies the book's two xml sides (NAME.en.xml, NAME.fr.xml) into the
// current folder.
inline void copyBook(const std::string& book) {
  for (const char* lang : {".en.xml", ".fr.xml"})
    std::filesystem::copy_file(booksDir() / (book + lang), book + lang);
}

// Writes a parameter store with brivel-param: the built-in parameters
// changed by `args` ("--transitions-fixes 0 --set IndiceLex=1").
inline void writeParams(const std::string& file, const std::string& args) {
  const std::string tool = shellQuote((binaryDir() / "brivel-param").string());
  ASSERT_EQ(std::system((tool + " " + shellQuote(file) + " " + args).c_str()), 0) << file << " " << args;
}

// The order in which a book's two sides are given to a run.
enum class Sens { anglaisDabord, francaisDabord };

// Aligns the copied book as a user does, with the extra options, into
// NAME.en-fr.FORMAT beside its inputs (NAME.fr-en.FORMAT French first;
// FORMAT: the -export_format among the options, cesalign without one); the
// name of the export.
inline std::string alignBook(const std::string& book, const std::vector<std::string>& options = {},
                             Sens sens = Sens::anglaisDabord) {
  const bool fr = sens == Sens::francaisDabord;
  std::vector<std::string> args{book + (fr ? ".fr.xml" : ".en.xml"), book + (fr ? ".en.xml" : ".fr.xml"), "-format1",
                                "xml", "-format2", "xml"};
  args.insert(args.end(), options.begin(), options.end());
  std::string format = "cesalign";
  for (std::size_t k = 0; k + 1 < options.size(); ++k)
    if (options[k] == "-export_format") format = options[k + 1];
  const RunResult r = runBrivel(args);
  const std::string out = book + (fr ? ".fr-en." : ".en-fr.") + format;
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("Alignment written to " + out), std::string::npos) << r.out;
  return out;
}

// Reads the cesAlign export of the copied book and its gold (its sides
// swapped for a run French first): both cover every sentence of each side
// once and in order; the scores against the gold are printed (under
// `label`, after the book's name) and held to the recorded figures.
inline void checkBookQuality(const std::string& exportFile, const BookFloors& floors, const std::string& label,
                             Sens sens = Sens::anglaisDabord) {
  const bool fr = sens == Sens::francaisDabord;
  const std::string book = floors.book;
  std::string error;
  const auto ours = readCesAlign(readFile(exportFile), error);
  ASSERT_TRUE(ours) << exportFile << ": " << error;
  auto gold = readCesAlign(readFile(booksDir() / (book + ".en-fr.gold.cesalign")), error);
  ASSERT_TRUE(gold) << "gold: " << error;
  if (fr)
    for (Bead& b : *gold) std::swap(b.side1, b.side2);

  // The gold covers both texts in order too, so every figure is over the
  // same sentences.
  const auto ids1 = sentenceIds(readFile(book + (fr ? ".fr.xml" : ".en.xml")));
  const auto ids2 = sentenceIds(readFile(book + (fr ? ".en.xml" : ".fr.xml")));
  ASSERT_GT(ids1.size(), 200u);
  ASSERT_EQ(sideIds(*gold, 1), ids1);
  ASSERT_EQ(sideIds(*gold, 2), ids2);
  EXPECT_EQ(sideIds(*ours, 1), ids1);
  EXPECT_EQ(sideIds(*ours, 2), ids2);

  const Scores s = score(*ours, *gold);
  const std::string name = label.empty() ? book : book + ", " + label;
  auto f1 = [](const std::optional<double>& floor, double v) {
    char buf[32] = "";
    if (floor) std::snprintf(buf, sizeof buf, " F1 %.3f", v);
    return std::string(buf);
  };
  std::printf("%s: links P %.3f R %.3f%s (%zu found, %zu gold, %zu correct); "
              "pairs P %.3f R %.3f%s (%zu found, %zu gold, %zu correct)\n",
              name.c_str(), s.links.precision(), s.links.recall(), f1(floors.linkF1, s.links.f1()).c_str(),
              s.links.found, s.links.reference, s.links.correct, s.pairs.precision(), s.pairs.recall(),
              f1(floors.pairF1, s.pairs.f1()).c_str(), s.pairs.found, s.pairs.reference, s.pairs.correct);
  EXPECT_GE(s.links.precision(), floors.linkP - kBookTolerance);
  EXPECT_GE(s.links.recall(), floors.linkR - kBookTolerance);
  if (floors.linkF1) {
    EXPECT_GE(s.links.f1(), *floors.linkF1 - kBookTolerance);
  }
  EXPECT_GE(s.pairs.precision(), floors.pairP - kBookTolerance);
  EXPECT_GE(s.pairs.recall(), floors.pairR - kBookTolerance);
  if (floors.pairF1) {
    EXPECT_GE(s.pairs.f1(), *floors.pairF1 - kBookTolerance);
  }
}

// The ctest name of a book's case.
inline std::string bookCaseName(const ::testing::TestParamInfo<BookFloors>& info) { return info.param.book; }

}  // namespace brivel::test
