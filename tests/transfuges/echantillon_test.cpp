// The anchors of whole texts read by the document readers, with the shipped
// parameters and stop lists: the bundled sample, and the books of the shared
// data when they are there.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "anchors/ancrages.h"
#include "document/lecturedocument.h"
#include "driver/config/parametres.h"
#include "driver/config/stats.h"
#include "foundation/log.h"
#include "foundation/wrappers.h"
#include "support/scratch.h"

namespace brivel::test {
namespace {

class Echantillon : public ::testing::Test {
 protected:
  void SetUp() override {
    openLog(g);
    std::filesystem::create_directories("temp");
    g.path = "./temp/12-0-0-0";
    ASSERT_TRUE(cree(g, fichierStats, selStats, Place::in_file));
    g.session.append("RepertoireBrivel", binaryDir().string() + "/");
    g.session.append("Suffixe1", ".en");
    g.session.append("Suffixe2", ".fr");
    // The defaults of a first run name the shipped lists relative to the
    // program folder.
    g.session.append("Stoplist1", "./param/stoplist.en.txt");
    g.session.append("Stoplist2", "./param/stoplist.fr.txt");
    ASSERT_TRUE(chargerParametres(g, (binaryDir() / "param" / "param.default.dat").string()));
  }
  void TearDown() override {
    db_ferme(g, selStats);
    closeLog(g);
  }

  [[nodiscard]] bool lire(int cote, const std::filesystem::path& fichier, std::string_view format,
                          std::string_view suffixe) {
    EtatEntree e;
    if (!lireDocument(g, e, {fichier.string()}, std::string(format), "UTF-8", suffixe, "orth",
                      {"", "s", "", "0", "w"}, ""))
      return false;
    const std::string c = std::to_string(cote);
    store::Store& seg = g.stores.openReadOnly("dbsegment" + c, *g.path + "_Segment" + std::string(suffixe) + ".dat",
                                              store::Place::in_file);
    store::Store& tok = g.stores.openReadOnly("dbtoken" + c, *g.path + "_Token" + std::string(suffixe) + ".dat",
                                              store::Place::in_file);
    const std::uint32_t n = seg.read<std::uint32_t>(*seg.first("NbSeg"));
    (cote == 1 ? g.nbseg1 : g.nbseg2) = n;
    (cote == 1 ? g.treesegnum1 : g.treesegnum2) = &seg.openIndex("index1");
    (cote == 1 ? g.treesegpreal1 : g.treesegpreal2) = &seg.openIndex("index3");
    (cote == 1 ? g.treetokkey1 : g.treetokkey2) = &tok.openIndex("index1");
    (cote == 1 ? g.treetokforme1 : g.treetokforme2) = &tok.openIndex("index3");
    return true;
  }

  std::string journal() {
    g.io.flush(kLogSymbol);
    std::ifstream in("brivel.log", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }

  // The chained anchors of the saved store: (I, J, status) in the order of I.
  struct Ancre {
    std::uint32_t i, j;
    std::string statut;
  };
  std::vector<Ancre> ancres() {
    store::Store& s = g.stores.openReadOnly("lu", *g.path + "_Ancrage.dat", store::Place::in_file);
    std::vector<Ancre> v;
    store::Index& i1 = s.openIndex("index1");
    for (auto r = i1.first(); r; r = i1.next()) {
      const cellal a = s.read<cellal>(*r);
      v.push_back({a.segs1.at(0), a.segs2.at(0), a.status});
    }
    db_closeAnyway(g, "lu");
    return v;
  }

  ScratchDir dir;
  Globals g;
  EtatAncrage etat;
};

TEST_F(Echantillon, LighthouseGetsAnchorsAtEveryStage) {
  ASSERT_TRUE(lire(1, sourceDir() / "samples" / "lighthouse.en.txt", "txt", ".en"));
  ASSERT_TRUE(lire(2, sourceDir() / "samples" / "lighthouse.fr.txt", "txt", ".fr"));
  ASSERT_TRUE(prealigneAncrages(g, etat));

  const std::string log = journal();
  for (const char* ligne : {"Transfuges numeriques : ", "NbTransfuge nombres\t", "Transfuges avec majuscule : ",
                            "NbTransfuges maj\t", "Transfuges quelconques redondants : ", "NbTransfuges\t",
                            "Transfuges quelconques : ", "Proportion de points d'ancrage extraits (rappel) : "})
    EXPECT_NE(log.find(ligne), std::string::npos) << ligne;

  const std::vector<Ancre> a = ancres();
  ASSERT_GE(a.size(), 2u);
  EXPECT_EQ(a.front().i, 0u);
  EXPECT_EQ(a.back().i, *g.nbseg1 + 1);
  std::size_t simples = 0, multiples = 0;
  for (std::size_t k = 1; k < a.size(); ++k) {
    // The anchors keep the order of both texts.
    EXPECT_GT(a[k].i, a[k - 1].i);
    EXPECT_GT(a[k].j, a[k - 1].j) << a[k].i;
    simples += a[k].statut == "simple";
    multiples += a[k].statut == "multiple";
  }
  EXPECT_GT(simples + multiples, 0u) << log;
  // Numbers and names shared by both texts anchor a good part of them.
  EXPECT_GE(a.size(), 2 + *g.nbseg1 / 4) << log;

  for (const char* stat : {"RappelTransfugesNum", "RappelTransfugesMaj", "RappelTransfuges",
                           "RappelTransfugesSimples", "DensiteTransfuges"})
    EXPECT_NE(chercheStatsReal(g, stat), "") << stat;
  EXPECT_EQ(chercheStatsInt(g, "NbPreal"), std::to_string(a.size()));
  if (std::getenv("BRIVEL_TEST_LOG")) std::cerr << log;
}

// A book of the shared data: the anchors cut it into intervals the alignment
// search takes (it passes over an interval of AmplitudeMaximum segments).
TEST_F(Echantillon, SwannIntervalsStayWithinTheSearchAmplitude) {
  const auto dossier = sharedDir() / "data" / "transread";
  if (!std::filesystem::exists(dossier / "swann.en.xml")) GTEST_SKIP() << "no shared data";
  if (!lire(1, dossier / "swann.en.xml", "xml", ".en") || !lire(2, dossier / "swann.fr.xml", "xml", ".fr") ||
      *g.nbseg1 == 0 || *g.nbseg2 == 0)
    GTEST_SKIP() << "xml input not read";
  ASSERT_TRUE(prealigneAncrages(g, etat));
  const std::vector<Ancre> a = ancres();
  const auto amplitude = static_cast<std::uint32_t>(g.amplitudemaximum.value_or(900));
  for (std::size_t k = 1; k < a.size(); ++k) {
    EXPECT_LT(a[k].i - a[k - 1].i, amplitude) << a[k].i;
    EXPECT_LT(a[k].j - a[k - 1].j, amplitude) << a[k].j;
  }
  EXPECT_GE(a.size(), 2 + *g.nbseg1 / 10);
}

}  // namespace
}  // namespace brivel::test
