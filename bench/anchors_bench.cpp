// Chaining the anchor store of a book: a few thousand candidates, one in ten
// a conflict, between the two end marks.

#include <benchmark/benchmark.h>

#include "anchors/ancrages.h"
#include "foundation/keys.h"

namespace {

using namespace brivel;

// The candidates are indexed in treeal1 alone; treeal2 is created but left empty here. Both
// indexes come from the store, so etat's pointers serve only while that store is open.
void remplir(EtatFondation& g, EtatAncrage& etat, std::uint32_t n) {
  store::Store& s = g.stores.create(kDbAncrage, kFichierAncrage, store::Place::in_ems);
  etat.treeal1 = &s.createIndex("index1", 8, 4);
  etat.treeal2 = &s.createIndex("index2", 8, 4);
  const store::Ref bidon = s.insertEnd("bidon", std::uint32_t{0});
  auto ajoute = [&](std::string_view chaine, std::uint32_t i, std::uint32_t c, std::vector<std::uint32_t> j,
                    std::string_view st) {
    etat.treeal1->insert(num_key(i, 8), s.insertEnd(chaine, cellal{0, bidon, bidon, {i, c}, std::move(j),
                                                                std::string(st)}));
  };
  ajoute("preal", 0, 0, {0}, "preal");
  for (std::uint32_t k = 1; k <= n; ++k) {
    // Every tenth entry has two candidates, the next number and its own. For k = 10 they are 11
    // and 10, and 11 is also the single candidate of k = 11, so two entries claim it. With n =
    // 1000, the last entry claims 1001, the place of the closing mark.
    if (k % 10 == 0) ajoute("", k, 1, {k + 1, k}, "conflit");
    else ajoute("", k, 1 + k % 3, {k}, "ok");
  }
  ajoute("preal", n + 1, 0, {n + 1}, "preal");
}

void BM_chainerBinomes(benchmark::State& state) {
  const auto n = static_cast<std::uint32_t>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    EtatFondation g;
    EtatAncrage etat;
    remplir(g, etat, n);
    state.ResumeTiming();
    bool ok = chainerBinomes(g, kDbAncrage, *etat.treeal1, *etat.treeal2);
    benchmark::DoNotOptimize(ok);
    state.PauseTiming();
    // Filling and closing both fall outside the clock, and each pass chains a newly built store,
    // not one already chained.
    g.stores.close(kDbAncrage);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_chainerBinomes)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
