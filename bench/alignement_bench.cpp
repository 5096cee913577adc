// A whole book through the alignment engine: the anchor walk with the
// search of every interval, "_Chemin.dat", the backtrace into
// "_Alignement.dat", the statistics and the report.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>
#include <string>

#include "align/aligne.h"
#include "config/stats.h"
#include "document/stores.h"
#include "foundation/keys.h"
#include "foundation/log.h"
#include "foundation/wrappers.h"
#include "support/parametres.h"

namespace {

using namespace brivel;

struct Livre {
  EtatFondation g;
  Textes textes = nouveauxTextes();
  ParametresAlignement p;
  std::filesystem::path dossier, avant;

  // Two texts of n segments, text 2 about 18 % longer with noise, and an
  // anchor every `ecart` segments (text 2 drifting by one now and then).
  Livre(std::uint32_t n, std::uint32_t ecart) {
    avant = std::filesystem::current_path();
    std::string nom = "brivel-bench-al-";
    nom += std::to_string(std::random_device{}());
    dossier = std::filesystem::temp_directory_path() / nom;
    std::filesystem::create_directories(dossier / "temp");
    std::filesystem::current_path(dossier);
    openLog(g);
    g.path = "temp/1-2-3-4";
    test::parametresIntegres(p);
    std::mt19937 gen(7);
    std::uniform_int_distribution<std::uint32_t> car(10, 250);
    std::vector<std::uint32_t> t1(n), t2;
    for (auto& c : t1) c = car(gen);
    // Text 2: mostly one sentence per sentence, a merge or a split now and then.
    for (std::uint32_t k = 0; k < n; ++k) {
      const std::uint32_t c = static_cast<std::uint32_t>(t1[k] * 1.18) + car(gen) / 10;
      if (k % 97 == 50) {
        t2.push_back(c / 2);
        t2.push_back(c - c / 2);
      } else {
        t2.push_back(c);
      }
    }
    texte(1, t1);
    texte(2, t2);
    if (!cree(g, fichierStats, selStats, Place::in_file) || !cree(g, "_Ancrage.dat", "dbancrage", Place::in_file))
      std::abort();
    store::Store& a = g.stores.get("dbancrage");
    store::Index& ix = a.createIndex("index1", 8, 4);
    auto ancre = [&](std::uint32_t i, std::uint32_t j, const char* statut) {
      cellal c;
      c.segs1 = {i};
      c.segs2 = {j};
      c.status = statut;
      ix.insert(num_key(i, 8), a.insertEnd("", c));
    };
    ancre(0, 0, "preal");
    for (std::uint32_t i = ecart; i < n; i += ecart) ancre(i, i + i / 97, "simple");
    ancre(n + 1, static_cast<std::uint32_t>(t2.size()) + 1, "preal");
    db_ferme(g, "dbancrage");
  }
  ~Livre() {
    db_ferme(g, selStats);
    closeLog(g);
    std::filesystem::current_path(avant);
    std::error_code ec;
    std::filesystem::remove_all(dossier, ec);
  }

  void texte(int cote, const std::vector<std::uint32_t>& car) {
    const char chiffre = static_cast<char>('0' + cote);
    const std::string sel = std::string("dbsegment") + chiffre;
    if (!cree(g, std::string("_Segment") + chiffre + ".dat", sel, Place::in_ems)) std::abort();
    store::Store& s = g.stores.get(sel);
    IndexSegment ix = initialiserDbSegment(s);
    std::uint32_t cumul = 0;
    for (std::uint32_t k = 1; k <= car.size(); ++k) {
      cellsegment seg;
      seg.id = std::to_string(k);
      seg.id.insert(0, 1, 's');
      seg.num = k;
      cumul += car[k - 1];
      seg.cumulPos = cumul;
      seg.nbCar = car[k - 1];
      seg.length = car[k - 1] / 6 + 1;
      seg.tokenRefs.resize(seg.length);
      const store::Ref r = s.insertEnd("", seg);
      ix.num->insert(cleNumSegment(k), r);
      ix.id->insert(seg.id, r);
    }
    completerDbSegment(s, ix, static_cast<std::uint32_t>(car.size()), cumul);
    textes[cote - 1].nbseg = static_cast<std::uint32_t>(car.size());
    textes[cote - 1].treesegnum = ix.num;
  }
};

void BM_LivreEntier(benchmark::State& state) {
  Livre livre(static_cast<std::uint32_t>(state.range(0)), static_cast<std::uint32_t>(state.range(1)));
  std::string ecran;
  livre.g.io.captureScreen(&ecran);
  for (auto _ : state) {
    if (!alignementDesPhrases(livre.g, livre.textes, livre.p)) state.SkipWithError("alignment failed");
    ecran.clear();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
// A book of 8,000 sentences with an anchor every 40, every 200, and a
// shorter text with its two ends only.
BENCHMARK(BM_LivreEntier)->Args({8000, 40})->Args({8000, 200})->Args({800, 100000})->Unit(benchmark::kMillisecond);

// The same books through the variable-step search (TransitionsFixes 0,
// SeuilRapportMax 3), every cell logged.
void BM_LivreEntierPasVariables(benchmark::State& state) {
  Livre livre(static_cast<std::uint32_t>(state.range(0)), static_cast<std::uint32_t>(state.range(1)));
  livre.p.transitionsfixes = 0;
  livre.p.seuilrapportmax = 3.0;
  livre.p.indicelex = 1;
  std::string ecran;
  livre.g.io.captureScreen(&ecran);
  for (auto _ : state) {
    if (!alignementDesPhrases(livre.g, livre.textes, livre.p)) state.SkipWithError("alignment failed");
    ecran.clear();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_LivreEntierPasVariables)
    ->Args({8000, 40})
    ->Args({8000, 200})
    ->Args({800, 100000})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
