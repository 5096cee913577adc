#pragma once

// A run's worth of state for the engine tests: the built-in alignment
// parameters, the log, and the normal-distribution table open under
// `treerepnormale`, in a fresh working folder.

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "align/aligne.h"
#include "foundation/log.h"
#include "foundation/wrappers.h"
#include "support/log.h"
#include "support/parametres.h"
#include "support/scratch.h"

namespace brivel::test {

// Segment lengths of a text of n segments between its two sentinels, drawn
// from a fixed seed: characters 1..300, lengths (tokens) about a sixth.
inline std::vector<LongueursSegments::Segment> texteSynthetique(std::uint32_t n, unsigned graine) {
  std::mt19937 gen(graine);
  std::uniform_int_distribution<std::uint32_t> car(1, 300);
  std::vector<LongueursSegments::Segment> v(n + 2);
  for (std::uint32_t k = 1; k <= n; ++k) {
    v[k].nbcar = car(gen);
    v[k].longueur = v[k].nbcar / 6 + 1;
  }
  return v;
}

class MoteurTest : public ::testing::Test {
 protected:
  void SetUp() override {
    openLog(g);
    parametresIntegres(p);
    ASSERT_TRUE(creerRepNormale(g));
    ouvrirTable();
  }
  void TearDown() override {
    etat.treerepnormale = nullptr;
    db_ferme(g, selRepNormale);
    closeLog(g);
  }
  void ouvrirTable() {
    ASSERT_TRUE(db_opensafe(g, selRepNormale, nomRepNormale, Place::in_ems));
    etat.treerepnormale = &g.stores.get(selRepNormale).openIndex(indexRepNormale);
  }
  // The log as written so far, line ends as LF.
  std::string journal() {
    g.io.flush(kLogSymbol);
    return test::logText();
  }
  // An anchor walk's state before its first interval: the origin stored,
  // the sample empty.
  void debutMarche() {
    etat.chemin.vider();
    etat.chemin.stocker(0, 0, {0, 0, 0.0});
    etat.comptedist = CompteDist{};
  }
  void intervalle(std::uint32_t i0, std::uint32_t j0, std::uint32_t i1, std::uint32_t j1, const char* statut = "ok",
                  std::int32_t d = 0) {
    etat.debut = Debut{i0, j0, statut};
    etat.fin = Fin{i1, j1};
    assertdecalageancrage2(etat, d, statut);
  }

  ScratchDir dir;
  EtatFondation g;
  Textes textes = nouveauxTextes();
  ParametresAlignement p;
  EtatAlignement etat;
};

}  // namespace brivel::test
