// The backtrace of the best path into the alignment store.

#include <algorithm>
#include <string>
#include <unordered_map>

#include "align/alignement.h"
#include "config/stats.h"
#include "foundation/cellal.h"
#include "foundation/keys.h"
#include "foundation/liens.h"
#include "foundation/log.h"
#include "foundation/platform.h"
#include "foundation/wrappers.h"

namespace brivel {

namespace {

// Segments of text 1 and of text 2 that a step of each type covers (types 1
// to 8: 1-1, 2-1, 1-2, 0-1, 1-0, 2-2, 3-1, 1-3).
constexpr std::uint32_t kDI[9] = {0, 1, 2, 1, 0, 1, 2, 3, 1};
constexpr std::uint32_t kDJ[9] = {0, 1, 1, 2, 1, 0, 2, 1, 3};

constexpr std::string_view kIndex1 = "index1";
constexpr std::string_view kIndex2 = "index2";
constexpr std::string_view kMsgEchec =
    "L'alignement a echoue. Aucun chemin n'a pu etre trouve dans l'espace de recherche. Il faut agrandir ce "
    "dernier.";

// The segments from A up to B (excluded).
void plage(std::vector<std::uint32_t>& out, std::uint32_t a, std::uint32_t b) {
  out.clear();
  out.reserve(b > a ? b - a : 0);
  for (std::uint32_t n = a; n < b; ++n) out.push_back(n);
}

std::uint64_t cleCellule(std::uint32_t i, std::uint32_t j) { return (std::uint64_t{i} << 32) | j; }

}  // namespace

void razstatstransitions(StatsTransitions& s) { s = StatsTransitions{}; }

void majstatstransitions(StatsTransitions& s, int t) {
  if (t >= 1 && t <= 8) ++s.n[t];
}

std::vector<LienAlignement> estimetransitions(Globals& g, const EtatAlignement& etat, std::uint32_t i,
                                              std::uint32_t j, const cellchemin& c, StatsTransitions& stats,
                                              std::optional<double>& moyenne) {
  // The start of the zone that ends in a cell: the first bridged interval
  // recorded with that end.
  std::unordered_map<std::uint64_t, std::pair<std::uint32_t, std::uint32_t>> zones;
  zones.reserve(etat.decrochement.size());
  for (const Decrochement& d : etat.decrochement) zones.emplace(cleCellule(d.i, d.j), std::pair{d.i0, d.j0});

  // The sentinels (segment 0 and the end segment of each text) are not text:
  // a link that reaches one keeps only its real segments.
  const std::optional<std::uint32_t> nb1 = g.nbseg1, nb2 = g.nbseg2;
  auto sansSentinelles = [](std::vector<std::uint32_t>& v, const std::optional<std::uint32_t>& nb) {
    std::erase_if(v, [&](std::uint32_t n) { return n == 0 || (nb && n > *nb); });
  };

  std::vector<LienAlignement> liens;  // from the end towards the start
  liens.push_back({{i}, {j}});
  std::uint32_t ci = i, cj = j;
  int t = c.b1;
  LienAlignement lien;
  for (;;) {
    majstatstransitions(stats, t);
    std::uint32_t x = 0, y = 0;
    if (t == 0) {
      writeLog(g, "decrochement");
      writeLogLC(g, {std::to_string(ci), " ", std::to_string(cj)});
      const auto z = zones.find(cleCellule(ci, cj));
      if (z == zones.end()) break;
      x = z->second.first;
      y = z->second.second;
    } else if (t <= 8 && ci >= kDI[t] && cj >= kDJ[t]) {
      x = ci - kDI[t];
      y = cj - kDJ[t];
    } else {
      break;
    }
    // A step covers the segments from its predecessor's boundary to its own;
    // a jump so keeps the whole zone it bridges in one link.
    plage(lien.segs1, x, ci);
    plage(lien.segs2, y, cj);
    sansSentinelles(lien.segs1, nb1);
    sansSentinelles(lien.segs2, nb2);
    if (!lien.segs1.empty() || !lien.segs2.empty()) liens.push_back(lien);
    cellchemin p;
    // The usual end: the predecessor is (1, 1), which is never stored.
    if (!etat.chemin.lire(x, y, p)) break;
    // A cell no path reaches is never a step of the path.
    if (p.dist == kImpossible) break;
    ci = x;
    cj = y;
    t = p.b1;
  }
  liens.push_back({{0}, {0}});
  std::reverse(liens.begin(), liens.end());

  const std::uint32_t total = stats.total();
  if (total > 0)
    moyenne = c.dist / total;
  else
    moyenne.reset();
  return liens;
}

int calctransition(std::uint32_t di, std::uint32_t dj) {
  for (int t = 1; t <= 8; ++t)
    if (kDI[t] == di && kDJ[t] == dj) return t;
  return 0;
}

namespace {

// Log lines of a walk that may write one per link of a book: gathered and
// written at once, as writeLog would write them one by one.
class LignesJournal {
 public:
  explicit LignesJournal(Globals& g) : g_(g) {}
  ~LignesJournal() {
    try {
      vider();
    } catch (...) {
      // A log that has gone away loses these lines only.
    }
  }
  void ajouter(std::string_view a, std::string_view b) {
    if (g_.logModule.verbose) {
      writeLogLC(g_, {std::string(a), std::string(b)});
      return;
    }
    tampon_ += a;
    tampon_ += b;
    tampon_ += '\n';
    if (tampon_.size() >= (1u << 16)) vider();
  }
  void vider() {
    if (tampon_.empty()) return;
    platform::TextWriter& log = g_.io.writer(kLogSymbol);
    std::size_t debut = 0;
    while (debut < tampon_.size()) {
      const std::size_t fin = tampon_.find('\n', debut);
      log.line(std::string_view(tampon_).substr(debut, fin - debut));
      debut = fin + 1;
    }
    log.flush();
    tampon_.clear();
  }

 private:
  Globals& g_;
  std::string tampon_;
};

}  // namespace

std::vector<LienAlignement> estimetransitions2(Globals& g, const EtatAlignement& etat, std::uint32_t i,
                                               std::uint32_t j, const cellchemin& c, StatsTransitions& stats,
                                               std::optional<double>& moyenne) {
  std::unordered_map<std::uint64_t, std::pair<std::uint32_t, std::uint32_t>> zones;
  zones.reserve(etat.decrochement.size());
  for (const Decrochement& d : etat.decrochement) zones.emplace(cleCellule(d.i, d.j), std::pair{d.i0, d.j0});
  const std::optional<std::uint32_t> nb1 = g.nbseg1, nb2 = g.nbseg2;
  auto sansSentinelles = [](std::vector<std::uint32_t>& v, const std::optional<std::uint32_t>& nb) {
    std::erase_if(v, [&](std::uint32_t n) { return n == 0 || (nb && n > *nb); });
  };

  LignesJournal journal(g);
  std::vector<LienAlignement> liens;  // from the end towards the start
  liens.push_back({{i}, {j}});
  std::uint32_t ci = i, cj = j;
  std::uint32_t di = c.b1, dj = c.b2;
  std::uint32_t etapes = 0;
  LienAlignement lien;
  for (;;) {
    majstatstransitions(stats, calctransition(di, dj));
    std::uint32_t x = 0, y = 0;
    if (di == 0 && dj == 0) {
      journal.vider();
      writeLog(g, "decrochement");
      writeLogLC(g, {std::to_string(ci), " ", std::to_string(cj)});
      const auto z = zones.find(cleCellule(ci, cj));
      if (z == zones.end()) break;
      x = z->second.first;
      y = z->second.second;
    } else if (ci >= di && cj >= dj) {
      x = ci - di;
      y = cj - dj;
      ++etapes;
    } else {
      break;
    }
    // A jump keeps the whole zone it bridges in one link, as a step keeps
    // the segments it covers.
    plage(lien.segs1, x, ci);
    plage(lien.segs2, y, cj);
    sansSentinelles(lien.segs1, nb1);
    sansSentinelles(lien.segs2, nb2);
    if (!lien.segs1.empty() || !lien.segs2.empty()) liens.push_back(lien);
    cellchemin p;
    // The usual end: the predecessor is (1, 1), which is never stored.
    if (!etat.chemin.lire(x, y, p)) break;
    journal.ajouter("Chainage du binome ", numinumj_Keyij(x, y));
    // A cell no path reaches is never a step of the path.
    if (p.dist == kImpossible) break;
    ci = x;
    cj = y;
    di = p.b1;
    dj = p.b2;
  }
  journal.vider();
  liens.push_back({{0}, {0}});
  std::reverse(liens.begin(), liens.end());

  if (etapes > 0)
    moyenne = c.dist / etapes;
  else
    moyenne.reset();
  return liens;
}

void ecrireLiens(Globals& g, const std::vector<LienAlignement>& liens) {
  if (liens.empty()) return;
  store::Store& s = g.stores.get(selAlignement);
  std::vector<store::Ref> refs(liens.size());
  cellal a;
  a.status = "void";
  for (std::size_t k = 0; k < liens.size(); ++k) {
    a.num = static_cast<std::uint32_t>(k + 1);
    a.segs1 = liens[k].segs1;
    a.segs2 = liens[k].segs2;
    refs[k] = s.insertEnd("", a);
  }
  // Each link points to its neighbours; the first back to itself, the last
  // forward to itself.
  for (std::size_t k = 0; k < liens.size(); ++k) {
    a.num = static_cast<std::uint32_t>(k + 1);
    a.prev = refs[k == 0 ? 0 : k - 1];
    a.next = refs[k + 1 < liens.size() ? k + 1 : k];
    a.segs1 = liens[k].segs1;
    a.segs2 = liens[k].segs2;
    s.replace(refs[k], a);
    if (g.treeal1 && !a.segs1.empty()) insertKeyAl(*g.treeal1, a.segs1, refs[k]);
    if (g.treeal2 && !a.segs2.empty()) insertKeyAl(*g.treeal2, a.segs2, refs[k]);
  }
  s.insertEnd(kChaineDebut, refs.front());
  s.insertEnd(kChaineFin, refs.back());
}

bool estimation(Globals& g, EtatAlignement& etat) {
  const bool pasVariables = g.transitionsfixes.value_or(0) == 0;
  if (etat.chemin.vide() && !chargerChemin(g, etat.chemin)) return false;
  etat.treechemin = true;

  db_ferme(g, selAlignement);
  if (!cree(g, nomAlignement, selAlignement, Place::in_ems)) return false;
  g.treeal1 = &ouvreOuCreeBt(g, selAlignement, kIndex1, kLongueurCleAlignement, kNoeudAlignement);
  g.treeal2 = &ouvreOuCreeBt(g, selAlignement, kIndex2, kLongueurCleAlignement, kNoeudAlignement);
  auto fermer = [&](bool sauver) {
    g.treeal1 = nullptr;
    g.treeal2 = nullptr;
    etat.treechemin = false;
    if (sauver) return saveFromEMS(g, nomAlignement, selAlignement);
    closeInEMS(g, nomAlignement, selAlignement);
    return false;
  };

  const auto dernier = etat.chemin.dernier();
  if (!dernier) {
    writeLog(g, std::string(nomChemin) + " ne contient aucune cellule.");
    return fermer(false);
  }
  const auto [i, j] = *dernier;
  writeLogLC(g, {"Dernier couple obtenu : ", numinumj_Keyij(i, j)});
  g.io.screen().newline();
  const cellchemin c = *etat.chemin.trouver(i, j);
  StatsTransitions stats;
  razstatstransitions(stats);

  if (c.dist == kImpossible) {
    // Nothing reaches the last cell: there is no path to turn into links.
    dlg_notelog(g, kMsgEchec);
    return fermer(false);
  }

  std::optional<double> moyenne;
  const std::vector<LienAlignement> liens = pasVariables ? estimetransitions2(g, etat, i, j, c, stats, moyenne)
                                                         : estimetransitions(g, etat, i, j, c, stats, moyenne);
  ecrireLiens(g, liens);

  if (!moyenne || !g.stores.isOpen(selStats)) {
    dlg_notelog(g, kMsgEchec);
  } else {
    // A variable-step path may be made of steps of no listed type only.
    const double total = stats.total();
    auto proportion = [&](int t) { return total > 0 ? stats.n[t] / total : 0.0; };
    writeLog(g, "Proportion de transitions 1-1 : " + texteLg(proportion(1)));
    majStatsReal(g, "MoyDistAl", *moyenne);
    for (int k = 1; k <= 8; ++k) majStatsReal(g, "PT" + std::to_string(k), proportion(k));
    g.stores.flush(selStats);
  }
  return fermer(true);
}

}  // namespace brivel
