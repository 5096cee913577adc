// Exporting the alignment of a whole book: 12,000 segments a side, one 1-1
// link each, in every format with records.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "document/stores.h"
#include "export/sorties.h"
#include "foundation/cellal.h"
#include "foundation/log.h"

namespace {

namespace fs = std::filesystem;
constexpr std::uint32_t kSegments = 12000;

// Builds the segment store of text k and publishes its index and count in textes. The exporters
// take the words from here, so the token mix shapes the cost of each format.
void texte(brivel::EtatFondation& g, brivel::Textes& textes, int k) {
  const std::string sel = k == 1 ? "dbsegment1" : "dbsegment2";
  brivel::store::Store& s = g.stores.create(sel, sel, brivel::store::Place::in_ems);
  brivel::IndexSegment ix = brivel::initialiserDbSegment(s);
  const char* mots[] = {"Emma", "regardait", "la", "chambre", "de", "Charles", "&", "le", "pharmacien", "parlait"};
  for (std::uint32_t n = 1; n <= kSegments; ++n) {
    brivel::cellsegment seg;
    seg.id = "s";
    seg.id += std::to_string(n);
    seg.num = n;
    // The start word shifts with n, so neighbouring segments differ: n = 1 begins with
    // "regardait", n = 2 with "la". Each segment holds two or three "&" tokens, a character that
    // XML and HTML output has to escape.
    for (int w = 0; w < 22; ++w) seg.tokens.push_back(brivel::Token{{"orth", mots[(n + w) % 10]}, {"esp", " "}});
    seg.tokens.push_back(brivel::Token{{"orth", "."}, {"esp", " "}});
    const brivel::store::Ref r = s.insertEnd("", seg);
    ix.num->insert(brivel::cleNumSegment(n), r);
  }
  brivel::completerDbSegment(s, ix, kSegments, 0);
  textes[k == 1 ? 0 : 1].treesegnum = ix.num;
  textes[k == 1 ? 0 : 1].nbseg = kSegments;
}

// Chains 12,002 links, numbers 0 to kSegments + 1, and returns the refs of the first and last, the
// two ends that exporterAlignement is given.
std::pair<brivel::store::Ref, brivel::store::Ref> alignement(brivel::EtatFondation& g) {
  brivel::store::Store& s = g.stores.create("dbalignement", "al", brivel::store::Place::in_ems);
  std::vector<brivel::store::Ref> refs;
  for (std::uint32_t n = 0; n <= kSegments + 1; ++n) {
    brivel::cellal a;
    // Link numbers start at 1 while segment numbers start at 0, so link 1 joins the border
    // segments 0 and link 2 the first real pair.
    a.num = n + 1;
    a.segs1 = {n};
    a.segs2 = {n};
    refs.push_back(s.insertEnd("", a));
  }
  // The neighbours' refs are known only once all links are inserted, hence the rewrite. The chain
  // relies on replace() leaving the refs already stored valid. At either end a link points to
  // itself.
  for (std::size_t k = 0; k < refs.size(); ++k) {
    brivel::cellal a = s.read<brivel::cellal>(refs[k]);
    a.prev = refs[k == 0 ? 0 : k - 1];
    a.next = refs[k + 1 == refs.size() ? k : k + 1];
    s.replace(refs[k], a);
  }
  return {refs.front(), refs.back()};
}

// Builds the whole book once, outside the timed loop, so that only the export itself is measured.
// The format name doubles as the file's extension, as in "livre.en-fr.tmx".
void exporterLivre(benchmark::State& state, const char* format, const char* codage) {
  const fs::path dossier = fs::temp_directory_path() / "brivel-export-bench";
  fs::create_directories(dossier);
  brivel::EtatFondation g;
  brivel::Textes textes = brivel::nouveauxTextes();
  brivel::EtatExport etat;
  std::string ecran;
  // Screen output is collected in ecran, which keeps it out of the benchmark's own report.
  g.io.captureScreen(&ecran);
  brivel::openLog(g, (dossier / "brivel.log").string());
  g.session.append("Suffixe1", ".en");
  g.session.append("Suffixe2", ".fr");
  texte(g, textes, 1);
  texte(g, textes, 2);
  auto [premier, dernier] = alignement(g);
  std::string nom = "livre.en-fr.";
  nom += format;
  const std::string fichier = (dossier / nom).string();
  for (auto _ : state) {
    if (!brivel::exporterAlignement(g, textes, etat, fichier, format, codage, premier, dernier))
      state.SkipWithError("failed");
  }
  // Counts the 12,000 real links per export; the two border links are left out of the rate.
  state.counters["links/s"] = benchmark::Counter(static_cast<double>(kSegments) * static_cast<double>(state.iterations()),
                                                 benchmark::Counter::kIsRate);
  brivel::closeLog(g);
  fs::remove_all(dossier);
}

void BM_ExportCesalign(benchmark::State& s) { exporterLivre(s, "cesalign", "UTF-8"); }
void BM_ExportHtml(benchmark::State& s) { exporterLivre(s, "html", "UTF-8"); }
void BM_ExportTmx(benchmark::State& s) { exporterLivre(s, "tmx", "UTF-8"); }
void BM_ExportFullTmx(benchmark::State& s) { exporterLivre(s, "full_tmx", "UTF-8"); }
// The words are all plain ASCII, so each of them can be written in Latin-1.
void BM_ExportTxt12Latin1(benchmark::State& s) { exporterLivre(s, "txt12", "ISO-Latin-1"); }
BENCHMARK(BM_ExportCesalign)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportHtml)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportTmx)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportFullTmx)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportTxt12Latin1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
