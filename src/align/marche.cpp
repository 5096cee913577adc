// The anchor walk and the search of each anchor interval.

#include <algorithm>
#include <cmath>
#include <string>

#include "align/alignement.h"
#include "config/stats.h"
#include "foundation/cellal.h"
#include "foundation/log.h"
#include "foundation/wrappers.h"

namespace brivel {

namespace {

constexpr std::string_view kIndexAncrage = "index1";

// Written for every anchor of the walk: made without a format string.
void ajouteNombre(std::string& s, std::uint32_t n) {
  char chiffres[10];
  std::size_t k = 0;
  do {
    chiffres[k++] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n != 0);
  while (k > 0) s += chiffres[--k];
}

std::string couple(std::uint32_t i, std::uint32_t j) {
  std::string s(1, '(');
  ajouteNombre(s, i);
  s += ',';
  ajouteNombre(s, j);
  s += ')';
  return s;
}

// The nearest whole number, halves up.
std::int64_t arrondi(double x) { return static_cast<std::int64_t>(std::floor(x + 0.5)); }

// An anchor read from "index1", in key order.
struct Ancre {
  std::uint32_t i = 0, j = 0;
  std::string status;
  bool complet = false;  // both sides hold a segment
};

std::vector<Ancre> lireAncres(store::Store& ancrages, store::Index& index) {
  std::vector<Ancre> out;
  out.reserve(index.size());
  for (auto r = index.first(); r; r = index.next()) {
    cellal a = ancrages.read<cellal>(*r);
    Ancre x;
    x.complet = !a.segs1.empty() && !a.segs2.empty();
    if (x.complet) {
      x.i = a.segs1.front();
      x.j = a.segs2.front();
    }
    x.status = std::move(a.status);
    out.push_back(std::move(x));
  }
  return out;
}

using Couple = std::pair<std::uint32_t, std::uint32_t>;

// The kept one-to-one links of the anchor store whose sides are real
// segments (not the sentinels), in the order of text 1. Each must start
// after the end of the one before in both texts; one that does not is left
// to the walk as a plain anchor (which then passes it over as crossing).
std::vector<Couple> lireLiensConserves(const Textes& textes, const store::Store& ancrages) {
  std::vector<Couple> tous;
  for (auto r = ancrages.first(kChaineLiensConserves); r; r = ancrages.next(*r)) {
    const cellal a = ancrages.read<cellal>(*r);
    if (a.segs1.size() != 1 || a.segs2.size() != 1) continue;
    const std::uint32_t i = a.segs1[0], j = a.segs2[0];
    if (i == 0 || j == 0) continue;
    if ((textes[0].nbseg && i > *textes[0].nbseg) || (textes[1].nbseg && j > *textes[1].nbseg)) continue;
    tous.emplace_back(i, j);
  }
  std::sort(tous.begin(), tous.end());
  std::vector<Couple> out;
  out.reserve(tous.size());
  for (const Couple& c : tous)
    if (out.empty() || (c.first > out.back().first && c.second > out.back().second)) out.push_back(c);
  return out;
}

bool estLien(const std::vector<Couple>& liens, std::uint32_t i, std::uint32_t j) {
  return std::binary_search(liens.begin(), liens.end(), Couple{i, j});
}

// The kept link that anchor (I, J) would break, if any: a link (LI, LJ)
// covers segment LI of text 1 and LJ of text 2, so an anchor at or before
// LI must not be past LJ, and one after LI must be after LJ.
std::optional<Couple> lienCroise(const std::vector<Couple>& liens, std::uint32_t i, std::uint32_t j) {
  auto suivant = std::lower_bound(liens.begin(), liens.end(), Couple{i, 0});
  if (suivant != liens.end() && j > suivant->second) return *suivant;
  if (suivant != liens.begin()) {
    const Couple& avant = *std::prev(suivant);
    if (j <= avant.second) return avant;
  }
  return std::nullopt;
}

bool rechercheAPasVariables(const ParametresAlignement& p) { return p.transitionsfixes.value_or(0) == 0; }

// A step below 1 would never move the staged search forward.
std::int32_t pasDesIterations(EtatFondation& g, const ParametresAlignement& p) {
  const std::int32_t pas = p.pasdesiterations.value_or(0);
  if (pas >= 1) return pas;
  writeLog(g, "PasDesIterations vaut " + std::to_string(pas) + " : la recherche avance de 1 segment a la fois.");
  return 1;
}

}  // namespace

std::vector<std::pair<std::uint32_t, std::uint32_t>> cellulesEtapes(std::uint32_t i0, std::uint32_t j0,
                                                                    std::uint32_t i, std::uint32_t j,
                                                                    std::int32_t p) {
  std::vector<std::pair<std::uint32_t, std::uint32_t>> out;
  if (i0 == i && j0 == j) return out;
  const std::int64_t di = static_cast<std::int64_t>(i) - i0;
  const std::int64_t dj = static_cast<std::int64_t>(j) - j0;
  if (p < 1) p = 1;
  if (di > p || dj > p) {
    // One cell every P segments of the longer side; the other side follows
    // the interval's slope.
    const bool selonI = di > dj;
    const double r = selonI ? static_cast<double>(dj) / static_cast<double>(di)
                            : static_cast<double>(di) / static_cast<double>(dj);
    const double pr = static_cast<double>(p) * r;
    for (std::int64_t n = 0;; ++n) {
      std::int64_t ii, jj;
      if (selonI) {
        ii = i0 + n * p;
        jj = j0 + arrondi(static_cast<double>(n) * pr);
        if (ii >= i || jj > j) break;
      } else {
        jj = j0 + n * p;
        ii = i0 + arrondi(static_cast<double>(n) * pr);
        if (ii > i || jj >= j) break;
      }
      out.emplace_back(static_cast<std::uint32_t>(ii), static_cast<std::uint32_t>(jj));
    }
  }
  out.emplace_back(i, j);
  return out;
}

RechercheIntervalle::RechercheIntervalle(EtatFondation& g, const Textes& textes, const ParametresAlignement& p,
                                         EtatAlignement& etat, PoidsLexical* poids)
    : RechercheIntervalle(g, textes, p, etat, lireLongueursSegments(g, textes), poids) {}

RechercheIntervalle::RechercheIntervalle(EtatFondation& g, const Textes& textes, const ParametresAlignement& p,
                                         EtatAlignement& etat, LongueursSegments longueurs, PoidsLexical* poids)
    : g_(g), etat_(etat) {
  if (rechercheAPasVariables(p)) {
    if (poids == nullptr) poids = &poidsDefaut_.emplace(g, textes, p);
    variable_.emplace(g, p, etat, *poids, std::move(longueurs));
  } else {
    fixe_.emplace(g, p, etat, std::move(longueurs));
  }
  pas_ = pasDesIterations(g, p);
  amplitude_ = p.amplitudemaximum.value_or(0);
}

std::optional<cellchemin> RechercheIntervalle::calcmeilleurchemin(std::uint32_t i, std::uint32_t j) {
  if (variable_) return variable_->meilleurchemin2(i, j);
  return fixe_->meilleurchemin(i, j);
}

bool RechercheIntervalle::pasImpose(std::uint32_t i, std::uint32_t j) {
  if (variable_) return variable_->pasImpose(i, j).has_value();
  return fixe_->pasImpose(i, j).has_value();
}

void RechercheIntervalle::terminerMarche() {
  if (!variable_) return;
  variable_->viderJournal();
  if (variable_->cellulesCalculees() == 0 || variable_->poidsNonNul()) return;
  const std::string raison = variable_->poids().raisonPoidsNul();
  writeLog(g_, "Attention : le poids lexical est nul pour toutes les paires de phrases" +
                   (raison.empty() ? std::string() : " (" + raison + ")") +
                   " : la recherche a pas variables ne tient compte que des longueurs.");
}

bool RechercheIntervalle::decrocher(std::uint32_t i0, std::uint32_t j0, std::uint32_t i, std::uint32_t j) {
  etat_.decrochement.push_back({i0, j0, i, j});
  writeLog(g_, "de " + couple(i0, j0) + " a " + couple(i, j) + " -> zone non alignee !");
  std::optional<cellchemin> depart = etat_.chemin.trouver(i0, j0);
  // Cell (1, 1) is never stored: every path reaches it at no cost.
  if (!depart && i0 == 1 && j0 == 1) depart = cellchemin{1, 1, 0.0};
  if (!depart) return false;
  // The end cell may hold what a search found (an impossible cell): the jump
  // takes its place.
  etat_.chemin.remplacer(i, j, {0, 0, depart->dist});
  return true;
}

bool RechercheIntervalle::lancemeilleurchemin(std::uint32_t i, std::uint32_t j) {
  if (!etat_.debut) return false;
  const std::uint32_t i0 = etat_.debut->seg1, j0 = etat_.debut->seg2;
  if (i0 == i && j0 == j) return true;
  const std::int64_t di = static_cast<std::int64_t>(i) - i0;
  const std::int64_t dj = static_cast<std::int64_t>(j) - j0;
  const bool direct = di <= pas_ && dj <= pas_;
  const bool etages = (di > dj && di < amplitude_) || (dj >= di && dj < amplitude_);
  if (!direct && !etages) return decrocher(i0, j0, i, j);

  const auto cellules = cellulesEtapes(i0, j0, i, j, pas_);
  for (std::size_t k = 0; k + 1 < cellules.size(); ++k)
    if (!calcmeilleurchemin(cellules[k].first, cellules[k].second)) break;
  const std::optional<cellchemin> fin = calcmeilleurchemin(i, j);
  if (!fin) return false;
  // No possible path crosses the interval: it is bridged like a zone too
  // long to search, rather than left for the backtrace to read an impossible
  // cell as steps.
  if (fin->dist == kImpossible) return decrocher(i0, j0, i, j);
  return true;
}

FinMarche maximisation(EtatFondation& g, const Textes& textes, const ParametresAlignement& p, EtatAlignement& etat) {
  RechercheIntervalle recherche(g, textes, p, etat);
  return maximisation(g, textes, p, etat, recherche);
}

FinMarche maximisation(EtatFondation& g, const Textes& textes, const ParametresAlignement& p, EtatAlignement& etat,
                       RechercheIntervalle& recherche) {
  etat.chemin.vider();
  etat.treechemin = true;
  etat.chemin.stocker(0, 0, {0, 0, 0.0});
  const std::int32_t d = p.decalageancrage.value_or(0);
  etat.comptedist = CompteDist{};

  FinMarche fin;
  fin.complete = true;
  if (etat.treepreal != nullptr && g.stores.isOpen(kDbAncrage)) {
    store::Store& ancrages = g.stores.get(kDbAncrage);
    const std::vector<Ancre> ancres = lireAncres(ancrages, *etat.treepreal);
    const std::vector<Couple> liens = lireLiensConserves(textes, ancrages);
    etat.debut = Debut{0, 0, "ok"};
    // Where the interval before started, and whether its start anchor was
    // kept whole.
    Couple precedent{0, 0};
    bool precedentLie = false;
    for (const Ancre& a : ancres) {
      if (!a.complet) {
        writeLog(g, "Ancrage sans segment d'un des textes : il est ignore.");
        continue;
      }
      const std::uint32_t i = a.i, j = a.j;
      const bool lien = estLien(liens, i, j);
      if (!lien && !liens.empty()) {
        if (const auto l = lienCroise(liens, i, j)) {
          writeLog(g, "Ancrage " + couple(i, j) + " croise le lien conserve " + couple(l->first, l->second) +
                          " : il est ignore.");
          continue;
        }
      }
      if (i < etat.debut->seg1 || j < etat.debut->seg2) {
        writeLog(g, "Ancrage " + couple(i, j) + " croise l'ancrage " + couple(etat.debut->seg1, etat.debut->seg2) +
                        " : il est ignore.");
        continue;
      }
      if ((textes[0].nbseg && i > *textes[0].nbseg + 1) || (textes[1].nbseg && j > *textes[1].nbseg + 1)) {
        writeLog(g, "Ancrage " + couple(i, j) + " au-dela de la fin des textes : il est ignore.");
        continue;
      }
      // A path may reach back before an extracted anchor, in each text only
      // as far as where the interval before started (the anchor before, or
      // the end of a kept link), and may not part the two sentences of
      // either anchor.
      assertdecalageancrage2(etat, d, etat.debut->status);
      const std::uint32_t i0 = etat.debut->seg1, j0 = etat.debut->seg2;
      etat.bornes.plancher1 = precedent.first;
      etat.bornes.plancher2 = precedent.second;
      etat.bornes.lieDebut = *etat.decalageancrage2 > 0 && (i0 > 0 || j0 > 0) && i > i0 && j > j0;
      etat.bornes.liePlancher = precedentLie && i0 > precedent.first && j0 > precedent.second;
      etat.fin = Fin{i, j};
      writeLog(g, "Alignement entre " + couple(etat.debut->seg1, etat.debut->seg2) + " et " + couple(i, j));
      if (!recherche.lancemeilleurchemin(i, j)) {
        fin.complete = false;
        break;
      }
      etat.fin.reset();
      precedent = Couple{i0, j0};
      precedentLie = etat.bornes.lieDebut;
      etat.debut = Debut{i, j, a.status};
      fin.i = i;
      fin.j = j;
      if (!lien) continue;
      // The link is a step of the path, and the next interval starts after
      // it like after a pre-alignment mark: no path reaches back into it.
      writeLog(g, "Lien conserve entre " + couple(i, j) + " et " + couple(i + 1, j + 1));
      if (!recherche.pasImpose(i, j)) {
        fin.complete = false;
        break;
      }
      etat.debut = Debut{i + 1, j + 1, "preal"};
      precedent = Couple{i + 1, j + 1};
      precedentLie = false;
      fin.i = i + 1;
      fin.j = j + 1;
    }
  }

  etat.fin.reset();
  etat.debut.reset();
  recherche.terminerMarche();
  etat.decalageancrage2.reset();
  etat.bornes = BornesIntervalle{};
  const CompteDist c = etat.comptedist.value_or(CompteDist{});
  etat.comptedist.reset();
  if (c.n > 0)
    majStatsReal(g, "MoyDistNonAl", c.somme / c.n);
  else
    writeLog(g, "L'alignement a echoue.");
  if (!ecrireChemin(g, etat.chemin)) writeLog(g, std::string(nomChemin) + " n'a pas pu etre ecrit.");
  etat.treechemin = false;
  return fin;
}

bool aligner(EtatFondation& g, const Textes& textes, const ParametresAlignement& p, EtatAlignement& etat,
             PoidsLexical* poids, ComptesSegments* comptes) {
  // "Normale.dat" is left as found: open when the caller had it open.
  const bool normaleOuverte = g.stores.isOpen(selRepNormale);
  if (!normaleOuverte) {
    if (!creerRepNormale(g)) return false;
    if (!db_opensafe(g, selRepNormale, nomRepNormale, Place::in_ems)) return false;
  }
  etat.treerepnormale = &g.stores.get(selRepNormale).openIndex(indexRepNormale);
  auto fermer = [&] {
    etat.decrochement.clear();
    etat.treerepnormale = nullptr;
    etat.treepreal = nullptr;
    db_ferme(g, kDbAncrage);
    if (!normaleOuverte) db_ferme(g, selRepNormale);
  };

  db_ferme(g, kDbAncrage);
  // Only read here: the store the anchors just wrote is taken as it stands.
  if (!ouvreEnLecture(g, kFichierAncrage, kDbAncrage)) {
    fermer();
    return false;
  }
  store::Store& ancrages = g.stores.get(kDbAncrage);
  etat.treepreal = ancrages.hasIndex(kIndexAncrage) ? &ancrages.openIndex(kIndexAncrage) : nullptr;
  etat.decrochement.clear();

  FinMarche marche;
  bool ok = false;
  {
    // The statistics read the segments' counts in the same pass.
    std::pair<LongueursSegments, ComptesSegments> lus;
    if (comptes) {
      lus = lireSegments(g, textes);
      *comptes = std::move(lus.second);
    } else {
      lus.first = lireLongueursSegments(g, textes);
    }
    RechercheIntervalle recherche(g, textes, p, etat, std::move(lus.first), poids);
    marche = maximisation(g, textes, p, etat, recherche);
  }
  ok = estimation(g, textes, p, etat);
  fermer();
  if (!ok) return false;
  // A walk that stopped short leaves its links written all the same.
  auto echec = [&] {
    if (etat.garderAlignement && g.stores.isOpen(selAlignement)) (void)saveFromEMS(g, nomAlignement, selAlignement);
    return false;
  };
  if (!marche.complete) {
    writeLog(g, "L'alignement s'est arrete apres l'ancrage " + couple(marche.i, marche.j) +
                    " : la fin des textes n'est pas alignee.");
    return echec();
  }
  if (textes[0].nbseg && textes[1].nbseg && (marche.i != *textes[0].nbseg + 1 || marche.j != *textes[1].nbseg + 1)) {
    writeLog(g, "Le dernier ancrage " + couple(marche.i, marche.j) + " n'est pas la fin des textes " +
                    couple(*textes[0].nbseg + 1, *textes[1].nbseg + 1) + " : la fin des textes n'est pas alignee.");
    return echec();
  }
  return true;
}

bool alignementDesPhrases(EtatFondation& g, const Textes& textes, const ParametresAlignement& p, PoidsLexical* poids,
                          NonAlignes* nonAlignes) {
  if (!g.stores.isOpen(selStats)) {
    writeLog(g, std::string(fichierStats) + " n'est pas ouvert : l'alignement ne peut pas etre fait.");
    return false;
  }
  EtatAlignement etat;
  etat.garderAlignement = true;
  ComptesSegments comptes;
  const bool aligne = aligner(g, textes, p, etat, poids, &comptes);
  if (nonAlignes) *nonAlignes = {etat.nonAlignes1, etat.nonAlignes2};
  if (!aligne) return false;
  if (!statistiquesDesLiens(g, textes, comptes)) return false;
  majresultatslog(g);
  g.stores.flush(selStats);
  return true;
}

}  // namespace brivel
