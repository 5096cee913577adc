// The a-priori anchor count over the run's token stores.

#include "cognates/apriori.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "document/stores.h"
#include "driver/run.h"
#include "foundation/log.h"
#include "foundation/wrappers.h"
#include "support/log.h"
#include "support/scratch.h"

namespace brivel {
namespace {

// Opens in binary mode so that the "\r\n" line ends reach the comparison untranslated. A file that
// cannot be opened reads as an empty string.
std::string octets(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class Apriori : public ::testing::Test {
 protected:
  void SetUp() override {
    openLog(g);
    g.textes[0].suffixe = ".en";
    g.textes[1].suffixe = ".fr";
  }
  void TearDown() override { closeLog(g); }

  // A token store of the types (form, occurrences), as the reading step
  // leaves it.
  void types(int cote, const std::vector<std::pair<std::string, std::uint32_t>>& formes) {
    // cote is 1 or 2, while the texts sit at 0 and 1.
    Texte& t = g.textes[cote - 1];
    store::Store& s = g.stores.create(t.dbtoken, "_Token" + std::to_string(cote) + ".dat", store::Place::in_ems);
    IndexToken ix = initialiserDbToken(s);
    for (const auto& [forme, n] : formes) {
      const store::Ref r = s.insertFront("", celltoken{forme, forme, "", n, {}});
      // Both indexes point at the same record, so a form and its occurrence count stay together
      // whichever index is used.
      ix.key->insert(forme, r);
      ix.forme->insert(forme, r);
    }
    t.treetokforme = ix.forme;
  }

  // Declared before g, so it is destroyed after it and outlives the run and its stores.
  test::ScratchDir scratch;
  brivel::Run g;
  EtatAncrage etat;
};

// The three figures are the occurrences in text 1, those in text 2, and the sum of the smaller
// count of each pair: 3+2+1+4999 = 5005, 4+1+3+1 = 9 and 3+1+1+1 = 6. souris at 4999 and maison at
// 5000 stand on either side of the limit.
TEST_F(Apriori, CountsTheFormsBothTextsCouldPair) {
  types(1, {{"le", 3}, {"chat", 2}, {"a", 5}, {"Paris", 1}, {"rare", 6000}, {"dort", 2}, {"maison", 2},
            {"souris", 4999}});
  types(2, {{"le", 4}, {"chat", 1}, {"a", 2}, {"Paris", 3}, {"rare", 1}, {"maison", 5000}, {"souris", 1}});
  const auto c = compteAncragesApriori(g, g.textes, etat, "livre", "compte.txt");
  ASSERT_TRUE(c);
  // le 3/4, chat 2/1, Paris 1/3, souris 4999/1; "a" has one byte, "rare" and
  // "maison" 5000 occurrences or more on one side, "dort" no partner.
  EXPECT_EQ(*c, (CompteApriori{5005, 9, 6}));
  EXPECT_FALSE(etat.integretransfuge);
  // A second call appends its line and keeps the first.
  ASSERT_TRUE(compteAncragesApriori(g, g.textes, etat, "livre", "compte.txt"));
  EXPECT_EQ(octets("compte.txt"), "livre : \t5005\t9\t6\r\nlivre : \t5005\t9\t6\r\n");
}

// The expected 4, 3, 3 is chat (2, 1, smaller 1) plus ".." (2, 2, smaller 2). le, on the stop
// list, adds nothing.
TEST_F(Apriori, StopWordsAndPunctuationAreNoCandidates) {
  types(1, {{"le", 3}, {"chat", 2}, {"..", 2}});
  types(2, {{"le", 4}, {"chat", 1}, {"..", 2}});
  ASSERT_TRUE(cree(g, "stoplist", kDbStoplist, Place::in_ems));
  store::Index& index = g.stores.get(kDbStoplist).createIndex("index", 15, 2);
  // The temporary stream closes at the end of this statement, so the word is on disk before the
  // list is loaded.
  std::ofstream("stop.txt") << "le\n";
  adddbstoplist(g, "stop.txt", index);
  etat.treedbstoplist = &index;
  EXPECT_EQ(compteAncragesApriori(g, g.textes, etat, "x", "compte.txt"), (CompteApriori{4, 3, 3}));
}

// An empty store still yields a result and a line of zeros, whereas a closed store yields no
// result and leaves the file as it was.
TEST_F(Apriori, NoFormGivesZerosAndAMissingStoreNoLine) {
  types(1, {});
  types(2, {{"le", 4}});
  EXPECT_EQ(compteAncragesApriori(g, g.textes, etat, "vide", "compte.txt"), CompteApriori{});
  EXPECT_EQ(octets("compte.txt"), "vide : \t0\t0\t0\r\n");
  g.stores.close(g.textes[1].dbtoken);
  EXPECT_FALSE(compteAncragesApriori(g, g.textes, etat, "vide", "compte.txt"));
  EXPECT_EQ(octets("compte.txt"), "vide : \t0\t0\t0\r\n");
  g.io.flush(kLogSymbol);
  // The name in the message comes from the suffix ".fr", not from the "_Token2.dat" the store was
  // created under.
  EXPECT_NE(test::logText().find("_Token.fr.dat n'existe pas !"), std::string::npos);
}

}  // namespace
}  // namespace brivel
