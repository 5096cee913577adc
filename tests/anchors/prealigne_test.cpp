/*
 * Runs prealigneAncrages as a whole on small texts and inspects what it leaves behind: the saved
 * anchor file, the statistics, the log and the emptied state. bitexte prepares the segment stores,
 * the call lays, extracts, chains and saves the anchors, and the store is then reopened read-only
 * under another name. Further cases cover early stops, an imported anchor file, missing input and
 * the stop list helpers.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "ancrage_fixture.h"
#include "support/run.h"

namespace brivel::test {
namespace {

class Prealigne : public AncrageTest {
 protected:
  // Reopens a saved store file of the run.
  store::Store& rouvrir(std::string_view sel, std::string_view nom) {
    // The extraction closes its own store, so the file is opened again under a selector chosen by
    // the test.
    return g.stores.openReadOnly(sel, *g.path + std::string(nom), store::Place::in_file);
  }
  // Gives an empty result for a statistic that was never written, which tells a stage that did not
  // run from one whose value is 0.
  std::optional<double> statReel(std::string_view nom) {
    store::Store& s = g.stores.get(selStats);
    auto r = s.first(nom);
    if (!r) return std::nullopt;
    return s.read<double>(*r);
  }
};

// Texts without a shared form keep their initial anchors: every stage runs
// and reports them, and the store is chained, counted and saved.
TEST_F(Prealigne, SavesTheChainedInitialAnchors) {
  // Ten and twelve segments with one mark each give three anchors: the start (0, 0), the mark (4,
  // 5) and the end (11, 13).
  bitexte(10, 12, {4}, {5});
  ASSERT_TRUE(prealigneAncrages(g, textes, p, etat));

  store::Store& s = rouvrir("lu", kFichierAncrage);
  store::Index& i1 = s.openIndex("index1");
  // The first list holds the segment alone, because chaining has dropped the count that followed
  // it.
  EXPECT_EQ(ancres(s, i1), (std::vector<Ancre>{{{0}, {0}, "preal"}, {{4}, {5}, "preal"}, {{11}, {13}, "preal"}}));
  std::vector<std::uint32_t> numeros;
  for (auto r = i1.first(); r; r = i1.next()) numeros.push_back(s.read<cellal>(*r).num);
  EXPECT_EQ(numeros, (std::vector<std::uint32_t>{1, 2, 3}));
  // "Debut" and "Fin" hold references to records, and these must be the first and last entries of
  // index1.
  EXPECT_EQ(s.read<store::Ref>(*s.first("Debut")), *i1.first());
  EXPECT_EQ(s.read<store::Ref>(*s.first("Fin")), *i1.last());
  EXPECT_EQ(s.chainSize("nbbin"), 1u);
  EXPECT_EQ(s.read<std::uint32_t>(*s.first("nbbin")), 3u);
  EXPECT_EQ(s.openIndex("index2").size(), 3u);
  // Only index1 and index2 belong in the saved file.
  EXPECT_FALSE(s.hasIndex("index3"));
  EXPECT_FALSE(s.hasIndex("index4"));
  EXPECT_TRUE(std::filesystem::exists(*g.path + "_Transfuge.dat"));

  EXPECT_EQ(chercheStatsInt(g, "NbPreal"), "3");
  EXPECT_EQ(statReel("DensiteTransfuges"), 0.0);
  // Each recall is the number of anchors over the segments of text 1: 3 / 10 = 0.3. No stage adds
  // an anchor, so all four agree.
  for (const char* stat : {"RappelTransfugesNum", "RappelTransfugesMaj", "RappelTransfuges", "RappelTransfugesSimples"})
    EXPECT_EQ(statReel(stat), 0.3) << stat;

  const std::string log = journal();
  for (const char* ligne : {"Ancrage conserve : (00000000,0)\n", "Ancrage conserve : (00000004,5)\n",
                            "Ancrage conserve : (00000011,13)\n",
                            "Transfuges numeriques : 3 points d'ancrage.\nNbTransfuge nombres\t0\t0\n",
                            "Transfuges quelconques : 3 points d'ancrage.\n",
                            "Proportion de points d'ancrage extraits (rappel) : 0.3\n"})
    EXPECT_NE(log.find(ligne), std::string::npos) << ligne << "\n" << log;
  EXPECT_EQ(log.find(" - passee"), std::string::npos) << log;

  // Nothing of the extraction outlives it.
  EXPECT_FALSE(g.stores.isOpen(kDbAncrage));
  EXPECT_FALSE(g.stores.isOpen(kDbTransfuge));
  EXPECT_FALSE(g.stores.isOpen(kDbStoplist));
  EXPECT_FALSE(g.stores.imageExists(kNomStoplist));
  EXPECT_FALSE(g.stores.imageExists(kFichierAncrage));
  // The pointers must be cleared together with the closed stores, or they would point to indexes
  // that are gone.
  EXPECT_EQ(etat.treeal1, nullptr);
  EXPECT_EQ(etat.treeal2, nullptr);
  EXPECT_FALSE(etat.refbidon);
  EXPECT_FALSE(etat.debut);
  EXPECT_FALSE(etat.fin);
  EXPECT_FALSE(etat.nbanc);
  EXPECT_FALSE(etat.maxcoord1);
  EXPECT_EQ(etat.treeconv1, nullptr);
  EXPECT_EQ(etat.treedbstoplist, nullptr);
}

TEST_F(Prealigne, DumpToolShowsTheAnchorStore) {
  // The dump tool is a separate program, so its absence skips the test instead of failing it.
  if (!std::filesystem::exists(binaryDir() / "brivel-dump")) GTEST_SKIP() << "brivel-dump not built";
  bitexte(2, 3);
  ASSERT_TRUE(prealigneAncrages(g, textes, p, etat));
  // The paths are quoted for the shell, and error output is joined to the normal output so that a
  // failure message shows what the tool said.
  const std::string cmd =
      shellQuote((binaryDir() / "brivel-dump").string()) + " " + shellQuote(*g.path + "_Ancrage.dat") + " 2>&1";
  std::string out;
  // This local p hides the parameters of the fixture, which is why the extraction is called before
  // it.
  FILE* p = popen(cmd.c_str(), "r");
  ASSERT_TRUE(p);
  char buf[4096];
  // The output is read to its end before pclose, which waits for the tool and returns its exit
  // status.
  for (std::size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
  ASSERT_EQ(pclose(p), 0) << out;
  // Two and three segments put the end anchor at (3, 4); "00000004" is thus its key in index2.
  for (const char* morceau : {"chain \"preal\": 2 records", "al(1, #", "[0], [0], \"preal\")",
                              "al(2, #", "[3], [4], \"preal\")", "chain \"Debut\": 1 record",
                              "chain \"Fin\": 1 record", "chain \"nbbin\": 1 record", "index \"index1\"",
                              "index \"index2\"", "\"00000004\" #"})
    EXPECT_NE(out.find(morceau), std::string::npos) << morceau << "\n" << out;
}

TEST_F(Prealigne, StopAtStageOneRunsOneStageOnly) {
  // Stage 1 still writes its statistic, while that of stage 2 must be missing, not 0.
  p.etapearret = 1;
  bitexte(3, 3);
  ASSERT_TRUE(prealigneAncrages(g, textes, p, etat));
  const std::string log = journal();
  EXPECT_NE(log.find("Transfuges numeriques : "), std::string::npos) << log;
  EXPECT_EQ(log.find("Transfuges avec majuscule : "), std::string::npos) << log;
  EXPECT_TRUE(statReel("RappelTransfugesNum"));
  EXPECT_FALSE(statReel("RappelTransfugesMaj"));
}

// An imported anchor file survives into the new store, which is saved over it.
TEST_F(Prealigne, ConservesAnImportedAnchorFile) {
  bitexte(6, 6);
  ASSERT_TRUE(cree(g, kFichierAncrage, "dbimport", Place::in_file));
  {
    store::Store& st = g.stores.get("dbimport");
    store::Index& i1 = st.createIndex("index1", 8, 2);
    std::uint32_t n = 0;
    // With 6 segments a side, (7, 7) is the end position, so the imported links already cover both
    // ends and no "preal" anchor is added.
    for (auto [i, j] : {std::pair{0u, 0u}, {3u, 2u}, {7u, 7u}}) {
      const store::Ref r = st.insertEnd("", cellal{++n, {}, {}, {i}, {j}, "ok"});
      i1.insert(num_key(i, 8), r);
    }
  }
  // Closing comes first so that the links are in the file when conserverAnciensPoints looks for
  // it. That call must in turn precede the extraction, which saves its own store under the same
  // name.
  db_ferme(g, "dbimport");
  conserverAnciensPoints(etat);
  ASSERT_TRUE(prealigneAncrages(g, textes, p, etat));

  store::Store& s = rouvrir("lu", kFichierAncrage);
  // The links were "ok" when imported. They carry no count of 1, so chaining renames them
  // "multiple".
  EXPECT_EQ(ancres(s, s.openIndex("index1")),
            (std::vector<Ancre>{{{0}, {0}, "multiple"}, {{3}, {2}, "multiple"}, {{7}, {7}, "multiple"}}));
  EXPECT_NE(journal().find("Conservation des anciens points d'ancrage.\n"), std::string::npos);
}

// The final steps need the suffixes of both texts to find their occurrence counts.
TEST_F(Prealigne, FailsWithoutTheSecondSuffix) {
  bitexte(3, 3);
  // Both texts are otherwise ready, so the missing suffix alone makes the call fail, and no anchor
  // file may be left.
  g.session.removeAll("Suffixe2");
  EXPECT_FALSE(prealigneAncrages(g, textes, p, etat));
  EXPECT_FALSE(std::filesystem::exists(*g.path + "_Ancrage.dat"));
}

TEST_F(Prealigne, FailsWhenTheSegmentStoresAreNotOpen) {
  // Only the statistics are made here; without bitexte, no segment store is open.
  ASSERT_TRUE(recreerdbstats(g, ".en", ".fr", 3, 3, 3, 3, 3, 3));
  EXPECT_FALSE(prealigneAncrages(g, textes, p, etat));
  EXPECT_FALSE(std::filesystem::exists(*g.path + "_Ancrage.dat"));
  EXPECT_FALSE(g.stores.isOpen(kDbAncrage));
}

// Words are lower-cased and kept whole: the index cuts keys at 15 bytes, but
// a stop word stops only itself, never a longer form it begins, nor a form
// that shares its first 15 bytes.
TEST_F(Prealigne, StopListsAreReadLowerCasedFromBothFilesAndMatchedInFull) {
  {
    // Mixes both kinds of line end, capitals, an accented word in UTF-8 and a repeat of "le". The
    // second list ends without a line break, and its last word must still be read.
    std::ofstream("stop1.txt", std::ios::binary) << "Le\r\nLA\n\xC3\x89T\xC3\x89\nle\n";
    std::ofstream("stop2.txt", std::ios::binary) << "Constitutionnellement\nconstitutionnel\nof";
  }
  ASSERT_TRUE(cree(g, kNomStoplist, kDbStoplist, Place::in_ems));
  store::Index& idx = g.stores.get(kDbStoplist).createIndex("index", 15, 2);
  adddbstoplist(g, "stop1.txt", idx);
  adddbstoplist(g, "stop2.txt", idx);
  // A list that does not exist adds nothing and logs nothing.
  adddbstoplist(g, "absente.txt", idx);
  adddbstoplist(g, "", idx);
  // Seven lines give six entries, since "Le" and "le" become the same word.
  EXPECT_EQ(idx.size(), 6u);
  for (const char* mot : {"le", "la", "\xC3\xA9t\xC3\xA9", "of", "constitutionnel", "constitutionnellement"})
    EXPECT_TRUE(estStopword(g, idx, mot)) << mot;
  // "constitutionnel" has exactly 15 letters, so "constitutionnelle" gets the same cut key and
  // only a comparison of the full form rejects it. "Le" fails because the lookup does not
  // lower-case its argument; callers must do so first.
  for (const char* mot : {"Le", "l", "les", "constitution", "constitutionnelles", "constitutionnelle", "\xC3\x89T\xC3\x89"})
    EXPECT_FALSE(estStopword(g, idx, mot)) << mot;
  EXPECT_EQ(journal(), "");
}

TEST_F(Prealigne, MinusculeStoplist) {
  EXPECT_EQ(minusculeStoplist("ABC-xyz 12"), "abc-xyz 12");
  // À Þ become à þ; × (C3 97) and a lone C3 byte are kept.
  EXPECT_EQ(minusculeStoplist("\xC3\x80\xC3\x9E\xC3\x97\xC3"), "\xC3\xA0\xC3\xBE\xC3\x97\xC3");
  EXPECT_EQ(minusculeStoplist("\xC3\xA9"), "\xC3\xA9");
}

}  // namespace
}  // namespace brivel::test
