// Recording a whole book into its token and segment stores: every word
// occurrence goes through the type recording.
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "document/entrees.h"
#include "foundation/codes.h"

namespace {

// The French "Swann" as plain paragraphs, five times over (a long novel's
// worth of words); a synthetic text of that size when the corpus is absent.
const std::vector<std::string>& paragraphes() {
  static const std::vector<std::string> p = [] {
    std::vector<std::string> un;
    std::ifstream in(BRIVEL_TEST_DATA "/transread/swann.fr.xml", std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string xml = ss.str();
    std::string courant;
    for (std::size_t i = 0; i < xml.size();) {
      if (xml.compare(i, 4, "</p>") == 0) un.push_back(std::exchange(courant, {}));
      if (xml[i] != '<') {
        ++i;
        continue;
      }
      std::size_t fin = xml.find('>', i);
      if (fin == std::string::npos) break;
      bool mot = xml.compare(i, 2, "<w") == 0;
      i = fin + 1;
      if (mot) {
        std::size_t f = xml.find('<', i);
        if (!courant.empty()) courant += ' ';
        courant += xml.substr(i, f - i);
        i = f;
      }
    }
    if (un.empty()) {
      const std::string phrase = "Emma regardait la chambre de Charles, et le pharmacien lui parlait. ";
      for (int k = 0; k < 2000; ++k) {
        std::string t;
        for (int j = 0; j < 4; ++j) t += phrase + std::to_string(k % 300) + " ";
        un.push_back(t);
      }
    }
    std::vector<std::string> out;
    for (int k = 0; k < 5; ++k) out.insert(out.end(), un.begin(), un.end());
    return out;
  }();
  return p;
}

// One document read from the first paragraph to the completed stores;
// writeEach writes the changed types after every sentence, close to what a
// recorder that kept no types in memory would pay (it would write them after
// every occurrence).
void lireLivre(benchmark::State& state, bool writeEach) {
  std::int64_t occurrences = 0;
  for (auto _ : state) {
    brivel::EtatFondation g;
    brivel::EtatEntree e;
    brivel::store::Store& tok = g.stores.create(brivel::kDbToken, "t", brivel::store::Place::in_ems);
    brivel::IndexToken it = brivel::initialiserDbToken(tok);
    brivel::store::Store& seg = g.stores.create(brivel::kDbSegment, "s", brivel::store::Place::in_ems);
    brivel::IndexSegment is = brivel::initialiserDbSegment(seg);
    e.treetokkey = it.key;
    e.treetokcode = it.code;
    e.treetokforme = it.forme;
    e.treesegnum = is.num;
    e.treesegid = is.id;
    e.treesegpreal = is.preal;
    e.nbseg = 0;
    e.codeaaa = brivel::kPremierCode;
    e.nbs = e.nbocc = e.nbcar = e.nbtok = 0;
    e.listetagcleindex2 = brivel::listechaine{"orth"};
    brivel::assertParamSegParDefaut(e);
    for (const auto& p : paragraphes()) {
      std::vector<brivel::listechaine> phrases = brivel::bloc_listeSegment(e, p);
      if (!writeEach) {
        brivel::enregistrerlisteseg(g, e, phrases);
        continue;
      }
      for (auto& phrase : phrases) {
        brivel::enregistrerlisteseg(g, e, {std::move(phrase)});
        brivel::ecrireTypesEnCours(g, e);
      }
    }
    brivel::completerDbSegment(seg, is, *e.nbseg, *brivel::nbcarounbocc(e));
    brivel::completerDbToken(g, e, *e.nbtok, *e.nbocc);
    occurrences = *e.nbocc;
    state.counters["segments"] = *e.nbseg;
    state.counters["types"] = *e.nbtok;
  }
  state.counters["occurrences"] = static_cast<double>(occurrences);
  state.SetItemsProcessed(state.iterations() * occurrences);
}

void BM_RecordBook(benchmark::State& state) { lireLivre(state, false); }
BENCHMARK(BM_RecordBook)->Unit(benchmark::kMillisecond);

void BM_RecordBookWritingTypesEachSentence(benchmark::State& state) { lireLivre(state, true); }
BENCHMARK(BM_RecordBookWritingTypesEachSentence)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
