// The cognate-density pre-alignment on a shared book, through library calls
// on the work stores that a run of the binary leaves under temp/: the stage
// keeps or puts back the anchor store, and the anchors it adds are sentence
// pairs of the gold alignment.

#include "cognates/prealignement.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <utility>

#include "config/parametres.h"
#include "config/stats.h"
#include "corresp/extraction.h"
#include "document/stores.h"
#include "document/texte.h"
#include "driver/run.h"
#include "e2e/e2e.h"
#include "e2e/scorer.h"
#include "foundation/cellal.h"
#include "foundation/log.h"
#include "foundation/wrappers.h"
#include "support/run.h"
#include "support/scratch.h"

namespace brivel::test {
namespace {

namespace fs = std::filesystem;

// The run prefix under ./temp (the name before "_Projet.prj").
std::string prefixe() {
  // The order of a directory listing is unspecified, so this relies on a single run having left
  // its project file: "temp/0-0-0-0_Projet.prj" gives "temp/0-0-0-0".
  for (const auto& e : fs::directory_iterator("temp")) {
    const std::string n = e.path().filename().string();
    const std::string fin = "_Projet.prj";
    // The strict size test keeps the subtraction from wrapping and rules out an empty prefix.
    if (n.size() > fin.size() && n.compare(n.size() - fin.size(), fin.size(), fin) == 0)
      return "temp/" + n.substr(0, n.size() - fin.size());
  }
  return "";
}

// The binary first builds the work stores, then a fresh Run opens them and repeats only the
// pre-alignment, whose anchors are compared with the gold pairs.
TEST(PrealignLivre, SwannGetsGoldPairsAsAnchors) {
  ScratchDir dir;
  const std::string livre = "swann";
  for (const char* l : {".en.xml", ".fr.xml"}) fs::copy_file(booksDir() / (livre + l), livre + l);
  const RunResult run = runBrivel({livre + ".en.xml", livre + ".fr.xml"});
  ASSERT_EQ(run.status, 0) << run.out;
  const std::string p = prefixe();
  ASSERT_FALSE(p.empty());

  brivel::Run g;
  openLog(g, "prealign.log");
  // With the prefix of the finished run, the stage finds the anchor store that run left; the log
  // has its own name to stay apart from the run's.
  g.path = p;
  const fs::path param = binaryDir() / "param" / "param.en.fr.dat";
  ASSERT_TRUE(
      chargerParametres(g, g, (fs::exists(param) ? param : binaryDir() / "param" / "param.default.dat").string()));
  // Filled in chain order with the head sentinel at 0, so the position in each list is the segment
  // number.
  std::vector<std::string> ids[2];
  for (std::size_t k = 0; k < 2; ++k) {
    Texte& t = g.textes[k];
    // The suffix is part of the segment store's file name, so it must be set before the store is
    // opened.
    t.suffixe = k == 0 ? ".en" : ".fr";
    ASSERT_TRUE(db_opensafe(g, t.dbsegment, p + nomDbSegment(t.suffixe), Place::in_file));
    store::Store& s = g.stores.get(t.dbsegment);
    // The index belongs to the open store, which therefore stays open during the stage.
    t.treesegnum = ouvrirIndexSegment(s).num;
    t.nbseg = s.read<std::uint32_t>(*s.first(kChaineNbSeg));
    for (auto r = s.first(""); r; r = s.next(*r)) ids[k].push_back(s.read<cellsegment>(*r).id);
  }
  // The stage records its density and recall in this store.
  ASSERT_TRUE(db_opensafe(g, selStats, p + std::string(fichierStats), Place::in_file));

  const auto debut = std::chrono::steady_clock::now();
  // The callback scores one cell from the words of its two sides, using the correspondence measure
  // named "cognat".
  const ResultatPrealignCognats r =
      prealigneCognats2(g, g.textes, g, [&g](const listetoken& a, std::uint32_t la, const listetoken& b,
                                              std::uint32_t lb) {
        return sommeCorresp(g, g, g.corresp, "cognat", a, la, b, lb);
      });
  const double secondes = std::chrono::duration<double>(std::chrono::steady_clock::now() - debut).count();
  std::printf("swann: %llu cells, %llu token pairs, %llu cognates, %u anchors, recall %g, %s, %.2f s\n",
              static_cast<unsigned long long>(r.cellules), static_cast<unsigned long long>(r.comparaisons),
              static_cast<unsigned long long>(r.cognats),
              r.ancrages, r.rappel, r.accepte ? "kept" : "put back", secondes);
  EXPECT_GT(r.comparaisons, 0u);
  // The count includes the two end anchors, so more than 2 means at least one was found between
  // them.
  EXPECT_GT(r.ancrages, 2u);
  // A recall equal to the maximum is still accepted.
  ASSERT_EQ(r.accepte, r.rappel <= *g.rappelmaximumancrages);
  // When the old store is put back there are no new anchors to judge.
  if (!r.accepte) return;

  // The pairs of the gold alignment.
  std::string erreur;
  const auto gold = readCesAlign(readFile(booksDir() / (livre + ".en-fr.gold.cesalign")), erreur);
  ASSERT_TRUE(gold) << erreur;
  // A group of several sentences gives each combination: two against one makes two pairs, and an
  // empty side makes none.
  std::set<std::pair<std::string, std::string>> paires;
  for (const Bead& b : *gold)
    for (const auto& a : b.side1)
      for (const auto& c : b.side2) paires.emplace(a, c);
  // The anchors of the new store, by segment number; the ids come from the
  // segment stores (the head sentinel first).
  ASSERT_TRUE(db_opensafe(g, "lecture", p + std::string(kFichierAncrage), Place::in_file));
  store::Store& s = g.stores.get("lecture");
  std::size_t dedans = 0, bonnes = 0;
  std::uint32_t di = 0, dj = 0;
  store::Index& index1 = s.openIndex("index1");
  // Going through index1 visits the anchors by their segment in text 1, which the order test below
  // needs.
  for (auto ref = index1.first(); ref; ref = index1.next()) {
    const cellal a = s.read<cellal>(*ref);
    const std::uint32_t i = a.segs1.at(0), j = a.segs2.at(0);
    EXPECT_EQ(a.status, kStatutSimple);
    // Neither side may step back, so the anchors never cross; equal numbers are allowed.
    EXPECT_TRUE(i >= di && j >= dj) << i << "," << j;
    di = i;
    dj = j;
    // Number 0 and numbers past the last segment are end marks without a gold sentence, so they
    // stay out of the ratio.
    if (i == 0 || j == 0 || i > *g.textes[0].nbseg || j > *g.textes[1].nbseg) continue;
    ++dedans;
    if (paires.count({ids[0].at(i), ids[1].at(j)})) ++bonnes;
  }
  std::printf("swann: %zu of %zu new anchors are gold pairs\n", bonnes, dedans);
  // Written as a product, so no inner anchor means no division by zero. With 50 inner anchors at
  // least 45 must be gold pairs.
  EXPECT_GE(static_cast<double>(bonnes), 0.9 * static_cast<double>(dedans));
}

}  // namespace
}  // namespace brivel::test
