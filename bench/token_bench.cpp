// Cost of building, copying and reading word tokens: the compact Token
// against the plain list of string pairs it replaces.
#include <benchmark/benchmark.h>

#include <string>
#include <utility>
#include <vector>

#include "foundation/token.h"

namespace {

using PairToken = std::vector<std::pair<std::string, std::string>>;

// Callers increment their counter before the call, so a list of 4096 words has the identifiers t1
// to t4096.
std::string idOf(std::size_t i) {
  std::string id = "t";
  id += std::to_string(i);
  return id;
}

std::vector<std::string> words() {
  static const char* base[] = {"Emma", "le", "de", "chambre", "avait", "la", ",", "regardait",
                               "et", "pharmacien", "Charles", "qu'il", "lui", ".", "une",
                               "extraordinairement"};
  std::vector<std::string> out;
  // The modulus must match the 16 base words; each one then occurs 256 times. Only the last, of 18
  // characters, is too long for the 15 that a libstdc++ string holds without a heap allocation.
  for (int i = 0; i < 4096; ++i) out.emplace_back(base[i % 16]);
  return out;
}

void BM_BuildCompact(benchmark::State& st) {
  auto ws = words();
  for (auto _ : st) {
    brivel::listetoken toks;
    // Reserving the full size keeps the growth of the list out of the measure. The list is local
    // to the iteration, so its destruction is timed with its construction.
    toks.reserve(ws.size());
    std::size_t i = 0;
    for (const auto& w : ws) {
      std::string id = idOf(++i);
      toks.push_back(brivel::Token{{"orth", w}, {"id", id}, {"esp", " "}});
    }
    benchmark::DoNotOptimize(toks.data());
  }
  st.SetItemsProcessed(st.iterations() * static_cast<std::int64_t>(ws.size()));
}
BENCHMARK(BM_BuildCompact);

// Same words, attributes and order of steps as in BM_BuildCompact, so that only the token type
// differs; a change to one must be made to the other.
void BM_BuildPairs(benchmark::State& st) {
  auto ws = words();
  for (auto _ : st) {
    std::vector<PairToken> toks;
    toks.reserve(ws.size());
    std::size_t i = 0;
    for (const auto& w : ws) {
      std::string id = idOf(++i);
      // The elements of an initializer list are constant, so the vector copies the three temporary
      // pairs rather than moving them.
      toks.push_back(PairToken{{"orth", w}, {"id", id}, {"esp", " "}});
    }
    benchmark::DoNotOptimize(toks.data());
  }
  st.SetItemsProcessed(st.iterations() * static_cast<std::int64_t>(ws.size()));
}
BENCHMARK(BM_BuildPairs);

void BM_CopyListCompact(benchmark::State& st) {
  auto ws = words();
  brivel::listetoken toks;
  std::size_t i = 0;
  // This list is built before the timed loop, so its growth and the making of identifiers do not
  // count.
  for (const auto& w : ws)
    toks.push_back(brivel::Token{{"orth", w}, {"id", idOf(++i)}, {"esp", " "}});
  for (auto _ : st) {
    brivel::listetoken copy = toks;
    benchmark::DoNotOptimize(copy.data());
  }
  st.SetItemsProcessed(st.iterations() * static_cast<std::int64_t>(ws.size()));
}
BENCHMARK(BM_CopyListCompact);

void BM_CopyListPairs(benchmark::State& st) {
  auto ws = words();
  std::vector<PairToken> toks;
  std::size_t i = 0;
  for (const auto& w : ws)
    toks.push_back(PairToken{{"orth", w}, {"id", idOf(++i)}, {"esp", " "}});
  for (auto _ : st) {
    // A deep copy: one allocation for the list, one for each of the 4096 tokens and, with
    // libstdc++, one for each of the 256 long words, 4353 in all.
    std::vector<PairToken> copy = toks;
    benchmark::DoNotOptimize(copy.data());
  }
  st.SetItemsProcessed(st.iterations() * static_cast<std::int64_t>(ws.size()));
}
BENCHMARK(BM_CopyListPairs);

// The text of a token list: esp then orth of every token.
void BM_ConcatFormeCompact(benchmark::State& st) {
  auto ws = words();
  brivel::listetoken toks;
  std::size_t i = 0;
  for (const auto& w : ws)
    toks.push_back(brivel::Token{{"orth", w}, {"id", idOf(++i)}, {"esp", " "}});
  for (auto _ : st) {
    // The string starts empty in each iteration and reserves nothing, so its reallocations are
    // part of the measured cost.
    std::string text;
    for (const auto& t : toks) {
      text += brivel::tag_valeur(t, "esp");
      text += brivel::tag_valeur(t, "orth");
    }
    benchmark::DoNotOptimize(text.data());
  }
  st.SetItemsProcessed(st.iterations() * static_cast<std::int64_t>(ws.size()));
}
BENCHMARK(BM_ConcatFormeCompact);

}  // namespace

BENCHMARK_MAIN();
