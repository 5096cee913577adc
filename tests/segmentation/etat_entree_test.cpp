// The input module's state: id rules, counters and take-or-empty entries.

#include <gtest/gtest.h>

#include <stdexcept>

#include "document/entrees.h"

namespace brivel {
namespace {

// The id read from the input wins over the counter, and the file name goes in front only when
// several files are read. With nbs at 5 and no id, one file gives "s5" and several give
// "bovary-s5"; with "p12" the segment and the token get the same id.
TEST(ReaderState, SegmentAndTokenIds) {
  struct Cas {
    bool plusieurs;
    const char* attr;
    const char* seg;
    const char* tok;
  } cas[] = {
      {false, "", "s5", "t37"},
      {false, "p12", "p12", "p12"},
      {true, "", "bovary-s5", "bovary-t37"},
      {true, "p12", "bovary-p12", "bovary-p12"},
  };
  for (const Cas& c : cas) {
    EtatEntree e;
    e.nbs = 5;
    e.nbocc = 37;
    e.plusieursfichiers = c.plusieurs;
    e.name = "bovary";
    EXPECT_EQ(calcidseg(e, c.attr), c.seg);
    EXPECT_EQ(calcidtok(e, c.attr), c.tok);
    EXPECT_EQ(e.nbs, 5u);  // no counter moves
    EXPECT_EQ(e.nbocc, 37u);
  }
  // An id read from the input needs no counter.
  EtatEntree e;
  EXPECT_EQ(calcidseg(e, "p1"), "p1");
  // A generated id without its counter is a bug of the caller.
  EXPECT_THROW((void)calcidseg(e, ""), std::bad_optional_access);
}

// Building an id reads the counter as it stands, so the caller steps it first: nbs goes from 0 to
// 1 and gives "s1". Token numbers come from nbocc, not nbtok, hence "t2" after two steps.
TEST(ReaderState, IdsFollowTheCounters) {
  EtatEntree e;
  e.nbs = 0;
  e.nbocc = 0;
  ASSERT_TRUE(incnbs(e));
  ASSERT_TRUE(incnbocc(e));
  ASSERT_TRUE(incnbocc(e));
  EXPECT_EQ(calcidseg(e, ""), "s1");
  EXPECT_EQ(calcidtok(e, ""), "t2");
}

// A step on an unset counter returns false and does not create it; setting the counter is what
// switches counting on.
TEST(ReaderState, CounterSteps) {
  EtatEntree e;
  EXPECT_FALSE(incnbs(e));
  EXPECT_FALSE(incnbtok(e));
  EXPECT_FALSE(incnbocc(e));
  EXPECT_FALSE(incnbcar(e, 3));
  EXPECT_FALSE(nbcar(e));
  e.nbcar = 7;
  // A step of 0 still succeeds: the result tells whether the counter exists, not whether it moved.
  EXPECT_TRUE(incnbcar(e, 0));
  EXPECT_EQ(nbcar(e), 7u);
  EXPECT_TRUE(incnbcar(e, 5));
  EXPECT_EQ(nbcar(e), 12u);
  e.nbtok = 1;
  EXPECT_TRUE(incnbtok(e));
  EXPECT_EQ(e.nbtok, 2u);

  EXPECT_FALSE(incnbseg(e));
  e.nbseg = 0;
  EXPECT_TRUE(incnbseg(e));
  EXPECT_EQ(e.nbseg, 1u);
}

// Taking a value hands it over and empties the entry, so a second take gives "".
TEST(ReaderState, TakeOrEmpty) {
  EtatEntree e;
  EXPECT_EQ(retracttext(e), "");
  // Taking from an unset entry leaves it unset instead of storing an empty string.
  EXPECT_FALSE(e.text);
  e.text = "Il part.";
  EXPECT_EQ(retracttext(e), "Il part.");
  EXPECT_EQ(retracttext(e), "");
  e.base = "partir";
  e.ctag = "V";
  e.nodeid = "n3";
  EXPECT_EQ(retractbase(e), "partir");
  EXPECT_EQ(retractctag(e), "V");
  EXPECT_EQ(retractnodeid(e), "n3");
  EXPECT_FALSE(e.base || e.ctag || e.nodeid);
}

TEST(ReaderState, ValueQueries) {
  EtatEntree e;
  EXPECT_FALSE(l1(e, "fr"));
  e.l1 = "en";
  EXPECT_FALSE(l1(e, "fr"));
  EXPECT_TRUE(l1(e, "en"));
  EXPECT_FALSE(l2(e, "en"));
  EXPECT_FALSE(name(e));
  e.name = "";
  // An empty name counts as no name, although the entry is set.
  EXPECT_FALSE(name(e));
  e.name = "bovary";
  EXPECT_EQ(name(e), "bovary");
  EXPECT_FALSE(treedbstructure(e));
  EXPECT_FALSE(indexpardefaut(e, nullptr));
}

TEST(ReaderState, ResetEmptiesEverything) {
  EtatEntree e;
  assertParamSegParDefaut(e);
  e.nbs = 4;
  e.plusieursfichiers = true;
  e.baliseinterne.push_back({"1", "<b>"});
  reinitialiser(e);
  EXPECT_FALSE(e.paramsegmentation);
  EXPECT_FALSE(e.nbs);
  EXPECT_FALSE(e.plusieursfichiers);
  EXPECT_TRUE(e.baliseinterne.empty());
}

}  // namespace
}  // namespace brivel
