// The variable-step best-path search.

#include <algorithm>

#include "align/aligne.h"

namespace brivel {

namespace {

// Step sizes are stored in a byte.
constexpr std::uint32_t kTailleMaxEtape = 255;
// Saturates instead of truncating: a length of 4294967296 becomes 4294967295, where a plain cast
// would give 0.
std::uint32_t en32(std::uint64_t n) { return n > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<std::uint32_t>(n); }

}  // namespace

RechercheVariable::RechercheVariable(EtatFondation& g, const Textes& textes, const ParametresAlignement& p,
                                     EtatAlignement& etat, PoidsLexical& poids)
    : RechercheVariable(g, p, etat, poids, lireLongueursSegments(g, textes)) {}

// A missing seuilrapportmax counts as 0.0. The ratio of an extension is never below 0, so no 1-k
// or k-1 step then passes the strict test in avancer, and only 0-1, 1-0 and 1-1 remain.
RechercheVariable::RechercheVariable(EtatFondation& g, const ParametresAlignement& p, EtatAlignement& etat,
                                     PoidsLexical& poids, LongueursSegments longueurs)
    : coeur_(g, p, etat, std::move(longueurs)),
      poids_(poids),
      poidsNul_(poids.toujoursNul()),
      seuil_(p.seuilrapportmax.value_or(0.0)) {
  pile_.reserve(1024);
  cands_.reserve(256);
  ordre_.reserve(64);
}

void RechercheVariable::journaliser(std::uint32_t i, std::uint32_t j, const ResultatCellule& r) {
  LigneJournal l;
  l.cle(i, j).texte(" : ").entier(r.b1).car('-').entier(r.b2).car(' ').reel(r.dist);
  coeur_.journal().ligne(l);
}

// An empty result means the coefficients are missing; kImpossible is an ordinary answer. The
// predecessor is tested first, so missing coefficients matter only where a step could be made.
std::optional<double> RechercheVariable::increment(double prev, std::uint64_t len1, std::uint64_t len2,
                                                   std::uint64_t car1, std::uint64_t car2, double lex,
                                                   bool coteVide) {
  if (prev == kImpossible) return kImpossible;
  const ParametresCout& pc = coeur_.cout();
  if (!pc.coeffPresent) return std::nullopt;
  // A 0-1 or 1-0 step: one of the counts is 0.
  const double dl = coteVide ? pc.longueurVide(car1 + car2) : pc.longueur(car1, car2, len1, len2);
  const double dx = poids_.distance(en32(len1), en32(len2), lex);
  return prev + (pc.k2 * dl + pc.k3 * dx);
}

bool RechercheVariable::poidsEtape(std::uint32_t i, std::uint32_t j, std::uint32_t di, std::uint32_t dj,
                                   std::uint64_t len1, std::uint64_t len2, double& w) {
  w = 0.0;
  if (poidsNul_) return true;
  // Keep the log in the order of events: a weight may write to it.
  viderJournal();
  const auto p = poids_.poids(EtapeLexicale{i, j, di, dj, en32(len1), en32(len2)});
  if (!p) return false;
  w = *p;
  if (w != 0.0) poidsNonNul_ = true;
  return true;
}

// k starts at 2 because debutEtapes handles the 1-1 step. debut marks where this frame's
// candidates begin in cands_, which the frames share: its entries sit above those of the frames
// below it.
void RechercheVariable::pousser(std::uint32_t i, std::uint32_t j) {
  Cadre& c = pile_.emplace_back();
  c.i = i;
  c.j = j;
  c.phase = Phase::voisins;
  c.suivant = 0;
  c.k = 2;
  c.car = c.lon = 0;
  c.debut = static_cast<std::uint32_t>(cands_.size());
  c.nb1k = 0;
}

bool RechercheVariable::immediat(const Intervalle& iv, const BandeDiagonale& bande, std::uint32_t i,
                                 std::uint32_t j, ResultatCellule& out) const {
  if (coeur_.regle(iv, bande, i, j, out)) return true;
  // Frames are pushed only for cells with both coordinates at least 1, so the I-1 and J-1 of the
  // later steps cannot wrap.
  if (i > 0 && j > 0) return false;
  // A first row or column cell that is not stored: no step of this search
  // starts on a sentinel.
  out = kCelluleImpossible;
  return true;
}

std::optional<ResultatCellule> RechercheVariable::pasImpose(std::uint32_t i, std::uint32_t j) {
  const std::optional<ResultatCellule> depart = coeur_.departImpose(i, j);
  if (!depart) return std::nullopt;
  const auto s1 = coeur_.longueurs().segment(1, i);
  const auto s2 = coeur_.longueurs().segment(2, j);
  double w = 0.0;
  std::optional<double> d;
  // (i, j) is here the start of the step: it consumes segments i and j and arrives at (i + 1, j +
  // 1), the boundary that weights are keyed by. If the weight fails, d stays empty.
  if (poidsEtape(i + 1, j + 1, 1, 1, s1.longueur, s2.longueur, w))
    d = increment(depart->dist, s1.longueur, s2.longueur, s1.nbcar, s2.nbcar, w);
  return coeur_.imposer(i, j, 1, depart->dist, d);
}

bool RechercheVariable::debutEtapes(Cadre& c) {
  const auto s1 = coeur_.longueurs().segment(1, c.i - 1);
  const auto s2 = coeur_.longueurs().segment(2, c.j - 1);
  double w = 0.0;
  if (!poidsEtape(c.i, c.j, 1, 1, s1.longueur, s2.longueur, w)) return false;
  // voisin holds the distances of (I-1, J), (I, J-1) and (I-1, J-1) in that order, so 0-1 starts
  // from entry 1 and 1-0 from entry 0. With one side empty, the lexical weight is 0.0.
  const auto d01 = increment(c.voisin[1], 0, s2.longueur, 0, s2.nbcar, 0.0, true);
  const auto d10 = increment(c.voisin[0], s1.longueur, 0, s1.nbcar, 0, 0.0, true);
  const auto d11 = increment(c.voisin[2], s1.longueur, s2.longueur, s1.nbcar, s2.nbcar, w);
  if (!d01 || !d10 || !d11) return false;
  const double propre = c.voisin[2] == kImpossible ? 0.0 : *d11 - c.voisin[2];
  if (!majcomptedist(coeur_.etat(), propre)) return false;
  // terminer finds these three by position, so they must be pushed first, and all three even when
  // impossible.
  cands_.push_back({0, 1, *d01});
  cands_.push_back({1, 0, *d10});
  cands_.push_back({1, 1, *d11});
  c.phase = Phase::etape1k;
  c.k = 2;
  c.car = s2.nbcar;
  c.lon = s2.longueur;
  return true;
}

RechercheVariable::Suite RechercheVariable::terminer(Cadre& c, ResultatCellule& out) {
  // The order of the choice: the k-1 candidates, the 1-k ones, then 0-1,
  // 1-0, 1-1; the earliest of least cost wins.
  const auto base = cands_.begin() + c.debut;
  // cands_ holds the three basic steps, then nb1k 1-k steps, then the k-1 ones. With nb1k = 2 and
  // six entries, the positions are taken as 5, 3, 4, 0, 1, 2.
  ordre_.assign(base + 3 + c.nb1k, cands_.end());
  ordre_.insert(ordre_.end(), base + 3, base + 3 + c.nb1k);
  ordre_.insert(ordre_.end(), base, base + 3);
  const Candidat m = distancemin(ordre_);
  out = {m.a, m.b, m.cout};
  coeur_.stocker(c.i, c.j, out);
  journaliser(c.i, c.j, out);
  ++cellules_;
  return Suite::fini;
}

// Works on a cell until it is finished, fails or needs a distance not yet known, when it returns
// empiler with that cell in (pi, pj). The next call for the frame brings the distance in valeur
// and resumes from the frame's fields.
RechercheVariable::Suite RechercheVariable::avancer(std::size_t h, const Intervalle& iv, const BandeDiagonale& bande,
                                                    const double* valeur, std::uint32_t& pi, std::uint32_t& pj,
                                                    ResultatCellule& out) {
  Cadre& c = pile_[h];
  ResultatCellule r;
  if (c.phase == Phase::voisins) {
    if (valeur) c.voisin[c.suivant++] = *valeur;
    // The value is used up here; left in place, it would be taken below for the predecessor of the
    // first extension.
    valeur = nullptr;
    while (c.suivant < 3) {
      const std::uint32_t x = c.suivant == 1 ? c.i : c.i - 1;
      const std::uint32_t y = c.suivant == 0 ? c.j : c.j - 1;
      if (immediat(iv, bande, x, y, r)) {
        c.voisin[c.suivant++] = r.dist;
        continue;
      }
      pi = x;
      pj = y;
      return Suite::empiler;
    }
    if (!debutEtapes(c)) return Suite::echec;
  }
  // The extensions: the side of k segments grows backwards one segment per
  // k, the other side being the one segment next to the cell. A k whose
  // predecessor is impossible ends the extension.
  double v = 0.0;
  // On a resumed extension, car and lon already include segment k, so the loop must go straight to
  // the value and not add the segment again.
  bool aValeur = valeur != nullptr;
  if (aValeur) v = *valeur;
  for (;;) {
    const bool le1k = c.phase == Phase::etape1k;
    // The fixed side: segment I-1 of text 1 for 1-k, J-1 of text 2 for k-1.
    const auto fixe = le1k ? coeur_.longueurs().segment(1, c.i - 1) : coeur_.longueurs().segment(2, c.j - 1);
    if (aValeur) {
      aValeur = false;
      if (v != kImpossible) {
        double w = 0.0;
        std::optional<double> d;
        if (le1k) {
          if (!poidsEtape(c.i, c.j, 1, c.k, fixe.longueur, c.lon, w)) return Suite::echec;
          d = increment(v, fixe.longueur, c.lon, fixe.nbcar, c.car, w);
        } else {
          if (!poidsEtape(c.i, c.j, c.k, 1, c.lon, fixe.longueur, w)) return Suite::echec;
          d = increment(v, c.lon, fixe.longueur, c.car, fixe.nbcar, w);
        }
        if (!d) return Suite::echec;
        const auto k8 = static_cast<std::uint8_t>(c.k);
        if (le1k) {
          cands_.push_back({1, k8, *d});
          ++c.nb1k;
        } else {
          cands_.push_back({k8, 1, *d});
        }
        ++c.k;
        continue;
      }
      // An impossible predecessor ends this extension.
    } else {
      // Keeps the predecessor at 1 or more on both axes: at J = 5 the 1-k steps go up to k = 4,
      // which starts at column 1.
      const bool possible = c.k <= kTailleMaxEtape &&
                            (le1k ? (c.i > 1 && c.j > c.k) : (c.i > c.k && c.j > 1));
      if (possible) {
        const auto s = le1k ? coeur_.longueurs().segment(2, c.j - c.k) : coeur_.longueurs().segment(1, c.i - c.k);
        c.car += s.nbcar;
        c.lon += s.longueur;
        // The divisor is at least 1, so a fixed segment with nbcar 0 does not divide by zero. The
        // sum never shrinks as k grows, so once the ratio reaches the threshold no larger k could
        // pass: 300 against 100 stops at a threshold of 3.0.
        const double rapport = static_cast<double>(c.car) / std::max(1.0, static_cast<double>(fixe.nbcar));
        if (rapport < seuil_) {
          const std::uint32_t x = le1k ? c.i - 1 : c.i - c.k;
          const std::uint32_t y = le1k ? c.j - c.k : c.j - 1;
          if (immediat(iv, bande, x, y, r)) {
            v = r.dist;
            aValeur = true;
            continue;
          }
          pi = x;
          pj = y;
          return Suite::empiler;
        }
      }
    }
    // This extension is over.
    if (!le1k) return terminer(c, out);
    const auto s1 = coeur_.longueurs().segment(1, c.i - 1);
    c.phase = Phase::etapek1;
    c.k = 2;
    c.car = s1.nbcar;
    c.lon = s1.longueur;
  }
}

std::optional<ResultatCellule> RechercheVariable::meilleurchemin2(std::uint32_t i, std::uint32_t j) {
  const std::optional<Intervalle> iv = coeur_.intervalleCourant();
  if (!iv) return std::nullopt;
  return meilleurchemin2(*iv, i, j);
}

// Depth-first evaluation with pile_ in place of recursion, so long chains of predecessors do not
// use up the call stack. The last frame popped is the first one pushed, which makes fin the result
// for (i, j).
ResultatCellule RechercheVariable::meilleurchemin2(const Intervalle& iv, std::uint32_t i, std::uint32_t j) {
  const BandeDiagonale& bande = coeur_.bande(iv, i, j);
  ResultatCellule r;
  if (immediat(iv, bande, i, j, r)) return r;

  pile_.clear();
  cands_.clear();
  pousser(i, j);
  ResultatCellule fin = kCelluleImpossible;
  double v = 0.0;
  bool aValeur = false;
  while (!pile_.empty()) {
    const std::size_t h = pile_.size() - 1;
    std::uint32_t pi = 0, pj = 0;
    ResultatCellule res;
    const Suite s = avancer(h, iv, bande, aValeur ? &v : nullptr, pi, pj, res);
    aValeur = false;
    if (s == Suite::empiler) {
      // Pushing may move the frames in memory, so no reference to one is kept here and avancer is
      // given an index.
      pousser(pi, pj);
      continue;
    }
    // A cell that could not be completed is impossible and not stored.
    fin = s == Suite::fini ? res : kCelluleImpossible;
    // Drops the finished cell's candidates before its parent resumes; terminer reads up to the end
    // of cands_ and would otherwise mix them into the parent's choice.
    cands_.resize(pile_[h].debut);
    pile_.pop_back();
    v = fin.dist;
    aValeur = true;
  }
  viderJournal();
  return fin;
}


}  // namespace brivel
