// Which forms serve as transfuges at each stage, and in which class.

#include <gtest/gtest.h>

#include "bitexte.h"

namespace brivel::test {
namespace {

class Classes : public Bitexte {
 protected:
  void SetUp() override {
    Bitexte::SetUp();
    stoplist({"le", "The", "2e", "internationalisation", "à"});
  }
  // The class at stage 1, 2 and 3 ("" when the form is none).
  std::vector<std::string> classes(const std::string& forme, std::string_view contexte = kPasDebutDePhrase) {
    std::vector<std::string> out;
    etat.integrenombre = etat.integremaj = etat.integretransfuge = false;
    for (bool* drapeau : {&etat.integrenombre, &etat.integremaj, &etat.integretransfuge}) {
      *drapeau = true;
      out.emplace_back(transfuge(g, etat, forme, contexte).value_or(""));
    }
    return out;
  }
};

TEST_F(Classes, ByStage) {
  using V = std::vector<std::string>;
  const V mixte{"mixte", "mixte", "mixte"}, nompropre{"", "nompropre", "nompropre"}, autre{"", "", "transfuge"},
      aucune{"", "", ""};
  const std::vector<std::pair<std::string, V>> cas = {
      {"1999", mixte}, {"12h30", mixte}, {"A4", mixte}, {"0.5", mixte},
      {"IV", nompropre}, {"Le", nompropre}, {"Reynaud", nompropre},
      {"X", autre}, {":", autre}, {"!", autre}, {"?", autre}, {"-", autre}, {"phare", autre},
      {",", aucune}, {".", aucune}, {";", aucune},
      // Stop words: none of them unless they hold a digit.
      {"le", aucune}, {"2e", mixte},
      // The stop list is lower-cased, the form is not: "The" stops "the" only.
      {"the", aucune}, {"The", nompropre},
      // The capital is the first character, decoded.
      {"été", autre}, {"Été", nompropre}, {"Ελλάδα", nompropre}, {"ελλάδα", autre},
      {"Москва", nompropre}, {"москва", autre}, {"Łódź", nompropre}, {"łódź", autre},
      // More than one character, not byte: "É" is two bytes but one letter.
      {"É", autre}, {"Ér", nompropre}, {"à", aucune}, {"À", autre},
  };
  for (const auto& [forme, attendu] : cas) EXPECT_EQ(classes(forme), attendu) << forme;
}

// Only a whole stop word stops a form, though the index keeps 15 bytes of a key.
TEST_F(Classes, StopWordsAreComparedInFull) {
  EXPECT_EQ(classes("theatre"), (std::vector<std::string>{"", "", "transfuge"}));
  EXPECT_EQ(classes("les"), (std::vector<std::string>{"", "", "transfuge"}));
  EXPECT_EQ(classes("internationalisation"), (std::vector<std::string>{"", "", ""}));
  EXPECT_EQ(classes("internationalist"), (std::vector<std::string>{"", "", "transfuge"}));
  EXPECT_EQ(classes("internationalisations"), (std::vector<std::string>{"", "", "transfuge"}));
}

// A capitalised word opening its sentence is no name.
TEST_F(Classes, CapitalAtTheStartOfASentenceIsNoName) {
  EXPECT_EQ(classes("Le", "debutdephrase"), (std::vector<std::string>{"", "", "transfuge"}));
}

TEST_F(Classes, DigitsAndCapitals) {
  EXPECT_TRUE(contientChiffre("12h30"));
  EXPECT_FALSE(contientChiffre(""));
  EXPECT_FALSE(contientChiffre("IV"));
  EXPECT_FALSE(commenceParMajuscule(""));
  EXPECT_FALSE(commenceParMajuscule("×2"));  // the multiplication sign among the Latin-1 capitals
  EXPECT_TRUE(commenceParMajuscule("Þórr"));
  EXPECT_FALSE(commenceParMajuscule("ß"));
  EXPECT_TRUE(commenceParMajuscule("\xC9t\xC9"));  // a stray Latin-1 byte É stands for itself
}

// A run finds the shipped stop lists under the program folder, whatever the
// current folder, and a list that is found as named is used as named.
TEST_F(Classes, StopListFilesFoundUnderTheProgramFolder) {
  g.session.append("RepertoireBrivel", binaryDir().string() + "/");
  EXPECT_EQ(fichierStoplist(g, "./param/stoplist.fr.txt"), binaryDir().string() + "/param/stoplist.fr.txt");
  EXPECT_TRUE(std::filesystem::exists(fichierStoplist(g, "./param/stoplist.en.txt")));
  EXPECT_EQ(fichierStoplist(g, "stop.txt"), "stop.txt");
  EXPECT_EQ(fichierStoplist(g, "absent.txt"), "absent.txt");
  EXPECT_EQ(fichierStoplist(g, ""), "");
}

}  // namespace
}  // namespace brivel::test
