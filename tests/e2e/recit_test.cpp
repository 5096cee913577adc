// A short story of 25 sentences a side, aligned with the shipped stores of
// English and French either way round: its French translation splits one
// sentence in two and leaves one out, and names and numbers anchor it
// throughout. Titles such as "Dr." and "Mr." end no sentence.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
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

// Each way round, with the store of its language pair: the omitted sentence
// (59 letters, between two of about 30) stands alone, although joining it to
// either neighbour costs little more, and every bead is the translator's.
TEST(ShortStory, TheSplitAndTheOmissionAreExactEitherWayRound) {
  struct Cas {
    const char* premier;
    const char* second;
    const char* export_;
    bool francaisDabord;
  };
  for (const Cas& c : {Cas{"kirkwall.en.txt", "kirkwall.fr.txt", "kirkwall.en-fr.cesalign", false},
                       Cas{"kirkwall.fr.txt", "kirkwall.en.txt", "kirkwall.fr-en.cesalign", true}}) {
    SCOPED_TRACE(c.premier);
    ScratchDir dir;
    for (const char* f : {"kirkwall.en.txt", "kirkwall.fr.txt"})
      fs::copy_file(sourceDir() / "tests" / "data" / "fixtures" / f, f);
    const RunResult r = runBrivel({c.premier, c.second});
    ASSERT_EQ(r.status, 0) << r.out;
    // The run takes the store of its language pair.
    EXPECT_EQ(r.out.find("non trouve"), std::string::npos) << r.out;

    std::string error;
    const auto ours = readCesAlign(readFile(c.export_), error);
    ASSERT_TRUE(ours) << error;
    // Twenty-five sentences a side: "Dr. Smith", "Mr. Jones", "Mrs. Smith"
    // and "St. Magnus" each stay in their sentence.
    EXPECT_EQ(sideIds(*ours, 1), ids(1, 25));
    EXPECT_EQ(sideIds(*ours, 2), ids(1, 25));

    std::vector<Bead> gold = reference();
    if (c.francaisDabord)
      for (Bead& b : gold) std::swap(b.side1, b.side2);
    ASSERT_EQ(ours->size(), gold.size());
    for (std::size_t k = 0; k < gold.size(); ++k) {
      EXPECT_EQ((*ours)[k].side1, gold[k].side1) << "bead " << k;
      EXPECT_EQ((*ours)[k].side2, gold[k].side2) << "bead " << k;
    }
  }
}

}  // namespace
}  // namespace brivel::test
