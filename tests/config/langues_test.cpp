/*
 * Exercises the parsing of the language list, the choice between its possible sources and the
 * search for a language in a file name. lirelistelangues takes the list from the working folder,
 * else from the program folder held in the session, else from the built-in values, and
 * filename_langue then looks names up in the result. Tests that write files build a ConfigFixture
 * first, because their relative paths land in its working folder.
 */
#include <gtest/gtest.h>

#include "config/langues.h"
#include "config_fixture.h"

namespace brivel::test {
namespace {

TEST(ListeLangues, ParsesTheBracketedListAndRejectsAnythingElse) {
  using V = std::vector<std::string>;
  struct Cas {
    std::string ligne;
    std::optional<V> attendu;
  };
  // An empty pair of brackets is a valid list without entries, which differs from nullopt, the
  // answer to malformed text. Codes are lowered while parsing, so "FR" is stored as "fr".
  const Cas cas[] = {
      {R"(["en","fr"])", V{"en", "fr"}},
      {"\xEF\xBB\xBF[\"en\",\"fr\"]", V{"en", "fr"}},  // byte-order mark
      {R"( [ "en" , "FR" ] )", V{"en", "fr"}},          // blanks, upper case
      {"[\"en\",\"fr\"]\r", V{"en", "fr"}},              // CR LF file
      {"[]", V{}},
      {"", std::nullopt},
      {R"("en","fr")", std::nullopt},
      {R"(["en","fr")", std::nullopt},
      {"[en,fr]", std::nullopt},
      {R"(["en" "fr"])", std::nullopt},
      {R"(["en",])", std::nullopt},
      {R"(["en"] x)", std::nullopt},
      {R"(["en)", std::nullopt},
  };
  for (const auto& c : cas) EXPECT_EQ(analyserListeLangues(c.ligne), c.attendu) << c.ligne;
}

TEST(ListeLangues, FileNameLanguageWithTheBuiltInList) {
  ConfigFixture f;
  f.listelangues = lirelistelangues(f.g);  // no list file in the working folder
  ASSERT_TRUE(f.listelangues);
  EXPECT_EQ(*f.listelangues, listeLanguesIntegree());
  EXPECT_EQ(f.listelangues->size(), 26u);
  struct Cas {
    const char* nom;
    std::optional<std::string> langue;
  };
  // The candidate lies between the last two dots and needs something after the second one:
  // "corpus.xx.en.txt" gives "en", while "text.en." gives nothing. The result keeps the spelling
  // of the name, hence "EN" although the list holds "en".
  const Cas cas[] = {
      {"bovary.en.txt", "en"},
      {"bovary.EN.txt", "EN"},
      {"a.b.fr.txt", "fr"},
      {"corpus.xx.en.txt", "en"},
      {"text.en.", std::nullopt},
      {"text.en.x", "en"},
      {"text.txt", std::nullopt},
      {"sansextension", std::nullopt},
      {"bovary.zh.txt", "zh"},
      {"bovary.ko.txt", std::nullopt},
      {"fr.en.txt", "en"},  // the first part is not between two dots
      {"corpus.de.v1/bovary.fr.txt", "fr"},
      {"corpus.de.v1\\bovary.txt", std::nullopt},
      {"./exemples/bovary.fr.txt", "fr"},
  };
  for (const auto& c : cas) EXPECT_EQ(filename_langue(f.listelangues, c.nom), c.langue) << c.nom;
}

TEST(ListeLangues, FileNameLanguageWithAListFile) {
  ConfigFixture f;
  std::filesystem::create_directory("param");
  ecrireFichier("param/lang.list.txt", "\xEF\xBB\xBF[\"ko\",\"EN\"]\nsecond line ignored\n");
  f.listelangues = lirelistelangues(f.g);
  ASSERT_TRUE(f.listelangues);
  // The file's list replaces the built-in one instead of extending it, which is why the "fr" name
  // below finds nothing.
  EXPECT_EQ(*f.listelangues, (std::vector<std::string>{"ko", "en"}));
  EXPECT_EQ(filename_langue(f.listelangues, "bovary.ko.txt"), "ko");
  EXPECT_EQ(filename_langue(f.listelangues, "bovary.En.txt"), "En");
  EXPECT_EQ(filename_langue(f.listelangues, "bovary.fr.txt"), std::nullopt);
  EXPECT_EQ(f.journal(), "");
}

TEST(ListeLangues, MalformedListFileIsLoggedAndTheBuiltInListUsed) {
  // The last text opens a bracket and does not close it on the first line; a partly readable list
  // is dropped whole, not cut down to its good entries.
  for (const std::string texte : {"", "en fr\n", "[\"en\",\"fr\"\n"}) {
    ConfigFixture f;
    std::filesystem::create_directory("param");
    ecrireFichier("param/lang.list.txt", texte);
    f.listelangues = std::vector<std::string>{"xx"};
    f.listelangues = lirelistelangues(f.g);
    ASSERT_TRUE(f.listelangues);
    EXPECT_EQ(*f.listelangues, listeLanguesIntegree()) << texte;
    EXPECT_NE(f.journal().find("param/lang.list.txt est mal formee"), std::string::npos) << texte;
  }
}

TEST(ListeLangues, ShippedListBesideTheProgramServesRunsFromAnyFolder) {
  ConfigFixture f;
  std::filesystem::create_directories("prog/param");
  ecrireFichier("prog/param/lang.list.txt", "[\"ko\"]\n");
  // The session entry gives the program folder with its trailing slash; the list is found in the
  // param subfolder below it.
  f.g.session.append("RepertoireBrivel", (f.dir.path() / "prog").string() + "/");
  f.listelangues = lirelistelangues(f.g);
  EXPECT_EQ(filename_langue(f.listelangues, "bovary.ko.txt"), "ko");
  // "en" is in the built-in list, so a miss here proves that the program's list was the one used.
  EXPECT_EQ(filename_langue(f.listelangues, "bovary.en.txt"), std::nullopt);

  // A list in the working folder comes first.
  std::filesystem::create_directory("param");
  ecrireFichier("param/lang.list.txt", "[\"en\"]\n");
  f.listelangues = lirelistelangues(f.g);
  EXPECT_EQ(filename_langue(f.listelangues, "bovary.en.txt"), "en");
}

TEST(ListeLangues, TheShippedListFileParses) {
  auto texte = lireFichier(sourceDir() / "param/lang.list.txt");
  // As in a normal read, the first line alone is parsed. Without a line break, find gives npos and
  // substr keeps the whole text.
  auto ligne = texte.substr(0, texte.find('\n'));
  EXPECT_EQ(analyserListeLangues(ligne), listeLanguesIntegree());
}

}  // namespace
}  // namespace brivel::test
