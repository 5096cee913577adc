// Scoring the alignment of a whole book against a reference: 12,000 segments
// a side, a reference of 1-1 links and an alignment that merges every tenth
// pair of links into a 2-2 link (two right couples, two wrong ones each).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "document/stores.h"
#include "eval/eval.h"
#include "foundation/cellal.h"
#include "foundation/log.h"

namespace {

namespace fs = std::filesystem;
// Real segments run from 1 to 12,000. The numbers 0 and 12,001 appear only in the two border links
// that open and close each link list.
constexpr std::uint32_t kSegments = 12000;

// Fills text k, 1 or 2, as an in-memory segment store, then hands its number index and segment
// count to textes[k - 1], which evalAlignement receives later.
void texte(brivel::EtatFondation& g, brivel::Textes& textes, int k) {
  const std::string sel(textes[k - 1].dbsegment);
  brivel::store::Store& s = g.stores.create(sel, sel, brivel::store::Place::in_ems);
  brivel::IndexSegment ix = brivel::initialiserDbSegment(s);
  const char* mots[] = {"Emma", "regardait", "la", "chambre", "de", "Charles", "&", "le", "pharmacien", "parlait"};
  for (std::uint32_t n = 1; n <= kSegments; ++n) {
    brivel::cellsegment seg;
    seg.id = "s";
    seg.id += std::to_string(n);
    seg.num = n;
    for (int w = 0; w < 22; ++w) seg.tokens.push_back(brivel::Token{{"orth", mots[(n + w) % 10]}, {"esp", " "}});
    seg.length = 100 + n % 57;
    const brivel::store::Ref r = s.insertEnd("", seg);
    ix.num->insert(brivel::cleNumSegment(n), r);
  }
  brivel::completerDbSegment(s, ix, kSegments, 0);
  textes[k - 1].treesegnum = ix.num;
  textes[k - 1].nbseg = kSegments;
}

using Lien = std::pair<std::vector<std::uint32_t>, std::vector<std::uint32_t>>;

// Writes the links as a doubly chained list of records in the store file. The list must hold at
// least one link, because front() and back() are taken at the end.
void liens(brivel::EtatFondation& g, const std::string& fichier, const std::vector<Lien>& liste) {
  brivel::store::Store& s = g.stores.create("bench", fichier, brivel::store::Place::in_file);
  brivel::store::Index& i1 = s.createIndex("index1", 8, 2);
  std::vector<brivel::store::Ref> refs;
  for (const Lien& l : liste) {
    brivel::cellal a;
    a.num = static_cast<std::uint32_t>(refs.size() + 1);
    a.segs1 = l.first;
    a.segs2 = l.second;
    refs.push_back(s.insertEnd("", a));
    // A 2-2 link such as {1, 2} is entered twice, under 1 and under 2, with both keys leading to
    // the same record. Only the segments of text 1 are indexed.
    for (auto n : a.segs1) i1.insert(brivel::cleNumSegment(n), refs.back());
  }
  // A second pass is needed because a record's successor has no ref until it is inserted too. The
  // first link is its own prev and the last its own next.
  for (std::size_t k = 0; k < refs.size(); ++k) {
    brivel::cellal a = s.read<brivel::cellal>(refs[k]);
    a.prev = refs[k == 0 ? 0 : k - 1];
    a.next = refs[k + 1 == refs.size() ? k : k + 1];
    s.replace(refs[k], a);
  }
  s.insertEnd("Debut", refs.front());
  s.insertEnd("Fin", refs.back());
  // Both link files use the selector "bench", so it is closed here before the next call creates it
  // again.
  g.stores.close("bench");
}

void BM_EvalAlignementLivre(benchmark::State& state) {
  const fs::path dossier = fs::temp_directory_path() / ("brivel-eval-bench-" + std::to_string(::getpid()));
  fs::create_directories(dossier);
  brivel::EtatFondation g;
  brivel::Textes textes = brivel::nouveauxTextes();
  brivel::EtatEval etat;
  brivel::openLog(g, (dossier / "brivel.log").string());
  texte(g, textes, 1);
  texte(g, textes, 2);
  std::vector<Lien> ref{{{0}, {0}}}, eval{{{0}, {0}}};
  for (std::uint32_t n = 1; n <= kSegments; ++n) {
    ref.push_back({{n}, {n}});
    // Of every 20 segments, the first two share one 2-2 link and the other 18 keep their own: n =
    // 1 adds {1, 2}, n = 2 adds nothing, n = 3 to 20 add one each. That makes 600 merged links in
    // all. The bound on n keeps n + 1 from reaching the border number.
    if (n % 20 == 1 && n < kSegments) eval.push_back({{n, n + 1}, {n, n + 1}});
    else if (n % 20 != 2) eval.push_back({{n}, {n}});
  }
  ref.push_back({{kSegments + 1}, {kSegments + 1}});
  eval.push_back({{kSegments + 1}, {kSegments + 1}});
  const std::string fref = (dossier / "ref.dat").string(), feval = (dossier / "eval.dat").string();
  liens(g, fref, ref);
  liens(g, feval, eval);
  for (auto _ : state) {
    auto e = brivel::evalAlignement(g, textes, etat, fref, feval);
    if (!e) state.SkipWithError("failed");
    benchmark::DoNotOptimize(e);
  }
  state.counters["links/s"] = benchmark::Counter(static_cast<double>(kSegments) * static_cast<double>(state.iterations()),
                                                 benchmark::Counter::kIsRate);
  // The log lies inside the folder, so it is closed before the folder is removed.
  brivel::closeLog(g);
  fs::remove_all(dossier);
}
BENCHMARK(BM_EvalAlignementLivre)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
