#include <cmath>
#include <limits>

#include "moteur_fixture.h"

namespace brivel {
namespace {

using test::MoteurTest;

std::string cleAttendue(int k) {
  return k % 10 == 0 ? std::to_string(k / 10) : std::to_string(k / 10) + "." + std::to_string(k % 10);
}

TEST_F(MoteurTest, NormalTableHasItsSeventyOneKeysAndValues) {
  auto valeurs = valeursRepNormale(g);
  ASSERT_TRUE(valeurs);
  ASSERT_EQ(valeurs->size(), 71u);
  for (int k = 0; k < 71; ++k) EXPECT_EQ((*valeurs)[k].cle, cleAttendue(k));
  const std::pair<const char*, double> connues[] = {
      {"0", 0.0},      {"0.1", 0.0361}, {"0.3", 0.1169}, {"0.5", 0.2098}, {"1", 0.4988}, {"1.6", 0.9608},
      {"2", 1.3428},   {"3", 2.5705},   {"4", 4.2013},   {"5", 6.2407},   {"6", 8.0301}, {"7", 8.1314},
  };
  store::Store& s = g.stores.get(selRepNormale);
  EXPECT_EQ(etat.treerepnormale->size(), 71u);
  for (const auto& [cle, v] : connues) {
    SCOPED_TRACE(cle);
    auto ref = etat.treerepnormale->search(cle);
    ASSERT_TRUE(ref);
    EXPECT_NEAR(s.read<double>(*ref), v, 5e-5);
  }
  EXPECT_FALSE(etat.treerepnormale->search("7.1"));
  // The chain holds the values in increasing deviation, the key text 0.3
  // being the entry of 0.1 + 0.1 + 0.1.
  int k = 0;
  for (auto r = s.first(""); r; r = s.next(*r), ++k) EXPECT_EQ(s.read<double>(*r), (*valeurs)[k].valeur);
  EXPECT_EQ(k, 71);
  EXPECT_EQ(s.read<double>(*etat.treerepnormale->search("0.3")), (*valeurs)[3].valeur);
  EXPECT_EQ(distancerapportlongueurs2(g, etat, 0.25), (*valeurs)[3].valeur);
}

TEST_F(MoteurTest, NormalTableBuiltTwiceIsOneTable) {
  etat.treerepnormale = nullptr;
  db_ferme(g, selRepNormale);
  ASSERT_TRUE(creerRepNormale(g));
  ouvrirTable();
  EXPECT_EQ(etat.treerepnormale->size(), 71u);
  std::size_t n = 0;
  store::Store& s = g.stores.get(selRepNormale);
  for (auto r = s.first(""); r; r = s.next(*r)) ++n;
  EXPECT_EQ(n, 71u);
}

TEST_F(MoteurTest, LengthCostExamples) {
  struct Cas {
    std::uint64_t car1, car2;
    double cout;
  } cas[] = {{100, 118, 0.0}, {100, 150, 0.9608}, {100, 123, 0.1169}, {100, 300, 10.2}, {0, 50, 10.2}, {50, 0, 10.2}};
  for (const Cas& c : cas) {
    SCOPED_TRACE(std::to_string(c.car1) + "/" + std::to_string(c.car2));
    EXPECT_NEAR(distancerapportlongueurs(g, p, etat, c.car1, c.car2, 7, 9), c.cout, 5e-5);
  }
  // Delta 7.04 rounds to the last key; 7.05 and beyond have none.
  EXPECT_NEAR(distancerapportlongueurs2(g, etat, 7.04), 8.1314, 5e-5);
  EXPECT_EQ(distancerapportlongueurs2(g, etat, 7.05), 10.2);
  EXPECT_EQ(distancerapportlongueurs2(g, etat, 1e300), 10.2);
  // Not a number, or infinite: beyond the table.
  EXPECT_EQ(distancerapportlongueurs2(g, etat, std::numeric_limits<double>::quiet_NaN()), 10.2);
  EXPECT_EQ(distancerapportlongueurs2(g, etat, std::numeric_limits<double>::infinity()), 10.2);
  // Lengths in tokens: a side without characters still costs 10.2; a token
  // length of 0 beside characters gives an infinite Delta, hence 10.2.
  p.longueurencar = 0;
  EXPECT_EQ(distancerapportlongueurs(g, p, etat, 0, 118, 10, 12), 10.2);
  EXPECT_EQ(distancerapportlongueurs(g, p, etat, 100, 118, 0, 12), 10.2);
  EXPECT_EQ(distancerapportlongueurs(g, p, etat, 100, 118, 0, 0), 10.2);
  EXPECT_NEAR(distancerapportlongueurs(g, p, etat, 1, 1, 100, 118), 0.0, 1e-12);
  // Without the table every cost is 10.2.
  etat.treerepnormale = nullptr;
  EXPECT_EQ(distancerapportlongueurs(g, p, etat, 100, 118, 1, 1), 10.2);
}

TEST_F(MoteurTest, StepCostAndTransitionCosts) {
  p.pt = std::vector<double>{1.0, 0.1, 0.01, 0.0049, 0.0049, 0.01, 0.0044, 0.0044};
  EXPECT_NEAR(*distancetransit2(p, 1), 0.0, 1e-15);
  EXPECT_NEAR(*distancetransit2(p, 2), 1.0, 1e-15);
  EXPECT_NEAR(*distancetransit2(p, 3), 2.0, 1e-15);
  EXPECT_EQ(*ptransit(p, 8), 0.0044);
  EXPECT_FALSE(ptransit(p, 0));
  EXPECT_FALSE(ptransit(p, 9));
  // P = 1: the cost is PrevDist + 0.5 * length cost.
  EXPECT_NEAR(*incrementDistance(g, p, etat, 3.0, 1, 1, 100, 150, 1), 3.0 + 0.5 * 0.9608, 5e-5);
  EXPECT_NEAR(*incrementDistance(g, p, etat, 0.0, 1, 1, 100, 118, 2), 1.0, 1e-12);
  EXPECT_NEAR(*incrementDistance(g, p, etat, 0.0, 0, 1, 0, 118, 3), 2.0 + 5.1, 1e-12);
  // The exact order of operations.
  const double dl = distancerapportlongueurs(g, p, etat, 100, 150, 1, 1);
  EXPECT_EQ(*incrementDistance(g, p, etat, 2.5, 1, 1, 100, 150, 2),
            2.5 + (0.5 * 0.0 + (1.0 * (0.0 - std::log10(0.1)) + 0.5 * dl)));

  const std::string avant = journal();
  EXPECT_EQ(*incrementDistance(g, p, etat, kImpossible, 1, 1, 100, 150, 1), kImpossible);
  EXPECT_EQ(journal(), avant);  // silently
  EXPECT_EQ(*incrementDistance(g, p, etat, 0.0, 1, 1, 100, 150, 0), kImpossible);
  EXPECT_EQ(journal(), avant + "Probleme lors du calcul de la distance\n");
  // A probability with no logarithm is refused like a type without one.
  p.pt->at(4) = 0.0;
  EXPECT_EQ(*incrementDistance(g, p, etat, 0.0, 1, 1, 100, 150, 5), kImpossible);
  // Without CoeffDistAligne the call fails.
  p.coeffdistaligne.reset();
  EXPECT_FALSE(incrementDistance(g, p, etat, 0.0, 1, 1, 100, 150, 1));
  EXPECT_EQ(*incrementDistance(g, p, etat, kImpossible, 1, 1, 100, 150, 1), kImpossible);
}

TEST_F(MoteurTest, EmptySideCostComesFromTheStore) {
  p.pt = std::vector<double>{1.0, 0.1, 0.01, 0.01, 0.1, 0.01, 0.0044, 0.0044};
  // K1 = 1, K2 = 0.5: a 0-1 step costs 2 + 0.5 * its length cost, a 1-0 step 1 + 0.5 * it.
  struct Cas {
    std::optional<double> cle;
    double zeroUn, unZero;
  };
  for (const Cas& c : {Cas{std::nullopt, 2 + 5.1, 1 + 5.1}, Cas{2.0, 2 + 1.0, 1 + 1.0}, Cas{0.0, 2.0, 1.0}}) {
    SCOPED_TRACE(c.cle.value_or(-1));
    p.distancecotevide = c.cle;
    EXPECT_EQ(distancecotevide(p, 300), c.cle.value_or(10.2));
    EXPECT_NEAR(*incrementDistance(g, p, etat, 0.0, 0, 50, 0, 300, 4), c.zeroUn, 1e-12);
    EXPECT_NEAR(*incrementDistance(g, p, etat, 0.0, 50, 0, 300, 0, 5), c.unZero, 1e-12);
    // The lone sentence's length does not count, nor does the unit.
    EXPECT_NEAR(*incrementDistance(g, p, etat, 0.0, 2, 0, 7, 0, 5), c.unZero, 1e-12);
    // A side of start sentinels only, and an empty side in any other step,
    // keep the cost above the table.
    EXPECT_EQ(distancecotevide(p, 0), 10.2);
    EXPECT_NEAR(*incrementDistance(g, p, etat, 0.0, 0, 0, 0, 0, 5), 1 + 5.1, 1e-12);
    EXPECT_NEAR(*incrementDistance(g, p, etat, 0.0, 0, 50, 0, 300, 1), 5.1, 1e-12);
    EXPECT_NEAR(*incrementDistance(g, p, etat, 0.0, 50, 0, 300, 0, 2), 1 + 5.1, 1e-12);
  }
}

TEST_F(MoteurTest, UnusableLengthRatioFallsBackWithOneWarning) {
  // What the loader leaves for missing keys: 0.0.
  p.rapportlongueurscar = 0.0;
  p.variancerapportlongueurscar = 0.0;
  EXPECT_NEAR(distancerapportlongueurs(g, p, etat, 100, 150, 1, 1), 0.9608, 5e-5);
  EXPECT_NEAR(distancerapportlongueurs(g, p, etat, 100, 123, 1, 1), 0.1169, 5e-5);
  p.rapportlongueurscar = 1.3;
  p.variancerapportlongueurscar = -2.0;
  EXPECT_EQ(getparam(g, p, etat), (std::pair{1.18, 4.0}));
  p.variancerapportlongueurscar.reset();
  EXPECT_EQ(getparam(g, p, etat), (std::pair{1.18, 4.0}));
  const std::string log = journal();
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
  EXPECT_NE(log.find("RapportLongueursCar"), std::string::npos);
  // A usable pair is taken as it is.
  p.variancerapportlongueurscar = 2.0;
  EXPECT_EQ(getparam(g, p, etat), (std::pair{1.3, 2.0}));
}

TEST_F(MoteurTest, HugeSidesNeitherWrapNorOverflow) {
  // Three segments of four thousand million characters each.
  const std::uint64_t grand = 3ull * 4'000'000'000ull;
  EXPECT_NEAR(distancerapportlongueurs(g, p, etat, grand, static_cast<std::uint64_t>(1.18 * double(grand)), 1, 1), 0.0,
              1e-9);
  EXPECT_EQ(distancerapportlongueurs(g, p, etat, grand, 1, 1, 1), 10.2);
}

TEST_F(MoteurTest, SearchCopyOfTheCostAgreesBitForBit) {
  // The search reads the table once by key k/10 and the parameters once;
  // every deviation and every step must cost exactly what the plain
  // functions give.
  const ParametresCout cout = ParametresCout::depuis(g, p, etat);
  std::mt19937 gen(7);
  std::uniform_real_distribution<double> unif(0.0, 7.2);
  for (int k = 0; k <= 75; ++k) {
    for (double d : {k * 0.1, k * 0.1 + 0.05, k * 0.1 - 0.05, std::nextafter(k * 0.1 + 0.05, 0.0),
                     std::nextafter(k * 0.1 + 0.05, 10.0)}) {
      if (d < 0) continue;
      ASSERT_EQ(cout.tableNormale(d), distancerapportlongueurs2(g, etat, d)) << d;
    }
  }
  for (int n = 0; n < 20000; ++n) {
    const double d = unif(gen);
    ASSERT_EQ(cout.tableNormale(d), distancerapportlongueurs2(g, etat, d)) << d;
  }
  std::uniform_int_distribution<std::uint32_t> car(0, 900);
  std::uniform_int_distribution<int> type(1, 8);
  for (int lec : {1, 0, 2}) {
    p.longueurencar = lec == 0 ? 0 : 1;
    // With and without an empty-side cost of its own.
    p.distancecotevide = lec == 2 ? std::optional<double>{1.5} : std::nullopt;
    const ParametresCout q = ParametresCout::depuis(g, p, etat);
    for (int n = 0; n < 20000; ++n) {
      const std::uint64_t c1 = car(gen), c2 = car(gen), l1 = car(gen) / 6, l2 = car(gen) / 6;
      const int t = type(gen);
      const double prev = n % 50 == 0 ? kImpossible : unif(gen) * 100;
      double d = 0;
      ASSERT_EQ(q.increment(prev, l1, l2, c1, c2, t, d), ParametresCout::Issue::ok);
      ASSERT_EQ(d, *incrementDistance(g, p, etat, prev, l1, l2, c1, c2, t));
    }
  }
}

TEST(Distancemin, ChoosesTheEarliestLeastCost) {
  struct Cas {
    const char* nom;
    std::vector<Candidat> liste;
    Candidat attendu;
  } cas[] = {
      {"tie goes to the earlier", {{2, 1, 5.0}, {1, 1, 5.0}}, {2, 1, 5.0}},
      {"impossible skipped", {{1, 1, kImpossible}, {1, 2, 7.5}, {2, 1, 7.25}}, {2, 1, 7.25}},
      {"all impossible", {{3, 4, kImpossible}, {5, 6, kImpossible}}, {1, 1, kImpossible}},
      {"empty", {}, {1, 1, kImpossible}},
      {"strictly lower later wins", {{1, 0, 3.0}, {2, 0, 4.0}, {3, 0, 2.0}, {4, 0, 2.0}}, {3, 0, 2.0}},
      {"negative costs are ordinary", {{1, 0, -1.0}, {2, 0, -3.0}}, {2, 0, -3.0}},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    const Candidat r = distancemin(c.liste);
    EXPECT_EQ(r.a, c.attendu.a);
    EXPECT_EQ(r.b, c.attendu.b);
    EXPECT_EQ(r.cout, c.attendu.cout);
  }
}

TEST(Etat, ComptedistAndAnchorOffset) {
  EtatAlignement e;
  EXPECT_FALSE(majcomptedist(e, 1.0));
  e.comptedist = CompteDist{};
  EXPECT_TRUE(majcomptedist(e, 1.5));
  EXPECT_TRUE(majcomptedist(e, 2.0));
  EXPECT_EQ(e.comptedist->n, 2u);
  EXPECT_EQ(e.comptedist->somme, 3.5);
  assertdecalageancrage2(e, 3, "preal");
  EXPECT_EQ(e.decalageancrage2, 0u);
  assertdecalageancrage2(e, 3, "ok");
  EXPECT_EQ(e.decalageancrage2, 3u);
  assertdecalageancrage2(e, -4, "multiple");
  EXPECT_EQ(e.decalageancrage2, 0u);
}

}  // namespace
}  // namespace brivel
