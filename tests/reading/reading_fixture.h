/*
 * Supports the reading tests from input to comparison: it writes a text, reads it into stores on
 * disk, then reopens those stores and copies their records into plain vectors. nouveauRun must
 * come before a reading, because the prefix in g.path names the stores of the run and the helpers
 * look for them there. SetUp calls it once, and a test can call it again to keep readings apart.
 * The states g, p and e live as long as the test, so a later reading meets what an earlier one
 * left in them.
 */
#pragma once

// A run folder for reading documents: an open log, a run prefix under
// ./temp, the statistics store, and the shipped segmentation parameters
// (or the test's own, written under ./param).

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "config/parametres.h"
#include "config/stats.h"
#include "document/entrees.h"
#include "foundation/log.h"
#include "foundation/wrappers.h"
#include "readers/lecture.h"
#include "readers/lecturedocument.h"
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
  if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary);
  out << texte;
}

inline std::string echantillon() { return lireFichier(sourceDir() / "samples" / "lighthouse.en.txt"); }

// What a store holds, read back from its file.
struct Contenu {
  std::vector<cellsegment> segments;
  std::vector<celltoken> types;
  std::vector<listechaine> fichiers;  // "nomDeFichier"
  std::vector<std::string> cles1, cles2, cles3;
};

class LectureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    openLog(g);
    g.io.captureScreen(&ecran);
    std::filesystem::create_directories("temp");
    nouveauRun("12-0-0-0");
    g.session.append("RepertoireBrivel", binaryDir().string() + "/");
  }
  void TearDown() override {
    db_ferme(g, selStats);
    closeLog(g);
  }

  // A new run prefix with its statistics store.
  void nouveauRun(const std::string& heure) {
    // Closes the statistics store of the run before, since each run opens its own under the same
    // selector. The ASSERT below ends only this helper, not the test that called it.
    db_ferme(g, selStats);
    g.path = "./temp/" + heure;
    ASSERT_TRUE(cree(g, fichierStats, selStats, Place::in_file));
  }

  // Segmentation parameters of the test's own, for the suffix ".en".
  void separateur(const std::string& separepara) {
    ecrireFichier("param/segmentation.en.txt",
                  "# blocs\nseparePara=" + separepara +
                      "\n# fins\nlisteSeparateurs=. ; : ? !\n# abreviations\nlisteAbreviations=M etc\n"
                      "# espacements\nlisteEspacements=\\t \\s \\n\n# nombres\nlisteSeparateursNum=. , - /\n");
    // Drops the folder set by SetUp, so that the parameters are looked up in ./param, where the
    // file was just written. All other session values go too.
    g.session.values.clear();
    g.session.append("RepertoireBrivel", "./");
  }

  bool lireTexte(const listechaine& fichiers, std::string_view format = "txt",
                 std::string_view encodage = "UTF-8", std::string_view suffixe = ".en") {
    return lireDocument(g, p, e, fichiers, format, encodage, suffixe, "orth", {"", "", "", "0", ""}, "");
  }

  std::string fichierRun(std::string_view nom) { return *g.path + std::string(nom); }

  Contenu contenu(const std::string& fichierSegment, const std::string& fichierToken) {
    Contenu c;
    {
      // Opened read-only under a name of its own and closed again below, so the list of open
      // stores ends as it was before.
      store::Store& s = g.stores.openReadOnly("lu_seg", fichierSegment, store::Place::in_file);
      for (auto r = s.first(""); r; r = s.next(*r)) c.segments.push_back(s.read<cellsegment>(*r));
      for (auto r = s.first("nomDeFichier"); r; r = s.next(*r)) c.fichiers.push_back(s.read<listechaine>(*r));
      auto cles = [&](std::string_view index, std::vector<std::string>& out) {
        store::Index& ix = s.openIndex(index);
        for (auto r = ix.first(); r; r = ix.next()) out.push_back(ix.current()->first);
      };
      cles("index1", c.cles1);
      cles("index2", c.cles2);
      cles("index3", c.cles3);
      g.stores.close("lu_seg");
    }
    {
      store::Store& s = g.stores.openReadOnly("lu_tok", fichierToken, store::Place::in_file);
      for (auto r = s.first(""); r; r = s.next(*r)) c.types.push_back(s.read<celltoken>(*r));
      g.stores.close("lu_tok");
    }
    return c;
  }
  Contenu contenuRun(std::string_view suffixe = ".en") {
    return contenu(fichierRun("_Segment" + std::string(suffixe) + ".dat"),
                   fichierRun("_Token" + std::string(suffixe) + ".dat"));
  }

  std::uint32_t compte(const std::string& fichier, std::string_view chaine) {
    store::Store& s = g.stores.openReadOnly("lu_compte", fichier, store::Place::in_file);
    auto r = s.first(chaine);
    // All bits set marks a missing record; 0 would look like a stored count of zero, which the
    // tests expect in an empty token store.
    std::uint32_t v = r ? s.read<std::uint32_t>(*r) : 0xFFFFFFFFu;
    g.stores.close("lu_compte");
    return v;
  }

  std::string journal() {
    // Log text still in the buffer could be missing from what logText returns.
    g.io.flush("log");
    return logText();
  }

  // Declared first, so it is built before the states below and destroyed only after them.
  ScratchDir dir;
  EtatFondation g;
  ParametresAlignement p;
  EtatLecture e;
  std::string ecran;
};

// The forms of a segment ("orth" values, markup texts).
inline std::vector<std::string> formes(const cellsegment& s) {
  std::vector<std::string> out;
  for (const Token& t : s.tokens)
    out.emplace_back(tag_valeur(t, "orth").empty() ? tag_valeur(t, "tag") : tag_valeur(t, "orth"));
  return out;
}

// The text of the segments between the sentinels, form by form.
inline std::vector<std::vector<std::string>> phrases(const Contenu& c) {
  std::vector<std::vector<std::string>> out;
  // A store without records gives no sentences: written as i + 1 < size(), the test cannot wrap as
  // size() - 1 would.
  for (std::size_t i = 1; i + 1 < c.segments.size(); ++i) out.push_back(formes(c.segments[i]));
  return out;
}

}  // namespace brivel::test
