// Reading a book-sized plain text into its token and segment stores, from the
// file on disk to the saved stores, in UTF-8 and in UTF-16.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "config/stats.h"
#include "document/entrees.h"
#include "foundation/log.h"
#include "foundation/unicode.h"
#include "foundation/wrappers.h"
#include "readers/lecture.h"
#include "readers/lecturedocument.h"

namespace {

namespace fs = std::filesystem;

// About a megabyte of prose: the bundled sample paragraphs, repeated.
std::string livre() {
  std::ifstream in(BRIVEL_SOURCE_DIR "/samples/lighthouse.en.txt", std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  std::string p = ss.str();
  // Without the sample file p stays empty and the loop below would never end, so a short built-in
  // paragraph takes its place.
  if (p.empty())
    p = "The lighthouse of Saint-Aubin stands on a rock two miles off the coast. It was built in 1867.\n\n";
  std::string out;
  while (out.size() < (1u << 20)) out += p;
  // Whole copies are appended, so the text ends on a complete copy and may run slightly past
  // 1,048,576 bytes.
  return out;
}

void lecture(benchmark::State& state, bool utf16) {
  const fs::path dossier = fs::temp_directory_path() / ("brivel-bench-reading-" + std::to_string(::getpid()));
  fs::create_directories(dossier / "temp");
  const fs::path ancien = fs::current_path();
  // The book, g.path and the "temp" folder are all relative names, so the working directory has to
  // be the scratch folder until the stores are closed.
  fs::current_path(dossier);
  const std::string texte = livre();
  {
    // The inner block closes the stream, so the whole book is on disk before the first read.
    std::ofstream out("book.en.txt", std::ios::binary);
    // The bytes FF FE are the little-endian byte order mark, so the converted text after them must
    // be in that order.
    out << (utf16 ? std::string("\xFF\xFE") + brivel::strUTF82StrUni(texte) : texte);
  }
  brivel::EtatFondation g;
  const brivel::ParametresAlignement p;
  brivel::openLog(g);
  g.path = "./temp/1-0-0-0";
  if (!brivel::cree(g, brivel::fichierStats, brivel::selStats, brivel::Place::in_file)) state.SkipWithError("stats");
  std::size_t segments = 0;
  for (auto _ : state) {
    // Each pass starts with a fresh reading state, while g and the statistics store last for the
    // whole run.
    brivel::EtatLecture e;
    bool ok = brivel::lireDocument(g, p, e, {"book.en.txt"}, "txt", utf16 ? "UTF-16" : "UTF-8", ".en", "orth",
                                   {"", "", "", "0", ""}, "");
    if (!ok) state.SkipWithError("reading failed");
    segments = std::stoul(brivel::chercheStatsInt(g, "NbSeg.en"));
  }
  state.counters["segments"] = static_cast<double>(segments);
  // Counts the UTF-8 size in both variants, so the two rates compare the same text although the
  // UTF-16 file is about twice as large.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * texte.size()));
  brivel::db_ferme(g, brivel::selStats);
  brivel::closeLog(g);
  fs::current_path(ancien);
  fs::remove_all(dossier);
}

void BM_LireLivreUtf8(benchmark::State& state) { lecture(state, false); }
void BM_LireLivreUtf16(benchmark::State& state) { lecture(state, true); }
BENCHMARK(BM_LireLivreUtf8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LireLivreUtf16)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
