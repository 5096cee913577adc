// The sentences of intervals left unsearched, as a user meets them: a store
// that searches no interval of two sentences or more bridges parts of the
// sample. Each bridged sentence is exported on its own (1-0 or 0-1), none is
// lost or repeated, no pair is claimed for them, and standard error counts
// them.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "e2e.h"
#include "scorer.h"
#include "support/run.h"
#include "support/scratch.h"

namespace brivel::test {
namespace {

namespace fs = std::filesystem;

TEST(BridgedZones, EachSentenceIsItsOwnLinkAndStandardErrorCountsThem) {
  ScratchDir dir;
  for (const char* f : {"lighthouse.en.txt", "lighthouse.fr.txt"})
    fs::copy_file(sourceDir() / "samples" / f, f);
  const std::string outil = shellQuote((binaryDir() / "brivel-param").string());
  const std::string source = shellQuote((sourceDir() / "param" / "param.en.fr.dat.txt").string());
  ASSERT_EQ(std::system((outil + " court.dat --from " + source + " --set AmplitudeMaximum=2 --set PasDesIterations=1").c_str()), 0);

  const SplitRun entier = runBrivelSplit({"lighthouse.en.txt", "lighthouse.fr.txt", "-export_file", "entier.ces"});
  ASSERT_EQ(entier.status, 0) << entier.err;
  // Searched whole, nothing is left unaligned and nothing is said of it.
  EXPECT_EQ(entier.err.find("no alignment path"), std::string::npos) << entier.err;
  std::string error;
  const auto reference = readCesAlign(readFile("entier.ces"), error);
  ASSERT_TRUE(reference) << error;

  const SplitRun r = runBrivelSplit(
      {"lighthouse.en.txt", "lighthouse.fr.txt", "-paramfile", "court.dat", "-export_file", "court.ces"});
  ASSERT_EQ(r.status, 0) << r.err;
  std::smatch m;
  ASSERT_TRUE(std::regex_search(r.err, m,
                                std::regex(R"(brivel: (\d+) sentences of text 1 and (\d+) of text 2 lie where no )"
                                           R"(alignment path crosses)")))
      << r.err;
  const auto ours = readCesAlign(readFile("court.ces"), error);
  ASSERT_TRUE(ours) << error;
  EXPECT_EQ(sideIds(*ours, 1), sideIds(*reference, 1));
  EXPECT_EQ(sideIds(*ours, 2), sideIds(*reference, 2));

  std::size_t seuls1 = 0, seuls2 = 0;
  for (const Bead& b : *ours) {
    if (b.side2.empty()) {
      EXPECT_EQ(b.side1.size(), 1u);
      ++seuls1;
    }
    if (b.side1.empty()) {
      EXPECT_EQ(b.side2.size(), 1u);
      ++seuls2;
    }
  }
  EXPECT_GT(seuls1 + seuls2, 0u);
  EXPECT_EQ(std::to_string(seuls1), m[1].str());
  EXPECT_EQ(std::to_string(seuls2), m[2].str());
}

}  // namespace
}  // namespace brivel::test
