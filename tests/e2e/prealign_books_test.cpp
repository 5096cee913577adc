// The cognate-density pre-alignment and the a-priori anchor count through the
// binary: the sample with -cognate_prealign yes and -apriori_count, then the
// five gold-aligned books with and without the stage, every sentence exported
// once and in order, the stage's lines, statistics and stores written, and
// the bead and pair figures of both runs printed side by side.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <utility>

#include "e2e.h"
#include "foundation/cellal.h"
#include "foundation/etat.h"
#include "foundation/wrappers.h"
#include "scorer.h"
#include "support/run.h"
#include "support/scratch.h"

namespace brivel::test {
namespace {

namespace fs = std::filesystem;

// The run prefix of the one run under ./temp (the name before "_Projet.prj").
std::string prefixe() {
  std::string trouve;
  for (const auto& e : fs::directory_iterator("temp")) {
    const std::string n = e.path().filename().string();
    const std::string fin = "_Projet.prj";
    if (n.size() > fin.size() && n.compare(n.size() - fin.size(), fin.size(), fin) == 0) {
      EXPECT_TRUE(trouve.empty()) << "two runs in ./temp";
      trouve = "temp/" + n.substr(0, n.size() - fin.size());
    }
  }
  return trouve;
}

// A run of its own: the work files of the one before are gone.
RunResult lancer(const std::vector<std::string>& args) {
  fs::remove_all("temp");
  fs::remove("brivel.log");
  return runBrivel(args);
}

TEST(CognatePrealign, SampleRunsTheStageAndAppendsTheCount) {
  ScratchDir dir;
  for (const char* f : {"lighthouse.en.txt", "lighthouse.fr.txt"}) fs::copy_file(sourceDir() / "samples" / f, f);
  const std::string passee = "Etape 5 : Extraction des points d'ancrage (cognats) - passee.";

  const RunResult sans = lancer({"lighthouse.en.txt", "lighthouse.fr.txt", "-apriori_count", "counts.txt"});
  ASSERT_EQ(sans.status, 0) << sans.out;
  EXPECT_NE(readFile("brivel.log").find(passee), std::string::npos);
  EXPECT_NE(sans.out.find("Cognate pre-alignment : no   a-priori count file : counts.txt\n"), std::string::npos)
      << sans.out;
  std::string error;
  const auto beadsSans = readCesAlign(readFile("lighthouse.en-fr.cesalign"), error);
  ASSERT_TRUE(beadsSans) << error;

  const RunResult avec =
      lancer({"lighthouse.en.txt", "lighthouse.fr.txt", "-cognate_prealign", "yes", "-apriori_count", "counts.txt"});
  ASSERT_EQ(avec.status, 0) << avec.out;
  EXPECT_NE(avec.out.find("Cognate pre-alignment : yes   a-priori count file : counts.txt\n"), std::string::npos)
      << avec.out;
  const std::string log = readFile("brivel.log");
  EXPECT_EQ(log.find(passee), std::string::npos);
  const std::size_t etape5 = log.find("Etape 5 : calcul des matrice de densite de cognat.\r\n");
  ASSERT_NE(etape5, std::string::npos) << log;
  EXPECT_LT(etape5, log.find("Etape 6 : Calcul de l'alignement complet"));
  EXPECT_NE(log.find("Matrice de densite de cognats : calcul de (1,1) a ("), std::string::npos);
  // Kept: the old store aside, the density and recall on the screen.
  const std::string p = prefixe();
  EXPECT_TRUE(fs::exists(p + "_AncrageTrans.dat"));
  EXPECT_TRUE(fs::exists(p + "_PoidsCognats.dat"));
  EXPECT_NE(avec.out.find("Densite de cognats : "), std::string::npos) << avec.out;
  EXPECT_NE(avec.out.find("Rappel a l'issue du filtrage des matrices de cognations : "), std::string::npos);
  const auto beadsAvec = readCesAlign(readFile("lighthouse.en-fr.cesalign"), error);
  ASSERT_TRUE(beadsAvec) << error;
  EXPECT_EQ(sideIds(*beadsAvec, 1), sideIds(*beadsSans, 1));
  EXPECT_EQ(sideIds(*beadsAvec, 2), sideIds(*beadsSans, 2));

  // One line per run, the same counts for the same texts.
  const std::string lignes = readFile("counts.txt");
  static const std::regex ligne("lighthouse\\.en\\.txt lighthouse\\.fr\\.txt : \\t[1-9][0-9]*\\t[1-9][0-9]*\\t[1-9][0-9]*\\r\\n");
  const std::size_t moitie = lignes.size() / 2;
  EXPECT_TRUE(std::regex_match(lignes.substr(0, moitie), ligne)) << lignes;
  EXPECT_EQ(lignes.substr(0, moitie), lignes.substr(moitie));
}

// The corners (I, J) of the anchors of an anchor store file.
std::set<std::pair<std::uint32_t, std::uint32_t>> ancres(const std::string& fichier) {
  std::set<std::pair<std::uint32_t, std::uint32_t>> out;
  EtatFondation g;
  EXPECT_TRUE(db_opensafe(g, "lecture", fichier, Place::in_file)) << fichier;
  if (!g.stores.isOpen("lecture")) return out;
  store::Store& s = g.stores.get("lecture");
  store::Index& index1 = s.openIndex("index1");
  for (auto r = index1.first(); r; r = index1.next()) {
    const cellal a = s.read<cellal>(*r);
    out.emplace(a.segs1.at(0), a.segs2.at(0));
  }
  g.stores.close("lecture");
  return out;
}

// An anchor store given as the anchor file is the user's whole: the stage
// adds to it and drops none of its anchors.
TEST(CognatePrealign, AnAnchorStoreGivenWholeKeepsEveryAnchor) {
  ScratchDir dir;
  for (const char* f : {"lighthouse.en.txt", "lighthouse.fr.txt"}) fs::copy_file(sourceDir() / "samples" / f, f);
  ASSERT_EQ(lancer({"lighthouse.en.txt", "lighthouse.fr.txt"}).status, 0);
  fs::copy_file(prefixe() + "_Ancrage.dat", "anchors.dat");
  const auto donnees = ancres("anchors.dat");
  ASSERT_GT(donnees.size(), 2u);

  const RunResult r = lancer({"lighthouse.en.txt", "lighthouse.fr.txt", "-anchor_points_file", "anchors.dat",
                              "-anchor_points_format", "dat", "-cognate_prealign", "yes"});
  ASSERT_EQ(r.status, 0) << r.out;
  const std::string log = readFile("brivel.log");
  EXPECT_NE(log.find("Etape 5 : calcul des matrice de densite de cognat."), std::string::npos);
  EXPECT_EQ(log.find("passee"), std::string::npos);
  const std::string p = prefixe();
  ASSERT_TRUE(fs::exists(p + "_AncrageTrans.dat")) << r.out;
  const auto gardees = ancres(p + "_Ancrage.dat");
  for (const auto& a : donnees) EXPECT_EQ(gardees.count(a), 1u) << a.first << "," << a.second;
}

struct Livre {
  const char* nom;
};

class CognatePrealignBook : public ::testing::TestWithParam<Livre> {};

TEST_P(CognatePrealignBook, KeepsEverySentenceOnceInOrder) {
  const fs::path src = booksDir();
  ScratchDir dir;
  const std::string livre = GetParam().nom;
  for (const char* l : {".en.xml", ".fr.xml"}) fs::copy_file(src / (livre + l), livre + l);
  std::string error;
  const auto gold = readCesAlign(readFile(src / (livre + ".en-fr.gold.cesalign")), error);
  ASSERT_TRUE(gold) << "gold: " << error;
  const auto ids1 = sentenceIds(readFile(livre + ".en.xml")), ids2 = sentenceIds(readFile(livre + ".fr.xml"));

  struct Mesure {
    Scores s;
    double secondes = 0.0;
  } mesures[2];
  for (int avec = 0; avec < 2; ++avec) {
    SCOPED_TRACE(avec ? "with the stage" : "without it");
    std::vector<std::string> args{livre + ".en.xml", livre + ".fr.xml", "-format1", "xml", "-format2", "xml"};
    if (avec) args.insert(args.end(), {"-cognate_prealign", "yes"});
    const auto debut = std::chrono::steady_clock::now();
    const RunResult r = lancer(args);
    mesures[avec].secondes = std::chrono::duration<double>(std::chrono::steady_clock::now() - debut).count();
    ASSERT_EQ(r.status, 0) << r.out;
    const auto ours = readCesAlign(readFile(livre + ".en-fr.cesalign"), error);
    ASSERT_TRUE(ours) << error;
    EXPECT_EQ(sideIds(*ours, 1), ids1);
    EXPECT_EQ(sideIds(*ours, 2), ids2);
    mesures[avec].s = score(*ours, *gold);
    if (!avec) continue;
    const std::string log = readFile("brivel.log");
    EXPECT_NE(log.find("Etape 5 : calcul des matrice de densite de cognat."), std::string::npos);
    // Kept or put back, the anchor store is there for the engine; kept, the
    // old one stands aside and the screen has the density line.
    const std::string p = prefixe();
    EXPECT_TRUE(fs::exists(p + "_Ancrage.dat"));
    EXPECT_TRUE(fs::exists(p + "_PoidsCognats.dat"));
    EXPECT_EQ(fs::exists(p + "_AncrageTrans.dat"), r.out.find("Densite de cognats : ") != std::string::npos)
        << r.out;
  }
  const Scores &a = mesures[0].s, &b = mesures[1].s;
  std::printf("%s: beads F1 %.3f -> %.3f (P %.3f -> %.3f, R %.3f -> %.3f); pairs F1 %.3f -> %.3f; "
              "run %.2f s -> %.2f s\n",
              livre.c_str(), a.links.f1(), b.links.f1(), a.links.precision(), b.links.precision(), a.links.recall(),
              b.links.recall(), a.pairs.f1(), b.pairs.f1(), mesures[0].secondes, mesures[1].secondes);
}

INSTANTIATE_TEST_SUITE_P(Transread, CognatePrealignBook,
                         ::testing::Values(Livre{"alice"}, Livre{"lafaute"}, Livre{"mohicans"}, Livre{"swann"},
                                           Livre{"travailleurs"}),
                         [](const ::testing::TestParamInfo<Livre>& cas) { return std::string(cas.param.nom); });

}  // namespace
}  // namespace brivel::test
