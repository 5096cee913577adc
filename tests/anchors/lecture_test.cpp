// Anchors of two texts read by the document readers, as a run reads them.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "anchors/ancrages.h"
#include "config/stats.h"
#include "foundation/log.h"
#include "foundation/wrappers.h"
#include "readers/lecturedocument.h"
#include "support/log.h"
#include "support/scratch.h"

namespace brivel::test {
namespace {

// Runs the real readers on small texts and hands their saved stores to the anchor extraction.
// SetUp must open the log and create the statistics store first, and lire is called once per side
// before prealigneAncrages.
class LectureAncrage : public ::testing::Test {
 protected:
  void SetUp() override {
    openLog(g);
    std::filesystem::create_directories("temp");
    g.path = "./temp/12-0-0-0";
    ASSERT_TRUE(cree(g, fichierStats, selStats, Place::in_file));
    g.session.append("RepertoireBrivel", binaryDir().string() + "/");
    g.session.append("Suffixe1", ".en");
    g.session.append("Suffixe2", ".fr");
    // A limit of 4 lets all the stages run.
    p.etapearret = 4;
  }
  void TearDown() override {
    db_ferme(g, selStats);
    closeLog(g);
  }

  // Reads a text and opens its saved stores as side `cote`, as the pipeline does.
  void lire(int cote, const std::string& texte, std::string_view suffixe) {
    // Writes the text to disk, has it read into segment and token stores, then reopens those
    // read-only. Sides count from 1 but textes from 0, hence cote - 1. A failed ASSERT here leaves
    // only this helper, not the calling test.
    const std::string nom = "texte" + std::string(suffixe) + ".txt";
    std::ofstream(nom, std::ios::binary) << texte;
    EtatLecture e;
    ASSERT_TRUE(lireDocument(g, p, e, {nom}, "txt", "UTF-8", suffixe, "orth", {"", "", "", "0", ""}, ""));
    const std::string c = std::to_string(cote);
    store::Store& seg = g.stores.openReadOnly("dbsegment" + c, *g.path + "_Segment" + std::string(suffixe) + ".dat",
                                              store::Place::in_file);
    store::Store& tok = g.stores.openReadOnly("dbtoken" + c, *g.path + "_Token" + std::string(suffixe) + ".dat",
                                              store::Place::in_file);
    const std::uint32_t n = seg.read<std::uint32_t>(*seg.first("NbSeg"));
    textes[cote - 1].nbseg = n;
    // These are plain pointers to indexes of the opened stores, so the stores must stay open while
    // textes is in use.
    textes[cote - 1].treesegnum = &seg.openIndex("index1");
    textes[cote - 1].treesegpreal = &seg.openIndex("index3");
    textes[cote - 1].treetokkey = &tok.openIndex("index1");
    textes[cote - 1].treetokforme = &tok.openIndex("index3");
  }

  std::string journal() {
    // Lines still buffered would be absent from the text read back, so the log is flushed first.
    g.io.flush(kLogSymbol);
    return test::logText();
  }

  ScratchDir dir;
  EtatFondation g;
  Textes textes = nouveauxTextes();
  ParametresAlignement p;
  EtatAncrage etat;
};

// The end anchors follow the counts of the stores as the readers wrote them.
TEST_F(LectureAncrage, ReadTextsGetTheirStartAndEndAnchors) {
  // Three sentences against four give end anchors one past each count, so the pair is (4, 5).
  lire(1, "One. Two. Three.\n", ".en");
  lire(2, "Un. Deux.\nTrois. Quatre.\n", ".fr");
  ASSERT_TRUE(prealigneAncrages(g, textes, p, etat));
  store::Store& s = g.stores.openReadOnly("lu", *g.path + "_Ancrage.dat", store::Place::in_file);
  std::vector<std::pair<std::uint32_t, std::uint32_t>> paires;
  std::vector<std::string> statuts;
  store::Index& i1 = s.openIndex("index1");
  for (auto r = i1.first(); r; r = i1.next()) {
    const cellal a = s.read<cellal>(*r);
    // at() throws on an empty list, so a record without segments fails the test instead of being
    // read out of bounds.
    paires.emplace_back(a.segs1.at(0), a.segs2.at(0));
    statuts.push_back(a.status);
  }
  EXPECT_EQ(paires, (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{0, 0}, {4, 5}})) << journal();
  EXPECT_EQ(statuts, (std::vector<std::string>{"preal", "preal"}));
  EXPECT_EQ(s.read<std::uint32_t>(*s.first("nbbin")), 2u);
  EXPECT_EQ(chercheStatsInt(g, "NbPreal"), "2");
  EXPECT_NE(journal().find("Ancrage conserve : (00000004,5)\n"), std::string::npos);
}

}  // namespace
}  // namespace brivel::test
