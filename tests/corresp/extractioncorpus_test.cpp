/*
 * Runs the extraction of word correspondences over a small pair of aligned texts, from stores to
 * result file. A test writes the alignment links to a file under the run prefix and closes it,
 * then the extraction reads the links, fetches the segments through their number indexes, drops
 * stop words and writes a correspondence store under the same prefix. That store is reopened
 * read-only to check its chains and indexes. The parameter store must be open first, with pair
 * counters set and P0 marked as calculated; other tests remove these conditions one at a time and
 * expect no result file.
 */
#include <string>
#include <vector>

#include "support_corresp.h"

namespace brivel {
namespace {

// Two texts of three segments with their number indexes, an alignment store
// on file under the run prefix, and an open parameter store whose counters
// allow the weights.
class ExtractionCorpus : public test::CorrespTest {
 protected:
  void SetUp() override {
    CorrespTest::SetUp();
    g.path = (scratch.path() / "run").string();
    test::ecrireFichier("stop1.txt", "the\n");
    test::ecrireFichier("stop2.txt", "le\n");
    ASSERT_TRUE(creerDbParamCorr(g, "pc.dat", "stop1.txt", "stop2.txt", "orth"));
    ASSERT_TRUE(ouvrirDbParamCorr(g, etat, "pc.dat"));
    // The counters agree with each other: the four kinds of pair, 25 each, and the two positions,
    // 50 each, both add up to 100. A zero can leave the extraction without weights, as `nbtrans`
    // shows further down.
    etat.nbcomp = 100;
    etat.nbcog0 = etat.nbcog1 = etat.nbcog2 = etat.nbtrans = 25;
    etat.nbpos1 = etat.nbpos2 = 50;
    p0(1);
    segments(1, {{"The", "cat"}, {"sleeps", "here"}, {"now"}});
    segments(2, {{"le", "chat"}, {"dort"}, {"ici", "maintenant"}});
  }
  void TearDown() override {
    if (g.stores.isOpen(kDbParamCorr)) {
      // Closing may ask whether to save changes; the answer is queued beforehand so that the test
      // does not wait for a keyboard.
      g.io.setKeyboardText("n\n");
      (void)fermerDbParamCorr(g, etat, "pc.dat");
    }
    CorrespTest::TearDown();
  }
  // Sets the mark that tells whether P0 has been calculated: 0 for no, 1 for yes. The parameter
  // store must already be open.
  void p0(std::uint32_t v) {
    store::Store& pc = g.stores.get(kDbParamCorr);
    pc.replace(*pc.first("calcp0"), v);
  }
  void segments(int cote, const std::vector<std::vector<std::string>>& phrases) {
    store::Store& s =
        g.stores.create(cote == 1 ? kDbSegment1 : kDbSegment2, "seg" + std::to_string(cote), store::Place::in_ems);
    store::Index& nums = s.createIndex("index1", 8, 2);
    textes[static_cast<std::size_t>(cote - 1)].treesegnum = &nums;
    std::uint32_t k = 0;
    for (const auto& formes : phrases) {
      cellsegment seg;
      seg.num = ++k;
      // Ids tell side, segment and word, all counted from 1: "d1s2w1" is the first word of segment
      // 2 on side 1, here "sleeps".
      seg.id = std::string("d").append(std::to_string(cote)).append("s").append(std::to_string(k));
      std::uint32_t t = 0;
      for (const std::string& f : formes)
        seg.tokens.push_back(Token{{"orth", f}, {"id", seg.id + "w" + std::to_string(++t)}});
      nums.insert(num_key(seg.num, 8), s.insertEnd("", seg));
    }
  }
  void alignement(const std::vector<std::pair<listeentier, listeentier>>& liens) {
    store::Store& s = g.stores.create("al", *g.path + std::string(kFichierAlignement), store::Place::in_file);
    std::uint32_t n = 0;
    for (const auto& [a, b] : liens) s.insertEnd("", cellal{++n, {}, {}, a, b, "ok"});
    // Closed at once, so that the extraction can open the file itself.
    g.stores.close("al");
  }
  std::string corresp() { return *g.path + std::string(kFichierCorresp); }
  Textes textes = nouveauxTextes();
  // Opens the result for the length of `f` only; it is closed again so that a later extraction can
  // write the file anew.
  template <class F>
  void lireCorresp(F f) {
    store::Store& s = g.stores.openReadOnly("co", corresp(), store::Place::in_file, false);
    f(s);
    g.stores.close("co");
  }
};

TEST_F(ExtractionCorpus, LiensDuStoreEtSesIndex) {
  // A 1-1, a 2-2 and a 1-0 link. Segment 3 of side 1 stands in two of them on purpose, to show
  // what a repeated segment does to the chains and indexes.
  alignement({{{1}, {1}}, {{2, 3}, {2, 3}}, {{3}, {}}});
  ASSERT_TRUE(lanceExtractCorresp(g, p, etat, textes));
  const std::string log = journalDuLog();
  EXPECT_NE(log.find("Extraction des correspondances lexicales.\nCette operation peut prendre quelques minutes."),
            std::string::npos);
  const std::size_t a = log.find("(1 ; 1)"), b = log.find("(2,3 ; 2,3)"), c = log.find("(3 ; )");
  ASSERT_NE(a, std::string::npos);
  ASSERT_NE(b, std::string::npos);
  ASSERT_NE(c, std::string::npos);
  EXPECT_LT(a, b);
  EXPECT_LT(b, c);
  EXPECT_FALSE(etat.scascognat[0]) << "the weights last for one extraction";
  EXPECT_FALSE(g.stores.isOpen(kDbStopList));
  lireCorresp([](store::Store& s) {
    std::vector<std::string> ids;
    for (auto r = s.first("id"); r; r = s.next(*r)) ids.push_back(s.read<std::string>(*r));
    // For each link the side-1 ids come first, then those of side 2. d1s3 appears twice because
    // two links name it.
    EXPECT_EQ(ids, (std::vector<std::string>{"d1s1", "d2s1", "d1s2", "d1s3", "d2s2", "d2s3", "d1s3"}));
    // Stop words have no correspondence; each link gives min(n1, n2) pairs,
    // the 1-0 link none.
    std::vector<cellindco> co;
    for (auto r = s.first(""); r; r = s.next(*r)) co.push_back(s.read<cellindco>(*r));
    // Link 1 keeps cat and chat once "The" and "le" are dropped: one pair. Link 2 has three words
    // on each side: three pairs.
    ASSERT_EQ(co.size(), 1u + 3u);
    EXPECT_EQ(co[0].ids1, listechaine{"d1s1w2"});
    EXPECT_EQ(co[0].ids2, listechaine{"d2s1w2"});
    // Within a link, in the order of the side-1 tokens.
    EXPECT_EQ(co[1].ids1, listechaine{"d1s2w1"});
    EXPECT_EQ(co[2].ids1, listechaine{"d1s2w2"});
    EXPECT_EQ(co[3].ids1, listechaine{"d1s3w1"});
    store::Index& i3 = s.openIndex(std::string(kIndexCorresp3));
    store::Index& i4 = s.openIndex(std::string(kIndexCorresp4));
    store::Index& i1 = s.openIndex(std::string(kIndexCorresp1));
    // Every token of a linked segment, stop words too, finds its segment.
    ASSERT_TRUE(i3.search("d1s1w1"));
    EXPECT_EQ(s.read<std::string>(*i3.search("d1s1w1")), "d1s1");
    EXPECT_TRUE(i4.search("d2s3w2"));
    // Two tokens from link 1, three from link 2, and "now" once more from link 3: a repeated token
    // adds a second entry.
    EXPECT_EQ(i3.size(), 2u + 3u + 1u);
    EXPECT_EQ(i1.size(), 4u);
    EXPECT_EQ(s.read<cellindco>(*i1.search("d1s1w2")).ids2, listechaine{"d2s1w2"});
  });
  // A second extraction writes a new store, not one more on top.
  alignement({{{1}, {1}}});
  ASSERT_TRUE(lanceExtractCorresp(g, p, etat, textes));
  lireCorresp([](store::Store& s) {
    EXPECT_EQ(s.chainSize(""), 1u);
    EXPECT_EQ(s.chainSize("id"), 2u);
  });
}

TEST_F(ExtractionCorpus, RefusSansApprentissageOuSansP0) {
  alignement({{{1}, {1}}});
  struct Cas {
    std::uint32_t nbcomp, calcp0;
    const char* message;
  };
  const char* sansApprentissage =
      "Extraction de correspondances lexicales impossible. Il faut au prealable calculer les parametres de "
      "cooccurrence sur des fichiers alignes.";
  const char* sansP0 =
      "Extraction de correspondances lexicales impossible. Il faut au prealable lancer le calcul de P0 "
      "(probabilite de cooccurrence avec l'hypothese nulle.";
  // The log grows through the whole test, so each case counts its message before and after the
  // call instead of only looking for it.
  auto fois = [this](const std::string& m) {
    const std::string log = journalDuLog();
    std::size_t n = 0;
    for (std::size_t p = log.find(m); p != std::string::npos; p = log.find(m, p + 1)) ++n;
    return n;
  };
  // With both conditions missing, the message about learning wins, so `nbcomp` is checked before
  // the P0 mark. A refusal still returns true.
  for (const Cas& c : {Cas{0, 1, sansApprentissage}, Cas{0, 0, sansApprentissage}, Cas{100, 0, sansP0}}) {
    const std::size_t avant = fois(c.message);
    etat.nbcomp = c.nbcomp;
    p0(c.calcp0);
    ASSERT_TRUE(lanceExtractCorresp(g, p, etat, textes));
    EXPECT_EQ(fois(c.message), avant + 1) << c.nbcomp << " " << c.calcp0;
    EXPECT_FALSE(std::filesystem::exists(corresp()));
  }
  // Counters that give no weights: nothing extracted, without a message.
  etat.nbcomp = 100;
  etat.nbtrans = 0;
  p0(1);
  ASSERT_TRUE(lanceExtractCorresp(g, p, etat, textes));
  EXPECT_FALSE(std::filesystem::exists(corresp()));
}

TEST(ExtractionCorpusLignes, LigneDeLienEtOrdre) {
  EXPECT_EQ(ligneLien({12, 13}, {12}), "(12,13 ; 12)");
  EXPECT_EQ(ligneLien({}, {4}), "( ; 4)");
  const listetoken t = {Token{{"id", "a"}}, Token{{"id", "b"}}, Token{{"id", "a"}}, Token{{"id", "c"}}};
  listeindco r = {{3.0, {"c"}, {"x"}}, {2.0, {"a"}, {"y"}}, {1.0, {"z"}, {"w"}}};
  // Sorted by where the side-1 id first stands in `t`: "a" at the start, "c" at the end. The
  // second "a" in `t` does not repeat its correspondence, and "z", absent from `t`, goes last.
  const listeindco o = reordonnelisteindco(t, r);
  ASSERT_EQ(o.size(), 3u);
  EXPECT_EQ(o[0].ids1, listechaine{"a"});
  EXPECT_EQ(o[1].ids1, listechaine{"c"});
  EXPECT_EQ(o[2].ids1, listechaine{"z"});
}

}  // namespace
}  // namespace brivel
