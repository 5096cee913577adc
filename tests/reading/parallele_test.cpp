// A text read on a thread of its own: what reaches the run, and when.

#include <array>
#include <filesystem>
#include <stdexcept>

#include "readers/lectureparallele.h"
#include "reading_fixture.h"

namespace brivel::test {
namespace {

namespace fs = std::filesystem;

class LectureParalleleTest : public LectureTest {
 protected:
  void SetUp() override {
    LectureTest::SetUp();
    ecrireFichier("a.en.txt", echantillon());
    ecrireFichier("b.fr.txt", lireFichier(sourceDir() / "samples" / "lighthouse.fr.txt"));
  }

  // The reading of b.fr.txt on the state it is given, as the run reads text 2.
  static LectureParallele::Lecture lectureFr() {
    return [](EtatFondation& etat) {
      EtatLecture lecture;
      writeLog(etat, "Lecture de b.fr.txt");
      return lireDocument(etat, ParametresAlignement{}, lecture, {"b.fr.txt"}, "txt", "UTF-8", ".fr", "orth",
                          {"", "", "", "0", ""}, "");
    };
  }

  // The counts of both texts in the open statistics store, in chain order.
  std::vector<std::uint32_t> comptes() {
    std::vector<std::uint32_t> out;
    store::Store& s = g.stores.get(selStats);
    for (const char* suffixe : {".en", ".fr"})
      for (const char* c : {"NbSeg", "NbTok", "NbOcc", "NbCar"}) {
        auto r = s.first(std::string(c) + suffixe);
        out.push_back(r ? s.read<std::uint32_t>(*r) : 0xFFFFFFFFu);
      }
    return out;
  }
};

TEST_F(LectureParalleleTest, TheTextReadApartReachesTheRunAsOneReadInTurn) {
  // In turn, as a reference: log, screen, counts and stores.
  const std::size_t debutLog = journal().size();
  ASSERT_TRUE(lireTexte({"a.en.txt"}));
  ASSERT_TRUE(lectureFr()(g));
  const std::string logEnTour = journal().substr(debutLog);
  const std::string ecranEnTour = ecran;
  const std::vector<std::uint32_t> comptesEnTour = comptes();
  const Contenu en = contenuRun(".en"), fr = contenuRun(".fr");
  ASSERT_NE(logEnTour.find("_Segment.fr.dat : "), std::string::npos) << logEnTour;

  // Text 2 apart while text 1 is read; nothing of it shows before it is taken.
  nouveauRun("12-0-0-1");
  ecran.clear();
  const std::size_t debut = journal().size();
  LectureParallele apart(g, ".fr", lectureFr());
  ASSERT_TRUE(lireTexte({"a.en.txt"}));
  EXPECT_EQ(journal().substr(debut).find("b.fr.txt"), std::string::npos);
  ASSERT_TRUE(apart.prendre(g));

  EXPECT_EQ(journal().substr(debut), logEnTour);
  EXPECT_EQ(ecran, ecranEnTour);
  EXPECT_EQ(comptes(), comptesEnTour);
  const Contenu en2 = contenuRun(".en"), fr2 = contenuRun(".fr");
  EXPECT_EQ(en2.segments, en.segments);
  EXPECT_EQ(fr2.segments, fr.segments);
  EXPECT_EQ(fr2.types, fr.types);
  EXPECT_EQ(fr2.cles1, fr.cles1);
  EXPECT_EQ(fr2.cles2, fr.cles2);
}

TEST_F(LectureParalleleTest, AReadingThatThrowsGivesItsLogLinesThenItsError) {
  writeLog(g, "texte 1");
  LectureParallele apart(g, ".fr", [](EtatFondation& etat) -> bool {
    writeLog(etat, "Lecture de b.fr.txt");
    throw std::runtime_error("disque plein");
  });
  try {
    (void)apart.prendre(g);
    FAIL() << "the reading's error was not thrown";
  } catch (const std::runtime_error& err) {
    EXPECT_STREQ(err.what(), "disque plein");
  }
  const std::string log = journal();
  EXPECT_NE(log.find("texte 1\nLecture de b.fr.txt\n"), std::string::npos) << log;
}

// Text 1 refused: text 2 leaves no log line, screen output, count or work
// store, whether let go at once or with the run.
TEST_F(LectureParalleleTest, AnAbandonedReadingLeavesNoTrace) {
  for (const bool explicite : {true, false}) {
    SCOPED_TRACE(explicite ? "abandoned" : "destroyed");
    nouveauRun(explicite ? "12-0-0-2" : "12-0-0-3");
    ecran.clear();
    const std::string avant = journal();
    {
      LectureParallele apart(g, ".fr", lectureFr());
      if (explicite) apart.abandonner();
    }
    EXPECT_EQ(journal(), avant);
    EXPECT_EQ(ecran, "");
    EXPECT_FALSE(g.stores.get(selStats).first("NbSeg.fr"));
    for (const char* f : {"_Token.fr.dat", "_Segment.fr.dat", "_Structure.fr.dat"})
      EXPECT_FALSE(fs::exists(fichierRun(f))) << f;
  }
}

}  // namespace
}  // namespace brivel::test
