// The variable-step best-path search.

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <tuple>

#include "foundation/keys.h"
#include "moteur_fixture.h"

namespace brivel {
namespace {

using test::MoteurTest;
using test::texteSynthetique;

// A step as the lexical weight was asked for it: its key and its lengths.
using Demande = std::tuple<std::string, std::uint32_t, std::uint32_t>;

// A lexical weight that records what it is asked and answers with `f`.
struct PoidsEnregistre : PoidsLexical {
  PoidsEnregistre(EtatFondation& g, const ParametresAlignement& p) : g(g), p(p) {}
  EtatFondation& g;
  const ParametresAlignement& p;
  std::vector<Demande> demandes;
  std::function<std::optional<double>(const EtapeLexicale&)> f = [](const EtapeLexicale&) { return 0.0; };
  bool nul = false;
  std::optional<double> poids(const EtapeLexicale& e) override {
    demandes.emplace_back(e.cle(), e.longueur1, e.longueur2);
    return f(e);
  }
  double distance(std::uint32_t l1, std::uint32_t l2, double w) override {
    return distanceindicelex(g, p, nullptr, l1, l2, w);
  }
  bool toujoursNul() const override { return nul; }
  bool demande(const std::string& cle) const {
    for (const auto& d : demandes)
      if (std::get<0>(d) == cle) return true;
    return false;
  }
};

std::string ligne(std::uint32_t i, std::uint32_t j, const cellchemin& c) {
  char buf[64];
  std::snprintf(buf, sizeof buf, " : %u-%u %g", unsigned(c.b1), unsigned(c.b2), c.dist);
  return numinumj_Keyij(i, j) + buf;
}

// The search written as the plain recursion over the global state, with a
// map for the memo: the order of its records, of its log lines and of its
// requests for weights is the order the engine must keep.
struct Reference {
  EtatFondation& g;
  const ParametresAlignement& prm;
  EtatAlignement& etat;
  const LongueursSegments& L;
  std::function<std::optional<double>(const std::string&)> poids;
  std::map<std::pair<std::uint32_t, std::uint32_t>, cellchemin> memo;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> ordre;
  std::vector<std::string> lignes;
  std::vector<Demande> demandes;
  CompteDist compte;
  std::uint32_t d = 0;

  std::optional<double> demander(std::uint32_t i, std::uint32_t j, std::uint32_t di, std::uint32_t dj,
                                 std::uint32_t l1, std::uint32_t l2) {
    const std::string cle = cleEtapeLexicale(i, j, di, dj);
    demandes.emplace_back(cle, l1, l2);
    return poids(cle);
  }
  double inc2(double prev, std::uint64_t l1, std::uint64_t l2, std::uint64_t c1, std::uint64_t c2, double w,
              bool vide = false) {
    if (prev == kImpossible) return kImpossible;
    const double dl = vide ? distancecotevide(prm, c1 + c2) : distancerapportlongueurs(g, prm, etat, c1, c2, l1, l2);
    const double dx = distanceindicelex(g, prm, nullptr, std::uint32_t(l1), std::uint32_t(l2), w);
    return prev + ((*prm.coeffdistaligne)[1] * dl + (*prm.coeffdistaligne)[2] * dx);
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
    if (i == 0 || j == 0) return kCelluleImpossible;
    const double d10 = mc(i - 1, j).dist, d01 = mc(i, j - 1).dist, d11 = mc(i - 1, j - 1).dist;
    const auto s1 = L.segment(1, i - 1), s2 = L.segment(2, j - 1);
    const auto w = demander(i, j, 1, 1, s1.longueur, s2.longueur);
    if (!w) return kCelluleImpossible;
    const double c01 = inc2(d01, 0, s2.longueur, 0, s2.nbcar, 0.0, true);
    const double c10 = inc2(d10, s1.longueur, 0, s1.nbcar, 0, 0.0, true);
    const double c11 = inc2(d11, s1.longueur, s2.longueur, s1.nbcar, s2.nbcar, *w);
    compte.n++;
    compte.somme = compte.somme + (d11 == kImpossible ? 0.0 : c11 - d11);
    const double seuil = prm.seuilrapportmax.value_or(0.0);
    std::vector<Candidat> e1, e2;
    std::uint64_t car = s2.nbcar, lon = s2.longueur;
    for (std::uint32_t k = 2; k <= 255 && i > 1 && j > k; ++k) {
      car += L.segment(2, j - k).nbcar;
      lon += L.segment(2, j - k).longueur;
      if (!(double(car) / std::max(1.0, double(s1.nbcar)) < seuil)) break;
      const double p = mc(i - 1, j - k).dist;
      if (p == kImpossible) break;
      const auto wk = demander(i, j, 1, k, s1.longueur, std::uint32_t(lon));
      if (!wk) return kCelluleImpossible;
      e1.push_back({1, std::uint8_t(k), inc2(p, s1.longueur, lon, s1.nbcar, car, *wk)});
    }
    car = s1.nbcar;
    lon = s1.longueur;
    for (std::uint32_t k = 2; k <= 255 && i > k && j > 1; ++k) {
      car += L.segment(1, i - k).nbcar;
      lon += L.segment(1, i - k).longueur;
      if (!(double(car) / std::max(1.0, double(s2.nbcar)) < seuil)) break;
      const double p = mc(i - k, j - 1).dist;
      if (p == kImpossible) break;
      const auto wk = demander(i, j, k, 1, std::uint32_t(lon), s2.longueur);
      if (!wk) return kCelluleImpossible;
      e2.push_back({std::uint8_t(k), 1, inc2(p, lon, s2.longueur, car, s2.nbcar, *wk)});
    }
    std::vector<Candidat> tous = e2;
    tous.insert(tous.end(), e1.begin(), e1.end());
    tous.push_back({0, 1, c01});
    tous.push_back({1, 0, c10});
    tous.push_back({1, 1, c11});
    const Candidat m = distancemin(tous);
    const cellchemin r{m.a, m.b, m.cout};
    memo.emplace(std::pair{i, j}, r);
    ordre.push_back({i, j});
    lignes.push_back(ligne(i, j, r));
    return r;
  }
};

class PasVariables : public MoteurTest {
 protected:
  void SetUp() override {
    MoteurTest::SetUp();
    p.transitionsfixes = 0;
    p.seuilrapportmax = 3.0;
    p.indicelex = 2;  // the lexical cost is 0.0 - W
    g.io.captureScreen(&ecran);
  }
  void preparer(LongueursSegments l) {
    L = std::move(l);
    debutMarche();
    moteur.emplace(g, p, etat, poids, L);
  }
  std::vector<std::pair<std::uint32_t, std::uint32_t>> ordreMoteur() const {
    std::vector<std::pair<std::uint32_t, std::uint32_t>> v;
    etat.chemin.parcourir([&](std::uint32_t i, std::uint32_t j, const cellchemin&) { v.push_back({i, j}); });
    return v;
  }
  // The per-cell lines of the log (those with " : " after a 16-digit key).
  std::vector<std::string> lignesJournal() {
    std::vector<std::string> v;
    std::istringstream in(journal());
    std::string l;
    while (std::getline(in, l))
      if (l.size() > 19 && l.compare(16, 3, " : ") == 0) v.push_back(l);
    return v;
  }

  std::string ecran;
  LongueursSegments L;
  PoidsEnregistre poids{g, p};
  std::optional<RechercheVariable> moteur;
};

TEST_F(PasVariables, StartCellAndTheCellAfterIt) {
  g.logModule.verbose = true;
  preparer({texteSynthetique(10, 1), texteSynthetique(10, 2)});
  intervalle(0, 0, 11, 11, "preal");
  EXPECT_EQ(moteur->meilleurchemin2(1, 1), (cellchemin{1, 1, 0.0}));
  EXPECT_FALSE(etat.chemin.contient(1, 1));
  // Only the 0-1 step from (1, 1) is possible: 0.5 * 10.2.
  EXPECT_EQ(moteur->meilleurchemin2(1, 2), (cellchemin{0, 1, 5.1}));
  EXPECT_EQ(etat.chemin.trouver(1, 2), (cellchemin{0, 1, 5.1}));
  EXPECT_EQ(lignesJournal(), std::vector<std::string>{"0000000100000002 : 0-1 5.1"});
  // Not echoed on the screen, verbose or not.
  EXPECT_EQ(ecran, "");
  // A cell of the first row or column is impossible and stays unstored.
  EXPECT_EQ(moteur->meilleurchemin2(0, 3), kCelluleImpossible);
  EXPECT_EQ(moteur->meilleurchemin2(4, 0), kCelluleImpossible);
  EXPECT_FALSE(etat.chemin.contient(0, 3));
  EXPECT_FALSE(etat.chemin.contient(4, 0));
  // The origin the walk stores is never asked for.
  EXPECT_EQ(etat.chemin.taille(), 2u);
}

TEST_F(PasVariables, SameTableLogAndWeightRequestsAsThePlainRecursion) {
  struct Cas {
    std::uint32_t n1, n2;
    double seuil;
    std::int32_t d;
    const char* statut;
    std::optional<double> vide;  // the cost of a step with an empty side
  };
  for (const Cas& cas : {Cas{60, 52, 3.0, 3, "ok", {}}, Cas{45, 60, 2.0, 0, "preal", {}}, Cas{50, 50, 0.0, 2, "ok", {}},
                         Cas{40, 48, 6.0, 3, "ok", {}}, Cas{60, 52, 3.0, 3, "ok", 1.5}}) {
    SCOPED_TRACE(cas.n1 * 1000 + cas.n2);
    p.seuilrapportmax = cas.seuil;
    p.distancecotevide = cas.vide;
    poids.demandes.clear();
    // Weights that depend on the step, so that they change the choices.
    auto f = [](const std::string& cle) -> std::optional<double> {
      return double(std::hash<std::string>{}(cle) % 9) * 0.4;
    };
    poids.f = [&](const EtapeLexicale& e) { return f(e.cle()); };
    preparer({texteSynthetique(cas.n1, cas.n1), texteSynthetique(cas.n2, cas.n2 + 7)});
    Reference ref{g, p, etat, L, f, {}, {}, {}, {}, {}, 0};
    ref.memo.emplace(std::pair{0u, 0u}, cellchemin{0, 0, 0.0});  // the walk's origin
    const std::size_t lignesAvant = lignesJournal().size();

    // Anchors at a third and two thirds, and the end sentinels.
    const std::vector<std::pair<std::uint32_t, std::uint32_t>> ancres{
        {0, 0}, {cas.n1 / 3, cas.n2 / 3}, {2 * cas.n1 / 3, 2 * cas.n2 / 3 + 1}, {cas.n1 + 1, cas.n2 + 1}};
    for (std::size_t a = 0; a + 1 < ancres.size(); ++a) {
      const auto [i0, j0] = ancres[a];
      const auto [i1, j1] = ancres[a + 1];
      intervalle(i0, j0, i1, j1, a == 0 ? "preal" : cas.statut, cas.d);
      ref.d = *etat.decalageancrage2;
      for (const auto& [i, j] : cellulesEtapes(i0, j0, i1, j1, 5)) {
        const auto m = moteur->meilleurchemin2(i, j);
        ASSERT_TRUE(m);
        const cellchemin r = ref.mc(i, j);
        ASSERT_EQ(*m, r) << i << "," << j;
      }
    }
    ASSERT_EQ(ordreMoteur().size(), ref.ordre.size() + 1);
    auto o = ordreMoteur();
    o.erase(o.begin());  // the origin
    EXPECT_EQ(o, ref.ordre);
    for (const auto& [ij, c] : ref.memo) EXPECT_EQ(etat.chemin.trouver(ij.first, ij.second), c);
    EXPECT_EQ(poids.demandes, ref.demandes);
    auto lignes = lignesJournal();
    lignes.erase(lignes.begin(), lignes.begin() + static_cast<std::ptrdiff_t>(lignesAvant));
    EXPECT_EQ(lignes, ref.lignes);
    EXPECT_EQ(etat.comptedist->n, ref.compte.n);
    EXPECT_DOUBLE_EQ(etat.comptedist->somme, ref.compte.somme);
    // Both kinds of extension were made, and chosen, where the threshold
    // allows them.
    if (cas.seuil >= 3.0) {
      bool unK = false, kUn = false;
      etat.chemin.parcourir([&](std::uint32_t, std::uint32_t, const cellchemin& c) {
        unK = unK || (c.b1 == 1 && c.b2 >= 2);
        kUn = kUn || (c.b1 >= 2 && c.b2 == 1);
      });
      EXPECT_TRUE(unK);
      EXPECT_TRUE(kUn);
    }
    if (cas.seuil == 0.0) {
      for (const auto& d : poids.demandes) EXPECT_EQ(std::get<0>(d).front(), '-') << std::get<0>(d);
      for (const auto& d : poids.demandes) EXPECT_EQ(std::get<0>(d).back(), '-') << std::get<0>(d);
    }
  }
}

TEST_F(PasVariables, EqualCostsGoToTheEarliestCandidate) {
  // With K2 and K3 at 0 every possible step costs nothing: the order of the
  // candidates alone decides (k-1 steps, then 1-k, then 0-1, 1-0, 1-1; a
  // smaller k first).
  p.coeffdistaligne = std::vector<double>{1, 0, 0};
  p.seuilrapportmax = 1e9;
  p.largeurdiag = std::vector<double>{1000, 1000, 1000};
  preparer({texteSynthetique(6, 1), texteSynthetique(6, 2)});
  intervalle(0, 0, 7, 7, "preal");
  EXPECT_EQ(moteur->meilleurchemin2(2, 1), (cellchemin{1, 0, 0.0}));
  // 0-1 from (2, 1) before 1-0 from (1, 2) and 1-1 from (1, 1).
  EXPECT_EQ(moteur->meilleurchemin2(2, 2), (cellchemin{0, 1, 0.0}));
  // 1-2 from (1, 1) before 0-1, 1-0 and 1-1.
  EXPECT_EQ(moteur->meilleurchemin2(2, 3), (cellchemin{1, 2, 0.0}));
  // 2-1 before 1-2; 2-1 before 3-1.
  EXPECT_EQ(moteur->meilleurchemin2(3, 3), (cellchemin{2, 1, 0.0}));
  EXPECT_EQ(moteur->meilleurchemin2(4, 2), (cellchemin{2, 1, 0.0}));
  EXPECT_EQ(moteur->meilleurchemin2(2, 4), (cellchemin{1, 2, 0.0}));
}

TEST_F(PasVariables, ExtensionsStopAtTheLengthRatio) {
  // Segment 2 of text 1 has 10 characters, segments 2 to 4 of text 2 have
  // 12: into (3, 5), 24 / 10 is under 3 and 36 / 10 is not.
  p.largeurdiag = std::vector<double>{1000, 1000, 1000};
  std::vector<LongueursSegments::Segment> t1(6, {10, 2}), t2(8, {12, 2});
  preparer({t1, t2});
  intervalle(0, 0, 5, 7, "preal", 0);
  ASSERT_TRUE(moteur->meilleurchemin2(3, 5));
  EXPECT_TRUE(poids.demande("-3,5-2"));
  EXPECT_FALSE(poids.demande("-3,5-3"));
  // Its lengths are the sums of the sides' lengths.
  EXPECT_NE(std::find(poids.demandes.begin(), poids.demandes.end(), Demande{"-3,5-2", 2, 4}), poids.demandes.end());
  // The other way 20 / 12 passes; segment 3 - 3 is the start sentinel.
  EXPECT_TRUE(poids.demande("2-3,5-"));
  EXPECT_FALSE(poids.demande("3-3,5-"));

  // A side without characters divides by 1: 1 / 1 and 2 / 1 pass, 3 / 1 not.
  std::vector<LongueursSegments::Segment> u1(6, {0, 0}), u2(8, {1, 1});
  poids.demandes.clear();
  preparer({u1, u2});
  ASSERT_TRUE(moteur->meilleurchemin2(3, 6));
  EXPECT_TRUE(poids.demande("-3,6-2"));
  EXPECT_FALSE(poids.demande("-3,6-3"));
}

TEST_F(PasVariables, ImpossiblePredecessorEndsTheExtension) {
  // Into (5, 6), the 1-2 step starts at (4, 4), stored impossible: no 1-3
  // step is tried, though it would start at (4, 3), which is possible.
  p.largeurdiag = std::vector<double>{1000, 1000, 1000};
  std::vector<LongueursSegments::Segment> t1(9, {50, 9}), t2(9, {20, 4});
  for (const bool quatrePossible : {false, true}) {
    preparer({t1, t2});
    poids.demandes.clear();
    etat.chemin.stocker(4, 4, quatrePossible ? cellchemin{1, 1, 0.5} : kCelluleImpossible);
    etat.chemin.stocker(4, 3, {1, 1, 1.0});
    intervalle(4, 4, 8, 8, "ok", 1);
    ASSERT_TRUE(moteur->meilleurchemin2(5, 6));
    EXPECT_TRUE(poids.demande("-5,6-"));
    EXPECT_EQ(poids.demande("-5,6-2"), quatrePossible);
    EXPECT_EQ(poids.demande("-5,6-3"), quatrePossible);
  }
}

TEST_F(PasVariables, CellWithoutAnyPossibleStepIsStoredImpossible) {
  preparer({texteSynthetique(8, 3), texteSynthetique(8, 4)});
  intervalle(5, 5, 9, 9, "preal");
  // Every predecessor of (5, 5) is before the start anchor.
  EXPECT_EQ(moteur->meilleurchemin2(5, 6), kCelluleImpossible);
  EXPECT_EQ(etat.chemin.trouver(5, 5), kCelluleImpossible);
  EXPECT_EQ(etat.chemin.trouver(5, 6), kCelluleImpossible);
  // Read back from the memo as impossible, without a second record.
  const std::size_t n = etat.chemin.taille();
  EXPECT_EQ(moteur->meilleurchemin2(5, 6), kCelluleImpossible);
  EXPECT_EQ(etat.chemin.taille(), n);
}

TEST_F(PasVariables, FailedWeightLeavesTheCellUnstoredAndAskedAgain) {
  preparer({texteSynthetique(6, 5), texteSynthetique(6, 6)});
  intervalle(0, 0, 7, 7, "preal");
  poids.f = [](const EtapeLexicale& e) -> std::optional<double> {
    if (e.i == 3 && e.j == 3) return std::nullopt;
    return 0.0;
  };
  EXPECT_EQ(moteur->meilleurchemin2(3, 3), kCelluleImpossible);
  EXPECT_FALSE(etat.chemin.contient(3, 3));
  EXPECT_TRUE(etat.chemin.contient(2, 2));
  poids.demandes.clear();
  EXPECT_EQ(moteur->meilleurchemin2(3, 3), kCelluleImpossible);
  EXPECT_TRUE(poids.demande("-3,3-"));
  // Once the weight can be had, the cell is completed.
  poids.f = [](const EtapeLexicale&) { return 0.0; };
  const auto r = moteur->meilleurchemin2(3, 3);
  ASSERT_TRUE(r);
  EXPECT_NE(r->dist, kImpossible);
  EXPECT_TRUE(etat.chemin.contient(3, 3));
}

TEST_F(PasVariables, WeightLowersTheCostOfItsStep) {
  // Equal sides: every step into (2, 2) but 1-1 is impossible or dearer.
  std::vector<LongueursSegments::Segment> t(4, {100, 20});
  preparer({t, t});
  intervalle(0, 0, 3, 3, "preal");
  poids.f = [](const EtapeLexicale&) { return 0.0; };
  const double sans = moteur->meilleurchemin2(2, 2)->dist;
  debutMarche();
  moteur.emplace(g, p, etat, poids, L);
  poids.f = [](const EtapeLexicale& e) { return e.i == 2 && e.j == 2 ? 2.0 : 0.0; };
  // K3 = 0.5 times the lexical cost 0.0 - 2.0.
  EXPECT_DOUBLE_EQ(moteur->meilleurchemin2(2, 2)->dist, sans - 1.0);
  EXPECT_TRUE(moteur->poidsNonNul());
  // A weight that is 0.0 everywhere is not asked at all.
  debutMarche();
  poids.nul = true;
  poids.demandes.clear();
  moteur.emplace(g, p, etat, poids, L);
  EXPECT_DOUBLE_EQ(moteur->meilleurchemin2(2, 2)->dist, sans);
  EXPECT_TRUE(poids.demandes.empty());
  EXPECT_FALSE(moteur->poidsNonNul());
  EXPECT_GT(moteur->cellulesCalculees(), 0u);
}

TEST_F(PasVariables, StepSizesStopAt255) {
  // One long sentence of text 1 against 300 short ones of text 2, with no
  // limit of ratio and a band that holds every cell.
  p.seuilrapportmax = 1e9;
  p.largeurdiag = std::vector<double>{1000, 1000, 1000};
  std::vector<LongueursSegments::Segment> t1(4, {100000, 20000}), t2(303, {1, 1});
  preparer({t1, t2});
  intervalle(0, 0, 3, 302, "preal");
  poids.f = [](const EtapeLexicale&) { return 0.0; };
  const auto r = moteur->meilleurchemin2(2, 302);
  ASSERT_TRUE(r);
  EXPECT_NE(r->dist, kImpossible);
  EXPECT_TRUE(poids.demande("-2,302-255"));
  EXPECT_FALSE(poids.demande("-2,302-256"));
  // The lengths past 16 bits reach the weight whole.
  EXPECT_NE(std::find(poids.demandes.begin(), poids.demandes.end(), Demande{"-2,302-", 20000, 1}),
            poids.demandes.end());
}

TEST_F(PasVariables, MissingCoefficientsLeaveEveryCellIncomplete) {
  p.coeffdistaligne.reset();
  preparer({texteSynthetique(5, 1), texteSynthetique(5, 2)});
  intervalle(0, 0, 6, 6, "preal");
  EXPECT_EQ(moteur->meilleurchemin2(3, 3), kCelluleImpossible);
  // Only the cells that no step reaches (no cost to weigh) are stored.
  etat.chemin.parcourir([](std::uint32_t i, std::uint32_t j, const cellchemin& c) {
    if (i != 0 || j != 0) {
      EXPECT_EQ(c, kCelluleImpossible) << i << "," << j;
    }
  });
  // (1, 2), whose 0-1 step from (1, 1) has a cost to weigh, is not.
  EXPECT_FALSE(etat.chemin.contient(1, 2));
}

TEST_F(PasVariables, NoIntervalNoSearch) {
  preparer({texteSynthetique(5, 1), texteSynthetique(5, 2)});
  EXPECT_FALSE(moteur->meilleurchemin2(3, 3));
}

}  // namespace
}  // namespace brivel
