// The other exports on a whole book (12,000 segments a side, one 1-1 link
// each): the correspondence formats with three correspondences per link,
// the segmented documents, and the merge of two book-sized alignments.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "document/stores.h"
#include "export/fusion.h"
#include "export/segments.h"
#include "export/sorties.h"
#include "foundation/cellal.h"
#include "foundation/cellindco.h"
#include "foundation/log.h"

namespace {

namespace fs = std::filesystem;
using namespace brivel;
constexpr std::uint32_t kSegments = 12000;
// Tokens per segment, the closing full stop included. It has to stay above 13, the highest word
// number that correspondances() refers to.
constexpr int kMots = 23;

// Makes the word id shared by the segments and the correspondences: text 1, segment 12, word 5
// gives "e12.5", and text 2 gives "f12.5". Both sides must build ids here, or a correspondence
// would name a word that no segment holds.
std::string idMot(int k, std::uint32_t n, int w) {
  std::string id(1, k == 1 ? 'e' : 'f');
  id += std::to_string(n);
  id += '.';
  id += std::to_string(w);
  return id;
}

void texte(EtatFondation& g, Textes& textes, int k) {
  const std::string sel = k == 1 ? "dbsegment1" : "dbsegment2";
  store::Store& s = g.stores.create(sel, sel, store::Place::in_ems);
  IndexSegment ix = initialiserDbSegment(s);
  const char* mots[] = {"Emma", "regardait", "la", "chambre", "de", "Charles", "&", "le", "pharmacien", "parlait"};
  for (std::uint32_t n = 1; n <= kSegments; ++n) {
    cellsegment seg;
    seg.id = "s";
    seg.id += std::to_string(n);
    seg.num = n;
    // Words are numbered from 0, so the full stop is word 22.
    for (int w = 0; w < kMots; ++w)
      seg.tokens.push_back(Token{{"orth", w + 1 == kMots ? "." : mots[(n + w) % 10]}, {"id", idMot(k, n, w)},
                                 {"esp", " "}});
    const store::Ref r = s.insertEnd("", seg);
    ix.num->insert(cleNumSegment(n), r);
  }
  completerDbSegment(s, ix, kSegments, 0);
  textes[k == 1 ? 0 : 1].treesegnum = ix.num;
  textes[k == 1 ? 0 : 1].nbseg = kSegments;
}

// Returns the ends of a chain of 1-1 links that includes the border links 0 and kSegments + 1. The
// links are written twice, first to obtain their refs and then to set prev and next.
std::pair<store::Ref, store::Ref> alignement(EtatFondation& g) {
  store::Store& s = g.stores.create("dbalignement", "al", store::Place::in_ems);
  std::vector<store::Ref> refs;
  for (std::uint32_t n = 0; n <= kSegments + 1; ++n) {
    cellal a;
    a.num = n + 1;
    a.segs1 = {n};
    a.segs2 = {n};
    refs.push_back(s.insertEnd("", a));
  }
  for (std::size_t k = 0; k < refs.size(); ++k) {
    cellal a = s.read<cellal>(refs[k]);
    a.prev = refs[k == 0 ? 0 : k - 1];
    a.next = refs[k + 1 == refs.size() ? k : k + 1];
    s.replace(refs[k], a);
  }
  return {refs.front(), refs.back()};
}

// Three correspondences per link, as the extraction writes them.
void correspondances(EtatFondation& g) {
  // The file's name starts with *g.path, so g.path must be set before this function is called.
  store::Store& s = g.stores.create(kDbCorresp, *g.path + std::string(kFichierCorresp), store::Place::in_file);
  store::Index& i1 = s.createIndex(kIndexCorresp1, kCleCorresp, kNoeudCorresp);
  store::Index& i2 = s.createIndex(kIndexCorresp2, kCleCorresp, kNoeudCorresp);
  for (std::uint32_t n = 1; n <= kSegments; ++n)
    for (int w : {1, 5, 12}) {
      // Word w of text 1 is paired with word w + 1 of text 2, so segment 3 gives e3.1 with f3.2,
      // e3.5 with f3.6 and e3.12 with f3.13. Over the book that makes 36,000 records, each
      // reachable from either side through its own index.
      const cellindco c{0.5, {idMot(1, n, w)}, {idMot(2, n, w + 1)}};
      const store::Ref r = s.insertEnd("", c);
      i1.insert(c.ids1[0], r);
      i2.insert(c.ids2[0], r);
    }
  g.stores.close(kDbCorresp);
}

// One prepared book with its scratch folder. The order in the constructor matters: the folder
// comes before the log, g.path before the correspondences, and the log is closed before the folder
// goes.
struct Livre {
  fs::path dossier = fs::temp_directory_path() / "brivel-exports2-bench";
  EtatFondation g;
  Textes textes = nouveauxTextes();
  EtatExport etat;
  std::string ecran;
  store::Ref premier, dernier;
  Livre() {
    // The folder's name is fixed, so whatever an interrupted run left there is cleared first.
    fs::remove_all(dossier);
    fs::create_directories(dossier);
    g.io.captureScreen(&ecran);
    openLog(g, (dossier / "brivel.log").string());
    g.path = (dossier / "run").string();
    g.session.append("Suffixe1", ".en");
    g.session.append("Suffixe2", ".fr");
    texte(g, textes, 1);
    texte(g, textes, 2);
    std::tie(premier, dernier) = alignement(g);
    correspondances(g);
  }
  ~Livre() {
    closeLog(g);
    fs::remove_all(dossier);
  }
};

// The book is built before the loop and torn down after it, so neither is timed.
void exporterCorresp(benchmark::State& state, const char* format) {
  Livre l;
  const std::string fichier = (l.dossier / (std::string("livre.en-fr.") + format)).string();
  for (auto _ : state)
    if (!exporterAlignement(l.g, l.textes, l.etat, fichier, format, "UTF-8", l.premier, l.dernier))
      state.SkipWithError("failed");
  state.counters["links/s"] =
      benchmark::Counter(static_cast<double>(kSegments) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate);
}

// Exports text 1 alone, straight from its segment store; the alignment's ends are not passed.
void exporterSegments(benchmark::State& state, const char* format) {
  Livre l;
  const std::string fichier = (l.dossier / (std::string("livre.en.") + format)).string();
  for (auto _ : state)
    if (!exporterDbSegment(l.g, "dbsegment1", fichier, format, "UTF-8")) state.SkipWithError("failed");
  state.counters["segments/s"] =
      benchmark::Counter(static_cast<double>(kSegments) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate);
}

void BM_ExportTxtCorr(benchmark::State& s) { exporterCorresp(s, "txt_corr"); }
void BM_ExportCorresp(benchmark::State& s) { exporterCorresp(s, "corresp"); }
void BM_ExportSegmentsCesana(benchmark::State& s) { exporterSegments(s, "cesana"); }
void BM_ExportSegmentsTxs(benchmark::State& s) { exporterSegments(s, "txs"); }

// Two book-sized alignments joined through their shared language.
void BM_MergeTwoBooks(benchmark::State& state) {
  // Supplies the state and the scratch folder; the two alignments to merge are written below as
  // files.
  Livre l;
  // The first file links en to fr and the second fr to de, so French is the shared side. Each
  // stream closes at the end of its pass, which puts the file fully on disk before the merge reads
  // it.
  for (const auto& [nom, l1, l2] : {std::tuple{"a.ces", "en", "fr"}, std::tuple{"b.ces", "fr", "de"}}) {
    std::ofstream out(l.dossier / nom, std::ios::binary);
    out << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<cesAlign type=\"sent\" version=\"1.6\">\n<cesHeader>"
        << "<translations><translation lang=\"" << l1 << "\" /><translation lang=\"" << l2
        << "\" /></translations></cesHeader>\n<linkList>\n<linkGrp targType=\"s\">\n";
    // Segment sN is linked to sN in both files, so each French segment joins exactly one English
    // and one German one.
    for (std::uint32_t n = 1; n <= kSegments; ++n)
      out << "\t\t<link xtargets=\"s" << n << " ; s" << n << "\" />\n";
    out << "</linkGrp>\n</linkList>\n</cesAlign>\n";
  }
  // The log of every link's keys goes to a log of its own.
  openLog(l.g, (l.dossier / "merge.log").string());
  // A path prefix inside the scratch folder, so what the merge writes under it goes when the
  // folder is removed.
  const std::string base = (l.dossier / "corpus").string();
  for (auto _ : state)
    if (!clotureTransitive(l.g, (l.dossier / "a.ces").string(), (l.dossier / "b.ces").string(), base,
                           "en-fr fr-de en-de", 0))
      state.SkipWithError("failed");
  // Both input files count, so one merge stands for 24,000 links.
  state.counters["links/s"] =
      benchmark::Counter(2.0 * kSegments * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_ExportTxtCorr)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportCorresp)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportSegmentsCesana)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportSegmentsTxs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MergeTwoBooks)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
