/*
 * Checks the wrappers that tie record stores and text files to a run. A wrapper completes a short
 * name with the run prefix g.path, opens the store or file under a selector, and enters that
 * selector in g.db_ouvertes or g.file_ouverts until it is closed. A store placed in_ems lives as
 * an image under its bare name until saveFromEMS writes it to the prefixed file. Expected failures
 * come back as false and leave the registries unchanged, and the tests compare the log text to see
 * which of them are reported. The last tests cover the questions put to the user and the fatal
 * error report, which ends by dropping g.path.
 */
#include "foundation/wrappers.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "foundation/log.h"
#include "support/log.h"
#include "support/scratch.h"

namespace brivel {
namespace {

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The text is no valid store, so opening the file takes the damaged-file path rather than the
// missing-file one.
void writeGarbage(const std::string& path) {
  std::ofstream(path, std::ios::binary) << "this is not a record store\n";
}

// A scratch folder with ./temp, the log open and the run prefix set.
struct RunFixture : ::testing::Test {
  // Declared first, so it is built before g and destroyed after it: the scratch folder outlives
  // whatever g still holds open.
  test::ScratchDir dir;
  EtatFondation g;
  std::string screen;
  void SetUp() override {
    g.io.captureScreen(&screen);
    openLog(g);
    ASSERT_TRUE(platform::makeDirectory("temp"));
    // Completed names are this prefix followed directly by the short name: "_Stats.dat" becomes
    // "./temp/1-2-3-4_Stats.dat".
    g.path = "./temp/1-2-3-4";
  }
  // Gives the whole log since the test began, so a later check in the same test sees the earlier
  // messages too.
  std::string log() { return test::logText(); }
};

TEST_F(RunFixture, DbFermeIsHarmlessTwiceOrUnregistered) {
  ASSERT_TRUE(cree(g, "_Chemin.dat", "dbchemin", Place::in_ems));
  EXPECT_EQ(g.db_ouvertes, std::vector<std::string>{"dbchemin"});
  db_ferme(g, "dbchemin");
  EXPECT_TRUE(g.db_ouvertes.empty());
  EXPECT_FALSE(g.stores.isOpen("dbchemin"));
  // Neither a second close nor a selector that was never opened throws or changes the list, so a
  // caller need not check first.
  db_ferme(g, "dbchemin");
  db_ferme(g, "dbnever");
  EXPECT_TRUE(g.db_ouvertes.empty());
}

TEST_F(RunFixture, CreeInMemoryFailsAndRegistersNothing) {
  // Place::in_memory is refused here, and the refusal must come without a half-made store or a
  // registry entry.
  EXPECT_FALSE(cree(g, "_X.dat", "dbx", Place::in_memory));
  EXPECT_TRUE(g.db_ouvertes.empty());
  EXPECT_FALSE(g.stores.isOpen("dbx"));
}

TEST_F(RunFixture, CreeInFileUsesThePrefix) {
  ASSERT_TRUE(cree(g, "_Stats.dat", "dbstats", Place::in_file));
  // The value is written as std::uint32_t and read back below as the same type; a bare 12 would be
  // an int.
  g.stores.get("dbstats").insertEnd("NbSeg.en", std::uint32_t{12});
  db_ferme(g, "dbstats");
  EXPECT_TRUE(platform::fileExists("./temp/1-2-3-4_Stats.dat"));
  ASSERT_TRUE(ouvreInFile(g, "_Stats.dat", "dbstats"));
  auto& s = g.stores.get("dbstats");
  EXPECT_EQ(s.read<std::uint32_t>(*s.first("NbSeg.en")), 12u);
  db_ferme(g, "dbstats");
}

TEST_F(RunFixture, SaveFromEmsThenCopyInEmsRoundTrips) {
  ASSERT_TRUE(cree(g, "_Segment.en.dat", "dbsegment1", Place::in_ems));
  auto& s = g.stores.get("dbsegment1");
  store::Ref a = s.insertEnd("", std::string("first"));
  store::Ref b = s.insertEnd("", std::string("second"));
  store::Ref c = s.insertEnd("nomDeFichier", std::string("bovary.en.txt"));
  // Keys are 8 characters long, hence the zero padding of "00000001".
  store::Index& idx = ouvreOuCreeBt(g, "dbsegment1", "index1", 8, 4);
  idx.insert("00000001", a);
  idx.insert("00000002", b);
  // One call does four things, checked below: it writes the prefixed file, closes the store,
  // removes its image and takes the selector off the list.
  ASSERT_TRUE(saveFromEMS(g, "_Segment.en.dat", "dbsegment1"));
  EXPECT_FALSE(g.stores.imageExists("_Segment.en.dat"));
  EXPECT_FALSE(g.stores.isOpen("dbsegment1"));
  EXPECT_TRUE(g.db_ouvertes.empty());
  EXPECT_TRUE(platform::fileExists("./temp/1-2-3-4_Segment.en.dat"));

  ASSERT_TRUE(copyInEMS(g, "_Segment.en.dat", "dbsegment1"));
  EXPECT_TRUE(g.stores.imageExists("_Segment.en.dat"));
  EXPECT_EQ(g.db_ouvertes, std::vector<std::string>{"dbsegment1"});
  auto& t = g.stores.get("dbsegment1");
  EXPECT_EQ(t.place(), store::Place::in_ems);
  // Refs taken before the save still name the same records after the reload. The index depends on
  // this, since its entries are such refs.
  EXPECT_EQ(t.first(""), a);
  EXPECT_EQ(t.next(a), b);
  EXPECT_EQ(t.read<std::string>(b), "second");
  EXPECT_EQ(t.read<std::string>(c), "bovary.en.txt");
  // The same call now finds the saved index: the size of 2 shows that it was opened and not
  // created anew.
  store::Index& back = ouvreOuCreeBt(g, "dbsegment1", "index1", 8, 4);
  EXPECT_EQ(back.keyLength(), 8);
  EXPECT_EQ(back.size(), 2u);
  EXPECT_EQ(back.search("00000002"), b);
  // Closes the store, removes its selector and also drops the image.
  closeInEMS(g, "_Segment.en.dat", "dbsegment1");
  EXPECT_FALSE(g.stores.imageExists("_Segment.en.dat"));
  EXPECT_TRUE(g.db_ouvertes.empty());
}

// A store opened for reading only is neither marked nor written: its file,
// clean or left invalid by a run that died, stays byte for byte as it was.
TEST_F(RunFixture, OuvreEnLectureLeavesTheFileAsItWas) {
  ASSERT_TRUE(cree(g, "_Alignement.dat", "dbalignement", Place::in_ems));
  g.stores.get("dbalignement").insertEnd("", std::uint32_t{7});
  g.stores.keepForReading("dbalignement");
  ASSERT_TRUE(saveFromEMS(g, "_Alignement.dat", "dbalignement"));
  const std::string fichier = "./temp/1-2-3-4_Alignement.dat";
  const std::string propre = slurp(fichier);
  // Two rounds, so that the second opening meets a file that has already been through a read-only
  // open and close.
  for (int tour = 0; tour < 2; ++tour) {
    ASSERT_TRUE(ouvreEnLecture(g, "_Alignement.dat", "dbalignement"));
    EXPECT_EQ(g.db_ouvertes, std::vector<std::string>{"dbalignement"});
    store::Store& s = g.stores.get("dbalignement");
    EXPECT_TRUE(s.readOnly());
    EXPECT_EQ(s.read<std::uint32_t>(*s.first("")), 7u);
    EXPECT_EQ(slurp(fichier), propre);
    db_ferme(g, "dbalignement");
    EXPECT_EQ(slurp(fichier), propre);
  }
  // Left open by a run that died: still read, still left so.
  g.stores.openInvalid("ouvert", fichier, store::Place::in_file);
  // Read while the store is still open, so these are the bytes a run would leave if it died now.
  // The next check makes sure they differ from the closed file; otherwise the rest would prove
  // nothing.
  const std::string invalide = slurp(fichier);
  ASSERT_NE(invalide, propre);
  db_closeAnyway(g, "ouvert");
  ASSERT_TRUE(platform::fileExists(fichier));
  // The bytes kept from the open state are put back after the close, which gives the file of a
  // dead run without ending a process.
  std::ofstream(fichier, std::ios::binary | std::ios::trunc) << invalide;
  ASSERT_TRUE(ouvreEnLecture(g, "_Alignement.dat", "dbalignement"));
  db_ferme(g, "dbalignement");
  EXPECT_EQ(slurp(fichier), invalide);
  EXPECT_FALSE(ouvreEnLecture(g, "_Chemin.dat", "dbchemin"));
  EXPECT_NE(log().find("_Chemin.dat n'existe pas !"), std::string::npos);
  EXPECT_EQ(g.db_ouvertes, std::vector<std::string>{});
}

TEST_F(RunFixture, MissingFilesAreLoggedByTheirBareName) {
  EXPECT_FALSE(ouvreInFile(g, "_Alignement.dat", "dbalignement"));
  EXPECT_FALSE(copyInEMS(g, "_Chemin.dat", "dbchemin"));
  EXPECT_FALSE(ouvreInEMS(g, "_Ancrage.dat", "dbancrage"));
  // Exact comparison: one message for each call, in call order, with the short name and without
  // the prefix.
  EXPECT_EQ(log(), "_Alignement.dat n'existe pas !\n_Chemin.dat n'existe pas !\n_Ancrage.dat n'existe pas !\n");
  EXPECT_TRUE(g.db_ouvertes.empty());
}

TEST_F(RunFixture, DamagedFileOnOpenIsLoggedAndNothingRegistered) {
  writeGarbage("./temp/1-2-3-4_Alignement.dat");
  EXPECT_FALSE(ouvreInFile(g, "_Alignement.dat", "dbalignement"));
  // Unlike the message for a missing file, this one gives the completed name with its folder and
  // prefix.
  EXPECT_EQ(log(),
            "Un probleme est survenu lors de l'ouverture du fichier (fichier non trouve, endommage ou deja "
            "ouvert en ecriture) : ./temp/1-2-3-4_Alignement.dat\n");
  EXPECT_TRUE(g.db_ouvertes.empty());
  EXPECT_FALSE(g.stores.isOpen("dbalignement"));
  // db_opensafe uses the name it is given, without prefix.
  EXPECT_FALSE(db_opensafe(g, "dbdefault", "default.dat", Place::in_file));
  // The colon and space just before the name show that no prefix was added.
  EXPECT_NE(log().find(": default.dat\n"), std::string::npos);
}

TEST_F(RunFixture, OuvreOuCreeReplacesADamagedFile) {
  const std::string file = "./temp/1-2-3-4_Stats.dat";
  writeGarbage(file);
  ASSERT_TRUE(ouvreOuCree(g, "_Stats.dat", "dbstats", Place::in_file));
  // This message alone: the general opening error seen in the previous test is not logged as well.
  EXPECT_EQ(log(), "_Stats.dat est corrompu ! Il sera supprime puis recree.\n");
  EXPECT_EQ(g.db_ouvertes, std::vector<std::string>{"dbstats"});
  EXPECT_EQ(g.stores.get("dbstats").first(""), std::nullopt);
  g.stores.get("dbstats").insertEnd("NbSeg1", std::uint32_t{3});
  db_ferme(g, "dbstats");
  // Now sound: opened as it is, nothing logged.
  ASSERT_TRUE(ouvreOuCree(g, "_Stats.dat", "dbstats", Place::in_file));
  // log() holds the whole log, so the same text as before means that the second opening added
  // nothing.
  EXPECT_EQ(log(), "_Stats.dat est corrompu ! Il sera supprime puis recree.\n");
  EXPECT_TRUE(g.stores.get("dbstats").first("NbSeg1"));
  db_ferme(g, "dbstats");
}

TEST_F(RunFixture, OuvreOuCreeInEmsLoadsTheFileOrStartsEmpty) {
  // No file: a new image under the bare name.
  ASSERT_TRUE(ouvreOuCree(g, "_Corresp.dat", "dbcorresp", Place::in_ems));
  g.stores.get("dbcorresp").insertEnd("", std::string("kept"));
  ASSERT_TRUE(saveFromEMS(g, "_Corresp.dat", "dbcorresp"));
  // The file exists: loaded into memory.
  ASSERT_TRUE(ouvreOuCree(g, "_Corresp.dat", "dbcorresp", Place::in_ems));
  auto& s = g.stores.get("dbcorresp");
  EXPECT_EQ(s.place(), store::Place::in_ems);
  EXPECT_EQ(s.read<std::string>(*s.first("")), "kept");
  closeInEMS(g, "_Corresp.dat", "dbcorresp");
  // A damaged file: logged, and an empty image instead.
  writeGarbage("./temp/1-2-3-4_Corresp.dat");
  ASSERT_TRUE(ouvreOuCree(g, "_Corresp.dat", "dbcorresp", Place::in_ems));
  EXPECT_EQ(log(), "_Corresp.dat est corrompu ! Il sera supprime puis recree.\n");
  // No unnamed record: the image starts empty and takes nothing from the damaged file.
  EXPECT_EQ(g.stores.get("dbcorresp").first(""), std::nullopt);
  closeInEMS(g, "_Corresp.dat", "dbcorresp");
  EXPECT_FALSE(ouvreOuCree(g, "_Corresp.dat", "dbcorresp", Place::in_memory));
  EXPECT_TRUE(g.db_ouvertes.empty());
}

TEST_F(RunFixture, WithoutPathThePrefixedWrappersFail) {
  // With g.path empty, nomComplet has no prefix to add and gives nullopt. The wrappers that need a
  // completed name then return false without logging, as the empty log at the end shows.
  g.path.reset();
  EXPECT_FALSE(cree(g, "_Stats.dat", "dbstats", Place::in_file));
  EXPECT_FALSE(ouvreInFile(g, "_Stats.dat", "dbstats"));
  EXPECT_FALSE(copyInEMS(g, "_Stats.dat", "dbstats"));
  EXPECT_FALSE(ouvreOuCree(g, "_Stats.dat", "dbstats", Place::in_file));
  EXPECT_FALSE(ouvreFichierTxt(g, "journal", "_Journal.txt"));
  EXPECT_EQ(nomComplet(g, "_Stats.dat"), std::nullopt);
  EXPECT_TRUE(g.db_ouvertes.empty());
  EXPECT_TRUE(g.file_ouverts.empty());
  // An image uses the bare name, so creating one works without a prefix.
  ASSERT_TRUE(cree(g, "Normale.dat", "dbnormale", Place::in_ems));
  // Saving does need the prefix. The failure leaves the store open and registered, so its contents
  // are still there and the caller can still close it.
  EXPECT_FALSE(saveFromEMS(g, "Normale.dat", "dbnormale"));
  EXPECT_TRUE(g.stores.isOpen("dbnormale"));
  EXPECT_EQ(g.db_ouvertes, std::vector<std::string>{"dbnormale"});
  EXPECT_EQ(log(), "");
}

TEST_F(RunFixture, TextFilesAreRegisteredAndClosedOnce) {
  ASSERT_TRUE(appendFichierTxt(g, "journal", "_Journal.txt"));
  ASSERT_TRUE(ouvreFichierTxt(g, "output", "_Out.txt", platform::LineEnd::crlf));
  EXPECT_EQ(g.file_ouverts, (std::vector<std::string>{"journal", "output"}));
  g.io.selectOutput("output");
  g.io.writeLine("ligne");
  // The file is read back while its channel is still open, so buffered text must reach the disk
  // first.
  file_flushAll(g);
  EXPECT_EQ(slurp("./temp/1-2-3-4_Out.txt"), "ligne\r\n");
  file_ferme(g, "output");
  file_ferme(g, "output");
  file_ferme(g, "never");
  EXPECT_EQ(g.file_ouverts, std::vector<std::string>{"journal"});
  // Reads back the file closed just above, under a new selector; the CR LF written there is
  // stripped by readLine.
  ASSERT_TRUE(readFichierTxt(g, "input", "_Out.txt"));
  g.io.selectInput("input");
  EXPECT_EQ(g.io.readLine(), "ligne");
  file_ferme(g, "input");
  file_ferme(g, "journal");
  EXPECT_TRUE(g.file_ouverts.empty());
  EXPECT_TRUE(platform::fileExists("./temp/1-2-3-4_Journal.txt"));
}

TEST_F(RunFixture, FilesAndFolders) {
  EXPECT_TRUE(createIfNotExist(g, "empty.txt"));
  EXPECT_EQ(slurp("empty.txt"), "");
  std::ofstream("full.txt") << "keep";
  EXPECT_TRUE(createIfNotExist(g, "full.txt"));
  EXPECT_EQ(slurp("full.txt"), "keep");
  // Only the file itself is created, not the folders leading to it.
  EXPECT_FALSE(createIfNotExist(g, "no/such/dir/f.txt"));
  EXPECT_TRUE(verifieExistFile(g, "full.txt"));
  EXPECT_FALSE(verifieExistFile(g, "param/absent.dat"));
  // Only the two failures are logged; the calls that succeeded add nothing.
  EXPECT_EQ(log(), "Impossible de creer no/such/dir/f.txt\nparam/absent.dat non trouve !\n");

  EXPECT_TRUE(existfileSafe("full.txt"));
  EXPECT_FALSE(existfileSafe("temp"));
  deleteIfExist("full.txt");
  // Deleting a file that is already gone is not an error.
  deleteIfExist("full.txt");
  EXPECT_FALSE(existfileSafe("full.txt"));

  EXPECT_TRUE(existdir("temp"));
  EXPECT_TRUE(existdir("temp/"));
  EXPECT_TRUE(existdir("temp\\"));
  EXPECT_FALSE(existdir(""));
  EXPECT_FALSE(existdir("empty.txt"));
  EXPECT_EQ(verifieExistDir("temp/"), "temp/");
  // A missing folder is replaced by the current one, so the result can still be put in front of a
  // file name.
  EXPECT_EQ(verifieExistDir("missing/"), "./");

  EXPECT_EQ(fileName_completeFileName("a/b.txt"), "a/b.txt");
  EXPECT_EQ(fileName_completeFileName("a\\b.txt"), "a\\b.txt");
  // Only a bare name is completed with the program's folder; one that already has a folder, with
  // either slash, is returned unchanged.
  EXPECT_EQ(fileName_completeFileName("b.txt"), platform::executableFolder() + "b.txt");
  EXPECT_EQ(nomComplet(g, "_Stats.dat"), "./temp/1-2-3-4_Stats.dat");
}

TEST_F(RunFixture, DemandeAcceptsOnlyALowerCaseO) {
  struct Case {
    const char* input;
    bool yes;
  };
  // The whole line must be "o" once its line end is removed, so "oui" is a refusal, as are an
  // empty line and the end of input.
  const Case cases[] = {{"o\n", true}, {"o", true}, {"o\r\n", true}, {"O\n", false},
                        {"oui\n", false}, {"\n", false}, {"", false}, {"n\n", false}};
  for (const auto& c : cases) {
    // The captured text accumulates, so it is cleared before each question is compared.
    screen.clear();
    g.io.setKeyboardText(c.input);
    EXPECT_EQ(demande(g, "Continuer ?"), c.yes) << c.input;
    EXPECT_EQ(screen, "Continuer ? (o/n)\n");
  }
}

TEST_F(RunFixture, ConfirmerEcrasementAsksOnlyForAnExistingFile) {
  // No answer is available, so the true below can only come from the question not being asked.
  g.io.setKeyboardText("");
  EXPECT_TRUE(confirmerEcrasement(g, "out/absent.tmx"));
  EXPECT_EQ(screen, "");
  std::ofstream("temp/export.tmx") << "x";
  g.io.setKeyboardText("o\n");
  EXPECT_TRUE(confirmerEcrasement(g, "temp/export.tmx"));
  EXPECT_EQ(screen, "export.tmx existe deja. Voulez-vous l'ecraser ? (o/n)\n");
  g.io.setKeyboardText("");  // end of input means no
  EXPECT_FALSE(confirmerEcrasement(g, "temp/export.tmx"));
}

TEST_F(RunFixture, ErrorReportLogsFlushesAndDropsThePath) {
  ASSERT_TRUE(cree(g, "_Stats.dat", "dbstats", Place::in_file));
  // Closed behind the registry's back: flushing it must not end the report.
  ASSERT_TRUE(cree(g, "_Chemin.dat", "dbchemin", Place::in_ems));
  // Closes the store but leaves its selector in g.db_ouvertes, unlike db_ferme. The list now names
  // a store that is no longer open, which the report has to get past.
  db_closeAnyway(g, "dbchemin");
  db_closeAnyway(g, "dbnever");
  EXPECT_EQ(g.db_ouvertes, (std::vector<std::string>{"dbstats", "dbchemin"}));
  ASSERT_TRUE(appendFichierTxt(g, "journal", "_Journal.txt"));
  g.io.selectOutput("journal");
  // Written without a line end or a flush, so finding it in the file later shows that the report
  // flushed the open text files.
  g.io.write("pending journal text");
  int status = reportFatalError(g, std::make_exception_ptr(store::StoreError("bad record type")));
  EXPECT_NE(status, 0);
  EXPECT_EQ(log(), "Error: 1 bad record type\nFile:record store\nPos: -\n");
  EXPECT_EQ(slurp("./temp/1-2-3-4_Journal.txt"), "pending journal text");
  // With the prefix gone, later calls that need a completed name fail instead of touching the
  // files of the failed run.
  EXPECT_FALSE(g.path);

  RunError other = runErrorOf(std::make_exception_ptr(platform::PlatformError("disk full")));
  // The number tells the kind of error: 1 for the StoreError above, 2 for a PlatformError.
  EXPECT_EQ(other.number, 2);
  EXPECT_EQ(other.message, "disk full");
  // A thrown int is no std::exception and has no what(), so a fixed text is used.
  EXPECT_EQ(runErrorOf(std::make_exception_ptr(42)).message, "unknown error");
}

// Uses no fixture, so openLog has not run: the report must still return a non-zero status and drop
// the path.
TEST(ErrorReport, WithoutALogStillReports) {
  EtatFondation g;
  g.path = "./temp/x";
  EXPECT_NE(reportFatalError(g, std::make_exception_ptr(std::runtime_error("boom"))), 0);
  EXPECT_FALSE(g.path);
}

}  // namespace
}  // namespace brivel
