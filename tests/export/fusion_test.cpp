// The merge of several cesAlign alignments into one file per language pair.

#include <gtest/gtest.h>

#include "export/fusion.h"
#include "export_fixture.h"
#include "support/log.h"

namespace brivel {
namespace {

namespace fs = std::filesystem;
using test::commande;
using test::ecrireFichier;
using test::lireFichier;
using test::xmllintPresent;

// Each test writes small cesAlign inputs under relative names, merges them and compares the
// xtargets of the files written, in order, so both the grouping and the sorting are checked.
class FusionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    openLog(g);
    g.io.captureScreen(&ecran);
  }
  void TearDown() override { closeLog(g); }
  std::string journal() {
    // Flushed first, so that log lines still buffered are in the text read back.
    g.io.flush(kLogSymbol);
    return test::logText();
  }
  // A cesAlign file declaring the languages, with one link per xtargets.
  static void ces(const std::string& nom, const listechaine& langues, const listechaine& liens) {
    // The XML comment holds a decoy link: no expected list contains "x ; y", so a reader that took
    // it for a real link would fail the tests.
    std::string s = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!-- merged <link xtargets=\"x ; y\" /> -->\n"
                    "<cesAlign type=\"sent\" version=\"1.6\">\n<cesHeader version=\"2.3\">\n\t<translations>\n";
    for (const auto& l : langues) s += "\t\t<translation lang=\"" + l + "\" />\n";
    s += "\t</translations>\n</cesHeader>\n<linkList>\n\t<linkGrp targType=\"s\">\n";
    // The ids are pasted in as they are, so a test must pass values already escaped for an
    // attribute.
    for (const auto& l : liens) s += "\t\t<link xtargets=\"" + l + "\" />\n";
    s += "\t</linkGrp>\n</linkList>\n</cesAlign>\n";
    ecrireFichier(nom, s);
  }
  // The xtargets of a written file, in order.
  static listechaine xtargets(const std::string& nom) {
    const std::string s = lireFichier(nom);
    listechaine v;
    const std::string debut = "<link xtargets=\"";
    for (auto p = s.find(debut); p != std::string::npos; p = s.find(debut, p + 1)) {
      const auto q = p + debut.size();
      // The value stops at the first double quote, which works because a quote inside an id is
      // written as &quot;. Entities are left undecoded.
      v.push_back(s.substr(q, s.find('"', q) - q));
    }
    return v;
  }
  // The two files share French s1, which ties en s1, fr s1 and de s4 into one group. French s2 has
  // no German counterpart.
  void exemple() {
    ces("a.en-fr.ces", {"en", "fr"}, {"s1;s1", "s2;s2"});
    ces("b.fr-de.ces", {"fr", "de"}, {"s1;s4"});
  }

  // Declared before g, so it is destroyed after it.
  test::ScratchDir scratch;
  EtatFondation g;
  std::string ecran;
};

TEST_F(FusionTest, EnglishFrenchAndFrenchGermanJoinThroughFrench) {
  exemple();
  ASSERT_TRUE(clotureTransitive(g, "a.en-fr.ces", "b.fr-de.ces", "corpus", "en-fr fr-de", 0)) << journal();
  EXPECT_EQ(xtargets("corpus.en-fr.ces"), (listechaine{"s1 ; s1", "s2 ; s2"}));
  // The group of s2 has no German id but still gets its link, with nothing after the separator.
  EXPECT_EQ(xtargets("corpus.fr-de.ces"), (listechaine{"s1 ; s4", "s2 ; "}));
  const std::string s = lireFichier("corpus.fr-de.ces");
  EXPECT_TRUE(test::finsCRLF(s));
  EXPECT_NE(s.find("<translation lang=\"fr\" />\r\n\t\t<translation lang=\"de\" />"), std::string::npos) << s;
  EXPECT_TRUE(s.ends_with("\t</linkGrp>\r\n</linkList>\r\n\r\n</cesAlign>\r\n"));
  if (xmllintPresent())
    for (const char* f : {"corpus.en-fr.ces", "corpus.fr-de.ces"}) {
      std::string err;
      EXPECT_EQ(commande(std::string("xmllint --noout --nonet ") + f, &err), 0) << err;
    }
  const std::string j = journal();
  // Keys carry their language, which keeps English s1 and French s1 apart although the ids are
  // equal.
  EXPECT_NE(j.find("Liste Cle : [\"en s1\",\"fr s1\"]\n"), std::string::npos) << j;
  EXPECT_NE(j.find("Liste Cle : [\"fr s1\",\"de s4\"]\n"), std::string::npos) << j;
  EXPECT_NE(j.find("Tri des resultats selon en\n"), std::string::npos);
  EXPECT_NE(j.find("Ecriture de corpus.fr-de.ces\n"), std::string::npos);
  EXPECT_NE(ecran.find("Creation de corpus.en-fr.ces terminee.\n"), std::string::npos);
}

TEST_F(FusionTest, SimplePointsOnlyKeepGroupsWithOneSegmentPerLanguage) {
  exemple();
  ces("c.en-fr.ces", {"en", "fr"}, {"s3;s3 s4", "s5;s5"});
  // The last argument, 1, asks for simple points only. The s2 and s5 groups drop out for want of a
  // German id, and s3 also has two French ones. The double blank between the pairs is accepted.
  ASSERT_TRUE(clotureTransitive2(g, {"a.en-fr.ces", "b.fr-de.ces", "c.en-fr.ces"}, "simple", "en-fr  fr-de", 1));
  // Three languages: only {en s1, fr s1, de s4} has one segment of each.
  EXPECT_EQ(xtargets("simple.en-fr.ces"), listechaine{"s1 ; s1"});
  EXPECT_EQ(xtargets("simple.fr-de.ces"), listechaine{"s1 ; s4"});
  ASSERT_TRUE(clotureTransitive(g, "a.en-fr.ces", "b.fr-de.ces", "simple2", "en-fr", 1));
  // Only en-fr is written, yet s2 is dropped: the German read from the second file counts as a
  // required language too.
  EXPECT_EQ(xtargets("simple2.en-fr.ces"), listechaine{"s1 ; s1"});
}

TEST_F(FusionTest, IdsInIncreasingOrderAndGroupsByTheirSortNumber) {
  // The repeated s2 is written once, and each side is sorted by number, so "s10 s9" becomes "s9
  // s10".
  ces("n.en-fr.ces", {"en", "fr"}, {"s10 s9 ; 21 13", "s2 s2 ; 5", " ; f7", "x1 s12 ; t;", ";f8"});
  // The second input does not exist: that is logged, and the merge still succeeds with the first.
  ASSERT_TRUE(clotureTransitive(g, "n.en-fr.ces", "absent.ces", "n", "en-fr", 0));
  // {fr f7} has no English id: number 0, first (and {fr f8}, whose side
  // stays French without a blank before it). "x1" reads as 1 after its
  // first letter, but the group's first English key is s12.
  EXPECT_EQ(xtargets("n.en-fr.ces"),
            (listechaine{" ; f7", " ; f8", "s2 ; 5", "s9 s10 ; 13 21", "x1 s12 ; t"}));
  EXPECT_NE(journal().find("Impossible d'ouvrir le fichier absent.ces"), std::string::npos);
}

TEST_F(FusionTest, LongIdsAreKeptWhole) {
  // The ids differ only in their last character, so cutting them short would join the two links
  // into one group.
  ces("l.en-fr.ces", {"en", "fr"},
      {"chapter-0001-para-1 ; chapitre-0001-para-1", "chapter-0001-para-2 ; chapitre-0001-para-2"});
  ASSERT_TRUE(clotureTransitive(g, "l.en-fr.ces", "l.en-fr.ces", "l", "en-fr", 0));
  EXPECT_EQ(xtargets("l.en-fr.ces"), (listechaine{"chapter-0001-para-1 ; chapitre-0001-para-1",
                                                  "chapter-0001-para-2 ; chapitre-0001-para-2"}));
}

TEST_F(FusionTest, ValuesAreDecodedThenEscapedAgain) {
  ces("e.en-fr.ces", {"en", "fr"}, {"a&amp;b ; c&quot;d"});
  ASSERT_TRUE(clotureTransitive(g, "e.en-fr.ces", "e.en-fr.ces", "e", "en-fr", 0));
  EXPECT_EQ(xtargets("e.en-fr.ces"), listechaine{"a&amp;b ; c&quot;d"});
}

TEST_F(FusionTest, PairsThatAreNoPlainCodesAreRefused) {
  exemple();
  // A refused pair makes the call return false, but the valid en-fr among them is still written.
  // Pairs become part of the file name: prefix p with "../en-fr" would give "p.../en-fr.ces".
  EXPECT_FALSE(clotureTransitive(g, "a.en-fr.ces", "b.fr-de.ces", "p", "../en-fr en/fr en-fr -fr", 0));
  EXPECT_TRUE(fs::exists("p.en-fr.ces"));
  EXPECT_FALSE(fs::exists("p.../en-fr.ces"));
  EXPECT_FALSE(fs::exists("en-fr.ces"));
  EXPECT_NE(journal().find("Paire de langues incorrecte : en/fr."), std::string::npos);
}

TEST_F(FusionTest, AFileWithTooFewLanguagesStopsWhereItGoesWrong) {
  // Only two languages are declared, so the third part of "s2 ; s2 ; s2" has none to belong to.
  // Reading stops there and s3 is never reached, yet the merge succeeds.
  ces("t.en-fr.ces", {"en", "fr"}, {"s1 ; s1", "", "s2 ; s2 ; s2", "s3 ; s3"});
  ASSERT_TRUE(clotureTransitive(g, "t.en-fr.ces", "t.en-fr.ces", "t", "en-fr", 0));
  // The link without ids is passed over; the one with three parts ends the file.
  EXPECT_EQ(xtargets("t.en-fr.ces"), listechaine{"s1 ; s1"});
  EXPECT_NE(journal().find("Pas assez de langues dans la liste.\n"), std::string::npos);
}

TEST_F(FusionTest, NoLanguageWritesNothing) {
  ces("z.ces", {}, {});
  // With no language declared there is nothing to group, and both entry points return false.
  EXPECT_FALSE(clotureTransitive(g, "z.ces", "z.ces", "z", "en-fr", 0));
  EXPECT_FALSE(clotureTransitive2(g, {"z.ces", "missing.ces"}, "z", "en-fr", 0));
  EXPECT_FALSE(fs::exists("z.en-fr.ces"));
}

TEST_F(FusionTest, ListOfFilesPutsNewLanguagesFirst) {
  exemple();
  // Languages [de, en, fr]: the groups follow their German ids.
  ces("c.en-de.ces", {"en", "de"}, {"s2 ; s1"});
  ASSERT_TRUE(clotureTransitive2(g, {"a.en-fr.ces", "b.fr-de.ces", "c.en-de.ces"}, "m", "en-de", 0));
  // German s1 belongs with en s2 and German s4 with en s1, so sorting on German puts s2 first;
  // sorting on English would reverse the two.
  EXPECT_EQ(xtargets("m.en-de.ces"), (listechaine{"s2 ; s1", "s1 ; s4"}));
  EXPECT_NE(journal().find("Tri des resultats selon de\n"), std::string::npos);
  EXPECT_NE(journal().find("Lecture de b.fr-de.ces\n"), std::string::npos);
}

TEST(IdSuperieur, NumbersThenNumbersAfterTheFirstCharacter) {
  struct Cas {
    const char* a;
    const char* b;
    bool superieur;
  };
  // Equal numbers are not superior (007 and 7), nor is either id when one has no number (x and
  // s1). The twenty-digit id exceeds a signed 64-bit integer and must still beat 9. For a5 and 12,
  // which are not both plain numbers, the first character of each is skipped: 5 is compared with
  // 2, hence true.
  const Cas cas[] = {{"s10", "s9", true}, {"s9", "s10", false}, {"21", "13", true},   {"13", "21", false},
                     {"007", "7", false}, {"x", "s1", false},   {"s1", "x", false},   {"s1", "s1", false},
                     {"t12345678901234567890", "t9", true},     {"a5", "12", true}};
  for (const Cas& c : cas) EXPECT_EQ(idSuperieur(c.a, c.b), c.superieur) << c.a << " " << c.b;
}

}  // namespace
}  // namespace brivel
