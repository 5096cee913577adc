#pragma once

// The band round the diagonal of an anchor interval: the alignment search
// gives every cell outside it the impossible cost, and the anchor extraction
// keeps only candidate pairs inside the band of the whole bitext.

#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

namespace brivel {

// The five band parameters: widths L1, L2, L3 (small, middle, large
// rectangles) and the size thresholds S1, S2 between them. Either group may
// be absent.
struct ParametresBande {
  std::optional<std::array<double, 3>> largeurdiag;
  std::optional<std::array<double, 2>> seuillargeur;

  // The parameters from the run's LargeurDiag and SeuilLargeur entries; a
  // list of another length reads as absent.
  static ParametresBande depuis(const std::optional<std::vector<double>>& largeurdiag,
                                const std::optional<std::vector<double>>& seuillargeur);
};

// The band of one rectangle, worked out once: which branch decides and with
// what width. Testing a cell then costs two divisions; the result is exactly
// the one of the plain test below.
class BandeDiagonale {
 public:
  BandeDiagonale(const ParametresBande& p, std::uint32_t i0, std::uint32_t j0, std::uint32_t iF,
                 std::uint32_t jF);
  [[nodiscard]] bool contient(std::uint32_t i, std::uint32_t j) const {
    switch (branche_) {
      case Branche::toutes:
        return true;
      case Branche::aucune:
        return false;
      default:
        break;
    }
    const std::uint32_t ki = i - imin_;
    const std::uint32_t kj = j - jmin_;
    const double a = ki < ti_.size() ? ti_[ki] : rapportI(i);
    const double b = kj < tj_.size() ? tj_[kj] : rapportJ(j);
    return std::fabs(a - b) <= largeur_;
  }

  // Narrows the band to `demiLargeur` cells on either side of the diagonal,
  // counted on the shorter side of the rectangle (so about twice that many
  // cells per segment of the longer side): a long interval is then searched
  // in a number of cells that grows with its length, not with its square. A
  // band that is narrower already, or the whole rectangle of a degenerate
  // one, stays as it is.
  void plafonner(double demiLargeur);

  // Works out once the relative positions of rows imin..imax and columns
  // jmin..jmax, for a search that tests many cells of the same rectangle.
  // The results do not change.
  void tabuler(std::uint32_t imin, std::uint32_t imax, std::uint32_t jmin, std::uint32_t jmax);

 private:
  static double ecart(std::uint32_t a, std::uint32_t b) {
    return static_cast<double>(static_cast<std::int32_t>(a - b));
  }
  double rapportI(std::uint32_t i) const { return std::fabs(ecart(i, i0_)) / di_; }
  double rapportJ(std::uint32_t j) const { return std::fabs(ecart(j, j0_)) / dj_; }

  enum class Branche : std::uint8_t { toutes, aucune, grande, petite };
  Branche branche_ = Branche::toutes;
  std::uint32_t i0_ = 0;
  std::uint32_t j0_ = 0;
  double di_ = 0.0;  // divisors: |PI|, |PJ| for the large branch, PI, PJ else
  double dj_ = 0.0;
  double largeur_ = 0.0;
  std::uint32_t imin_ = 0, jmin_ = 0;
  std::vector<double> ti_, tj_;
};

// Whether cell (I, J) lies in the band of the rectangle with corners
// (I0, J0) and (IF, JF), under the given parameters.
[[nodiscard]] bool diagonale(const ParametresBande& p, std::uint32_t i0, std::uint32_t j0,
                             std::uint32_t iF, std::uint32_t jF, std::uint32_t i, std::uint32_t j);

}  // namespace brivel
