/*
 * Prices one step of an alignment path: the cost so far plus a weighted sum of two costs, one for
 * the step type's rarity and one for how far the lengths stray from their expected ratio.
 * Length-ratio costs come from a normal-distribution table, computed here, written to its own
 * store and looked up by the text of a tenth. The free functions consult parameters and store at
 * each call, while ParametresCout copies them once and prices from the copy. The table's store and
 * index must be open before either form is used, or these costs become kDistanceLongueurHorsTable.
 */
#include "align/distance.h"

#include <bit>
#include <cmath>
#include <cstdio>
#include <tuple>

#include "align/chemin.h"
#include "foundation/log.h"
#include "foundation/wrappers.h"

namespace brivel {

namespace {

constexpr std::string_view kMsgProbleme = "Probleme lors du calcul de la distance";

std::string texteG(double x) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%g", x);
  return buf;
}

// The parameters of the length ratio: (C, S2), or nullopt when the store
// gave nothing usable.
std::optional<std::pair<double, double>> rapportEtVariance(const ParametresAlignement& p) {
  if (!p.rapportlongueurscar || !p.variancerapportlongueurscar) return std::nullopt;
  const double c = *p.rapportlongueurscar;
  const double s2 = *p.variancerapportlongueurscar;
  // The loader leaves 0.0 for a missing key; a variance of 0 or less has no
  // square root and a ratio of 0 or less makes every length cost the same.
  if (!(c > 0.0) || !(s2 > 0.0)) return std::nullopt;
  return std::pair{c, s2};
}

// An absent parameter counts as 1: character counts are compared unless another value is given.
bool enCaracteres(const ParametresAlignement& p) { return !p.longueurencar || *p.longueurencar == 1; }

}  // namespace

// Makes the table's keys both when it is written and when it is searched, so both sides must keep
// this format. Six significant digits hide rounding drift: 0.30000000000000004 gives "0.3", and
// 1.0 gives "1".
std::string texteLg(double x) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%lg", x);
  return buf;
}

// ---------------------------------------------------------------------------

double f(double x) { return std::exp((0.0 - x) * x / 2.0) * (1.0 / std::sqrt(2.0 * 3.1415927)); }

// Integrates f from 0 to x in slices of 0.1, each taken at its midpoint, so 2 * sigma is the
// probability of a deviation within x and y that of a greater one. The first entry has cost 0; the
// second uses f(0.05), about 0.3984, which gives y about 0.9203 and a cost of about 0.0361.
std::optional<std::vector<EntreeNormale>> valeursRepNormale(EtatFondation& g) {
  std::vector<EntreeNormale> out;
  out.reserve(kNbEntreesNormale);
  double x = 0.0;
  double sigma = 0.0;
  while (!(x > 7.0)) {
    const double y = 1.0 - sigma * 2.0;
    // The logarithm below needs a positive y; the negated test stops a NaN as well.
    if (!(y > 0.0)) {
      g.io.screen().line("Erreur pendant la creation de la repartition normale : Sigma=" + texteG(sigma) +
                         " X=" + texteG(x));
      return std::nullopt;
    }
    out.push_back({texteLg(x), 0.0 - std::log10(y)});
    const double x2 = x + 0.1;
    const double m = (x + x2) / 2.0;
    sigma = sigma + f(m) * 0.1;
    x = x2;
  }
  return out;
}

bool creerRepNormale(EtatFondation& g) {
  // The values are computed before any store is closed or created, so a failure here leaves an
  // existing table as it was.
  auto valeurs = valeursRepNormale(g);
  if (!valeurs) return false;
  db_ferme(g, selRepNormale);
  if (!cree(g, nomRepNormale, selRepNormale, Place::in_ems)) return false;
  store::Store& s = g.stores.get(selRepNormale);
  store::Index& index = s.createIndex(indexRepNormale, 4, 2);
  for (const EntreeNormale& e : *valeurs) index.insert(e.cle, s.insertEnd("", e.valeur));
  db_ferme(g, selRepNormale);
  return true;
}

// ---------------------------------------------------------------------------

std::pair<double, double> getparam(EtatFondation& g, const ParametresAlignement& p, EtatAlignement& etat) {
  if (auto r = rapportEtVariance(p)) return *r;
  if (!etat.avertissementRapportLongueurs) {
    // The flag lives in the run's state, so later calls take the defaults without another log
    // line.
    etat.avertissementRapportLongueurs = true;
    writeLog(g,
             "Attention : RapportLongueursCar ou VarianceRapportLongueursCar absent ou non positif, "
             "valeurs 1.18 et 4.0 utilisees.");
  }
  return {kRapportLongueursDefaut, kVarianceRapportDefaut};
}

std::optional<double> ptransit(const ParametresAlignement& p, int t) {
  // Type t is held at position t - 1. A probability of 0 is refused below because its logarithm is
  // not finite.
  if (t < 1 || t > 8 || !p.pt || p.pt->size() < static_cast<std::size_t>(t)) return std::nullopt;
  const double pr = (*p.pt)[static_cast<std::size_t>(t - 1)];
  if (!(pr > 0.0)) return std::nullopt;
  return pr;
}

std::optional<double> distancetransit2(const ParametresAlignement& p, int t) {
  auto pr = ptransit(p, t);
  if (!pr) return std::nullopt;
  // A probability of 1 costs 0, 0.1 costs 1 and 0.01 costs 2, so adding costs amounts to
  // multiplying probabilities.
  return 0.0 - std::log10(*pr);
}

double distancerapportlongueurs2(EtatFondation& g, const EtatAlignement& etat, double delta) {
  // When lengths are compared instead of character counts, a first length of 0 makes the caller
  // divide by zero; the infinity or NaN ends here.
  if (!std::isfinite(delta)) return kDistanceLongueurHorsTable;
  // Rounds to the nearest tenth: 0.26 gives floor(2.6 + 0.5) = 3, hence the key "0.3". A deviation
  // past the table's last entry finds no key.
  const double r = std::floor(delta / 0.1 + 0.5) * 0.1;
  if (etat.treerepnormale == nullptr || !g.stores.isOpen(selRepNormale)) return kDistanceLongueurHorsTable;
  auto ref = etat.treerepnormale->search(texteLg(r));
  if (!ref) return kDistanceLongueurHorsTable;
  return g.stores.get(selRepNormale).read<double>(*ref);
}

double distancerapportlongueurs(EtatFondation& g, const ParametresAlignement& p, EtatAlignement& etat,
                                std::uint64_t nbcar1, std::uint64_t nbcar2, std::uint64_t len1, std::uint64_t len2) {
  if (nbcar1 == 0 || nbcar2 == 0) return kDistanceLongueurHorsTable;
  const auto [c, s2] = getparam(g, p, etat);
  const bool car = enCaracteres(p);
  const double l1 = static_cast<double>(car ? nbcar1 : len1);
  const double l2 = static_cast<double>(car ? nbcar2 : len2);
  // With c = 1.18 and s2 = 4, lengths 100 and 130 give (130 - 118) / sqrt(400) = 0.6. The absolute
  // value makes a text too short by 12 cost the same as one too long by 12.
  const double delta = std::fabs((l2 - c * l1) / std::sqrt(l1 * s2));
  return distancerapportlongueurs2(g, etat, delta);
}

double distancecotevide(const ParametresAlignement& p, std::uint64_t nbcar) {
  if (nbcar == 0 || !p.distancecotevide) return kDistanceLongueurHorsTable;
  return *p.distancecotevide;
}

std::optional<double> incrementDistance(EtatFondation& g, const ParametresAlignement& p, EtatAlignement& etat,
                                        double prevDist, std::uint64_t len1, std::uint64_t len2, std::uint64_t nbcar1,
                                        std::uint64_t nbcar2, int t) {
  // Tested first, so an unreachable predecessor stays impossible without logging a problem.
  if (prevDist == kImpossible) return kImpossible;
  auto dt = distancetransit2(p, t);
  if (!dt) {
    writeLog(g, kMsgProbleme);
    return kImpossible;
  }
  // Types 4 (0-1) and 5 (1-0) have one empty side and no ratio to measure, so they pay a flat cost
  // checked against the side that has text.
  const double dl = t == 4   ? distancecotevide(p, nbcar2)
                    : t == 5 ? distancecotevide(p, nbcar1)
                             : distancerapportlongueurs(g, p, etat, nbcar1, nbcar2, len1, len2);
  // Missing weights give nullopt, which callers must tell apart from kImpossible, the result for
  // an unusable transition.
  if (!p.coeffdistaligne || p.coeffdistaligne->size() < 3) return std::nullopt;
  const double k1 = (*p.coeffdistaligne)[0];
  const double k2 = (*p.coeffdistaligne)[1];
  const double k3 = (*p.coeffdistaligne)[2];
  return prevDist + (k3 * 0.0 + (k1 * *dt + k2 * dl));
}

// ---------------------------------------------------------------------------

namespace {

// The key a deviation is looked up by: the tenth floor(Delta / 0.1 + 0.5).
double dixiemes(double delta) { return std::floor(delta / 0.1 + 0.5); }

// seuils[k]: the least double Delta >= 0 whose tenth is k or more (the tenth
// rises with Delta, each operation being rounded monotonically). The search
// finds a deviation's tenth by comparisons with these, without dividing.
const std::array<double, kNbEntreesNormale + 1>& seuilsDixiemes() {
  // Built on first use and then shared. The extra last element is where deviations start to round
  // past the table's last entry.
  static const std::array<double, kNbEntreesNormale + 1> seuils = [] {
    std::array<double, kNbEntreesNormale + 1> t{};
    for (int k = 1; k <= kNbEntreesNormale; ++k) {
      // Bisection over the bit patterns of the positive doubles, which are
      // ordered like the doubles.
      std::uint64_t bas = 0, haut = std::bit_cast<std::uint64_t>(100.0);
      // The least pattern that reaches k stays between bas and haut: haut moves only to a pattern
      // that reaches k, bas only past one that does not. For k = 3 they meet at about 0.25.
      while (bas < haut) {
        const std::uint64_t milieu = bas + (haut - bas) / 2;
        if (dixiemes(std::bit_cast<double>(milieu)) >= k)
          haut = milieu;
        else
          bas = milieu + 1;
      }
      t[static_cast<std::size_t>(k)] = std::bit_cast<double>(bas);
    }
    return t;
  }();
  return seuils;
}

}  // namespace

ParametresCout ParametresCout::depuis(EtatFondation& g, const ParametresAlignement& parametres, EtatAlignement& etat) {
  ParametresCout p;
  if (parametres.coeffdistaligne && parametres.coeffdistaligne->size() >= 3) {
    p.coeffPresent = true;
    p.k1 = (*parametres.coeffdistaligne)[0];
    p.k2 = (*parametres.coeffdistaligne)[1];
    p.k3 = (*parametres.coeffdistaligne)[2];
  }
  for (int t = 1; t <= 8; ++t) {
    auto dt = distancetransit2(parametres, t);
    // transitOk is needed beside the cost, since 0.0 stands both for a missing probability and for
    // a probability of 1.
    p.transitOk[static_cast<std::size_t>(t)] = dt.has_value();
    p.transit[static_cast<std::size_t>(t)] = dt.value_or(0.0);
    p.k1dt[static_cast<std::size_t>(t)] = p.k1 * dt.value_or(0.0);
  }
  p.toutesTransitions = true;
  for (int t = 1; t <= 8; ++t) p.toutesTransitions = p.toutesTransitions && p.transitOk[static_cast<std::size_t>(t)];
  // The table is looked up by the text of k * 0.1, exactly the key that a
  // deviation rounding to the k-th tenth is looked up by.
  for (int k = 0; k < kNbEntreesNormale; ++k) {
    const double r = static_cast<double>(k) * 0.1;
    const std::size_t i = static_cast<std::size_t>(k);
    p.normalePresente[i] = false;
    // The table is copied as it stands now; opening its store later does not change this object.
    if (etat.treerepnormale != nullptr && g.stores.isOpen(selRepNormale)) {
      if (auto ref = etat.treerepnormale->search(texteLg(r))) {
        p.normale[i] = g.stores.get(selRepNormale).read<double>(*ref);
        p.normalePresente[i] = true;
      }
    }
    if (!p.normalePresente[i]) p.normale[i] = kDistanceLongueurHorsTable;
  }
  p.seuils = seuilsDixiemes();
  p.enCar = enCaracteres(parametres);
  // May write the warning about the length parameters to the log.
  std::tie(p.c, p.s2) = getparam(g, parametres, etat);
  if (parametres.distancecotevide) p.coteVide = *parametres.distancecotevide;
  return p;
}

double ParametresCout::longueur(std::uint64_t nbcar1, std::uint64_t nbcar2, std::uint64_t len1,
                                std::uint64_t len2) const {
  if (nbcar1 == 0 || nbcar2 == 0) return kDistanceLongueurHorsTable;
  const double l1 = static_cast<double>(enCar ? nbcar1 : len1);
  const double l2 = static_cast<double>(enCar ? nbcar2 : len2);
  const double delta = std::fabs((l2 - c * l1) / std::sqrt(l1 * s2));
  return tableNormale(delta);
}

ParametresCout::Issue ParametresCout::increment(double prevDist, std::uint64_t len1, std::uint64_t len2,
                                                std::uint64_t nbcar1, std::uint64_t nbcar2, int t,
                                                double& dist) const {
  if (prevDist == kImpossible) {
    dist = kImpossible;
    return Issue::ok;
  }
  // The range test must come before the array access. Unlike incrementDistance, nothing is logged
  // here: Issue::probleme leaves that to the caller.
  if (t < 1 || t > 8 || !transitOk[static_cast<std::size_t>(t)]) {
    dist = kImpossible;
    return Issue::probleme;
  }
  const double dl = t == 4   ? longueurVide(nbcar2)
                    : t == 5 ? longueurVide(nbcar1)
                             : longueur(nbcar1, nbcar2, len1, len2);
  // On Issue::echec dist is left unwritten, so the caller must check the result before reading it.
  if (!coeffPresent) return Issue::echec;
  dist = prevDist + (k3 * 0.0 + (k1 * transit[static_cast<std::size_t>(t)] + k2 * dl));
  return Issue::ok;
}

}  // namespace brivel
