#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>

#include "foundation/keys.h"
#include "support/files.h"
#include "moteur_fixture.h"

namespace brivel {
namespace {

using test::MoteurTest;
using test::texteSynthetique;

std::string ligneBord(std::uint32_t i, std::uint32_t j, const cellchemin& c) {
  char buf[64];
  std::snprintf(buf, sizeof buf, " : T%u apres T%u %g", unsigned(c.b1), unsigned(c.b2), c.dist);
  return numinumj_Keyij(i, j) + buf;
}

// The search written as the plain recursion over the global state, with a
// map for the memo: the order of the records it stores and of its log lines
// is the order the engine must keep.
struct Reference {
  EtatFondation& g;
  const ParametresAlignement& prm;
  EtatAlignement& etat;
  const LongueursSegments& L;
  std::map<std::pair<std::uint32_t, std::uint32_t>, cellchemin> memo;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> ordre;
  std::vector<std::string> lignes;
  CompteDist compte;
  std::uint32_t d = 0;

  std::uint64_t car(int t, std::uint32_t n) { return L.segment(t, n).nbcar; }
  std::uint64_t lon(int t, std::uint32_t n) { return L.segment(t, n).longueur; }

  void stocker(std::uint32_t i, std::uint32_t j, cellchemin c) {
    memo.emplace(std::pair{i, j}, c);
    ordre.push_back({i, j});
  }

  cellchemin mc(std::uint32_t i, std::uint32_t j) {
    const auto& deb = *etat.debut;
    const auto& fin = *etat.fin;
    if (!diagonale(ParametresBande::depuis(prm.largeurdiag, prm.seuillargeur), deb.seg1, deb.seg2, fin.seg1, fin.seg2,
                   i, j))
      return kCelluleImpossible;
    if (std::int64_t(i) < std::int64_t(deb.seg1) - d) return kCelluleImpossible;
    if (std::int64_t(j) < std::int64_t(deb.seg2) - d) return kCelluleImpossible;
    if (auto it = memo.find({i, j}); it != memo.end()) return it->second;
    if (i == 1 && j == 1) return {1, 1, 0.0};
    if (i == 0 && j > 0) {
      const cellchemin p = mc(0, j - 1);
      const cellchemin r{4, p.b1, *incrementDistance(g, prm, etat, p.dist, 0, lon(2, j - 1), 0, car(2, j - 1), 4)};
      stocker(i, j, r);
      lignes.push_back(ligneBord(i, j, r));
      return r;
    }
    if (j == 0 && i > 0) {
      const cellchemin p = mc(i - 1, 0);
      const cellchemin r{5, p.b1, *incrementDistance(g, prm, etat, p.dist, lon(1, i - 1), 0, car(1, i - 1), 0, 5)};
      stocker(i, j, r);
      lignes.push_back(ligneBord(i, j, r));
      return r;
    }
    if (i > 0 && j > 0) {
      static constexpr int di[9] = {0, 1, 2, 1, 0, 1, 2, 3, 1};
      static constexpr int dj[9] = {0, 1, 1, 2, 1, 0, 2, 1, 3};
      cellchemin p[9];
      for (int t = 1; t <= 8; ++t) {
        std::uint32_t pi = i, pj = j;
        for (int k = 0; k < di[t]; ++k) pi = dec(pi);
        for (int k = 0; k < dj[t]; ++k) pj = dec(pj);
        p[t] = mc(pi, pj);
      }
      std::vector<Candidat> cands;
      for (int t = 1; t <= 8; ++t) {
        double cost = kImpossible;
        if (i >= std::uint32_t(di[t]) && j >= std::uint32_t(dj[t])) {
          std::uint64_t c1 = 0, l1 = 0, c2 = 0, l2 = 0;
          for (int k = 1; k <= di[t]; ++k) c1 += car(1, i - k), l1 += lon(1, i - k);
          for (int k = 1; k <= dj[t]; ++k) c2 += car(2, j - k), l2 += lon(2, j - k);
          cost = *incrementDistance(g, prm, etat, p[t].dist, l1, l2, c1, c2, t);
        }
        if (t == 1) {
          compte.n++;
          compte.somme = compte.somme + (p[1].dist == kImpossible ? 0.0 : cost - p[1].dist);
        }
        cands.push_back({std::uint8_t(t), p[t].b1, cost});
      }
      const Candidat m = distancemin(cands);
      const cellchemin r{m.a, m.b, m.cout};
      stocker(i, j, r);
      return r;
    }
    return kCelluleImpossible;
  }
};

class Recherche : public MoteurTest {
 protected:
  void preparer(std::uint32_t n1, std::uint32_t n2, unsigned graine = 1) {
    L = LongueursSegments(texteSynthetique(n1, graine), texteSynthetique(n2, graine + 100));
    debutMarche();
    ref.emplace(Reference{g, p, etat, L, {}, {}, {}, {}, 0});
    ref->stocker(0, 0, {0, 0, 0.0});
    moteur.emplace(g, p, etat, L);
  }
  // The same interval for the engine and the reference.
  void intervalleDeux(std::uint32_t i0, std::uint32_t j0, std::uint32_t i1, std::uint32_t j1,
                      const char* statut = "ok", std::int32_t d = 0) {
    intervalle(i0, j0, i1, j1, statut, d);
    ref->d = *etat.decalageancrage2;
  }
  std::vector<std::pair<std::uint32_t, std::uint32_t>> ordreMoteur() const {
    std::vector<std::pair<std::uint32_t, std::uint32_t>> v;
    etat.chemin.parcourir([&](std::uint32_t i, std::uint32_t j, const cellchemin&) { v.push_back({i, j}); });
    return v;
  }
  void memeTableQueLaReference() {
    ASSERT_EQ(ordreMoteur(), ref->ordre);
    for (const auto& [ij, c] : ref->memo) {
      const auto m = etat.chemin.trouver(ij.first, ij.second);
      ASSERT_TRUE(m);
      EXPECT_EQ(*m, c) << ij.first << "," << ij.second;
    }
    EXPECT_EQ(etat.comptedist->n, ref->compte.n);
    EXPECT_EQ(etat.comptedist->somme, ref->compte.somme);
  }
  std::vector<std::string> lignesDuJournal() {
    std::vector<std::string> v;
    std::istringstream in(journal());
    for (std::string l; std::getline(in, l);) v.push_back(l);
    return v;
  }

  LongueursSegments L;
  std::optional<Reference> ref;
  std::optional<RechercheFixe> moteur;
};

TEST_F(Recherche, FourByFourInterval) {
  preparer(3, 3);
  intervalleDeux(0, 0, 4, 4);
  // Row 0 first, as the edge case does: (0, 3) stores (0, 1), (0, 2), (0, 3).
  auto r03 = moteur->meilleurchemin(0, 3);
  ASSERT_TRUE(r03);
  EXPECT_EQ(r03->b1, 4);
  EXPECT_EQ(ordreMoteur(), (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{0, 0}, {0, 1}, {0, 2}, {0, 3}}));
  ref->mc(0, 3);
  EXPECT_EQ(lignesDuJournal(), ref->lignes);
  ASSERT_EQ(ref->lignes.size(), 3u);
  EXPECT_EQ(ref->lignes[0].substr(0, 25), "0000000000000001 : T4 apr");
  EXPECT_EQ(etat.chemin.trouver(0, 1)->b2, 0);  // after the origin's type 0
  EXPECT_EQ(etat.chemin.trouver(0, 2)->b2, 4);

  auto r = moteur->meilleurchemin(4, 4);
  ASSERT_TRUE(r);
  EXPECT_EQ(*r, ref->mc(4, 4));
  memeTableQueLaReference();
  EXPECT_EQ(lignesDuJournal(), ref->lignes);
  // Cell (1, 1) costs 0 and is never stored.
  EXPECT_FALSE(etat.chemin.trouver(1, 1));
  EXPECT_EQ(*moteur->meilleurchemin(1, 1), (cellchemin{1, 1, 0.0}));
  EXPECT_FALSE(etat.chemin.trouver(1, 1));
  // Row 0 and column 0 lines come in the order their cells were completed.
  std::vector<std::string> bords;
  etat.chemin.parcourir([&](std::uint32_t i, std::uint32_t j, const cellchemin& c) {
    if ((i == 0) != (j == 0)) bords.push_back(ligneBord(i, j, c));
  });
  EXPECT_EQ(lignesDuJournal(), bords);
}

TEST_F(Recherche, CellWithoutPossiblePathIsStoredImpossible) {
  preparer(8, 8);
  // After a "preal" anchor at (2, 2) that no interval reached, nothing can
  // start before it and the start cell itself has no path.
  intervalleDeux(2, 2, 6, 6, "preal", 3);
  EXPECT_EQ(*etat.decalageancrage2, 0u);
  auto r = moteur->meilleurchemin(2, 2);
  ASSERT_TRUE(r);
  EXPECT_EQ(*r, kCelluleImpossible);
  const auto c = etat.chemin.trouver(2, 2);
  ASSERT_TRUE(c);
  EXPECT_EQ(*c, kCelluleImpossible);
  EXPECT_EQ(*moteur->meilleurchemin(2, 2), kCelluleImpossible);
  // Impossibility spreads along every path of the interval.
  EXPECT_EQ(moteur->meilleurchemin(6, 6)->dist, kImpossible);
  EXPECT_EQ(*etat.chemin.trouver(6, 6), kCelluleImpossible);
  // Cells refused by the offset are not stored at all.
  EXPECT_FALSE(etat.chemin.trouver(1, 2));
  ref->mc(6, 6);
  memeTableQueLaReference();
}

TEST_F(Recherche, AgreesWithThePlainRecursionOverSeveralIntervals) {
  // Lengths in characters, then in tokens, then in characters with a cost
  // of its own for a step with an empty side.
  for (unsigned graine : {1u, 2u, 3u, 4u}) {
    p.longueurencar = graine == 3 ? 0 : 1;
    p.distancecotevide = graine == 4 ? std::optional<double>{1.5} : std::nullopt;
    SCOPED_TRACE(graine);
    const std::size_t dejaEcrites = lignesDuJournal().size();
    preparer(40, 44, graine);
    // Intervals as an anchor walk would give them, the later ones allowed to
    // reach back, the cells of each computed along its diagonal in stages.
    const std::uint32_t ancres[][2] = {{0, 0}, {9, 11}, {16, 15}, {28, 31}, {41, 45}};
    for (int k = 0; k + 1 < 5; ++k) {
      intervalleDeux(ancres[k][0], ancres[k][1], ancres[k + 1][0], ancres[k + 1][1], k == 2 ? "preal" : "ok", 3);
      for (std::uint32_t s = 1; s <= 2; ++s) {
        const std::uint32_t i = ancres[k][0] + s * (ancres[k + 1][0] - ancres[k][0]) / 3;
        const std::uint32_t j = ancres[k][1] + s * (ancres[k + 1][1] - ancres[k][1]) / 3;
        ASSERT_EQ(*moteur->meilleurchemin(i, j), ref->mc(i, j));
      }
      ASSERT_EQ(*moteur->meilleurchemin(ancres[k + 1][0], ancres[k + 1][1]),
                ref->mc(ancres[k + 1][0], ancres[k + 1][1]));
    }
    memeTableQueLaReference();
    const auto lignes = lignesDuJournal();
    EXPECT_EQ(std::vector<std::string>(lignes.begin() + static_cast<std::ptrdiff_t>(dejaEcrites), lignes.end()),
              ref->lignes);
    EXPECT_NE(etat.chemin.trouver(41, 45)->dist, kImpossible);
  }
}

TEST_F(Recherche, LongSentenceWithoutCounterpartStaysAloneShortOneMerges) {
  // The types of the best path over whole texts, from the first sentence on.
  auto chemin = [&](std::vector<std::uint32_t> car1, std::vector<std::uint32_t> car2) {
    auto texte = [](const std::vector<std::uint32_t>& car) {
      std::vector<LongueursSegments::Segment> v(car.size() + 2);
      for (std::size_t k = 0; k < car.size(); ++k) v[k + 1] = {car[k], car[k] / 6 + 1};
      return v;
    };
    L = LongueursSegments(texte(car1), texte(car2));
    debutMarche();
    moteur.emplace(g, p, etat, L);
    const auto n1 = static_cast<std::uint32_t>(car1.size() + 1), n2 = static_cast<std::uint32_t>(car2.size() + 1);
    intervalle(0, 0, n1, n2);
    EXPECT_NE(moteur->meilleurchemin(n1, n2)->dist, kImpossible);
    std::string types;
    for (std::uint32_t i = n1, j = n2; i > 1 || j > 1;) {
      const std::uint8_t t = etat.chemin.trouver(i, j)->b1;
      types.push_back(static_cast<char>('0' + t));
      i -= kDI[t];
      j -= kDJ[t];
    }
    std::reverse(types.begin(), types.end());
    return types;
  };
  struct Cas {
    const char* nom;
    std::vector<std::uint32_t> car1, car2;
    std::optional<double> cle;
    const char* types;  // 1: 1-1, 2: 2-1, 3: 1-2, 4: 0-1, 5: 1-0
  };
  const Cas cas[] = {
      // 400 characters that text 2 lacks: joined to a neighbour they leave a
      // mismatch that costs more than a sentence left alone.
      {"long, no key", {120, 400, 110}, {140, 130}, std::nullopt, "21"},
      {"long", {120, 400, 110}, {140, 130}, 2.0, "151"},
      {"long in text 2", {140, 130}, {120, 400, 110}, 2.0, "141"},
      // 15 characters change little when joined: they still are.
      {"short", {120, 15, 110}, {140, 150}, 2.0, "12"},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    p.distancecotevide = c.cle;
    EXPECT_EQ(chemin(c.car1, c.car2), c.types);
  }
}

TEST_F(Recherche, StoredCellOutsideTheNewBandReadsImpossible) {
  // A wide band for the 12 x 12 interval (width 0.3), a narrow one for the
  // 10 x 10 interval after it (width max(0.05, 1 / 18)).
  p.largeurdiag = std::vector<double>{3, 0.05, 0.3};
  p.seuillargeur = std::vector<double>{9, 10};
  preparer(20, 20);
  intervalleDeux(0, 0, 12, 12);
  ASSERT_TRUE(moteur->meilleurchemin(12, 12));
  const auto avant = etat.chemin.trouver(8, 9);
  ASSERT_TRUE(avant);
  ASSERT_NE(avant->dist, kImpossible);
  // Reaching back 3 segments from (10, 10): (8, 9) passes the offset but
  // lies off the new diagonal (d' = 0.1); (8, 8) lies on it.
  for (int tour = 0; tour < 3; ++tour) {
    intervalleDeux(10, 10, 20, 20, "ok", 3);
    EXPECT_EQ(*moteur->meilleurchemin(8, 9), kCelluleImpossible);
    EXPECT_EQ(*moteur->meilleurchemin(8, 8), *etat.chemin.trouver(8, 8));
    EXPECT_EQ(*etat.chemin.trouver(8, 9), *avant);  // the record is unchanged
    // Back in the first interval the cell reads as stored.
    intervalleDeux(0, 0, 12, 12);
    EXPECT_EQ(*moteur->meilleurchemin(8, 9), *avant);
  }
  // Marks coming round again are forgotten first.
  for (int k = 0; k < 70000; ++k) (void)etat.chemin.nouvelleMarque();
  intervalleDeux(10, 10, 20, 20, "ok", 3);
  EXPECT_EQ(*moteur->meilleurchemin(8, 9), kCelluleImpossible);
  ASSERT_TRUE(moteur->meilleurchemin(20, 20));
  intervalleDeux(0, 0, 12, 12);
  ref->mc(12, 12);
  intervalleDeux(10, 10, 20, 20, "ok", 3);
  ref->mc(20, 20);
  memeTableQueLaReference();
}

TEST_F(Recherche, NoStepStartsBeforeSegmentZero) {
  // A 2-2 step into (1, J) would start at segment -1 of text 1: cut at 0, it
  // would share the 1-2 step's predecessor and its side without characters,
  // and being likelier it would win there. The same for 3-1 against 2-1 at
  // I = 2, and the mirrors. Such steps are impossible.
  p.pt = std::vector<double>{0.5, 0.02, 0.02, 0.01, 0.01, 0.3, 0.3, 0.3};
  p.largeurdiag = std::vector<double>{3, 1, 1};  // the whole rectangle
  preparer(12, 12);
  intervalleDeux(0, 0, 13, 13);
  ASSERT_TRUE(moteur->meilleurchemin(13, 13));
  std::size_t vus = 0, longsPasLoin = 0;
  etat.chemin.parcourir([&](std::uint32_t i, std::uint32_t j, const cellchemin& c) {
    if (c.dist == kImpossible || i == 0 || j == 0) return;
    ++vus;
    if (i < 2) {
      EXPECT_TRUE(c.b1 != 2 && c.b1 != 6) << i << "," << j;
    }
    if (i < 3) {
      EXPECT_NE(c.b1, 7) << i << "," << j;
    }
    if (j < 2) {
      EXPECT_TRUE(c.b1 != 3 && c.b1 != 6) << i << "," << j;
    }
    if (j < 3) {
      EXPECT_NE(c.b1, 8) << i << "," << j;
    }
    if (i >= 3 && j >= 3 && c.b1 >= 6) ++longsPasLoin;
  });
  EXPECT_GT(vus, 100u);
  // Away from the edges the likelier long steps do win.
  EXPECT_GT(longsPasLoin, 10u);
  ref->mc(13, 13);
  memeTableQueLaReference();
}

// Every path of steps from the origin (cost 0) or from cell (1, 1) (cost 0,
// where a path may start afresh) through cells of the band, walked one by
// one: the least total cost of the paths ending in each cell.
std::map<std::pair<std::uint32_t, std::uint32_t>, double> moindresCouts(EtatFondation& g, const ParametresAlignement& p,
                                                                        EtatAlignement& etat,
                                                                        const LongueursSegments& L, std::uint32_t n,
                                                                        std::uint32_t m) {
  static constexpr int di[9] = {0, 1, 2, 1, 0, 1, 2, 3, 1};
  static constexpr int dj[9] = {0, 1, 1, 2, 1, 0, 2, 1, 3};
  const auto& deb = *etat.debut;
  const auto& fin = *etat.fin;
  auto dedans = [&](std::uint32_t i, std::uint32_t j) {
    return diagonale(ParametresBande::depuis(p.largeurdiag, p.seuillargeur), deb.seg1, deb.seg2, fin.seg1, fin.seg2, i,
                     j) &&
           i >= deb.seg1 && j >= deb.seg2;
  };
  std::map<std::pair<std::uint32_t, std::uint32_t>, double> meilleurs;
  std::function<void(std::uint32_t, std::uint32_t, double)> marcher = [&](std::uint32_t i, std::uint32_t j,
                                                                          double cout) {
    auto [it, neuf] = meilleurs.emplace(std::pair{i, j}, cout);
    if (!neuf && cout != kImpossible && (it->second == kImpossible || cout < it->second)) it->second = cout;
    for (int t = 1; t <= 8; ++t) {
      const std::uint32_t ni = i + di[t], nj = j + dj[t];
      if (ni > n || nj > m || !dedans(ni, nj) || (ni == 1 && nj == 1)) continue;
      // A cell of row 0 is entered only by 0-1, of column 0 only by 1-0.
      if ((ni == 0 && t != 4) || (nj == 0 && t != 5)) continue;
      std::uint64_t c1 = 0, l1 = 0, c2 = 0, l2 = 0;
      for (int k = 0; k < di[t]; ++k) c1 += L.segment(1, i + k).nbcar, l1 += L.segment(1, i + k).longueur;
      for (int k = 0; k < dj[t]; ++k) c2 += L.segment(2, j + k).nbcar, l2 += L.segment(2, j + k).longueur;
      marcher(ni, nj, *incrementDistance(g, p, etat, cout, l1, l2, c1, c2, t));
    }
  };
  if (dedans(0, 0)) marcher(0, 0, 0.0);
  if (dedans(1, 1)) marcher(1, 1, 0.0);
  return meilleurs;
}

double coutDe(const std::map<std::pair<std::uint32_t, std::uint32_t>, double>& m, std::uint32_t i, std::uint32_t j) {
  auto it = m.find({i, j});
  return it == m.end() ? kImpossible : it->second;
}

TEST_F(Recherche, FindsTheLeastCostOfAllPaths) {
  int possibles = 0;
  for (std::uint32_t n = 2; n <= 6; ++n)
    for (std::uint32_t m = 2; m <= 6; ++m)
      for (unsigned graine : {5u, 6u}) {
        SCOPED_TRACE(std::to_string(n) + "x" + std::to_string(m) + " seed " + std::to_string(graine));
        preparer(n, m, graine);
        intervalleDeux(0, 0, n, m);
        const auto couts = moindresCouts(g, p, etat, L, n, m);
        for (std::uint32_t i = 0; i <= n; ++i)
          for (std::uint32_t j = 0; j <= m; ++j) {
            if (i == 0 && j == 0) continue;
            const auto r = moteur->meilleurchemin(i, j);
            ASSERT_TRUE(r);
            ASSERT_EQ(r->dist, coutDe(couts, i, j)) << "cell " << i << "," << j;
            possibles += r->dist != kImpossible;
          }
      }
  EXPECT_GT(possibles, 300);
}

TEST_F(Recherche, NarrowBandLeavesCellsImpossible) {
  p.largeurdiag = std::vector<double>{0.0, 0.1, 0.1};
  p.seuillargeur = std::vector<double>{2, 4};
  preparer(6, 6, 9);
  intervalleDeux(0, 0, 6, 6);
  const auto couts = moindresCouts(g, p, etat, L, 6, 6);
  for (std::uint32_t i = 0; i <= 6; ++i)
    for (std::uint32_t j = 0; j <= 6; ++j) {
      if (i == 0 && j == 0) continue;
      ASSERT_EQ(moteur->meilleurchemin(i, j)->dist, coutDe(couts, i, j)) << i << "," << j;
    }
  EXPECT_EQ(moteur->meilleurchemin(6, 0)->dist, kImpossible);
  EXPECT_NE(moteur->meilleurchemin(6, 6)->dist, kImpossible);
}

TEST_F(Recherche, LongIntervalInOneCallNeedsNoDeepRecursion) {
  // Seven hundred segments asked for at once, without the staged search.
  preparer(700, 700, 11);
  intervalleDeux(0, 0, 701, 701);
  auto r = moteur->meilleurchemin(701, 701);
  ASSERT_TRUE(r);
  EXPECT_NE(r->dist, kImpossible);
  EXPECT_GT(etat.chemin.taille(), 700u * 100u);
}

TEST_F(Recherche, MissingIntervalOrCoefficients) {
  preparer(4, 4);
  EXPECT_FALSE(moteur->meilleurchemin(3, 3));  // no debut / fin yet
  intervalleDeux(0, 0, 4, 4);
  p.coeffdistaligne.reset();
  moteur.emplace(g, p, etat, L);
  // A row-0 cell cannot be completed: the call fails; a general cell that
  // needs one is impossible and not stored.
  EXPECT_FALSE(moteur->meilleurchemin(0, 2));
  auto r = moteur->meilleurchemin(3, 3);
  ASSERT_TRUE(r);
  EXPECT_EQ(*r, kCelluleImpossible);
  EXPECT_FALSE(etat.chemin.trouver(3, 3));
  EXPECT_EQ(etat.chemin.taille(), 1u);  // the origin alone
}

TEST_F(Recherche, StoreFormatRoundTrip) {
  preparer(20, 22);
  intervalleDeux(0, 0, 21, 23);
  ASSERT_TRUE(moteur->meilleurchemin(21, 23));
  etat.chemin.stocker(21, 23, {0, 0, 1.5});  // a second record for a cell
  g.path = "./";
  ASSERT_TRUE(ecrireChemin(g, etat.chemin));
  // The file written in one pass is the one a store given the table leaves.
  ASSERT_TRUE(cree(g, "parstore.dat", "parstore", Place::in_file));
  etat.chemin.ecrire(g.stores.get("parstore"));
  db_ferme(g, "parstore");
  EXPECT_TRUE(test::readFile(nomChemin) == test::readFile("parstore.dat"));

  ASSERT_TRUE(ouvreInFile(g, nomChemin, selChemin));
  store::Store& s = g.stores.get(selChemin);
  store::Index& index = s.openIndex(indexChemin);
  EXPECT_EQ(index.keyLength(), 16);
  EXPECT_EQ(index.size(), etat.chemin.taille());
  // The chain in the order stored, each record under its cell's key.
  std::vector<std::pair<std::string, cellchemin>> attendus;
  etat.chemin.parcourir([&](std::uint32_t i, std::uint32_t j, const cellchemin& c) {
    attendus.push_back({numinumj_Keyij(i, j), c});
  });
  std::size_t k = 0;
  for (auto r = s.first(""); r; r = s.next(*r), ++k) {
    ASSERT_LT(k, attendus.size());
    EXPECT_EQ(s.read<cellchemin>(*r), attendus[k].second);
    EXPECT_TRUE(index.search(attendus[k].first, *r));
  }
  EXPECT_EQ(k, attendus.size());
  EXPECT_EQ(store::termToText(s.encoded(*s.first(""))).substr(0, 6), "che(0,");
  // The last key is the end cell; its first record is the search's.
  auto last = index.last();
  ASSERT_TRUE(last);
  EXPECT_EQ(index.current()->first, "0000002100000023");
  EXPECT_EQ(s.read<cellchemin>(*index.search("0000002100000023")), *moteur->meilleurchemin(21, 23));
  EXPECT_NE(moteur->meilleurchemin(21, 23)->dist, 1.5);

  TableChemin relue;
  relue.stocker(3, 3, {1, 1, 2.0});  // replaced by the file's content
  relue.charger(s);
  EXPECT_EQ(relue.taille(), etat.chemin.taille());
  EXPECT_EQ(relue.dernier(), (std::pair<std::uint32_t, std::uint32_t>{21, 23}));
  EXPECT_EQ(*relue.trouver(21, 23), *etat.chemin.trouver(21, 23));
  std::vector<std::pair<std::string, cellchemin>> relus;
  relue.parcourir([&](std::uint32_t i, std::uint32_t j, const cellchemin& c) {
    relus.push_back({numinumj_Keyij(i, j), c});
  });
  EXPECT_EQ(relus.size(), attendus.size());
  for (std::size_t n = 0; n < relus.size() && n < attendus.size(); ++n) {
    EXPECT_EQ(relus[n].first, attendus[n].first);
    EXPECT_EQ(relus[n].second, attendus[n].second);
  }
  db_ferme(g, selChemin);

  TableChemin parFichier;
  ASSERT_TRUE(chargerChemin(g, parFichier));
  EXPECT_EQ(parFichier.taille(), etat.chemin.taille());
  std::remove(std::string(nomChemin).c_str());
  EXPECT_FALSE(chargerChemin(g, parFichier));
  EXPECT_NE(journal().find("_Chemin.dat n'existe pas !"), std::string::npos);
}

}  // namespace
}  // namespace brivel
