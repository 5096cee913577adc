// A run with a gold alignment as its anchor file keeps every one-to-one link
// of it as an anchor.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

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
  const fs::path dossier = sharedDir() / "data" / "transread";
  if (!fs::exists(dossier / "swann.en-fr.gold.cesalign")) GTEST_SKIP() << "no " << dossier;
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
  const std::string log = lireTout("brivel.log");
  if (log.find("le format xml n'est pas encore disponible") != std::string::npos) GTEST_SKIP() << "no xml reader";
  // Every bead with both sides, and the two border links.
  EXPECT_NE(log.find("Lecture terminee. " + std::to_string(deuxCotes + 2) + "\n"), std::string::npos) << log;
  EXPECT_EQ(log.find("Format ID incorrect"), std::string::npos);
  // The one-to-one beads and the border links are kept as anchors.
  EXPECT_EQ(occurrences(log, "Ancrage conserve : "), unAUn + 2);
  EXPECT_NE(log.find("Ancrage conserve : (00000001,1)"), std::string::npos);
}

}  // namespace
}  // namespace brivel::test
