// A run given its own cesAlign export as its anchor file: the links it keeps
// (the one-to-one ones) and the search between them give back the same
// alignment, many-to-one beads included.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "support/run.h"
#include "support/scratch.h"

namespace brivel::test {
namespace {

namespace fs = std::filesystem;

// Reads the file as raw bytes, so line ends are not translated. A file that can't be opened gives
// an empty string, which liens turns into an empty list.
std::string lire(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), {}};
}

// The xtargets values of a cesAlign file, in order.
std::vector<std::string> liens(const std::string& texte) {
  std::vector<std::string> out;
  const std::string cle = "xtargets=\"";
  // Resuming at p + 1 can't miss or repeat a match, since the key doesn't overlap itself.
  for (std::size_t p = texte.find(cle); p != std::string::npos; p = texte.find(cle, p + 1)) {
    const std::size_t debut = p + cle.size();
    out.push_back(texte.substr(debut, texte.find('"', debut) - debut));
  }
  return out;
}

struct Cas {
  const char* nom;
  const char* texte1;
  const char* texte2;
  // Given to both -format1 and -format2; "xml" also picks booksDir() over the samples folder.
  const char* format;
};

// Named in failure messages by its name.
void PrintTo(const Cas& c, std::ostream* os) { *os << c.nom; }

class OwnExportAsAnchors : public ::testing::TestWithParam<Cas> {};

TEST_P(OwnExportAsAnchors, GivesTheSameLinks) {
  const Cas& c = GetParam();
  ScratchDir dir;
  const fs::path dossier = std::string(c.format) == "xml" ? booksDir() : sourceDir() / "samples";
  // Copied under their bare names: the runs and the exports below use relative paths.
  for (const char* f : {c.texte1, c.texte2}) fs::copy_file(dossier / f, f);
  const std::vector<std::string> formats = {"-format1", c.format, "-format2", c.format};

  std::vector<std::string> premier = {c.texte1, c.texte2, "-export_file", "premier.ces"};
  premier.insert(premier.end(), formats.begin(), formats.end());
  const RunResult r1 = runBrivel(premier);
  ASSERT_EQ(r1.status, 0) << r1.out;
  const std::vector<std::string> avant = liens(lire("premier.ces"));
  // Without this floor, two empty exports would compare equal and the test would pass.
  ASSERT_GT(avant.size(), 10u);

  // Same texts and formats as the first run: the added anchor options are what is tested.
  std::vector<std::string> second = {c.texte1, c.texte2, "-export_file", "second.ces", "-anchor_points_format",
                                     "ces", "-anchor_points_file", "premier.ces"};
  second.insert(second.end(), formats.begin(), formats.end());
  const RunResult r2 = runBrivel(second);
  ASSERT_EQ(r2.status, 0) << r2.out;
  const std::vector<std::string> apres = liens(lire("second.ces"));
  EXPECT_EQ(apres, avant);
  // Names the first link that differs. When one list is merely the start of the other, the loop
  // finds nothing and the comparison above reports the failure.
  for (std::size_t k = 0; k < std::min(avant.size(), apres.size()); ++k)
    if (avant[k] != apres[k]) {
      ADD_FAILURE() << "link " << k << ": \"" << apres[k] << "\" instead of \"" << avant[k] << "\"";
      break;
    }
}

// GoogleTest builds test names from nom, which must therefore be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(Runs, OwnExportAsAnchors,
                         ::testing::Values(Cas{"Sample", "lighthouse.en.txt", "lighthouse.fr.txt", "txt"},
                                           Cas{"Swann", "swann.en.xml", "swann.fr.xml", "xml"},
                                           Cas{"Mohicans", "mohicans.en.xml", "mohicans.fr.xml", "xml"}),
                         [](const auto& info) { return std::string(info.param.nom); });

}  // namespace
}  // namespace brivel::test
