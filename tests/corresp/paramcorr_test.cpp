/*
 * Follows the lexical-correspondence parameter store and its co-occurrence companion through
 * creation, opening, saving and closing. Creation writes the two files and leaves both stores
 * closed; opening loads counters, next codes and index trees into etat, and closing clears them
 * again. The tests pass g and etat from step to step, answer prompts through a simulated keyboard,
 * and judge the outcome by file bytes, log text and the captured screen. The later tests cover the
 * recoding of the segment stores when the parameter file's date has changed, and the loading of
 * stop lists.
 */
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "config/session.h"
#include "support_corresp.h"

namespace brivel {
namespace {

namespace fs = std::filesystem;
using test::CorrespTest;
using test::ecrireFichier;
using test::lireFichier;

// The companion name puts ".cooc" before a final ".dat", or appends ".cooc.dat" when that ending
// is missing. Dots in folder names must not be taken for an extension, hence "./param/pc" and
// "v1.2\\pc"; the backslash counts as a separator on every platform.
TEST(ParamCorrNoms, FichierDeCooccurrences) {
  EXPECT_EQ(nomFichierCooc("pc.en.fr.dat"), "pc.en.fr.cooc.dat");
  EXPECT_EQ(nomFichierCooc("/a/b/ParamCorr.en.fr.dat"), "/a/b/ParamCorr.en.fr.cooc.dat");
  EXPECT_EQ(nomFichierCooc("./param/pc"), "./param/pc.cooc.dat");
  EXPECT_EQ(nomFichierCooc("v1.2\\pc"), "v1.2\\pc.cooc.dat");
  // The search compares the file part only and takes the first match in list order, so "y/b.txt"
  // wins over "z/b.txt".
  EXPECT_EQ(fullName("b.txt", {"x/a.txt", "y/b.txt", "z/b.txt"}), "y/b.txt");
  EXPECT_FALSE(fullName("c.txt", {"x/a.txt"}));
}

TEST_F(CorrespTest, OuvertureApresCreation) {
  ASSERT_TRUE(creerDbParamCorr(g, "pc.en.fr.dat", "param/stop.en.txt", "param/stop.fr.txt", "base ctag"));
  EXPECT_TRUE(fs::exists("pc.en.fr.dat"));
  EXPECT_TRUE(fs::exists("pc.en.fr.cooc.dat"));
  // Creation does not load anything into etat: the counters stay absent, which differs from zero,
  // until the store is opened.
  EXPECT_FALSE(etat.nbbin);
  EXPECT_FALSE(g.stores.isOpen(kDbParamCorr));

  ASSERT_TRUE(ouvrirDbParamCorr(g, etat, "pc.en.fr.dat"));
  for (std::string_view c : kCompteursParamCorr) EXPECT_EQ(compteurParamCorr(etat, c), 0u) << c;
  // Each side has its own next-code counter, and both start at "$$$". Its three characters match
  // the key length of 3 checked on the code index below.
  EXPECT_EQ(etat.codeaaa1, "$$$");
  EXPECT_EQ(etat.codeaaa2, "$$$");
  // The index key is given as one string at creation and comes back split at the space.
  EXPECT_EQ(etat.listetagcleindex, (listechaine{"base", "ctag"}));
  EXPECT_EQ(etat.listenouveauxfichiers, listechaine{});
  ASSERT_TRUE(etat.treedbparamcorr1 && etat.treedbparamcorr2 && etat.treedbparamcorrcode1 &&
              etat.treedbparamcorrcode2 && etat.treedbparamcorrcooc);
  EXPECT_EQ(etat.treedbparamcorr1->keyLength(), 41);
  EXPECT_EQ(etat.treedbparamcorrcode2->keyLength(), 3);
  store::Store& pc = g.stores.get(kDbParamCorr);
  EXPECT_EQ(pc.place(), store::Place::in_ems);
  EXPECT_EQ(pc.read<std::uint32_t>(*pc.first("calcp0")), 0u);
  EXPECT_TRUE(pc.read<std::vector<std::string>>(*pc.first("listefichiers")).empty());
  // Stop-list files that did not exist now name empty files of the program's param folder.
  const std::string rep = g.session.value("RepertoireBrivel");
  EXPECT_EQ(pc.read<std::string>(*pc.first("stoplist1")), rep + "param/stop.en.txt");
  EXPECT_TRUE(fs::exists(rep + "param/stop.fr.txt"));

  // Closing must undo everything opening did: counters become absent, tree pointers null, and the
  // in-memory image is dropped, so that the same state can serve for another opening.
  ASSERT_TRUE(fermerDbParamCorr(g, etat, "pc.en.fr.dat"));
  EXPECT_FALSE(etat.nbbin);
  EXPECT_FALSE(etat.codeaaa1);
  EXPECT_FALSE(etat.listetagcleindex);
  EXPECT_EQ(etat.treedbparamcorr1, nullptr);
  EXPECT_FALSE(g.stores.isOpen(kDbParamCorr));
  EXPECT_FALSE(g.stores.isOpen(kDbParamCorrCooc));
  EXPECT_FALSE(g.stores.imageExists("pc.en.fr.dat"));
  EXPECT_TRUE(g.db_ouvertes.empty());
}

// A refused overwrite must stop before either file is touched: the old bytes remain and no
// companion appears. The same call goes through once the answer is "o".
TEST_F(CorrespTest, CreationSurUnFichierExistantDemande) {
  ecrireFichier("pc.dat", "ancien");
  g.io.setKeyboardText("n\n");
  EXPECT_FALSE(creerDbParamCorr(g, "pc.dat", "", "", "orth"));
  EXPECT_EQ(lireFichier("pc.dat"), "ancien");
  EXPECT_FALSE(fs::exists("pc.cooc.dat"));
  EXPECT_NE(ecran.find("pc.dat existe deja. Voulez-vous l'ecraser ? (o/n)"), std::string::npos);
  g.io.setKeyboardText("o\n");
  EXPECT_TRUE(creerDbParamCorr(g, "pc.dat", "", "", "orth"));
  EXPECT_TRUE(ouvrirDbParamCorr(g, etat, "pc.dat"));
  EXPECT_TRUE(fermerDbParamCorr(g, etat, "pc.dat"));
}

// Each failure comes at a different point: a file that is not a store, a file that does not exist,
// and a valid parameter store whose companion is gone. In the last case the parameter store must
// be released too, though nothing is wrong with it.
TEST_F(CorrespTest, OuvertureRefuseeSansRienLaisserOuvert) {
  ecrireFichier("abime.dat", "pas un store");
  EXPECT_FALSE(ouvrirDbParamCorr(g, etat, "abime.dat"));
  EXPECT_FALSE(ouvrirDbParamCorr(g, etat, "absent.dat"));
  // A parameter store without its co-occurrence companion.
  ASSERT_TRUE(creerDbParamCorr(g, "pc.dat", "", "", "orth"));
  fs::remove("pc.cooc.dat");
  EXPECT_FALSE(ouvrirDbParamCorr(g, etat, "pc.dat"));
  const std::string log = journalDuLog();
  EXPECT_NE(log.find("Impossible d'ouvrir abime.dat"), std::string::npos);
  EXPECT_NE(log.find("Impossible d'ouvrir absent.dat"), std::string::npos);
  EXPECT_NE(log.find("Impossible d'ouvrir pc.cooc.dat"), std::string::npos);
  EXPECT_FALSE(g.stores.isOpen(kDbParamCorr));
  EXPECT_FALSE(etat.nbbin);
  EXPECT_TRUE(g.db_ouvertes.empty());
  // The failed opening must not have rewritten the file it could not read.
  EXPECT_EQ(lireFichier("abime.dat"), "pas un store");
}

// Each test starts with "pc.dat" open and changed in memory, while the disk still holds the files
// as created. Comparing the files with avantParam and avantCooc then tells whether a close saved
// anything.
class Fermeture : public CorrespTest {
 protected:
  void SetUp() override {
    CorrespTest::SetUp();
    ASSERT_TRUE(creerDbParamCorr(g, "pc.dat", "", "", "orth"));
    // The bytes must be read before the changes below, since they are the reference for "nothing
    // saved".
    avantParam = lireFichier("pc.dat");
    avantCooc = lireFichier("pc.cooc.dat");
    ASSERT_TRUE(ouvrirDbParamCorr(g, etat, "pc.dat"));
    // What a learning pass leaves: counters, a code given, a pair counted.
    etat.nbbin = 7;
    etat.nbcomp = 40;
    // Coding "chat" uses up "$$$" on side 1 and moves the counter to "$$%"; the later tests rely
    // on both values.
    auto r = majcodeaaalistetoken(g, etat, 1, *etat.treedbparamcorr1, *etat.treedbparamcorrcode1, {"orth"},
                                  {Token{{"orth", "chat"}}});
    ASSERT_TRUE(r);
    // The pair is added to the chain and to the index separately, as insertEnd knows nothing of
    // the tree. The key is six characters long, the length of two codes.
    store::Ref c = g.stores.get(kDbParamCorrCooc).insertEnd("", cellcooc{3, 0.5});
    etat.treedbparamcorrcooc->insert("$$$$$$", c);
  }

  // A failed ASSERT here leaves only this helper, not the calling test, which goes on with
  // whatever state it has.
  void rouvrir() {
    ASSERT_TRUE(ouvrirDbParamCorr(g, etat, "pc.dat"));
  }
  std::string avantParam;
  std::string avantCooc;
};

// The changed counters alone do not cause a save: modifdbparamcorr decides whether the question is
// put. With the flag unset, the changes made in SetUp are dropped silently.
TEST_F(Fermeture, SansPassageP0RienNEstDemandeNiEnregistre) {
  ASSERT_TRUE(fermerDbParamCorr(g, etat, "pc.dat"));
  EXPECT_EQ(ecran.find("Voulez-vous enregistrer"), std::string::npos);
  EXPECT_EQ(lireFichier("pc.dat"), avantParam);
  EXPECT_EQ(lireFichier("pc.cooc.dat"), avantCooc);
}

TEST_F(Fermeture, ApresPassageP0LaReponseDecide) {
  etat.modifdbparamcorr = true;
  g.io.setKeyboardText("non\n");
  ASSERT_TRUE(fermerDbParamCorr(g, etat, "pc.dat"));
  EXPECT_NE(ecran.find("Voulez-vous enregistrer les modifications ? (o/n)"), std::string::npos);
  EXPECT_EQ(lireFichier("pc.dat"), avantParam);
  // The flag must be cleared even after a refusal, or the next close of a freshly opened store
  // would ask again.
  EXPECT_FALSE(etat.modifdbparamcorr);

  rouvrir();
  // The refused changes are gone after reopening, so the counter has to be set again before the
  // close that saves.
  etat.nbbin = 7;
  etat.modifdbparamcorr = true;
  g.stores.get(kDbParamCorrCooc).insertEnd("", cellcooc{1, -1.0});
  g.io.setKeyboardText("o\n");
  ASSERT_TRUE(fermerDbParamCorr(g, etat, "pc.dat"));
  EXPECT_NE(journalDuLog().find("Patientez SVP. Enregistrement des donnees."), std::string::npos);
  rouvrir();
  EXPECT_EQ(etat.nbbin, 7u);
  // Exactly one record proves both halves: the one from SetUp was dropped with the refusal, and
  // the one added after reopening was saved.
  EXPECT_EQ(g.stores.get(kDbParamCorrCooc).chainSize(""), 1u);
  ASSERT_TRUE(fermerDbParamCorr(g, etat, "pc.dat"));
}

// This way of closing saves the parameter store without asking and leaves the co-occurrence file
// alone. Codes already given must survive it, because a code handed out twice would merge two
// forms.
TEST_F(Fermeture, Fermer2NEnregistreQueLesParametresEtGardeLesCodes) {
  ASSERT_TRUE(fermerDbParamCorr2(g, etat, "pc.dat"));
  EXPECT_EQ(ecran.find("Voulez-vous"), std::string::npos);
  EXPECT_EQ(lireFichier("pc.cooc.dat"), avantCooc);
  EXPECT_FALSE(g.stores.isOpen(kDbParamCorr));
  rouvrir();
  EXPECT_EQ(etat.nbbin, 7u);
  EXPECT_EQ(etat.nbcomp, 40u);
  // The pair counted in SetUp lived only in memory, so the companion comes back empty.
  EXPECT_EQ(g.stores.get(kDbParamCorrCooc).chainSize(""), 0u);
  // The counter went on past the code given before the save: no code twice.
  EXPECT_EQ(etat.codeaaa1, "$$%");
  auto r = majcodeaaalistetoken(g, etat, 1, *etat.treedbparamcorr1, *etat.treedbparamcorrcode1, {"orth"},
                                {Token{{"orth", "chien"}}, Token{{"orth", "chat"}}});
  ASSERT_TRUE(r);
  // The order of the tokens does not matter: "chien" is new and takes the current code "$$%",
  // while "chat" is found in the saved index and keeps "$$$".
  EXPECT_EQ(tag_valeur((*r)[0], "aaa"), "$$%");
  EXPECT_EQ(tag_valeur((*r)[1], "aaa"), "$$$");
  // Without its state entries the store is not saved and stays open.
  etat.nbcomp.reset();
  EXPECT_FALSE(fermerDbParamCorr2(g, etat, "pc.dat"));
  EXPECT_TRUE(g.stores.isOpen(kDbParamCorr));
  // The ordinary close still succeeds here because modifdbparamcorr is unset, so it has no
  // counters to save.
  ASSERT_TRUE(fermerDbParamCorr(g, etat, "pc.dat"));
}

// An absent counter means that the codes of that side have run out. It must come back absent,
// since restarting at "$$$" would hand out codes already in use. The other side's counter is saved
// independently.
TEST_F(Fermeture, UnCompteurEpuiseResteEpuiseApresEnregistrement) {
  etat.codeaaa2.reset();
  ASSERT_TRUE(fermerDbParamCorr2(g, etat, "pc.dat"));
  rouvrir();
  EXPECT_FALSE(etat.codeaaa2);
  EXPECT_EQ(etat.codeaaa1, "$$%");
  ASSERT_TRUE(fermerDbParamCorr(g, etat, "pc.dat"));
}

// Adds a journal, which the opening writes to, and two texts of one segment and two tokens each.
class OuvertureSiExistence : public CorrespTest {
 protected:
  void SetUp() override {
    CorrespTest::SetUp();
    g.io.open("journal", "journal.txt", platform::FileMode::write);
    texte(1, {{"le", "chat"}});
    texte(2, {{"the", "cat"}});
  }
  void TearDown() override {
    g.io.close("journal");
    CorrespTest::TearDown();
  }
  // Counts the recoded texts since the start of the test, as the log accumulates. Each text
  // numbers its segments from s1, so one recoding of both texts adds 2. The search text would also
  // match "s10", so the texts must stay below ten segments.
  int recodages() {
    const std::string log = journalDuLog();
    int n = 0;
    for (std::size_t k = 0; (k = log.find("Harmonisation des index pour la phrase s1", k)) != std::string::npos; ++k)
      ++n;
    return n;
  }
};

TEST_F(OuvertureSiExistence, RecodeQuandLeFichierAChange) {
  ASSERT_TRUE(creerDbParamCorr(g, "pc.dat", "", "", "orth"));
  p.paramcorr = "pc.dat";
  ASSERT_TRUE(ouvrirDbParamCorrSiExistence(g, p, etat));
  EXPECT_EQ(recodages(), 2);  // never stamped: both texts
  // Codes are given per side in reading order: "le" takes "$$$" and "chat" takes "$$%", while
  // "the" starts again at "$$$" on side 2.
  EXPECT_EQ(tag_valeur(tokens(1)[0][1], "aaa"), "$$%");
  EXPECT_EQ(tag_valeur(tokens(2)[0][0], "aaa"), "$$$");
  EXPECT_EQ(g.session.value(kParamCorrTimeStamp), fileTimeStamp("pc.dat"));
  g.io.flush("journal");
  EXPECT_NE(lireFichier("journal.txt").find("Harmonisation des index avec le fichier de parametres : pc.dat"),
            std::string::npos);
  ASSERT_TRUE(fermerDbParamCorr(g, etat, "pc.dat"));

  // The session stamp equals the file's date, so the segments are not recoded and the count stays
  // at 2.
  ASSERT_TRUE(ouvrirDbParamCorrSiExistence(g, p, etat));
  EXPECT_EQ(recodages(), 2);
  ASSERT_TRUE(fermerDbParamCorr(g, etat, "pc.dat"));

  // The date is moved back, not forward: any difference from the stamp must trigger recoding, not
  // just a newer file. The count goes from 2 to 4.
  fs::last_write_time("pc.dat", fs::last_write_time("pc.dat") - std::chrono::hours(2));
  ASSERT_TRUE(ouvrirDbParamCorrSiExistence(g, p, etat));
  EXPECT_EQ(recodages(), 4);
  EXPECT_NE(journalDuLog().find("La date du fichier de parametres a change. Harmonisation des index."),
            std::string::npos);
  ASSERT_TRUE(fermerDbParamCorr(g, etat, "pc.dat"));
}

TEST_F(OuvertureSiExistence, FichierParDefautDuProgramme) {
  g.session.append("Suffixe1", ".en");
  g.session.append("Suffixe2", ".fr");
  // With no default file yet, the opening fails without a word about it in the log.
  EXPECT_FALSE(ouvrirDbParamCorrSiExistence(g, p, etat));
  EXPECT_EQ(journalDuLog().find("parametres pour les correspondances"), std::string::npos);

  // The default name is built from the program folder and the two suffixes, here ".en" and ".fr".
  // It replaces a paramcorr that names no existing file, and the caller sees the name actually
  // used in p.
  const std::string defaut = g.session.value("RepertoireBrivel") + "param/ParamCorr.en.fr.dat";
  ASSERT_TRUE(creerDbParamCorr(g, defaut, "", "", "orth"));
  p.paramcorr = "absent.dat";
  ASSERT_TRUE(ouvrirDbParamCorrSiExistence(g, p, etat));
  EXPECT_EQ(p.paramcorr, defaut);
  EXPECT_NE(journalDuLog().find("Harmonisation des index pour les correspondances lexicales."), std::string::npos);
  EXPECT_EQ(recodages(), 2);
  ASSERT_TRUE(fermerDbParamCorr(g, etat, defaut));
}

// Four lines give three entries: the blank one is skipped, the carriage return is dropped and
// capitals are lowered. The 20-letter word is stored cut to its first 15 letters.
TEST_F(CorrespTest, ListesDeMotsVides) {
  ecrireFichier("stop.en", "The\r\nOF\n\nabcdefghijklmnopqrst\n");
  ecrireFichier("stop.fr", "");
  ASSERT_TRUE(creerDbParamCorr(g, "pc.dat", "stop.en", "stop.fr", "orth"));
  ASSERT_TRUE(ouvrirDbParamCorr(g, etat, "pc.dat"));
  ASSERT_TRUE(creerStopList(g, etat));
  ASSERT_TRUE(etat.treedbstoplist1 && etat.treedbstoplist2);
  EXPECT_EQ(etat.treedbstoplist1->size(), 3u);
  EXPECT_TRUE(etat.treedbstoplist1->search("the"));
  EXPECT_TRUE(etat.treedbstoplist1->search("of"));
  EXPECT_FALSE(etat.treedbstoplist1->search("The"));
  ASSERT_TRUE(etat.treedbstoplist1->search("abcdefghijklmno"));
  etat.treedbstoplist1->search("abcdefghijklmno");
  // The search leaves the tree positioned on the entry it found, so current() shows the key as
  // stored, already cut.
  EXPECT_EQ(etat.treedbstoplist1->current()->first, "abcdefghijklmno");
  EXPECT_EQ(etat.treedbstoplist2->size(), 0u);
  // One empty list is enough for the warning; the first one has three words.
  EXPECT_NE(journalDuLog().find("Attention les stoplists sont vides !"), std::string::npos);
  // Only ASCII letters are lowered. The bytes of an accented capital stay as they are.
  EXPECT_EQ(motStopList("ÉtÉ AB"), "Ét\xC3\x89 ab");
  fermerStopList(g, etat);
  EXPECT_EQ(etat.treedbstoplist1, nullptr);
  EXPECT_FALSE(g.stores.imageExists(kImageStopList));
  ASSERT_TRUE(fermerDbParamCorr(g, etat, "pc.dat"));
}

TEST_F(CorrespTest, StopListSansNomDeFichierNestPasDeplacee) {
  // A stored stop-list name whose file part is a folder ("", "..") is left
  // as it is: nothing is created at the param folder or above it.
  const std::string rep = g.session.value("RepertoireBrivel");
  struct Cas {
    const char* nom;
  };
  for (const Cas& c : {Cas{"absent/"}, Cas{"absent/.."}, Cas{"absent\\."}}) {
    // Both files must go before each pass, or creation would stop to ask about overwriting.
    fs::remove("pc.dat");
    fs::remove("pc.cooc.dat");
    ASSERT_TRUE(creerDbParamCorr(g, "pc.dat", c.nom, "stop.fr.txt", "orth")) << c.nom;
    ASSERT_TRUE(ouvrirDbParamCorr(g, etat, "pc.dat")) << c.nom;
    store::Store& pc = g.stores.get(kDbParamCorr);
    EXPECT_EQ(pc.read<std::string>(*pc.first("stoplist1")), c.nom);
    // The second name has a real file part, so it is moved to the param folder in the same pass
    // that leaves the first one alone.
    EXPECT_EQ(pc.read<std::string>(*pc.first("stoplist2")), rep + "param/stop.fr.txt");
    EXPECT_TRUE(fs::is_directory(rep + "param"));
    ASSERT_TRUE(fermerDbParamCorr(g, etat, "pc.dat"));
  }
}

}  // namespace
}  // namespace brivel
