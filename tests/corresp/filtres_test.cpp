#include <string>
#include <vector>

#include "support_corresp.h"

namespace brivel {
namespace {

using test::CorrespTest;

std::vector<int> dix() { return {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}; }

TEST(Filtres, PartRelative) {
  struct Cas {
    std::optional<double> part;
    std::vector<int> liste, attendu;
  };
  const std::vector<Cas> cas = {
      {0.5, dix(), {5, 6, 7, 8, 9, 10}}, {0.0, dix(), {10}}, {1.0, dix(), dix()}, {3.0, dix(), dix()}, {0.5, {}, {}},
      {std::nullopt, dix(), dix()},
  };
  for (const Cas& c : cas) {
    SeuilsFiltrage s;
    s.rapportfiltrage = c.part;
    EXPECT_EQ(filtrageRelatif(s, c.liste), c.attendu) << c.part.value_or(-1) << " " << c.liste.size();
  }
}

co2 cand(std::uint32_t r1, std::uint32_t r2, double v1, double v2, double v3, double v4, double v5) {
  return {store::Ref{r1}, store::Ref{r2}, v1, v2, v3, v4, v5};
}

std::vector<std::uint32_t> gardes(const cellcorresp& l) {
  std::vector<std::uint32_t> out;
  for (const co& c : l) out.push_back(c.ref1.id);
  return out;
}

TEST(Filtres, SeuilAbsoluEtMarge) {
  // v1 against T = 2; the margins v2 > 2 v3 and v4 > 2 v5.
  const cellcorresp2 c = {
      cand(1, 1, 2.0, 5, 2, 5, 2),   // v1 = T: kept by the absolute filter
      cand(2, 2, 1.99, 5, 2, 5, 2),  // below T
      cand(3, 3, 9.0, 4, 2, 5, 2),   // v2 = RD x v3: dropped by the margin
      cand(4, 4, 9.0, 5, 2, 4, 2),   // v4 = RD x v5
      cand(5, 5, -1.0, 5, 2, 5, 2),  // negative score
  };
  EXPECT_EQ(gardes(filrageabs(2.0, c)), (std::vector<std::uint32_t>{1, 3, 4}));
  EXPECT_EQ(gardes(filragediff(2.0, c)), (std::vector<std::uint32_t>{1, 2, 5}));
  EXPECT_EQ(gardes(listecorresp2_listecorresp(c)), (std::vector<std::uint32_t>{1, 2, 3, 4, 5}));
}

TEST_F(CorrespTest, ChoixDuFiltreEtFrequences) {
  store::Store& t1 = g.stores.create(kDbToken1, "tok1", store::Place::in_ems);
  store::Store& t2 = g.stores.create(kDbToken2, "tok2", store::Place::in_ems);
  auto type = [](store::Store& s, std::uint32_t n) { return s.insertEnd("", celltoken{"f", "f", "$$$", n, {}}); };
  // Frequencies: FreqMin 2 (inclusive), FreqMax 5 (exclusive).
  const store::Ref a1 = type(t1, 2), a2 = type(t2, 4);  // both inside
  const store::Ref b1 = type(t1, 5), b2 = type(t2, 3);  // side 1 at FreqMax
  const store::Ref c1 = type(t1, 3), c2 = type(t2, 1);  // side 2 below FreqMin
  const cellcorresp2 c = {
      {a1, a2, 1.0, 5, 1, 5, 1}, {b1, b2, 1.0, 5, 1, 5, 1}, {c1, c2, 1.0, 5, 1, 5, 1}, {a1, a2, 0.4, 5, 1, 5, 1}};
  auto premiers = [](const cellcorresp& l) {
    std::vector<store::Ref> out;
    for (const co& x : l) out.push_back(x.ref1);
    return out;
  };
  SeuilsFiltrage s;
  EXPECT_EQ(filrageAbsDiff(g, s, c).size(), 4u);  // nothing set: all kept
  s.indicemin = 0.5;
  s.moyenneindice = 1.0;
  EXPECT_EQ(premiers(filrageAbsDiff(g, s, c)), (std::vector<store::Ref>{a1, b1, c1}));
  s.rapportdiff = 2.0;
  s.freqminfiltragecorresp = 2.0;
  s.freqmaxfiltragecorresp = 5.0;
  EXPECT_EQ(premiers(filrageAbsDiff(g, s, c)), (std::vector<store::Ref>{a1}));
  s.pasdefiltrage = true;  // takes precedence: only V1 >= 0
  EXPECT_EQ(filrageAbsDiff(g, s, c).size(), 4u);
  SeuilsFiltrage marge;
  marge.rapportdiff = 5.0;  // v2 = 5 x v3: every candidate dropped
  EXPECT_TRUE(filrageAbsDiff(g, marge, c).empty());
}

}  // namespace
}  // namespace brivel
