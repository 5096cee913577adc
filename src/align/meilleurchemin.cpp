#include <algorithm>
#include <cmath>
#include <cstdio>

#include "align/aligne.h"
#include "foundation/keys.h"
#include "foundation/log.h"

namespace brivel {

namespace {

constexpr std::string_view kMsgProbleme = "Probleme lors du calcul de la distance";

// How many segments of text 1 and of text 2 a step of each type covers
// (types 1 to 8: 1-1, 2-1, 1-2, 0-1, 1-0, 2-2, 3-1, 1-3).
constexpr std::uint32_t kDI[9] = {0, 1, 2, 1, 0, 1, 2, 3, 1};
constexpr std::uint32_t kDJ[9] = {0, 1, 1, 2, 1, 0, 2, 1, 3};

// Whether a step of type T into (I, J) would start before segment 0. The
// decrement that stops at 0 would give it a predecessor that the backtrace,
// which steps back by the step's sizes, does not reach; such a step is
// impossible. Otherwise the predecessor is (I - DI, J - DJ).
constexpr bool avantLeDebut(int t, std::uint32_t i, std::uint32_t j) { return i < kDI[t] || j < kDJ[t]; }

}  // namespace

RechercheFixe::RechercheFixe(Globals& g, EtatAlignement& etat)
    : RechercheFixe(g, etat, lireLongueursSegments(g)) {}

RechercheFixe::RechercheFixe(Globals& g, EtatAlignement& etat, LongueursSegments longueurs)
    : g_(g),
      etat_(etat),
      cout_(ParametresCout::depuis(g)),
      bande_(ParametresBande::depuis(g.largeurdiag, g.seuillargeur)),
      longueurs_(std::move(longueurs)) {
  pile_.reserve(1024);
  preparerCotes();
}

// The sides of one, two and three segments before a boundary depend on that
// boundary alone: worked out once per search for every row and column.
RechercheFixe::Cotes1 RechercheFixe::calculerCotes1(std::uint32_t i) const {
  Cotes1 r;
  std::uint32_t n = i;
  std::uint64_t car = 0, lon = 0;
  for (int k = 0; k < 3; ++k) {
    n = dec(n);
    const auto s = longueurs_.segment(1, n);
    car += s.nbcar;
    lon += s.longueur;
    r.car[k] = car;
    r.l[k] = static_cast<double>(cout_.enCar ? car : lon);
    r.cl[k] = cout_.c * r.l[k];
    r.racine[k] = std::sqrt(r.l[k] * cout_.s2);
  }
  return r;
}

RechercheFixe::Cotes2 RechercheFixe::calculerCotes2(std::uint32_t j) const {
  Cotes2 r;
  std::uint32_t n = j;
  std::uint64_t car = 0, lon = 0;
  for (int k = 0; k < 3; ++k) {
    n = dec(n);
    const auto s = longueurs_.segment(2, n);
    car += s.nbcar;
    lon += s.longueur;
    r.car[k] = car;
    r.l[k] = static_cast<double>(cout_.enCar ? car : lon);
  }
  return r;
}

void RechercheFixe::preparerCotes() {
  // Boundaries up to three past the last segment: beyond, sides hold the
  // missing segments' zeros and are worked out when asked.
  const std::size_t n1 = longueurs_.texte(1).size() + 3, n2 = longueurs_.texte(2).size() + 3;
  cotes1_.resize(n1);
  cotes2_.resize(n2);
  for (std::size_t i = 0; i < n1; ++i) cotes1_[i] = calculerCotes1(static_cast<std::uint32_t>(i));
  for (std::size_t j = 0; j < n2; ++j) cotes2_[j] = calculerCotes2(static_cast<std::uint32_t>(j));
  horsTexte1_ = calculerCotes1(static_cast<std::uint32_t>(n1));
  horsTexte2_ = calculerCotes2(static_cast<std::uint32_t>(n2));
}

RechercheFixe::~RechercheFixe() {
  try {
    viderJournal();
  } catch (...) {
    // A log that has gone away at the end of a run loses these lines only.
  }
}

void RechercheFixe::viderJournal() {
  if (journal_.empty()) return;
  platform::TextWriter& log = g_.io.writer(kLogSymbol);
  std::size_t debut = 0;
  while (debut < journal_.size()) {
    const std::size_t fin = journal_.find('\n', debut);
    log.line(std::string_view(journal_).substr(debut, fin - debut));
    debut = fin + 1;
  }
  log.flush();
  journal_.clear();
}

void RechercheFixe::journaliserBord(std::uint32_t i, std::uint32_t j, const ResultatCellule& r) {
  char buf[64];
  std::snprintf(buf, sizeof buf, " : T%u apres T%u %g\n", static_cast<unsigned>(r.b1), static_cast<unsigned>(r.b2),
                r.dist);
  journal_ += numinumj_Keyij(i, j);
  journal_ += buf;
}

std::optional<double> RechercheFixe::cout(double prev, std::uint64_t len1, std::uint64_t len2, std::uint64_t nbcar1,
                                          std::uint64_t nbcar2, int t) {
  double d = kImpossible;
  switch (cout_.increment(prev, len1, len2, nbcar1, nbcar2, t, d)) {
    case ParametresCout::Issue::ok:
      return d;
    case ParametresCout::Issue::probleme:
      // Keep the log in the order of events.
      viderJournal();
      writeLog(g_, kMsgProbleme);
      return kImpossible;
    case ParametresCout::Issue::echec:
      break;
  }
  return std::nullopt;
}

std::optional<ResultatCellule> RechercheFixe::pasImpose(std::uint32_t i, std::uint32_t j) {
  ResultatCellule depart;
  if (!etat_.chemin.lire(i, j, depart)) {
    // Cell (1, 1) is never stored: every path reaches it at no cost.
    if (i != 1 || j != 1) return std::nullopt;
    depart = {1, 1, 0.0};
  }
  if (depart.dist == kImpossible) return std::nullopt;
  const auto s1 = longueurs_.segment(1, i);
  const auto s2 = longueurs_.segment(2, j);
  std::optional<double> d = cout(depart.dist, s1.longueur, s2.longueur, s1.nbcar, s2.nbcar, 1);
  if (!d || *d == kImpossible) d = depart.dist;
  const ResultatCellule r{1, depart.b1, *d};
  etat_.chemin.remplacer(i + 1, j + 1, r);
  viderJournal();
  return r;
}

bool RechercheFixe::immediat(const Intervalle& iv, const BandeDiagonale& bande, std::uint32_t i, std::uint32_t j,
                             ResultatCellule& out, Sorte& sorte) const {
  // The band and offset rules are tests without effect: the cheap offset
  // goes first, and a cell this interval stored has passed the band.
  if (static_cast<std::int64_t>(i) < static_cast<std::int64_t>(iv.i0) - iv.decalage ||
      static_cast<std::int64_t>(j) < static_cast<std::int64_t>(iv.j0) - iv.decalage) {
    out = kCelluleImpossible;
    return true;
  }
  const TableChemin::Trouve trouve = etat_.chemin.lire(i, j, bande_.marque(), out);
  if (trouve == TableChemin::Trouve::marque) return true;
  if (!bande.contient(i, j)) {
    out = kCelluleImpossible;
    return true;
  }
  if (trouve == TableChemin::Trouve::present) return true;
  if (i == 1 && j == 1) {
    out = {1, 1, 0.0};
    return true;
  }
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
    const auto s = longueurs_.segment(2, dec(c.j));
    d = cout(p.dist, 0, s.longueur, 0, s.nbcar, 4);
    r.b1 = 4;
  } else {
    const auto s = longueurs_.segment(1, dec(c.i));
    d = cout(p.dist, s.longueur, 0, s.nbcar, 0, 5);
    r.b1 = 5;
  }
  if (!d) return std::nullopt;
  r.b2 = p.b1;
  r.dist = *d;
  etat_.chemin.stocker(c.i, c.j, r, bande_.marque());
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
  Candidat candidats[8];  // every field set below
  if (cout_.coeffPresent && cout_.toutesTransitions) {
    // The usual case, written for speed: the six length costs a step can
    // have (two sides with segments), their divisions independent of each
    // other, then the eight candidates.
    double dl[4][4];
    auto longueur = [&](std::uint32_t n1, std::uint32_t n2) {
      const double delta = std::fabs((l2[n2] - cl1[n1]) / racine1[n1]);
      return (car1[n1] != 0 && car2[n2] != 0) ? cout_.tableNormale(delta) : kDistanceLongueurHorsTable;
    };
    dl[1][1] = longueur(1, 1);
    dl[2][1] = longueur(2, 1);
    dl[1][2] = longueur(1, 2);
    dl[2][2] = longueur(2, 2);
    dl[3][1] = longueur(3, 1);
    dl[1][3] = longueur(1, 3);
    dl[0][1] = dl[1][0] = kDistanceLongueurHorsTable;
    const double zero = cout_.k3 * 0.0;
    for (int t = 1; t <= 8; ++t) {
      const Resultat& p = c.pred[t - 1];
      Candidat& cand = candidats[t - 1];
      cand.a = static_cast<std::uint8_t>(t);
      cand.b = p.b1;
      if (avantLeDebut(t, c.i, c.j) || p.dist == kImpossible)
        cand.cout = kImpossible;
      else
        cand.cout = p.dist + (zero + (cout_.k1dt[static_cast<std::size_t>(t)] + cout_.k2 * dl[kDI[t]][kDJ[t]]));
    }
    const Resultat& p1 = c.pred[0];
    const double propre =
        (p1.dist == kImpossible || candidats[0].cout == kImpossible) ? 0.0 : candidats[0].cout - p1.dist;
    if (!majcomptedist(etat_, propre)) return std::nullopt;
    const Candidat m = distancemin(candidats);
    const ResultatCellule r{m.a, m.b, m.cout};
    etat_.chemin.stocker(c.i, c.j, r, bande_.marque());
    return r;
  }
  for (int t = 1; t <= 8; ++t) {
    const Resultat& p = c.pred[t - 1];
    Candidat& cand = candidats[t - 1];
    cand.a = static_cast<std::uint8_t>(t);
    cand.b = p.b1;
    if (avantLeDebut(t, c.i, c.j) || p.dist == kImpossible) {
      cand.cout = kImpossible;
    } else if (!cout_.transitOk[static_cast<std::size_t>(t)]) {
      // Keep the log in the order of events.
      viderJournal();
      writeLog(g_, kMsgProbleme);
      cand.cout = kImpossible;
    } else {
      const std::uint32_t n1 = kDI[t], n2 = kDJ[t];
      double dl = kDistanceLongueurHorsTable;
      if (car1[n1] != 0 && car2[n2] != 0) dl = cout_.tableNormale(std::fabs((l2[n2] - cl1[n1]) / racine1[n1]));
      if (!cout_.coeffPresent) return std::nullopt;
      cand.cout = p.dist + (cout_.k3 * 0.0 + (cout_.k1 * cout_.transit[static_cast<std::size_t>(t)] + cout_.k2 * dl));
    }
    if (t == 1) {
      const double propre = (p.dist == kImpossible || cand.cout == kImpossible) ? 0.0 : cand.cout - p.dist;
      if (!majcomptedist(etat_, propre)) return std::nullopt;
    }
  }
  const Candidat m = distancemin(candidats);
  const ResultatCellule r{m.a, m.b, m.cout};
  etat_.chemin.stocker(c.i, c.j, r, bande_.marque());
  return r;
}

std::optional<ResultatCellule> RechercheFixe::meilleurchemin(std::uint32_t i, std::uint32_t j) {
  if (!g_.debut || !g_.fin || !etat_.decalageancrage2) return std::nullopt;
  const Intervalle iv{g_.debut->seg1, g_.debut->seg2, g_.fin->seg1, g_.fin->seg2, *etat_.decalageancrage2};
  return meilleurchemin(iv, i, j);
}

std::optional<ResultatCellule> RechercheFixe::meilleurchemin(const Intervalle& iv, std::uint32_t i,
                                                             std::uint32_t j) {
  const BandeDiagonale& bande = bande_.pour(iv, i, j, etat_.chemin);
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

const BandeDiagonale& BandeIntervalle::pour(const Intervalle& iv, std::uint32_t i, std::uint32_t j,
                                            TableChemin& chemin) {
  const std::uint32_t imax = std::max(iv.i1, i), jmax = std::max(iv.j1, j);
  if (iv_ && *iv_ == iv && imax <= imax_ && jmax <= jmax_) return *bande_;
  if (!iv_ || *iv_ != iv) marque_ = chemin.nouvelleMarque();
  bande_.emplace(params_, iv.i0, iv.j0, iv.i1, iv.j1);
  auto debut = [&](std::uint32_t a) { return a > iv.decalage ? a - iv.decalage : 0u; };
  bande_->tabuler(debut(iv.i0), imax, debut(iv.j0), jmax);
  iv_ = iv;
  imax_ = imax;
  jmax_ = jmax;
  return *bande_;
}

}  // namespace brivel
