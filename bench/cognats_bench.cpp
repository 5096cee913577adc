// The cognate weight of a sentence pair (every word pair tested) and the
// common chain of two words.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "cognates/dcognat.h"
#include "corresp/corresp.h"

namespace brivel {
namespace {

const char* const kMots1[] = {"le", "gouvernement", "de", "la", "r\xc3\xa9publique", "a", "d\xc3\xa9" "cid\xc3\xa9",
                              "que", "les", "nations", "internationales", "2006", "table", "pr\xc3\xa9sident",
                              "constitutionnel", "et", "il", "dit", "maison", "soleil"};
const char* const kMots2[] = {"the", "government", "of", "the", "republic", "has", "decided", "that", "the",
                              "international", "nations", "2006", "tables", "president", "constitutional", "and",
                              "he", "said", "house", "sun"};

std::vector<std::string> phrase(const char* const* mots, std::size_t taille, std::size_t n) {
  std::vector<std::string> v;
  for (std::size_t k = 0; k < n; ++k) v.emplace_back(mots[(k * 7) % taille]);
  return v;
}

void parametres(Globals& g) {
  g.proportionscm = 0.66;
  g.ponderations = std::vector<std::uint8_t>{10, 10, 5, 1, 8, 6, 6, 3, 8, 10};
}

void BM_PoidsCognatsPhrases(benchmark::State& state) {
  Globals g;
  parametres(g);
  const auto n = static_cast<std::size_t>(state.range(0));
  const auto a = phrase(kMots1, std::size(kMots1), n), b = phrase(kMots2, std::size(kMots2), n);
  for (auto _ : state) benchmark::DoNotOptimize(poidsCognatsCM(g, a, b).weight);
  state.SetItemsProcessed(state.iterations() * state.range(0) * state.range(0));
}
// Words per side; the engine weighs sides of up to 10000 pairs.
BENCHMARK(BM_PoidsCognatsPhrases)->Arg(20)->Arg(50)->Arg(99);

void BM_ChaineMaximale(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(chainemaximale("constitutionnellement", "constitutionally"));
}
BENCHMARK(BM_ChaineMaximale);

void BM_ExtractionCognats(benchmark::State& state) {
  Globals g;
  parametres(g);
  const auto n = static_cast<std::size_t>(state.range(0));
  listetoken t1, t2;
  for (std::size_t k = 0; k < n; ++k) {
    const std::string n = std::to_string(k);
    t1.push_back(Token{{"orth", kMots1[(k * 7) % std::size(kMots1)]}, {"id", std::string("a").append(n)}});
    t2.push_back(Token{{"orth", kMots2[(k * 7) % std::size(kMots2)]}, {"id", std::string("b").append(n)}});
  }
  const auto len = static_cast<std::uint32_t>(n);
  for (auto _ : state) benchmark::DoNotOptimize(extractCorresp(g, "cognat", t1, len, t2, len).size());
  state.SetItemsProcessed(state.iterations() * state.range(0) * state.range(0));
}
BENCHMARK(BM_ExtractionCognats)->Arg(20)->Arg(99);

}  // namespace
}  // namespace brivel

BENCHMARK_MAIN();
