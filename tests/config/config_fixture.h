/*
 * Binary file helpers, and a fixture whose constructor opens the log and redirects screen output
 * into a string, so that tests can compare both with expected text.
 */
#pragma once

// A fresh working folder with its own run state and an open log.

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "config/parametres.h"
#include "foundation/etat.h"
#include "foundation/log.h"
#include "support/log.h"
#include "support/scratch.h"

namespace brivel::test {

inline std::string lireFichier(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void ecrireFichier(const std::filesystem::path& p, const std::string& texte) {
  std::ofstream out(p, std::ios::binary);
  out << texte;
}

struct ConfigFixture {
  // Declared first so that the folder exists before openLog runs and outlives g.
  ScratchDir dir;
  EtatFondation g;
  ParametresAlignement p;
  std::optional<std::vector<std::string>> listelangues;
  std::string ecran;

  ConfigFixture() {
    openLog(g);
    g.io.captureScreen(&ecran);
  }
  std::string journal() {
    // The text is read back from brivel.log, so buffered lines have to reach it first.
    g.io.flush("log");
    return logText(dir.path() / "brivel.log");
  }
};

}  // namespace brivel::test
