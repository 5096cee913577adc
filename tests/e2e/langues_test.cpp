// What a run takes for the language of each text: its stop list, whichever
// side the language is on, and the session's list for a language that has
// none of its own.

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>

#include "e2e.h"
#include "support/log.h"
#include "support/run.h"
#include "support/scratch.h"

namespace brivel::test {
namespace {

namespace fs = std::filesystem;

struct Paire {
  const char* nom;
  const char* langue1;
  const char* langue2;
  const char* liste1;  // the file each text's stop words come from
  const char* liste2;
};

std::string ligneMotsVides(const std::string& log, int texte) {
  const std::string debut = "Mots vides du texte " + std::to_string(texte) + " : ";
  const std::size_t p = log.find(debut);
  if (p == std::string::npos) return "";
  return log.substr(p + debut.size(), log.find('\n', p) - p - debut.size());
}

// Named in failure messages by its name.
void PrintTo(const Paire& c, std::ostream* os) { *os << c.nom; }

class StopLists : public ::testing::TestWithParam<Paire> {};

TEST_P(StopLists, EachTextTakesTheListOfItsLanguage) {
  const Paire& c = GetParam();
  ScratchDir dir;
  const std::string f1 = std::string("livre.") + c.langue1 + ".txt", f2 = std::string("livre.") + c.langue2 + ".txt";
  writeFile(f1, "Chapter 1.\nIn 1850 Paris was large. It had 2 rivers and 300 bridges.\n");
  writeFile(f2, "Kapitel 1.\n1850 war Paris gross. Es hatte 2 Fluesse und 300 Bruecken.\n");
  const RunResult r = runBrivel({f1, f2});
  ASSERT_EQ(r.status, 0) << r.out;
  const std::string log = logText();
  const fs::path param = binaryDir() / "param";
  EXPECT_EQ(fs::path(ligneMotsVides(log, 1)), param / c.liste1) << log;
  EXPECT_EQ(fs::path(ligneMotsVides(log, 2)), param / c.liste2) << log;
}

INSTANTIATE_TEST_SUITE_P(Languages, StopLists,
                         ::testing::Values(Paire{"FrenchThenEnglish", "fr", "en", "stoplist.fr.txt", "stoplist.en.txt"},
                                           Paire{"EnglishThenGerman", "en", "de", "stoplist.en.txt", "stoplist.de.txt"},
                                           // No list of its own: the session's Stoplist2.
                                           Paire{"EnglishThenIrish", "en", "ga", "stoplist.en.txt", "stoplist.fr.txt"},
                                           Paire{"IrishThenGerman", "ga", "de", "stoplist.en.txt", "stoplist.de.txt"}),
                         [](const auto& info) { return std::string(info.param.nom); });

}  // namespace
}  // namespace brivel::test
