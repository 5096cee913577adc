// The anchor walk, the backtrace and the statistics of the variable-step
// search (TransitionsFixes 0).

#include <regex>

#include "align2/alignement_fixture.h"
#include "support/run.h"

namespace brivel::test {
namespace {

// Sets the variable-step parameters once for the hand-made texts. The sample run further down uses
// plain TEST instead, because it takes its parameters from a store file made by brivel-param.
class PasVariablesTest : public AlignementTest {
 protected:
  // The base class runs first, so these three values stand even if it sets the same fields.
  void SetUp() override {
    AlignementTest::SetUp();
    p.transitionsfixes = 0;
    p.seuilrapportmax = 3.0;
    p.indicelex = 1;
  }
};

TEST_F(PasVariablesTest, MergedAndSplitSentencesGiveTwoToOneAndOneToTwoLinks) {
  // Segments 2 and 3 of text 1 are one sentence of text 2; segment 5 of
  // text 1 is two sentences of text 2.
  texte(1, {100, 80, 120, 60, 140, 90, 110});
  // Lengths are about 1.18 times those of text 1: 80 + 120 = 200 goes with 236, and 140 with 83 +
  // 82 = 165. Lengths alone therefore point to the 2-1 and 1-2 links.
  texte(2, {118, 236, 71, 83, 82, 106, 130});
  ancragesExtremes();
  ASSERT_TRUE(alignementDesPhrases(g, textes, p));
  const auto l = liens();
  verifierCouverture(l);
  // Links 0 and 8 pair the start and end sentinels; the seven sentences of each text are numbered
  // 1 to 7.
  const std::vector<Lien> attendu{{{0}, {0}}, {{1}, {1}}, {{2, 3}, {2}}, {{4}, {3}}, {{5}, {4, 5}},
                                  {{6}, {6}}, {{7}, {7}}, {{8}, {8}}};
  EXPECT_EQ(l, attendu);

  // Four 1-1 steps, one 2-1, one 1-2.
  EXPECT_DOUBLE_EQ(*stat("PT1"), 4.0 / 6);
  EXPECT_DOUBLE_EQ(*stat("PT2"), 1.0 / 6);
  EXPECT_DOUBLE_EQ(*stat("PT3"), 1.0 / 6);
  // An absent statistic does not compare equal to 0.0, so unused step types must be stored as
  // zero.
  for (int t : {4, 5, 6, 7, 8}) EXPECT_EQ(stat("PT" + std::to_string(t)), 0.0) << t;
  EtatAlignement etat;
  ASSERT_TRUE(chargerChemin(g, etat.chemin));
  const auto fin = etat.chemin.trouver(8, 8);
  ASSERT_TRUE(fin);
  EXPECT_EQ(fin->b1, 1);
  EXPECT_EQ(fin->b2, 1);
  // The end cell holds the cost summed along the path, and six steps lead from (1, 1) to (8, 8).
  EXPECT_DOUBLE_EQ(*stat("MoyDistAl"), fin->dist / 6);
  EXPECT_TRUE(stat("MoyDistNonAl"));
  // A cell is named by the segments that follow its step: taking 2 and 3 against 2 leads from (2,
  // 2) to (4, 3). The cost is compared with itself, so only the step sizes are tested.
  EXPECT_EQ(etat.chemin.trouver(4, 3), (cellchemin{2, 1, etat.chemin.trouver(4, 3)->dist}));
  EXPECT_EQ(etat.chemin.trouver(6, 6), (cellchemin{1, 2, etat.chemin.trouver(6, 6)->dist}));

  const std::string j = journal();
  char ligne[64];
  std::snprintf(ligne, sizeof ligne, "0000000800000008 : 1-1 %g\n", fin->dist);
  EXPECT_NE(j.find(ligne), std::string::npos);
  EXPECT_NE(j.find("Dernier couple obtenu : 0000000800000008\n"), std::string::npos);
  // The backtrace runs from the end: (8, 8) less 1-1 is (7, 7), less 1-1 is (6, 6), less 1-2 is
  // (5, 4).
  EXPECT_NE(j.find("Chainage du binome 0000000700000007\nChainage du binome 0000000600000006\n"
                   "Chainage du binome 0000000500000004\n"),
            std::string::npos);
  // Every weight was 0.0: said once.
  const std::string avertissement = "Attention : le poids lexical est nul pour toutes les paires de phrases";
  ASSERT_NE(j.find(avertissement), std::string::npos);
  // Equal first and last positions mean one occurrence. The assertion before is needed, since two
  // failed searches would also be equal.
  EXPECT_EQ(j.find(avertissement), j.rfind(avertissement));
  EXPECT_EQ(j.find("pas variables n'est pas disponible"), std::string::npos);
}

TEST(PasVariablesProgramme, SampleRunWithAVariableStepStore) {
  ScratchDir dir;
  for (const char* f : {"lighthouse.en.txt", "lighthouse.fr.txt"})
    std::filesystem::copy_file(sourceDir() / "samples" / f, f);
  const std::string outil = shellQuote((binaryDir() / "brivel-param").string());
  // No lexical weight (IndiceLex 0): the search runs on lengths alone.
  ASSERT_EQ(std::system((outil + " p0.dat --transitions-fixes 0 --set IndiceLex=0").c_str()), 0);
  const RunResult r = runBrivel({"lighthouse.en.txt", "lighthouse.fr.txt", "-paramfile", "p0.dat"});
  // Read before the status check so that a failed run shows its log in the message.
  const std::string j = contenuFichier("brivel.log");
  ASSERT_EQ(r.status, 0) << r.out << j;

  // The export holds every sentence of each text once, in order, with
  // 1-2 and 2-1 links among the others.
  const std::string ces = contenuFichier("lighthouse.en-fr.cesalign");
  // Either group may be empty, as in a 0-1 or 1-0 link; mots then returns no identifiers and that
  // side adds nothing to its list.
  const std::regex lien("xtargets=\"([^;\"]*) ; ([^\"]*)\"");
  std::vector<std::string> ids1, ids2;
  int unDeux = 0, deuxUn = 0;
  auto mots = [](const std::string& t) {
    std::vector<std::string> v;
    std::istringstream in(t);
    for (std::string m; in >> m;) v.push_back(m);
    return v;
  };
  for (auto it = std::sregex_iterator(ces.begin(), ces.end(), lien); it != std::sregex_iterator(); ++it) {
    const auto a = mots((*it)[1]), b = mots((*it)[2]);
    unDeux += a.size() == 1 && b.size() == 2;
    deuxUn += a.size() == 2 && b.size() == 1;
    ids1.insert(ids1.end(), a.begin(), a.end());
    ids2.insert(ids2.end(), b.begin(), b.end());
  }
  EXPECT_GT(unDeux, 0);
  EXPECT_GT(deuxUn, 0);
  // Position k must hold s(k+1), so a gap, a repeat or a swap shows from the place where it
  // occurs.
  for (std::size_t k = 0; k < ids1.size(); ++k) EXPECT_EQ(ids1[k], "s" + std::to_string(k + 1));
  for (std::size_t k = 0; k < ids2.size(); ++k) EXPECT_EQ(ids2[k], "s" + std::to_string(k + 1));

  // One line per cell the search completed, with the sizes of its step;
  // the warning on the lexical weight once.
  const std::regex cellule("(^|\n)[0-9]{16} : ([0-9]+)-([0-9]+) [^\r\n]+(?=\r?\n)");
  int lignes = 0, etapes12 = 0, etapes21 = 0;
  // The pattern consumes the newline before a line but only looks ahead at the one after, which
  // the next match needs as its own start. Group 1 is that line start, so the step sizes are
  // groups 2 and 3.
  for (auto it = std::sregex_iterator(j.begin(), j.end(), cellule); it != std::sregex_iterator(); ++it) {
    ++lignes;
    etapes12 += (*it)[2] == "1" && (*it)[3] == "2";
    etapes21 += (*it)[2] == "2" && (*it)[3] == "1";
  }
  EXPECT_GT(lignes, 50);
  EXPECT_GT(etapes12, 0);
  EXPECT_GT(etapes21, 0);
  const std::string avertissement = "Attention : le poids lexical est nul pour toutes les paires de phrases";
  ASSERT_NE(j.find(avertissement), std::string::npos);
  EXPECT_EQ(j.find(avertissement), j.rfind(avertissement));
  EXPECT_NE(j.find("Chainage du binome "), std::string::npos);

  // The proportions of the step types, the 1-2 and 2-1 ones among them.
  std::string prefixe;
  // The run picks its own prefix, so it is recovered from the statistics file name, directory
  // included.
  for (const auto& e : std::filesystem::directory_iterator("temp")) {
    const std::string nom = e.path().string();
    const auto k = nom.find("_Stats.dat");
    if (k != std::string::npos) prefixe = nom.substr(0, k);
  }
  ASSERT_FALSE(prefixe.empty());
  EtatFondation g;
  Textes textes = nouveauxTextes();
  ParametresAlignement p;
  store::Store& s = g.stores.openInvalid("st", prefixe + "_Stats.dat", store::Place::in_file);
  double somme = 0.0;
  for (int t = 1; t <= 8; ++t) {
    const auto ref = s.first("PT" + std::to_string(t));
    ASSERT_TRUE(ref) << t;
    const double p = s.read<double>(*ref);
    // Types 2 and 3 are the 2-1 and 1-2 steps; the others may be 0 for these texts.
    if (t == 2 || t == 3) {
      EXPECT_GT(p, 0.0) << t;
    }
    somme += p;
  }
  // Eight rounded quotients need not add up to exactly 1, hence the tolerance.
  EXPECT_NEAR(somme, 1.0, 1e-12);
  EXPECT_TRUE(s.first("MoyDistAl"));
  g.stores.close("st");
}

}  // namespace
}  // namespace brivel::test
