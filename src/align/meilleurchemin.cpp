#include <algorithm>
#include <cmath>
#include <cstdio>

#include "align/aligne.h"
#include "foundation/keys.h"
#include "foundation/log.h"

namespace brivel {

namespace {

constexpr std::string_view kMsgProbleme = "Probleme lors du calcul de la distance";

// Whether a step of type T into (I, J) would start before segment 0. The
// decrement that stops at 0 would give it a predecessor that the backtrace,
// which steps back by the step's sizes, does not reach; such a step is
// impossible. Otherwise the predecessor is (I - DI, J - DJ).
constexpr bool avantLeDebut(int t, std::uint32_t i, std::uint32_t j) { return i < kDI[t] || j < kDJ[t]; }

}  // namespace

RechercheFixe::RechercheFixe(EtatFondation& g, const Textes& textes, const ParametresAlignement& p,
                             EtatAlignement& etat)
    : RechercheFixe(g, p, etat, lireLongueursSegments(g, textes)) {}

RechercheFixe::RechercheFixe(EtatFondation& g, const ParametresAlignement& p, EtatAlignement& etat,
                             LongueursSegments longueurs)
    : coeur_(g, p, etat, std::move(longueurs)) {
  pile_.reserve(1024);
  preparerCotes();
}

// The sides of one, two and three segments before a boundary depend on that
// boundary alone: worked out once per search for every row and column.
RechercheFixe::Cotes1 RechercheFixe::calculerCotes1(std::uint32_t i) const {
  const LongueursSegments& L = coeur_.longueurs();
  const ParametresCout& p = coeur_.cout();
  Cotes1 r;
  std::uint32_t n = i;
  std::uint64_t car = 0, lon = 0;
  for (int k = 0; k < 3; ++k) {
    n = dec(n);
    const auto s = L.segment(1, n);
    car += s.nbcar;
    lon += s.longueur;
    r.car[k] = car;
    r.l[k] = static_cast<double>(p.enCar ? car : lon);
    r.cl[k] = p.c * r.l[k];
    r.racine[k] = std::sqrt(r.l[k] * p.s2);
  }
  return r;
}

RechercheFixe::Cotes2 RechercheFixe::calculerCotes2(std::uint32_t j) const {
  const LongueursSegments& L = coeur_.longueurs();
  const ParametresCout& p = coeur_.cout();
  Cotes2 r;
  std::uint32_t n = j;
  std::uint64_t car = 0, lon = 0;
  for (int k = 0; k < 3; ++k) {
    n = dec(n);
    const auto s = L.segment(2, n);
    car += s.nbcar;
    lon += s.longueur;
    r.car[k] = car;
    r.l[k] = static_cast<double>(p.enCar ? car : lon);
  }
  return r;
}

void RechercheFixe::preparerCotes() {
  // Boundaries up to three past the last segment: beyond, sides hold the
  // missing segments' zeros and are worked out when asked.
  const LongueursSegments& L = coeur_.longueurs();
  const std::size_t n1 = L.texte(1).size() + 3, n2 = L.texte(2).size() + 3;
  cotes1_.resize(n1);
  cotes2_.resize(n2);
  for (std::size_t i = 0; i < n1; ++i) cotes1_[i] = calculerCotes1(static_cast<std::uint32_t>(i));
  for (std::size_t j = 0; j < n2; ++j) cotes2_[j] = calculerCotes2(static_cast<std::uint32_t>(j));
  horsTexte1_ = calculerCotes1(static_cast<std::uint32_t>(n1));
  horsTexte2_ = calculerCotes2(static_cast<std::uint32_t>(n2));
}

void RechercheFixe::journaliserBord(std::uint32_t i, std::uint32_t j, const ResultatCellule& r) {
  LigneJournal l;
  l.cle(i, j).texte(" : T").entier(r.b1).texte(" apres T").entier(r.b2).car(' ').reel(r.dist);
  coeur_.journal().ligne(l);
}

std::optional<double> RechercheFixe::cout(double prev, std::uint64_t len1, std::uint64_t len2, std::uint64_t nbcar1,
                                          std::uint64_t nbcar2, int t) {
  double d = kImpossible;
  switch (coeur_.cout().increment(prev, len1, len2, nbcar1, nbcar2, t, d)) {
    case ParametresCout::Issue::ok:
      return d;
    case ParametresCout::Issue::probleme:
      // Keep the log in the order of events.
      viderJournal();
      writeLog(coeur_.g(), kMsgProbleme);
      return kImpossible;
    case ParametresCout::Issue::echec:
      break;
  }
  return std::nullopt;
}

std::optional<ResultatCellule> RechercheFixe::pasImpose(std::uint32_t i, std::uint32_t j) {
  const std::optional<ResultatCellule> depart = coeur_.departImpose(i, j);
  if (!depart) return std::nullopt;
  const auto s1 = coeur_.longueurs().segment(1, i);
  const auto s2 = coeur_.longueurs().segment(2, j);
  return coeur_.imposer(i, j, depart->b1, depart->dist,
                        cout(depart->dist, s1.longueur, s2.longueur, s1.nbcar, s2.nbcar, 1));
}

bool RechercheFixe::immediat(const Intervalle& iv, const BandeDiagonale& bande, std::uint32_t i, std::uint32_t j,
                             ResultatCellule& out, Sorte& sorte) const {
  if (coeur_.regle(iv, bande, i, j, out)) return true;
  if (i == 0 && j > 0) {
    sorte = Sorte::ligne0;
    return false;
  }
  if (j == 0 && i > 0) {
    sorte = Sorte::colonne0;
    return false;
  }
  if (i > 0 && j > 0) {
    sorte = Sorte::generale;
    return false;
  }
  // (0, 0) without its origin record.
  out = kCelluleImpossible;
  return true;
}

std::optional<ResultatCellule> RechercheFixe::terminerBord(const Cadre& c) {
  const Resultat& p = c.pred[0];
  std::optional<double> d;
  ResultatCellule r;
  if (c.sorte == Sorte::ligne0) {
    const auto s = coeur_.longueurs().segment(2, dec(c.j));
    d = cout(p.dist, 0, s.longueur, 0, s.nbcar, 4);
    r.b1 = 4;
  } else {
    const auto s = coeur_.longueurs().segment(1, dec(c.i));
    d = cout(p.dist, s.longueur, 0, s.nbcar, 0, 5);
    r.b1 = 5;
  }
  if (!d) return std::nullopt;
  r.b2 = p.b1;
  r.dist = *d;
  coeur_.stocker(c.i, c.j, r);
  journaliserBord(c.i, c.j, r);
  return r;
}

std::optional<ResultatCellule> RechercheFixe::terminerGenerale(const Cadre& c) {
  // The sides of the eight steps are the sides of one, two or three of
  // segments I-1, I-2, I-3 and J-1, J-2, J-3, taken from the tables of the
  // boundaries I and J. Index k: the side of k segments (0: none).
  std::uint64_t car1[4], car2[4];
  double cl1[4], racine1[4], l2[4];
  car1[0] = car2[0] = 0;
  cl1[0] = racine1[0] = l2[0] = 0.0;
  const Cotes1& a = cotes1(c.i);
  const Cotes2& b = cotes2(c.j);
  for (int k = 1; k <= 3; ++k) {
    car1[k] = a.car[k - 1];
    cl1[k] = a.cl[k - 1];
    racine1[k] = a.racine[k - 1];
    car2[k] = b.car[k - 1];
    l2[k] = b.l[k - 1];
  }
  const ParametresCout& pc = coeur_.cout();
  Candidat candidats[8];  // every field set below
  if (pc.coeffPresent && pc.toutesTransitions) {
    // The usual case, written for speed: the six length costs a step can
    // have (two sides with segments), their divisions independent of each
    // other, then the eight candidates.
    double dl[4][4];
    auto longueur = [&](std::uint32_t n1, std::uint32_t n2) {
      const double delta = std::fabs((l2[n2] - cl1[n1]) / racine1[n1]);
      return (car1[n1] != 0 && car2[n2] != 0) ? pc.tableNormale(delta) : kDistanceLongueurHorsTable;
    };
    dl[1][1] = longueur(1, 1);
    dl[2][1] = longueur(2, 1);
    dl[1][2] = longueur(1, 2);
    dl[2][2] = longueur(2, 2);
    dl[3][1] = longueur(3, 1);
    dl[1][3] = longueur(1, 3);
    dl[0][1] = pc.longueurVide(car2[1]);
    dl[1][0] = pc.longueurVide(car1[1]);
    const double zero = pc.k3 * 0.0;
    for (int t = 1; t <= 8; ++t) {
      const Resultat& p = c.pred[t - 1];
      Candidat& cand = candidats[t - 1];
      cand.a = static_cast<std::uint8_t>(t);
      cand.b = p.b1;
      if (avantLeDebut(t, c.i, c.j) || p.dist == kImpossible)
        cand.cout = kImpossible;
      else
        cand.cout = p.dist + (zero + (pc.k1dt[static_cast<std::size_t>(t)] + pc.k2 * dl[kDI[t]][kDJ[t]]));
    }
    const Resultat& p1 = c.pred[0];
    const double propre =
        (p1.dist == kImpossible || candidats[0].cout == kImpossible) ? 0.0 : candidats[0].cout - p1.dist;
    if (!majcomptedist(coeur_.etat(), propre)) return std::nullopt;
    const Candidat m = distancemin(candidats);
    const ResultatCellule r{m.a, m.b, m.cout};
    coeur_.stocker(c.i, c.j, r);
    return r;
  }
  for (int t = 1; t <= 8; ++t) {
    const Resultat& p = c.pred[t - 1];
    Candidat& cand = candidats[t - 1];
    cand.a = static_cast<std::uint8_t>(t);
    cand.b = p.b1;
    if (avantLeDebut(t, c.i, c.j) || p.dist == kImpossible) {
      cand.cout = kImpossible;
    } else if (!pc.transitOk[static_cast<std::size_t>(t)]) {
      // Keep the log in the order of events.
      viderJournal();
      writeLog(coeur_.g(), kMsgProbleme);
      cand.cout = kImpossible;
    } else {
      const std::uint32_t n1 = kDI[t], n2 = kDJ[t];
      double dl = t == 4 ? pc.longueurVide(car2[1]) : t == 5 ? pc.longueurVide(car1[1]) : kDistanceLongueurHorsTable;
      if (car1[n1] != 0 && car2[n2] != 0) dl = pc.tableNormale(std::fabs((l2[n2] - cl1[n1]) / racine1[n1]));
      if (!pc.coeffPresent) return std::nullopt;
      cand.cout = p.dist + (pc.k3 * 0.0 + (pc.k1 * pc.transit[static_cast<std::size_t>(t)] + pc.k2 * dl));
    }
    if (t == 1) {
      const double propre = (p.dist == kImpossible || cand.cout == kImpossible) ? 0.0 : cand.cout - p.dist;
      if (!majcomptedist(coeur_.etat(), propre)) return std::nullopt;
    }
  }
  const Candidat m = distancemin(candidats);
  const ResultatCellule r{m.a, m.b, m.cout};
  coeur_.stocker(c.i, c.j, r);
  return r;
}

std::optional<ResultatCellule> RechercheFixe::meilleurchemin(std::uint32_t i, std::uint32_t j) {
  const std::optional<Intervalle> iv = coeur_.intervalleCourant();
  if (!iv) return std::nullopt;
  return meilleurchemin(*iv, i, j);
}

std::optional<ResultatCellule> RechercheFixe::meilleurchemin(const Intervalle& iv, std::uint32_t i,
                                                             std::uint32_t j) {
  const BandeDiagonale& bande = coeur_.bande(iv, i, j);
  ResultatCellule r;
  Sorte sorte = Sorte::generale;
  if (immediat(iv, bande, i, j, r, sorte)) return r;

  pile_.clear();
  pousser(i, j, sorte);
  // What the frame just finished hands to the frame below it.
  enum class Remonte : std::uint8_t { rien, valeur, echec } remonte = Remonte::rien;
  ResultatCellule valeur;

  while (!pile_.empty()) {
    const std::size_t h = pile_.size() - 1;
    if (remonte == Remonte::echec) {
      // A row-0 or column-0 cell failed: a general cell that asked for it is
      // impossible and not stored; a border cell fails in turn.
      const bool generale = pile_[h].sorte == Sorte::generale;
      pile_.pop_back();
      if (generale) {
        valeur = kCelluleImpossible;
        remonte = Remonte::valeur;
      }
      continue;
    }
    if (remonte == Remonte::valeur) {
      Cadre& c = pile_[h];
      c.pred[c.suivant++] = valeur;
      remonte = Remonte::rien;
    }

    Cadre& c = pile_[h];
    const int attendus = c.sorte == Sorte::generale ? 8 : 1;
    bool empile = false;
    while (c.suivant < attendus) {
      const int t = c.sorte == Sorte::generale ? c.suivant + 1 : (c.sorte == Sorte::ligne0 ? 4 : 5);
      if (avantLeDebut(t, c.i, c.j)) {
        c.pred[c.suivant++] = kCelluleImpossible;
        continue;
      }
      const std::uint32_t pi = c.i - kDI[t], pj = c.j - kDJ[t];
      Sorte ps = Sorte::generale;
      if (immediat(iv, bande, pi, pj, r, ps)) {
        c.pred[c.suivant++] = r;
        continue;
      }
      pousser(pi, pj, ps);  // c is not used after this
      empile = true;
      break;
    }
    if (empile) continue;

    const bool generale = c.sorte == Sorte::generale;
    std::optional<ResultatCellule> res = generale ? terminerGenerale(c) : terminerBord(c);
    pile_.pop_back();
    if (res) {
      valeur = *res;
      remonte = Remonte::valeur;
    } else if (generale) {
      valeur = kCelluleImpossible;
      remonte = Remonte::valeur;
    } else {
      remonte = Remonte::echec;
    }
  }
  viderJournal();
  if (remonte == Remonte::echec) return std::nullopt;
  return valeur;
}

}  // namespace brivel
