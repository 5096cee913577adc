// Filtering of the anchor candidates.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>

#include "anchors/interne.h"
#include "bitexte.h"

namespace brivel::test {
namespace {

class Filtre : public Bitexte {
 protected:
  // Texts of n segments of 10, the end anchors laid, and thresholds high
  // enough that only the order rules act (unless a test lowers them).
  void preparer(std::uint32_t n = 20) {
    bitexte(n, n);
    extraction();
    p.deviation = std::vector<double>{100, 100, 100, 100, 100};
  }
  std::vector<std::pair<std::uint32_t, std::uint32_t>> ij() {
    std::vector<std::pair<std::uint32_t, std::uint32_t>> v;
    for (const Paire& p : paires()) v.emplace_back(p.segs1[0], p.segs2[0]);
    return v;
  }
  using IJ = std::vector<std::pair<std::uint32_t, std::uint32_t>>;
};

// The records noted for a walk are only asked for ahead: a walk that reads
// records out of the noted order, reads one again, reads one never noted or
// has deleted records ahead of where it reads is not disturbed.
TEST_F(Filtre, RecordsAskedForAheadNeverDisturbTheWalk) {
  preparer();
  std::vector<store::Ref> refs;
  for (std::uint32_t k = 1; k <= 20; ++k) refs.push_back(ancre(k, k, 2));
  store::Store& s = g.stores.get(kDbAncrage);
  ancrages_detail::LectureEnAvance avance(s, refs);
  for (std::size_t k : {5u, 9u, 14u}) s.erase("", refs[k]);  // deleted ahead of the walk
  EXPECT_NO_THROW({
    avance.lu(refs[0]);
    avance.lu(refs[0]);   // read again
    avance.lu(refs[3]);   // a few skipped
    avance.lu(refs[1]);   // back before the furthest read
    avance.lu(store::Ref{12345});  // never noted
    for (std::size_t k = 4; k < refs.size(); ++k)
      if (s.contains(refs[k])) avance.lu(refs[k]);
  });
}

TEST_F(Filtre, TheTwoEndAnchorsAreKeptAndCountedOnce) {
  preparer();
  bouts();
  EXPECT_EQ(filtreprealign(g, textes, p, etat, 2), 2u);
  EXPECT_EQ(paires().size(), 2u);
  const std::string log = journal();
  EXPECT_EQ(occurrences(log, "Filtrage de : "), 2u) << log;
  EXPECT_NE(log.find("Filtrage de : 0 0 200 200\nFiltrage de : 200 200 200 200\n"), std::string::npos) << log;
}

TEST_F(Filtre, EmptyIndex) {
  preparer();
  EXPECT_EQ(filtreprealign(g, textes, p, etat, 2), 0u);
  EXPECT_NE(journal().find("0 binomes traites - \n"), std::string::npos);
}

TEST_F(Filtre, RareCandidatesAndConflictsGo) {
  preparer();
  bouts();
  ancre(5, 5, 1);
  ancre(8, 8, 3);
  ancre(12, 12, 4, "conflit");
  EXPECT_EQ(filtreprealign(g, textes, p, etat, 2), 3u);
  EXPECT_EQ(ij(), (IJ{{0, 0}, {8, 8}, {21, 21}}));
}

TEST_F(Filtre, ACandidateSeenOnceStaysWithMinCountOne) {
  preparer();
  bouts();
  ancre(5, 5, 1);
  ancre(12, 12, 1, "conflit");
  EXPECT_EQ(filtreprealign(g, textes, p, etat, 1), 3u);
  EXPECT_EQ(ij(), (IJ{{0, 0}, {5, 5}, {21, 21}}));
}

// Previous kept pair at (100, 110), current at (150, 105).
TEST_F(Filtre, APairBehindThePreviousOneGoes) {
  preparer();
  bouts();
  ancre(10, 11, 0);
  ancre(15, 10, 2);
  EXPECT_EQ(filtreprealign(g, textes, p, etat, 2), 3u);
  EXPECT_EQ(ij(), (IJ{{0, 0}, {10, 11}, {21, 21}}));
  EXPECT_NE(journal().find("1.2 : suppression de I,100\n"), std::string::npos);
}

// The current pair lies beyond the next two in text 2: it goes.
TEST_F(Filtre, APairAheadOfTheNextTwoGoes) {
  preparer();
  bouts();
  ancre(5, 18, 2);
  ancre(6, 6, 2);
  ancre(7, 7, 2);
  EXPECT_EQ(filtreprealign(g, textes, p, etat, 2), 4u);
  EXPECT_EQ(ij(), (IJ{{0, 0}, {6, 6}, {7, 7}, {21, 21}}));
  EXPECT_NE(journal().find("1.3 : suppression de I,180\n"), std::string::npos);
}

// The current pair lies beyond the next one only: the next one goes, and the
// current one stays without being counted.
TEST_F(Filtre, ANextPairBehindTheCurrentOneGoes) {
  preparer();
  bouts();
  ancre(5, 8, 2);
  ancre(6, 3, 2);
  ancre(7, 9, 2);
  EXPECT_EQ(filtreprealign(g, textes, p, etat, 2), 3u);
  EXPECT_EQ(ij(), (IJ{{0, 0}, {5, 8}, {7, 9}, {21, 21}}));
  EXPECT_NE(journal().find("2 : suppression de In,30\n"), std::string::npos);
}

// ... unless that next pair is protected: then the current one goes.
TEST_F(Filtre, BeforeAProtectedPairTheCurrentOneGoes) {
  preparer();
  bouts();
  ancre(5, 8, 2);
  ancre(6, 3, 0);
  ancre(7, 9, 2);
  EXPECT_EQ(filtreprealign(g, textes, p, etat, 2), 4u);
  EXPECT_EQ(ij(), (IJ{{0, 0}, {6, 3}, {7, 9}, {21, 21}}));
  EXPECT_NE(journal().find("1.4 : suppression de I,80\n"), std::string::npos);
}

// M1 = M2 = 800, previous (100, 100), current (110, 150): R = 10, D = 50,
// ratio 5 in the range of Dmin below 20, whose threshold decides.
class Espacement : public Filtre, public ::testing::WithParamInterface<double> {};

TEST_P(Espacement, AgainstTheLengthRatio) {
  const double d4 = GetParam();
  const bool garde = d4 > 5;
  preparer(80);
  p.deviation = std::vector<double>{100, 100, 100, d4, 100};
  bouts();
  ancre(10, 10, 0);
  ancre(11, 15, 2);
  EXPECT_EQ(filtreprealign(g, textes, p, etat, 2), garde ? 4u : 3u);
  EXPECT_EQ(paires().size(), garde ? 4u : 3u);
  EXPECT_EQ(journal().find("1.1 : suppression de 110-150  Dmax : 50  Dmin : 10\n") != std::string::npos, !garde);
}
INSTANTIATE_TEST_SUITE_P(D4, Espacement, ::testing::Values(6.0, 5.0),
                         [](const auto& info) { return info.param > 5 ? "Kept" : "Removed"; });

TEST_F(Filtre, SelectRanges) {
  p.deviation = std::vector<double>{4, 10, 3, 2.5, 2};
  EXPECT_FALSE(select(p, 4.5, 1));  // Dmin 1 uses D1 alone
  EXPECT_TRUE(select(p, 3.9, 1));
  EXPECT_TRUE(select(p, 4.5, 0.5));
  EXPECT_TRUE(select(p, 4.5, 4.9));
  EXPECT_FALSE(select(p, 3, 5));
  EXPECT_TRUE(select(p, 2.9, 9.9));
  EXPECT_FALSE(select(p, 2.5, 10));
  EXPECT_FALSE(select(p, 2, 20));
  EXPECT_TRUE(select(p, 1.9, 1000));
}

// Dmin = 1 with D1 = 4 and a ratio of 4.5: the pair goes though D2 is larger.
TEST_F(Filtre, AGapOfOneUsesTheFirstThreshold) {
  texte(1, {10, 13}, 200);
  texte(2, {10, 11}, 300);
  extraction();
  p.deviation = std::vector<double>{4, 10, 10, 10, 10};
  bouts();
  ancre(1, 1, 0);
  ancre(2, 2, 2);
  EXPECT_EQ(filtreprealign(g, textes, p, etat, 2), 3u);
  EXPECT_NE(journal().find("1.1 : suppression de 13-11  Dmax : 4.5  Dmin : 1\n"), std::string::npos) << journal();
}

// 900,000 characters and a gap of 3,000: M2 times the gap is beyond 32 bits,
// and the proportion is still exact.
TEST_F(Filtre, LongTextsKeepTheExactProportion) {
  texte(1, {3000}, 900000);
  texte(2, {9000}, 900000);
  extraction();
  bouts();
  ancre(1, 1, 2);
  EXPECT_EQ(filtreprealign(g, textes, p, etat, 2), 2u);
  EXPECT_NE(journal().find("1.1 : suppression de 3000-9000  Dmax : 9000  Dmin : 3000\n"), std::string::npos)
      << journal();
}

// Two pairs at the same position (an empty segment between them) do not end
// the walk before the end of the index.
TEST_F(Filtre, PairsAtTheSamePositionDoNotEndTheWalk) {
  texte(1, {10, 20, 20, 30, 40}, 50);
  texte(2, {10, 20, 30, 40, 45}, 50);
  extraction();
  p.deviation = std::vector<double>{100, 100, 100, 100, 100};
  bouts();
  ancre(2, 2, 2);
  ancre(3, 3, 2);
  ancre(4, 4, 1);  // below the minimum count
  ancre(5, 5, 2);
  EXPECT_EQ(filtreprealign(g, textes, p, etat, 2), 5u);
  EXPECT_EQ(ij(), (IJ{{0, 0}, {2, 2}, {3, 3}, {5, 5}, {6, 6}}));
}

// The walk as a search by key at every step describes it, on a copy of
// "index1" in its order: the pair after the first entry of the current
// pair's key, deleting the unacceptable ones met. What the filter keeps, its
// count and its log lines must be these, whatever the duplicate keys and
// deletions on the way.
class Modele {
 public:
  struct Entree {
    std::string key;
    store::Ref ref;
    cellal a;
  };
  Modele(EtatFondation& g, const Textes& textes, const ParametresAlignement& p, const EtatAncrage& etat,
         std::uint8_t minCount)
      : g_(g), textes_(textes), p_(p), etat_(etat), minCount_(minCount) {
    store::Store& s = g.stores.get(kDbAncrage);
    for (auto r = etat.treeal1->first(); r; r = etat.treeal1->next())
      entrees.push_back({etat.treeal1->current()->first, *r, s.read<cellal>(*r)});
  }

  std::uint32_t run() {
    if (entrees.empty()) {
      journal += "0 binomes traites - \n";
      return 0;
    }
    auto b0 = binome(entrees.front());
    if (!b0) return 0;
    curr_ = *b0;
    for (;;) {
      const B c = curr_;
      if (trouver(c.ref).a.segs1.size() != 2) break;
      const auto n = suivant(c.key);
      if (!n) break;
      ligne("Filtrage de : %u %u %u %u", c.p1, c.p2, n->p1, n->p2);
      if (!decider(c, trouver(c.ref).a.segs1[1], *n)) break;
      if (n->ref == c.ref) break;
    }
    return compte_;
  }

  std::vector<Entree> entrees;
  std::string journal;

 private:
  struct B {
    std::uint32_t p1, p2;
    store::Ref ref;
    std::string key;
  };
  template <class... A>
  void ligne(const char* format, A... a) {
    char buf[200];
    std::snprintf(buf, sizeof buf, format, a...);
    journal += buf;
    journal += "\n";
  }
  Entree& trouver(store::Ref ref) {
    auto it = std::find_if(entrees.begin(), entrees.end(), [&](const Entree& e) { return e.ref == ref; });
    EXPECT_NE(it, entrees.end());
    return *it;
  }
  std::optional<B> binome(const Entree& e) {
    if (e.a.segs1.empty() || e.a.segs2.empty()) return std::nullopt;
    auto p1 = positionSegment(g_, textes_, etat_, 0, e.a.segs1[0]);
    auto p2 = positionSegment(g_, textes_, etat_, 1, e.a.segs2[0]);
    if (!p1 || !p2) return std::nullopt;
    return B{*p1, *p2, e.ref, e.key};
  }
  std::optional<B> suivant(const std::string& key) {
    for (;;) {
      auto it = std::find_if(entrees.begin(), entrees.end(), [&](const Entree& e) { return e.key == key; });
      if (it == entrees.end()) return std::nullopt;
      if (++it == entrees.end()) return binome(entrees.back());
      const cellal& a = it->a;
      if (a.segs1.size() == 2 && !a.segs2.empty() && a.status != kStatutConflit && nok(minCount_, a.segs1[1]))
        return binome(*it);
      entrees.erase(it);
    }
  }
  void oter(store::Ref ref) {
    entrees.erase(std::find_if(entrees.begin(), entrees.end(), [&](const Entree& e) { return e.ref == ref; }));
  }
  bool decider(const B& c, std::uint32_t count, const B& n) {
    if (count == 0) return garder(c, n);
    const double r = etat_.maxcoord1.value_or(0) == 0
                         ? 0.0
                         : static_cast<double>(*etat_.maxcoord2) * (double(c.p1) - double(prev1_)) /
                               static_cast<double>(*etat_.maxcoord1);
    const double d = double(c.p2) - double(prev2_);
    const double dmin = std::min(r, d), dmax = std::max(r, d);
    if (dmin > 0 && !select(p_, dmax / dmin, dmin)) {
      ligne("1.1 : suppression de %u-%u  Dmax : %g  Dmin : %g", c.p1, c.p2, dmax, dmin);
      return laisser(c, n);
    }
    if (c.p2 <= prev2_) {
      ligne("1.2 : suppression de I,%u", c.p2);
      return laisser(c, n);
    }
    if (c.p2 > n.p2) {
      const auto n2 = suivant(n.key);
      if (!n2) return false;
      if (c.p2 > n2->p2) {
        ligne("1.3 : suppression de I,%u", c.p2);
        return laisser(c, n);
      }
      const cellal& an = trouver(n.ref).a;
      if (an.segs1.size() == 2 && an.segs1[1] == 0) {
        ligne("1.4 : suppression de I,%u", c.p2);
        return laisser(c, n);
      }
      ligne("2 : suppression de In,%u", n.p2);
      oter(n.ref);
      if (n2->ref == n.ref) return false;
      curr_ = *n2;
      prev1_ = c.p1;
      prev2_ = c.p2;
      return true;
    }
    return garder(c, n);
  }
  bool garder(const B& c, const B& n) {
    ++compte_;
    prev1_ = c.p1;
    prev2_ = c.p2;
    curr_ = n;
    return true;
  }
  bool laisser(const B& c, const B& n) {
    curr_ = n;
    oter(c.ref);
    return true;
  }

  EtatFondation& g_;
  const Textes& textes_;
  const ParametresAlignement& p_;
  const EtatAncrage& etat_;
  std::uint8_t minCount_;
  std::uint32_t compte_ = 0, prev1_ = 0, prev2_ = 0;
  B curr_{};
};

// Random stores of candidates: empty segments (pairs at one position),
// repeated keys (two or three entries for one text-1 segment), conflicts,
// rare and protected candidates, out-of-order pairs, spacing thresholds
// that bite or not, both minimum counts. Each draw has a fixture of its own.
class Tirage : public Filtre {
 public:
  void TestBody() override {}
  struct Bilan {
    bool doublon = false, suppression = false;
  };
  Bilan comparer(unsigned graine) {
    SetUp();
    Bilan bilan;
    std::mt19937 alea(graine);
    auto tirage = [&](std::uint32_t n) { return static_cast<std::uint32_t>(alea() % n); };
    const std::uint32_t n = 10 + tirage(40);
    for (int cote = 1; cote <= 2; ++cote) {
      std::vector<std::uint32_t> pos;
      std::uint32_t x = 0;
      for (std::uint32_t k = 0; k < n; ++k) pos.push_back(x += tirage(4) == 0 ? 0 : 1 + tirage(15));
      texte(cote, pos, x + 10);
    }
    extraction();
    if (graine % 2) p.deviation = std::vector<double>{100, 100, 100, 100, 100};
    bouts();
    for (std::uint32_t k = 0, m = n / 2 + tirage(n); k < m; ++k) {
      const std::uint32_t i = 1 + tirage(n);
      const std::uint32_t j = tirage(3) == 0 ? 1 + tirage(n) : std::min(n, i + tirage(3));
      const std::uint32_t c = tirage(6) == 0 ? 0 : 1 + tirage(3);
      const char* statut = tirage(8) == 0 ? "conflit" : "ok";
      for (std::uint32_t fois = tirage(5) == 0 ? 2 + tirage(2) : 1; fois > 0; --fois) {
        ancre(i, std::min(n, j + fois - 1), c, statut);
        bilan.doublon = bilan.doublon || fois > 1;
      }
    }
    const std::uint8_t minCount = graine % 3 == 0 ? 1 : 2;
    Modele modele(g, textes, p, etat, minCount);
    const std::size_t avant = modele.entrees.size();
    const std::uint32_t attendu = modele.run();
    const std::string debut = journal();
    const auto compte = filtreprealign(g, textes, p, etat, minCount);
    EXPECT_EQ(compte, std::optional<std::uint32_t>(attendu));
    std::vector<std::pair<std::string, std::uint64_t>> restent, prevus;
    for (auto r = etat.treeal1->first(); r; r = etat.treeal1->next())
      restent.emplace_back(etat.treeal1->current()->first, r->id);
    for (const auto& e : modele.entrees) prevus.emplace_back(e.key, e.ref.id);
    EXPECT_EQ(restent, prevus);
    const std::string log = journal();
    EXPECT_EQ(log.substr(std::min(debut.size(), log.size())), modele.journal);
    bilan.suppression = prevus.size() < avant;
    TearDown();
    return bilan;
  }
};

TEST(FiltreCurseur, TheCursorWalkMatchesTheSearchByKeyOnRandomStores) {
  int doublons = 0, suppressions = 0;
  for (unsigned graine = 1; graine <= 300; ++graine) {
    SCOPED_TRACE("graine " + std::to_string(graine));
    Tirage t;
    const Tirage::Bilan b = t.comparer(graine);
    doublons += b.doublon;
    suppressions += b.suppression;
  }
  // The draws did reach what the walk must get right.
  EXPECT_GT(doublons, 50);
  EXPECT_GT(suppressions, 100);
}

}  // namespace
}  // namespace brivel::test
