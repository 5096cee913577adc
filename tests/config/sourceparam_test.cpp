// Parameter stores written from text: the parsing of a source, the tool that
// builds a store from one, and the shipped stores against their sources.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "config/parametres.h"
#include "config/sourceparam.h"
#include "config_fixture.h"
#include "foundation/store.h"
#include "support/run.h"

namespace brivel::test {
namespace {

namespace fs = std::filesystem;

TEST(SourceParam, LinesAreCheckedAsTheLoaderWouldReadThem) {
  struct Cas {
    const char* texte;
    const char* erreur;  // nullptr: accepted
  };
  const Cas cas[] = {
      {"# comment\n\nRapportLongueursCar=1.0\r\nPt=0.9,0.02,0.02,0.01,0.01,0.02,0.01,0.01\n", nullptr},
      {"  AmplitudeMaximum=60000  \n", nullptr},
      {"Autre:string=x\n", nullptr},
      {"RapportLongueursCar=1.0\nInconnue=3\n", "line 2: unknown key Inconnue"},
      {"Pt=0.9,0.1\n", "line 1: Pt holds 8 values, not 2"},
      {"EtapeArret=deux\n", "line 1: bad value for EtapeArret: deux"},
      {"RapportLongueursCar\n", "line 1: KEY=VALUE expected"},
      {"DecalageAncrage=1\n#\nDecalageAncrage=2\n", "line 3: DecalageAncrage is given twice"},
  };
  for (const Cas& c : cas) {
    std::string erreur;
    const auto lus = lireSourceParam(c.texte, erreur);
    if (c.erreur == nullptr) {
      EXPECT_TRUE(lus) << c.texte << erreur;
    } else {
      EXPECT_FALSE(lus) << c.texte;
      // rfind with position 0 tests that the message starts with the expected text; more may
      // follow it.
      EXPECT_EQ(erreur.rfind(c.erreur, 0), 0u) << c.texte << " gave: " << erreur;
    }
  }
  std::string erreur;
  const auto lus = lireSourceParam("# x\nRapportLongueursCar=1.0\nPt=1,2,3,4,5,6,7,8\nParamCorr=c.dat\n", erreur);
  ASSERT_TRUE(lus);
  // The comment line yields no entry, and the entries keep the order of the text. Pt gets its list
  // type from the key, since the line names none.
  ASSERT_EQ(lus->size(), 3u);
  EXPECT_EQ((*lus)[0].cle, "RapportLongueursCar");
  EXPECT_EQ((*lus)[1].type, TypeParam::listeReels);
  EXPECT_EQ((*lus)[2].valeur, "c.dat");
}

TEST(SourceParam, ToolBuildsAStoreFromASourceThenItsOptions) {
  ConfigFixture f;
  ecrireFichier("s.txt", "# English-French\nRapportLongueursCar=1.0\nDecalageAncrage=1\n"
                         "Pt=0.9,0.05,0.1,0.005,0.005,0.01,0.01,0.01\n");
  const std::string outil = shellQuote((binaryDir() / "brivel-param").string());
  ASSERT_EQ(std::system((outil + " p.dat --from s.txt --set DecalageAncrage=2").c_str()), 0);
  ASSERT_TRUE(chargerParametres(f.g, f.p, "p.dat"));
  EXPECT_EQ(f.p.rapportlongueurscar, 1.0);
  EXPECT_EQ(f.p.decalageancrage, 2);  // the option given after the source wins
  EXPECT_EQ(f.p.variancerapportlongueurscar, 4.0);  // keys the source leaves keep the built-in values
  // Loading also prints the transitions read from Pt, which shows that the eight values came
  // through in order.
  EXPECT_EQ(f.ecran, "Transitions 0.9 0.05 0.1 0.005 0.005 0.01 0.01 0.01\n");

  ecrireFichier("mauvaise.txt", "RapportLongueursCar=1.0\nPt=0.9\n");
  EXPECT_NE(std::system((outil + " q.dat --from mauvaise.txt 2>err.txt").c_str()), 0);
  // A bad source must not leave a half-built store behind.
  EXPECT_FALSE(fs::exists("q.dat"));
  EXPECT_NE(lireFichier("err.txt").find("mauvaise.txt: line 2: Pt holds 8 values, not 1"), std::string::npos)
      << lireFichier("err.txt");
  EXPECT_NE(std::system((outil + " q.dat --from absente.txt 2>/dev/null").c_str()), 0);
}

// Every store the build writes from a source holds what its source says.
TEST(SourceParam, ShippedStoresHoldTheirSources) {
  std::vector<fs::path> sources;
  for (const auto& e : fs::directory_iterator(sourceDir() / "param"))
    if (e.path().filename().string().ends_with(".dat.txt")) sources.push_back(e.path());
  // Directory order is unspecified; sorting makes the runs repeatable.
  std::sort(sources.begin(), sources.end());
  // Without this floor, an empty folder would let the loop check nothing and still pass.
  ASSERT_GE(sources.size(), 2u);
  for (const fs::path& src : sources) {
    const std::string nom = src.filename().string();
    SCOPED_TRACE(nom);
    std::string erreur;
    const auto lus = lireSourceParam(lireFichier(src), erreur);
    ASSERT_TRUE(lus) << erreur;
    // Dropping the last four characters, .txt, turns a name such as x.dat.txt into the store's
    // name, x.dat.
    const fs::path magasin = binaryDir() / "param" / nom.substr(0, nom.size() - 4);
    ConfigFixture f;
    ASSERT_TRUE(chargerParametres(f.g, f.p, magasin.string())) << magasin;
    // A second store system reads the raw records, apart from what chargerParametres made of them,
    // and read-only so that the built file stays as it is.
    store::StoreSystem ss;
    const store::Store& s = ss.openReadOnly("m", magasin.string(), store::Place::in_file);
    for (const ChangementParam& c : *lus) {
      SCOPED_TRACE(c.cle);
      // lireSourceParam has already refused values that do not convert to their type, so the
      // optionals below can be dereferenced.
      switch (c.type) {
        case TypeParam::real:
          EXPECT_EQ(lireparamreal(s, c.cle), *lireReelParam(c.valeur));
          break;
        case TypeParam::integer:
          EXPECT_EQ(lireParamInteger(s, c.cle), *lireEntierParam(c.valeur));
          break;
        case TypeParam::listeReels:
          EXPECT_EQ(lireparamlistereel(s, c.cle), *lireListeParam(c.valeur));
          break;
        case TypeParam::string:
          EXPECT_EQ(lireparamstring(s, c.cle), c.valeur);
          break;
      }
    }
    ss.close("m");
  }
}

}  // namespace
}  // namespace brivel::test
