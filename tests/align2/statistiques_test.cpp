// The statistics of the alignment store and the report in "results.log".

#include "align2/alignement_fixture.h"

namespace brivel::test {
namespace {

// Writes a list of links to the alignment store, runs the statistics over it and compares what
// lands in the statistics store. The etat member only lends ecrireLiens its two index handles.
class StatistiquesTest : public AlignementTest {
 protected:
  EtatAlignement etat;
  // The alignment store file holding these links.
  void store(const std::vector<LienAlignement>& l) {
    // The selector must be free before cree takes it again, since one test may call this several
    // times.
    db_ferme(g, selAlignement);
    ASSERT_TRUE(cree(g, nomAlignement, selAlignement, Place::in_ems));
    etat.treeal1 = &ouvreOuCreeBt(g, selAlignement, "index1", 8, 2);
    etat.treeal2 = &ouvreOuCreeBt(g, selAlignement, "index2", 8, 2);
    ecrireLiens(g, etat, l);
    // The handles belong to the store being saved, so etat drops them first and no later step can
    // reach through them.
    etat.treeal1 = etat.treeal2 = nullptr;
    ASSERT_TRUE(saveFromEMS(g, nomAlignement, selAlignement));
  }
  // Reads the count back from the saved file, not from memory. A missing entry gives 0xFFFFFFFF,
  // which a test can tell apart from a stored 0.
  std::uint32_t nbbin() {
    store::Store& s = g.stores.openReadOnly("lu_nbbin", *g.path + std::string(nomAlignement), store::Place::in_file);
    auto r = s.first("nbbin");
    const std::uint32_t v = r ? s.read<std::uint32_t>(*r) : 0xFFFFFFFFu;
    g.stores.close("lu_nbbin");
    return v;
  }
};

TEST_F(StatistiquesTest, RatiosOfTheCountedLinks) {
  // One token per five characters, plus one: 10 -> 3, 20 -> 5, 30 -> 7.
  texte(1, {10, 10, 10, 10, 10});
  texte(2, {10, 20, 30, 40});
  // A 0-1 link adds nothing; the 1-0 link adds two ratios of 0.
  store({{{0}, {0}}, {{1}, {1}}, {{2}, {2}}, {{3}, {3}}, {{}, {4}}, {{4, 5}, {}}, {{6}, {5}}});
  ASSERT_TRUE(calcstatsaligne(g, textes));
  // Every link in the list is in this total, the start, end and one-sided ones included, while the
  // means below divide by four.
  EXPECT_EQ(statInt("NbAl"), 7u);
  EXPECT_EQ(nbbin(), 7u);
  // Recorded only in the case where no link counts, see StartAndEndLinksAloneCountNoLink.
  EXPECT_FALSE(statInt("NbSegAl"));
  // Characters: 1, 2, 3 and 0 over four links.
  EXPECT_DOUBLE_EQ(*stat("MoyRappLongCar"), 6.0 / 4);
  // Mean of the squares less the square of the mean: (1 + 4 + 9 + 0) / 4 = 3.5, less 2.25, gives
  // 1.25.
  EXPECT_DOUBLE_EQ(*stat("VarRappLongCar"), 14.0 / 4 - 1.5 * 1.5);
  // Tokens: 3/3, 5/3, 7/3 and 0.
  EXPECT_DOUBLE_EQ(*stat("MoyRappLongMots"), 5.0 / 4);
  EXPECT_DOUBLE_EQ(*stat("VarRappLongMots"), (1.0 + 25.0 / 9 + 49.0 / 9) / 4 - 1.25 * 1.25);
}

// The counts that the search's read of the segments hands to the
// statistics give what the store gives: the first entry under a repeated
// number, nothing for a number the index does not hold or only under a key
// that a lookup by number never asks for, and every statistic the same.
TEST_F(StatistiquesTest, CountsReadWithTheLengthsGiveWhatTheStoreGives) {
  texte(1, {10, 20, 30, 40, 50});
  texte(2, {10, 20, 30, 40});
  store::Store& s1 = g.stores.get("dbsegment1");
  // Segment 4 is 40 characters long, so wherever its entry is wrongly picked up for another number
  // the length shows it.
  const store::Ref quatre = *textes[0].treesegnum->search(cleNumSegment(4));
  textes[0].treesegnum->insert(cleNumSegment(2), quatre);  // after segment 2's own entry
  // From here number 5 is reachable only under the plain key "5", added next, which cleNumSegment
  // never produces.
  ASSERT_TRUE(textes[0].treesegnum->erase(cleNumSegment(5), *textes[0].treesegnum->search(cleNumSegment(5))));
  textes[0].treesegnum->insert("5", quatre);
  // Segment 9 does not exist, so its link must drop out. In the 3,5 link, counting segment 5
  // through its stray key would give 30 / 70 instead of 30 / 30.
  store({{{0}, {0}}, {{1}, {1}}, {{2}, {2}}, {{3, 5}, {3}}, {{9}, {4}}, {{6}, {5}}});
  (void)s1;
  const auto lus = lireSegments(g, textes);
  // 20 is segment 2's own length; 40 would mean that the duplicate inserted after it had won.
  EXPECT_EQ(lus.second.texte[0][2].car, 20u);
  EXPECT_FALSE(lus.second.texte[0][5].lu);
  EXPECT_EQ(lus.first.segment(1, 5).nbcar, 40u);  // the lengths take any key that reads as a number
  std::vector<std::optional<double>> parRecherche, parLecture;
  // Both runs write the same statistic names, so the values are collected after each run, before
  // the next one replaces them.
  for (bool lecture : {false, true}) {
    ASSERT_TRUE(lecture ? calcstatsaligne(g, textes, lus.second) : calcstatsaligne(g, textes));
    auto& v = lecture ? parLecture : parRecherche;
    for (const char* nom : {"MoyRappLongCar", "VarRappLongCar", "MoyRappLongMots", "VarRappLongMots"})
      v.push_back(stat(nom));
    v.push_back(statInt("NbAl"));
  }
  EXPECT_EQ(parLecture, parRecherche);
  // Links 1 to 3 count, the 3,5 side with segment 3 alone: 1, 1, 30/30.
  EXPECT_DOUBLE_EQ(*parRecherche[0], 1.0);
}

TEST_F(StatistiquesTest, StartAndEndLinksAloneCountNoLink) {
  // With no segments, number 1 is already the end sentinel, so both links below are sentinel
  // links.
  texte(1, {});
  texte(2, {});
  store({{{0}, {0}}, {{1}, {1}}});
  ASSERT_TRUE(calcstatsaligne(g, textes));
  EXPECT_EQ(statInt("NbSegAl"), 2u);
  EXPECT_FALSE(statInt("NbAl"));
  EXPECT_FALSE(stat("MoyRappLongCar"));
  EXPECT_EQ(nbbin(), 0xFFFFFFFFu);
}

// The links that a backtrace leaves in memory give the statistics, and the
// file, that the same links read from their file give; with no link at all
// the file is written though the statistics fail.
TEST_F(StatistiquesTest, LinksLeftInMemoryWriteWhatTheFileGives) {
  const std::vector<std::vector<LienAlignement>> cas = {
      {{{0}, {0}}, {{1}, {1}}, {{2}, {2}}, {{3}, {3}}, {{}, {4}}, {{4, 5}, {}}, {{6}, {5}}},
      {{{0}, {0}}, {{1}, {1}}},
      {},
  };
  texte(1, {10, 10, 10, 10, 10});
  texte(2, {10, 20, 30, 40});
  // One read of the segments serves all the cases, as only the links change between them.
  const auto lus = lireSegments(g, textes);
  const std::string fichier = *g.path + std::string(nomAlignement);
  for (const auto& l : cas) {
    std::vector<std::string> contenus;
    std::vector<std::vector<std::optional<double>>> stats;
    for (bool enMemoire : {false, true}) {
      // Without this, the second way could pass on the file left by the first without writing
      // anything.
      std::filesystem::remove(fichier);
      if (enMemoire) {
        // Same steps as store() but without the save: the links stay in the open store, and
        // statistiquesDesLiens has to write the file and close the selector itself.
        ASSERT_TRUE(cree(g, nomAlignement, selAlignement, Place::in_ems));
        etat.treeal1 = &ouvreOuCreeBt(g, selAlignement, "index1", 8, 2);
        etat.treeal2 = &ouvreOuCreeBt(g, selAlignement, "index2", 8, 2);
        ecrireLiens(g, etat, l);
        etat.treeal1 = etat.treeal2 = nullptr;
      } else {
        store(l);
      }
      const bool ok = enMemoire ? statistiquesDesLiens(g, textes, lus.second) : calcstatsaligne(g, textes, lus.second);
      // Only the empty list fails, and it must do so both ways.
      EXPECT_EQ(ok, !l.empty()) << l.size();
      EXPECT_FALSE(g.stores.isOpen(selAlignement));
      contenus.push_back(contenuFichier(fichier));
      std::vector<std::optional<double>> v;
      for (const char* nom : {"MoyRappLongCar", "VarRappLongCar", "MoyRappLongMots", "VarRappLongMots"})
        v.push_back(stat(nom));
      v.push_back(statInt("NbAl"));
      v.push_back(statInt("NbSegAl"));
      stats.push_back(v);
    }
    EXPECT_FALSE(contenus[0].empty()) << l.size();
    // The comparison covers the whole file content, so the order in which entries are written
    // matters as well as their values.
    EXPECT_EQ(contenus[1], contenus[0]) << l.size();
    EXPECT_EQ(stats[1], stats[0]) << l.size();
  }
}

TEST_F(StatistiquesTest, MissingAlignmentStoreFails) {
  EXPECT_FALSE(calcstatsaligne(g, textes));
  EXPECT_NE(journal().find("_Alignement.dat n'existe pas !"), std::string::npos);
}

// Fixes everything the report prints except the proportions, which each test sets or leaves out.
class RapportTest : public AlignementTest {
 protected:
  void SetUp() override {
    AlignementTest::SetUp();
    // A fixed clock keeps the header constant; 9:05 also shows that minutes are printed without a
    // leading zero.
    g.io.clock = [] { return platform::LocalTime{2024, 3, 7, 9, 5, 0, 0}; };
    g.session.append("File1", "livre.en.txt");
    g.session.append("File2", "livre.fr.txt");
    majStatsReal(g, "MoyDistNonAl", 1.5);
    majStatsReal(g, "MoyDistAl", 0.25);
  }
  // The order of the arguments is not that of the types: 1-0 steps are stored as PT5 and 0-1 steps
  // as PT4.
  void proportions(double p1, double p10, double p01) {
    majStatsReal(g, "PT1", p1);
    majStatsReal(g, "PT5", p10);
    majStatsReal(g, "PT4", p01);
  }
  static constexpr const char* kDebut =
      "************************************************* 7/3/2024  -  9:5\r\n"
      "Resultats de l'alignement de :\r\n"
      "livre.en.txt\r\n"
      "livre.fr.txt\r\n";
};

TEST_F(RapportTest, ElevenLinesAppendedPerRun) {
  proportions(0.9, 0.04, 0.01);
  majresultatslog(g);
  const std::string rapport = std::string(kDebut) +
                              "Resultats :Transitions 1-1\t0.9\r\n"
                              "Transitions 1-0\t0.04\r\n"
                              "Transitions 0-1\t0.01\r\n"
                              "Distance moyenne des chemins\t1.5\r\n"
                              "\r\n"
                              "Distance du meilleur chemin\t0.25\r\n"
                              "Estimation de l'alignement \t1\r\n";
  EXPECT_EQ(contenuFichier("results.log"), rapport);
  // The screen gets a shorter text than the file: no header, no distances, and plain line feeds
  // instead of CR LF.
  EXPECT_EQ(ecran,
            "RESULTATS :Transitions 1-1\t0.9\nTransitions 1-0\t0.04\nTransitions 0-1\t0.01\n"
            "Estimation de l'alignement \t1\n\n");
  majresultatslog(g);
  // The file is appended to, so a second run repeats the whole block, header included.
  EXPECT_EQ(contenuFichier("results.log"), rapport + rapport);
}

TEST_F(RapportTest, EstimateRoundsHalvesAwayFromZero) {
  struct Cas {
    double p1, p10, p01;
    const char* e;
  };
  // With the other two proportions at 0, 0.5 must give 1; rounding halves to even would give 0.
  for (const Cas& c : {Cas{0.4, 0.02, 0.02, "0"}, Cas{0.5, 0.0, 0.0, "1"},
                       Cas{0.2, 0.1, 0.0, "0"}}) {
    // Since reports accumulate, the search below could otherwise match the line of an earlier
    // case.
    std::filesystem::remove("results.log");
    proportions(c.p1, c.p10, c.p01);
    majresultatslog(g);
    EXPECT_NE(contenuFichier("results.log").find(std::string("Estimation de l'alignement \t") + c.e + "\r\n"),
              std::string::npos)
        << c.p1;
  }
}

TEST_F(RapportTest, MissingProportionsLeaveTheEstimateOut) {
  majresultatslog(g);
  // The labels stay with nothing after the tab, and two empty lines stand where the estimate would
  // be.
  EXPECT_EQ(contenuFichier("results.log"), std::string(kDebut) +
                                            "Resultats :Transitions 1-1\t\r\n"
                                            "Transitions 1-0\t\r\n"
                                            "Transitions 0-1\t\r\n"
                                            "Distance moyenne des chemins\t1.5\r\n"
                                            "\r\n"
                                            "Distance du meilleur chemin\t0.25\r\n"
                                            "\r\n"
                                            "\r\n");
  EXPECT_EQ(ecran, "");
}

TEST_F(RapportTest, UnwritableResultsFileIsLogged) {
  // A directory of that name makes opening the file for writing fail, whatever the user's rights.
  std::filesystem::create_directory("results.log");
  majresultatslog(g);
  EXPECT_NE(journal().find("Impossible d'ecrire dans resultat.log\n"), std::string::npos);
  // The proportions are unset here too, yet two line feeds reach the screen, unlike in the test
  // above, where the file opens and the screen stays empty.
  EXPECT_EQ(ecran, "\n\n");
}

}  // namespace
}  // namespace brivel::test
