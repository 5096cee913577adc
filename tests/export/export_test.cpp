// The alignment export: every format against its golden file, well-formed
// and valid XML, escaping, ISO-Latin-1 conversion, the walk over the links
// and the failures that make an export incomplete.

#include <gtest/gtest.h>

#include "driver/brivel.h"
#include "driver/options.h"
#include "export/ecriture.h"
#include "export_fixture.h"
#include "foundation/unicode.h"

namespace brivel {
namespace {

namespace fs = std::filesystem;
using test::commande;
using test::ecrireFichier;
using test::ExportTest;
using test::finsCRLF;
using test::lireFichier;
using test::xmllintPresent;

std::size_t compte(const std::string& s, const std::string& motif) {
  std::size_t n = 0;
  for (auto p = s.find(motif); p != std::string::npos; p = s.find(motif, p + motif.size())) ++n;
  return n;
}

// Compares with the committed golden file; a differing file is left in the
// build tree for review.
void golden(const std::string& nom, const std::string& contenu) {
  const fs::path attendu = test::sourceDir() / "tests/export/golden" / nom;
  if (lireFichier(attendu) == contenu && fs::exists(attendu)) return;
  const fs::path dossier = test::binaryDir() / "export-golden-actual";
  fs::create_directories(dossier);
  ecrireFichier(dossier / nom, contenu);
  ADD_FAILURE() << nom << " differs from its golden file; written to " << (dossier / nom);
}

TEST_F(ExportTest, EachFormatWritesItsGoldenFile) {
  bitexte();
  alignement(liensPhare());
  struct Cas {
    const char* format;
    const char* codage;
    const char* fichier;
  };
  const Cas cas[] = {
      {"cesalign", "UTF-8", "phare.en-fr.cesalign"},     {"html", "UTF-8", "phare.en-fr.html"},
      {"tmx", "UTF-8", "phare.en-fr.tmx"},               {"full_tmx", "UTF-8", "phare.en-fr.full_tmx"},
      {"txt", "UTF-8", "phare.en-fr.txt"},               {"txt12", "UTF-8", "phare.en-fr.txt12"},
      {"cesalign", "ISO-Latin-1", "latin1.en-fr.cesalign"}, {"html", "ISO-Latin-1", "latin1.en-fr.html"},
      {"tmx", "ISO-Latin-1", "latin1.en-fr.tmx"},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.fichier);
    ecran.clear();
    const std::string s = exporter(c.fichier, c.format, c.codage);
    golden(c.fichier, s);
    EXPECT_TRUE(finsCRLF(s));
    EXPECT_EQ(ecran, std::string("Enregistrement de l'alignement dans ") + c.fichier + "\n");
    if (std::string(c.format) == "txt12") {
      const std::string base = std::string(c.fichier).substr(0, std::string(c.fichier).size() - 6);
      for (const char* l : {".en", ".fr"}) {
        const std::string cote = lireFichier(base + l + ".txt12");
        golden(base + l + ".txt12", cote);
        EXPECT_TRUE(finsCRLF(cote));
      }
    }
  }
}

TEST_F(ExportTest, XmlFormatsAreWellFormedTmxIsValidAndHtmlParses) {
  if (!xmllintPresent()) GTEST_SKIP() << "xmllint is not installed";
  bitexte();
  alignement(liensPhare());
  // The files name their DTD "tmx14.dtd": validated against it, beside them.
  fs::copy_file(test::sourceDir() / "tests/export/tmx14.dtd", "tmx14.dtd");
  for (const char* codage : {"UTF-8", "ISO-Latin-1"}) {
    SCOPED_TRACE(codage);
    std::string err;
    for (const char* format : {"cesalign", "tmx", "full_tmx"}) {
      const std::string f = std::string("x.") + format;
      (void)exporter(f, format, codage);
      EXPECT_EQ(commande("xmllint --noout --nonet " + f, &err), 0) << format << ": " << err;
      EXPECT_EQ(err, "") << format;
      if (std::string(format) != "cesalign") {
        EXPECT_EQ(commande("xmllint --noout --valid " + f, &err), 0) << format << ": " << err;
        EXPECT_EQ(err, "") << format;
      }
    }
    (void)exporter("x.html", "html", codage);
    EXPECT_EQ(commande("xmllint --html --noout x.html", &err), 0) << err;
    EXPECT_EQ(err, "") << "the html parser complained";
  }
}

TEST_F(ExportTest, ValuesAreEscapedForTheirPlaceAndForbiddenCharactersDropped) {
  bitexte();
  // Ids as an xml input may give them, and a text holding control characters.
  {
    store::Store& s1 = segments(1);
    cellsegment a = s1.read<cellsegment>(refSegment(1, 1));
    a.id = "a&\"b<1>";
    a.tokens.push_back(Token{{"orth", "bell\x01\x0B"}, {"esp", " "}});
    s1.replace(refSegment(1, 1), a);
    store::Store& s2 = segments(2);
    cellsegment b = s2.read<cellsegment>(refSegment(2, 1));
    b.id = "x\"y&";
    s2.replace(refSegment(2, 1), b);
  }
  alignement(liensPhare());

  const std::string ces = exporter("e.cesalign", "cesalign");
  EXPECT_NE(ces.find("<link xtargets=\"a&amp;&quot;b&lt;1&gt; ; x&quot;y&amp;\" />"), std::string::npos) << ces;
  const std::string html = exporter("e.html", "html");
  EXPECT_NE(html.find("<span class=\"num\">[a&amp;&quot;b&lt;1&gt;]&nbsp;&nbsp;</span>"
                      "<span class=\"source\" id=\"s_a&amp;&quot;b&lt;1&gt;\">"),
            std::string::npos)
      << html;
  EXPECT_NE(html.find("id=\"t_x&quot;y&amp;\""), std::string::npos);
  EXPECT_NE(html.find("42 metres high &amp; has &quot;197&quot; steps &lt;exactly&gt;"), std::string::npos);
  const std::string tmx = exporter("e.full_tmx", "full_tmx");
  EXPECT_NE(tmx.find("<tu tuid=\"a&amp;&quot;b&lt;1&gt;;x&quot;y&amp;\" datatype=\"Text\">"), std::string::npos)
      << tmx;
  EXPECT_NE(tmx.find("<prop type=\"x-ids\">a&amp;&quot;b&lt;1&gt;</prop>"), std::string::npos);
  EXPECT_NE(tmx.find("<seg>The lighthouse stands on a rock. bell</seg>"), std::string::npos) << tmx;
  for (const std::string* s : {&ces, &html, &tmx}) {
    EXPECT_EQ(s->find('\x01'), std::string::npos);
    EXPECT_EQ(s->find('\x0B'), std::string::npos);
  }
  if (xmllintPresent()) {
    EXPECT_EQ(commande("xmllint --noout e.cesalign"), 0);
    EXPECT_EQ(commande("xmllint --noout e.full_tmx"), 0);
    std::string err;
    EXPECT_EQ(commande("xmllint --html --noout e.html", &err), 0);
    EXPECT_EQ(err, "");
  }
  // The text formats write the text as it is.
  const std::string txt = exporter("e.txt", "txt");
  EXPECT_NE(txt.find("42 metres high & has \"197\" steps <exactly>"), std::string::npos);
  EXPECT_NE(txt.find(" bell\x01\x0B\r\n"), std::string::npos);
}

TEST_F(ExportTest, Latin1ExportConvertsEverythingItWrites) {
  // A file name typed in UTF-8 and one from a Latin-1 system.
  g.session.removeAll("File1");
  g.session.removeAll("File2");
  g.session.append("File1", "phare-\xC3\xA9t\xC3\xA9.en.txt");
  g.session.append("File2", "phare-\xE9t\xE9.fr.txt");
  bitexte();
  alignement(liensPhare());
  const std::string html = exporter("l.html", "html", "ISO-Latin-1");
  EXPECT_NE(html.find("charset=iso-8859-1\"/>"), std::string::npos);
  EXPECT_NE(html.find("<b>Fichier source : phare-\xE9t\xE9.en.txt</b><br>"), std::string::npos);
  EXPECT_NE(html.find("<b>Fichier Cible : phare-\xE9t\xE9.fr.txt</b><br>"), std::string::npos);
  // The oe ligature Latin-1 lacks, kept as a reference.
  EXPECT_NE(html.find("Un &#x153;uf !"), std::string::npos) << html;
  // A plain text cannot keep it: no file, the character named.
  EXPECT_EQ(exporter("l.txt", "txt", "ISO-Latin-1", false), "");
  EXPECT_FALSE(std::filesystem::exists("l.txt"));
  EXPECT_NE(journal().find("1 caractere(s) que le codage ISO-Latin-1 ne represente pas, le premier U+0153"),
            std::string::npos)
      << journal();
  EXPECT_EQ(html.find('\xC3'), std::string::npos) << "UTF-8 left in a Latin-1 export";
  EXPECT_EQ(html.find('\xC2'), std::string::npos) << "UTF-8 left in a Latin-1 export";
  // The same names in a UTF-8 export are UTF-8.
  const std::string utf8 = exporter("u.html", "html");
  EXPECT_NE(utf8.find("<b>Fichier Cible : phare-\xC3\xA9t\xC3\xA9.fr.txt</b><br>"), std::string::npos);
}

TEST_F(ExportTest, Latin1TextExportConvertsWhatLatin1Holds) {
  std::string fr = test::kTexteFr;
  fr.replace(fr.find("\xC5\x93"), 2, "oe");
  bitexte(test::kTexteEn, fr);
  alignement(liensPhare());
  const std::string txt = exporter("l.txt", "txt", "ISO-Latin-1");
  EXPECT_NE(txt.find("L\xE9once"), std::string::npos);
  // The join mark of a 2-1 link.
  EXPECT_NE(txt.find("Its lamp is bright. \xA4 It can be seen from afar."), std::string::npos) << txt;
  EXPECT_NE(txt.find("\nUn oeuf !"), std::string::npos) << txt;
  EXPECT_EQ(txt.find('\xC3'), std::string::npos) << "UTF-8 left in a Latin-1 export";
}

TEST_F(ExportTest, SentinelsAloneGiveHeaderAndFooter) {
  bitexte();
  alignement({});
  EXPECT_EQ(exporter("vide.cesalign", "cesalign"),
            "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n\r\n<cesAlign type=\"sent\" version=\"1.6\">\r\n\r\n"
            "<cesHeader version=\"2.3\">\r\n\t<translations>\r\n\t\t<translation lang=\"en\" />\r\n"
            "\t\t<translation lang=\"fr\" />\r\n\t</translations>\r\n</cesHeader>\r\n\r\n<linkList>\r\n"
            "\t<linkGrp targType=\"s\">\r\n\t</linkGrp>\r\n</linkList>\r\n\r\n</cesAlign>\r\n");
  EXPECT_EQ(exporter("vide.txt", "txt"), "");
  const std::string tmx = exporter("vide.tmx", "tmx");
  EXPECT_EQ(tmx.substr(tmx.find("<body>")), "<body>\r\n</body>\r\n</tmx>\r\n");
}

TEST_F(ExportTest, WalkEndsAtTheLastLinkOrALinkThatIsItsOwnNext) {
  bitexte();
  std::vector<store::Ref> refs = alignement(liensPhare());
  store::Store& al = g.stores.get("dbalignement");
  // First link equal to the last: one link.
  ASSERT_TRUE(exporterAlignement(g, textes, exportation, "un.txt", "txt", "UTF-8", refs[1], refs[1]));
  EXPECT_EQ(lireFichier("un.txt"), "The lighthouse stands on a rock.\r\nLe phare se dresse sur un rocher.\r\n");
  // A link that is its own next ends the walk before the last link.
  cellal l = al.read<cellal>(refs[2]);
  l.next = refs[2];
  al.replace(refs[2], l);
  ASSERT_TRUE(exporterAlignement(g, textes, exportation, "deux.txt", "txt", "UTF-8", refs.front(), refs.back()));
  EXPECT_EQ(compte(lireFichier("deux.txt"), "\r\n"), 4u);
  // A chain that loops never ends the walk by itself: the export stops and fails.
  l.next = refs[1];
  al.replace(refs[2], l);
  EXPECT_FALSE(exporterAlignement(g, textes, exportation, "boucle.txt", "txt", "UTF-8", refs.front(), refs.back()));
  EXPECT_NE(journal().find("La chaine des liens de l'alignement ne se termine pas."), std::string::npos);
}

TEST_F(ExportTest, UnknownFormatWritesTheBannerAndFails) {
  bitexte();
  alignement(liensPhare());
  // A banner alone is no export: nothing is left under its name.
  EXPECT_EQ(exporter("x.HTML", "HTML", "UTF-8", false), "");
  EXPECT_FALSE(fs::exists("x.HTML"));
  EXPECT_NE(journal().find("Format d'export inconnu : HTML. Aucun lien n'est ecrit."), std::string::npos);
  EXPECT_NE(journal().find("L'export dans x.HTML est incomplet : aucun de ses fichiers n'est ecrit."),
            std::string::npos);
}

TEST_F(ExportTest, Txt12SideFilesAreNamedAfterTheExport) {
  bitexte();
  alignement(liensPhare());
  (void)exporter("corpus", "txt12");
  EXPECT_TRUE(fs::exists("corpus.en"));
  EXPECT_TRUE(fs::exists("corpus.fr"));
  fs::create_directories("dir.x");
  (void)exporter("dir.x/corpus", "txt12");  // a dot in a folder is no extension
  EXPECT_TRUE(fs::exists("dir.x/corpus.en"));
  // Two texts of one language still get two side files.
  g.session.removeAll("Suffixe2");
  g.session.append("Suffixe2", ".en");
  (void)exporter("m.en-en.txt12", "txt12");
  EXPECT_EQ(lireFichier("m.en-en.en1.txt12").substr(0, 5), "[s1]\t");
  EXPECT_TRUE(fs::exists("m.en-en.en2.txt12"));
}

TEST_F(ExportTest, TmxWritesUndForAnUnknownLanguage) {
  g.session.removeAll("Suffixe2");
  g.session.append("Suffixe2", ".");
  bitexte();
  alignement(liensPhare());
  const std::string tmx = exporter("und.tmx", "tmx");
  EXPECT_NE(tmx.find("srclang=\"en\""), std::string::npos);
  EXPECT_EQ(compte(tmx, "<tuv xml:lang=\"und\">"), 5u);
  EXPECT_EQ(compte(journal(), "Langue du texte 2 inconnue : le code \"und\" est ecrit dans l'export."), 1u);
  if (xmllintPresent()) {
    fs::copy_file(test::sourceDir() / "tests/export/tmx14.dtd", "tmx14.dtd");
    EXPECT_EQ(commande("xmllint --noout --valid und.tmx"), 0);
  }
}

TEST_F(ExportTest, RecordThatCannotBeReadIsLoggedAndTheWalkGoesOn) {
  bitexte();
  // Segment 2 of text 1 points to a record of another kind.
  store::Store& s1 = segments(1);
  const store::Ref intrus = s1.insertEnd("intrus", std::string("pas un segment"));
  ASSERT_TRUE(textes[0].treesegnum->erase(cleNumSegment(2), refSegment(1, 2)));
  textes[0].treesegnum->insert(cleNumSegment(2), intrus);
  // Segment 40 of text 1 does not exist: logged, left out, the record written.
  std::vector<test::Lien> liens = liensPhare();
  liens.push_back({{40}, {}});
  alignement(liens);
  // The walk tells every link it could not write; an export short of one
  // is not written.
  (void)exporter("r.txt", "txt", "UTF-8", false);
  EXPECT_FALSE(fs::exists("r.txt"));
  const std::string j = journal();
  EXPECT_NE(j.find("Le lien 3 [2] / [2,3] n'a pas pu etre ecrit dans r.txt : "), std::string::npos) << j;
  EXPECT_NE(j.find("1 lien(s) n'ont pas pu etre ecrits dans r.txt."), std::string::npos);
  EXPECT_NE(j.find("La cle 00000040 n'a pas ete trouvee. Le format du fichier comporte des incoherences."),
            std::string::npos);
  EXPECT_NE(j.find("L'export dans r.txt est incomplet : aucun de ses fichiers n'est ecrit."), std::string::npos);
}

TEST_F(ExportTest, ExportThatCannotBeCreatedOrWrittenFails) {
  bitexte();
  alignement(liensPhare());
  EXPECT_FALSE(exporterAlignement(g, textes, exportation, "absent/x.txt", "txt", "UTF-8", store::Ref{}, store::Ref{}));
  EXPECT_NE(journal().find("Impossible de creer le fichier d'export absent/x.txt"), std::string::npos);
  EXPECT_FALSE(exporterAlignement(g, textes, exportation, "absent/x.txt12", "txt12", "UTF-8", store::Ref{}, store::Ref{}));
  EXPECT_NE(journal().find("Impossible de creer le fichier absent/x.en.txt12"), std::string::npos);
  EXPECT_FALSE(g.io.isOpen(kSymboleTexte1));
  if (fs::exists("/dev/full")) {
    store::Store& al = g.stores.get("dbalignement");
    EXPECT_FALSE(exporterAlignement(g, textes, exportation, "/dev/full", "txt", "UTF-8", al.read<store::Ref>(*al.first("Debut")),
                                    al.read<store::Ref>(*al.first("Fin"))));
    EXPECT_NE(journal().find("Le fichier d'export /dev/full n'a pas pu etre ecrit completement."), std::string::npos);
  }
  // An encoding the export cannot write: no file.
  EXPECT_EQ(exporter("u16.html", "html", "UTF-16", false), "");
  EXPECT_FALSE(fs::exists("u16.html"));
  EXPECT_NE(journal().find("L'en-tete de u16.html n'a pas pu etre ecrit (format html, codage UTF-16)."),
            std::string::npos);
}

// The end of a run: the exit status follows the export.
TEST_F(ExportTest, RunExitsOneWhenTheExportFails) {
  bitexte();
  {
    // The alignment store as the engine leaves it: a file under the prefix.
    alignement(liensPhare());
    g.stores.copy("dbalignement", *g.path + "_Alignement.dat", store::Place::in_file);
    db_ferme(g, "dbalignement");
  }
  Reglages r;
  r.exportFormat = "cesalign";
  r.exportEncoding = "UTF-8";
  r.exportFile = "absent/phare.en-fr.cesalign";
  EXPECT_EQ(exporterResultat(g, r), kExitFailed);
  db_ferme(g, "dbalignement");
  openLog(g, "second.log");
  r.exportFile = "phare.en-fr.cesalign";
  EXPECT_EQ(exporterResultat(g, r), kExitExported);
  EXPECT_EQ(compte(lireFichier("phare.en-fr.cesalign"), "<link xtargets="), 5u);
}

}  // namespace
}  // namespace brivel
