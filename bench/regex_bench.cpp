// Token patterns over a book-sized text: one token at a time, as the lexicon
// builder tests its entries, and every match in sentence-long segments.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "lexicon/regex.h"

namespace {

using namespace brivel;

listetoken livre(std::size_t n) {
  static const char* mots[] = {"le",     "chat",   "dort",       "la",    "maison", "lentement",
                               "et",     "Emma",   "rapidement", "de",    "un",     "jardin",
                               "regarde", "souvent", "les",       "arbres", ",",     "."};
  listetoken l;
  l.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    const char* m = mots[(i * 7 + i / 5) % std::size(mots)];
    std::string id = std::to_string(i);
    id.insert(id.begin(), 't');
    l.push_back(Token{{"orth", m}, {"esp", " "}, {"id", id}});
  }
  return l;
}

void compile(EtatLexique& g, std::string_view pattern) {
  g.dernieretat = 2;
  std::string body = traiterDebutArret(g, pattern, 1);
  if (!construireAutomate1(g, body, 1, 0)) std::abort();
}

void BM_TokenATokenValeur(benchmark::State& st) {
  const listetoken toks = livre(200000);
  EtatLexique g;
  compile(g, "^<orth=/^[a-z]+ment$>$");
  for (auto _ : st) {
    std::size_t n = 0;
    listetoken un(1);
    for (const auto& t : toks) {
      un[0] = t;
      if (chercheSuiteToken(g, 1, un, {}, {}, "debutdechaine", "findechaine")) ++n;
    }
    benchmark::DoNotOptimize(n);
  }
  st.SetItemsProcessed(static_cast<std::int64_t>(st.iterations() * toks.size()));
}
BENCHMARK(BM_TokenATokenValeur)->Unit(benchmark::kMillisecond);

void BM_SuitesDansSegments(benchmark::State& st) {
  const listetoken toks = livre(200000);
  EtatLexique g;
  compile(g, "(<le>|<la>|<les>)<>{0,2}<orth=/^[a-z]+$>");
  for (auto _ : st) {
    std::size_t n = 0;
    for (std::size_t p = 0; p < toks.size(); p += 25) {
      listetoken seg(toks.begin() + static_cast<std::ptrdiff_t>(p),
                     toks.begin() + static_cast<std::ptrdiff_t>(std::min(p + 25, toks.size())));
      n += toutesSuitesToken(g, 1, seg, {}, {}, "pasdebutdechaine", "pasfindechaine").size();
    }
    benchmark::DoNotOptimize(n);
  }
  st.SetItemsProcessed(static_cast<std::int64_t>(st.iterations() * toks.size()));
}
BENCHMARK(BM_SuitesDansSegments)->Unit(benchmark::kMillisecond);

// A pattern whose walk has many ways through the same tokens and, with the
// final b, no match: every way used to be tried again from each point.
void BM_AlternativesSansIssue(benchmark::State& st) {
  EtatLexique g;
  compile(g, "(<a>|<a><a>)+$");
  listetoken toks(40, Token{{"orth", "a"}});
  toks.push_back(Token{{"orth", "b"}});
  for (auto _ : st) {
    auto r = chercheSuiteToken(g, 1, toks, {}, {}, ancrageDebut(g, 1), ancrageArret(g, 1));
    if (r) std::abort();
  }
}
BENCHMARK(BM_AlternativesSansIssue)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
