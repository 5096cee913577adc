/*
 * Checks how settings are loaded from default.dat, corrected, saved and reset, both by calling the
 * functions in process and by running the whole program. Settings pass through two places, the
 * session in memory and chains of records in the file, so the tests look at both: the session
 * through the state object, the file through a separate reader. Loading must come first in most
 * tests, since it creates the file and fills the session that replacing and saving then work on.
 * File names are relative, so each test depends on the folder its fixture or scratch directory
 * sets up.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include <sys/stat.h>

#include "config/session.h"
#include "config_fixture.h"
#include "foundation/platform.h"
#include "foundation/store.h"
#include "support/run.h"

namespace brivel::test {
namespace {

using store::Place;

// The chains of "default.dat" and the first record of each, read with a
// store system of its own.
std::vector<std::pair<std::string, std::string>> contenuDefault() {
  // A value that was corrected in the session but never written cannot pass here, because nothing
  // is shared with the state under test.
  store::StoreSystem ss;
  store::Store& s = ss.open("lecture", "default.dat", Place::in_file);
  std::vector<std::pair<std::string, std::string>> out;
  for (const auto& chaine : s.chainNames()) {
    auto ref = s.first(chaine);
    // Only the head of each chain is read, so a second record would go unseen; "<vide>" marks a
    // chain that exists without a record.
    out.emplace_back(chaine, ref ? s.read<std::string>(*ref) : "<vide>");
  }
  ss.close("lecture");
  return out;
}

// "<absente>" keeps a key that has no chain apart from one stored as an empty string.
std::string valeurStockee(const std::string& cle) {
  for (const auto& [k, v] : contenuDefault())
    if (k == cle) return v;
  return "<absente>";
}

TEST(Defaults, FirstLoadCreatesTheFileAndCorrectsFoldersAndBrowser) {
  ConfigFixture f;
  ASSERT_TRUE(chargerdefault(f.g));
  auto chaines = contenuDefault();
  // Two fewer than the 24 session values: not every key is stored. ProjetEnCours is one that lives
  // in the session alone, as the "<absente>" check below shows.
  EXPECT_EQ(chaines.size(), 22u);
  EXPECT_TRUE(f.g.db_ouvertes.empty());
  EXPECT_FALSE(f.g.stores.isOpen("dbdefault"));

  // 24 keys, one value each.
  EXPECT_EQ(f.g.session.values.size(), 24u);
  // One value for each key also proves that the 24 entries have 24 different keys.
  for (const auto& v : f.g.session.values) EXPECT_EQ(f.g.session.all(v.key).size(), 1u) << v.key;
  EXPECT_EQ(f.g.session.values.front().key, "Prefixe");
  EXPECT_EQ(f.g.session.values.back().key, "Treetagger");
  EXPECT_EQ(f.g.session.value("File1"), "./exemples/tao1.en.cesana");
  EXPECT_EQ(f.g.session.value("Codage2"), "ISO-Latin-1");
  EXPECT_EQ(f.g.session.value("SegmentationInterne"), "");
  // The key must be present even though its value is empty; comparing the value with "" would not
  // make that plain.
  EXPECT_TRUE(f.g.session.has("ProjetEnCours"));
  EXPECT_EQ(f.g.session.value("ProjetEnCours"), "");
  EXPECT_EQ(f.g.session.value("Treetagger"), "");

  // No ./exemples/ here, no program in the built-in program folder, no
  // browser: each correction is made in the session and kept in the file.
  EXPECT_EQ(f.g.session.value("RepertoireDeTravail"), ".");
  EXPECT_EQ(f.g.session.value("RepertoireBrivel"), platform::executableFolder());
  EXPECT_EQ(f.g.session.value("Navigateur"), "firefox");
  EXPECT_EQ(valeurStockee("RepertoireDeTravail"), ".");
  EXPECT_EQ(valeurStockee("RepertoireBrivel"), platform::executableFolder());
  EXPECT_EQ(valeurStockee("Navigateur"), "firefox");
  EXPECT_EQ(valeurStockee("ProjetEnCours"), "<absente>");
  EXPECT_NE(f.journal().find("Le navigateur par defaut, utilise pour l'affichage des fichiers HTML, n'a pas ete "
                             "trouve.\n"),
            std::string::npos);
}

TEST(Defaults, AnExistingWorkingFolderIsKept) {
  ConfigFixture f;
  // Must exist before the load, which looks for the folder on disk; without it the value would
  // become ".", as in the test above.
  std::filesystem::create_directory("exemples");
  ASSERT_TRUE(chargerdefault(f.g));
  EXPECT_EQ(f.g.session.value("RepertoireDeTravail"), "./exemples/");
}

TEST(Defaults, SecondLoadReadsTheSavedValues) {
  ConfigFixture f;
  ASSERT_TRUE(chargerdefault(f.g));
  replaceSession(f.g, "File1", "livre.en.txt");
  sauverDefault(f.g);

  // A fresh state has no memory of the replacement, so "livre.en.txt" can only come from the file.
  // Its own log name keeps its messages apart from the first state's.
  EtatFondation g2;
  openLog(g2, "second.log");
  ASSERT_TRUE(chargerdefault(g2));
  EXPECT_EQ(g2.session.value("File1"), "livre.en.txt");
  EXPECT_EQ(g2.session.values.size(), 24u);
  EXPECT_FALSE(std::filesystem::exists("default.dat.bak"));
}

// Once corrected, the file holds what the checks would write: a later load
// does not write it again (a durable write, through a new file renamed over
// it, at every run), though it still says that the browser is not found.
TEST(Defaults, ALoadThatCorrectsNothingLeavesTheFileAlone) {
  ConfigFixture f;
  ASSERT_TRUE(chargerdefault(f.g));
  // The inode number shows a replacement by rename even when the new file has the same bytes; the
  // byte comparison further down covers a write in place.
  auto inode = [] {
    struct stat st {};
    EXPECT_EQ(::stat("default.dat", &st), 0);
    return st.st_ino;
  };
  const auto avant = inode();
  const std::string octets = lireFichier("default.dat");
  EtatFondation g2;
  openLog(g2, "second.log");
  ASSERT_TRUE(chargerdefault(g2));
  EXPECT_EQ(inode(), avant);
  EXPECT_EQ(lireFichier("default.dat"), octets);
  EXPECT_EQ(g2.session.value("Navigateur"), "firefox");
  EXPECT_EQ(g2.session.value("RepertoireBrivel"), platform::executableFolder());
  // The log is closed before it is read, so that no message is still waiting in a buffer.
  closeLog(g2);
  EXPECT_NE(lireFichier("second.log").find("Le navigateur par defaut, utilise pour l'affichage des fichiers HTML, "
                                           "n'a pas ete trouve."),
            std::string::npos);
}

TEST(Defaults, DamagedOrForeignFileIsKeptAsBackupAndRewritten) {
  struct Cas {
    const char* nom;
    std::function<void()> preparer;
  };
  // The cases go from a file that is no store at all to a valid store with one bad record, so that
  // the load is made to fail at different depths.
  const Cas cas[] = {
      {"garbage", [] { ecrireFichier("default.dat", "ceci n'est pas un magasin\n"); }},
      {"empty", [] { ecrireFichier("default.dat", ""); }},
      {"no working-folder chain",
       [] {
         store::StoreSystem ss;
         ss.create("x", "default.dat", Place::in_file).insertEnd("File1", std::string("a.en.txt"));
         ss.close("x");
       }},
      {"record of another type",
       [] {
         store::StoreSystem ss;
         store::Store& s = ss.create("x", "default.dat", Place::in_file);
         s.insertEnd("RepertoireDeTravail", std::int32_t{3});
         ss.close("x");
       }},
      {"another type further on",
       [] {
         store::StoreSystem ss;
         store::Store& s = ss.create("x", "default.dat", Place::in_file);
         // This first chain is well formed, so the failure comes only at Format1, which holds a
         // double. Finding "ces" there and exactly 24 values afterwards shows that a partly read
         // file leaves nothing behind in the session.
         s.insertEnd("RepertoireDeTravail", std::string("./"));
         s.insertEnd("Format1", 2.5);
         ss.close("x");
       }},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    ConfigFixture f;
    // Runs after the fixture is built, so that the damaged file lies in the folder the load will
    // use.
    c.preparer();
    const std::string avant = lireFichier("default.dat");
    ASSERT_TRUE(chargerdefault(f.g));
    EXPECT_EQ(lireFichier("default.dat.bak"), avant);
    EXPECT_EQ(f.g.session.values.size(), 24u);
    EXPECT_EQ(f.g.session.value("Format1"), "ces");
    EXPECT_EQ(f.g.session.value("RepertoireBrivel"), platform::executableFolder());
    EXPECT_EQ(contenuDefault().size(), 22u);
    EXPECT_TRUE(f.g.db_ouvertes.empty());
    EXPECT_FALSE(f.g.stores.isOpen("dbdefault"));
    const std::string log = f.journal();
    EXPECT_NE(log.find("default.dat est endommage"), std::string::npos) << log;

    // The next run loads the rewritten file without complaint.
    EtatFondation g2;
    openLog(g2, "second.log");
    ASSERT_TRUE(chargerdefault(g2));
    EXPECT_EQ(g2.session.value("Format1"), "ces");
    // Without the flush, the search for an absent word could succeed merely because the log was
    // not yet written.
    g2.io.flush("log");
    EXPECT_EQ(lireFichier("second.log").find("endommage"), std::string::npos);
  }
}

TEST(Session, ReadersAndReplacement) {
  EtatFondation g;
  EXPECT_EQ(lireChampSession(g, "File1"), "");
  // The fallback comes before the key in the argument list.
  EXPECT_EQ(lireChampSession_1(g, "defaut", "File1"), "defaut");
  replaceSession(g, "File1", "x");  // no value: nothing is added
  EXPECT_TRUE(g.session.empty());

  g.session.append("File1", "a");
  g.session.append("Format1", "txt");
  g.session.append("File1", "b");  // a second value, as subsystem 10 appends
  EXPECT_EQ(lireChampSession(g, "File1"), "a");
  replaceSession(g, "File1", "c");
  // Replacing removes the first value and appends the new one at the end: a, b becomes b, c. With
  // several values for a key, the new one is therefore not the first.
  EXPECT_EQ(g.session.all("File1"), (std::vector<std::string>{"b", "c"}));
  EXPECT_EQ(g.session.values.back().key, "File1");
  EXPECT_EQ(lireChampSession_1(g, "defaut", "Format1"), "txt");
}

TEST(Session, SavingOneKeyReplacesTheFirstRecordOrStartsTheChain) {
  ConfigFixture f;
  store::Store& s = f.g.stores.create("dbsession", "_Projet.prj", Place::in_file);
  // The reference is kept to show that saving overwrites this very record: it later reads
  // "nouveau" and still leads to "second".
  store::Ref premier = s.insertEnd("Stoplist1", std::string("ancien"));
  s.insertEnd("Stoplist1", std::string("second"));
  f.g.session.append("Stoplist1", "nouveau");
  f.g.session.append("Stoplist2", "liste2");
  sauverSession(f.g);
  EXPECT_EQ(s.read<std::string>(premier), "nouveau");
  EXPECT_EQ(s.read<std::string>(*s.next(premier)), "second");
  EXPECT_EQ(s.read<std::string>(*s.first("Stoplist2")), "liste2");
  EXPECT_FALSE(s.first("Motif1"));  // keys without a session value are skipped
  // Saving leaves the store open, so closing it is up to the caller.
  EXPECT_TRUE(f.g.stores.isOpen("dbsession"));
  f.g.stores.close("dbsession");
}

TEST(Session, ResetEmptiesTheSessionAndClosesItsStore) {
  ConfigFixture f;
  f.g.stores.create("dbsession", "_Projet.prj", Place::in_file);
  f.g.session.append("File1", "a");
  f.g.path = "./temp/1-2-3-4";
  // Registered by hand, because creating the store directly does not go through the code that
  // keeps this list.
  f.g.db_ouvertes.push_back("dbsession");
  // The rest is emptied with the prefix gone and the session store still open.
  bool reste = false;
  // The callback runs midway through the reset, after the path is cleared and before the store is
  // closed. The flag proves that it ran; otherwise its checks could be skipped unnoticed.
  viderSession(f.g, [&] {
    reste = true;
    EXPECT_FALSE(f.g.path);
    EXPECT_TRUE(f.g.stores.isOpen("dbsession"));
  });
  EXPECT_TRUE(reste);
  EXPECT_TRUE(f.g.session.empty());
  EXPECT_FALSE(f.g.path);
  EXPECT_TRUE(f.g.db_ouvertes.empty());
  EXPECT_FALSE(f.g.stores.isOpen("dbsession"));
}

TEST(Session, UsableWorkingFolder) {
  ScratchDir dir;
  std::filesystem::create_directory("ici");
  // A usable folder comes back exactly as given, with or without the final slash; a missing or
  // empty one becomes ".".
  EXPECT_EQ(verifierRepParDefaut("ici/"), "ici/");
  EXPECT_EQ(verifierRepParDefaut("ici"), "ici");
  EXPECT_EQ(verifierRepParDefaut("absent/"), ".");
  EXPECT_EQ(verifierRepParDefaut(""), ".");
}

}  // namespace
}  // namespace brivel::test

namespace brivel::test {
namespace {

TEST(DefaultsRun, FirstRunCreatesTheFileLaterRunsLoadItAndDamageIsRepaired) {
  ScratchDir dir;
  runBrivel({});
  ASSERT_TRUE(std::filesystem::exists("default.dat"));
  EXPECT_EQ(contenuDefault().size(), 22u);
  // The expected folder is that of the program being run, not of this test binary, and ends with a
  // slash.
  EXPECT_EQ(valeurStockee("RepertoireBrivel"), brivelExe().parent_path().string() + "/");

  const std::string premier = lireFichier("default.dat");
  runBrivel({});
  EXPECT_EQ(lireFichier("brivel.log").find("endommage"), std::string::npos);
  EXPECT_EQ(lireFichier("default.dat"), premier);

  // Five bytes that form no store: the third run must move them to the backup and build all 22
  // chains again.
  ecrireFichier("default.dat", "abime");
  runBrivel({});
  EXPECT_EQ(lireFichier("default.dat.bak"), "abime");
  EXPECT_EQ(contenuDefault().size(), 22u);
  EXPECT_NE(lireFichier("brivel.log").find("default.dat est endommage"), std::string::npos);
}

}  // namespace
}  // namespace brivel::test
