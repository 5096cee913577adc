// The bundled sample through the program: what the alignment engine leaves
// under the run prefix, in the log and in "results.log".

#include <cstdio>
#include <filesystem>

#include "align2/alignement_fixture.h"
#include "support/run.h"

namespace brivel::test {
namespace {

// Runs the whole program once in a scratch folder, then reopens the stores it left. Expected
// values that depend on the sample, such as the last segment numbers, are taken from the alignment
// store and looked up in the log.
TEST(Echantillon, RunLeavesTheAlignmentStoreItsStatisticsAndTheReport) {
  ScratchDir dir;
  for (const char* f : {"lighthouse.en.txt", "lighthouse.fr.txt"})
    std::filesystem::copy_file(sourceDir() / "samples" / f, f);
  runBrivel({"lighthouse.en.txt", "lighthouse.fr.txt"});

  std::string prefixe;
  // The run chooses its own prefix, so it is recovered from the file name:
  // "temp/1-2-3-4_Alignement.dat" would give "temp/1-2-3-4". The folder stays in the prefix, ready
  // for reopening the files.
  for (const auto& e : std::filesystem::directory_iterator("temp")) {
    const std::string nom = e.path().string();
    const auto k = nom.find("_Alignement.dat");
    if (k != std::string::npos) prefixe = nom.substr(0, k);
  }
  ASSERT_FALSE(prefixe.empty()) << contenuFichier("brivel.log");

  EtatFondation g;
  Textes textes = nouveauxTextes();
  ParametresAlignement p;
  {
    store::Store& s = g.stores.openInvalid("al", prefixe + "_Alignement.dat", store::Place::in_file);
    // "Debut" and "Fin" hold a reference to a link, not the link itself, hence the two reads.
    const cellal debut = s.read<cellal>(s.read<store::Ref>(*s.first("Debut")));
    const cellal fin = s.read<cellal>(s.read<store::Ref>(*s.first("Fin")));
    EXPECT_EQ(debut.segs1, (std::vector<std::uint32_t>{0}));
    EXPECT_EQ(debut.segs2, (std::vector<std::uint32_t>{0}));
    ASSERT_EQ(fin.segs1.size(), 1u);
    ASSERT_EQ(fin.segs2.size(), 1u);
    std::size_t n = 0;
    for (auto r = s.first(""); r; r = s.next(*r)) ++n;
    EXPECT_GT(n, 20u);
    const std::string j = contenuFichier("brivel.log");
    // With an end link of 21 and 23 this text is " et (21,23)", the closing corner of the interval
    // announced in the log.
    char fin12[48];
    std::snprintf(fin12, sizeof fin12, " et (%u,%u)", static_cast<unsigned>(fin.segs1[0]),
                  static_cast<unsigned>(fin.segs2[0]));
    EXPECT_NE(j.find("Alignement entre (0,0) et "), std::string::npos);
    EXPECT_NE(j.find(fin12), std::string::npos);
    // Each number is padded to 8 digits and the two are joined, so 5 and 6 read
    // "0000000500000006".
    EXPECT_NE(j.find("Dernier couple obtenu : " + num_key(fin.segs1[0], 8) + num_key(fin.segs2[0], 8)),
              std::string::npos);
    EXPECT_NE(j.find("Proportion de transitions 1-1 : "), std::string::npos);
    g.stores.close("al");
  }
  {
    store::Store& s = g.stores.openInvalid("st", prefixe + "_Stats.dat", store::Place::in_file);
    // Only the presence of each statistic is checked, not its value.
    for (const char* nom : {"NbAl", "MoyDistAl", "MoyDistNonAl", "PT1", "PT2", "PT3", "PT4", "PT5", "PT6", "PT7",
                            "PT8", "MoyRappLongCar"})
      EXPECT_TRUE(s.first(nom)) << nom;
    g.stores.close("st");
  }
  const std::string rapport = contenuFichier("results.log");
  std::size_t lignes = 0;
  // Lines are counted by their line feeds, each of which must follow a carriage return.
  for (std::size_t k = rapport.find('\n'); k != std::string::npos; k = rapport.find('\n', k + 1)) {
    EXPECT_EQ(rapport[k - 1], '\r');
    ++lignes;
  }
  EXPECT_EQ(lignes, 11u);
  EXPECT_NE(rapport.find("Estimation de l'alignement \t"), std::string::npos);
}

}  // namespace
}  // namespace brivel::test
