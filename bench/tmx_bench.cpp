// Loading a book-sized translation memory as an aligned bitext: both texts'
// stores and the alignment store, from the file on disk to the saved stores.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "config/stats.h"
#include "foundation/log.h"
#include "foundation/wrappers.h"
#include "import/tmx.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> lignes(const char* nom) {
  std::ifstream in(std::string(BRIVEL_SOURCE_DIR "/samples/") + nom, std::ios::binary);
  std::vector<std::string> out;
  for (std::string l; std::getline(in, l);)
    if (!l.empty()) out.push_back(l);
  // At least one line is given back even when the sample is absent or empty, as memoire() takes an
  // index modulo the size of this list.
  if (out.empty()) out.push_back("The lighthouse of Saint-Aubin stands on a rock two miles off the coast.");
  return out;
}

// Units of the sample's lines, paired in order, repeated to n units.
std::string memoire(std::size_t n) {
  const std::vector<std::string> en = lignes("lighthouse.en.txt");
  const std::vector<std::string> fr = lignes("lighthouse.fr.txt");
  std::string out = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<tmx version=\"1.4\">\n<header/>\n<body>\n";
  for (std::size_t i = 0; i < n; ++i) {
    out += "<tu tuid=\"" + std::to_string(i) + "\">\n<tuv xml:lang=\"en\"><prop type=\"x\">p</prop><seg>";
    out += en[i % en.size()];
    out += "</seg></tuv>\n<tuv xml:lang=\"fr-FR\"><seg>";
    out += fr[i % fr.size()];
    out += "</seg></tuv>\n</tu>\n";
  }
  return out + "</body>\n</tmx>\n";
}

void BM_ChargerMemoire(benchmark::State& state) {
  const fs::path dossier = fs::temp_directory_path() / ("brivel-bench-tmx-" + std::to_string(::getpid()));
  fs::create_directories(dossier / "temp");
  // The paths used below are relative to the current directory, which belongs to the whole
  // process, so the old one is kept to be put back at the end.
  const fs::path ancien = fs::current_path();
  fs::current_path(dossier);
  const std::string texte = memoire(static_cast<std::size_t>(state.range(0)));
  // The temporary stream is destroyed at the end of this statement, so the file is flushed and
  // closed before the first load.
  std::ofstream("memoire.en-fr.tmx", std::ios::binary) << texte;
  brivel::EtatFondation g;
  brivel::Textes textes = brivel::nouveauxTextes();
  brivel::ParametresAlignement p;
  brivel::openLog(g);
  g.path = "./temp/1-0-0-0";
  p.longueurencar = 1;
  // The statistics store is created once, outside the timing, and stays open for all the loads. On
  // failure the loop does not run, but the clean-up after it still does.
  if (!brivel::cree(g, brivel::fichierStats, brivel::selStats, brivel::Place::in_file)) state.SkipWithError("stats");
  for (auto _ : state) {
    if (!brivel::lireAlignement(g, textes, p, {"memoire.en-fr.tmx"}, "tmx", "UTF-8", ".en", ".fr", "orth"))
      state.SkipWithError("loading failed");
  }
  state.counters["units"] = static_cast<double>(state.range(0));
  // The rate counts the whole XML file, markup included, not just the segment text.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * texte.size()));
  brivel::db_ferme(g, brivel::selStats);
  brivel::closeLog(g);
  // The directory is left before it is removed, and only after the store and the log in it are
  // closed.
  fs::current_path(ancien);
  fs::remove_all(dossier);
}
BENCHMARK(BM_ChargerMemoire)->Arg(2000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
