// The search of one anchor interval as long as a whole text without any
// anchor (10,000 to 50,000 sentences a side), with the shipped default
// store's band and widest interval: the interval search, then the writing
// of "_Chemin.dat". The capped band keeps both linear in the length: the
// cells, the table's bytes and the time per cell stay flat across sizes.
// The whole run on such texts is timed by bench/sansancre.sh.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>
#include <string>

#include "moteur.h"

namespace {

using namespace brivel;

LongueursSegments longueurs(std::uint32_t n) {
  std::mt19937 gen(42);
  std::uniform_int_distribution<std::uint32_t> car(10, 250), bruit(0, 25);
  std::vector<LongueursSegments::Segment> t1(n + 2), t2(n + 2);
  for (std::uint32_t k = 1; k <= n; ++k) {
    t1[k].nbcar = car(gen);
    t1[k].longueur = t1[k].nbcar / 6 + 1;
    // About the expected ratio of the built-in values, with noise.
    t2[k].nbcar = static_cast<std::uint32_t>(t1[k].nbcar * 1.18) + bruit(gen);
    t2[k].longueur = t2[k].nbcar / 6 + 1;
  }
  return {std::move(t1), std::move(t2)};
}

struct Run : bench::Moteur {
  Run() {
    // The default store's widest interval.
    p.amplitudemaximum = 60000;
  }

  // The walk's one interval, from the start sentinels to the end ones.
  void chercher(const LongueursSegments& L, std::uint32_t n) {
    etat.chemin.vider();
    etat.chemin.stocker(0, 0, {0, 0, 0.0});
    etat.comptedist = CompteDist{};
    etat.decrochement.clear();
    assertdecalageancrage2(etat, 3, "preal");
    etat.debut = Debut{0, 0, "preal"};
    etat.fin = Fin{n + 1, n + 1};
    RechercheIntervalle r(g, textes, p, etat, L);
    if (!r.lancemeilleurchemin(n + 1, n + 1) || !etat.decrochement.empty()) std::abort();
  }
};

void BM_IntervalWithoutAnchor(benchmark::State& state) {
  const auto n = static_cast<std::uint32_t>(state.range(0));
  Run run;
  const LongueursSegments L = longueurs(n);
  for (auto _ : state) run.chercher(L, n);
  const auto cellules = static_cast<double>(run.etat.chemin.taille());
  state.counters["cells"] = cellules;
  state.counters["cells_per_sentence"] = cellules / n;
  state.counters["table_MB"] = static_cast<double>(run.etat.chemin.octets()) / (1 << 20);
  state.counters["ns_per_cell"] = benchmark::Counter(cellules * static_cast<double>(state.iterations()),
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_IntervalWithoutAnchor)->Arg(10000)->Arg(25000)->Arg(50000)->Unit(benchmark::kMillisecond);

void BM_WriteCheminOfIntervalWithoutAnchor(benchmark::State& state) {
  const auto n = static_cast<std::uint32_t>(state.range(0));
  Run run;
  run.chercher(longueurs(n), n);
  for (auto _ : state)
    if (!ecrireChemin(run.g, run.etat.chemin)) std::abort();
  const auto cellules = static_cast<double>(run.etat.chemin.taille());
  state.counters["cells"] = cellules;
  state.counters["ns_per_cell"] = benchmark::Counter(cellules * static_cast<double>(state.iterations()),
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_WriteCheminOfIntervalWithoutAnchor)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
