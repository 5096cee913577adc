#pragma once

// Two small texts read through the document reader and opened as the export
// finds them after an alignment (segment stores with their number indexes,
// counts, suffixes, statistics), a hand-made alignment store, and helpers to
// read what an export wrote.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "config/stats.h"
#include "document/entrees.h"
#include "document/etat_entree.h"
#include "document/stores.h"
#include "driver/run.h"
#include "export/sorties.h"
#include "foundation/cellal.h"
#include "foundation/cellindco.h"
#include "foundation/keys.h"
#include "foundation/log.h"
#include "foundation/wrappers.h"
#include "readers/lecturedocument.h"
#include "support/log.h"
#include "support/scratch.h"

namespace brivel::test {

// The source texts of the fixture: escapes, accents, a character Latin-1
// lacks (the oe ligature), and a 1-2 link, a 0-1 link and a 2-1 link.
inline constexpr const char* kTexteEn =
    "The lighthouse stands on a rock. It was built in 1867 by L\xC3\xA9once Reynaud. "
    "The tower is 42 metres high & has \"197\" steps <exactly>. Its lamp is bright. It can be seen from afar.\n";
inline constexpr const char* kTexteFr =
    "Le phare se dresse sur un rocher. Il a \xC3\xA9t\xC3\xA9 construit en 1867. Par L\xC3\xA9once Reynaud. "
    "La tour mesure 42 m\xC3\xA8tres & compte \"197\" marches <exactement>. Un \xC5\x93uf ! "
    "Sa lampe brillante se voit de loin.\n";

using Lien = std::pair<listeentier, listeentier>;

inline std::string lireFichier(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}
inline void ecrireFichier(const std::filesystem::path& p, const std::string& texte) {
  std::ofstream(p, std::ios::binary) << texte;
}

// Whether every line of the text ends with CR LF (and no CR stands alone).
inline bool finsCRLF(const std::string& s) {
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\n' && (i == 0 || s[i - 1] != '\r')) return false;
    if (s[i] == '\r' && (i + 1 >= s.size() || s[i + 1] != '\n')) return false;
  }
  return s.empty() || s.back() == '\n';
}

// Runs a command; its exit status, with standard error in `err`.
inline int commande(const std::string& cmd, std::string* err = nullptr) {
  const std::string plein = cmd + " 2>cmd-err.txt >/dev/null";
  const int st = std::system(plein.c_str());
  if (err) *err = lireFichier("cmd-err.txt");
  return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}
inline bool xmllintPresent() { return commande("xmllint --version") == 0; }

class ExportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    openLog(g);
    g.io.captureScreen(&ecran);
    std::filesystem::create_directories("temp");
    g.path = "./temp/9-0-0-0";
    ASSERT_TRUE(cree(g, fichierStats, selStats, Place::in_file));
    g.session.append("RepertoireBrivel", binaryDir().string() + "/");
    g.session.append("File1", "phare.en.txt");
    g.session.append("File2", "phare.fr.txt");
    g.session.append("Suffixe1", ".en");
    g.session.append("Suffixe2", ".fr");
    g.io.utcClock = [] {
      platform::LocalTime t;
      t.year = 2026, t.month = 3, t.day = 3, t.hour = 9, t.minute = 5, t.second = 7;
      return t;
    };
  }
  void TearDown() override {
    textes[0].treesegnum = textes[1].treesegnum = nullptr;
    db_ferme(g, "dbalignement");
    db_ferme(g, "dbsegment1");
    db_ferme(g, "dbsegment2");
    db_ferme(g, selStats);
    closeLog(g);
  }

  // Reads the text as side k through the txt reader and opens its segment
  // store as the export reads it.
  void texte(int k, const std::string& contenu, const std::string& suffixe) {
    texteFichiers(k, {{"phare" + suffixe + ".txt", contenu}}, suffixe);
  }
  // The same for a text read from several files (name, contents) in order.
  void texteFichiers(int k, const std::vector<std::pair<std::string, std::string>>& fichiers,
                     const std::string& suffixe) {
    listechaine noms;
    for (const auto& [nom, contenu] : fichiers) {
      ecrireFichier(nom, contenu);
      noms.push_back(nom);
    }
    EtatLecture e;
    ASSERT_TRUE(lireDocument(g, p, e, noms, "txt", "UTF-8", suffixe, "orth", {"", "", "", "0", ""}, ""));
    const std::string sel = "dbsegment" + std::to_string(k);
    ASSERT_TRUE(db_opensafe(g, sel, *g.path + "_Segment" + suffixe + ".dat", Place::in_file));
    store::Store& s = g.stores.get(sel);
    store::Index* num = &s.openIndex("index1");
    const std::uint32_t n = s.read<std::uint32_t>(*s.first(kChaineNbSeg));
    if (k == 1) {
      textes[0].treesegnum = num;
      textes[0].nbseg = n;
    } else {
      textes[1].treesegnum = num;
      textes[1].nbseg = n;
    }
  }
  void bitexte(const std::string& en = kTexteEn, const std::string& fr = kTexteFr) {
    texte(1, en, ".en");
    texte(2, fr, ".fr");
  }
  store::Store& segments(int k) { return g.stores.get("dbsegment" + std::to_string(k)); }
  // The segment numbered n of side k, to be changed by a test.
  store::Ref refSegment(int k, std::uint32_t n) {
    auto r = chercheSegmentNum(*(k == 1 ? textes[0].treesegnum : textes[1].treesegnum), n);
    EXPECT_TRUE(r);
    return *r;
  }

  // The alignment store: the start link [0]/[0], the links given, the end
  // link [nbseg1 + 1]/[nbseg2 + 1], chained, with "Debut", "Fin" and both
  // indexes. Gives the references of all links in chain order.
  std::vector<store::Ref> alignement(const std::vector<Lien>& liens) {
    store::Store& s = g.stores.create("dbalignement", "_Alignement.dat", store::Place::in_ems);
    g.db_ouvertes.emplace_back("dbalignement");
    store::Index& i1 = s.createIndex("index1", 8, 2);
    store::Index& i2 = s.createIndex("index2", 8, 2);
    std::vector<Lien> tous{{{0}, {0}}};
    tous.insert(tous.end(), liens.begin(), liens.end());
    tous.push_back({{*textes[0].nbseg + 1}, {*textes[1].nbseg + 1}});
    std::vector<store::Ref> refs;
    for (std::size_t k = 0; k < tous.size(); ++k) {
      cellal a;
      a.num = static_cast<std::uint32_t>(k + 1);
      a.segs1 = tous[k].first;
      a.segs2 = tous[k].second;
      a.status = "void";
      refs.push_back(s.insertEnd("", a));
      for (auto n : a.segs1) i1.insert(cleNumSegment(n), refs.back());
      for (auto n : a.segs2) i2.insert(cleNumSegment(n), refs.back());
    }
    for (std::size_t k = 0; k < refs.size(); ++k) {
      cellal a = s.read<cellal>(refs[k]);
      a.prev = refs[k == 0 ? 0 : k - 1];
      a.next = refs[k + 1 == refs.size() ? k : k + 1];
      s.replace(refs[k], a);
    }
    s.insertEnd("Debut", refs.front());
    s.insertEnd("Fin", refs.back());
    return refs;
  }
  // The links of the fixture's texts.
  static std::vector<Lien> liensPhare() {
    return {{{1}, {1}}, {{2}, {2, 3}}, {{3}, {4}}, {{}, {5}}, {{4, 5}, {6}}};
  }

  // The id of the first token of segment n of side k whose form is `forme`.
  std::string idToken(int k, std::uint32_t n, std::string_view forme) {
    const cellsegment seg = segments(k).read<cellsegment>(refSegment(k, n));
    for (const Token& t : seg.tokens)
      if (tag_valeur(t, "orth") == forme) return std::string(tag_valeur(t, "id"));
    ADD_FAILURE() << "no token " << forme << " in segment " << n << " of text " << k;
    return {};
  }

  // The correspondence store as the correspondence extraction leaves it: a
  // file under the run prefix, each record entered under every id of each side.
  void correspondances(const std::vector<cellindco>& liste) {
    store::Store& s = g.stores.create(kDbCorresp, *g.path + std::string(kFichierCorresp), store::Place::in_file);
    store::Index& i1 = s.createIndex(kIndexCorresp1, kCleCorresp, kNoeudCorresp);
    store::Index& i2 = s.createIndex(kIndexCorresp2, kCleCorresp, kNoeudCorresp);
    for (const cellindco& c : liste) {
      const store::Ref r = s.insertEnd("", c);
      for (const auto& id : c.ids1) i1.insert(id, r);
      for (const auto& id : c.ids2) i2.insert(id, r);
    }
    g.stores.close(kDbCorresp);
  }

  // Exports the whole alignment; the file's bytes.
  std::string exporter(const std::string& fichier, const std::string& format, const std::string& codage = "UTF-8",
                       bool attendu = true) {
    store::Store& s = g.stores.get("dbalignement");
    const store::Ref premier = s.read<store::Ref>(*s.first("Debut"));
    const store::Ref dernier = s.read<store::Ref>(*s.first("Fin"));
    EXPECT_EQ(exporterAlignement(g, textes, exportation, fichier, format, codage, premier, dernier), attendu) << journal();
    return lireFichier(fichier);
  }

  std::string journal() {
    g.io.flush(kLogSymbol);
    return test::logText();
  }

  ScratchDir scratch;
  // A whole run, so that the run's end can be tested too; the export itself
  // reads the parts below.
  brivel::Run g;
  ParametresAlignement& p = g;
  Textes& textes = g.textes;
  EtatExport& exportation = g.exportation;
  std::string ecran;
};

}  // namespace brivel::test
