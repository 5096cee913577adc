/*
 * Checks the helpers that join, split, replace, count, trim and escape text, and those that read
 * language codes from a file name or complete its extension. Most tests walk a table of cases with
 * EXPECT macros, so one failing row does not hide the later ones, and they stream the input into
 * the message to show which row failed. The tests share no state and need no order.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/tools.h"

using namespace brivel;

TEST(Concat, JoinsWithAndWithoutSeparator) {
  EXPECT_EQ(concatListeChaine({}), "");
  EXPECT_EQ(concatListeChaine({"Le", " ", "chat"}), "Le chat");
  EXPECT_EQ(concatListeChaineNonRec({"a", "", "b"}), "ab");
  EXPECT_EQ(concatListeChaineSep({}, ","), "");
  EXPECT_EQ(concatListeChaineSep({"x"}, ","), "x");
  EXPECT_EQ(concatListeChaineSep({"1", "2", "3"}, ", "), "1, 2, 3");
  // Separators go between elements, empty or not: two empty strings still give one "-", while a
  // single element gives none.
  EXPECT_EQ(concatListeChaineSep({"", ""}, "-"), "-");
}

TEST(Concat, LongListJoinsWithoutLoss) {
  listechaine l(200000, "ab");
  std::string s = concatListeChaineNonRec(l);
  // 200000 copies of two bytes make 400000. ASSERT ends the test on a wrong size, because substr
  // throws when its start lies past the end.
  ASSERT_EQ(s.size(), 400000u);
  EXPECT_EQ(s.substr(399998), "ab");
}

TEST(EspOuVide, EmptyOrOneBlank) {
  EXPECT_EQ(espOuVide(""), "");
  EXPECT_EQ(espOuVide(" "), " ");
  EXPECT_EQ(espOuVide("\t\t"), " ");
  EXPECT_EQ(espOuVide("word"), " ");
}

TEST(Split, KeepsEmptyPieces) {
  struct Case {
    std::string in;
    char sep;
    listechaine out;
  };
  // The number of pieces is that of the separators plus one: "a;;b" has two and gives three
  // pieces, and the empty text gives one empty piece, not an empty list.
  const std::vector<Case> cases = {
      {"", ';', {""}},
      {"abc", ';', {"abc"}},
      {"a;b", ';', {"a", "b"}},
      {"a;", ';', {"a", ""}},
      {";a", ';', {"", "a"}},
      {"a;;b", ';', {"a", "", "b"}},
      {";", ';', {"", ""}},
      {"x y  z", ' ', {"x", "y", "", "z"}},
  };
  for (const auto& c : cases) EXPECT_EQ(split(c.in, c.sep), c.out) << '"' << c.in << '"';
}

TEST(Split, SplitChaineDropsEmptyPieces) {
  struct Case {
    char sep;
    std::string in;
    listechaine out;
  };
  const std::vector<Case> cases = {
      {' ', " a  b ", {"a", "b"}},
      {' ', "", {}},
      {' ', "abc", {"abc"}},
      {';', ";", {}},
      {';', ";;a;;b;", {"a", "b"}},
      {';', "a b;c", {"a b", "c"}},
      {' ', "   ", {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(splitChaine(c.sep, c.in), c.out) << '"' << c.in << '"';
    // The same text cut by split keeps the empty pieces that splitChaine drops.
    listechaine kept;
    // For ";;a;;b;" split gives six pieces, four of them empty, and the filter leaves "a" and "b".
    // Note that split takes the text first, splitChaine the separator.
    for (auto& piece : split(c.in, c.sep))
      if (!piece.empty()) kept.push_back(piece);
    EXPECT_EQ(kept, c.out) << '"' << c.in << '"';
  }
}

TEST(Replace, FirstVersusEveryOccurrence) {
  struct Case {
    std::string s, searched, repl, first, every;
  };
  const std::vector<Case> cases = {
      {"a-b-c", "-", "+", "a+b-c", "a+b+c"},
      {"abc", "x", "y", "abc", "abc"},
      {"", "x", "y", "", ""},
      // A replacement holding the searched text is not scanned again.
      {"aa", "a", "aa", "aaa", "aaaa"},
      {"abab", "ab", "abab", "ababab", "abababab"},
      // Overlapping candidates: left to right, each match consumed.
      {"aaa", "aa", "b", "ba", "ba"},
      {"l'homme", "'", "\\'", "l\\'homme", "l\\'homme"},
      {"xyz", "xyz", "", "", ""},
      // An empty searched string leaves the text as it is.
      {"abc", "", "Z", "abc", "abc"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(replaceString(c.s, c.searched, c.repl), c.first) << c.s << " / " << c.searched;
    EXPECT_EQ(replaceString2(c.s, c.searched, c.repl), c.every) << c.s << " / " << c.searched;
  }
}

TEST(Replace, ReplaceCharDoesNotRescan) {
  // The replacement holds the searched character itself, so scanning it again would never end.
  EXPECT_EQ(replaceChar("a b c", ' ', "  "), "a  b  c");
  EXPECT_EQ(replaceChar("a&b", '&', "&amp;"), "a&amp;b");
  EXPECT_EQ(replaceChar("abc", 'x', "y"), "abc");
  EXPECT_EQ(replaceChar("a\nb", '\n', ""), "ab");
}

TEST(Count, CountAndLastPosition) {
  EXPECT_EQ(countChar("", 'a'), 0u);
  EXPECT_EQ(countChar("banana", 'a'), 3u);
  EXPECT_EQ(countChar("\xC3\xA9t\xC3\xA9", '\xC3'), 2u);  // bytes, not characters
  // Positions count from one: the last dot of "a.b.c" has index 3 and gives 4. Zero is not used
  // for a missing character; the optional is empty instead.
  EXPECT_EQ(searchCharLast("a.b.c", '.'), 4u);
  EXPECT_EQ(searchCharLast(".", '.'), 1u);
  EXPECT_EQ(searchCharLast("abc", 'c'), 3u);
  EXPECT_FALSE(searchCharLast("abc", '.').has_value());
  EXPECT_FALSE(searchCharLast("", '.').has_value());
}

TEST(ToHTML, EscapesMarkupCharacters) {
  struct Case {
    std::string in, out;
  };
  // The rows with control bytes pass their length, since a plain literal would end at "\0". The
  // literal after "\x0C" is cut in two because a hex escape would also swallow the "b" of "break".
  // Each forbidden byte becomes one blank, whereas tab, line feed and carriage return stay.
  const std::vector<Case> cases = {
      {"", ""},
      {"plain text", "plain text"},
      {"a & b", "a &amp; b"},
      {"&amp;", "&amp;amp;"},  // already escaped text is escaped again
      {"\"quoted\"", "&quot;quoted&quot;"},
      {"<s id=\"1\">", "&lt;s id=&quot;1&quot;&gt;"},
      {"l'homme", "l'homme"},  // the apostrophe stays
      {"caf\xC3\xA9 \xE2\x80\x94 \xC2\xA4", "caf\xC3\xA9 \xE2\x80\x94 \xC2\xA4"},  // UTF-8 intact
      {"a\tb\nc\rd", "a\tb\nc\rd"},
      // Bytes XML 1.0 forbids never reach an export.
      {std::string("page\x0C" "break\x01\x1F", 12), "page break  "},
      {std::string("a\0b", 3), "a b"},
  };
  for (const auto& c : cases) EXPECT_EQ(toHTML(c.in), c.out) << c.in;
}

TEST(Trim, BlanksAreSpaceLineFeedAndTab) {
  struct Case {
    std::string in, l, r, both;
  };
  const std::vector<Case> cases = {
      {"", "", "", ""},
      {"   ", "", "", ""},
      {" \t\n", "", "", ""},
      {"  a b  ", "a b  ", "  a b", "a b"},
      {"\ta\n", "a\n", "\ta", "a"},
      // A carriage return is not a blank and protects what lies beyond it.
      {"\ra\r", "\ra\r", "\ra\r", "\ra\r"},
      {" \r a \r ", "\r a \r ", " \r a \r", "\r a \r"},
      {"x", "x", "x", "x"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ltrim(c.in), c.l) << '"' << c.in << '"';
    EXPECT_EQ(rtrim(c.in), c.r) << '"' << c.in << '"';
    EXPECT_EQ(trim(c.in), c.both) << '"' << c.in << '"';
  }
}

TEST(FileNameLangues, ReadsBothLanguageForms) {
  struct Case {
    std::string in;
    NomLangues out;
  };
  // The codes are read from the end, before the last extension, so "my.book.de.it.txt" keeps the
  // dot in its name. A failure empties all three fields, but ".en.fr.txt" also has an empty name:
  // only the codes tell the two apart.
  const std::vector<Case> cases = {
      {"bovary.en-fr.tmx", {"bovary", "en", "fr"}},
      {"bovary.en.fr.ces", {"bovary", "en", "fr"}},
      {"corpus/bovary.en.fr.xml", {"corpus/bovary", "en", "fr"}},
      {"c:\\data\\bovary.en-fr.txt", {"c:\\data\\bovary", "en", "fr"}},
      {"my.book.de.it.txt", {"my.book", "de", "it"}},
      {".en.fr.txt", {"", "en", "fr"}},
      // One language only, or codes that are not two bytes: nothing.
      {"bovary.en.txt", {"", "", ""}},
      {"bovary.eng.fra.txt", {"", "", ""}},
      {"bovary.en-fra.txt", {"", "", ""}},
      {"bovary.en_fr.txt", {"", "", ""}},
      {"bovary", {"", "", ""}},
      {"", {"", "", ""}},
      // Dots of a folder do not make extensions.
      {"a.en/fr.txt", {"", "", ""}},
      {"dir.en.fr/book.txt", {"", "", ""}},
  };
  for (const auto& c : cases) EXPECT_EQ(fileName_Langues(c.in), c.out) << c.in;
}

TEST(AjouteExtension, AddsFormatExtensionOnlyWhenMissingOrShort) {
  struct Case {
    std::string file, format, out;
  };
  // An added extension has at most three bytes of the format, so "html" gives ".htm"; "kwic" gives
  // ".txt". An extension of three or four bytes is kept even when it differs from the format, one
  // of two is not, and a final dot is not doubled.
  const std::vector<Case> cases = {
      {"result.tmx", "tmx", "result.tmx"},
      {"result.html", "tmx", "result.html"},
      {"result", "tmx", "result.tmx"},
      {"result", "cesalign", "result.ces"},
      {"result", "full_tmx", "result.ful"},
      {"result", "kwic", "result.txt"},
      {"result.", "txt12", "result.txt"},
      {"result.tm", "tmx", "result.tm.tmx"},
      {"out.d/result", "html", "out.d/result.htm"},
  };
  for (const auto& c : cases) EXPECT_EQ(ajouteExtension(c.file, c.format), c.out) << c.file;
}
