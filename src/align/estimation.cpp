// The backtrace of the best path into the alignment store.

#include <algorithm>
#include <string>
#include <unordered_map>

#include "align/alignement.h"
#include "align/coeur.h"
#include "config/stats.h"
#include "foundation/cellal.h"
#include "foundation/keys.h"
#include "foundation/liens.h"
#include "foundation/log.h"
#include "foundation/platform.h"
#include "foundation/wrappers.h"

namespace brivel {

namespace {

constexpr std::string_view kIndex1 = "index1";
constexpr std::string_view kIndex2 = "index2";
constexpr std::string_view kMsgEchec =
    "L'alignement a echoue. Aucun chemin n'a pu etre trouve dans l'espace de recherche. Il faut agrandir ce "
    "dernier.";

std::uint64_t cleCellule(std::uint32_t i, std::uint32_t j) { return (std::uint64_t{i} << 32) | j; }

}  // namespace

void razstatstransitions(StatsTransitions& s) { s = StatsTransitions{}; }

void majstatstransitions(StatsTransitions& s, int t) {
  if (t >= 1 && t <= 8) ++s.n[t];
}

int calctransition(std::uint32_t di, std::uint32_t dj) {
  for (int t = 1; t <= 8; ++t)
    if (kDI[t] == di && kDJ[t] == dj) return t;
  return 0;
}

namespace {

// The step into a stored cell as a walk reads it: the segments it covers on
// each text, its transition type, and whether it is a step at all.
struct Pas {
  std::uint32_t di = 0, dj = 0;
  int type = 0;
  bool valide = true;
};

// A fixed-step cell holds its type; a type above 8 is no step.
Pas pasFixe(const cellchemin& c) {
  if (c.b1 > 8) return {0, 0, c.b1, false};
  return {kDI[c.b1], kDJ[c.b1], c.b1, true};
}

// A variable-step cell holds its sizes.
Pas pasVariable(const cellchemin& c) { return {c.b1, c.b2, calctransition(c.b1, c.b2), true}; }

// The walk of both backtraces, from the last cell (I, J) back along the
// stored steps: one link per step, the start and end links; the steps of
// types 1 to 8 counted in `stats`, the steps of any size (jumps aside) in
// `etapes`. No path crosses a bridged interval, so nothing pairs its
// sentences: each is a link of its own, those of text 1 first (1-0), then
// those of text 2 (0-1), every sentence once and in order; `zones` counts
// them. With `chainage`, "Chainage du binome" and the key of each
// predecessor found go to the log.
std::vector<LienContigu> remonter(EtatFondation& g, const Textes& textes, const EtatAlignement& etat,
                                 std::uint32_t i, std::uint32_t j, const cellchemin& c,
                                 Pas (*lirePas)(const cellchemin&), bool chainage, StatsTransitions& stats,
                                 std::uint32_t& etapes, NonAlignes& zones) {
  // The start of the zone that ends in a cell: the first bridged interval
  // recorded with that end.
  std::unordered_map<std::uint64_t, std::pair<std::uint32_t, std::uint32_t>> debuts;
  debuts.reserve(etat.decrochement.size());
  for (const Decrochement& d : etat.decrochement) debuts.emplace(cleCellule(d.i, d.j), std::pair{d.i0, d.j0});

  // The sentinels (segment 0 and the end segment of each text) are not text:
  // a link that reaches one keeps only its real segments, which still follow
  // one another.
  const std::optional<std::uint32_t> nb1 = textes[0].nbseg, nb2 = textes[1].nbseg;
  auto reel = [](std::uint32_t n, const std::optional<std::uint32_t>& nb) { return n != 0 && !(nb && n > *nb); };
  auto sansSentinelles = [](std::uint32_t& debut, std::uint32_t& fin, const std::optional<std::uint32_t>& nb) {
    debut = std::max<std::uint32_t>(debut, 1);
    if (nb && fin > 0 && fin - 1 > *nb) fin = *nb + 1;
    if (fin < debut) fin = debut;
  };

  JournalDiffere journal(g, JournalDiffere::Ecran::selonVerbose);
  std::vector<LienContigu> liens;  // from the end towards the start
  liens.push_back({i, i + 1, j, j + 1});
  std::uint32_t ci = i, cj = j;
  Pas pas = lirePas(c);
  etapes = 0;
  zones = NonAlignes{};
  for (;;) {
    majstatstransitions(stats, pas.type);
    std::uint32_t x = 0, y = 0;
    if (pas.valide && pas.di == 0 && pas.dj == 0) {
      journal.vider();
      writeLog(g, "decrochement");
      writeLogLC(g, {std::to_string(ci), " ", std::to_string(cj)});
      const auto z = debuts.find(cleCellule(ci, cj));
      if (z == debuts.end()) break;
      x = z->second.first;
      y = z->second.second;
      // From the end backwards: text 2's sentences, then text 1's.
      for (std::uint32_t n = cj; n-- > y;)
        if (reel(n, nb2)) {
          liens.push_back({0, 0, n, n + 1});
          ++zones.texte2;
        }
      for (std::uint32_t n = ci; n-- > x;)
        if (reel(n, nb1)) {
          liens.push_back({n, n + 1, 0, 0});
          ++zones.texte1;
        }
    } else if (pas.valide && ci >= pas.di && cj >= pas.dj) {
      x = ci - pas.di;
      y = cj - pas.dj;
      ++etapes;
      // A step covers the segments from its predecessor's boundary to its
      // own.
      LienContigu lien{x, ci, y, cj};
      sansSentinelles(lien.debut1, lien.fin1, nb1);
      sansSentinelles(lien.debut2, lien.fin2, nb2);
      if (lien.debut1 != lien.fin1 || lien.debut2 != lien.fin2) liens.push_back(lien);
    } else {
      break;
    }
    cellchemin p;
    // The usual end: the predecessor is (1, 1), which is never stored.
    if (!etat.chemin.lire(x, y, p)) break;
    if (chainage) journal.ligne("Chainage du binome ", numinumj_Keyij(x, y));
    // A cell no path reaches is never a step of the path.
    if (p.dist == kImpossible) break;
    ci = x;
    cj = y;
    pas = lirePas(p);
  }
  journal.vider();
  liens.push_back({0, 1, 0, 1});
  std::reverse(liens.begin(), liens.end());
  return liens;
}

}  // namespace

std::vector<LienContigu> estimetransitions(EtatFondation& g, const Textes& textes, const EtatAlignement& etat,
                                              std::uint32_t i, std::uint32_t j, const cellchemin& c,
                                              StatsTransitions& stats, std::optional<double>& moyenne, NonAlignes* nonAlignes) {
  std::uint32_t etapes = 0;
  NonAlignes zones;
  std::vector<LienContigu> liens = remonter(g, textes, etat, i, j, c, pasFixe, false, stats, etapes, zones);
  if (nonAlignes) *nonAlignes = zones;
  const std::uint32_t total = stats.total();
  if (total > 0)
    moyenne = c.dist / total;
  else
    moyenne.reset();
  return liens;
}

std::vector<LienContigu> estimetransitions2(EtatFondation& g, const Textes& textes, const EtatAlignement& etat,
                                               std::uint32_t i, std::uint32_t j, const cellchemin& c,
                                               StatsTransitions& stats, std::optional<double>& moyenne, NonAlignes* nonAlignes) {
  std::uint32_t etapes = 0;
  NonAlignes zones;
  std::vector<LienContigu> liens = remonter(g, textes, etat, i, j, c, pasVariable, true, stats, etapes, zones);
  if (nonAlignes) *nonAlignes = zones;
  if (etapes > 0)
    moyenne = c.dist / etapes;
  else
    moyenne.reset();
  return liens;
}

namespace {

// The links given by `remplir(k, segs1, segs2)` for k from 0 to n - 1.
template <class Remplir>
void ecrire(EtatFondation& g, const EtatAlignement& etat, std::size_t n, Remplir&& remplir) {
  if (n == 0) return;
  store::Store& s = g.stores.get(selAlignement);
  std::vector<store::Ref> refs(n);
  cellal a;
  a.status = "void";
  for (std::size_t k = 0; k < n; ++k) {
    a.num = static_cast<std::uint32_t>(k + 1);
    remplir(k, a.segs1, a.segs2);
    refs[k] = s.insertEnd("", a);
  }
  // Each link points to its neighbours; the first back to itself, the last
  // forward to itself.
  for (std::size_t k = 0; k < n; ++k) {
    a.num = static_cast<std::uint32_t>(k + 1);
    a.prev = refs[k == 0 ? 0 : k - 1];
    a.next = refs[k + 1 < n ? k + 1 : k];
    remplir(k, a.segs1, a.segs2);
    s.replace(refs[k], a);
    if (etat.treeal1 && !a.segs1.empty()) insertKeyAl(*etat.treeal1, a.segs1, refs[k]);
    if (etat.treeal2 && !a.segs2.empty()) insertKeyAl(*etat.treeal2, a.segs2, refs[k]);
  }
  s.insertEnd(kChaineDebut, refs.front());
  s.insertEnd(kChaineFin, refs.back());
}

void suite(std::vector<std::uint32_t>& out, std::uint32_t debut, std::uint32_t fin) {
  out.clear();
  for (std::uint32_t n = debut; n < fin; ++n) out.push_back(n);
}

}  // namespace

void ecrireLiens(EtatFondation& g, const EtatAlignement& etat, const std::vector<LienAlignement>& liens) {
  ecrire(g, etat, liens.size(), [&](std::size_t k, std::vector<std::uint32_t>& s1, std::vector<std::uint32_t>& s2) {
    s1 = liens[k].segs1;
    s2 = liens[k].segs2;
  });
}

void ecrireLiens(EtatFondation& g, const EtatAlignement& etat, const std::vector<LienContigu>& liens) {
  ecrire(g, etat, liens.size(), [&](std::size_t k, std::vector<std::uint32_t>& s1, std::vector<std::uint32_t>& s2) {
    suite(s1, liens[k].debut1, liens[k].fin1);
    suite(s2, liens[k].debut2, liens[k].fin2);
  });
}

bool estimation(EtatFondation& g, const Textes& textes, const ParametresAlignement& p, EtatAlignement& etat) {
  const bool pasVariables = p.transitionsfixes.value_or(0) == 0;
  if (etat.chemin.vide() && !chargerChemin(g, etat.chemin)) return false;
  etat.treechemin = true;

  db_ferme(g, selAlignement);
  if (!cree(g, nomAlignement, selAlignement, Place::in_ems)) return false;
  etat.treeal1 = &ouvreOuCreeBt(g, selAlignement, kIndex1, kLongueurCleAlignement, kNoeudAlignement);
  etat.treeal2 = &ouvreOuCreeBt(g, selAlignement, kIndex2, kLongueurCleAlignement, kNoeudAlignement);
  auto fermer = [&](bool sauver) {
    etat.treeal1 = nullptr;
    etat.treeal2 = nullptr;
    etat.treechemin = false;
    if (sauver && etat.garderAlignement) return true;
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
  NonAlignes zones;
  const std::vector<LienContigu> liens =
      pasVariables ? estimetransitions2(g, textes, etat, i, j, c, stats, moyenne, &zones)
                   : estimetransitions(g, textes, etat, i, j, c, stats, moyenne, &zones);
  ecrireLiens(g, etat, liens);
  etat.nonAlignes1 = zones.texte1;
  etat.nonAlignes2 = zones.texte2;
  if (zones.texte1 + zones.texte2 > 0)
    writeLog(g, std::to_string(zones.texte1) + " phrases du texte 1 et " + std::to_string(zones.texte2) +
                    " du texte 2 sont dans des zones non alignees : chacune est exportee seule.");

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
