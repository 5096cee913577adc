// The anchors of whole texts read by the document readers, with the shipped
// parameters and stop lists: the bundled sample, and the books of the shared
// data when they are there.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>

#include "anchors/ancrages.h"
#include "config/parametres.h"
#include "config/stats.h"
#include "document/stores.h"
#include "foundation/keys.h"
#include "foundation/log.h"
#include "foundation/wrappers.h"
#include "readers/lecturedocument.h"
#include "support/log.h"
#include "support/scratch.h"

namespace brivel::test {
namespace {

// Runs the anchor extraction from end to end on whole text pairs. The fixture opens the log, the
// statistics store and the parameters; lire then reads one text per side and puts its counts and
// indexes in textes. Both sides must be read before prealigneAncrages, which takes textes and
// etat, and ancres reads the result back from the saved file. One test checks order, log lines and
// statistics on the sample, the other compares the anchors of each book with a gold alignment.
class Echantillon : public ::testing::Test {
 protected:
  void SetUp() override {
    openLog(g);
    std::filesystem::create_directories("temp");
    // Prefix of the file names that lire and ancres open, such as
    // "./temp/12-0-0-0_Segment.en.dat", so its folder has to exist first.
    g.path = "./temp/12-0-0-0";
    ASSERT_TRUE(cree(g, fichierStats, selStats, Place::in_file));
    g.session.append("RepertoireBrivel", binaryDir().string() + "/");
    g.session.append("Suffixe1", ".en");
    g.session.append("Suffixe2", ".fr");
    // The defaults of a first run name the shipped lists relative to the
    // program folder.
    g.session.append("Stoplist1", "./param/stoplist.en.txt");
    g.session.append("Stoplist2", "./param/stoplist.fr.txt");
    ASSERT_TRUE(chargerParametres(g, p, (binaryDir() / "param" / "param.default.dat").string()));
  }
  void TearDown() override {
    db_ferme(g, selStats);
    closeLog(g);
  }

  // Fills side `cote` (1 or 2) of textes: the reader leaves its stores on disk, and they are
  // reopened read-only under the names "dbsegment1" or "dbsegment2" and their token counterparts.
  // False means only that the reader failed.
  [[nodiscard]] bool lire(int cote, const std::filesystem::path& fichier, std::string_view format,
                          std::string_view suffixe) {
    EtatLecture e;
    if (!lireDocument(g, p, e, {fichier.string()}, std::string(format), "UTF-8", suffixe, "orth",
                      {"", "s", "", "0", "w"}, ""))
      return false;
    const std::string c = std::to_string(cote);
    store::Store& seg = g.stores.openReadOnly("dbsegment" + c, *g.path + "_Segment" + std::string(suffixe) + ".dat",
                                              store::Place::in_file);
    store::Store& tok = g.stores.openReadOnly("dbtoken" + c, *g.path + "_Token" + std::string(suffixe) + ".dat",
                                              store::Place::in_file);
    // The count is the first record of its own chain, and that chain must not be empty. The
    // closing anchor is expected at n + 1.
    const std::uint32_t n = seg.read<std::uint32_t>(*seg.first("NbSeg"));
    textes[cote - 1].nbseg = n;
    textes[cote - 1].treesegnum = &seg.openIndex("index1");
    textes[cote - 1].treesegpreal = &seg.openIndex("index3");
    textes[cote - 1].treetokkey = &tok.openIndex("index1");
    textes[cote - 1].treetokforme = &tok.openIndex("index3");
    return true;
  }

  std::string journal() {
    g.io.flush(kLogSymbol);
    return test::logText();
  }

  // The chained anchors of the saved store: (I, J, status) in the order of I.
  struct Ancre {
    std::uint32_t i, j;
    std::string statut;
  };
  // Opened under a name of its own, the file is read as saved, apart from the store the extraction
  // used. It is closed again so that a later call can reopen it.
  std::vector<Ancre> ancres() {
    store::Store& s = g.stores.openReadOnly("lu", *g.path + "_Ancrage.dat", store::Place::in_file);
    std::vector<Ancre> v;
    store::Index& i1 = s.openIndex("index1");
    for (auto r = i1.first(); r; r = i1.next()) {
      const cellal a = s.read<cellal>(*r);
      // at() throws on an anchor with an empty side, which fails the test rather than reading past
      // the end.
      v.push_back({a.segs1.at(0), a.segs2.at(0), a.status});
    }
    db_closeAnyway(g, "lu");
    return v;
  }

  ScratchDir dir;
  EtatFondation g;
  Textes textes = nouveauxTextes();
  ParametresAlignement p;
  EtatAncrage etat;
};

TEST_F(Echantillon, LighthouseGetsAnchorsAtEveryStage) {
  ASSERT_TRUE(lire(1, sourceDir() / "samples" / "lighthouse.en.txt", "txt", ".en"));
  ASSERT_TRUE(lire(2, sourceDir() / "samples" / "lighthouse.fr.txt", "txt", ".fr"));
  ASSERT_TRUE(prealigneAncrages(g, textes, p, etat));

  const std::string log = journal();
  for (const char* ligne : {"Transfuges numeriques : ", "NbTransfuge nombres\t", "Transfuges avec majuscule : ",
                            "NbTransfuges maj\t", "Transfuges quelconques redondants : ", "NbTransfuges\t",
                            "Transfuges quelconques : ", "Proportion de points d'ancrage extraits (rappel) : "})
    EXPECT_NE(log.find(ligne), std::string::npos) << ligne;

  const std::vector<Ancre> a = ancres();
  ASSERT_GE(a.size(), 2u);
  EXPECT_EQ(a.front().i, 0u);
  EXPECT_EQ(a.back().i, *textes[0].nbseg + 1);
  std::size_t simples = 0, multiples = 0;
  // Strict comparisons also reject two anchors on the same segment, and the end anchors take part
  // in them.
  for (std::size_t k = 1; k < a.size(); ++k) {
    // The anchors keep the order of both texts.
    EXPECT_GT(a[k].i, a[k - 1].i);
    EXPECT_GT(a[k].j, a[k - 1].j) << a[k].i;
    simples += a[k].statut == "simple";
    multiples += a[k].statut == "multiple";
  }
  EXPECT_GT(simples + multiples, 0u) << log;
  // Numbers and names shared by both texts anchor a good part of them.
  EXPECT_GE(a.size(), 2 + *textes[0].nbseg / 4) << log;

  for (const char* stat : {"RappelTransfugesNum", "RappelTransfugesMaj", "RappelTransfuges",
                           "RappelTransfugesSimples", "DensiteTransfuges"})
    EXPECT_NE(chercheStatsReal(g, stat), "") << stat;
  // The statistic counts every entry of the index, the two end anchors included.
  EXPECT_EQ(chercheStatsInt(g, "NbPreal"), std::to_string(a.size()));
  if (std::getenv("BRIVEL_TEST_LOG")) std::cerr << log;
}

// The books of the shared data: the anchors cut them into intervals the
// alignment search takes (it passes over an interval of AmplitudeMaximum
// segments or more), and nearly all of them are links of the gold alignment.
class Livre : public Echantillon, public ::testing::WithParamInterface<const char*> {
 protected:
  // The pairs of sentence ids that the gold alignment links.
  static std::set<std::pair<std::string, std::string>> gold(const std::filesystem::path& fichier) {
    std::ifstream in(fichier, std::ios::binary);
    const std::string texte{std::istreambuf_iterator<char>(in), {}};
    std::set<std::pair<std::string, std::string>> paires;
    // One link gives every combination of its ids: "s1 s2;t1" yields (s1, t1) and (s2, t1). A side
    // left empty yields no pair.
    const std::regex lien("xtargets=\"([^\";]*);([^\"]*)\"");
    auto ids = [](const std::string& s) {
      std::istringstream flux(s);
      return std::vector<std::string>{std::istream_iterator<std::string>(flux), {}};
    };
    for (std::sregex_iterator m(texte.begin(), texte.end(), lien), fin; m != fin; ++m)
      for (const auto& a : ids((*m)[1])) for (const auto& b : ids((*m)[2])) paires.emplace(a, b);
    return paires;
  }
  // The search result is used without a test, so n must be the number of a real segment, not 0 or
  // nbseg + 1.
  std::string id(int cote, std::uint32_t n) {
    store::Index* ix = cote == 1 ? textes[0].treesegnum : textes[1].treesegnum;
    return g.stores.get("dbsegment" + std::to_string(cote)).read<cellsegment>(*ix->search(num_key(n, 8))).id;
  }
};

TEST_P(Livre, AnchorsAreGoldLinksAndIntervalsStayWithinTheSearchAmplitude) {
  const std::string livre = GetParam();
  const auto dossier = booksDir();
  ASSERT_TRUE(lire(1, dossier / (livre + ".en.xml"), "xml", ".en"));
  ASSERT_TRUE(lire(2, dossier / (livre + ".fr.xml"), "xml", ".fr"));
  ASSERT_GT(*textes[0].nbseg, 0u);
  ASSERT_TRUE(prealigneAncrages(g, textes, p, etat));
  const std::vector<Ancre> a = ancres();
  const auto amplitude = static_cast<std::uint32_t>(p.amplitudemaximum.value_or(900));
  for (std::size_t k = 1; k < a.size(); ++k) {
    // The subtraction is unsigned: an anchor at 5 after one at 7 wraps to 4294967294, so a pair
    // out of order fails here too.
    EXPECT_LT(a[k].i - a[k - 1].i, amplitude) << a[k].i;
    EXPECT_LT(a[k].j - a[k - 1].j, amplitude) << a[k].j;
  }
  EXPECT_GE(a.size(), 2 + *textes[0].nbseg / 4);

  const auto liens = gold(dossier / (livre + ".en-fr.gold.cesalign"));
  std::size_t justes = 0, extraites = 0;
  for (const Ancre& x : a) {
    // Protected anchors are not extracted ones, and the end anchors have no sentence id to look
    // up.
    if (x.statut == "preal") continue;
    ++extraites;
    // A set counts 0 or 1, so an anchor on any one pair of a many-to-one link is right once.
    justes += liens.count({id(1, x.i), id(2, x.j)});
  }
  // Guards the division below.
  ASSERT_GT(extraites, 0u);
  // With 200 extracted anchors, 190 right ones pass and 189 do not.
  EXPECT_GE(static_cast<double>(justes) / static_cast<double>(extraites), 0.95) << justes << " / " << extraites;
}
// The book name ends the test name, where GoogleTest takes only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(TransRead, Livre, ::testing::Values("swann", "travailleurs"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
}  // namespace brivel::test
