// The cognate weight of a sentence pair (every word pair tested), the
// common chain of two words, and the cognate-density pre-alignment.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "cognates/dcognat.h"
#include "cognates/prealignement.h"
#include "corresp/corresp.h"
#include "document/stores.h"
#include "document/texte.h"
#include "driver/run.h"
#include "foundation/cellal.h"
#include "foundation/keys.h"
#include "foundation/log.h"
#include "foundation/wrappers.h"

namespace brivel {
namespace {

// Accented letters are written as UTF-8 bytes. One literal is cut in two after \xa9 because a
// hexadecimal escape takes every hex digit that follows, and the next letter, c, is one.
const char* const kMots1[] = {"le", "gouvernement", "de", "la", "r\xc3\xa9publique", "a", "d\xc3\xa9" "cid\xc3\xa9",
                              "que", "les", "nations", "internationales", "2006", "table", "pr\xc3\xa9sident",
                              "constitutionnel", "et", "il", "dit", "maison", "soleil"};
// Both lists hold 20 words, and a word mostly has its translation at the same index; "nations" and
// "internationales" are the exception, with their counterparts swapped at indexes 9 and 10.
const char* const kMots2[] = {"the", "government", "of", "the", "republic", "has", "decided", "that", "the",
                              "international", "nations", "2006", "tables", "president", "constitutional", "and",
                              "he", "said", "house", "sun"};

std::vector<std::string> phrase(const char* const* mots, std::size_t taille, std::size_t n) {
  std::vector<std::string> v;
  // The step of 7 shares no factor with 20, so all the words come up before one repeats: indexes
  // 0, 7, 14, 1, 8 and so on. A list whose size is a multiple of 7 would show only part of its
  // words.
  for (std::size_t k = 0; k < n; ++k) v.emplace_back(mots[(k * 7) % taille]);
  return v;
}

ParametresAlignement parametres() {
  ParametresAlignement p;
  p.proportionscm = 0.66;
  p.ponderations = std::vector<std::uint8_t>{10, 10, 5, 1, 8, 6, 6, 3, 8, 10};
  return p;
}

void BM_PoidsCognatsPhrases(benchmark::State& state) {
  const ParametresAlignement p = parametres();
  const auto n = static_cast<std::size_t>(state.range(0));
  const auto a = phrase(kMots1, std::size(kMots1), n), b = phrase(kMots2, std::size(kMots2), n);
  for (auto _ : state) benchmark::DoNotOptimize(poidsCognatsCM(p, a, b).weight);
  // An item is one word pair, so the count grows with the square of the side: 20 words give 400
  // pairs, and 99 give 9801, just under the 10000 limit.
  state.SetItemsProcessed(state.iterations() * state.range(0) * state.range(0));
}
// Words per side; the engine weighs sides of up to 10000 pairs.
BENCHMARK(BM_PoidsCognatsPhrases)->Arg(20)->Arg(50)->Arg(99);

void BM_ChaineMaximale(benchmark::State& state) {
  // The two words share their first 12 letters and then part, and no limit is given, so the chain
  // is computed in full.
  for (auto _ : state) benchmark::DoNotOptimize(chainemaximale("constitutionnellement", "constitutionally"));
}
BENCHMARK(BM_ChaineMaximale);

// Two words of 10 KB: the cognate test and the chain as it asks for it (a
// chain over 10 weighs nothing), against the whole chain.
std::string motLong(std::size_t n, std::uint32_t graine) {
  std::string m;
  // The k / 7 term shifts the letters by one every seven places, so the word does not simply
  // repeat every 26 letters. With graine 7, place 7 gets (49 + 1) % 26 = 24, a y, where the plain
  // product would give an x.
  for (std::size_t k = 0; k < n; ++k) m += static_cast<char>('a' + (k * graine + k / 7) % 26);
  return m;
}
void BM_MotsLongs(benchmark::State& state) {
  const ParametresAlignement p = parametres();
  const std::string a = motLong(10000, 7), b = motLong(9500, 11);
  for (auto _ : state) {
    // The argument selects the variant and is not a size: 0 is the whole cognate test, 1 the chain
    // with its limit, 2 the chain without one.
    switch (state.range(0)) {
      case 0: benchmark::DoNotOptimize(cognatCM(p, a, b)); break;
      case 1: benchmark::DoNotOptimize(chainemaximale(a, b, 10)); break;
      default: benchmark::DoNotOptimize(chainemaximale(a, b)); break;
    }
  }
}
BENCHMARK(BM_MotsLongs)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_ExtractionCognats(benchmark::State& state) {
  EtatFondation g;
  const ParametresAlignement p = parametres();
  const EtatCorresp etat;
  const auto n = static_cast<std::size_t>(state.range(0));
  listetoken t1, t2;
  for (std::size_t k = 0; k < n; ++k) {
    // This n hides the word count inside the loop body only; the loop condition still reads the
    // count. The prefixes a and b keep the ids of the two sides apart.
    const std::string n = std::to_string(k);
    t1.push_back(Token{{"orth", kMots1[(k * 7) % std::size(kMots1)]}, {"id", std::string("a").append(n)}});
    t2.push_back(Token{{"orth", kMots2[(k * 7) % std::size(kMots2)]}, {"id", std::string("b").append(n)}});
  }
  const auto len = static_cast<std::uint32_t>(n);
  for (auto _ : state) benchmark::DoNotOptimize(extractCorresp(g, p, etat, "cognat", t1, len, t2, len).size());
  state.SetItemsProcessed(state.iterations() * state.range(0) * state.range(0));
}
BENCHMARK(BM_ExtractionCognats)->Arg(20)->Arg(99);

// The cognate-density pre-alignment over one rectangle of about a million
// cells: two texts of 4,800 sentences of 20 words, only their end marks as
// anchors, every cell scored by the cognate extraction.
void BM_PrealignementCognats(benchmark::State& state) {
  namespace fs = std::filesystem;
  const fs::path dossier = fs::temp_directory_path() / ("brivel-bench-prealign-" + std::to_string(::getpid()));
  fs::create_directories(dossier / "temp");
  const fs::path avant = fs::current_path();
  fs::current_path(dossier);
  brivel::Run g;
  openLog(g);
  // This replaces the whole parameter part of g at once, so the single settings below have to come
  // after it.
  static_cast<ParametresAlignement&>(g) = parametres();
  g.path = "temp/1-2-3-4";
  g.seuilcoterect = 10;
  g.largeurbalayage = 200;
  g.extensionrect = 4;
  g.rappelmaximumancrages = 1.0;
  const auto n = static_cast<std::uint32_t>(state.range(0));
  for (int cote = 1; cote <= 2; ++cote) {
    Texte& t = g.textes[static_cast<std::size_t>(cote - 1)];
    store::Store& s = g.stores.create(t.dbsegment, "_Segment" + std::to_string(cote) + ".dat", store::Place::in_ems);
    IndexSegment ix = initialiserDbSegment(s);
    for (std::uint32_t k = 1; k <= n; ++k) {
      cellsegment seg;
      seg.id = std::to_string(k);
      seg.id.insert(seg.id.begin(), 's');
      seg.num = k;
      for (std::uint32_t m = 0; m < 20; ++m) {
        // As m runs from 0 to 19, every sentence takes all 20 words, in an order that starts at a
        // place set by k: sentence 1 begins with indexes 13, 0, 7. Both sides use the same
        // indexes, so sentence k of one text matches sentence k of the other, and the pattern
        // returns every 20 sentences.
        const std::size_t w = (k * 13 + m * 7) % (cote == 1 ? std::size(kMots1) : std::size(kMots2));
        std::string id = std::to_string(k);
        id += '.';
        id += std::to_string(m);
        seg.tokens.push_back(Token{{"orth", cote == 1 ? kMots1[w] : kMots2[w]}, {"id", id}});
      }
      seg.length = 20;
      const store::Ref r = s.insertEnd("", seg);
      ix.num->insert(cleNumSegment(k), r);
    }
    // The total passed is 20 tokens per sentence, 96,000 for 4,800 sentences.
    completerDbSegment(s, ix, n, 20 * n);
    t.nbseg = n;
    t.treesegnum = ix.num;
  }
  // Puts back an anchor store holding only the marks 0 and n + 1, just outside the sentence
  // numbers 1 to n. It is created directly in g.stores, so its name is added to db_ouvertes by
  // hand before the save. It runs off the clock, and every pass starts from the same two marks.
  auto ancien = [&] {
    store::Store& s = g.stores.create(kDbAncrage, kFichierAncrage, store::Place::in_ems);
    store::Index& i1 = s.createIndex("index1", 8, 4);
    for (const std::uint32_t k : {0u, n + 1}) i1.insert(num_key(k, 8), s.insertEnd("", cellal{0, {}, {}, {k}, {k}, "preal"}));
    g.db_ouvertes.emplace_back(kDbAncrage);
    if (!saveFromEMS(g, kFichierAncrage, kDbAncrage)) std::abort();
  };
  const ScoreCognats extraction = [&g](const listetoken& a, std::uint32_t la, const listetoken& b,
                                       std::uint32_t lb) {
    return sommeCorresp(g, g, g.corresp, "cognat", a, la, b, lb);
  };
  // Declared outside the loop because the counters below read the result of the last pass.
  ResultatPrealignCognats r;
  for (auto _ : state) {
    state.PauseTiming();
    ancien();
    state.ResumeTiming();
    r = prealigneCognats2(g, g.textes, g, extraction);
  }
  state.counters["cells"] = static_cast<double>(r.cellules);
  state.counters["anchors"] = r.ancrages;
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * r.cellules));
  closeLog(g);
  fs::current_path(avant);
  fs::remove_all(dossier);
}
// The iteration count is fixed at one, so the library does not repeat this long run to settle its
// timing.
BENCHMARK(BM_PrealignementCognats)->Arg(4800)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace brivel

BENCHMARK_MAIN();
