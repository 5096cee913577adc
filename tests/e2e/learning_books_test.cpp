// Learning word correspondences through the binary: a run with -learn yes
// lists word pairs in its txt_corr export and keeps what it learnt, a file of
// line pairs adds to the store, and a variable-step run with IndiceLex 2
// weighs its sentence pairs by the store.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>

#include "e2e.h"
#include "scorer.h"
#include "support/files.h"
#include "support/run.h"
#include "support/scratch.h"

namespace brivel::test {
namespace {

namespace fs = std::filesystem;

// The links of a txt_corr export, and those whose pair list holds a pair.
struct Liens {
  std::size_t tous = 0, avecPaire = 0;
  std::vector<std::string> paires;
};
Liens liensAvecPaires(const std::string& texte) {
  Liens l;
  std::size_t debut = 0;
  while (debut < texte.size()) {
    std::size_t fin = texte.find('\n', debut);
    if (fin == std::string::npos) fin = texte.size();
    std::string ligne = texte.substr(debut, fin - debut);
    if (!ligne.empty() && ligne.back() == '\r') ligne.pop_back();
    // The pair list of a link: [] or ["form1, form2",...].
    const bool vide = ligne == "[]";
    const bool liste =
        ligne.size() > 4 && ligne.compare(0, 2, "[\"") == 0 && ligne.compare(ligne.size() - 2, 2, "\"]") == 0;
    if (vide || liste) ++l.tous;
    if (liste) {
      ++l.avecPaire;
      if (l.paires.size() < 10) l.paires.push_back(ligne);
    }
    debut = fin + 1;
  }
  return l;
}

std::size_t couplesAppris(const std::string& log) {
  static const std::regex re("Couples appris : ([0-9]+)");
  std::smatch m;
  return std::regex_search(log, m, re) ? std::stoul(m[1]) : 0;
}

TEST(ApprentissageLivres, SwannApprendEtListeSesPaires) {
  const fs::path src = booksDir();
  ScratchDir dir;
  for (const char* f : {"swann.en.xml", "swann.fr.xml"}) fs::copy_file(src / f, f);
  const RunResult r = runBrivel(
      {"swann.en.xml", "swann.fr.xml", "-learn", "yes", "-corresp_file", "pc.en.fr.dat", "-export_format", "txt_corr"});
  ASSERT_EQ(r.status, 0) << r.out;
  ASSERT_TRUE(fs::exists("pc.en.fr.dat"));
  ASSERT_TRUE(fs::exists("pc.en.fr.cooc.dat"));
  const std::string log = readFile("brivel.log");
  EXPECT_GT(couplesAppris(log), 400u);
  EXPECT_NE(log.find("Calcul des probabilites de cooccurrence (P0)."), std::string::npos);
  const Liens l = liensAvecPaires(readFile("swann.en-fr.txt_corr"));
  ASSERT_GT(l.tous, 0u);
  std::printf("swann: %zu of %zu links with at least one word pair\n", l.avecPaire, l.tous);
  for (const std::string& p : l.paires) std::printf("  %s\n", p.c_str());
  EXPECT_GT(l.avecPaire * 10, l.tous * 8);
  // Taken for the shipped stop lists: "the" and "le" are no correspondence.
  EXPECT_EQ(readFile("swann.en-fr.txt_corr").find("\"the, le\""), std::string::npos);

  // A file of line pairs adds its couples to the same store.
  writeFile("paires.txt", "The bell rang.\nLa cloche sonna.\nThe bell again.\nEncore la cloche.\n");
  const RunResult c = runBrivel({"swann.en.xml", "swann.fr.xml", "-learn_corpus", "paires.txt", "-corresp_file",
                                 "pc.en.fr.dat", "-export_format", "txt_corr", "-export_file", "b.txt_corr"});
  ASSERT_EQ(c.status, 0) << c.out;
  EXPECT_EQ(couplesAppris(readFile("brivel.log")), 2u);

  // The variable-step search weighs by the store: its log has no line saying
  // that the correspondence weight is missing, and it exports every sentence.
  const std::string outil = shellQuote((binaryDir() / "brivel-param").string());
  ASSERT_EQ(std::system((outil + " v.dat --transitions-fixes 0 --set IndiceLex=2").c_str()), 0);
  const RunResult v = runBrivel({"swann.en.xml", "swann.fr.xml", "-paramfile", "v.dat", "-corresp_file", "pc.en.fr.dat",
                                 "-export_file", "v.cesalign"});
  ASSERT_EQ(v.status, 0) << v.out;
  const std::string vlog = readFile("brivel.log");
  EXPECT_EQ(vlog.find("Aucun fichier de parametres pour les correspondances"), std::string::npos);
  EXPECT_EQ(vlog.find("ne donnent pas de poids"), std::string::npos);
  std::string error;
  const auto ours = readCesAlign(readFile("v.cesalign"), error);
  ASSERT_TRUE(ours) << error;
  EXPECT_EQ(sideIds(*ours, 1), sentenceIds(readFile("swann.en.xml")));
  EXPECT_EQ(sideIds(*ours, 2), sentenceIds(readFile("swann.fr.xml")));
}

TEST(ApprentissageLivres, SansFichierDeParametresLeRunSArrete) {
  const fs::path src = booksDir();
  ScratchDir dir;
  for (const char* f : {"swann.en.xml", "swann.fr.xml"}) fs::copy_file(src / f, f);
  const RunResult r = runBrivel({"swann.en.xml", "swann.fr.xml", "-learn", "yes"});
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_NE(r.out.find("-corresp_file"), std::string::npos) << r.out;
}

}  // namespace
}  // namespace brivel::test
