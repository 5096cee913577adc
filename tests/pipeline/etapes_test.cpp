// The log of a run written step by step: lines wait in the log's buffer until
// the end of their step, every exit writes them out, and a run asked for its
// timings (BRIVEL_TIMINGS) logs the duration of each step and nothing else
// besides.

#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>

#include "foundation/log.h"
#include "foundation/wrappers.h"
#include "pipeline_fixture.h"
#include "support/log.h"

namespace brivel::test {
namespace {

namespace fs = std::filesystem;

// The environment variable set for the life of one test.
class Variable {
 public:
  Variable(const char* nom, const char* valeur) : nom_(nom) {
    if (const char* v = std::getenv(nom)) avant_ = v;
    if (valeur) ::setenv(nom, valeur, 1);
    else ::unsetenv(nom);
  }
  ~Variable() {
    if (avant_) ::setenv(nom_, avant_->c_str(), 1);
    else ::unsetenv(nom_);
  }
  Variable(const Variable&) = delete;
  Variable& operator=(const Variable&) = delete;

 private:
  const char* nom_;
  std::optional<std::string> avant_;
};

std::string logDuRun(const char* durees) {
  ScratchDir dir;
  for (const char* langue : {"en", "fr"}) fs::copy_file(echantillon(langue), std::string("lighthouse.") + langue + ".txt");
  Variable v("BRIVEL_TIMINGS", durees);
  const RunSepare r = lancer({"lighthouse.en.txt", "lighthouse.fr.txt"});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  return logText();
}

TEST(EtapesDuRun, DurationsOnRequestOnlyOnePerStepInOrder) {
  const std::string sans = logDuRun(nullptr);
  ASSERT_FALSE(sans.empty());
  EXPECT_EQ(sans.find("Duree de l'etape"), std::string::npos);
  // "0" and "" ask for nothing either.
  EXPECT_EQ(logDuRun("0"), sans);
  EXPECT_EQ(logDuRun(""), sans);

  const std::string avec = logDuRun("1");
  const std::regex ligne("Duree de l'etape ([a-z]+) : [0-9]+\\.[0-9]{3} s\n");
  std::vector<std::string> etapes;
  for (auto it = std::sregex_iterator(avec.begin(), avec.end(), ligne); it != std::sregex_iterator(); ++it)
    etapes.push_back((*it)[1]);
  EXPECT_EQ(etapes, (std::vector<std::string>{"demarrage", "lecture", "ancrage", "alignement", "export"}));
  // Apart from those lines the log is the same.
  EXPECT_EQ(std::regex_replace(avec, ligne, ""), sans);
}

TEST(EtapesDuRun, ABufferedLogReachesItsFileAtTheEndOfAStepAndOnAnError) {
  ScratchDir dir;
  EtatFondation g;
  std::string ecran;
  g.io.captureScreen(&ecran);
  openLog(g, kLogFileName, platform::Buffering::full);
  writeLog(g, "Lecture de a.en.txt");
  // Held back while its step runs...
  EXPECT_EQ(logText(), "");
  finEtape(g, "lecture", maintenant());
  // ...and written out at its end.
  EXPECT_EQ(logText(), "Lecture de a.en.txt\n");

  writeLog(g, "Extraction");
  const int status = reportFatalError(g, std::make_exception_ptr(platform::PlatformError("disque plein")));
  EXPECT_NE(status, 0);
  EXPECT_EQ(logText(), "Lecture de a.en.txt\nExtraction\nError: 2 disque plein\nFile:file system\nPos: -\n");
}

TEST(EtapesDuRun, ALogOpenedAsByDefaultWritesEachLineAsItComes) {
  ScratchDir dir;
  EtatFondation g;
  openLog(g);
  writeLog(g, "une ligne");
  EXPECT_EQ(logText(), "une ligne\n");
}

}  // namespace
}  // namespace brivel::test
