// Reading book-sized markup documents into their token and segment stores:
// the "Swann" of tests/data in xml (one element per sentence and per word), and an
// html book of about a megabyte (paragraphs with inline tags and elements,
// a structure store written beside the segment store).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "config/stats.h"
#include "document/entrees.h"
#include "foundation/log.h"
#include "foundation/wrappers.h"
#include "readers/lecture.h"
#include "readers/lecturedocument.h"

namespace {

namespace fs = std::filesystem;

std::string lire(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The bundled sample's paragraphs as html, repeated to about a megabyte: a
// word in three in bold or in a link, a line break and a span between
// paragraphs.
std::string pageHtml() {
  std::string texte = lire(BRIVEL_SOURCE_DIR "/samples/lighthouse.en.txt");
  if (texte.empty()) texte = "The lighthouse of Saint-Aubin stands on a rock. It was built in 1867.\n\n";
  std::string corps;
  std::istringstream lignes(texte);
  int n = 0;
  for (std::string ligne; std::getline(lignes, ligne);) {
    if (ligne.empty()) continue;
    corps += "<p class=\"t\">";
    std::istringstream mots(ligne);
    for (std::string mot; mots >> mot; ++n) {
      if (n % 7 == 0) corps += "<b>" + mot + "</b> ";
      else if (n % 11 == 0) corps += "<a href=\"#n" + std::to_string(n) + "\">" + mot + "</a> ";
      else corps += mot + " ";
    }
    corps += "</p>\n<span><br></span>\n";
  }
  std::string out = "<html><head><title>Book</title><style>p { margin: 0 }</style></head><body>\n";
  while (out.size() < (1u << 20)) out += corps;
  return out + "</body></html>\n";
}

// The same sample without paragraphs: one line break a line, so the whole
// book is one chunk of text holding every line break.
std::string pageLignes() {
  std::string texte = lire(BRIVEL_SOURCE_DIR "/samples/lighthouse.en.txt");
  if (texte.empty()) texte = "The lighthouse of Saint-Aubin stands on a rock. It was built in 1867.\n\n";
  std::string corps;
  std::istringstream lignes(texte);
  for (std::string ligne; std::getline(lignes, ligne);)
    if (!ligne.empty()) corps += ligne + "<br>\n";
  std::string out = "<html><body>\n";
  while (out.size() < (1u << 20)) out += corps;
  return out + "</body></html>\n";
}

void lecture(benchmark::State& state, const char* format, bool lignes = false) {
  const bool html = std::string_view(format) == "html";
  const std::string source = html ? std::string() : lire(BRIVEL_TEST_DATA "/transread/swann.en.xml");
  if (!html && source.empty()) {
    state.SkipWithError("no book in tests/data");
    return;
  }
  const fs::path dossier = fs::temp_directory_path() / ("brivel-bench-markup-" + std::to_string(::getpid()));
  fs::create_directories(dossier / "temp");
  const fs::path ancien = fs::current_path();
  fs::current_path(dossier);
  const std::string texte = html ? (lignes ? pageLignes() : pageHtml()) : source;
  const std::string fichier = html ? "book.en.html" : "book.en.xml";
  std::ofstream(fichier, std::ios::binary) << texte;
  brivel::EtatFondation g;
  const brivel::ParametresAlignement p;
  brivel::openLog(g);
  g.session.append("RepertoireBrivel", BRIVEL_SOURCE_DIR "/");
  g.path = "./temp/1-0-0-0";
  if (!brivel::cree(g, brivel::fichierStats, brivel::selStats, brivel::Place::in_file)) state.SkipWithError("stats");
  std::size_t segments = 0;
  for (auto _ : state) {
    brivel::EtatLecture e;
    if (!brivel::lireDocument(g, p, e, {fichier}, format, "UTF-8", ".en", "orth", {"", "s", "", "0", "w"}, ""))
      state.SkipWithError("reading failed");
    segments = std::stoul(brivel::chercheStatsInt(g, "NbSeg.en"));
  }
  state.counters["segments"] = static_cast<double>(segments);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * texte.size()));
  brivel::db_ferme(g, brivel::selStats);
  brivel::closeLog(g);
  fs::current_path(ancien);
  fs::remove_all(dossier);
}

void BM_LireSwannXml(benchmark::State& state) { lecture(state, "xml"); }
void BM_LireLivreHtml(benchmark::State& state) { lecture(state, "html"); }
BENCHMARK(BM_LireSwannXml)->Unit(benchmark::kMillisecond);
void BM_LireLivreHtmlSansParagraphes(benchmark::State& state) { lecture(state, "html", true); }
BENCHMARK(BM_LireLivreHtml)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LireLivreHtmlSansParagraphes)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
