/*
 * Gives the correspondence tests a common fixture and two helpers that write and read whole files.
 * The fixture opens the log and captures the screen before each test, and its members hold the
 * state passed to the code under test. Tests build segment stores with texte and read the tokens
 * back with tokens once the code has changed them.
 */
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "corresp/corresp.h"
#include "foundation/cellal.h"
#include "foundation/keys.h"
#include "document/stores.h"
#include "config/parametres.h"
#include "foundation/etat.h"
#include "foundation/log.h"
#include "support/log.h"
#include "support/scratch.h"

namespace brivel::test {

// Binary mode keeps line ends such as "\r\n" exactly as given. The file is complete on return,
// when the stream is destroyed.
inline void ecrireFichier(const std::string& nom, const std::string& texte) {
  std::ofstream f(nom, std::ios::binary);
  f << texte;
}

// A missing file reads as an empty string, so a test that must tell the two apart has to check
// existence as well.
inline std::string lireFichier(const std::string& nom) {
  std::ifstream f(nom, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

// A scratch folder, a log and a captured screen for each test.
class CorrespTest : public ::testing::Test {
 protected:
  void SetUp() override {
    openLog(g);
    g.io.captureScreen(&ecran);
    // The value ends with "/" because file names are appended to it directly.
    g.session.append("RepertoireBrivel", scratch.path().string() + "/");
    std::filesystem::create_directories("param");
  }
  void TearDown() override { closeLog(g); }

  std::string journalDuLog() {
    // Text still in the buffer would be missing from the file read next.
    g.io.flush(kLogSymbol);
    return logText();
  }

  // A segment store of one side, a segment per list of forms.
  void texte(int cote, const std::vector<std::vector<std::string>>& phrases) {
    const std::string sel = "dbsegment" + std::to_string(cote);
    store::Store& s = g.stores.create(sel, "_Segment" + std::to_string(cote) + ".dat", store::Place::in_ems);
    std::uint32_t k = 0;
    for (const auto& formes : phrases) {
      cellsegment seg;
      seg.num = ++k;
      seg.id = std::string("s").append(std::to_string(k));
      for (const std::string& f : formes) seg.tokens.push_back(Token{{"esp", " "}, {"orth", f}});
      s.insertEnd("", seg);
    }
  }

  // The tokens of the segments of one side, in order.
  std::vector<listetoken> tokens(int cote) {
    store::Store& s = g.stores.get("dbsegment" + std::to_string(cote));
    std::vector<listetoken> out;
    for (auto r = s.first(""); r; r = s.next(*r)) out.push_back(s.read<cellsegment>(*r).tokens);
    return out;
  }

  // Declared first, so it is built before the other members and destroyed after them.
  ScratchDir scratch;
  EtatFondation g;
  ParametresAlignement p;
  EtatCorresp etat;
  std::string ecran;
};

}  // namespace brivel::test
