/*
 * Checks that segment lengths read from segment stores match what was put there, and that the
 * fixed-step search gives the same result whether it reads those stores or receives the lengths
 * directly. A small builder writes each store and leaves its number index in the text's handle,
 * which the readers then go through. Both searches share one walk state, so its table must be
 * copied out and reset between them.
 */
#include "document/stores.h"
#include "moteur_fixture.h"

namespace brivel {
namespace {

using test::MoteurTest;

class SegmentsTest : public MoteurTest {
 protected:
  // A segment store of the given (characters, length) pairs, open in memory
  // under `selecteur`, its number index under `*handle`.
  void magasin(std::string_view selecteur, store::Index*& handle,
               const std::vector<std::pair<std::uint32_t, std::uint32_t>>& segs) {
    ASSERT_TRUE(cree(g, std::string(selecteur) + ".dat", selecteur, Place::in_ems));
    store::Store& s = g.stores.get(selecteur);
    // The indexes must exist before the first insertion: each record goes into the store first,
    // and the reference it returns is then filed under the segment's number.
    IndexSegment ix = initialiserDbSegment(s);
    std::uint32_t n = 0;
    for (const auto& [car, lon] : segs) {
      // Numbers start at 1, leaving 0 for the start sentinel. The third pair becomes segment 3
      // with the single word "mot3", which the lookup test relies on.
      ++n;
      cellsegment seg;
      const std::string chiffres = std::to_string(n);
      seg.id = std::string("s").append(chiffres);
      seg.num = n;
      const std::string orth = std::string("mot").append(chiffres);
      seg.tokens = {Token{{"orth", orth}, {"esp", " "}}};
      seg.nbCar = car;
      seg.length = lon;
      const store::Ref r = s.insertEnd("", seg);
      ix.num->insert(cleNumSegment(n), r);
    }
    completerDbSegment(s, ix, n, 0);
    handle = ix.num;
  }
};

TEST_F(SegmentsTest, LengthsReadOnceFromBothStores) {
  // 70000 characters: more than 16 bits hold.
  magasin("dbsegment1", textes[0].treesegnum, {{12, 3}, {70000, 9000}, {7, 2}});
  magasin("dbsegment2", textes[1].treesegnum, {{15, 4}, {9, 2}});
  const LongueursSegments L = lireLongueursSegments(g, textes);
  EXPECT_EQ(L.texte(1).size(), 5u);  // the sentinels 0 and 4 included
  EXPECT_EQ(L.segment(1, 0).nbcar, 0u);
  EXPECT_EQ(L.segment(1, 2).nbcar, 70000u);
  EXPECT_EQ(L.segment(1, 2).longueur, 9000u);
  EXPECT_EQ(L.segment(1, 4).nbcar, 0u);
  EXPECT_EQ(L.segment(2, 1).nbcar, 15u);
  EXPECT_EQ(L.segment(2, 2).longueur, 2u);
  EXPECT_EQ(L.segment(2, 99).nbcar, 0u);  // beyond the end sentinel

  const SegmentLu s = rechercheseg(g, "dbsegment1", textes[0].treesegnum, 3);
  EXPECT_EQ(s.nbcar, 7u);
  EXPECT_EQ(s.longueur, 2u);
  ASSERT_EQ(s.tokens.size(), 1u);
  EXPECT_EQ(tag_valeur(s.tokens[0], "orth"), "mot3");
  // Only segments 1 to 3 exist, so 12 has no record: the lookup answers zero lengths and no tokens
  // instead of failing, as does a null index below.
  const SegmentLu absent = rechercheseg(g, "dbsegment1", textes[0].treesegnum, 12);
  EXPECT_EQ(absent.nbcar, 0u);
  EXPECT_EQ(absent.longueur, 0u);
  EXPECT_TRUE(absent.tokens.empty());
  EXPECT_EQ(rechercheseg(g, "dbsegment1", nullptr, 1).nbcar, 0u);
}

TEST_F(SegmentsTest, SearchOverTheStoresEqualsSearchOverGivenLengths) {
  std::vector<std::pair<std::uint32_t, std::uint32_t>> t1, t2;
  const auto a = test::texteSynthetique(30, 3), b = test::texteSynthetique(33, 4);
  // Entries 0 and n + 1 of the synthetic vectors are sentinels and are not stored; only the real
  // segments go in.
  for (std::uint32_t k = 1; k <= 30; ++k) t1.push_back({a[k].nbcar, a[k].longueur});
  for (std::uint32_t k = 1; k <= 33; ++k) t2.push_back({b[k].nbcar, b[k].longueur});
  magasin("dbsegment1", textes[0].treesegnum, t1);
  magasin("dbsegment2", textes[1].treesegnum, t2);

  debutMarche();
  intervalle(0, 0, 31, 34);
  RechercheFixe depuisMagasins(g, textes, p, etat);
  const auto r = depuisMagasins.meilleurchemin(31, 34);
  ASSERT_TRUE(r);
  std::vector<cellchemin> premiers;
  // The cells are copied now because the next debutMarche() empties the table they live in.
  etat.chemin.parcourir([&](std::uint32_t, std::uint32_t, const cellchemin& c) { premiers.push_back(c); });

  // Only the table and the sample are reset; the interval (0, 0) to (31, 34) set above stays in
  // force for the second search.
  debutMarche();
  RechercheFixe donnees(g, p, etat, LongueursSegments(a, b));
  EXPECT_EQ(*donnees.meilleurchemin(31, 34), *r);
  std::vector<cellchemin> seconds;
  etat.chemin.parcourir([&](std::uint32_t, std::uint32_t, const cellchemin& c) { seconds.push_back(c); });
  EXPECT_EQ(premiers, seconds);
  // Two searches that both found no path would also agree, so the shared cost must be a reachable
  // one.
  EXPECT_NE(r->dist, kImpossible);
}

}  // namespace
}  // namespace brivel
