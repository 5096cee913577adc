// The bytes of "brivel.log" after whole runs of the binary: every line ends in
// CR LF, whichever part of the program wrote it (the log lines, the buffered
// per-cell lines of either search, the error report).

#include <gtest/gtest.h>

#include <regex>

#include "pipeline_fixture.h"
#include "support/log.h"

namespace brivel::test {
namespace {

namespace fs = std::filesystem;

// Where the log breaks the rule: the offset of the first bare LF, of the first
// CR CR LF, or of a last line left without its line end; npos when none.
std::size_t premiereFauteDeFinDeLigne(const std::string& octets) {
  for (std::size_t k = 0; k < octets.size(); ++k)
    if (octets[k] == '\n' && (k == 0 || octets[k - 1] != '\r' || (k >= 2 && octets[k - 2] == '\r'))) return k;
  if (!octets.empty() && !octets.ends_with("\r\n")) return octets.size();
  return std::string::npos;
}

struct Cas {
  const char* nom;
  const char* outil;  // options of brivel-param for the run's parameter file; nullptr: the shipped one
  bool reussit;
  friend std::ostream& operator<<(std::ostream& os, const Cas& c) { return os << c.nom; }
};

class JournalCrLf : public ::testing::TestWithParam<Cas> {};

TEST_P(JournalCrLf, EveryLineEndsInCrLf) {
  const Cas& c = GetParam();
  ScratchDir dir;
  for (const char* langue : {"en", "fr"}) fs::copy_file(echantillon(langue), std::string("lighthouse.") + langue + ".txt");
  std::vector<std::string> args{"lighthouse.en.txt", "lighthouse.fr.txt"};
  if (c.outil) {
    const std::string cmd = shellQuote((binaryDir() / "brivel-param").string()) + " p.dat " + c.outil;
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    args.insert(args.end(), {"-paramfile", "p.dat"});
  }
  if (!c.reussit) ecrire("temp", "not a folder");  // the run stops with the error report
  const RunSepare r = lancer(args);
  EXPECT_EQ(r.status == 0, c.reussit) << r.out << r.err;

  const std::string octets = logBytes();
  ASSERT_FALSE(octets.empty());
  const std::size_t faute = premiereFauteDeFinDeLigne(octets);
  EXPECT_EQ(faute, std::string::npos) << "at byte " << faute << " of:\n"
                                      << octets.substr(faute > 200 ? faute - 200 : 0, 400);
  const std::string texte = logText();
  if (c.outil) {
    // The variable-step search wrote its per-cell lines through its buffer.
    EXPECT_TRUE(std::regex_search(texte, std::regex("\n[0-9]{16} : [0-9]+-[0-9]+ "))) << texte.substr(0, 2000);
  }
  if (!c.reussit) {
    EXPECT_NE(texte.find("\nFile:"), std::string::npos) << texte;
  }
}

INSTANTIATE_TEST_SUITE_P(Runs, JournalCrLf,
                         ::testing::Values(Cas{"FixedSteps", nullptr, true},
                                           Cas{"VariableSteps", "--transitions-fixes 0", true},
                                           Cas{"ErrorReport", nullptr, false}),
                         [](const auto& info) { return std::string(info.param.nom); });

// A run stops in many places once its log is open: a text that gives no
// sentence (text 2 being read beside text 1), an anchor file cut short, an
// export that cannot be created, a reference that names nothing of the
// texts, a store error that only the entry point catches. Whichever, the log
// on disk ends with the line that says why, whole, as when every line was
// written the moment it was made: the lines a buffer still held are not lost
// on the way out.
struct Arret {
  const char* nom;
  bool texte1Vide;
  bool texte2Vide;
  bool tempFichier;  // ./temp is a file: the run's first store cannot be written
  std::vector<std::string> options;
  const char* derniere;            // the start of the log's last line
  std::vector<std::string> avant;  // lines that come before it, in order
  friend std::ostream& operator<<(std::ostream& os, const Arret& a) { return os << a.nom; }
};

class JournalALArret : public ::testing::TestWithParam<Arret> {};

TEST_P(JournalALArret, EndsWithTheLineThatSaysWhy) {
  const Arret& a = GetParam();
  ScratchDir dir;
  for (const char* langue : {"en", "fr"}) {
    const std::string nom = std::string("x.") + langue + ".txt";
    if (std::string(langue) == "en" ? a.texte1Vide : a.texte2Vide) ecrire(nom, "");
    else fs::copy_file(echantillon(langue), nom);
  }
  ecrire("coupe.ces", "<cesAlign version=\"1.0\"><linkList><linkGrp");
  ecrire("ref.ces",
         "<cesAlign version=\"1.0\"><linkList><linkGrp targType=\"s\"><link xtargets=\"zz;yy\"/>"
         "</linkGrp></linkList></cesAlign>\n");
  if (a.tempFichier) ecrire("temp", "not a folder");
  std::vector<std::string> args{"x.en.txt", "x.fr.txt"};
  args.insert(args.end(), a.options.begin(), a.options.end());
  const RunSepare r = lancer(args);
  EXPECT_NE(r.status, 0) << r.out << r.err;

  const std::string octets = logBytes();
  ASSERT_TRUE(octets.ends_with("\r\n")) << octets.substr(octets.size() > 400 ? octets.size() - 400 : 0);
  const std::string texte = logText();
  const std::vector<std::string> ls = lignes(texte);
  ASSERT_FALSE(ls.empty());
  EXPECT_TRUE(ls.back().starts_with(a.derniere)) << "last line: " << ls.back();
  EXPECT_TRUE(dansLOrdre(texte, a.avant));
}

INSTANTIATE_TEST_SUITE_P(
    Runs, JournalALArret,
    ::testing::Values(
        Arret{"FirstTextWithoutSentences", true, false, false, {}, "Fichier vide ou illisible !",
              {"Lecture de x.en.txt"}},
        Arret{"SecondTextWithoutSentences", false, true, false, {}, "Fichier vide ou illisible !",
              {"Lecture de x.en.txt", "Lecture de x.fr.txt"}},
        Arret{"AnchorFileCutShort", false, false, false,
              {"-anchor_points_file", "coupe.ces", "-anchor_points_format", "ces"},
              "Lecture terminee. Echec de l'importation.",
              {"Lecture de x.en.txt", "Lecture de x.fr.txt", "Lecture du fichier coupe.ces"}},
        Arret{"ExportThatCannotBeCreated", false, false, false, {"-export_file", "absent/x.cesalign"},
              "Impossible de creer le fichier d'export absent/x.cesalign",
              {"Lecture de x.en.txt", "Lecture de x.fr.txt"}},
        Arret{"ReferenceOfNoLink", false, false, false, {"-reference_file", "ref.ces"},
              "La reference ref.ces ne donne aucun lien de ces textes.",
              {"Lecture de x.en.txt", "Lecture de x.fr.txt"}},
        Arret{"StoreErrorCaughtAtTheTop", false, false, true, {}, "Pos: -", {}}),
    [](const auto& info) { return std::string(info.param.nom); });

}  // namespace
}  // namespace brivel::test
