// The sentence and form rules run over every block of whole books.
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "document/entrees.h"

namespace {

// The French opening of "Swann" as plain text, one paragraph per line, when
// the book is in tests/data; otherwise a synthetic text of the same size.
const std::vector<std::string>& paragraphes() {
  // The lambda runs once, on the first call, and later calls give the same vector, so one parse
  // serves all three benchmarks.
  static const std::vector<std::string> p = [] {
    std::vector<std::string> out;
    // A file that cannot be opened leaves the text empty: the scan below does not run and the
    // synthetic paragraphs are used instead.
    std::ifstream in(BRIVEL_TEST_DATA "/transread/swann.fr.xml", std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string xml = ss.str();
    std::string courant;
    for (std::size_t i = 0; i < xml.size();) {
      // The position does not move here, so the same closing tag is then skipped by the tag branch
      // below. Text after the last closing tag is never pushed.
      if (xml.compare(i, 4, "</p>") == 0) {
        out.push_back(std::move(courant));
        // A moved-from string has an unspecified content, so it is emptied before the next
        // paragraph is gathered.
        courant.clear();
      }
      if (xml[i] == '<') {
        std::size_t fin = xml.find('>', i);
        if (fin == std::string::npos) break;
        bool mot = xml.compare(i, 2, "<w") == 0;
        i = fin + 1;
        if (mot) {
          // Words are joined by one space whatever lay between their tags: two w elements holding
          // "Elle" and "dort" give "Elle dort". With no further tag, the rest of the file is the
          // word and the loop ends.
          std::size_t f = xml.find('<', i);
          if (!courant.empty()) courant += ' ';
          courant += xml.substr(i, f - i);
          i = f;
        }
      } else {
        ++i;
      }
    }
    // The phrase is 58 bytes long, so four per paragraph and 3000 paragraphs make 696,000 bytes.
    if (out.empty()) {
      const std::string phrase = "M. Dupont \xC3\xA9tait assis, l'\xC3\xA9t\xC3\xA9 1.5 kg etc. Oui ?! Non... ";
      for (int k = 0; k < 3000; ++k) {
        std::string t;
        for (int j = 0; j < 4; ++j) t += phrase;
        out.push_back(t);
      }
    }
    return out;
  }();
  return p;
}

int64_t octets() {
  int64_t n = 0;
  for (const auto& s : paragraphes()) n += static_cast<int64_t>(s.size());
  return n;
}

void BM_BlocListeSegment(benchmark::State& state) {
  brivel::EtatEntree e;
  brivel::assertParamSegParDefaut(e);
  // One iteration treats all the paragraphs, which is why the byte rate multiplies the iterations
  // by the size of the whole text.
  for (auto _ : state)
    for (const auto& p : paragraphes()) benchmark::DoNotOptimize(brivel::bloc_listeSegment(e, p));
  state.SetBytesProcessed(state.iterations() * octets());
}
BENCHMARK(BM_BlocListeSegment)->Unit(benchmark::kMillisecond);

void BM_ChaineListeForme(benchmark::State& state) {
  brivel::EtatEntree e;
  brivel::assertParamSegParDefaut(e);
  for (auto _ : state)
    for (const auto& p : paragraphes()) benchmark::DoNotOptimize(brivel::chaine_listeforme(e, p));
  state.SetBytesProcessed(state.iterations() * octets());
}
BENCHMARK(BM_ChaineListeForme)->Unit(benchmark::kMillisecond);

void BM_PourChaqueForme(benchmark::State& state) {
  brivel::EtatEntree e;
  brivel::assertParamSegParDefaut(e);
  for (auto _ : state) {
    // Summing the lengths makes the result depend on every form handed to the callback, so the
    // calls cannot be optimised away.
    std::size_t n = 0;
    for (const auto& p : paragraphes())
      brivel::pourChaqueForme(e, p, [&](std::string_view, std::string_view f) { n += f.size(); });
    benchmark::DoNotOptimize(n);
  }
  state.SetBytesProcessed(state.iterations() * octets());
}
BENCHMARK(BM_PourChaqueForme)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
