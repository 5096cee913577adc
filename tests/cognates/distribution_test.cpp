// The cognate distribution table and its store.

#include "cognates/distribution.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <set>
#include <string>

#include "driver/run.h"
#include "foundation/log.h"
#include "foundation/wrappers.h"
#include "support/log.h"
#include "support/scratch.h"

namespace brivel {
namespace {

// Checks a few known rows by value, then the rules that hold for the whole table, so that a wrong
// row between the known ones also shows.
TEST(DistribCognats, TableHasItsRowsBoundsStepsAndRepeats) {
  const auto& t = dcognat_al();
  ASSERT_EQ(t.size(), 438u);
  struct Connue {
    std::size_t rang;
    std::uint32_t centiemes, k;
    double proportion;
  } connues[] = {
      {1, 0, 157, 0.161190965},     {2, 28, 160, 0.164271047},    {3, 29, 161, 0.165297741},
      {4, 33, 163, 0.167351129},    {5, 34, 164, 0.168377823},    {31, 100, 203, 0.208418891},
      {107, 200, 343, 0.352156057}, {302, 497, 674, 0.691991786}, {303, 502, 674, 0.691991786},
      {389, 987, 779, 0.799794661}, {390, 1001, 780, 0.800821355}, {417, 1429, 809, 0.830595483},
      {418, 1516, 810, 0.831622177}, {437, 1876, 831, 0.853182752}, {438, 1921, 832, 0.854209446},
  };
  // rang counts from 1, hence the shift by one.
  for (const Connue& c : connues) {
    SCOPED_TRACE(c.rang);
    EXPECT_EQ(t[c.rang - 1].centiemes, c.centiemes);
    EXPECT_EQ(t[c.rang - 1].k, c.k);
    EXPECT_EQ(t[c.rang - 1].proportion, c.proportion);
  }
  std::set<std::uint32_t> repetees, ecartsDe87;
  // Exact equality of doubles works here: k * 1e9 / 974 is rounded to a whole number, and dividing
  // that by 1e9 gives the same double as the nine-decimal literal. For k = 157 this is 161190965 /
  // 1e9 = 0.161190965.
  for (std::size_t i = 0; i < t.size(); ++i) {
    // k/974 to nine decimals.
    EXPECT_EQ(t[i].proportion, std::round(t[i].k * 1e9 / 974.0) / 1e9) << i;
    if (i == 0) continue;
    // The difference is unsigned, so a row out of order wraps to a huge value and fails the upper
    // bound of 87.
    const std::uint32_t ecart = t[i].centiemes - t[i - 1].centiemes;
    EXPECT_GE(ecart, 1u) << i;
    EXPECT_LE(ecart, 87u) << i;
    if (ecart == 87) ecartsDe87.insert(t[i - 1].centiemes);
    EXPECT_GE(t[i].k, t[i - 1].k) << i;
    // Keeps the later row of two with equal k: 497 and 502 both have 674, and only 502 enters the
    // set.
    if (t[i].k == t[i - 1].k) repetees.insert(t[i].centiemes);
  }
  EXPECT_EQ(ecartsDe87, std::set<std::uint32_t>{1429});  // the one widest gap
  EXPECT_EQ(repetees, (std::set<std::uint32_t>{192, 252, 255, 263, 265, 405, 406, 502}));
}

// dcognatAl answers only for an index that has a row, while indice_p falls back on lastp, which it
// updates at each row it finds.
TEST(DistribCognats, IndexWithoutARowTakesTheLastProportionBelowIt) {
  EXPECT_EQ(dcognatAl(28), 0.164271047);
  EXPECT_FALSE(dcognatAl(27));
  EXPECT_FALSE(dcognatAl(2000));
  std::optional<double> lastp;
  // The order of these calls matters: 27 has no answer until the call for 0 has filled lastp, and
  // then it gets the value of row 0.
  EXPECT_FALSE(indice_p(27, lastp));  // neither a row nor a last proportion
  EXPECT_EQ(indice_p(0, lastp), 0.161190965);
  EXPECT_EQ(indice_p(27, lastp), 0.161190965);
  EXPECT_EQ(indice_p(28, lastp), 0.164271047);
  EXPECT_EQ(lastp, 0.164271047);
  // Keys are hundredths written as decimals without trailing zeros: 10 gives "0.1" and 100 gives
  // "1".
  for (const auto& [c, cle] : {std::pair{0u, "0"}, {1u, "0.01"}, {10u, "0.1"}, {27u, "0.27"}, {100u, "1"},
                               {1921u, "19.21"}, {1999u, "19.99"}, {2000u, "20"}})
    EXPECT_EQ(cleDistribCognats(c), cle);
}

// The store file takes its name from g.path, so the prefix and its folder are set up before each
// test.
class DistribStore : public ::testing::Test {
 protected:
  void SetUp() override {
    openLog(g);
    std::filesystem::create_directories("temp");
    g.path = "temp/1-2-3-4";
  }
  void TearDown() override { closeLog(g); }
  test::ScratchDir scratch;
  brivel::Run g;
};

// Hundredths 0 to 2000 inclusive make 2001 keys, far more than the 438 rows; the gaps hold the
// last proportion before them.
TEST_F(DistribStore, HoldsEveryHundredthUpTo20) {
  ASSERT_TRUE(creerDistribCognat(g));
  // The creation closes its store, so the values below are read back from the file.
  EXPECT_FALSE(g.stores.isOpen(kDbDistribCognats));
  ASSERT_TRUE(db_opensafe(g, kDbDistribCognats, "temp/1-2-3-4_DCognats_Al.dat", Place::in_file));
  store::Store& s = g.stores.get(kDbDistribCognats);
  store::Index& index = s.openIndex(kIndexDistribCognats);
  EXPECT_EQ(index.size(), 2001u);
  EXPECT_EQ(s.chainSize(""), 2001u);
  // A missing key gives -1.0, which no proportion can equal.
  auto valeur = [&](std::string_view cle) {
    const auto r = index.search(cle);
    return r ? s.read<double>(*r) : -1.0;
  };
  EXPECT_EQ(valeur("0"), 0.161190965);
  EXPECT_EQ(valeur("0.27"), 0.161190965);  // carried from 0.00
  EXPECT_EQ(valeur("0.28"), 0.164271047);
  EXPECT_EQ(valeur("1"), 0.208418891);
  EXPECT_EQ(valeur("5"), 0.691991786);
  for (std::string_view cle : {"19.21", "19.22", "19.99", "20"}) EXPECT_EQ(valeur(cle), 0.854209446) << cle;
  // The records follow the index order.
  std::optional<store::Ref> r = s.first("");
  // Walks the chain and the keys in step; a short chain would end the loop early, which the size
  // check above reports.
  for (std::uint32_t x = 0; x < 2001 && r; ++x, r = s.next(*r)) {
    ASSERT_EQ(index.search(cleDistribCognats(x)), r) << x;
  }
}

TEST_F(DistribStore, ASecondCallOnlySaysTheStoreExists) {
  ASSERT_TRUE(creerDistribCognat(g));
  const auto fichier = std::filesystem::path("temp/1-2-3-4_DCognats_Al.dat");
  const auto taille = std::filesystem::file_size(fichier);
  const auto date = std::filesystem::last_write_time(fichier);
  std::string ecran;
  // Captured only from here, so ecran holds the output of the second call alone.
  g.io.captureScreen(&ecran);
  ASSERT_TRUE(creerDistribCognat(g));
  EXPECT_EQ(std::filesystem::file_size(fichier), taille);
  EXPECT_EQ(std::filesystem::last_write_time(fichier), date);
  EXPECT_EQ(ecran, "\n");
  g.io.flush(kLogSymbol);
  EXPECT_NE(test::logText().find("temp/1-2-3-4_DCognats_Al.dat existe deja\n"), std::string::npos);
  // Without a prefix there is no file name to build, and the creation is refused.
  brivel::Run sansPrefixe;
  EXPECT_FALSE(creerDistribCognat(sansPrefixe));
}

}  // namespace
}  // namespace brivel
