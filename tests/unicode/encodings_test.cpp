#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "foundation/unicode.h"

using namespace brivel;
using namespace std::string_literals;

namespace {

// Shows bytes as hex so a failing comparison is readable.
std::string hex(std::string_view s) {
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : s) {
    if (!out.empty()) out += ' ';
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

const std::string kEAcute = "\xC3\xA9";
const std::string kEuro = "\xE2\x82\xAC";
const std::string kGrin = "\xF0\x9F\x98\x80";  // U+1F600, outside the 16-bit range

}  // namespace

TEST(Encoder, ServesExactlyItsPairs) {
  struct Case {
    std::string from, to, in;
    std::optional<std::string> out;
  };
  const std::vector<Case> cases = {
      {"UTF-8", "UTF-8", "", ""},
      {"UTF-8", "UTF-8", "caf" + kEAcute, "caf" + kEAcute},
      {"UTF-8", "UTF-8", "\xEF\xBB\xBF" "abc", "abc"},  // byte-order mark removed
      {"UTF-8", "ISO-Latin-1", "caf" + kEAcute, "caf\xE9"},
      {"ISO-Latin-1", "ISO-Latin-1", "caf\xE9", "caf\xE9"},
      {"ISO-Latin-1", "UTF-8", "caf\xE9", "caf" + kEAcute},
      {"UTF-16", "UTF-16", "A\0"s, "A\0"s},
      {"UTF-16", "UTF-8", "\xE9\0\xAC\x20"s, kEAcute + kEuro},
      {"UTF-16", "ISO-Latin-1", "\xE9\0\xAC\x20"s, "\xE9\xBF"},
      {"UTF-16", "ISO-Latin-1", "\xFE\xFF\0\xE9"s, "\xE9"},
      {"UTF-8", "UTF-16", "a", std::nullopt},
      {"ISO-Latin-1", "UTF-16", "a", std::nullopt},
      {"utf-8", "UTF-8", "a", std::nullopt},
      {"UTF-8", "latin1", "a", std::nullopt},
      {"", "", "", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.from + " -> " + c.to + " on " + hex(c.in));
    auto got = encoder(c.from, c.to, c.in);
    ASSERT_EQ(got.has_value(), c.out.has_value());
    if (got) {
      EXPECT_EQ(hex(*got), hex(*c.out));
    }
  }
}

TEST(Encoder, CharsetLabels) {
  EXPECT_EQ(charset("UTF-16"), "Unicode");
  EXPECT_EQ(charset("UTF-8"), "utf-8");
  EXPECT_EQ(charset("ISO-Latin-1"), "iso-8859-1");
  EXPECT_FALSE(charset("utf-8"));
  EXPECT_FALSE(charset(""));
}

TEST(Latin1, FromUtf8) {
  struct Case {
    std::string in, out;
  };
  const std::vector<Case> cases = {
      {"", ""},
      {kEAcute, "\xE9"},
      {"\xC4\xB3", "\xBF"},                      // U+0133 has no Latin-1 form
      {kEuro, "\xBF"},
      {"\xE2\x80\xBE", "\xAF"},                  // overline -> macron
      {"\xEF\xBC\xA1", "A"},                     // full-width A
      {"\xEF\xBD\x9E", "~"},                     // last full-width form
      {"\xEF\xBD\x9F", "\xBF"},                  // just past them
      {"\xC2\x80", "\x80"},                      // C1 control keeps its byte
      {"x" + kGrin + "y", "x\xBFy"},             // four-byte character, then on
      {"a\x80" "b", "a\xBF" "b"},                // stray continuation byte
      {"a\xFF" "b", "a\xBF" "b"},
      {"\xC3" "A", "\xBF" "A"},                  // lead byte without continuation
      {"\xE2\x82" "x", "\xBF\xBFx"},             // cut-short sequence: one mark per byte
      {"ab\xC3", "ab\xBF"},                      // cut short by the end
      {"\xC0\xAF", "\xBF\xBF"},                  // overlong form of '/'
      {"\xED\xA0\x80", "\xBF\xBF\xBF"},          // encoded surrogate
      {"\xEF\xBB\xBF" "abc", "abc"},             // byte-order mark removed
      {"a\xEF\xBB\xBF", "a\xBF"},                // but only at the start
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(hex(c.in));
    EXPECT_EQ(hex(strUTF82StrISO(c.in)), hex(c.out));
  }
}

TEST(Latin1, ToUtf8AndBackForEveryByte) {
  EXPECT_EQ(hex(strISO2StrUTF8("\xE9")), "C3 A9");
  EXPECT_EQ(hex(strISO2StrUTF8("\x80")), "C2 80");
  EXPECT_EQ(hex(strISO2StrUTF8("\xFF")), "C3 BF");
  EXPECT_EQ(strISO2StrUTF8("plain ascii"), "plain ascii");
  EXPECT_EQ(hex(charISO2StrUTF8(0xE9)), "C3 A9");
  EXPECT_EQ(charISO2StrUTF8('a'), "a");
  std::string all;
  for (int b = 1; b < 256; ++b) all.push_back(static_cast<char>(b));
  const std::string utf8 = strISO2StrUTF8(all);
  EXPECT_EQ(strUTF8_len(utf8), all.size());
  EXPECT_EQ(strUTF82StrISO(utf8), all);
}

TEST(Utf16, ToUtf8) {
  struct Case {
    std::string in, out;
  };
  const std::vector<Case> cases = {
      {""s, ""},
      {"A\0\xE9\0\xAC\x20"s, "A" + kEAcute + kEuro},
      {"\xFF\xFE" "A\0"s, "A"},                          // little-endian mark removed
      {"\xFE\xFF\0A\0\xE9"s, "A" + kEAcute},             // big-endian mark: read big-endian
      {"\x3D\xD8\x00\xDE"s, kGrin},                      // surrogate pair
      {"\xFF\xFE\x3D\xD8\x00\xDE"s, kGrin},
      {"\xFE\xFF\xD8\x3D\xDE\x00"s, kGrin},
      {"\x3D\xD8" "A\0"s, "\xEF\xBF\xBD" "A"},           // lone high surrogate
      {"\x00\xDE" "A\0"s, "\xEF\xBF\xBD" "A"},           // lone low surrogate
      {"A\0\x3D\xD8"s, "A\xEF\xBF\xBD"},                 // high surrogate at the end
      {"A\0B"s, "A\xEF\xBF\xBD"},                        // odd last byte
      {"A\0\0\0B\0"s, "AB"},                             // zero unit gives nothing
      {"A\0\xFF\xFE"s, "A\xEF\xBB\xBF"},                 // a mark past the start is text
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(hex(c.in));
    EXPECT_EQ(hex(strUni2strUTF8(c.in)), hex(c.out));
  }
  // A reader converting piece by piece passes on the order of the first piece.
  EXPECT_EQ(utf16ByteOrder("\xFE\xFF\0A"s), ByteOrder::big);
  EXPECT_EQ(utf16ByteOrder("\xFF\xFE" "A\0"s), ByteOrder::little);
  EXPECT_FALSE(utf16ByteOrder("A\0"s));
  EXPECT_FALSE(utf16ByteOrder("\xFF"));
  EXPECT_EQ(strUni2strUTF8("\0B\0\n"s, ByteOrder::big), "B\n");
  EXPECT_EQ(strUni2strUTF8("\xFF\xFE" "B\0"s, ByteOrder::big), "B");  // the mark wins
}

TEST(Utf16, LinesCutOnUnitBoundaries) {
  // U+0A0A holds two LF bytes but is no line end; U+0100 + LF has a LF byte
  // at an odd offset in little-endian order.
  const std::string le = "\xFF\xFE\x0A\x0A\x00\x01\n\0B\0"s;
  EXPECT_EQ(utf16LineLength(le), 8u);
  EXPECT_EQ(utf16LineLength(std::string_view(le).substr(8)), 2u);  // no LF: the rest
  EXPECT_EQ(utf16LineLength(""), 0u);
  const std::string be = "\xFE\xFF\x0A\x0A\x01\x00\0\nB"s;
  EXPECT_EQ(utf16LineLength(be, ByteOrder::big), 8u);
  EXPECT_EQ(utf16LineLength(be, ByteOrder::little), be.size());
  // Line by line, with the order of the first line passed on.
  const ByteOrder order = utf16ByteOrder(be).value_or(ByteOrder::little);
  std::string_view rest = be;
  std::string text;
  while (!rest.empty()) {
    const std::size_t n = utf16LineLength(rest, order);
    text += strUni2strUTF8(rest.substr(0, n), order);
    rest.remove_prefix(n);
  }
  EXPECT_EQ(hex(text), hex("\xE0\xA8\x8A\xC4\x80\n\xEF\xBF\xBD"));
}

TEST(Utf16, FromUtf8) {
  struct Case {
    std::string in, out;
  };
  const std::vector<Case> cases = {
      {"", "\0\0"s},
      {"A", "A\0\0\0"s},
      {"\xC2\x92", "'\0\0\0"s},                           // U+0092 -> apostrophe
      {kEAcute + kEuro, "\xE9\0\xAC\x20\0\0"s},
      {kGrin, "\x3D\xD8\x00\xDE\0\0"s},                   // surrogate pair
      {"\xF4\x8F\xBF\xBF", "\xFF\xDB\xFF\xDF\0\0"s},      // U+10FFFF
      {"a\xFF" "b", "a\0\xFD\xFF" "b\0\0\0"s},            // undecodable byte replaced, rest kept
      {"\xEF\xBB\xBF" "A", "A\0\0\0"s},                   // byte-order mark removed
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(hex(c.in));
    EXPECT_EQ(hex(strUTF82StrUni(c.in)), hex(c.out));
  }
}

TEST(Utf16, RoundTrips) {
  const std::vector<std::string> texts = {
      "", "plain", "caf" + kEAcute, kEuro + " 5", kGrin, "a" + kGrin + "b" + kGrin,
      "\xF0\x90\x80\x80", "\xF4\x8F\xBF\xBF", "\xEF\xBF\xBF", "\xE0\xA0\x80",
  };
  for (const auto& t : texts) {
    SCOPED_TRACE(hex(t));
    EXPECT_EQ(hex(strUni2strUTF8(strUTF82StrUni(t))), hex(t));
    EXPECT_EQ(encoder("UTF-16", "UTF-8", strUTF82StrUni(t)), t);
  }
}

TEST(Encoder, LongTextConvertedWhole) {
  // More than 40,000 bytes, with two-byte characters straddling every
  // round-number boundary, and a lead byte as byte 30,000.
  std::string text;
  while (text.size() < 29999) text += "abc ";
  text.resize(29999);
  while (text.size() < 40000) text += kEAcute + "t" + kEAcute + " ";
  text += "END";
  ASSERT_EQ(static_cast<unsigned char>(text[29999]), 0xC3);
  auto iso = encoder("UTF-8", "ISO-Latin-1", text);
  ASSERT_TRUE(iso);
  EXPECT_EQ(iso->size(), strUTF8_len(text));
  EXPECT_EQ(iso->substr(iso->size() - 3), "END");
  EXPECT_EQ(encoder("ISO-Latin-1", "UTF-8", *iso), text);
  EXPECT_EQ(strUni2strUTF8(strUTF82StrUni(text)), text);
  EXPECT_EQ(strUTF82StrUni(text).size(), 2 * strUTF8_len(text) + 2);
}

TEST(Encoder, StrayByteInTheMiddleKeepsTheRest) {
  std::string text;
  for (int i = 0; i < 1000; ++i) text += kEAcute + "x";
  std::string broken = text.substr(0, 1500) + "\x80" + text.substr(1500);
  const std::string iso = strUTF82StrISO(broken);
  ASSERT_EQ(iso.size(), 2001u);
  EXPECT_EQ(static_cast<unsigned char>(iso[1000]), 0xBF);
  EXPECT_EQ(iso.substr(0, 1000) + iso.substr(1001), strUTF82StrISO(text));
  const std::string back = strUni2strUTF8(strUTF82StrUni(broken));
  EXPECT_EQ(back, text.substr(0, 1500) + "\xEF\xBF\xBD" + text.substr(1500));
}

TEST(CodePoint, ToUtf8) {
  struct Case {
    char32_t code;
    std::string out;
  };
  const std::vector<Case> cases = {
      {0, ""},
      {0x41, "A"},
      {0x7F, "\x7F"},
      {0x80, "\xC2\x80"},
      {0x7FF, "\xDF\xBF"},
      {0x800, "\xE0\xA0\x80"},
      {0xFFFF, "\xEF\xBF\xBF"},
      {0x10000, "\xF0\x90\x80\x80"},
      {0x1F600, kGrin},
      {0x10FFFF, "\xF4\x8F\xBF\xBF"},
      {0x110000, "\xEF\xBF\xBD"},
      {0xD800, "\xEF\xBF\xBD"},
      {0xDFFF, "\xEF\xBF\xBD"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<unsigned>(c.code));
    EXPECT_EQ(hex(codeUni2StrUTF8(c.code)), hex(c.out));
  }
}

TEST(CharacterArithmetic, CountsAndPositions) {
  const std::string ete = kEAcute + "t" + kEAcute;
  struct Case {
    std::string text;
    std::size_t chars;
  };
  const std::vector<Case> cases = {
      {"", 0},
      {ete, 3},
      {kEuro, 1},
      {kGrin + "a", 2},
      {"a\x80" "b", 3},              // stray continuation byte: a character by itself
      {"\xFF\xFE", 2},
      {"\xC3" "A", 2},               // a lead byte does not swallow the letter after it
      {"ab\xE2\x82", 4},             // cut short by the end
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(hex(c.text));
    EXPECT_EQ(strUTF8_len(c.text), c.chars);
    // One Latin-1 byte per character, whatever the text holds.
    EXPECT_EQ(strUTF82StrISO(c.text).size(), c.chars);
    EXPECT_EQ(posUTF8_posASCII(c.chars, c.text), c.text.size());
    EXPECT_EQ(posUTF8_posASCII(c.chars + 5, c.text), c.text.size());
  }
  EXPECT_EQ(posUTF8_posASCII(0, ete), 0u);
  EXPECT_EQ(posUTF8_posASCII(1, ete), 2u);
  EXPECT_EQ(posUTF8_posASCII(2, ete), 3u);
  EXPECT_EQ(posUTF8_posASCII(1, kGrin + "a"), 4u);
  EXPECT_EQ(posUTF8_posASCII(2, "\xFF" "ab"), 2u);
  EXPECT_EQ(utf8CharLength(ete, 0), 2u);
  EXPECT_EQ(utf8CharLength(ete, 2), 1u);
  EXPECT_EQ(utf8CharLength(ete, 5), 0u);
}

TEST(CharacterArithmetic, Front) {
  const std::string ete = kEAcute + "t" + kEAcute;
  auto s = frontstrUTF8(2, ete);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->front, kEAcute + "t");
  EXPECT_EQ(s->rest, kEAcute);

  s = frontstrUTF8(5, "ab");
  ASSERT_TRUE(s);
  EXPECT_EQ(s->front, "ab");
  EXPECT_EQ(s->rest, "");

  const std::string wide = kGrin + kEuro;
  s = frontstrUTF8(1, wide);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->front, kGrin);
  EXPECT_EQ(s->rest, kEuro);

  // Any byte string can be walked to its end one character at a time.
  std::string_view rest = "\xFF" "a\x80\xC3";
  std::vector<std::string> pieces;
  while (auto p = frontstrUTF8(1, rest)) {
    pieces.emplace_back(p->front);
    rest = p->rest;
  }
  EXPECT_EQ(pieces, (std::vector<std::string>{"\xFF", "a", "\x80", "\xC3"}));

  EXPECT_FALSE(frontstrUTF8(0, ete));
  EXPECT_FALSE(frontstrUTF8(3, ""));
}
