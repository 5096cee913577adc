#include "cognates/prealignement.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <limits>
#include <set>
#include <string>

#include "anchors/ancrages.h"
#include "config/stats.h"
#include "document/stores.h"
#include "document/texte.h"
#include "foundation/cellal.h"
#include "foundation/keys.h"
#include "foundation/log.h"
#include "foundation/platform.h"
#include "foundation/wrappers.h"

namespace brivel {

namespace {

// Parameters of the stage as the default parameter store gives them, for a
// run whose store lacks them.
constexpr std::int32_t kSeuilCoteRect = 10;
constexpr std::int32_t kLargeurBalayage = 200;
constexpr std::int32_t kExtensionRect = 4;

constexpr std::uint32_t kAbsente = std::numeric_limits<std::uint32_t>::max();

std::string texteG(double x) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", x);
  return buf;
}

// round(x) = floor(x + 0.5) of a score, as a count: scores are not negative,
// and one past the 32 bits of a count is no score a pair of segments reaches.
std::uint32_t arrondiScore(double s) {
  const double r = std::floor(s + 0.5);
  if (!(r > 0.0)) return 0;
  if (r >= 4294967295.0) return kAbsente - 1;
  return static_cast<std::uint32_t>(r);
}

// A segment as the cells read it.
struct Segment {
  bool present = false;
  listetoken tokens;
  std::uint32_t longueur = 0;
};

Segment lireSegment(EtatFondation& g, const Texte& t, std::uint32_t num) {
  Segment s;
  if (t.treesegnum == nullptr) return s;
  const auto r = chercheSegmentNum(*t.treesegnum, num);
  if (!r) return s;
  cellsegment seg = g.stores.get(t.dbsegment).read<cellsegment>(*r);
  s.present = true;
  s.tokens = std::move(seg.tokens);
  s.longueur = seg.length;
  return s;
}

bool segmentExiste(const Texte& t, std::uint32_t num) {
  return t.treesegnum != nullptr && chercheSegmentNum(*t.treesegnum, num).has_value();
}

// The best cross line of a line and its link; 0 when the strongest link is
// shared or is 0.0.
struct Maximum {
  std::uint32_t meilleure = 0;
  double lien = 0.0;
};

// The work of one rectangle: the scores of the scanned cells, the totals of
// rows and columns, the maxima of both link passes. Rows are I0 .. FI - 1,
// columns the band's reach, J0 - ExtensionRect .. FJ - 1 + ExtensionRect
// (never below 1).
class Rectangle {
 public:
  Rectangle(EtatFondation& g, const Textes& textes, const ParametresAlignement& p, EtatPrealignCognats& etat,
            const ScoreCognats& score, std::uint32_t i0, std::uint32_t j0, std::uint32_t fi, std::uint32_t fj)
      : g_(g), textes_(textes), p_(p), etat_(etat), score_(score), i0_(i0), j0_(j0), fi_(fi), fj_(fj) {
    const std::int64_t e = std::max<std::int64_t>(p.extensionrect.value_or(kExtensionRect), 0);
    colBase_ = std::max<std::int64_t>(1, std::int64_t{j0} - e);
    colFin_ = std::int64_t{fj} - 1 + e;
    const std::size_t nLignes = fi > i0 ? fi - i0 : 0;
    const std::size_t nCols = colFin_ >= colBase_ ? static_cast<std::size_t>(colFin_ - colBase_ + 1) : 0;
    lignes_.resize(nLignes);
    totI_.assign(nLignes, kAbsente);
    totJ_.assign(nCols, kAbsente);
    segs1_.resize(nLignes);
    segs2_.resize(nCols);
    lus1_.assign(nLignes, false);
    lus2_.assign(nCols, false);
  }

  void balayer() {
    const double l = p_.largeurbalayage.value_or(kLargeurBalayage);
    const std::int64_t e = p_.extensionrect.value_or(kExtensionRect);
    const std::int64_t hauteur = std::int64_t{fi_} - i0_;
    const std::int64_t largeur = std::int64_t{fj_} - 1 - j0_;
    for (std::uint32_t i = fi_; i-- > i0_;) {
      const double d = static_cast<double>(j0_) +
                       static_cast<double>((std::int64_t{i} - i0_) * largeur) / static_cast<double>(hauteur);
      const auto haut = static_cast<std::int64_t>(std::floor(d + l / 2 + 0.5));
      const auto bas = static_cast<std::int64_t>(std::floor(d - l / 2 + 0.5));
      const std::int64_t sup = std::min<std::int64_t>(haut, std::int64_t{fj_} - 1) + e;
      const std::int64_t inf = std::max<std::int64_t>(std::max<std::int64_t>(bas, j0_) - e, 1);
      Ligne& ligne = lignes_[i - i0_];
      if (sup < inf) continue;
      ligne.premiere = inf;
      ligne.comptes.assign(static_cast<std::size_t>(sup - inf + 1), kAbsente);
      for (std::int64_t j = sup; j >= inf; --j) searchngrams(i, j);
    }
  }

  // The maxima of both link passes, rows against columns and columns
  // against rows. A pass goes down from the last line and ends at the first
  // line without a total, which keeps the maximum (0, 0.0); the lines below
  // it get none. The maximum of a line does not depend on the order its
  // cells are visited in, so both passes are made in one sweep over the
  // scored cells (a scored cell always has both totals).
  void liens() {
    std::int64_t basI = std::int64_t{i0_} - 1, basJ = std::int64_t{j0_} - 1;
    for (std::uint32_t i = fi_; i-- > i0_;)
      if (totI_[i - i0_] == kAbsente) {
        basI = i;
        break;
      }
    for (std::uint32_t j = fj_; j-- > j0_;)
      if (totalJ(j) == kAbsente) {
        basJ = j;
        break;
      }
    maxI_.assign(lignes_.size(), std::nullopt);
    maxJ_.assign(fj_ > j0_ ? fj_ - j0_ : 0, std::nullopt);
    for (std::int64_t i = basI; i < fi_; ++i)
      if (i >= i0_) maxI_[static_cast<std::size_t>(i - i0_)] = Maximum{};
    for (std::int64_t j = basJ; j < fj_; ++j)
      if (j >= j0_) maxJ_[static_cast<std::size_t>(j - j0_)] = Maximum{};
    for (std::uint32_t i = i0_; i < fi_; ++i) {
      const Ligne& l = lignes_[i - i0_];
      const std::uint32_t mx = totI_[i - i0_];
      for (std::size_t k = 0; k < l.comptes.size(); ++k) {
        const std::int64_t j = l.premiere + static_cast<std::int64_t>(k);
        const std::uint32_t n = l.comptes[k];
        if (n == kAbsente || j < j0_ || j >= fj_) continue;
        const double lien = calclien(n, mx, totalJ(j), nbtot_);
        if (i > basI) majlienmax(*maxI_[i - i0_], static_cast<std::uint32_t>(j), lien);
        if (j > basJ) majlienmax(*maxJ_[static_cast<std::size_t>(j - j0_)], i, lien);
      }
    }
  }

  // The cells that are the unique strongest of their row and column, taken
  // by increasing column at a plausible step from the one before.
  void selection() {
    const double n1 = textes_[0].nbseg.value_or(0), n2 = textes_[1].nbseg.value_or(0);
    std::int64_t li = std::int64_t{i0_} - 1, lj = std::int64_t{j0_} - 1;
    for (std::uint32_t j = j0_; j < fj_; ++j) {
      const std::optional<Maximum>& mj = maxJ_[j - j0_];
      if (!mj) continue;
      const std::uint32_t i = mj->meilleure;
      if (i < i0_ || i >= fi_) continue;
      const std::optional<Maximum>& mi = maxI_[i - i0_];
      if (!mi || mi->meilleure != j) continue;
      if (!(i > li && j > lj)) continue;
      const double attendu = static_cast<double>(std::int64_t{i} - li) * n2 / n1;
      const double observe = static_cast<double>(std::int64_t{j} - lj);
      const double mn = std::min(attendu, observe), mx = std::max(attendu, observe);
      if (!selectionne(mx / mn, mn)) continue;
      li = i;
      lj = j;
      inserer(g_, etat_, i, j);
    }
  }

  // Appends the anchor (i, j) to the new store unless its row has one.
  static void inserer(EtatFondation& g, EtatPrealignCognats& etat, std::uint32_t i, std::uint32_t j,
                      std::string_view statut = kStatutOk) {
    const std::string cle = num_key(i, kLongueurCleAncrage);
    if (etat.treealcognat1->search(cle)) return;
    const store::Ref r = g.stores.get(kDbAncrageCognat)
                             .insertEnd("", cellal{0, store::Ref{}, store::Ref{}, {i, 1}, {j}, std::string(statut)});
    etat.treealcognat1->insert(cle, r);
    ++etat.ancragescognatstot;
  }

 private:
  struct Ligne {
    std::int64_t premiere = 0;           // the first column scanned
    std::vector<std::uint32_t> comptes;  // by column from `premiere`; kAbsente: no score
  };

  std::uint32_t cellule(std::uint32_t i, std::uint32_t j) const {
    const Ligne& l = lignes_[i - i0_];
    const std::int64_t k = std::int64_t{j} - l.premiere;
    if (k < 0 || k >= static_cast<std::int64_t>(l.comptes.size())) return kAbsente;
    return l.comptes[static_cast<std::size_t>(k)];
  }
  std::uint32_t totalJ(std::int64_t j) const {
    const std::int64_t k = j - colBase_;
    if (k < 0 || k >= static_cast<std::int64_t>(totJ_.size())) return kAbsente;
    return totJ_[static_cast<std::size_t>(k)];
  }

  const Segment& segment1(std::uint32_t i) {
    const std::size_t k = i - i0_;
    if (!lus1_[k]) {
      segs1_[k] = lireSegment(g_, textes_[0], i);
      lus1_[k] = true;
    }
    return segs1_[k];
  }
  const Segment& segment2(std::int64_t j) {
    const auto k = static_cast<std::size_t>(j - colBase_);
    if (!lus2_[k]) {
      segs2_[k] = lireSegment(g_, textes_[1], static_cast<std::uint32_t>(j));
      lus2_[k] = true;
    }
    return segs2_[k];
  }

  // Scores the cell (i, j) by its cognates and adds the score to the totals;
  // a cell one of whose segments does not exist (past the end of a text) is
  // left without a score.
  void searchngrams(std::uint32_t i, std::int64_t j) {
    const Segment& s1 = segment1(i);
    const Segment& s2 = segment2(j);
    if (!s1.present || !s2.present) return;
    const std::uint32_t r = arrondiScore(score_(s1.tokens, s1.longueur, s2.tokens, s2.longueur));
    Ligne& l = lignes_[i - i0_];
    l.comptes[static_cast<std::size_t>(j - l.premiere)] = r;
    ++etat_.cellules;
    etat_.nbcomparaisons += std::uint64_t{s1.longueur} * s2.longueur;
    etat_.nbcognatstot += r;
    nbtot_ += r;
    ajouter(totI_[i - i0_], r);
    ajouter(totJ_[static_cast<std::size_t>(j - colBase_)], r);
  }
  static void ajouter(std::uint32_t& total, std::uint32_t r) {
    const std::uint64_t t = (total == kAbsente ? 0 : std::uint64_t{total}) + r;
    total = static_cast<std::uint32_t>(std::min<std::uint64_t>(t, kAbsente - 1));
  }

  static void majlienmax(Maximum& m, std::uint32_t y, double lien) {
    if (lien > m.lien)
      m = {y, lien};
    else if (lien == m.lien)
      m = {0, lien};
  }

  EtatFondation& g_;
  const Textes& textes_;
  const ParametresAlignement& p_;
  EtatPrealignCognats& etat_;
  const ScoreCognats& score_;
  std::uint32_t i0_, j0_, fi_, fj_;
  std::int64_t colBase_ = 1, colFin_ = 0;
  std::vector<Ligne> lignes_;
  std::vector<std::uint32_t> totI_, totJ_;
  std::uint64_t nbtot_ = 0;
  std::vector<std::optional<Maximum>> maxI_, maxJ_;
  std::vector<Segment> segs1_, segs2_;
  std::vector<bool> lus1_, lus2_;
};

// An anchor of the old store: its corner, its status, and whether it is one
// the user gave (a pre-alignment mark, a link of the anchor file, any anchor
// of an anchor store given whole): those are corners wherever they stand.
struct AncienAncrage {
  std::uint32_t i = 0, j = 0;
  std::string statut;
  bool impose = false;
};

std::vector<AncienAncrage> lireAnciens(EtatFondation& g, store::Index& index1, bool toutImposer) {
  const store::Store& s = g.stores.get(kDbAncrageTrans);
  std::set<std::pair<std::uint32_t, std::uint32_t>> liens;
  for (auto r = s.first(kChaineLiensConserves); r; r = s.next(*r)) {
    const cellal l = s.read<cellal>(*r);
    if (!l.segs1.empty() && !l.segs2.empty()) liens.emplace(l.segs1[0], l.segs2[0]);
  }
  std::vector<AncienAncrage> out;
  out.reserve(index1.size());
  for (auto r = index1.first(); r; r = index1.next()) {
    cellal a = s.read<cellal>(*r);
    // An anchor without both sides cannot be a corner.
    if (a.segs1.empty() || a.segs2.empty()) {
      out.push_back({0, 0, std::string(kStatutConflit), false});
      continue;
    }
    const std::uint32_t i = a.segs1[0], j = a.segs2[0];
    const bool impose = toutImposer || a.status == kStatutPreal || liens.count({i, j}) > 0;
    out.push_back({i, j, std::move(a.status), impose});
  }
  return out;
}

// The upper corner of the next rectangle from position p of the old anchors:
// the next anchor the user gave, else the first usable anchor more than
// `seuil` segments beyond (i0, j0) on both sides, else the last anchor when
// it lies beyond (i0, j0) on both sides. No corner passes an anchor the user
// gave on either side. Its position comes with it.
struct Coin {
  std::uint32_t fi, fj;
  std::size_t position;
  bool impose;
};
std::optional<Coin> get_nextfifj(const std::vector<AncienAncrage>& anciens,
                                 const std::vector<std::uint32_t>& jImposeApres, std::size_t p, std::uint32_t i0,
                                 std::uint32_t j0, std::int64_t seuil) {
  for (std::size_t q = p; q < anciens.size(); ++q) {
    const AncienAncrage& a = anciens[q];
    // Past the next anchor the user gave on the side of text 2: it would be
    // left on the wrong side of this corner.
    if (a.j >= jImposeApres[q]) continue;
    // One the user gave may stand on the first row or column of the
    // rectangle (the first segments of both texts, say): an empty rectangle
    // leads to it.
    if (a.impose) {
      if (a.i >= i0 && a.j >= j0) return Coin{a.i, a.j, q, true};
      continue;
    }
    if (!ancrageok(a.statut)) continue;
    const std::int64_t di = std::int64_t{a.i} - i0, dj = std::int64_t{a.j} - j0;
    if (di > seuil && dj > seuil && di > 0 && dj > 0) return Coin{a.i, a.j, q, false};
  }
  if (anciens.empty()) return std::nullopt;
  const AncienAncrage& dernier = anciens.back();
  if (dernier.i > i0 && dernier.j > j0) return Coin{dernier.i, dernier.j, anciens.size() - 1, false};
  return std::nullopt;
}

// For each position, the smallest text-2 segment of the anchors the user
// gave after it (none: past every segment).
std::vector<std::uint32_t> jImposesApres(const std::vector<AncienAncrage>& anciens) {
  std::vector<std::uint32_t> out(anciens.size(), kAbsente);
  std::uint32_t m = kAbsente;
  for (std::size_t q = anciens.size(); q-- > 0;) {
    out[q] = m;
    if (anciens[q].impose) m = std::min(m, anciens[q].j);
  }
  return out;
}

bool deplacer(const std::string& de, const std::string& vers) {
  std::error_code ec;
  std::filesystem::rename(de, vers, ec);
  return !ec;
}

}  // namespace

double sommeindco(const std::vector<cellindco>& liste) {
  double s = 0.0;
  for (const cellindco& c : liste) s += c.poids;
  return s;
}

double calclien(std::uint32_t n, std::uint32_t mx, std::uint32_t my, std::uint64_t t) {
  const std::uint64_t p = std::uint64_t{mx} * my;
  if (p == 0 || t == 0) return 0.0;
  const double ecart = static_cast<double>(n) - static_cast<double>(p) / static_cast<double>(t);
  return ecart * ecart / static_cast<double>(p);
}

bool selectionne(double ratio, double mn) {
  if (mn == 1.0 && ratio < 4.0) return true;
  if (mn < 5.0) return ratio < 2.5;
  if (mn < 10.0) return ratio < 2.0;
  // The double just above 1.7, so that a ratio of exactly 1.7 (17 / 10) passes.
  if (mn < 20.0) return ratio < std::nextafter(1.7, 2.0);
  if (mn < 50.0) return ratio < 1.5;
  return ratio < 1.3;
}

void majancragescognats(EtatFondation& g, const Textes& textes, EtatPrealignCognats& etat, std::uint32_t i,
                        std::uint32_t j, std::string_view statut) {
  if (etat.treealcognat1->search(num_key(i, kLongueurCleAncrage))) return;
  if (!segmentExiste(textes[0], i) || !segmentExiste(textes[1], j)) return;
  Rectangle::inserer(g, etat, i, j, statut);
}

void prealigneRect(EtatFondation& g, const Textes& textes, const ParametresAlignement& p, EtatPrealignCognats& etat,
                   const ScoreCognats& score, std::uint32_t i0, std::uint32_t j0, std::uint32_t fi, std::uint32_t fj) {
  if (fi <= i0 || fj <= j0) return;
  Rectangle r(g, textes, p, etat, score, i0, j0, fi, fj);
  r.balayer();
  r.liens();
  r.selection();
}

ResultatPrealignCognats prealigneCognats2(EtatFondation& g, const Textes& textes, const ParametresAlignement& p,
                                          const ScoreCognats& score, bool toutImposer) {
  ResultatPrealignCognats res;
  writeLog(g, "Etape 5 : calcul des matrice de densite de cognat.");
  const auto ancrage = nomComplet(g, kFichierAncrage);
  const auto trans = nomComplet(g, kFichierAncrageTrans);
  const Texte &t1 = textes[0], &t2 = textes[1];
  if (!ancrage || !trans || !t1.nbseg || !t2.nbseg || !t1.treesegnum || !t2.treesegnum) {
    writeLog(g, "Matrice de densite de cognats : pas de textes ouverts, ancrages inchanges.");
    return res;
  }
  if (!platform::fileExists(*ancrage)) {
    writeLog(g, std::string(kFichierAncrage) + " n'existe pas ! Ancrages inchanges.");
    return res;
  }

  EtatPrealignCognats etat;
  if (!cree(g, kFichierPoidsCognats, kDbPoidsCognats, Place::in_file)) return res;
  etat.treepoidscognats = &g.stores.get(kDbPoidsCognats).createIndex("Index", 16, 2);
  auto fermerPoids = [&] {
    etat.treepoidscognats = nullptr;
    db_ferme(g, kDbPoidsCognats);
  };

  // The old store moves aside; every road from here on either saves the new
  // one or moves the old one back.
  deleteIfExist(*trans);
  if (!deplacer(*ancrage, *trans)) {
    writeLog(g, std::string(kFichierAncrage) + " ne peut etre deplace ! Ancrages inchanges.");
    fermerPoids();
    return res;
  }
  bool ancienOuvert = false, nouveauOuvert = false;
  auto rejeter = [&] {
    if (ancienOuvert) closeInEMS(g, kFichierAncrageTrans, kDbAncrageTrans);
    if (nouveauOuvert) closeInEMS(g, kFichierAncrage, kDbAncrageCognat);
    if (etat.treepoidscognats) fermerPoids();
    deleteIfExist(*ancrage);
    if (!deplacer(*trans, *ancrage))
      writeLog(g, std::string(kFichierAncrageTrans) + " ne peut etre remis en place sous le nom " +
                      std::string(kFichierAncrage) + " !");
    res.accepte = false;
    return res;
  };

  try {
    if (!copyInEMS(g, kFichierAncrageTrans, kDbAncrageTrans)) return rejeter();
    ancienOuvert = true;
    store::Store& ancien = g.stores.get(kDbAncrageTrans);
    if (!ancien.hasIndex("index1")) return rejeter();
    etat.treealtrans1 = &ancien.openIndex("index1");
    const std::vector<AncienAncrage> anciens = lireAnciens(g, *etat.treealtrans1, toutImposer);
    const std::vector<std::uint32_t> jImposeApres = jImposesApres(anciens);

    if (!cree(g, kFichierAncrage, kDbAncrageCognat, Place::in_ems)) return rejeter();
    nouveauOuvert = true;
    store::Store& nouveau = g.stores.get(kDbAncrageCognat);
    etat.treealcognat1 = &nouveau.createIndex("index1", kLongueurCleAncrage, kNoeudAncrage);
    etat.treealcognat2 = &nouveau.createIndex("index2", kLongueurCleAncrage, kNoeudAncrage);
    // The links of the user's anchor file are steps the alignment must take:
    // they go on with the store.
    for (auto l = ancien.first(kChaineLiensConserves); l; l = ancien.next(*l))
      nouveau.insertEnd(kChaineLiensConserves, ancien.read<cellal>(*l));

    const std::int64_t seuil = p.seuilcoterect.value_or(kSeuilCoteRect);
    std::uint32_t i0 = 1, j0 = 1;
    majancragescognats(g, textes, etat, 0, 0);
    for (std::size_t k = 0; k < anciens.size();) {
      const auto coin = get_nextfifj(anciens, jImposeApres, k, i0, j0, seuil);
      if (!coin) break;
      platform::TextWriter& log = g.io.writer(kLogSymbol);
      log.line("Matrice de densite de cognats : calcul de (" + std::to_string(i0) + "," + std::to_string(j0) +
               ") a (" + std::to_string(coin->fi) + "," + std::to_string(coin->fj) + ")");
      prealigneRect(g, textes, p, etat, score, i0, j0, coin->fi, coin->fj);
      // A pre-alignment mark stays one, so that the alignment keeps it
      // exactly; the end marks are plain anchors like the others.
      const bool marque = coin->impose && anciens[coin->position].statut == kStatutPreal &&
                          coin->position + 1 < anciens.size();
      majancragescognats(g, textes, etat, coin->fi, coin->fj, marque ? kStatutPreal : kStatutOk);
      k = coin->position + 1;
      i0 = coin->fi;
      j0 = coin->fj;
    }

    fermerPoids();
    closeInEMS(g, kFichierAncrageTrans, kDbAncrageTrans);
    ancienOuvert = false;
    res.cellules = etat.cellules;
    res.comparaisons = etat.nbcomparaisons;
    res.cognats = etat.nbcognatstot;
    res.ancrages = etat.ancragescognatstot;
    res.rappel = static_cast<double>(etat.ancragescognatstot) / static_cast<double>(*t1.nbseg);
    // Nothing compared (no cell had both segments): no density to speak of.
    res.densite = etat.nbcomparaisons == 0 ? 0.0
                                           : static_cast<double>(etat.nbcognatstot) /
                                                 static_cast<double>(etat.nbcomparaisons);
    if (!chainerBinomes(g, kDbAncrageCognat, *etat.treealcognat1, *etat.treealcognat2)) return rejeter();
    if (res.rappel > p.rappelmaximumancrages.value_or(0.0)) return rejeter();
    nouveau.insertEnd(kChaineNbbin, etat.ancragescognatstot);
    if (!saveFromEMS(g, kFichierAncrage, kDbAncrageCognat)) return rejeter();
    nouveauOuvert = false;
    // The lines and statistics only once the new store is in place, so that
    // they never describe a store that was put back.
    platform::TextWriter& ecran = g.io.screen();
    ecran.line("Densite de cognats : " + std::to_string(etat.nbcognatstot) + "/" +
               std::to_string(etat.nbcomparaisons) + " = " + texteG(res.densite));
    ecran.line("Rappel a l'issue du filtrage des matrices de cognations : " + texteG(res.rappel));
    if (g.stores.isOpen(selStats)) {
      majStatsReal(g, "DensiteCognats", res.densite);
      majStatsReal(g, "RappelCognats", res.rappel);
      majStatsInt(g, "NbPreal", etat.ancragescognatstot);
      g.stores.flush(selStats);
    }
    res.accepte = true;
    return res;
  } catch (const std::exception& e) {
    writeLog(g, std::string("Matrice de densite de cognats interrompue : ") + e.what() + ". Ancrages inchanges.");
    return rejeter();
  }
}

}  // namespace brivel
