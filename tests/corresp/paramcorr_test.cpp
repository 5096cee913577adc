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

TEST(ParamCorrNoms, FichierDeCooccurrences) {
  EXPECT_EQ(nomFichierCooc("pc.en.fr.dat"), "pc.en.fr.cooc.dat");
  EXPECT_EQ(nomFichierCooc("/a/b/ParamCorr.en.fr.dat"), "/a/b/ParamCorr.en.fr.cooc.dat");
  EXPECT_EQ(nomFichierCooc("./param/pc"), "./param/pc.cooc.dat");
  EXPECT_EQ(nomFichierCooc("v1.2\\pc"), "v1.2\\pc.cooc.dat");
  EXPECT_EQ(fullName("b.txt", {"x/a.txt", "y/b.txt", "z/b.txt"}), "y/b.txt");
  EXPECT_FALSE(fullName("c.txt", {"x/a.txt"}));
}

TEST_F(CorrespTest, OuvertureApresCreation) {
  ASSERT_TRUE(creerDbParamCorr(g, "pc.en.fr.dat", "param/stop.en.txt", "param/stop.fr.txt", "base ctag"));
  EXPECT_TRUE(fs::exists("pc.en.fr.dat"));
  EXPECT_TRUE(fs::exists("pc.en.fr.cooc.dat"));
  EXPECT_FALSE(g.nbbin);
  EXPECT_FALSE(g.stores.isOpen(kDbParamCorr));

  ASSERT_TRUE(ouvrirDbParamCorr(g, "pc.en.fr.dat"));
  for (std::string_view c : kCompteursParamCorr) EXPECT_EQ(compteurParamCorr(g, c), 0u) << c;
  EXPECT_EQ(g.codeaaa1, "$$$");
  EXPECT_EQ(g.codeaaa2, "$$$");
  EXPECT_EQ(g.listetagcleindex, (listechaine{"base", "ctag"}));
  EXPECT_EQ(g.listenouveauxfichiers, listechaine{});
  ASSERT_TRUE(g.treedbparamcorr1 && g.treedbparamcorr2 && g.treedbparamcorrcode1 && g.treedbparamcorrcode2 &&
              g.treedbparamcorrcooc);
  EXPECT_EQ(g.treedbparamcorr1->keyLength(), 20);
  EXPECT_EQ(g.treedbparamcorrcode2->keyLength(), 3);
  store::Store& pc = g.stores.get(kDbParamCorr);
  EXPECT_EQ(pc.place(), store::Place::in_ems);
  EXPECT_EQ(pc.read<std::uint32_t>(*pc.first("calcp0")), 0u);
  EXPECT_TRUE(pc.read<std::vector<std::string>>(*pc.first("listefichiers")).empty());
  // Stop-list files that did not exist now name empty files of the program's param folder.
  const std::string rep = g.session.value("RepertoireBrivel");
  EXPECT_EQ(pc.read<std::string>(*pc.first("stoplist1")), rep + "param/stop.en.txt");
  EXPECT_TRUE(fs::exists(rep + "param/stop.fr.txt"));

  ASSERT_TRUE(fermerDbParamCorr(g, "pc.en.fr.dat"));
  EXPECT_FALSE(g.nbbin);
  EXPECT_FALSE(g.codeaaa1);
  EXPECT_FALSE(g.listetagcleindex);
  EXPECT_EQ(g.treedbparamcorr1, nullptr);
  EXPECT_FALSE(g.stores.isOpen(kDbParamCorr));
  EXPECT_FALSE(g.stores.isOpen(kDbParamCorrCooc));
  EXPECT_FALSE(g.stores.imageExists("pc.en.fr.dat"));
  EXPECT_TRUE(g.db_ouvertes.empty());
}

TEST_F(CorrespTest, CreationSurUnFichierExistantDemande) {
  ecrireFichier("pc.dat", "ancien");
  g.io.setKeyboardText("n\n");
  EXPECT_FALSE(creerDbParamCorr(g, "pc.dat", "", "", "orth"));
  EXPECT_EQ(lireFichier("pc.dat"), "ancien");
  EXPECT_FALSE(fs::exists("pc.cooc.dat"));
  EXPECT_NE(ecran.find("pc.dat existe deja. Voulez-vous l'ecraser ? (o/n)"), std::string::npos);
  g.io.setKeyboardText("o\n");
  EXPECT_TRUE(creerDbParamCorr(g, "pc.dat", "", "", "orth"));
  EXPECT_TRUE(ouvrirDbParamCorr(g, "pc.dat"));
  EXPECT_TRUE(fermerDbParamCorr(g, "pc.dat"));
}

TEST_F(CorrespTest, OuvertureRefuseeSansRienLaisserOuvert) {
  ecrireFichier("abime.dat", "pas un store");
  EXPECT_FALSE(ouvrirDbParamCorr(g, "abime.dat"));
  EXPECT_FALSE(ouvrirDbParamCorr(g, "absent.dat"));
  // A parameter store without its co-occurrence companion.
  ASSERT_TRUE(creerDbParamCorr(g, "pc.dat", "", "", "orth"));
  fs::remove("pc.cooc.dat");
  EXPECT_FALSE(ouvrirDbParamCorr(g, "pc.dat"));
  const std::string log = journalDuLog();
  EXPECT_NE(log.find("Impossible d'ouvrir abime.dat"), std::string::npos);
  EXPECT_NE(log.find("Impossible d'ouvrir absent.dat"), std::string::npos);
  EXPECT_NE(log.find("Impossible d'ouvrir pc.cooc.dat"), std::string::npos);
  EXPECT_FALSE(g.stores.isOpen(kDbParamCorr));
  EXPECT_FALSE(g.nbbin);
  EXPECT_TRUE(g.db_ouvertes.empty());
  EXPECT_EQ(lireFichier("abime.dat"), "pas un store");
}

class Fermeture : public CorrespTest {
 protected:
  void SetUp() override {
    CorrespTest::SetUp();
    ASSERT_TRUE(creerDbParamCorr(g, "pc.dat", "", "", "orth"));
    avantParam = lireFichier("pc.dat");
    avantCooc = lireFichier("pc.cooc.dat");
    ASSERT_TRUE(ouvrirDbParamCorr(g, "pc.dat"));
    // What a learning pass leaves: counters, a code given, a pair counted.
    g.nbbin = 7;
    g.nbcomp = 40;
    auto r = majcodeaaalistetoken(g, 1, *g.treedbparamcorr1, *g.treedbparamcorrcode1, {"orth"},
                                  {Token{{"orth", "chat"}}});
    ASSERT_TRUE(r);
    store::Ref c = g.stores.get(kDbParamCorrCooc).insertEnd("", cellcooc{3, 0.5});
    g.treedbparamcorrcooc->insert("$$$$$$", c);
  }

  void rouvrir() {
    ASSERT_TRUE(ouvrirDbParamCorr(g, "pc.dat"));
  }
  std::string avantParam;
  std::string avantCooc;
};

TEST_F(Fermeture, SansPassageP0RienNEstDemandeNiEnregistre) {
  ASSERT_TRUE(fermerDbParamCorr(g, "pc.dat"));
  EXPECT_EQ(ecran.find("Voulez-vous enregistrer"), std::string::npos);
  EXPECT_EQ(lireFichier("pc.dat"), avantParam);
  EXPECT_EQ(lireFichier("pc.cooc.dat"), avantCooc);
}

TEST_F(Fermeture, ApresPassageP0LaReponseDecide) {
  g.modifdbparamcorr = true;
  g.io.setKeyboardText("non\n");
  ASSERT_TRUE(fermerDbParamCorr(g, "pc.dat"));
  EXPECT_NE(ecran.find("Voulez-vous enregistrer les modifications ? (o/n)"), std::string::npos);
  EXPECT_EQ(lireFichier("pc.dat"), avantParam);
  EXPECT_FALSE(g.modifdbparamcorr);

  rouvrir();
  g.nbbin = 7;
  g.modifdbparamcorr = true;
  g.stores.get(kDbParamCorrCooc).insertEnd("", cellcooc{1, -1.0});
  g.io.setKeyboardText("o\n");
  ASSERT_TRUE(fermerDbParamCorr(g, "pc.dat"));
  EXPECT_NE(journalDuLog().find("Patientez SVP. Enregistrement des donnees."), std::string::npos);
  rouvrir();
  EXPECT_EQ(g.nbbin, 7u);
  EXPECT_EQ(g.stores.get(kDbParamCorrCooc).chainSize(""), 1u);
  ASSERT_TRUE(fermerDbParamCorr(g, "pc.dat"));
}

TEST_F(Fermeture, Fermer2NEnregistreQueLesParametresEtGardeLesCodes) {
  ASSERT_TRUE(fermerDbParamCorr2(g, "pc.dat"));
  EXPECT_EQ(ecran.find("Voulez-vous"), std::string::npos);
  EXPECT_EQ(lireFichier("pc.cooc.dat"), avantCooc);
  EXPECT_FALSE(g.stores.isOpen(kDbParamCorr));
  rouvrir();
  EXPECT_EQ(g.nbbin, 7u);
  EXPECT_EQ(g.nbcomp, 40u);
  EXPECT_EQ(g.stores.get(kDbParamCorrCooc).chainSize(""), 0u);
  // The counter went on past the code given before the save: no code twice.
  EXPECT_EQ(g.codeaaa1, "$$%");
  auto r = majcodeaaalistetoken(g, 1, *g.treedbparamcorr1, *g.treedbparamcorrcode1, {"orth"},
                                {Token{{"orth", "chien"}}, Token{{"orth", "chat"}}});
  ASSERT_TRUE(r);
  EXPECT_EQ(tag_valeur((*r)[0], "aaa"), "$$%");
  EXPECT_EQ(tag_valeur((*r)[1], "aaa"), "$$$");
  // Without its state entries the store is not saved and stays open.
  g.nbcomp.reset();
  EXPECT_FALSE(fermerDbParamCorr2(g, "pc.dat"));
  EXPECT_TRUE(g.stores.isOpen(kDbParamCorr));
  ASSERT_TRUE(fermerDbParamCorr(g, "pc.dat"));
}

TEST_F(Fermeture, UnCompteurEpuiseResteEpuiseApresEnregistrement) {
  g.codeaaa2.reset();
  ASSERT_TRUE(fermerDbParamCorr2(g, "pc.dat"));
  rouvrir();
  EXPECT_FALSE(g.codeaaa2);
  EXPECT_EQ(g.codeaaa1, "$$%");
  ASSERT_TRUE(fermerDbParamCorr(g, "pc.dat"));
}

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
  int recodages() {
    const std::string log = journalDuLog();
    int n = 0;
    for (std::size_t p = 0; (p = log.find("Harmonisation des index pour la phrase s1", p)) != std::string::npos; ++p)
      ++n;
    return n;
  }
};

TEST_F(OuvertureSiExistence, RecodeQuandLeFichierAChange) {
  ASSERT_TRUE(creerDbParamCorr(g, "pc.dat", "", "", "orth"));
  g.paramcorr = "pc.dat";
  ASSERT_TRUE(ouvrirDbParamCorrSiExistence(g));
  EXPECT_EQ(recodages(), 2);  // never stamped: both texts
  EXPECT_EQ(tag_valeur(tokens(1)[0][1], "aaa"), "$$%");
  EXPECT_EQ(tag_valeur(tokens(2)[0][0], "aaa"), "$$$");
  EXPECT_EQ(g.session.value(kParamCorrTimeStamp), fileTimeStamp("pc.dat"));
  g.io.flush("journal");
  EXPECT_NE(lireFichier("journal.txt").find("Harmonisation des index avec le fichier de parametres : pc.dat"),
            std::string::npos);
  ASSERT_TRUE(fermerDbParamCorr(g, "pc.dat"));

  ASSERT_TRUE(ouvrirDbParamCorrSiExistence(g));
  EXPECT_EQ(recodages(), 2);
  ASSERT_TRUE(fermerDbParamCorr(g, "pc.dat"));

  fs::last_write_time("pc.dat", fs::last_write_time("pc.dat") - std::chrono::hours(2));
  ASSERT_TRUE(ouvrirDbParamCorrSiExistence(g));
  EXPECT_EQ(recodages(), 4);
  EXPECT_NE(journalDuLog().find("La date du fichier de parametres a change. Harmonisation des index."),
            std::string::npos);
  ASSERT_TRUE(fermerDbParamCorr(g, "pc.dat"));
}

TEST_F(OuvertureSiExistence, FichierParDefautDuProgramme) {
  g.session.append("Suffixe1", ".en");
  g.session.append("Suffixe2", ".fr");
  EXPECT_FALSE(ouvrirDbParamCorrSiExistence(g));
  EXPECT_EQ(journalDuLog().find("parametres pour les correspondances"), std::string::npos);

  const std::string defaut = g.session.value("RepertoireBrivel") + "param/ParamCorr.en.fr.dat";
  ASSERT_TRUE(creerDbParamCorr(g, defaut, "", "", "orth"));
  g.paramcorr = "absent.dat";
  ASSERT_TRUE(ouvrirDbParamCorrSiExistence(g));
  EXPECT_EQ(g.paramcorr, defaut);
  EXPECT_NE(journalDuLog().find("Harmonisation des index pour les correspondances lexicales."), std::string::npos);
  EXPECT_EQ(recodages(), 2);
  ASSERT_TRUE(fermerDbParamCorr(g, defaut));
}

TEST_F(CorrespTest, ListesDeMotsVides) {
  ecrireFichier("stop.en", "The\r\nOF\n\nabcdefghijklmnopqrst\n");
  ecrireFichier("stop.fr", "");
  ASSERT_TRUE(creerDbParamCorr(g, "pc.dat", "stop.en", "stop.fr", "orth"));
  ASSERT_TRUE(ouvrirDbParamCorr(g, "pc.dat"));
  ASSERT_TRUE(creerStopList(g));
  ASSERT_TRUE(g.treedbstoplist1 && g.treedbstoplist2);
  EXPECT_EQ(g.treedbstoplist1->size(), 3u);
  EXPECT_TRUE(g.treedbstoplist1->search("the"));
  EXPECT_TRUE(g.treedbstoplist1->search("of"));
  EXPECT_FALSE(g.treedbstoplist1->search("The"));
  ASSERT_TRUE(g.treedbstoplist1->search("abcdefghijklmno"));
  g.treedbstoplist1->search("abcdefghijklmno");
  EXPECT_EQ(g.treedbstoplist1->current()->first, "abcdefghijklmno");
  EXPECT_EQ(g.treedbstoplist2->size(), 0u);
  EXPECT_NE(journalDuLog().find("Attention les stoplists sont vides !"), std::string::npos);
  EXPECT_EQ(motStopList("ÉtÉ AB"), "Ét\xC3\x89 ab");
  fermerStopList(g);
  EXPECT_EQ(g.treedbstoplist1, nullptr);
  EXPECT_FALSE(g.stores.imageExists(kImageStopList));
  ASSERT_TRUE(fermerDbParamCorr(g, "pc.dat"));
}

}  // namespace
}  // namespace brivel
