// The questions an operation asks the user: answered by the user at a
// terminal, yes with -yes yes, and no (the answer that replaces nothing)
// when nobody can answer; both of the latter are logged.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "driver/brivel.h"
#include "foundation/etat.h"
#include "foundation/log.h"
#include "foundation/wrappers.h"
#include "frontend.h"
#include "support/run.h"
#include "support/scratch.h"

namespace brivel::test {
namespace {

TEST(Questions, NoUserMeansNoAndTheOptionMeansYes) {
  ScratchDir dir;
  ASSERT_NE(std::freopen("/dev/null", "r", stdin), nullptr);
  EtatFondation g;
  std::string ecran;
  g.io.captureScreen(&ecran);
  openLog(g, kLogFileName);
  const std::string question = "m.dat existe deja. Voulez-vous l'ecraser ?";
  EXPECT_FALSE(demande(g, question));
  g.ouiATout = true;
  EXPECT_TRUE(demande(g, question));
  closeLog(g);
  EXPECT_EQ(ecran, "");  // nothing was asked
  const std::string log = readFile("brivel.log");
  EXPECT_NE(log.find(question + " (o/n) : n (l'entree standard n'est pas un terminal)\r\n"), std::string::npos)
      << log;
  EXPECT_NE(log.find(question + " (o/n) : o (option -yes)\r\n"), std::string::npos) << log;

  // Someone who answers is asked.
  EtatFondation h;
  h.io.captureScreen(&ecran);
  h.io.setKeyboardText("o\n");
  EXPECT_TRUE(demande(h, question));
  EXPECT_EQ(ecran, question + " (o/n)\n");
}

TEST(Questions, TheOptionIsEchoedAndItsValueChecked) {
  ScratchDir dir;
  copierExemple();
  const SplitRun oui = runBrivelSplit({"l.en.txt", "l.fr.txt", "-yes", "yes"});
  EXPECT_EQ(oui.status, kExitExported) << oui.err;
  EXPECT_NE(oui.out.find("Questions : answered yes\n"), std::string::npos) << oui.out;
  const SplitRun mal = runBrivelSplit({"l.en.txt", "l.fr.txt", "-yes", "o"});
  EXPECT_EQ(mal.status, kExitUsage);
  EXPECT_EQ(mal.err, "brivel: -yes o is not one of yes|no\n");
}

}  // namespace
}  // namespace brivel::test
