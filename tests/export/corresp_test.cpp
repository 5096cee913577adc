// The two export formats that list the lexical correspondences of each link
// ("txt_corr", "corresp"), read from a hand-made correspondence store.

#include <gtest/gtest.h>

#include "export/correspondances.h"
#include "export/ecriture.h"
#include "export_fixture.h"
#include "support/run.h"

namespace brivel {
namespace {

using test::ExportTest;
using test::finsCRLF;

class CorrespTest : public ExportTest {
 protected:
  // Correspondences of the fixture's links: two of link 1 (one reached
  // through two tokens of text 1), one of link 3 between double quotes, and
  // one whose sides lie in two different links (link 1 in text 2, link 3 in
  // text 1).
  void remplir() {
    bitexte();
    alignement(liensPhare());
    correspondances({
        {0.8, {idToken(1, 1, "lighthouse")}, {idToken(2, 1, "phare")}},
        {2.5, {idToken(1, 1, "stands"), idToken(1, 1, "on")}, {idToken(2, 1, "dresse")}},
        {1.0 / 3.0, {idToken(1, 3, "\"")}, {idToken(2, 4, "\"")}},
        {0.125, {idToken(1, 3, "tower")}, {idToken(2, 1, "Le")}},
    });
  }
};

TEST_F(CorrespTest, TxtCorrListsTheWordPairsOfEachLinkOnce) {
  remplir();
  const std::string s = exporter("phare.en-fr.txt_corr", "txt_corr");
  EXPECT_TRUE(finsCRLF(s));
  EXPECT_TRUE(s.starts_with("Concordance extraite automatiquement par BRIVEL\r\n")) << s;
  // Link 1: found through text 1 first, the pair of "stands" and "on" once,
  // then the correspondence reached through "Le" of text 2, whose text-1
  // side is in link 3.
  EXPECT_NE(s.find("[s1]\tThe lighthouse stands on a rock.\r\n"
                   "[s1]\tLe phare se dresse sur un rocher.\r\n"
                   "[\"lighthouse, phare\",\"stands on, dresse\",\"???\"]\r\n\r\n"),
            std::string::npos)
      << s;
  // Link 3: the pair of "tower" (found first, through text 1) finds no "Le"
  // among the link's French tokens; the quote is written with a backslash
  // before it inside the list.
  EXPECT_NE(s.find("[\"???\",\"\\\", \\\"\"]\r\n\r\n"), std::string::npos) << s;
  // Links without correspondences list none; the sentinels write nothing.
  EXPECT_NE(s.find("[s2]\tIt was built in 1867 by L\xC3\xA9once Reynaud.\r\n"
                   "[s2 s3]\tIl a \xC3\xA9t\xC3\xA9 construit en 1867. \xC2\xA4 Par L\xC3\xA9once Reynaud.\r\n"
                   "[]\r\n\r\n"),
            std::string::npos)
      << s;
  EXPECT_EQ(test::lireFichier("phare.en-fr.txt_corr").find("<Fin de fichier>"), std::string::npos);
  EXPECT_NE(ecran.find(idToken(1, 3, "tower") + " -> Forme non trouvee\n"), std::string::npos) << ecran;
  EXPECT_NE(ecran.find(idToken(2, 1, "Le") + " -> Forme non trouvee\n"), std::string::npos) << ecran;
}

TEST_F(CorrespTest, CorrespWritesTaggedTokensAndScoresAndMarksAMiss) {
  remplir();
  const std::string s = exporter("phare.en-fr.corresp", "corresp");
  EXPECT_TRUE(finsCRLF(s));
  const std::string l = idToken(1, 1, "lighthouse"), p = idToken(2, 1, "phare");
  const std::string st = idToken(1, 1, "stands"), on = idToken(1, 1, "on"), d = idToken(2, 1, "dresse");
  EXPECT_NE(s.find("\r\n\r\nlighthouse###" + l + " \tphare###" + p + " \t0.8\r\n" +
                   "stands###" + st + " on###" + on + " \tdresse###" + d + " \t2.5\r\n" + "????\r\n"),
            std::string::npos)
      << s;
  const std::string q1 = idToken(1, 3, "\""), q2 = idToken(2, 4, "\"");
  // Link 2 lists none (an empty line), link 3 the miss then the quotes,
  // links 0-1 and 2-1 none.
  EXPECT_TRUE(s.ends_with("????\r\n\r\n????\r\n\"###" + q1 + " \t\"###" + q2 + " \t0.333333\r\n\r\n\r\n"))
      << s;
}

TEST_F(CorrespTest, WithoutTheStoreEveryLinkListsNothing) {
  bitexte();
  alignement(liensPhare());
  std::string s = exporter("a.txt_corr", "txt_corr");
  EXPECT_NE(journal().find("_corresp.dat n'existe pas !"), std::string::npos) << journal();
  EXPECT_EQ(static_cast<std::size_t>(std::count(s.begin(), s.end(), '[')), 5u * 2 + 5) << s;
  EXPECT_EQ(s.find("[\""), std::string::npos) << s;
  s = exporter("a.corresp", "corresp");
  // The banner, then one empty line per link.
  EXPECT_TRUE(s.ends_with("phare.fr.txt\r\n\r\n\r\n\r\n" "\r\n\r\n\r\n\r\n\r\n")) << s;
  EXPECT_EQ(exportation.treeco1, nullptr);
  EXPECT_FALSE(g.stores.isOpen(kDbCorresp));
}

TEST_F(CorrespTest, Latin1ConvertsTheListToo) {
  // Without the oe ligature, which a plain-text Latin-1 export cannot hold.
  std::string fr = test::kTexteFr;
  fr.replace(fr.find("\xC5\x93"), 2, "oe");
  bitexte(test::kTexteEn, fr);
  alignement(liensPhare());
  correspondances({{1.0, {idToken(1, 2, "L\xC3\xA9once")}, {idToken(2, 3, "L\xC3\xA9once")}},
                   {1.0, {idToken(1, 3, "metres")}, {idToken(2, 4, "m\xC3\xA8tres")}}});
  const std::string s = exporter("l.txt_corr", "txt_corr", "ISO-Latin-1");
  EXPECT_NE(s.find("[\"L\xE9once, L\xE9once\"]\r\n"), std::string::npos) << s;
  EXPECT_NE(s.find("[\"metres, m\xE8tres\"]\r\n"), std::string::npos) << s;
  EXPECT_EQ(s.find("\xC3"), std::string::npos);
  const std::string c = exporter("l.corresp", "corresp", "ISO-Latin-1");
  EXPECT_NE(c.find("metres###"), std::string::npos) << c;
  EXPECT_NE(c.find("m\xE8tres###"), std::string::npos) << c;
}

// A caller that holds the indexes keeps them until the export has run; the
// export then forgets them and closes the store.
TEST_F(CorrespTest, IndexesHeldByTheCallerAreUsedAndReleased) {
  remplir();
  ASSERT_TRUE(ouvreInFile(g, kFichierCorresp, kDbCorresp));
  exportation.treeco1 = &g.stores.get(kDbCorresp).openIndex(kIndexCorresp1);
  exportation.treeco2 = &g.stores.get(kDbCorresp).openIndex(kIndexCorresp2);
  const std::string s = exporter("h.txt_corr", "txt_corr");
  EXPECT_NE(s.find("\"lighthouse, phare\""), std::string::npos);
  EXPECT_EQ(exportation.treeco1, nullptr);
  EXPECT_FALSE(g.stores.isOpen(kDbCorresp));
}

// Several entries under one token id (texts whose files restart their ids):
// the one that belongs to the link is taken. Tokens without an id name none.
TEST_F(CorrespTest, AnIdSharedByTwoLinksFindsTheCorrespondenceOfItsOwnLink) {
  remplir();
  const std::string rock = idToken(1, 1, "rock"), rocher = idToken(2, 1, "rocher");
  const std::string it = idToken(1, 2, "It");
  correspondances({{0.5, {it}, {rocher}}, {0.5, {rock}, {rocher}}, {0.7, {""}, {""}}});
  EtatFondation& gg = g;
  ASSERT_TRUE(ouvreInFile(gg, kFichierCorresp, kDbCorresp));
  exportation.treeco1 = &gg.stores.get(kDbCorresp).openIndex(kIndexCorresp1);
  exportation.treeco2 = &gg.stores.get(kDbCorresp).openIndex(kIndexCorresp2);
  const listechaine tids1{"", rock}, tids2{rocher, ""};
  const listeref refs = chercherListeCorresp(gg, exportation, tids1, tids2);
  ASSERT_EQ(refs.size(), 1u);
  EXPECT_EQ(gg.stores.get(kDbCorresp).read<cellindco>(refs[0]).ids1, listechaine{rock});
  exportation.treeco1 = exportation.treeco2 = nullptr;
  db_ferme(gg, kDbCorresp);
}

TEST(TexteScore, SixSignificantDigitsAndExponentForm) {
  const std::pair<double, const char*> cas[] = {{2.5, "2.5"},       {0.125, "0.125"},  {1.0 / 3.0, "0.333333"},
                                                {1e6, "1e+06"},     {1234567.0, "1.23457e+06"},
                                                {0.00001, "1e-05"}, {0.0001, "0.0001"}, {-1.0, "-1"},
                                                {100.0, "100"}};
  for (auto [v, t] : cas) EXPECT_EQ(texteScore(v), t) << v;
}

TEST(NotationListe, QuotesAndEscapes) {
  EXPECT_EQ(notationListe({}), "[]");
  EXPECT_EQ(notationListe({"a b", "c"}), "[\"a b\",\"c\"]");
  EXPECT_EQ(notationListe({"q\"b\\s\nl\rr"}), "[\"q\\\"b\\\\s\\nl\\rr\"]");
}

}  // namespace
}  // namespace brivel

namespace brivel {
namespace {

// A run with a correspondence format writes its export even though no run
// extracts correspondences yet: every link lists none.
TEST(CorrespRun, TheSampleInTxtCorrListsNoCorrespondence) {
  test::ScratchDir dir;
  for (const char* f : {"lighthouse.en.txt", "lighthouse.fr.txt"})
    std::filesystem::copy_file(test::sourceDir() / "samples" / f, f);
  const test::RunResult r =
      test::runBrivel({"lighthouse.en.txt", "lighthouse.fr.txt", "-export_format", "txt_corr"});
  EXPECT_EQ(r.status, 0) << r.out;
  const std::string s = test::lireFichier("lighthouse.en-fr.txt_corr");
  EXPECT_TRUE(s.starts_with("Concordance extraite automatiquement par BRIVEL\r\n")) << s;
  EXPECT_GT(std::count(s.begin(), s.end(), '['), 20);
  EXPECT_NE(s.find("\r\n[]\r\n\r\n"), std::string::npos);
  EXPECT_NE(test::lireFichier("brivel.log").find("_corresp.dat n'existe pas !"), std::string::npos);
}

}  // namespace
}  // namespace brivel
