// A short story of 25 sentences a side, aligned with the shipped English-
// French store: its French translation splits one sentence in two and leaves
// one out, and names and numbers anchor it throughout. Titles such as
// "Dr." and "Mr." end no sentence.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e.h"
#include "scorer.h"
#include "support/run.h"
#include "support/scratch.h"

namespace brivel::test {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> ids(int premier, int dernier) {
  std::vector<std::string> v;
  for (int k = premier; k <= dernier; ++k) {
    std::string id(1, 's');
    id += std::to_string(k);
    v.push_back(id);
  }
  return v;
}

// What a translator would give: English sentence 10 is French 10 and 11,
// English 14 has no French, and every other sentence is one to one.
std::vector<Bead> reference() {
  std::vector<Bead> b;
  for (int k = 1; k <= 9; ++k) b.push_back({ids(k, k), ids(k, k)});
  b.push_back({ids(10, 10), ids(10, 11)});
  for (int k = 11; k <= 13; ++k) b.push_back({ids(k, k), ids(k + 1, k + 1)});
  b.push_back({ids(14, 14), {}});
  for (int k = 15; k <= 25; ++k) b.push_back({ids(k, k), ids(k, k)});
  return b;
}

TEST(ShortStory, OneToTwoIsExactAndTheOmissionSpoilsOneBeadOnly) {
  ScratchDir dir;
  for (const char* f : {"kirkwall.en.txt", "kirkwall.fr.txt"})
    fs::copy_file(sourceDir() / "tests" / "data" / "fixtures" / f, f);
  const RunResult r = runBrivel({"kirkwall.en.txt", "kirkwall.fr.txt"});
  ASSERT_EQ(r.status, 0) << r.out;
  // The run takes the store of its language pair.
  EXPECT_EQ(r.out.find("non trouve"), std::string::npos) << r.out;

  std::string error;
  const auto ours = readCesAlign(readFile("kirkwall.en-fr.cesalign"), error);
  ASSERT_TRUE(ours) << error;
  // Twenty-five sentences a side: "Dr. Smith", "Mr. Jones", "Mrs. Smith" and
  // "St. Magnus" each stay in their sentence.
  EXPECT_EQ(sideIds(*ours, 1), ids(1, 25));
  EXPECT_EQ(sideIds(*ours, 2), ids(1, 25));

  // The omitted sentence (75 characters) goes with one neighbour: the
  // shipped store prices a sentence left alone at 2, a little more than the
  // mismatch of absorbing it into the bead next to it; the books are aligned
  // best at that price (see ExactWhenALoneSentenceCostsLess). Every other
  // bead, the split one included, is the translator's: the anchors on both
  // sides of the omission keep the path from shifting.
  const std::vector<Bead> gold = reference();
  std::vector<Bead> attendu1 = gold, attendu2 = gold;
  attendu1[12] = {ids(13, 14), ids(14, 14)};  // with the sentence before
  attendu1.erase(attendu1.begin() + 13);
  attendu2[14] = {ids(14, 15), ids(15, 15)};  // or with the one after
  attendu2.erase(attendu2.begin() + 13);
  auto memes = [](const std::vector<Bead>& a, const std::vector<Bead>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t k = 0; k < a.size(); ++k)
      if (a[k].side1 != b[k].side1 || a[k].side2 != b[k].side2) return false;
    return true;
  };
  std::string texte;
  for (const Bead& b : *ours) {
    for (const auto& x : b.side1) texte += x + " ";
    texte += ";";
    for (const auto& x : b.side2) texte += " " + x;
    texte += " | ";
  }
  EXPECT_TRUE(memes(*ours, attendu1) || memes(*ours, attendu2)) << texte;
  const Scores s = score(*ours, gold);
  EXPECT_EQ(s.links.correct, gold.size() - 2) << texte;
}

// The same story with the English-French store but a sentence without
// counterpart priced at 1: the omission stands alone and every bead is the
// translator's. The shipped store keeps 2, where the five books lose less.
TEST(ShortStory, ExactWhenALoneSentenceCostsLess) {
  ScratchDir dir;
  for (const char* f : {"kirkwall.en.txt", "kirkwall.fr.txt"})
    fs::copy_file(sourceDir() / "tests" / "data" / "fixtures" / f, f);
  const std::string outil = shellQuote((binaryDir() / "brivel-param").string());
  const std::string source = shellQuote((sourceDir() / "param" / "param.en.fr.dat.txt").string());
  ASSERT_EQ(std::system((outil + " seul.dat --from " + source + " --set DistanceCoteVide=1").c_str()), 0);
  const RunResult r = runBrivel({"kirkwall.en.txt", "kirkwall.fr.txt", "-paramfile", "seul.dat"});
  ASSERT_EQ(r.status, 0) << r.out;
  std::string error;
  const auto ours = readCesAlign(readFile("kirkwall.en-fr.cesalign"), error);
  ASSERT_TRUE(ours) << error;
  const std::vector<Bead> gold = reference();
  ASSERT_EQ(ours->size(), gold.size());
  for (std::size_t k = 0; k < gold.size(); ++k) {
    EXPECT_EQ((*ours)[k].side1, gold[k].side1) << "bead " << k;
    EXPECT_EQ((*ours)[k].side2, gold[k].side2) << "bead " << k;
  }
}

}  // namespace
}  // namespace brivel::test
