// The hot loop of a run: the best-path search over the band of one long
// anchor interval, with the built-in parameters.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>
#include <string>

#include "moteur.h"

namespace {

using namespace brivel;

constexpr std::uint32_t kTaille = 900;

LongueursSegments longueursSynthetiques() {
  std::mt19937 gen(42);
  std::uniform_int_distribution<std::uint32_t> car(10, 250);
  std::vector<LongueursSegments::Segment> t1(kTaille + 2), t2(kTaille + 2);
  for (std::uint32_t k = 1; k <= kTaille; ++k) {
    t1[k].nbcar = car(gen);
    t1[k].longueur = t1[k].nbcar / 6 + 1;
    // Text 2 about 18 % longer, as the expected ratio says, with noise.
    t2[k].nbcar = static_cast<std::uint32_t>(t1[k].nbcar * 1.18) + car(gen) / 10;
    t2[k].longueur = t2[k].nbcar / 6 + 1;
  }
  return {std::move(t1), std::move(t2)};
}

struct Run : bench::Moteur {
  Run() {
    etat.debut = Debut{0, 0, "preal"};
    etat.fin = Fin{kTaille, kTaille};
  }

  // One interval as the staged interval search runs it: a cell every five
  // segments along the diagonal, then the end anchor.
  void chercher(const LongueursSegments& L) {
    etat.chemin.vider();
    etat.chemin.stocker(0, 0, {0, 0, 0.0});
    etat.comptedist = CompteDist{};
    assertdecalageancrage2(etat, 3, "preal");
    RechercheFixe r(g, p, etat, L);
    for (std::uint32_t k = 0; k < kTaille; k += 5) benchmark::DoNotOptimize(r.meilleurchemin(k, k));
    benchmark::DoNotOptimize(r.meilleurchemin(kTaille, kTaille));
  }
};

void BM_BandOf900x900Interval(benchmark::State& state) {
  Run run;
  const LongueursSegments L = longueursSynthetiques();
  for (auto _ : state) run.chercher(L);
  const auto cellules = static_cast<double>(run.etat.chemin.taille());
  state.counters["cells"] = cellules;
  state.counters["bytes_per_cell"] = static_cast<double>(run.etat.chemin.octets()) / cellules;
  state.counters["ns_per_cell"] = benchmark::Counter(cellules * static_cast<double>(state.iterations()),
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_BandOf900x900Interval)->Unit(benchmark::kMillisecond);

// The same interval with the variable-step search (TransitionsFixes 0), its
// steps grown under SeuilRapportMax 3 and every cell logged, the lexical
// weight being 0.0 as in a run (no memo of weights).
void BM_BandOf900x900IntervalVariableSteps(benchmark::State& state) {
  Run run;
  run.p.transitionsfixes = 0;
  run.p.seuilrapportmax = 3.0;
  run.p.indicelex = 1;
  const LongueursSegments L = longueursSynthetiques();
  PoidsCorresp2 poids(run.g, run.textes, run.p);
  for (auto _ : state) {
    run.etat.chemin.vider();
    run.etat.chemin.stocker(0, 0, {0, 0, 0.0});
    run.etat.comptedist = CompteDist{};
    assertdecalageancrage2(run.etat, 3, "preal");
    RechercheVariable r(run.g, run.p, run.etat, poids, L);
    for (std::uint32_t k = 0; k < kTaille; k += 5) benchmark::DoNotOptimize(r.meilleurchemin2(k, k));
    benchmark::DoNotOptimize(r.meilleurchemin2(kTaille, kTaille));
  }
  const auto cellules = static_cast<double>(run.etat.chemin.taille());
  state.counters["cells"] = cellules;
  state.counters["ns_per_cell"] = benchmark::Counter(cellules * static_cast<double>(state.iterations()),
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_BandOf900x900IntervalVariableSteps)->Unit(benchmark::kMillisecond);

// Writing the filled table as "_Chemin.dat" (records and index), as the end
// of the anchor walk does once; and the same through a store in memory, the
// road it took before.
void BM_WriteCheminStore(benchmark::State& state) {
  Run run;
  const LongueursSegments L = longueursSynthetiques();
  run.chercher(L);
  for (auto _ : state)
    if (!ecrireChemin(run.g, run.etat.chemin)) std::abort();
  state.counters["cells"] = static_cast<double>(run.etat.chemin.taille());
}
BENCHMARK(BM_WriteCheminStore)->Unit(benchmark::kMillisecond);

void BM_WriteCheminThroughAStore(benchmark::State& state) {
  Run run;
  const LongueursSegments L = longueursSynthetiques();
  run.chercher(L);
  for (auto _ : state) {
    if (!cree(run.g, nomChemin, selChemin, Place::in_file)) std::abort();
    run.etat.chemin.ecrire(run.g.stores.get(selChemin));
    db_ferme(run.g, selChemin);
  }
  state.counters["cells"] = static_cast<double>(run.etat.chemin.taille());
}
BENCHMARK(BM_WriteCheminThroughAStore)->Unit(benchmark::kMillisecond);

// The table of a wide band: 50,000 rows of 201 cells each (10 million), as
// a long interval without anchors leaves it.
void BM_WriteCheminOfAWideBand(benchmark::State& state) {
  Run run;
  constexpr std::uint32_t kLignes = 50000, kDemiBande = 100;
  for (std::uint32_t i = 0; i < kLignes; ++i)
    for (std::uint32_t j = i > kDemiBande ? i - kDemiBande : 0; j <= i + kDemiBande; ++j)
      run.etat.chemin.stocker(i, j, {1, 1, static_cast<double>(i + j) / 7.0});
  for (auto _ : state)
    if (!ecrireChemin(run.g, run.etat.chemin)) std::abort();
  state.counters["cells"] = static_cast<double>(run.etat.chemin.taille());
}
BENCHMARK(BM_WriteCheminOfAWideBand)->Unit(benchmark::kMillisecond)->Iterations(1);

// Reading the lengths of a book's segments (10,000 of 20 tokens each, per
// text) once at the start of the search.
void BM_ReadSegmentLengths(benchmark::State& state) {
  Run run;
  for (int t = 1; t <= 2; ++t) {
    const std::string sel = t == 1 ? "dbsegment1" : "dbsegment2";
    if (!cree(run.g, sel + ".dat", sel, Place::in_ems)) std::abort();
    store::Store& s = run.g.stores.get(sel);
    IndexSegment ix = initialiserDbSegment(s);
    for (std::uint32_t n = 1; n <= 10000; ++n) {
      cellsegment seg;
      seg.id = std::string("s").append(std::to_string(n));
      seg.num = n;
      for (int k = 0; k < 20; ++k) seg.tokens.push_back(Token{{"orth", "mot"}, {"esp", " "}, {"id", "w1"}});
      seg.nbCar = 100 + n % 50;
      seg.length = 20;
      ix.num->insert(cleNumSegment(n), s.insertEnd("", seg));
    }
    completerDbSegment(s, ix, 10000, 0);
    (t == 1 ? run.textes[0].treesegnum : run.textes[1].treesegnum) = ix.num;
  }
  for (auto _ : state) benchmark::DoNotOptimize(lireLongueursSegments(run.g, run.textes));
  state.counters["segments"] = 20002;
}
BENCHMARK(BM_ReadSegmentLengths)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
