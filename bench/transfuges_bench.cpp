// The anchor extraction over a book-sized bitext: two texts of some ten
// thousand sentences each, read by the document readers, sharing numbers,
// names and a few words at corresponding sentences.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <unistd.h>

#include "anchors/ancrages.h"
#include "config/stats.h"
#include "foundation/log.h"
#include "foundation/wrappers.h"
#include "readers/lecturedocument.h"

namespace {

using namespace brivel;
namespace fs = std::filesystem;

// Both lists are indexed by the same draw, so equal ranks correspond, as "sea" and "mer" at rank
// 2. Each must keep 20 entries, the modulus used by ecrireTextes().
const char* const kMots1[] = {"the", "house", "sea", "light", "keeper", "was", "old", "night", "ship", "rock",
                              "storm", "wind", "tower", "lamp", "door", "stairs", "family", "came", "went", "saw"};
const char* const kMots2[] = {"la", "maison", "mer", "lumière", "gardien", "était", "vieux", "nuit", "navire",
                              "rocher", "tempête", "vent", "tour", "lampe", "porte", "escalier", "famille", "vint",
                              "alla", "vit"};

// Writes both texts: in one sentence in four a number or a name shared by
// both (some repeated across the book), and a French sentence split in two
// now and then.
void ecrireTextes(const fs::path& dossier, std::uint32_t n) {
  // With a fixed seed and plain remainders instead of library distributions, the same n always
  // gives the same two texts.
  std::mt19937 alea(7);
  std::ofstream en(dossier / "livre.en.txt", std::ios::binary), fr(dossier / "livre.fr.txt", std::ios::binary);
  for (std::uint32_t k = 0; k < n; ++k) {
    std::string s1, s2;
    // Between 8 and 19 words, the same number on both sides.
    const int longueur = 8 + static_cast<int>(alea() % 12);
    for (int m = 0; m < longueur; ++m) {
      const auto w = alea() % 20;
      s1 += std::string(m == 0 ? "A " : " ") + kMots1[w];
      s2 += std::string(m == 0 ? "Le " : " ") + kMots2[w];
    }
    if (k % 4 == 0) {
      // Half the time a number from 1000 to 3999, otherwise a name that comes back every 500
      // sentences: "Kerlo8" can occur at sentences 8, 508 and 1008. As k is a multiple of 4 here,
      // there are at most 125 such names.
      const std::string commun = alea() % 2 ? std::to_string(1000 + alea() % 3000) : "Kerlo" + std::to_string(k % 500);
      s1 += " " + commun;
      s2 += " " + commun;
    }
    en << s1 << ".\n";
    // Both files keep one line per k. At k = 0, 9, 18 and so on the French line gets a second
    // sentence with no English counterpart.
    fr << s2 << (k % 9 == 0 ? ". Et puis rien.\n" : ".\n");
  }
}

// Owns a temporary directory holding the two texts and the stores made from them, and makes it the
// current directory of the process. The directory is named by the process id alone, so only one
// object may live at a time.
struct Livre {
  fs::path dossier;
  EtatFondation g;
  Textes textes = nouveauxTextes();
  ParametresAlignement p;
  explicit Livre(std::uint32_t n) {
    dossier = fs::temp_directory_path() / ("brivel-transfuges-bench-" + std::to_string(::getpid()));
    // The "temp" subdirectory must exist before any store is created, as the benchmark sets a
    // store path inside it.
    fs::create_directories(dossier / "temp");
    fs::current_path(dossier);
    ecrireTextes(dossier, n);
  }
  // Runs on the early returns of the benchmark too. It steps out of the directory before deleting
  // it, and the error codes keep a failure of either call from throwing.
  ~Livre() {
    std::error_code ec;
    fs::current_path(fs::temp_directory_path(), ec);
    fs::remove_all(dossier, ec);
  }
  // Reads one text, then opens its stores and fills the matching entry of textes; cote is 1 or 2.
  // The path in g must be set beforehand. When reading fails, that entry is left as it was.
  bool lire(int cote, const std::string& suffixe) {
    EtatLecture e;
    if (!lireDocument(g, p, e, {"livre" + suffixe + ".txt"}, "txt", "UTF-8", suffixe, "orth", {"", "s", "", "0", "w"},
                      ""))
      return false;
    // Side 1 with suffix ".en" opens "dbsegment1" on "./temp/1-0-0-0_Segment.en.dat".
    const std::string c = std::to_string(cote);
    store::Store& seg = g.stores.openReadOnly("dbsegment" + c, *g.path + "_Segment" + suffixe + ".dat",
                                              store::Place::in_file);
    store::Store& tok = g.stores.openReadOnly("dbtoken" + c, *g.path + "_Token" + suffixe + ".dat",
                                              store::Place::in_file);
    Texte& t = textes[cote - 1];
    t.nbseg = seg.read<std::uint32_t>(*seg.first("NbSeg"));
    // These are addresses of indexes obtained from the open stores, so the stores must stay open
    // as long as the text entry is used.
    t.treesegnum = &seg.openIndex("index1");
    t.treesegpreal = &seg.openIndex("index3");
    t.treetokkey = &tok.openIndex("index1");
    t.treetokforme = &tok.openIndex("index3");
    return true;
  }
};

void BM_prealigneAncrages(benchmark::State& state) {
  const auto n = static_cast<std::uint32_t>(state.range(0));
  Livre livre(n);
  EtatFondation& g = livre.g;
  ParametresAlignement& p = livre.p;
  openLog(g);
  g.path = "./temp/1-0-0-0";
  if (!cree(g, fichierStats, selStats, Place::in_file)) {
    state.SkipWithError("no statistics store");
    return;
  }
  // These suffixes must be the ones given to lire() below, which names the store files with them.
  g.session.append("Suffixe1", ".en");
  g.session.append("Suffixe2", ".fr");
  g.session.append("Stoplist1", std::string(BRIVEL_SOURCE_DIR) + "/param/stoplist.en.txt");
  g.session.append("Stoplist2", std::string(BRIVEL_SOURCE_DIR) + "/param/stoplist.fr.txt");
  p.etapearret = 4;
  p.rappelmaximumancrages = 0.99;
  p.deviation = std::vector<double>{4, 3.5, 3, 2.5, 2};
  p.largeurdiag = std::vector<double>{3, 1, 0.1};
  p.seuillargeur = std::vector<double>{3, 10};
  if (!livre.lire(1, ".en") || !livre.lire(2, ".fr")) {
    state.SkipWithError("texts not read");
    return;
  }
  std::uint32_t ancres = 0;
  for (auto _ : state) {
    // A new state for each iteration, so that no extraction starts from what an earlier one left
    // in it.
    EtatAncrage etat;
    if (!prealigneAncrages(g, livre.textes, p, etat)) {
      state.SkipWithError("extraction failed");
      // A range-based benchmark loop does not stop by itself after an error is set; the break
      // leaves it and the closing calls below still run.
      break;
    }
    // Reading back the number of anchors is a check on the result, not part of the extraction, so
    // the clock is stopped. The store is closed again before timing resumes.
    state.PauseTiming();
    store::Store& s = g.stores.openReadOnly("lu", *g.path + "_Ancrage.dat", store::Place::in_file);
    ancres = s.read<std::uint32_t>(*s.first("nbbin"));
    g.stores.close("lu");
    state.ResumeTiming();
  }
  state.counters["segments"] = static_cast<double>(*livre.textes[0].nbseg);
  state.counters["anchors"] = ancres;
  db_ferme(g, selStats);
  closeLog(g);
}
BENCHMARK(BM_prealigneAncrages)->Arg(2000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
