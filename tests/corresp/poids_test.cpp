/*
 * Checks the weights that assertsParam derives from the counters in etat: each is the negative
 * decimal logarithm of a class's share of the compared pairs. The tests set the counters, assert
 * the weights, and read them back as optionals, where absent means not computed. Weights stay in
 * force until retractsParam removes them.
 */
#include <cmath>
#include <string>
#include <vector>

#include "support_corresp.h"

namespace brivel {
namespace {

using test::CorrespTest;

void compteurs(EtatCorresp& etat, std::uint32_t comp, std::uint32_t c0, std::uint32_t c1, std::uint32_t c2,
               std::uint32_t trans, std::uint32_t pos1, std::uint32_t pos2) {
  etat.nbcomp = comp;
  etat.nbcog0 = c0;
  etat.nbcog1 = c1;
  etat.nbcog2 = c2;
  etat.nbtrans = trans;
  etat.nbpos1 = pos1;
  etat.nbpos2 = pos2;
}

TEST_F(CorrespTest, PoidsDesClassesEtDesPositions) {
  // The four classes add up to 1000, as do the two positions. For example, 10 out of 1000 weighs
  // 2, and 100 out of 1000 weighs 1.
  compteurs(etat, 1000, 900, 50, 40, 10, 100, 900);
  ASSERT_TRUE(assertsParam(etat));
  EXPECT_NEAR(*etat.scascognat[0], 0.0458, 1e-4);
  EXPECT_NEAR(*etat.scascognat[1], 1.3010, 1e-4);
  EXPECT_NEAR(*etat.scascognat[2], 1.3979, 1e-4);
  EXPECT_NEAR(*etat.scascognat[3], 2.0, 1e-12);
  EXPECT_NEAR(*etat.spos1, 1.0, 1e-12);
  EXPECT_NEAR(*etat.spos2, 0.0458, 1e-4);

  // A second assertion keeps the first weights; the retraction removes all.
  compteurs(etat, 1000, 1000, 1000, 1000, 1000, 1000, 1000);
  // Recomputed from these counters, the weight would be 0; finding 2 shows that the first result
  // was kept.
  ASSERT_TRUE(assertsParam(etat));
  EXPECT_NEAR(*etat.scascognat[3], 2.0, 1e-12);
  retractsParam(etat);
  for (const auto& w : etat.scascognat) EXPECT_FALSE(w);
  EXPECT_FALSE(etat.spos1);
  EXPECT_FALSE(etat.spos2);
}

TEST_F(CorrespTest, PoidsRefusesSansComptes) {
  struct Cas {
    const char* nom;
    std::uint32_t comp, c0, c1, c2, trans;
  };
  for (const Cas& c : {Cas{"nbcomp", 0, 1, 1, 1, 1}, Cas{"nbcog0", 10, 0, 1, 1, 1}, Cas{"nbcog1", 10, 1, 0, 1, 1},
                       Cas{"nbcog2", 10, 1, 1, 0, 1}, Cas{"nbtrans", 10, 1, 1, 1, 0}}) {
    compteurs(etat, c.comp, c.c0, c.c1, c.c2, c.trans, 5, 5);
    EXPECT_FALSE(assertsParam(etat)) << c.nom;
    // A refusal must leave no weight behind, even when the zero is in the last class.
    EXPECT_FALSE(etat.scascognat[0] || etat.scascognat[3] || etat.spos1 || etat.spos2) << c.nom;
  }
  compteurs(etat, 10, 1, 1, 1, 1, 5, 5);
  // An absent position count is refused, whereas a zero one is accepted.
  etat.nbpos1.reset();
  EXPECT_FALSE(assertsParam(etat));
}

TEST_F(CorrespTest, PositionJamaisVuePeseUnDixiemeDeCompte) {
  // Every pair near the diagonal: the far class has never been seen, and
  // weighs as if seen a tenth of a time, never as -log10(0).
  compteurs(etat, 100, 70, 10, 10, 10, 0, 100);
  ASSERT_TRUE(assertsParam(etat));
  // 0.1 out of 100 is 10^-3, hence a weight of 3.
  EXPECT_NEAR(*etat.spos1, 3.0, 1e-12);
  EXPECT_NEAR(*etat.spos2, 0.0, 1e-12);
  EXPECT_TRUE(std::isfinite(*etat.spos1));
}

}  // namespace
}  // namespace brivel
