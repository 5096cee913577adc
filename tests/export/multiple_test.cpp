// Token-link export, and one alignment per input document.

#include <gtest/gtest.h>

#include "export_fixture.h"

namespace brivel {
namespace {

namespace fs = std::filesystem;
using test::commande;
using test::ExportTest;
using test::finsCRLF;
using test::lireFichier;
using test::xmllintPresent;

// Counts matches that do not overlap, because each search resumes just past the match before it:
// "aa" in "aaaa" gives 2. The motif must not be empty, since p would then never advance and the
// loop would not end.
std::size_t compte(const std::string& s, const std::string& motif) {
  std::size_t n = 0;
  for (auto p = s.find(motif); p != std::string::npos; p = s.find(motif, p + motif.size())) ++n;
  return n;
}

// --- Token links ------------------------------------------------------------------

class CorrespondancesTest : public ExportTest {
 protected:
  // A link store of word correspondences, as the import of "Co" links makes it.
  std::vector<store::Ref> liens(const std::vector<cellindco>& cs) {
    // The store is created directly here, so its name is added to db_ouvertes by hand. Each record
    // is inserted at the end under one shared key, so refs[i] is the i-th record of the chain and
    // refs.front() to refs.back() spans it whole.
    store::Store& s = g.stores.create("dbalignement", "_Co.dat", store::Place::in_ems);
    g.db_ouvertes.emplace_back("dbalignement");
    std::vector<store::Ref> refs;
    for (const auto& c : cs) refs.push_back(s.insertEnd("", c));
    return refs;
  }
};

TEST_F(CorrespondancesTest, EachRecordBecomesATokenLink) {
  // The three records cover several ids on one side, an empty side, and characters that XML
  // reserves. Their leading numbers (0.8, -1.0, 0.5) have no trace in the links expected below.
  const auto refs = liens({{0.8, {"t12"}, {"t40", "t41"}}, {-1.0, {}, {"t3"}}, {0.5, {"a&b"}, {"c\"d<"}}});
  ASSERT_TRUE(exporterCorrespondances(g, "co.ces", "cesalign", "UTF-8", refs.front(), refs.back())) << journal();
  const std::string s = lireFichier("co.ces");
  EXPECT_TRUE(finsCRLF(s));
  EXPECT_NE(s.find("<cesAlign type=\"tok\" version=\"1.6\">"), std::string::npos) << s;
  EXPECT_NE(s.find("<translation lang=\"en\" />\r\n\t\t<translation lang=\"fr\" />"), std::string::npos) << s;
  // Ids of one side are joined by a space and the two sides by " ; ". The separator stays when the
  // first side is empty, so " ; t3" still tells that t3 belongs to the second side. The pieces are
  // compared as one string, which also fixes the order of the links and of the closing tags.
  EXPECT_NE(s.find("<linkGrp targType=\"t\">\r\n"
                   "\t\t<link xtargets=\"t12 ; t40 t41\" />\r\n"
                   "\t\t<link xtargets=\" ; t3\" />\r\n"
                   "\t\t<link xtargets=\"a&amp;b ; c&quot;d&lt;\" />\r\n"
                   "\t</linkGrp>\r\n</linkList>\r\n\r\n</cesAlign>\r\n"),
            std::string::npos)
      << s;
  // The parser check runs just where xmllint is installed; the string checks above hold without
  // it. The --nonet option keeps xmllint from fetching a DTD over the network.
  if (xmllintPresent()) {
    std::string err;
    EXPECT_EQ(commande("xmllint --noout --nonet co.ces", &err), 0) << err;
  }
}

TEST_F(CorrespondancesTest, TheWalkStopsAtTheLastRecordOrTheEndOfTheChain) {
  const auto refs = liens({{1, {"a"}, {"b"}}, {1, {"c"}, {"d"}}, {1, {"e"}, {"f"}}});
  // Both ends of the range are included, so the same reference given twice exports exactly that
  // record.
  ASSERT_TRUE(exporterCorrespondances(g, "one.ces", "cesalign", "UTF-8", refs[1], refs[1]));
  EXPECT_EQ(compte(lireFichier("one.ces"), "<link "), 1u);
  EXPECT_NE(lireFichier("one.ces").find("\"c ; d\""), std::string::npos);
  // A last record that the walk never meets: the chain is written to its end.
  ASSERT_TRUE(exporterCorrespondances(g, "rest.ces", "cesalign", "UTF-8", refs[1], refs[0]));
  // The walk goes forward from refs[1] and refs[0] lies behind it, so the links of "c" and "e" are
  // written: 2, not 3.
  EXPECT_EQ(compte(lireFichier("rest.ces"), "<link "), 2u);
}

TEST_F(CorrespondancesTest, WhatCannotBeWrittenCreatesNoFile) {
  const auto refs = liens({{1, {"a"}, {"b"}}});
  // The format is refused before the output is opened, which is why no empty x.html is left
  // behind.
  EXPECT_FALSE(exporterCorrespondances(g, "x.html", "html", "UTF-8", refs[0], refs[0]));
  EXPECT_FALSE(fs::exists("x.html"));
  // Without a Suffixe2 entry in the session the export also gives up before it creates its file.
  // The entry is put back afterwards, so that the next case can fail for its encoding alone.
  g.session.removeAll("Suffixe2");
  EXPECT_FALSE(exporterCorrespondances(g, "y.ces", "cesalign", "UTF-8", refs[0], refs[0]));
  EXPECT_FALSE(fs::exists("y.ces"));
  g.session.append("Suffixe2", ".fr");
  // An encoding the header cannot use: the footer alone, and a failure.
  EXPECT_FALSE(exporterCorrespondances(g, "z.ces", "cesalign", "UTF-16", refs[0], refs[0]));
  EXPECT_EQ(compte(lireFichier("z.ces"), "<link "), 0u);
  // Here the file does stay on disk, so the journal message is what marks it as incomplete, along
  // with the false result.
  EXPECT_NE(journal().find("L'export dans z.ces est incomplet."), std::string::npos);
}

// --- One alignment per input document -----------------------------------------------

class MultipleTest : public ExportTest {
 protected:
  // Text 1 read from two files (three and two sentences), text 2 from one.
  void deuxFichiers() {
    // Segments are numbered on through the files of a text: the three sentences of the first file
    // are 1 to 3 and the two of the second are 4 and 5. The single file read by bitexte() also has
    // five segments, so liensPhare() fits both set-ups.
    texteFichiers(1,
                  {{"roman.en.txt",
                    "The lighthouse stands on a rock. It was built in 1867 by Reynaud. The tower is 42 metres "
                    "high.\n"},
                   {"notes.en.txt", "Its lamp is bright. It can be seen from afar.\n"}},
                  ".en");
    texte(2, test::kTexteFr, ".fr");
    alignement(liensPhare());
  }
  store::Index& index1() { return g.stores.get("dbalignement").openIndex("index1"); }
};

TEST_F(MultipleTest, TwoInputFilesGiveTwoExports) {
  deuxFichiers();
  const auto fichiers = nomDeFichiers(g, "dbsegment1");
  ASSERT_TRUE(fichiers);
  EXPECT_EQ(fichiers->noms, (listechaine{"roman.en.txt", "notes.en.txt"}));
  // There is one entry more than there are files: the first segment of each file, then the last
  // segment of the text, which is inclusive and not one past the end. A document therefore ends
  // one before the next start, except the last one. With {1, 3, 3, 4} the second file would run
  // from 3 to 2, so it is dropped.
  EXPECT_EQ(fichiers->premiers, (listeentier{1, 4, 5}));
  const auto docs = documentsDeTexte(*fichiers);
  EXPECT_EQ(docs, (std::vector<DocumentTexte>{{"roman.en.txt", 1, 3}, {"notes.en.txt", 4, 5}}));

  fs::create_directories("exports");
  // The result counts the documents exported. Each name is built from the input name: its
  // extension goes, ".en" becomes ".en-fr" and the format's extension is added, so "roman.en.txt"
  // becomes "roman.en-fr.ces". The folder is passed with its final slash.
  EXPECT_EQ(exporterAlignementMultiple(g, textes, exportation, "exports/", "cesalign", "UTF-8", index1(), ".en", ".en-fr", docs), 2u);
  const std::string roman = lireFichier("exports/roman.en-fr.ces");
  const std::string notes = lireFichier("exports/notes.en-fr.ces");
  // The links of each range, each file with its header and footer.
  EXPECT_EQ(compte(roman, "<link "), 3u) << roman;
  // Segments 4 and 5 sit in one 2-1 link, so two segments give a single link here.
  EXPECT_EQ(compte(notes, "<link "), 1u) << notes;
  for (const std::string* s : {&roman, &notes}) {
    EXPECT_TRUE(s->starts_with("<?xml version=\"1.0\" encoding=\"utf-8\"?>")) << *s;
    EXPECT_TRUE(s->ends_with("</cesAlign>\r\n")) << *s;
  }
  EXPECT_NE(ecran.find("Enregistrement de l'alignement dans exports/notes.en-fr.ces"), std::string::npos);

  // Other formats take the first three letters of theirs as extension.
  EXPECT_EQ(exporterAlignementMultiple(g, textes, exportation, "exports/", "txt12", "UTF-8", index1(), ".en", ".en-fr", docs), 2u);
  // "txt12" is cut to "txt". The two checks cover both shapes of name: the plain extension, and
  // one with ".en" set before it.
  EXPECT_TRUE(fs::exists("exports/roman.en-fr.txt"));
  EXPECT_TRUE(fs::exists("exports/notes.en-fr.en.txt"));
}

TEST_F(MultipleTest, ARangeWithoutLinksIsLoggedAndSkipped) {
  deuxFichiers();
  // The text stops at segment 5, so 40 to 60 finds nothing. The empty range comes first to show
  // that a miss does not stop the loop: the second document is still written and the result is 1.
  const std::vector<DocumentTexte> docs{{"ghost.en.txt", 40, 60}, {"one.en.txt", 2, 2}};
  EXPECT_EQ(exporterAlignementMultiple(g, textes, exportation, "", "cesalign", "UTF-8", index1(), ".en", ".en-fr", docs), 1u);
  EXPECT_NE(journal().find("Pas de point trouve pour ghost.en.txt"), std::string::npos);
  EXPECT_FALSE(fs::exists("ghost.en-fr.ces"));
  EXPECT_EQ(compte(lireFichier("one.en-fr.ces"), "<link "), 1u);
  // A format too short to give an extension: every document is a miss.
  EXPECT_EQ(exporterAlignementMultiple(g, textes, exportation, "", "tx", "UTF-8", index1(), ".en", ".en-fr", {{"one.en.txt", 1, 5}}), 0u);
  // Range 1 to 5 does hold links, so the miss comes from the format alone, yet it is logged with
  // the same message as an empty range.
  EXPECT_NE(journal().find("Pas de point trouve pour one.en.txt"), std::string::npos);
  // No replacement text in the name: the name is kept, less its extension.
  EXPECT_EQ(exporterAlignementMultiple(g, textes, exportation, "", "cesalign", "UTF-8", index1(), ".de", ".x", {{"v.en.txt", 1, 1}}), 1u);
  EXPECT_TRUE(fs::exists("v.en.ces"));
}

TEST_F(MultipleTest, FindsTheFirstAndLastLinkOfARange) {
  deuxFichiers();
  store::Store& s = g.stores.get("dbalignement");
  // The chain opens with the start sentinel, followed by the link of segment 1, so the third
  // record is the link of segment 2.
  const store::Ref l2 = *s.next(*s.next(*s.first("")));
  auto r = findrefsininterval(index1(), 2, 2);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->first, l2);
  EXPECT_EQ(r->second, l2);
  // 4 and 5 share the 2-1 link.
  r = findrefsininterval(index1(), 4, 5);
  ASSERT_TRUE(r);
  // A range covered by one link returns that link as both ends, and an export between them writes
  // it once.
  EXPECT_EQ(r->first, r->second);
  EXPECT_EQ(s.read<cellal>(r->first).segs1, (listeentier{4, 5}));
  // Past the end sentinel (segment 6).
  EXPECT_FALSE(findrefsininterval(index1(), 7, 20));
  // A reversed range is answered with no result rather than being swapped.
  EXPECT_FALSE(findrefsininterval(index1(), 3, 2));
  EXPECT_FALSE(findrefsininterval2(index1(), 9, 4000));
}

TEST_F(MultipleTest, OneFileTextAndStoresWithoutCount) {
  bitexte();
  alignement(liensPhare());
  const auto f = nomDeFichiers(g, "dbsegment1");
  ASSERT_TRUE(f);
  EXPECT_EQ(f->noms, listechaine{"phare.en.txt"});
  EXPECT_EQ(f->premiers, (listeentier{1, 5}));
  EXPECT_EQ(documentsDeTexte(*f), (std::vector<DocumentTexte>{{"phare.en.txt", 1, 5}}));
  // An open store that carries no file list and a store that is not open at all both give an empty
  // result, so a caller tests one condition for the two.
  EXPECT_FALSE(nomDeFichiers(g, "dbalignement"));
  EXPECT_FALSE(nomDeFichiers(g, "dbabsent"));
  // A file that held no segment gives no document.
  EXPECT_EQ(documentsDeTexte({{"a", "b", "c"}, {1, 3, 3, 4}}),
            (std::vector<DocumentTexte>{{"a", 1, 2}, {"c", 3, 4}}));
}

}  // namespace
}  // namespace brivel
