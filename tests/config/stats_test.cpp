/*
 * Writes statistics to a store and reads them back as text, the form in which the readers return
 * both integers and reals. Most tests work on a store that the fixture creates under the name
 * dbstats; the last has recreerdbstats build it from a run prefix.
 */
#include <gtest/gtest.h>

#include "config/stats.h"
#include "config_fixture.h"
#include "foundation/store.h"

namespace brivel::test {
namespace {

using store::Place;

// The base class is built before s, so g.stores is ready when the reference is bound.
struct StatsFixture : ConfigFixture {
  store::Store& s;
  StatsFixture() : s(g.stores.create("dbstats", "_Stats.dat", Place::in_file)) {}
};

TEST(Stats, WritingTwiceKeepsOneChainWithTheNewestValue) {
  StatsFixture f;
  majStatsInt(f.g, "NbPreal", 12);
  store::Ref ref = *f.s.first("NbPreal");
  majStatsInt(f.g, "NbPreal", 15);
  EXPECT_EQ(f.s.first("NbPreal"), ref);  // replaced in place
  EXPECT_FALSE(f.s.next(ref));
  EXPECT_EQ(chercheStatsInt(f.g, "NbPreal"), "15");

  majStatsReal(f.g, "PT1", 0.5);
  EXPECT_EQ(chercheStatsReal(f.g, "PT1"), "0.5");
  majStatsReal(f.g, "PT1", 1.0 / 3.0);
  EXPECT_EQ(chercheStatsReal(f.g, "PT1"), "0.333333");
  // Reals come back with six significant digits, in exponent form when large.
  majStatsReal(f.g, "MoyDistAl", 1234567.0);
  EXPECT_EQ(chercheStatsReal(f.g, "MoyDistAl"), "1.23457e+06");
}

TEST(Stats, MissingStatisticReadsEmpty) {
  StatsFixture f;
  EXPECT_EQ(chercheStatsReal(f.g, "MoyDistNonAl"), "");
  EXPECT_EQ(chercheStatsInt(f.g, "NbSeg.en"), "");
}

TEST(Stats, CountsAppendedByTheDocumentReaderAreReadBack) {
  StatsFixture f;
  f.s.insertEnd("NbSeg.en", std::uint32_t{120});
  EXPECT_EQ(chercheStatsInt(f.g, "NbSeg.en"), "120");
}

TEST(Stats, RecreatedStoreHoldsTheSixDocumentCounts) {
  ConfigFixture f;
  EXPECT_FALSE(recreerdbstats(f.g, ".en", ".fr", 1, 2, 3, 4, 5, 6));  // no run prefix
  std::filesystem::create_directory("temp");
  f.g.path = "temp/run-";
  // For each language the numbers come in the order NbSeg, NbOcc, NbTok, but the chains are
  // created as NbSeg, NbTok, NbOcc: 2400 lands in NbOcc.en and 900 in NbTok.fr.
  ASSERT_TRUE(recreerdbstats(f.g, ".en", ".fr", 120, 2400, 800, 118, 2500, 900));
  store::Store& s = f.g.stores.get("dbstats");
  EXPECT_EQ(s.chainNames(),
            (std::vector<std::string>{"NbSeg.en", "NbTok.en", "NbOcc.en", "NbSeg.fr", "NbTok.fr", "NbOcc.fr"}));
  EXPECT_EQ(chercheStatsInt(f.g, "NbOcc.en"), "2400");
  EXPECT_EQ(chercheStatsInt(f.g, "NbTok.fr"), "900");
  f.g.stores.close("dbstats");
  EXPECT_TRUE(std::filesystem::exists("temp/run-_Stats.dat"));
}

}  // namespace
}  // namespace brivel::test
