// The pipeline run in-process: session values, the work stores of both texts
// opened with their handles and counts, the journal, the anchor source, and
// where it stops.

#include <gtest/gtest.h>

#include <algorithm>

#include "align/distance.h"
#include "anchors/ancrages.h"
#include "config/session.h"
#include "config/stats.h"
#include "document/stores.h"
#include "driver/pipeline.h"
#include "driver/setup.h"
#include "driver/travail.h"
#include "foundation/log.h"
#include "foundation/wrappers.h"
#include "pipeline_fixture.h"
#include "support/log.h"

namespace brivel::test {
namespace {

namespace fs = std::filesystem;

// The count matters: AnXmlParameterListOfAnotherLengthStopsBeforeReading passes the same list
// without its last entry and the run stops before reading. The first test finds "s", "0" and "w"
// again in the session as BaliseS, SegmentationInterne and BaliseTok.
const std::vector<std::string> kXml = {"", "s", "", "0", "w"};

// The settings of a run on two UTF-8 text files.
Reglages reglages(const std::string& f1, const std::string& f2, const std::string& param,
                  const std::string& anchorFile = "", const std::string& anchorFormat = "",
                  const std::string& saveDat = "no", const std::vector<std::string>& xml = kXml) {
  // Both texts share one format and one encoding, so a test can vary only the names, the parameter
  // file, the anchors, saveDat and the XML list.
  Reglages r;
  r.file1 = f1;
  r.file2 = f2;
  r.paramFile = param;
  r.format1 = r.format2 = "txt";
  r.encoding1 = r.encoding2 = "UTF-8";
  r.encoding1Donne = r.encoding2Donne = true;
  r.listeXml = xml;
  r.anchorPointsFile = anchorFile;
  r.anchorPointsFormat = anchorFormat;
  r.saveDat = saveDat;
  return r;
}

// Holds one run in memory, inside its own scratch directory, and leaves its stores open after the
// pipeline returns, so that a test can look at handles and counts that a finished process would no
// longer show.
class PipelineTest : public ::testing::Test {
 protected:
  // The order counts: the log opens first, so that the later steps can write to it, and the
  // session exists before one of its values is replaced. A fatal failure here skips the test body,
  // but TearDown still runs.
  void SetUp() override {
    openLog(g);
    g.io.captureScreen(&ecran);
    ASSERT_TRUE(chargerdefault(g));
    creerPrefixeEtSession(g);
    replaceSession(g, "RepertoireBrivel", binaryDir().string() + "/");
    ASSERT_TRUE(creerRepNormale(g));
  }
  // Runs also after tests that have closed or emptied the run themselves. That relies on a second
  // close changing nothing, which OpensBothTextsForTheLaterStages checks.
  void TearDown() override {
    fermerFichiersEtVariables(g);
    closeLog(g);
  }

  // Works on the fixture's own run, so the session, stores and log stay there for the assertions.
  // The parameter file is always the default one; a test that needs another calls
  // alignerDirectement itself.
  IssuePipeline aligner(const std::string& f1, const std::string& f2, const std::string& anchorFile = "",
                        const std::string& anchorFormat = "", const std::string& saveDat = "no",
                        const std::vector<std::string>& xml = kXml) {
    return alignerDirectement(g, reglages(f1, f2, paramDefaut().string(), anchorFile, anchorFormat, saveDat, xml));
  }

  // The text of the log behind kLogSymbol, not of the _Journal.txt file behind kJournalSymbol. The
  // flush comes first because logText reads what has been written out, and lines still in the
  // buffer would be missing.
  std::string journal() {
    g.io.flush(kLogSymbol);
    return logText();
  }
  // The run's path prefix is dereferenced unchecked, so this needs the prefix made in SetUp. After
  // viderSession the path is empty and this must not be called.
  std::string run(std::string_view nom) { return *g.path + std::string(nom); }

  // The count chain of an open store, and its records between the sentinels.
  std::uint32_t nbSegDe(std::string_view sel) {
    // Needs the store open under this selector and its count chain present, since the result of
    // first() is dereferenced at once.
    store::Store& s = g.stores.get(sel);
    return s.read<std::uint32_t>(*s.first(kChaineNbSeg));
  }
  // Counts the records themselves, independently of the stored counter: two segments make a chain
  // of 4, and 4 - 2 gives 2. Both sentinels must be there, as the result is unsigned and a shorter
  // chain would give a huge number.
  std::size_t segmentsDe(std::string_view sel) { return g.stores.get(sel).chainSize("") - 2; }

  // Declared before the run, so the directory is made before it and removed after the run is
  // destroyed.
  ScratchDir dir;
  brivel::Run g;
  // Filled through the pointer given to captureScreen in SetUp; BothReadingsAreToldInTurn compares
  // it with the log.
  std::string ecran;
};

TEST_F(PipelineTest, OpensBothTextsForTheLaterStages) {
  // The subfolder separates two uses of the name: File1 and File2 in the session keep "corpus/",
  // while the log lines checked below give the file name alone.
  fs::create_directories("corpus");
  fs::copy_file(echantillon("fr"), "corpus/lighthouse.fr.txt");
  fs::copy_file(echantillon("en"), "corpus/lighthouse.en.txt");
  // The French text first: the suffixes come from the names, not the defaults.
  IssuePipeline issue = aligner("corpus/lighthouse.fr.txt", "corpus/lighthouse.en.txt");
  // The alignment itself may succeed or not here. A run that stops must only name the step, and
  // must not claim to have reported the error already.
  EXPECT_FALSE(issue.signale);
  if (!issue.aligne) {
    EXPECT_FALSE(issue.etape.empty());
  }

  const Session& s = g.session;
  EXPECT_EQ(s.value("Suffixe1"), ".fr");
  EXPECT_EQ(s.value("Suffixe2"), ".en");
  EXPECT_EQ(s.value("File1"), "corpus/lighthouse.fr.txt");
  EXPECT_EQ(s.value("File2"), "corpus/lighthouse.en.txt");
  EXPECT_EQ(s.value("Format1"), "txt");
  EXPECT_EQ(s.value("Codage2"), "UTF-8");
  EXPECT_EQ(s.value("BaliseS"), "s");
  EXPECT_EQ(s.value("SegmentationInterne"), "0");
  EXPECT_EQ(s.value("BaliseTok"), "w");
  EXPECT_EQ(s.value("BalisePreal"), "");
  EXPECT_EQ(s.value("Param"), paramDefaut().string());
  EXPECT_EQ(s.value("RepertoireDeTravail"), "./temp/");
  // One value only: the suffix found in the name takes the place of a default instead of being
  // added beside it.
  EXPECT_EQ(s.all("Suffixe1").size(), 1u);

  // The stores of each text under its suffix, open with their counts.
  for (const char* f : {"_Token.fr.dat", "_Token.en.dat", "_Segment.fr.dat", "_Segment.en.dat", "_Stats.dat"})
    EXPECT_TRUE(fs::exists(run(f))) << f;
  // Fatal, because the lines below dereference both counts.
  ASSERT_TRUE(g.textes[0].nbseg && g.textes[1].nbseg);
  // Each count in memory is compared with the store's own counter, then with the records actually
  // there, so a wrong counter cannot confirm itself. As the two texts differ in length, swapped
  // texts would show too.
  EXPECT_EQ(*g.textes[0].nbseg, nbSegDe("dbsegment1"));
  EXPECT_EQ(*g.textes[1].nbseg, nbSegDe("dbsegment2"));
  EXPECT_EQ(*g.textes[0].nbseg, segmentsDe("dbsegment1"));
  EXPECT_EQ(*g.textes[1].nbseg, segmentsDe("dbsegment2"));
  EXPECT_NE(*g.textes[0].nbseg, *g.textes[1].nbseg);  // the sample's texts differ in length
  // Selectors ending in 1 and 2 follow the order of the arguments, not the language: here 1 is
  // French and 2 is English.
  EXPECT_EQ(g.stores.get("dbsegment1").name(), run("_Segment.fr.dat"));
  EXPECT_EQ(g.stores.get("dbtoken2").name(), run("_Token.en.dat"));
  for (store::Index* h : {g.textes[0].treetokkey, g.textes[0].treetokcode, g.textes[0].treetokforme, g.textes[0].treesegnum, g.textes[0].treesegid,
                          g.textes[0].treesegpreal, g.textes[1].treetokkey, g.textes[1].treetokcode, g.textes[1].treetokforme, g.textes[1].treesegnum,
                          g.textes[1].treesegid, g.textes[1].treesegpreal})
    EXPECT_NE(h, nullptr);
  // Compares addresses: opening an index that is already open must give back the same object, the
  // one the run's handle points to.
  EXPECT_EQ(g.textes[0].treesegnum, &g.stores.get("dbsegment1").openIndex("index1"));
  EXPECT_EQ(g.textes[1].treetokcode, &g.stores.get("dbtoken2").openIndex("index2"));
  // The later stages only read the documents.
  EXPECT_TRUE(g.stores.get("dbsegment1").readOnly());
  // The statistics store, the journal and the loaded parameters also outlive the pipeline call;
  // closing them is left to the caller.
  EXPECT_TRUE(g.stores.isOpen(selStats));
  EXPECT_TRUE(g.io.isOpen(kJournalSymbol));
  EXPECT_TRUE(g.pt.has_value());

  EXPECT_TRUE(dansLOrdre(journal(), {"Alignement de lighthouse.fr.txt et lighthouse.en.txt",
                                     "Lecture de lighthouse.fr.txt", "Lecture de lighthouse.en.txt",
                                     "*** Extraction des points d'ancrage"}));

  // The handles point into the stores, so closing must clear them together with the counts, or
  // they would dangle.
  fermerFichiersEtVariables(g);
  EXPECT_FALSE(g.textes[0].nbseg || g.textes[1].nbseg || g.textes[0].treesegnum || g.textes[1].treetokforme);
  EXPECT_FALSE(g.stores.isOpen("dbsegment1") || g.stores.isOpen("dbtoken2") || g.stores.isOpen(selStats));
  EXPECT_FALSE(g.io.isOpen(kJournalSymbol));
  // Noted after the first close, so that the comparison shows the second one does not count a
  // store down twice.
  const auto ouverts = g.db_ouvertes;
  fermerFichiersEtVariables(g);  // a second close changes nothing
  EXPECT_EQ(g.db_ouvertes, ouverts);
}

TEST_F(PipelineTest, SessionResetEmptiesTheSessionTheAutomatonAndTheWorkStores) {
  fs::copy_file(echantillon("fr"), "lighthouse.fr.txt");
  fs::copy_file(echantillon("en"), "lighthouse.en.txt");
  (void)aligner("lighthouse.fr.txt", "lighthouse.en.txt");
  // Without open stores the reset would have nothing to close and the checks below would prove
  // little.
  ASSERT_TRUE(g.stores.isOpen("dbsegment1"));
  // Entries put in by hand make sure both transition lists hold something before the reset,
  // whatever the run left in them.
  g.lexique.transitcar.push_back({"a", 1, 2});
  g.lexique.transittok.push_back({{}, 1, 2});
  viderSession(g);
  EXPECT_TRUE(g.session.empty());
  EXPECT_FALSE(g.path);
  EXPECT_TRUE(g.lexique.transitcar.empty() && g.lexique.transittok.empty());
  EXPECT_FALSE(g.textes[0].nbseg || g.textes[0].treesegnum);
  EXPECT_FALSE(g.stores.isOpen("dbsession"));
}

TEST_F(PipelineTest, NumberedSuffixesWithoutALanguageAndForTwoTextsOfOneLanguage) {
  fs::copy_file(echantillon("en"), "a.txt");
  fs::copy_file(echantillon("fr"), "b.txt");
  (void)aligner("a.txt", "b.txt");
  EXPECT_EQ(g.session.value("Suffixe1"), "1");
  EXPECT_EQ(g.session.value("Suffixe2"), "2");
  EXPECT_TRUE(fs::exists(run("_Token1.dat")));
  EXPECT_TRUE(fs::exists(run("_Segment2.dat")));
  EXPECT_EQ(g.stores.get("dbsegment2").name(), run("_Segment2.dat"));
}

// Two texts of one language would share their stores, text 2 replacing text 1.
TEST_F(PipelineTest, TwoTextsOfOneLanguageKeepTheirOwnStores) {
  // Text 1 keeps ".en"; only text 2 falls back to its number.
  fs::copy_file(echantillon("en"), "long.en.txt");
  ecrire("short.en.txt", "One sentence here. And a second one.\n");
  (void)aligner("long.en.txt", "short.en.txt");
  EXPECT_EQ(g.session.value("Suffixe1"), ".en");
  EXPECT_EQ(g.session.value("Suffixe2"), "2");
  ASSERT_TRUE(g.textes[0].nbseg && g.textes[1].nbseg);
  // The short text has exactly two sentences. Text 1 must count more than that, which would fail
  // if text 2 had overwritten its store.
  EXPECT_EQ(*g.textes[1].nbseg, 2u);
  EXPECT_GT(*g.textes[0].nbseg, 2u);
  EXPECT_EQ(g.stores.get("dbsegment1").name(), run("_Segment.en.dat"));
  EXPECT_EQ(g.stores.get("dbsegment2").name(), run("_Segment2.dat"));
}

TEST_F(PipelineTest, AnExistingJournalIsAppendedTo) {
  fs::copy_file(echantillon("en"), "x.en.txt");
  fs::copy_file(echantillon("fr"), "x.fr.txt");
  // The prefix is already known from SetUp, so the file can be in place before the pipeline opens
  // it.
  ecrire(run("_Journal.txt"), "before\n");
  (void)aligner("x.en.txt", "x.fr.txt");
  ASSERT_TRUE(g.io.isOpen(kJournalSymbol));
  g.io.writer(kJournalSymbol).line("after");
  g.io.flush(kJournalSymbol);
  // The exact comparison also shows that the alignment itself adds nothing to this file: only the
  // old line and the one written above are there.
  EXPECT_EQ(lire(run("_Journal.txt")), "before\nafter\n");
}

// Text 2 is good and is read at the same time, yet its reading must leave no trace in the log or
// on disk once text 1 turns out empty.
TEST_F(PipelineTest, ADocumentWithoutSegmentsStopsAfterItsReading) {
  ecrire("x.en.txt", "");
  fs::copy_file(echantillon("fr"), "x.fr.txt");
  IssuePipeline issue = aligner("x.en.txt", "x.fr.txt");
  EXPECT_FALSE(issue.aligne);
  EXPECT_FALSE(issue.signale);
  // The stop names the text at fault, so the caller can tell which of the two was empty.
  EXPECT_NE(issue.etape.find("x.en.txt"), std::string::npos) << issue.etape;
  std::string log = journal();
  EXPECT_NE(log.find("Fichier vide ou illisible !"), std::string::npos) << log;
  EXPECT_EQ(log.find("Lecture de x.fr.txt"), std::string::npos) << log;
  // Text 2, read beside text 1, leaves nothing either.
  EXPECT_EQ(log.find("_Segment.fr.dat"), std::string::npos) << log;
  for (const char* f : {"_Token.fr.dat", "_Segment.fr.dat", "_Ancrage.dat", "_Alignement.dat"})
    EXPECT_FALSE(fs::exists(run(f))) << f;
  EXPECT_FALSE(g.textes[0].nbseg.has_value());
}

// The mirror case: text 1 is good, so its log lines and its segment count stay, while text 2 adds
// its reading lines but no count.
TEST_F(PipelineTest, ASecondDocumentWithoutSegmentsStopsAfterBothReadings) {
  fs::copy_file(echantillon("en"), "x.en.txt");
  ecrire("x.fr.txt", "");
  IssuePipeline issue = aligner("x.en.txt", "x.fr.txt");
  EXPECT_FALSE(issue.aligne);
  EXPECT_NE(issue.etape.find("x.fr.txt"), std::string::npos) << issue.etape;
  const std::string log = journal();
  EXPECT_TRUE(dansLOrdre(log, {"Lecture de x.en.txt", "Extraction de x.en.txt en format txt",
                               "Lecture de x.fr.txt", "Extraction de x.fr.txt en format txt",
                               "Fichier vide ou illisible !"}));
  EXPECT_NE(log.find("_Segment.en.dat : "), std::string::npos) << log;
  // The store line of text 1 must come before text 2 is mentioned. The second position is known to
  // exist, because dansLOrdre has just found that line.
  EXPECT_LT(log.find("_Segment.en.dat : "), log.find("Lecture de x.fr.txt")) << log;
  EXPECT_EQ(log.find("_Segment.fr.dat : "), std::string::npos) << log;
  EXPECT_TRUE(g.stores.get(selStats).first("NbSeg.en"));
  EXPECT_FALSE(g.stores.get(selStats).first("NbSeg.fr"));
  EXPECT_FALSE(fs::exists(run("_Ancrage.dat")));
}

// The texts are read at once, but the log and a verbose screen tell of text
// 1's reading whole, then of text 2's, each line once.
TEST_F(PipelineTest, BothReadingsAreToldInTurn) {
  fs::copy_file(echantillon("en"), "x.en.txt");
  fs::copy_file(echantillon("fr"), "x.fr.txt");
  // Verbose mode is what lets the screen be held to the same list as the log.
  assertVerbose(g, "yes");
  ASSERT_TRUE(aligner("x.en.txt", "x.fr.txt").aligne);
  retractVerbose(g);
  const std::vector<std::string> attendues = {
      "Lecture de x.en.txt",  "Extraction de x.en.txt en format txt", "_Segment.en.dat : ",
      "Lecture de x.fr.txt",  "Extraction de x.fr.txt en format txt", "_Segment.fr.dat : "};
  // Gathers the expected beginnings in the order they appear, then compares the whole list. A line
  // told twice would make seven entries instead of six, and mixed readings would change the order.
  // Only beginnings are compared, since the segment lines go on after the colon.
  for (const std::string& texte : {journal(), ecran}) {
    std::vector<std::string> vues;
    for (const std::string& l : lignes(texte))
      for (const std::string& a : attendues)
        if (l.starts_with(a)) vues.push_back(a);
    EXPECT_EQ(vues, attendues) << texte;
  }
}

TEST_F(PipelineTest, AnXmlParameterListOfAnotherLengthStopsBeforeReading) {
  fs::copy_file(echantillon("en"), "x.en.txt");
  fs::copy_file(echantillon("fr"), "x.fr.txt");
  // Four entries instead of the five of kXml.
  IssuePipeline issue = aligner("x.en.txt", "x.fr.txt", "", "", "no", {"", "s", "", "0"});
  EXPECT_FALSE(issue.aligne);
  EXPECT_EQ(journal().find("Lecture de"), std::string::npos);
  EXPECT_FALSE(fs::exists(run("_Segment.en.dat")));
}

TEST_F(PipelineTest, IdenticalNamesAreRefused) {
  fs::copy_file(echantillon("en"), "x.en.txt");
  // The same file given twice is refused before the statistics store is created, so nothing is
  // left to clean up.
  IssuePipeline issue = aligner("x.en.txt", "x.en.txt");
  EXPECT_FALSE(issue.aligne);
  EXPECT_NE(journal().find("Les fichiers sources et cibles sont identiques. Operation annulee."),
            std::string::npos);
  EXPECT_FALSE(fs::exists(run("_Stats.dat")));
}

TEST_F(PipelineTest, LeftoverWorkFilesAreReplaced) {
  fs::copy_file(echantillon("en"), "x.en.txt");
  fs::copy_file(echantillon("fr"), "x.fr.txt");
  // Plain text, which is no store: a run that opened these files instead of replacing them could
  // not work with them.
  for (const char* f : {"_Token.en.dat", "_Segment.fr.dat", "_Ancrage.dat", "_PoidsCorresp.dat"})
    ecrire(run(f), "leftover");
  (void)aligner("x.en.txt", "x.fr.txt");
  EXPECT_FALSE(fs::exists(run("_PoidsCorresp.dat")));
  EXPECT_NE(lire(run("_Token.en.dat")), "leftover");
  EXPECT_NE(lire(run("_Segment.fr.dat")), "leftover");
  EXPECT_TRUE(g.stores.isOpen("dbsegment2"));
  // Conditional because the test does not require the run to get as far as the anchors; if the
  // file is there, it must be a new one.
  if (fs::exists(run("_Ancrage.dat"))) {
    EXPECT_NE(lire(run("_Ancrage.dat")), "leftover");
  }
}

// --- Opening the work stores on their own ---------------------------------------

class ChargementTest : public PipelineTest {
 protected:
  // A token store with its indexes and no count chains.
  std::string tokenSansComptes() {
    // A store system of its own, apart from the run's, closed before returning so that the run can
    // then open the file by name.
    store::StoreSystem ss;
    store::Store& s = ss.create("t", "bare_Token.dat", store::Place::in_file);
    (void)initialiserDbToken(s);
    ss.close("t");
    return "bare_Token.dat";
  }
};

// A full run first produces four good stores. Each case then spoils one argument of the loader, so
// the failure can only come from that one.
TEST_F(ChargementTest, FailsOnAMissingStoreOrCounter) {
  fs::copy_file(echantillon("en"), "x.en.txt");
  fs::copy_file(echantillon("fr"), "x.fr.txt");
  (void)aligner("x.en.txt", "x.fr.txt");
  const std::string tok1 = run("_Token.en.dat"), tok2 = run("_Token.fr.dat");
  const std::string seg1 = run("_Segment.en.dat"), seg2 = run("_Segment.fr.dat");
  const std::string param = paramDefaut().string();
  const std::string nu = tokenSansComptes();
  // An empty ligne means that no log line is checked for that case.
  struct Cas {
    const char* quoi;
    std::string tok1, tok2, seg1, seg2, param;
    IssueChargement issue;
    std::string ligne;
  } cas[] = {
      {"a missing store", tok1, "absent.dat", seg1, seg2, param, IssueChargement::echoue,
       "Un probleme est survenu lors de l'ouverture du fichier (fichier non trouve, endommage ou deja ouvert en "
       "ecriture) : absent.dat"},
      {"a token store without its counts", tok1, nu, seg1, seg2, param, IssueChargement::echoue,
       "Le compteur NbTok manque dans " + nu},
      {"a parameter file that is no store", tok1, tok2, seg1, seg2, "x.en.txt",
       IssueChargement::parametresRefuses, ""},
  };
  for (const Cas& c : cas) {
    // The stores are still open from the run or from the previous case, and the loader must start
    // from closed ones.
    fermerFichiersEtVariables(g);
    testing::internal::CaptureStderr();
    IssueChargement issue = chargerFichiersEtVariables(g, c.tok1, c.tok2, c.seg1, c.seg2, c.param, ".en", ".fr");
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(issue, c.issue) << c.quoi;
    if (!c.ligne.empty()) {
      // The added line end makes the file name the end of the line. The log grows from case to
      // case, but each expected line names a different file, so an earlier case cannot satisfy a
      // later one.
      EXPECT_NE(journal().find(c.ligne + "\n"), std::string::npos) << c.quoi;
    }
    // Only the parameter loader speaks to standard error, once.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), c.issue == IssueChargement::parametresRefuses ? 1 : 0)
        << c.quoi << ": " << err;
  }
  fermerFichiersEtVariables(g);
  // After three failed loads the good names must still load: a failure may not leave a store open
  // or a state that blocks the next attempt.
  EXPECT_EQ(chargerFichiersEtVariables(g, tok1, tok2, seg1, seg2, param, ".en", ".fr"), IssueChargement::charge);
  EXPECT_TRUE(g.stores.isOpen(selStats));
}

TEST_F(ChargementTest, RefusedParametersAreReportedOnceByThePipeline) {
  fs::copy_file(echantillon("en"), "x.en.txt");
  fs::copy_file(echantillon("fr"), "x.fr.txt");
  testing::internal::CaptureStderr();
  // Called directly because aligner always passes the default parameter file. Here a text file
  // stands in its place.
  IssuePipeline issue = alignerDirectement(g, reglages("x.en.txt", "x.fr.txt", "x.en.txt"));
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_FALSE(issue.aligne);
  // True tells the caller that the error has already been shown, so it need not print it again;
  // the single line counted below is that message.
  EXPECT_TRUE(issue.signale);
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  EXPECT_EQ(journal().find("*** Extraction des points d'ancrage"), std::string::npos);
}

// --- The run as named steps ---------------------------------------------------

TEST(SequenceDesEtapes, StepsOfARunInOrder) {
  EXPECT_EQ(etapesDuRun().noms(),
            (std::vector<std::string>{"preparation", "lecture texte 1", "lecture texte 2", "ouverture des stores",
                                      "ancrages", "table normale", "alignement", "export"}));
  std::vector<std::string> sansExport = etapesDuRun().noms();
  // The alignment sequence is the full one less its last step, the export, so a step added to one
  // must be added to the other.
  sansExport.pop_back();
  EXPECT_EQ(etapesAlignement().noms(), sansExport);
}

// A step that adds its name to the trace before it succeeds or fails, so a failing step is traced
// too. The name is copied but the trace is held by reference, and must outlive the step.
Etape etapeTrace(const std::string& nom, std::string& trace, bool reussit = true) {
  return Etape{nom, "g", [nom, &trace, reussit](brivel::Run&, const Reglages&) {
                 trace += nom;
                 return reussit ? reussite() : arret("the step " + nom + " failed");
               }};
}

TEST(SequenceDesEtapes, StepsInsertedReplacedAndRemovedByName) {
  std::string trace;
  Etapes e{etapeTrace("a", trace), etapeTrace("b", trace), etapeTrace("c", trace)};
  // From a b c, the three insertions give a x b c, then y a x b c, then y a x b c z. Nothing is
  // executed here; only the order of names is checked.
  EXPECT_TRUE(e.insererApres("a", etapeTrace("x", trace)));
  EXPECT_TRUE(e.insererAvant("a", etapeTrace("y", trace)));
  EXPECT_TRUE(e.insererApres("c", etapeTrace("z", trace)));
  EXPECT_EQ(e.noms(), (std::vector<std::string>{"y", "a", "x", "b", "c", "z"}));
  // Two readings replaced by one loader: the first takes its place, the second goes.
  EXPECT_TRUE(e.remplacer("a", etapeTrace("w", trace)));
  EXPECT_TRUE(e.retirer("x"));
  EXPECT_EQ(e.noms(), (std::vector<std::string>{"y", "w", "b", "c", "z"}));
  // Unknown names and names already taken change nothing.
  EXPECT_FALSE(e.insererApres("absent", etapeTrace("q", trace)));
  // Refused because "c" is already in the sequence: names stay unique, since steps are found by
  // name.
  EXPECT_FALSE(e.insererAvant("b", etapeTrace("c", trace)));
  EXPECT_FALSE(e.remplacer("b", etapeTrace("c", trace)));
  EXPECT_FALSE(e.retirer("absent"));
  EXPECT_EQ(e.noms(), (std::vector<std::string>{"y", "w", "b", "c", "z"}));
  EXPECT_TRUE(e.remplacer("b", etapeTrace("b", trace)));  // a step replaced under its own name
}

TEST(SequenceDesEtapes, StepsRunInOrderUntilTheFirstThatFails) {
  // A bare run without session or log is enough, as the traced steps ignore both of their
  // arguments.
  brivel::Run g;
  Reglages r;
  std::string trace;
  Etapes e{etapeTrace("a", trace), etapeTrace("b", trace, false), etapeTrace("c", trace)};
  const IssuePipeline issue = executerEtapes(g, r, e);
  EXPECT_FALSE(issue.aligne);
  EXPECT_EQ(issue.etape, "the step b failed");
  // The failing step is in the trace and "c" is not: execution stops right after the failure.
  EXPECT_EQ(trace, "ab");
  trace.clear();
  EXPECT_TRUE(executerEtapes(g, r, Etapes{etapeTrace("a", trace), etapeTrace("c", trace)}).aligne);
  EXPECT_EQ(trace, "ac");
}

// The place of the cognate pre-alignment: after the anchors, before the engine.
TEST_F(PipelineTest, AStepInsertedAfterTheAnchorsRunsBeforeTheEngine) {
  fs::copy_file(echantillon("en"), "lighthouse.en.txt");
  fs::copy_file(echantillon("fr"), "lighthouse.fr.txt");
  const Reglages r = reglages("lighthouse.en.txt", "lighthouse.fr.txt", paramDefaut().string());
  bool vu = false;
  Etapes etapes = etapesAlignement();
  // Captures by reference, so it must run while this test's locals live. The checks inside are
  // EXPECT, since ASSERT returns nothing and cannot be used in a function that returns a value.
  const Etape verifier{"apres les ancrages", "ancrage", [&](brivel::Run& run, const Reglages&) {
                         vu = true;
                         EXPECT_TRUE(fs::exists(*run.path + "_Ancrage.dat"));
                         EXPECT_FALSE(fs::exists(*run.path + "_Alignement.dat"));
                         return arret("stopped before the engine");
                       }};
  ASSERT_TRUE(etapes.insererApres(kEtapeAncrages, verifier));
  const IssuePipeline issue = executerEtapes(g, r, etapes);
  // Without this, a step that was never called would let the test pass with its inner checks
  // unexecuted.
  EXPECT_TRUE(vu);
  EXPECT_EQ(issue.etape, "stopped before the engine");
  EXPECT_FALSE(fs::exists(run("_Alignement.dat")));
  // The missing log line confirms that the engine never began, not merely that it left no file.
  EXPECT_EQ(journal().find("Etape 6 : Calcul de l'alignement complet"), std::string::npos);
}

}  // namespace
}  // namespace brivel::test
