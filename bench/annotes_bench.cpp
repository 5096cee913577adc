// Reading book-sized annotated documents (cesAna tokens, cesAna plain-text
// segments, txs tokens, parser output) into their token and segment stores,
// from the file on disk to the saved stores.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "config/stats.h"
#include "document/entrees.h"
#include "foundation/log.h"
#include "foundation/wrappers.h"
#include "readers/lecture.h"
#include "readers/lecturedocument.h"

namespace {

namespace fs = std::filesystem;

// The sentences of the bundled sample, each as its words.
std::vector<std::vector<std::string>> phrases() {
  std::ifstream in(BRIVEL_SOURCE_DIR "/samples/lighthouse.en.txt", std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  std::string t = ss.str();
  // An unreadable sample leaves the text empty. These two sentences then stand in for it, so that
  // document() has sentences to cycle through.
  if (t.empty()) t = "The lighthouse of Saint-Aubin stands on a rock two miles off the coast. It was built in 1867.";
  std::vector<std::vector<std::string>> out(1);
  std::string mot;
  auto finMot = [&] {
    if (!mot.empty()) out.back().push_back(mot);
    mot.clear();
  };
  // Only spaces and line feeds separate words, so a comma stays attached to its word. An end mark
  // becomes a word of its own and opens the next sentence: "built in 1867." gives "built", "in",
  // "1867" and ".".
  for (char c : t) {
    if (c == ' ' || c == '\n') {
      finMot();
    } else if (c == '.' || c == '?' || c == '!') {
      finMot();
      out.back().push_back(std::string(1, c));
      out.emplace_back();
    } else {
      mot += c;
    }
  }
  finMot();
  // The last end mark has already opened a sentence; if nothing followed it, that empty one is
  // dropped.
  if (out.back().empty()) out.pop_back();
  return out;
}

// The form chooses the markup that is generated, while the reader is chosen by the format string
// given to lecture(). The two must agree, and both ces forms go with "ces".
enum class Forme { cesTokens, cesTexte, txs, xip };

// About a megabyte of markup.
std::string document(Forme f) {
  const auto ps = phrases();
  std::string out = f == Forme::xip ? "<XIPRESULT>\n" : "<cesAna><chunkList>\n";
  // The size is tested before a whole sentence is added, so the text passes 1 MiB by less than one
  // sentence, plus the closing tags. The counter n also numbers the sentences, which keeps the ids
  // distinct when the sample is repeated.
  for (int n = 0; out.size() < (1u << 20); ++n) {
    const auto& p = ps[static_cast<std::size_t>(n) % ps.size()];
    switch (f) {
      case Forme::cesTokens:
        out += "<s id=\"s" + std::to_string(n) + "\">\n";
        for (const std::string& m : p)
          out += "<tok><orth>" + m + "</orth><base>" + m + "</base><ctag>W</ctag><msd>Wx</msd></tok>\n";
        out += "</s>\n";
        break;
      case Forme::cesTexte: {
        out += "<s>";
        // Words longer than three bytes are followed by an inline element, so the running text is
        // broken by tags inside the sentence.
        for (const std::string& m : p) out += m + (m.size() > 3 ? " <hi>x</hi> " : " ");
        out += "</s>\n";
        break;
      }
      case Forme::txs:
        out += "<s id=\"s" + std::to_string(n) + "\">\n";
        for (const std::string& m : p) out += "<tok lemma=\"" + m + "\" pos='W'>" + m + "</tok>\n";
        out += "</s>\n";
        break;
      case Forme::xip: {
        out += "<LUNIT>\n<NODE num=\"0\" tag=\"TOP\">\n";
        // Word nodes are numbered from 1 because TOP holds 0. The dependency written after them
        // points to nodes 1 and 2 by these numbers.
        int k = 1;
        for (const std::string& m : p) {
          out += "<NODE num=\"" + std::to_string(k) + "\" tag=\"W\">\n<FEATURE attribute=\"W\" value=\"+\"/>\n";
          out += "<TOKEN pos=\"W\">\n<READING lemma=\"" + m + "\">\n<FEATURE attribute=\"SG\" value=\"+\"/>\n";
          out += "</READING>\n" + m + "\n</TOKEN>\n</NODE>\n";
          ++k;
        }
        out += "</NODE>\n<DEPENDENCY name=\"DET\">\n<PARAMETER num=\"1\"/>\n<PARAMETER num=\"2\"/>\n";
        out += "</DEPENDENCY>\n</LUNIT>\n";
        break;
      }
    }
  }
  return out + (f == Forme::xip ? "</XIPRESULT>\n" : "</chunkList></cesAna>\n");
}

void lecture(benchmark::State& state, Forme f, const char* format) {
  const fs::path dossier = fs::temp_directory_path() / ("brivel-bench-annotes-" + std::to_string(::getpid()));
  fs::create_directories(dossier / "temp");
  const fs::path ancien = fs::current_path();
  // The book and g.path are relative names, so the directory changes before the file is written
  // and the log opened.
  fs::current_path(dossier);
  const std::string texte = document(f);
  const std::string fichier = std::string("book.en.") + format;
  {
    // The inner scope closes the stream, which flushes the whole text to disk before the first
    // read.
    std::ofstream out(fichier, std::ios::binary);
    out << texte;
  }
  brivel::EtatFondation g;
  const brivel::ParametresAlignement p;
  brivel::openLog(g);
  g.path = "./temp/1-0-0-0";
  // The statistics store is opened once for all passes, since the segment count is looked up in it
  // after each reading. An error here keeps the loop from being entered, and control still reaches
  // the cleanup below.
  if (!brivel::cree(g, brivel::fichierStats, brivel::selStats, brivel::Place::in_file)) state.SkipWithError("stats");
  std::size_t segments = 0;
  for (auto _ : state) {
    brivel::EtatLecture e;
    bool ok = brivel::lireDocument(g, p, e, {fichier}, format, "UTF-8", ".en", "orth", {"", "", "", "0", ""}, "");
    if (!ok) state.SkipWithError("reading failed");
    // The key ends with the same ".en" suffix that was given to lireDocument.
    segments = std::stoul(brivel::chercheStatsInt(g, "NbSeg.en"));
  }
  state.counters["segments"] = static_cast<double>(segments);
  // The rate counts the bytes of the file, markup included, so forms with heavier markup carry
  // fewer words per byte.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * texte.size()));
  // The store and the log are closed while the relative paths still resolve; the process then
  // leaves the folder before it is removed.
  brivel::db_ferme(g, brivel::selStats);
  brivel::closeLog(g);
  fs::current_path(ancien);
  fs::remove_all(dossier);
}

void BM_LireCesTokens(benchmark::State& state) { lecture(state, Forme::cesTokens, "ces"); }
void BM_LireCesTexte(benchmark::State& state) { lecture(state, Forme::cesTexte, "ces"); }
void BM_LireTxs(benchmark::State& state) { lecture(state, Forme::txs, "txs"); }
void BM_LireXip(benchmark::State& state) { lecture(state, Forme::xip, "xip"); }
BENCHMARK(BM_LireCesTokens)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LireCesTexte)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LireTxs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LireXip)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
