/*
 * Checks the test that decides whether cell (i, j) lies close enough to the diagonal of a
 * rectangle given by its opening and closing corners. Hand-computed cells fix the branch choice,
 * widths and floors, then zero thresholds, absent lists and lists read from the run parameters.
 * The last test builds one band per rectangle and compares it, cell by cell, with the same formula
 * written out in full. Comparisons are exact, because a cell on the edge turns on the last bit of
 * a double.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "foundation/diagonale.h"
#include "config/parametres.h"

namespace brivel {
namespace {

// One row of the table: widths and thresholds, opening corner (i0, j0), closing corner (iF, jF),
// the cell (i, j) and the expected answer.
struct CasBande {
  const char* nom;
  std::array<double, 3> largeur;
  std::array<double, 2> seuil;
  std::uint32_t i0, j0, iF, jF, i, j;
  bool dedans;
};

ParametresBande parametres(const CasBande& c) { return {c.largeur, c.seuil}; }

TEST(Diagonale, TableOfBranches) {
  const std::array<double, 3> L{3, 1, 0.1};
  // These thresholds give floors of 1 / (2 * 3), about 0.167, and 1 / (2 * 10) = 0.05, both under
  // the widths 1 and 0.1, so the widths decide.
  const std::array<double, 2> S{3, 10};
  const CasBande cas[] = {
      {"degenerate rectangle accepts anything", L, S, 5, 7, 5, 40, 100, 2, true},
      {"large: on the diagonal", L, S, 0, 0, 100, 120, 50, 60, true},
      {"large: d = 0.108 is outside width 0.1", L, S, 0, 0, 100, 120, 50, 47, false},
      {"large: d = 0.25 exactly is inside", {3, 1, 0.25}, S, 0, 0, 100, 100, 50, 25, true},
      {"large: d = 0.26 is outside", {3, 1, 0.25}, S, 0, 0, 100, 100, 50, 24, false},
      {"middle: min 10 not above S2, width 1", L, S, 0, 0, 10, 10, 10, 0, true},
      {"middle: width 1 accepts a corner", L, S, 0, 0, 10, 10, 0, 10, true},
      {"small: min 3 not above S1, width 3", L, S, 0, 0, 3, 8, 3, 0, true},
      {"small: 0.8 - 0.2 is 0.6000000000000001, inside", {0.5, 1, 0.1}, {10, 10}, 0, 0, 5, 5, 4, 1, true},
      {"small: d' = 0.8 is outside", {0.5, 1, 0.1}, {10, 10}, 0, 0, 5, 5, 5, 1, false},
      {"before the opening corner: mirror image on the diagonal", L, {3, 5}, 10, 20, 20, 40, 0, 40, true},
      {"before the opening corner: d = 1", L, {3, 5}, 10, 20, 20, 40, 0, 20, false},
      {"closing corner before the opening one, L1 = 3", L, {3, 50}, 20, 20, 10, 40, 15, 30, true},
      {"closing corner before the opening one, L1 = 0.5", {0.5, 1, 0.1}, {3, 50}, 20, 20, 10, 40, 15, 30, false},
  };
  for (const CasBande& c : cas) {
    SCOPED_TRACE(c.nom);
    EXPECT_EQ(diagonale(parametres(c), c.i0, c.j0, c.iF, c.jF, c.i, c.j), c.dedans);
  }
}

TEST(Diagonale, SmallRectangleFloorIsJustAboveSixTenths) {
  // The cell (4, 1) of a 5 x 5 rectangle sits exactly on the floor.
  EXPECT_EQ(0.8 - 0.2, 0.6000000000000001);
  EXPECT_NE(0.8 - 0.2, 0.6);
  // The floor is the very next double after 0.6; since the comparison is <=, a floor of plain 0.6
  // would refuse the cell (4, 1).
  EXPECT_EQ(0.6000000000000001, std::nextafter(0.6, 1.0));
}

TEST(Diagonale, ZeroThresholdKeepsThePlainWidth) {
  // A threshold of 0 would make the floor 1 / (2 * 0) infinite and accept the
  // whole rectangle; the branch keeps its own width instead.
  ParametresBande p{std::array<double, 3>{3, 1, 0.1}, std::array<double, 2>{3, 0}};
  EXPECT_TRUE(diagonale(p, 0, 0, 100, 100, 50, 55));   // d = 0.05
  EXPECT_FALSE(diagonale(p, 0, 0, 100, 100, 50, 70));  // d = 0.2
  ParametresBande q{std::array<double, 3>{3, 0.2, 0.1}, std::array<double, 2>{0, 1000}};
  EXPECT_TRUE(diagonale(q, 0, 0, 10, 10, 5, 7));   // middle branch, d' = 0.2
  EXPECT_FALSE(diagonale(q, 0, 0, 10, 10, 5, 8));  // d' = 0.3
}

TEST(Diagonale, MissingParameters) {
  // Without thresholds the small branch decides; without widths nothing but a
  // degenerate rectangle is accepted.
  ParametresBande sansSeuil{std::array<double, 3>{0.5, 1, 0.1}, std::nullopt};
  EXPECT_TRUE(diagonale(sansSeuil, 0, 0, 100, 100, 50, 90));  // d' = 0.4 <= 0.6...
  EXPECT_FALSE(diagonale(sansSeuil, 0, 0, 100, 100, 10, 90));
  ParametresBande sansLargeur{std::nullopt, std::array<double, 2>{3, 10}};
  // Even a cell exactly on the diagonal is refused when there are no widths.
  EXPECT_FALSE(diagonale(sansLargeur, 0, 0, 100, 100, 50, 50));
  EXPECT_TRUE(diagonale(sansLargeur, 0, 0, 0, 100, 50, 50));
}

TEST(Diagonale, ReadsTheRunParameters) {
  ParametresAlignement p;
  p.largeurdiag = std::vector<double>{3, 1, 0.1};
  p.seuillargeur = std::vector<double>{3, 10};
  // Builds the band parameters afresh at each call, so the changes made to p below take effect.
  auto bande = [&] { return ParametresBande::depuis(p.largeurdiag, p.seuillargeur); };
  EXPECT_TRUE(diagonale(bande(), 0, 0, 100, 120, 50, 60));
  EXPECT_FALSE(diagonale(bande(), 0, 0, 100, 120, 50, 47));
  p.largeurdiag = std::vector<double>{3, 1, 0.2};
  EXPECT_TRUE(diagonale(bande(), 0, 0, 100, 120, 50, 47));
  // A list of another length reads as absent.
  p.seuillargeur = std::vector<double>{3, 10, 1};
  EXPECT_FALSE(bande().seuillargeur);
}

// The test written out step by step, as a reference for the precomputed band.
bool diagonaleALaMain(const ParametresBande& p, std::uint32_t i0, std::uint32_t j0, std::uint32_t iF,
                      std::uint32_t jF, std::uint32_t i, std::uint32_t j) {
  // The unsigned difference wraps and is read back as signed: 10 - 20 gives -10, not about four
  // thousand million.
  auto ecart = [](std::uint32_t a, std::uint32_t b) { return double(std::int32_t(a - b)); };
  const double PI = ecart(iF, i0), PJ = ecart(jF, j0);
  const double DI = std::fabs(PI), DJ = std::fabs(PJ);
  if (DI * DJ == 0) return true;
  // Both lists must be present and both thresholds non-zero here; a zero would make the floor
  // infinite.
  const auto& L = *p.largeurdiag;
  const double S1 = (*p.seuillargeur)[0], S2 = (*p.seuillargeur)[1];
  const double ai = std::fabs(ecart(i, i0)), aj = std::fabs(ecart(j, j0));
  if (std::min(DI, DJ) > S2) return std::fabs(ai / DI - aj / DJ) <= std::max(L[2], (1.0 / S2) / 2.0);
  // Spans keep their sign from here on, unlike in the large branch. With corners (20, 20) and (10,
  // 40), cell (15, 30) gives |5 / -10 - 10 / 20| = 1, and the minimum span of -10 leads to the
  // small branch.
  const double d = std::fabs(ai / PI - aj / PJ);
  if (std::min(PI, PJ) > S1) return d <= std::max(L[1], (1.0 / S1) / 2.0);
  return d <= std::max(L[0], 0.6000000000000001);
}

TEST(Diagonale, PrecomputedBandAgreesWithTheFormula) {
  const ParametresBande params[] = {
      {std::array<double, 3>{3, 1, 0.1}, std::array<double, 2>{3, 10}},
      {std::array<double, 3>{0.4, 0.3, 0.15}, std::array<double, 2>{4, 12}},
  };
  // The rectangles reach each branch: the first is large, the third small, the last middle. The
  // second has a shorter side of 4, so it is middle for threshold 3 and small for threshold 4; the
  // fourth closes before it opens in i.
  const std::uint32_t coins[][4] = {{0, 0, 40, 37}, {12, 9, 16, 30}, {5, 5, 7, 6}, {30, 30, 20, 45}, {3, 2, 13, 11}};
  for (const auto& p : params)
    for (const auto& k : coins) {
      const BandeDiagonale b(p, k[0], k[1], k[2], k[3]);
      // Cells run from 0 whatever the corners, so those outside the rectangle are compared too.
      for (std::uint32_t i = 0; i < 50; ++i)
        for (std::uint32_t j = 0; j < 50; ++j)
          ASSERT_EQ(b.contient(i, j), diagonaleALaMain(p, k[0], k[1], k[2], k[3], i, j))
              << k[0] << "," << k[1] << " " << k[2] << "," << k[3] << " cell " << i << "," << j;
    }
}

}  // namespace
}  // namespace brivel
