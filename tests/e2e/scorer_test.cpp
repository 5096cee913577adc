// The scorer of the end-to-end runs: reading both cesAlign styles (ours with
// blanks round the ';', the gold's without), refusing what it cannot read,
// and the link and pair counts on small alignments worked out by hand.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scorer.h"

namespace brivel::test {
namespace {

using Ids = std::vector<std::string>;

std::vector<Bead> read(const std::string& xml) {
  std::string error;
  auto beads = readCesAlign(xml, error);
  EXPECT_TRUE(beads) << error;
  return beads ? *beads : std::vector<Bead>{};
}

TEST(Scorer, ReadsLinksOfBothStylesAndNothingElse) {
  const auto beads = read(
      "<?xml version=\"1.0\"?>\n<cesAlign><linkList>\n<linkGrp targType=\"s\" xtargets=\"x;y\">\n"
      "<link id=\"SL0\" xtargets=\"1.1;1.1\" />\n"
      "\t\t<link xtargets=\"1.2 ; 1.2 1.3\" />\n"
      "<link xtargets=\";1.4\"/>\n"
      "<link xtargets='1.3 1.4 ;'>\n"
      "<link\n  xtargets = \" a&amp;b\t;\tc \"></link>\n"
      "</linkGrp></linkList></cesAlign>\n");
  ASSERT_EQ(beads.size(), 5u);
  EXPECT_EQ(beads[0].side1, Ids{"1.1"});
  EXPECT_EQ(beads[0].side2, Ids{"1.1"});
  EXPECT_EQ(beads[1].side1, Ids{"1.2"});
  EXPECT_EQ(beads[1].side2, (Ids{"1.2", "1.3"}));
  EXPECT_TRUE(beads[2].side1.empty());
  EXPECT_EQ(beads[2].side2, Ids{"1.4"});
  EXPECT_EQ(beads[3].side1, (Ids{"1.3", "1.4"}));
  EXPECT_TRUE(beads[3].side2.empty());
  EXPECT_EQ(beads[4].side1, Ids{"a&b"});
  EXPECT_EQ(beads[4].side2, Ids{"c"});
  EXPECT_TRUE(read("<cesAlign><linkList></linkList></cesAlign>").empty());
}

TEST(Scorer, RefusesLinksItCannotRead) {
  const char* bad[] = {
      "<link id=\"1\" />",              // no xtargets
      "<link xtargets=\"1 2\" />",       // no ';'
      "<link xtargets=\"1;2;3\" />",     // two
      "<link xtargets=\" ; \" />",       // no id at all
      "<link xtargets=\"1;2",            // value not closed
      "<link xtargets=\"1;2\"",          // tag not closed
      "<link xtargets=1;2 />",           // unquoted
  };
  for (const char* x : bad) {
    std::string error;
    EXPECT_FALSE(readCesAlign(x, error)) << x;
    EXPECT_FALSE(error.empty()) << x;
  }
}

TEST(Scorer, CountsExactBeadsAndSentencePairs) {
  const auto gold = read(
      "<link xtargets=\"1;1\"/><link xtargets=\"2;2 3\"/><link xtargets=\";4\"/><link xtargets=\"3;5\"/>");
  struct Case {
    const char* name;
    const char* found;
    std::size_t links, linksRight, pairs, pairsRight;
    std::size_t nulls = 0, nullsRight = 0;  // links with an empty side
  };
  const Case cases[] = {
      {"identical", "<link xtargets=\"1;1\"/><link xtargets=\"2;2 3\"/><link xtargets=\";4\"/><link xtargets=\"3;5\"/>",
       4, 4, 4, 4, 1, 1},
      // The 1-2 bead cut in two, the null bead moved, 3 given 4 and 5: only
      // the first bead is exact, but three pairs of four are right.
      {"partly", "<link xtargets=\"1;1\"/><link xtargets=\"2;2\"/><link xtargets=\";3\"/><link xtargets=\"3;4 5\"/>",
       4, 1, 4, 3, 1, 0},
      // Order inside a side does not matter.
      {"reordered", "<link xtargets=\"1;1\"/><link xtargets=\"2;3 2\"/>", 2, 2, 3, 3},
      // A repeated bead is counted twice as found and once as right.
      {"repeated", "<link xtargets=\"1;1\"/><link xtargets=\"1;1\"/>", 2, 1, 2, 1},
      // A null bead puts no pair together.
      {"null only", "<link xtargets=\";4\"/>", 1, 1, 0, 0, 1, 1},
      {"null of the other side", "<link xtargets=\"4;\"/>", 1, 0, 0, 0, 1, 0},
      {"nothing", "", 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Scores s = score(read(c.found), gold);
    EXPECT_EQ(s.links.found, c.links);
    EXPECT_EQ(s.links.correct, c.linksRight);
    EXPECT_EQ(s.links.reference, 4u);
    EXPECT_EQ(s.pairs.found, c.pairs);
    EXPECT_EQ(s.pairs.correct, c.pairsRight);
    EXPECT_EQ(s.pairs.reference, 4u);
    EXPECT_EQ(s.nulls.found, c.nulls);
    EXPECT_EQ(s.nulls.correct, c.nullsRight);
    EXPECT_EQ(s.nulls.reference, 1u);
  }
  const Scores partly = score(read(cases[1].found), gold);
  EXPECT_DOUBLE_EQ(partly.links.precision(), 0.25);
  EXPECT_DOUBLE_EQ(partly.links.recall(), 0.25);
  EXPECT_DOUBLE_EQ(partly.pairs.f1(), 0.75);
  const Scores repeated = score(read(cases[3].found), gold);
  EXPECT_DOUBLE_EQ(repeated.links.precision(), 0.5);
  EXPECT_DOUBLE_EQ(repeated.links.recall(), 0.25);
  EXPECT_NEAR(repeated.links.f1(), 2 * 0.5 * 0.25 / 0.75, 1e-12);
  // Nothing found: zeros, not a division by zero.
  const Scores none = score({}, gold);
  EXPECT_EQ(none.links.precision(), 0.0);
  EXPECT_EQ(none.links.recall(), 0.0);
  EXPECT_EQ(none.pairs.f1(), 0.0);
}

}  // namespace
}  // namespace brivel::test
