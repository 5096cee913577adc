// Learning word correspondences from aligned couples, then the P0 values
// and the correspondences of every couple; the couples are synthetic
// sentence pairs (a skewed vocabulary, each side-1 word with its usual
// translation and some noise). The peak resident memory of the process is
// given as a counter.

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "corresp/corresp.h"
#include "foundation/etat.h"
#include "foundation/log.h"

namespace brivel {
namespace {

namespace fs = std::filesystem;

struct Couple {
  listetoken t1, t2;
};

std::vector<Couple> couples(std::size_t n) {
  std::mt19937 gen(11);
  std::uniform_real_distribution<double> u(0.0, 1.0);
  std::uniform_int_distribution<int> longueur(8, 24);
  std::vector<Couple> out(n);
  std::uint32_t id = 0;
  for (Couple& c : out) {
    const int l = longueur(gen);
    for (int k = 0; k < l; ++k) {
      // Rare words far more numerous than frequent ones.
      const auto mot = static_cast<unsigned>(20000.0 * u(gen) * u(gen) * u(gen));
      const std::string n1 = std::to_string(id++), n2 = std::to_string(id++);
      // Translations of every cognate class: the same form, a very close,
      // a close and an unlike one.
      static const char* const prefixes[] = {"w", "wa", "mot", "motif"};
      c.t1.push_back(Token{{"orth", std::string("w").append(std::to_string(mot))}, {"id", n1}});
      const unsigned trad = u(gen) < 0.8 ? mot : static_cast<unsigned>(20000.0 * u(gen));
      c.t2.push_back(Token{{"orth", std::string(prefixes[trad % 4]).append(std::to_string(trad))}, {"id", n2}});
    }
  }
  return out;
}

long rssMax() {
  rusage r{};
  getrusage(RUSAGE_SELF, &r);
  return r.ru_maxrss;  // KB
}

class Dossier {
 public:
  Dossier() : avant_(fs::current_path()) {
    dossier_ = fs::temp_directory_path() / ("brivel-bench-appr-" + std::to_string(::getpid()));
    fs::create_directories(dossier_);
    fs::current_path(dossier_);
  }
  ~Dossier() {
    fs::current_path(avant_);
    std::error_code ec;
    fs::remove_all(dossier_, ec);
  }

 private:
  fs::path avant_, dossier_;
};

void BM_ApprendreP0Extraire(benchmark::State& state) {
  const std::vector<Couple> cs = couples(static_cast<std::size_t>(state.range(0)));
  Dossier d;
  using Horloge = std::chrono::steady_clock;
  double apprentissage = 0, p0 = 0, extraction = 0;
  const auto secondes = [](Horloge::time_point a, Horloge::time_point b) {
    return std::chrono::duration<double>(b - a).count();
  };
  for (auto _ : state) {
    EtatFondation g;
    ParametresAlignement p;
    EtatCorresp etat;
    openLog(g);
    std::ofstream("stop1.txt") << "w0\n";
    std::ofstream("stop2.txt") << "m0\n";
    if (!creerDbParamCorr(g, "pc.dat", "stop1.txt", "stop2.txt", "orth") || !ouvrirDbParamCorr(g, etat, "pc.dat") ||
        !creerStopList(g, etat)) {
      state.SkipWithError("no parameter store");
      break;
    }
    const auto t0 = Horloge::now();
    std::size_t appris = 0;
    for (const Couple& c : cs) appris += apprendreCouple(g, etat, 1, c.t1, c.t2) ? 1 : 0;
    const auto t1 = Horloge::now();
    const bool valeurs = calcP0(g, etat);
    const auto t2 = Horloge::now();
    if (!valeurs || !assertsParam(etat)) {
      state.SkipWithError("no weights");
      break;
    }
    std::size_t paires = 0;
    for (const Couple& c : cs)
      paires += extractCorresp(g, p, etat, "PCP", c.t1, static_cast<std::uint32_t>(c.t1.size()), c.t2,
                               static_cast<std::uint32_t>(c.t2.size()))
                    .size();
    const auto t3 = Horloge::now();
    apprentissage += secondes(t0, t1);
    p0 += secondes(t1, t2);
    extraction += secondes(t2, t3);
    benchmark::DoNotOptimize(appris + paires);
    state.counters["paires_cooc"] = static_cast<double>(etat.treedbparamcorrcooc->size());
    retractsParam(etat);
    etat.modifdbparamcorr = false;
    fermerStopList(g, etat);
    g.io.setKeyboardText("n\n");
    (void)fermerDbParamCorr(g, etat, "pc.dat");
    closeLog(g);
  }
  state.counters["couples"] = static_cast<double>(cs.size());
  state.counters["apprentissage_s"] = apprentissage;
  state.counters["p0_s"] = p0;
  state.counters["extraction_s"] = extraction;
  state.counters["rss_max_kb"] = static_cast<double>(rssMax());
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
// From 1,000 to 10,000 couples: the growth should stay near linear.
BENCHMARK(BM_ApprendreP0Extraire)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace brivel

BENCHMARK_MAIN();
