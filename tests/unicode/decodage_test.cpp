// Decoding of input documents with their faults counted: replacements for
// undecodable bytes, NUL characters told apart.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/unicode.h"

using namespace brivel;
using namespace std::string_literals;

namespace {

const std::string kFFFD = "\xEF\xBF\xBD";

TEST(DecoderTexte, ReplacesAndCountsWhatTheEncodingCannotHold) {
  struct Cas {
    std::string codage, octets, texte;
    std::size_t invalides, nuls;
  };
  const std::vector<Cas> cas = {
      {"UTF-8", "caf\xC3\xA9 \xE2\x82\xAC\xF0\x9F\x98\x80", "caf\xC3\xA9 \xE2\x82\xAC\xF0\x9F\x98\x80", 0, 0},
      {"UTF-8", "\xEF\xBB\xBFsans marque", "sans marque", 0, 0},
      // Stray continuation, lead byte cut short, overlong form, encoded
      // surrogate, a byte never in UTF-8, a sequence cut by the end.
      {"UTF-8", "a\x80" "b", "a" + kFFFD + "b", 1, 0},
      {"UTF-8", "a\xC3z", "a" + kFFFD + "z", 1, 0},
      {"UTF-8", "a\xC0\xAF", "a" + kFFFD + kFFFD, 2, 0},
      {"UTF-8", "\xED\xA0\x80", kFFFD + kFFFD + kFFFD, 3, 0},
      {"UTF-8", "\xFF\xFE", kFFFD + kFFFD, 2, 0},
      {"UTF-8", "fin\xE2\x82", "fin" + kFFFD + kFFFD, 2, 0},
      {"UTF-8", "a\0b\0"s, "ab", 0, 2},
      {"UTF-8", "\0\xFF"s, kFFFD, 1, 1},
      // The same faults amid runs of plain ASCII longer than a word.
      {"UTF-8", "abcdefgh\x80ijklmnopq", "abcdefgh" + kFFFD + "ijklmnopq", 1, 0},
      {"UTF-8", "abcdefg\0hijklmnopqrstuvw\0"s, "abcdefghijklmnopqrstuvw", 0, 2},
      {"UTF-8", "ligne \xC3\xA9t\xC3\xA9 longue, sans faute", "ligne \xC3\xA9t\xC3\xA9 longue, sans faute", 0, 0},
      // Every byte is a Latin-1 character; NUL is still no text.
      {"ISO-Latin-1", "\xE9\xFF", "\xC3\xA9\xC3\xBF", 0, 0},
      {"ISO-Latin-1", "a\0b"s, "ab", 0, 1},
      // UTF-16: lone surrogates and an odd last byte are replaced; zero
      // units are NUL, whichever the byte order.
      {"UTF-16", "\xFF\xFE" "a\0\x00\xD8" "b\0"s, "a" + kFFFD + "b", 1, 0},
      {"UTF-16", "a\0\x00\xDC" "c"s, "a" + kFFFD + kFFFD, 2, 0},
      {"UTF-16", "\xFE\xFF\0a\0\0\0b"s, "ab", 0, 1},
      {"UTF-16", "a\0\0\0b\0\0\0\0\0"s, "ab", 0, 1},  // the zero units at the end end the text
      {"UTF-16", "\x3D\xD8\x00\xDE"s, "\xF0\x9F\x98\x80", 0, 0},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.codage + " case " + std::to_string(&c - cas.data()));
    // From a view of the bytes, and from bytes handed over.
    for (const auto& d :
         {decoderTexte(c.codage, std::string_view(c.octets)), decoderTexteCede(c.codage, std::string(c.octets))}) {
      ASSERT_TRUE(d);
      EXPECT_EQ(d->texte, c.texte);
      EXPECT_EQ(d->invalides, c.invalides);
      EXPECT_EQ(d->nuls, c.nuls);
    }
  }
  EXPECT_FALSE(decoderTexte("latin1", "a"));
}

TEST(DecoderTexte, SoundUtf8IsGivenUnchangedAndMatchesTheConversion) {
  std::string t;
  for (int i = 0; i < 2000; ++i) t += "ligne \xC3\xA9t\xC3\xA9 " + std::to_string(i) + "\n";
  const auto d = decoderTexte(kUTF8, t);
  ASSERT_TRUE(d);
  EXPECT_EQ(d->texte, t);
  EXPECT_EQ(d->invalides + d->nuls, 0u);
  // Latin-1 and UTF-16 give what the plain conversions give.
  const std::string iso = strUTF82StrISO(t);
  EXPECT_EQ(decoderTexte(kISOLatin1, iso)->texte, strISO2StrUTF8(iso));
  const std::string uni = strUTF82StrUni(t);
  EXPECT_EQ(decoderTexte(kUTF16, uni)->texte, strUni2strUTF8(uni));
}

}  // namespace
