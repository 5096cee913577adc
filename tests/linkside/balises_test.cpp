#include <gtest/gtest.h>

#include "document/balises.h"

using namespace brivel;

TEST(TagAttributes, ValueOfAnAttribute) {
  struct Case {
    const char* attributs;
    const char* nom;
    const char* valeur;
  };
  const Case cases[] = {
      {R"(id="s1" lang="en")", "id", "s1"},
      {R"(id="s1" lang="en")", "ID", "s1"},
      {R"(ID="S1")", "id", "S1"},
      {R"(id="s1" lang="en")", "lang", "en"},
      // Found at the end of a longer name, first occurrence wins.
      {R"(xml:id="a1")", "id", "a1"},
      {R"(nid="3" id="4")", "id", "3"},
      // Single quotes are not quotes: the next double-quoted text is taken.
      {R"(id='x' lang="en")", "id", "en"},
      // No blank before "=", a missing closing quote, an absent name.
      {R"(id = "x")", "id", ""},
      {R"(id="x)", "id", ""},
      {R"(lang="en")", "id", ""},
      {"", "id", ""},
      {R"(id="")", "id", ""},
      // An empty name gives the value of the first attribute.
      {R"(n="1" id="2")", "", "1"},
      // Values keep their bytes (UTF-8 and case).
      {"titre=\"\xC3\x89t\xC3\xA9\"", "TITRE", "\xC3\x89t\xC3\xA9"},
  };
  for (const Case& c : cases) EXPECT_EQ(attribut_valeur(c.attributs, c.nom), c.valeur) << c.attributs;
}
