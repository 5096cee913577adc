#pragma once

// What the engine benchmarks drive: a run's state with the built-in values,
// the normal-distribution table open, and a scratch folder for the log and
// the stores that goes when the bench ends.

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <system_error>

#include "align/aligne.h"
#include "document/stores.h"
#include "foundation/log.h"
#include "foundation/wrappers.h"
#include "support/parametres.h"

namespace brivel::bench {

struct Moteur {
  EtatFondation g;
  Textes textes = nouveauxTextes();
  ParametresAlignement p;
  EtatAlignement etat;
  std::filesystem::path dossier;

  Moteur() {
    dossier = std::filesystem::temp_directory_path() / ("brivel-bench-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(dossier);
    openLog(g, (dossier / "brivel.log").string());
    g.path = dossier.string() + "/";
    test::parametresIntegres(p);
    if (!creerRepNormale(g) || !db_opensafe(g, selRepNormale, nomRepNormale, Place::in_ems)) std::abort();
    etat.treerepnormale = &g.stores.get(selRepNormale).openIndex(indexRepNormale);
  }
  ~Moteur() {
    closeLog(g);
    std::error_code ec;
    std::filesystem::remove_all(dossier, ec);
  }
  Moteur(const Moteur&) = delete;
  Moteur& operator=(const Moteur&) = delete;
};

}  // namespace brivel::bench
