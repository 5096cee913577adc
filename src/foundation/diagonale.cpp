#include "foundation/diagonale.h"

#include <cmath>


namespace brivel {

namespace {

// The larger of two reals, the first only when strictly larger.
double plusGrand(double x, double y) { return x > y ? x : y; }

// The floor 1 / (2 S) of a branch's width. A threshold of 0 would make it
// infinite and accept every cell; the branch then keeps its plain width.
double largeurBranche(double largeur, double seuil) {
  if (seuil == 0.0) return largeur;
  return plusGrand(largeur, (1.0 / seuil) / 2.0);
}

// Just above 0.6, so that a cell at 4/5 of one side and 1/5 of the other
// (0.8 - 0.2 in doubles) stays inside a small rectangle's band.
constexpr double kLargeurMinPetite = 0.6000000000000001;

}  // namespace

ParametresBande ParametresBande::depuis(const std::optional<std::vector<double>>& largeurdiag,
                                        const std::optional<std::vector<double>>& seuillargeur) {
  ParametresBande p;
  if (largeurdiag && largeurdiag->size() == 3)
    p.largeurdiag = std::array<double, 3>{(*largeurdiag)[0], (*largeurdiag)[1], (*largeurdiag)[2]};
  if (seuillargeur && seuillargeur->size() == 2)
    p.seuillargeur = std::array<double, 2>{(*seuillargeur)[0], (*seuillargeur)[1]};
  return p;
}

BandeDiagonale::BandeDiagonale(const ParametresBande& p, std::uint32_t i0, std::uint32_t j0,
                               std::uint32_t iF, std::uint32_t jF)
    : i0_(i0), j0_(j0) {
  // Differences of segment numbers: signed 32 bits, then reals.
  const double pi = ecart(iF, i0);
  const double pj = ecart(jF, j0);
  const double di = std::fabs(pi);
  const double dj = std::fabs(pj);
  if (di * dj == 0.0) {
    branche_ = Branche::toutes;
    return;
  }
  const double dmin = di < dj ? di : dj;
  const double pmin = pi < pj ? pi : pj;
  if (p.seuillargeur && dmin > (*p.seuillargeur)[1]) {
    branche_ = Branche::grande;
    di_ = di;
    dj_ = dj;
    if (p.largeurdiag) largeur_ = largeurBranche((*p.largeurdiag)[2], (*p.seuillargeur)[1]);
  } else {
    branche_ = Branche::petite;
    di_ = pi;
    dj_ = pj;
    if (p.largeurdiag) {
      if (p.seuillargeur && pmin > (*p.seuillargeur)[0])
        largeur_ = largeurBranche((*p.largeurdiag)[1], (*p.seuillargeur)[0]);
      else
        largeur_ = plusGrand((*p.largeurdiag)[0], kLargeurMinPetite);
    }
  }
  if (!p.largeurdiag) branche_ = Branche::aucune;
}

void BandeDiagonale::plafonner(double demiLargeur) {
  if (branche_ != Branche::grande && branche_ != Branche::petite) return;
  // The band holds about 2 x width x DI x DJ cells: a width of at most
  // demiLargeur / min(DI, DJ) keeps that under 2 x demiLargeur x max(DI, DJ).
  const double cote = std::fabs(di_) < std::fabs(dj_) ? std::fabs(di_) : std::fabs(dj_);
  const double plafond = demiLargeur / cote;
  if (plafond < largeur_) largeur_ = plafond;
}

void BandeDiagonale::tabuler(std::uint32_t imin, std::uint32_t imax, std::uint32_t jmin, std::uint32_t jmax) {
  ti_.clear();
  tj_.clear();
  if (branche_ != Branche::grande && branche_ != Branche::petite) return;
  if (imax < imin || jmax < jmin) return;
  imin_ = imin;
  jmin_ = jmin;
  ti_.resize(static_cast<std::size_t>(imax - imin) + 1);
  tj_.resize(static_cast<std::size_t>(jmax - jmin) + 1);
  for (std::size_t k = 0; k < ti_.size(); ++k) ti_[k] = rapportI(static_cast<std::uint32_t>(imin + k));
  for (std::size_t k = 0; k < tj_.size(); ++k) tj_[k] = rapportJ(static_cast<std::uint32_t>(jmin + k));
}

bool diagonale(const ParametresBande& p, std::uint32_t i0, std::uint32_t j0, std::uint32_t iF,
               std::uint32_t jF, std::uint32_t i, std::uint32_t j) {
  return BandeDiagonale(p, i0, j0, iF, jF).contient(i, j);
}

}  // namespace brivel
