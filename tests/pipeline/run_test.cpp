// Runs of the binary through the pipeline: its log lines, the anchor source
// chosen by the options, the saved document stores and paired patterns.

#include <gtest/gtest.h>

#include <algorithm>

#include "driver/brivel.h"
#include "pipeline_fixture.h"
#include "support/log.h"

namespace brivel::test {
namespace {

namespace fs = std::filesystem;

// Runs the brivel binary on files in a scratch folder and judges it from outside: exit status,
// standard error, brivel.log, the work files under ./temp and the export. Each test creates its
// ScratchDir first and then uses relative names for the inputs it puts there. Many tests pass the
// result to verifierIssue, which accepts either an export or a failure with one error line counted
// by lignesDe, and then read the log to see what the run did. Because prefixeDuRun expects a
// single run in ./temp, tests that repeat a run delete that folder in between.
std::size_t lignesDe(const std::string& s) { return static_cast<std::size_t>(std::count(s.begin(), s.end(), '\n')); }

// A run is a success only with its export; otherwise one line on standard error.
void verifierIssue(const RunSepare& r, const std::string& exportFile) {
  // Both outcomes pass, so a caller that needs a given stage to be reached must check the log or
  // the work files as well. Any third exit status fails the test.
  if (r.status == kExitExported) {
    EXPECT_TRUE(fs::exists(exportFile));
  } else {
    EXPECT_EQ(r.status, kExitFailed) << r.out << r.err;
    EXPECT_EQ(lignesDe(r.err), 1u) << r.err;
  }
}

TEST(PipelineRun, SampleLogsEachStepInOrder) {
  ScratchDir dir;
  fs::create_directories("samples");
  fs::copy_file(echantillon("en"), "samples/lighthouse.en.txt");
  fs::copy_file(echantillon("fr"), "samples/lighthouse.fr.txt");
  RunSepare r = lancer({"samples/lighthouse.en.txt", "samples/lighthouse.fr.txt", "-verbose", "yes"});
  // The export goes next to the first input, its name joining both languages: lighthouse.en.txt
  // and lighthouse.fr.txt give lighthouse.en-fr.cesalign.
  verifierIssue(r, "samples/lighthouse.en-fr.cesalign");
  // The alignment and reading titles carry bare file names, whereas the extraction lines keep the
  // path as given on the command line. The comparison is by whole lines, so the two forms are not
  // interchangeable.
  const std::vector<std::string> etapes = {
      "***************************************** Lancement de toutes les phases de l'alignement phrastique",
      "Alignement de lighthouse.en.txt et lighthouse.fr.txt",
      "Lecture de lighthouse.en.txt",
      "Extraction de samples/lighthouse.en.txt en format txt",
      "Lecture de lighthouse.fr.txt",
      "Extraction de samples/lighthouse.fr.txt en format txt",
      "*** Extraction des points d'ancrage",
      "Etapes 1-4 : Extraction des points d'ancrage (transfuges)",
      "Etape 5 : Extraction des points d'ancrage (cognats) - passee.",
      "Etape 6 : Calcul de l'alignement complet",
  };
  const std::string log = logText();
  EXPECT_TRUE(dansLOrdre(log, etapes));
  // The banner comes after two empty lines, the extraction title after two.
  EXPECT_NE(log.find("\n\n\n*****************************************"), std::string::npos);
  // Of the three line feeds, the first ends the line before and the other two are the empty lines;
  // the pair at the end leaves one empty line after the title.
  EXPECT_NE(log.find("\n\n\n*** Extraction des points d'ancrage\n\n"), std::string::npos);
  // -verbose yes shows them on the screen as well.
  EXPECT_TRUE(dansLOrdre(r.out, etapes));

  const std::string p = prefixeDuRun();
  for (const char* f : {"_Projet.prj", "_Stats.dat", "_Token.en.dat", "_Token.fr.dat", "_Segment.en.dat",
                        "_Segment.fr.dat", "_Journal.txt", "_Ancrage.dat"})
    EXPECT_TRUE(fs::exists(p + f)) << f;
  // No copies next to the inputs without -save_dat yes.
  EXPECT_FALSE(fs::exists("samples/lighthouse.tok.en.dat"));
}

TEST(PipelineRun, ADatAnchorFileBecomesTheAnchorStore) {
  ScratchDir dir;
  fs::copy_file(echantillon("en"), "l.en.txt");
  fs::copy_file(echantillon("fr"), "l.fr.txt");
  // The anchor store of a first run serves as the anchor file of the next.
  (void)lancer({"l.en.txt", "l.fr.txt"});
  // Copied out before ./temp is removed, which in turn leaves the second run as the only one that
  // prefixeDuRun can find.
  fs::copy_file(prefixeDuRun() + "_Ancrage.dat", "anchors.dat");
  fs::remove_all("temp");
  const std::string fichier = lire("anchors.dat");
  // `lire` returns an empty text for a file it cannot open, so without this check the comparison
  // below could hold between two empty strings.
  ASSERT_FALSE(fichier.empty());

  RunSepare r = lancer({"l.en.txt", "l.fr.txt", "-anchor_points_format", "dat", "-anchor_points_file", "anchors.dat"});
  verifierIssue(r, "l.en-fr.cesalign");
  // The anchor store must still equal the given file byte for byte when the run is over, so later
  // steps may not write to it either.
  EXPECT_EQ(lire(prefixeDuRun() + "_Ancrage.dat"), fichier);
  const std::string log = logText();
  EXPECT_TRUE(dansLOrdre(log, {"*** Extraction des points d'ancrage", "Chargement du fichier de points d'ancrage",
                               "Etape 6 : Calcul de l'alignement complet"}));
  EXPECT_EQ(log.find("Etapes 1-4"), std::string::npos) << log;  // no extraction follows
}

// An anchor format other than dat and ces is refused with the command line,
// before anything is read or written.
TEST(PipelineRun, AnUnknownAnchorFormatIsRefusedBeforeTheRun) {
  ScratchDir dir;
  fs::copy_file(echantillon("en"), "l.en.txt");
  fs::copy_file(echantillon("fr"), "l.fr.txt");
  // The anchor file exists, so the refusal can only concern the format.
  ecrire("anchors.dat", "x");
  // "DAT" shows that case matters, and the empty format is refused like an unknown word, not taken
  // as absent.
  for (const char* format : {"DAT", "tmx", ""}) {
    RunSepare r = lancer({"l.en.txt", "l.fr.txt", "-anchor_points_format", format, "-anchor_points_file", "anchors.dat"});
    EXPECT_EQ(r.status, kExitUsage) << format;
    // The whole of standard error is compared. With the empty format the message has two spaces in
    // a row before "is not".
    EXPECT_EQ(r.err, "brivel: -anchor_points_format " + std::string(format) + " is not one of dat|ces\n");
    EXPECT_FALSE(fs::exists("temp"));
    EXPECT_FALSE(fs::exists("brivel.log"));
    EXPECT_FALSE(fs::exists("l.en-fr.cesalign"));
  }
}

TEST(PipelineRun, ACesAnchorFileIsImported) {
  ScratchDir dir;
  fs::copy_file(echantillon("en"), "l.en.txt");
  fs::copy_file(echantillon("fr"), "l.fr.txt");
  // A single link pairs sentence s1 of the first text with s1 of the second, enough for the import
  // to have something to read.
  ecrire("anchors.en-fr.ces",
         "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<cesAlign version=\"1.0\">\n<linkList>\n"
         "<linkGrp targType=\"s\">\n<link xtargets=\"s1 ; s1\"/>\n</linkGrp>\n</linkList>\n</cesAlign>\n");
  RunSepare r = lancer({"l.en.txt", "l.fr.txt", "-anchor_points_format", "ces", "-anchor_points_file",
                        "anchors.en-fr.ces"});
  verifierIssue(r, "l.en-fr.cesalign");
  const std::string log = logText();
  EXPECT_TRUE(dansLOrdre(log, {"*** Extraction des points d'ancrage", "Importation du fichier de points d'ancrage"}));
  // The "Chargement" line belongs to the dat format; its absence shows that the file was imported
  // and not taken as a ready store.
  EXPECT_EQ(log.find("Chargement du fichier de points d'ancrage"), std::string::npos) << log;
}

// Without an anchor file the format plays no part: the anchors are extracted.
TEST(PipelineRun, AFormatWithoutAnAnchorFileExtracts) {
  ScratchDir dir;
  fs::copy_file(echantillon("en"), "l.en.txt");
  fs::copy_file(echantillon("fr"), "l.fr.txt");
  RunSepare r = lancer({"l.en.txt", "l.fr.txt", "-anchor_points_format", "dat"});
  verifierIssue(r, "l.en-fr.cesalign");
  // Neither the loading nor the import title is expected here: the format given on the command
  // line does not change the source of the anchors.
  EXPECT_NE(logText().find("Etapes 1-4 : Extraction des points d'ancrage (transfuges)"), std::string::npos);
  EXPECT_TRUE(fs::exists(prefixeDuRun() + "_Ancrage.dat"));
}

TEST(PipelineRun, SaveDatKeepsCopiesNextToEachInput) {
  ScratchDir dir;
  fs::create_directories("corpus/en");
  fs::create_directories("corpus/fr");
  fs::copy_file(echantillon("en"), "corpus/en/lighthouse.en.txt");
  fs::copy_file(echantillon("fr"), "corpus/fr/lighthouse.fr.txt");
  RunSepare r = lancer({"corpus/en/lighthouse.en.txt", "corpus/fr/lighthouse.fr.txt", "-save_dat", "yes"});
  verifierIssue(r, "corpus/en/lighthouse.en-fr.cesalign");
  const std::string p = prefixeDuRun();
  // Pairs each copy with its work store. The copy's name takes "tok" or "seg" before the language:
  // lighthouse.en.txt gives lighthouse.tok.en.dat.
  struct Copie {
    const char* copie;
    const char* store;
  } copies[] = {
      {"corpus/en/lighthouse.tok.en.dat", "_Token.en.dat"},
      {"corpus/fr/lighthouse.tok.fr.dat", "_Token.fr.dat"},
      {"corpus/en/lighthouse.seg.en.dat", "_Segment.en.dat"},
      {"corpus/fr/lighthouse.seg.fr.dat", "_Segment.fr.dat"},
  };
  for (const Copie& c : copies) {
    ASSERT_TRUE(fs::exists(c.copie)) << c.copie;
    EXPECT_EQ(lire(c.copie), lire(p + c.store)) << c.copie;
  }

  // The saved pair read back as input: its segment store and its own token
  // store are the ones opened, and nothing is copied again.
  fs::remove_all("temp");
  // Kept to show at the end that the second run, which takes this store as input, leaves its bytes
  // alone.
  const std::string avant = lire("corpus/en/lighthouse.seg.en.dat");
  // Only the segment store is named on the command line; the token store saved beside it has to be
  // found from that name. Text 2 is still read as plain text.
  r = lancer({"corpus/en/lighthouse.seg.en.dat", "corpus/fr/lighthouse.fr.txt", "-format1", "dat", "-save_dat",
              "yes", "-export_file", "out.cesalign"});
  verifierIssue(r, "out.cesalign");
  const std::string log = logText();
  // The three figures are those of the English sample, so a change to that text means new figures
  // here.
  EXPECT_TRUE(dansLOrdre(log, {"lighthouse.seg.en.dat : 46 phrases, 769 occurrences, 366 tokens.",
                               "*** Extraction des points d'ancrage"}))
      << log;
  // The name a second copy would get if "seg" were inserted again into lighthouse.seg.en.dat.
  EXPECT_FALSE(fs::exists("corpus/en/lighthouse.seg.seg.en.dat"));
  // An input store is only read.
  EXPECT_EQ(lire("corpus/en/lighthouse.seg.en.dat"), avant);
}

TEST(PipelineRun, PatternsPairFilesByName) {
  ScratchDir dir;
  const std::string texte = "The first sentence is here. The second one follows it.\n";
  for (const char* f : {"dir/b.en.txt", "dir/a.en.txt", "dir/c.en.txt", "dir/b.fr.txt", "dir/d.fr.txt",
                        "dir/a.fr.txt"})
    ecrire(f, texte);
  // Two pairs remain, a and b: c has no French partner and d no English one, so neither is read.
  // The files were written with b first, yet the log must list a before b.
  RunSepare r = lancer({"dir/*.en.txt", "dir/*.fr.txt", "-export_file", "out.cesalign"});
  verifierIssue(r, "out.cesalign");
  EXPECT_TRUE(dansLOrdre(logText(), {"Alignement de *.en.txt et *.fr.txt",
                                              "Extraction de dir/a.en.txt dir/b.en.txt en format txt",
                                              "Extraction de dir/a.fr.txt dir/b.fr.txt en format txt"}));
}

TEST(PipelineRun, RefusedParametersGiveOneLineOnStandardError) {
  ScratchDir dir;
  fs::copy_file(echantillon("en"), "l.en.txt");
  fs::copy_file(echantillon("fr"), "l.fr.txt");
  ecrire("p.dat", "not a parameter store");
  RunSepare r = lancer({"l.en.txt", "l.fr.txt", "-paramfile", "p.dat"});
  // Checked directly and not through verifierIssue, which would also accept an export.
  EXPECT_EQ(r.status, kExitFailed);
  EXPECT_EQ(lignesDe(r.err), 1u) << r.err;
  EXPECT_NE(r.err.find("p.dat"), std::string::npos) << r.err;
  // The run stops before the anchors, so bad parameters cannot reach the alignment.
  EXPECT_EQ(logText().find("*** Extraction des points d'ancrage"), std::string::npos);
}

}  // namespace
}  // namespace brivel::test
