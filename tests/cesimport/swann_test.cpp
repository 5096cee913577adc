// A run with a gold alignment as its anchor file keeps every one-to-one link
// of it as an anchor, and its export holds every such link.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "support/log.h"
#include "support/run.h"
#include "support/scratch.h"

namespace brivel::test {
namespace {

namespace fs = std::filesystem;

std::string lireTout(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

std::size_t occurrences(const std::string& texte, const std::string& motif) {
  std::size_t n = 0;
  for (std::size_t p = texte.find(motif); p != std::string::npos; p = texte.find(motif, p + motif.size())) ++n;
  return n;
}

TEST(CesImportRun, GoldLinksOfSwannBecomeAnchors) {
  const fs::path dossier = booksDir();
  ScratchDir dir;
  for (const char* f : {"swann.en.xml", "swann.fr.xml", "swann.en-fr.gold.cesalign"}) fs::copy_file(dossier / f, f);

  // Beads of the gold: one-to-one ones, and those with ids on both sides.
  const std::string gold = lireTout("swann.en-fr.gold.cesalign");
  const std::regex xtargets("xtargets=\"([^\"]*)\"");
  std::size_t unAUn = 0, deuxCotes = 0;
  for (auto it = std::sregex_iterator(gold.begin(), gold.end(), xtargets); it != std::sregex_iterator(); ++it) {
    const std::string v = (*it)[1];
    const std::size_t pv = v.find(';');
    ASSERT_NE(pv, std::string::npos) << v;
    std::istringstream a(v.substr(0, pv)), b(v.substr(pv + 1));
    std::size_t na = 0, nb = 0;
    for (std::string w; a >> w;) ++na;
    for (std::string w; b >> w;) ++nb;
    if (na && nb) ++deuxCotes;
    if (na == 1 && nb == 1) ++unAUn;
  }
  ASSERT_GT(unAUn, 300u);

  (void)runBrivel({"swann.en.xml", "swann.fr.xml", "-anchor_points_format", "ces", "-anchor_points_file",
                   "swann.en-fr.gold.cesalign"});
  const std::string log = logText();
  if (log.find("le format xml n'est pas encore disponible") != std::string::npos) GTEST_SKIP() << "no xml reader";
  // Every bead with both sides, and the two border links.
  EXPECT_NE(log.find("Lecture terminee. " + std::to_string(deuxCotes + 2) + "\n"), std::string::npos) << log;
  EXPECT_EQ(log.find("Format ID incorrect"), std::string::npos);
  // The one-to-one beads and the border links are kept as anchors.
  EXPECT_EQ(occurrences(log, "Ancrage conserve : "), unAUn + 2);
  EXPECT_NE(log.find("Ancrage conserve : (00000001,1)"), std::string::npos);
}

// The beads of a cesAlign file, in order: the ids of each side.
using Bead = std::pair<std::vector<std::string>, std::vector<std::string>>;
std::vector<Bead> beads(const std::string& texte) {
  std::vector<Bead> out;
  const std::regex xtargets("xtargets=\"([^\"]*)\"");
  for (auto it = std::sregex_iterator(texte.begin(), texte.end(), xtargets); it != std::sregex_iterator(); ++it) {
    const std::string v = (*it)[1];
    const std::size_t pv = v.find(';');
    if (pv == std::string::npos) continue;
    Bead b;
    std::istringstream a(v.substr(0, pv)), c(v.substr(pv + 1));
    for (std::string w; a >> w;) b.first.push_back(w);
    for (std::string w; c >> w;) b.second.push_back(w);
    out.push_back(std::move(b));
  }
  return out;
}

class GoldAnchors : public ::testing::TestWithParam<const char*> {};

TEST_P(GoldAnchors, EveryOneToOneLinkIsALinkOfTheExport) {
  const std::string livre = GetParam();
  const fs::path dossier = booksDir();
  const std::string gold = livre + ".en-fr.gold.cesalign";
  ScratchDir dir;
  for (const std::string& f : {livre + ".en.xml", livre + ".fr.xml", gold}) fs::copy_file(dossier / f, f);

  const RunResult r = runBrivel({livre + ".en.xml", livre + ".fr.xml", "-format1", "xml", "-format2", "xml",
                                 "-anchor_points_format", "ces", "-anchor_points_file", gold, "-export_format",
                                 "cesalign", "-export_file", "out.ces"});
  ASSERT_EQ(r.status, 0) << r.out;
  const std::vector<Bead> reference = beads(lireTout(gold));
  const std::vector<Bead> exporte = beads(lireTout("out.ces"));
  const std::set<Bead> liens(exporte.begin(), exporte.end());
  std::size_t unAUn = 0, presents = 0;
  for (const Bead& b : reference) {
    if (b.first.size() != 1 || b.second.size() != 1) continue;
    ++unAUn;
    if (liens.count(b)) ++presents;
    else ADD_FAILURE() << "gold link " << b.first[0] << ";" << b.second[0] << " is not a link of the export";
  }
  ASSERT_GT(unAUn, 250u);
  EXPECT_EQ(presents, unAUn);

  // No sentence is lost or given twice: both sides list every sentence of
  // the gold, in order.
  auto cote = [](const std::vector<Bead>& v, bool premier) {
    std::vector<std::string> ids;
    for (const Bead& b : v) for (const std::string& id : premier ? b.first : b.second) ids.push_back(id);
    return ids;
  };
  EXPECT_EQ(cote(exporte, true), cote(reference, true));
  EXPECT_EQ(cote(exporte, false), cote(reference, false));

  // Each kept link is one step of the walk.
  const std::string log = logText();
  EXPECT_EQ(occurrences(log, "Lien conserve entre "), unAUn);
  EXPECT_EQ(log.find("croise le lien conserve"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(TransRead, GoldAnchors, ::testing::Values("swann", "travailleurs"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
}  // namespace brivel::test
