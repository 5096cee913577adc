// The sequence of the four extraction stages, run with stand-in operations
// that log their calls and give scripted filter counts.

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>

#include "ancrage_fixture.h"

namespace brivel::test {
namespace {

class Etapes : public AncrageTest {
 protected:
  // One letter per call: R relevertransfuges, F filtreprealign, C creerindexconv,
  // D deleteindexconv, P deleteprealign, X confronter; "|" marks the flags
  // seen by relevertransfuges (n, m, t).
  std::string trace;
  std::deque<std::uint32_t> comptes;  // filter counts, the last one repeated
  std::uint32_t ajout1 = 0, ajout2 = 0;  // transfuge totals each collection adds
  std::string minCounts;

  EtapesTransfuges ops() {
    EtapesTransfuges op;
    op.disponibles = true;
    op.relevertransfuges = [this](EtatFondation&, EtatAncrage& e) {
      trace += "|";
      if (e.integrenombre) trace += "n";
      if (e.integremaj) trace += "m";
      if (e.integretransfuge) trace += "t";
      trace += "R";
      *e.nbtransfuge1 += ajout1;
      *e.nbtransfuge2 += ajout2;
      return true;
    };
    op.confronter = [this](EtatFondation&, EtatAncrage&) { return trace += "X", true; };
    op.deleteprealign = [this](EtatFondation&, EtatAncrage&) { return trace += "P", true; };
    op.creerindexconv = [this](EtatFondation&, EtatAncrage&) { return trace += "C", true; };
    op.deleteindexconv = [this](EtatFondation&, EtatAncrage&) { return trace += "D", true; };
    op.filtreprealign = [this](EtatFondation&, EtatAncrage&, std::uint8_t mc) -> std::optional<std::uint32_t> {
      trace += "F";
      minCounts += std::to_string(mc);
      const std::uint32_t n = comptes.front();
      if (comptes.size() > 1) comptes.pop_front();
      return n;
    };
    return op;
  }
  std::optional<double> statReel(std::string_view nom) {
    store::Store& s = g.stores.get(selStats);
    auto r = s.first(nom);
    if (!r) return std::nullopt;
    return s.read<double>(*r);
  }
  std::uint32_t nbbin() {
    store::Store& s = g.stores.openReadOnly("lu", *g.path + "_Ancrage.dat", store::Place::in_file);
    return s.read<std::uint32_t>(*s.first("nbbin"));
  }
};

TEST_F(Etapes, FourStagesInOrderWithTheirFlagsCountsAndStatistics) {
  bitexte(100, 100);
  comptes = {0, 10, 10,  // stage 1: first filter unused, first pass, one repeat
             12, 12,     // stage 2
             20, 20,     // stage 3
             30, 30};    // stage 4
  ajout1 = 4;
  ajout2 = 6;
  ASSERT_TRUE(prealigneAncrages(g, textes, p, etat, ops()));

  EXPECT_EQ(trace,
            "|nRFCPXF" "DCPXF"     // stage 1
            "DC|nmRPXF" "DCPXF"    // stage 2
            "DC|nmtRPXF" "DCPXF"   // stage 3
            "DC|nmtRPXF" "DCPXF"   // stage 4
            "D");                  // emptied before the save
  EXPECT_EQ(minCounts, "222222211");
  EXPECT_EQ(statReel("RappelTransfugesNum"), 0.1);
  EXPECT_EQ(statReel("RappelTransfugesMaj"), 0.12);
  EXPECT_EQ(statReel("RappelTransfuges"), 0.2);
  EXPECT_EQ(statReel("RappelTransfugesSimples"), 0.3);
  // The totals of the last stage only: 2 x min(4, 6) / (500 + 500).
  EXPECT_EQ(statReel("DensiteTransfuges"), 8.0 / 1000.0);
  EXPECT_EQ(chercheStatsInt(g, "NbPreal"), "30");
  EXPECT_EQ(nbbin(), 30u);

  const std::string log = journal();
  const char* lignes[] = {
      "Transfuges numeriques : 10 points d'ancrage.\nNbTransfuge nombres\t4\t6\n",
      "Transfuges avec majuscule : 12 points d'ancrage.\nNbTransfuges maj\t4\t6\n",
      "Transfuges quelconques redondants : 20 points d'ancrage.\nNbTransfuges\t4\t6\n",
      "Transfuges quelconques : 30 points d'ancrage.\n",
      "Proportion de points d'ancrage extraits (rappel) : 0.3\n",
  };
  std::size_t pos = 0;
  for (const char* l : lignes) {
    const std::size_t p = log.find(l, pos);
    EXPECT_NE(p, std::string::npos) << l << "\n" << log;
    if (p != std::string::npos) pos = p;
  }
  EXPECT_EQ(log.find("passee"), std::string::npos) << log;
  EXPECT_FALSE(etat.integrenombre || etat.integremaj || etat.integretransfuge);
  EXPECT_FALSE(etat.numrepeat2);
}

// When a stage ends: a count that does not grow, or one above the ceiling
// RappelMaximumAncrages x nbseg1 (here 0.5 x 100). The count of the last pass
// is the one recorded, even when it fell.
TEST_F(Etapes, RepeatPassesEndWhenTheCountStopsGrowingOrPassesTheCeiling) {
  struct Cas {
    std::deque<std::uint32_t> comptes;
    std::size_t passes;  // filter calls after the first pass
    std::uint32_t retenu;
  };
  const Cas cas[] = {
      {{0, 10, 10}, 1, 10},       // same count
      {{0, 10, 12, 11}, 2, 11},   // fewer: the smaller count is kept
      {{0, 10, 51}, 1, 51},       // 0.51 > 0.5
      {{0, 10, 50, 50}, 2, 50},   // 0.5 is not above 0.5
      {{0, 60, 70}, 1, 70},       // above the ceiling at once: one repeat still runs
  };
  bitexte(100, 100);
  p.etapearret = 1;
  p.rappelmaximumancrages = 0.5;
  for (const Cas& c : cas) {
    trace.clear();
    comptes = c.comptes;
    EtatAncrage e;
    ASSERT_TRUE(prealigneAncrages(g, textes, p, e, ops()));
    const std::size_t filtres = static_cast<std::size_t>(std::count(trace.begin(), trace.end(), 'F'));
    EXPECT_EQ(filtres - 2, c.passes) << trace;
    EXPECT_EQ(chercheStatsInt(g, "NbPreal"), std::to_string(c.retenu)) << trace;
  }
  EXPECT_FALSE(statReel("RappelTransfugesMaj"));
}

// A stage whose first pass fails does not run; its statistics carry the count
// of the stage before. A failed first pass of stage 1 leaves no count at all,
// so nothing after it runs and the extraction fails.
TEST_F(Etapes, AFailingFirstPassEndsItsStageOnly) {
  bitexte(10, 10);
  p.etapearret = 2;
  comptes = {0, 4, 4};
  EtapesTransfuges op = ops();
  int collectes = 0;
  auto relever = op.relevertransfuges;
  op.relevertransfuges = [&](EtatFondation& gg, EtatAncrage& e) { return ++collectes == 1 && relever(gg, e); };
  ASSERT_TRUE(prealigneAncrages(g, textes, p, etat, op));
  EXPECT_EQ(statReel("RappelTransfugesMaj"), 0.4);
  EXPECT_EQ(chercheStatsInt(g, "NbPreal"), "4");

  EtatAncrage autre;
  db_ferme(g, selStats);
  ASSERT_TRUE(recreerdbstats(g, ".en", ".fr", 10, 50, 0, 10, 50, 0));
  op.relevertransfuges = [](EtatFondation&, EtatAncrage&) { return false; };
  EXPECT_FALSE(prealigneAncrages(g, textes, p, autre, op));
  EXPECT_FALSE(statReel("RappelTransfugesNum"));
}

}  // namespace
}  // namespace brivel::test
