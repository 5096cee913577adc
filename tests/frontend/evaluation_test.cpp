// -reference_file: the run's alignment scored against a reference alignment
// of the same texts, after the export, from the command line.

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "driver/brivel.h"
#include "e2e/scorer.h"
#include "frontend.h"
#include "support/run.h"
#include "support/scratch.h"

namespace brivel::test {
namespace {

namespace fs = std::filesystem;

struct Ligne {
  double p = -1, r = -1;
  std::size_t corrects = 0, evalues = 0, reference = 0;
};

// The evaluation line of the screen.
std::optional<Ligne> ligneEvaluation(const std::string& out) {
  static const std::regex re(
      R"(Evaluation against \S+ : P (\S+) R (\S+) \(sentence pairs weighted by their lengths\), (\d+) of (\d+) )"
      R"(pairs correct, (\d+) pairs in the reference\n)");
  std::smatch m;
  if (!std::regex_search(out, m, re)) return std::nullopt;
  return Ligne{std::stod(m[1]), std::stod(m[2]), std::stoul(m[3]), std::stoul(m[4]), std::stoul(m[5])};
}

// The result line of the log: "P : x\tR : y\tCorrects : n\tErrones : m".
std::optional<std::vector<std::string>> ligneJournal(const std::string& log) {
  static const std::regex re("P : (\\S+)\tR : (\\S+)\tCorrects : (\\d+)\tErrones : (\\d+)\r\n");
  std::smatch m;
  if (!std::regex_search(log, m, re)) return std::nullopt;
  return std::vector<std::string>{m[1], m[2], m[3], m[4]};
}

// A book against its own gold: the couples counted are the sentence pairs
// that the project's scorer counts over the same export.
TEST(Evaluation, BookAgainstItsGoldCountsThePairsTheScorerCounts) {
  ScratchDir dir;
  for (const char* f : {"swann.en.xml", "swann.fr.xml", "swann.en-fr.gold.cesalign"}) fs::copy_file(booksDir() / f, f);
  const SplitRun run = runBrivelSplit({"swann.en.xml", "swann.fr.xml", "-reference_file", "swann.en-fr.gold.cesalign"});
  ASSERT_EQ(run.status, kExitExported) << run.out << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_NE(run.out.find("Reference : swann.en-fr.gold.cesalign   format : ces\n"), std::string::npos) << run.out;

  std::string error;
  const auto ours = readCesAlign(readFile("swann.en-fr.cesalign"), error);
  ASSERT_TRUE(ours) << error;
  const auto gold = readCesAlign(readFile("swann.en-fr.gold.cesalign"), error);
  ASSERT_TRUE(gold) << error;
  const Scores s = score(*ours, *gold);

  const std::optional<Ligne> l = ligneEvaluation(run.out);
  ASSERT_TRUE(l) << run.out;
  EXPECT_EQ(l->evalues, s.pairs.found);
  EXPECT_EQ(l->corrects, s.pairs.correct);
  EXPECT_EQ(l->reference, s.pairs.reference);
  // Weighted by lengths the figures move, but not far from the scorer's.
  EXPECT_NEAR(l->p, s.pairs.precision(), 0.05);
  EXPECT_NEAR(l->r, s.pairs.recall(), 0.05);
  EXPECT_LT(l->p, 1.0);

  const auto j = ligneJournal(readFile("brivel.log"));
  ASSERT_TRUE(j);
  EXPECT_DOUBLE_EQ(std::stod((*j)[0]), l->p);
  EXPECT_DOUBLE_EQ(std::stod((*j)[1]), l->r);
  EXPECT_EQ(std::stoul((*j)[2]), l->corrects);
  // The pairs the gold does not hold are each named in the log.
  EXPECT_EQ(compter(readFile("brivel.log"), "Alignement incorrect : "), l->evalues - l->corrects);
}

// The alignment store of an earlier run of the same texts, given as "dat",
// is the run's own alignment: everything is right.
TEST(Evaluation, AlignmentStoreOfAnEarlierRunScoresOne) {
  ScratchDir dir;
  copierExemple();
  ASSERT_EQ(runBrivelSplit({"l.en.txt", "l.fr.txt"}).status, kExitExported);
  std::string store;
  for (const auto& e : fs::directory_iterator("temp"))
    if (e.path().string().ends_with("_Alignement.dat")) store = e.path().string();
  ASSERT_FALSE(store.empty());

  const SplitRun run =
      runBrivelSplit({"l.en.txt", "l.fr.txt", "-reference_file", store, "-reference_format", "dat"});
  ASSERT_EQ(run.status, kExitExported) << run.out << run.err;
  const std::optional<Ligne> l = ligneEvaluation(run.out);
  ASSERT_TRUE(l) << run.out;
  EXPECT_EQ(l->p, 1.0);
  EXPECT_EQ(l->r, 1.0);
  EXPECT_EQ(l->corrects, l->evalues);
  EXPECT_EQ(l->reference, l->evalues);
  EXPECT_GT(l->evalues, 10u);
  const auto j = ligneJournal(readFile("brivel.log"));
  ASSERT_TRUE(j);
  EXPECT_EQ((*j)[3], "0");  // Errones
  // The reference stays, for a later run to read again.
  EXPECT_TRUE(fs::exists(store));
}

// A reference of other texts scores nothing: the export is written, but the
// run does not end as if the evaluation had been made.
TEST(Evaluation, ReferenceOfOtherTextsIsNotAScore) {
  ScratchDir dir;
  copierExemple();
  writeFile("other.en-fr.ces",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<cesAlign version=\"1.0\">\n<linkList>\n<linkGrp>\n"
         "<link xtargets=\"x1;y1\"/>\n<link xtargets=\"x2;y2\"/>\n</linkGrp>\n</linkList>\n</cesAlign>\n");
  const SplitRun run = runBrivelSplit({"l.en.txt", "l.fr.txt", "-reference_file", "other.en-fr.ces"});
  EXPECT_EQ(run.status, kExitFailed);
  EXPECT_TRUE(fs::exists("l.en-fr.cesalign"));
  EXPECT_EQ(run.err,
            "brivel: the alignment could not be scored against other.en-fr.ces: it gives no link of these texts "
            "(see brivel.log); the export was written\n");
  EXPECT_FALSE(ligneEvaluation(run.out));
}

TEST(Evaluation, BadOptionsAreRefusedBeforeAnythingIsWritten) {
  ScratchDir dir;
  copierExemple();
  writeFile("ref.ces", "<cesAlign/>\n");
  struct Cas {
    std::vector<std::string> options;
    const char* ligne;
  } cas[] = {
      {{"-reference_file", "ref.ces", "-reference_format", "xml"}, "-reference_format xml is not one of ces|dat"},
      {{"-reference_format", "ces"}, "-reference_format needs -reference_file"},
      {{"-reference_file"}, "option -reference_file has no value (brivel -h lists the options)"},
  };
  for (const Cas& c : cas) {
    std::vector<std::string> args{"l.en.txt", "l.fr.txt"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    attendreRefus(args, c.ligne);
  }
  // The export may not take the reference's place.
  const SplitRun r = runBrivelSplit({"l.en.txt", "l.fr.txt", "-reference_file", "ref.ces", "-export_file", "ref.ces"});
  EXPECT_EQ(r.status, kExitUsage);
  EXPECT_NE(r.err.find("would overwrite the reference alignment ref.ces"), std::string::npos) << r.err;
  EXPECT_EQ(readFile("ref.ces"), "<cesAlign/>\n");
  // A reference that is not there is named, as a missing text is.
  const SplitRun absent = runBrivelSplit({"l.en.txt", "l.fr.txt", "-reference_file", "none.ces"});
  EXPECT_EQ(absent.status, kExitUsage);
  EXPECT_NE(absent.err.find("Abandon : none.ces introuvable !"), std::string::npos) << absent.err;
  EXPECT_FALSE(fs::exists("l.en-fr.cesalign"));
}

}  // namespace
}  // namespace brivel::test
