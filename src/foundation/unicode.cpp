/*
 * Converts text between UTF-8, ISO-Latin-1 and UTF-16 and walks UTF-8 text character by character.
 * decodeAt decides what a well-formed UTF-8 sequence is, and the UTF-8 decoding and the character
 * arithmetic rest on it, so they agree on where characters begin. UTF-16 goes through decodeUtf16,
 * which passes code points to a sink chosen by the caller. Several converters write through a raw
 * pointer into a buffer sized for the worst case, then cut it to the length written; a mapping
 * that yields more bytes therefore needs a larger buffer too.
 */
#include "foundation/unicode.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace brivel {

namespace {

using Byte = unsigned char;

// Reads without a bounds check, so callers test i first. The cast keeps bytes from 0x80 up from
// turning negative in range tests.
inline Byte byteAt(std::string_view s, std::size_t i) { return static_cast<Byte>(s[i]); }

// Continuation bytes have 10 as their top two bits, that is 0x80 to 0xBF.
inline bool isCont(Byte b) { return (b & 0xC0) == 0x80; }

// Decodes the well-formed UTF-8 sequence at s[i]: its length, or 0 when the
// byte there starts none (stray continuation byte, overlong form, encoded
// surrogate, value above U+10FFFF, sequence cut short).
inline std::size_t decodeAt(std::string_view s, std::size_t i, char32_t& cp) {
  const std::size_t n = s.size();
  const Byte b0 = byteAt(s, i);
  if (b0 < 0x80) {
    cp = b0;
    return 1;
  }
  // 0x80 to 0xBF are continuation bytes, and 0xC0 and 0xC1 could only begin overlong forms of
  // ASCII.
  if (b0 < 0xC2) return 0;
  if (b0 < 0xE0) {
    if (i + 1 >= n || !isCont(byteAt(s, i + 1))) return 0;
    // The lead byte gives five bits and the next one six: C3 A9 gives (3 << 6) | 0x29 = 0xE9.
    cp = (char32_t(b0 & 0x1F) << 6) | (byteAt(s, i + 1) & 0x3F);
    return 2;
  }
  if (b0 < 0xF0) {
    if (i + 2 >= n) return 0;
    const Byte b1 = byteAt(s, i + 1), b2 = byteAt(s, i + 2);
    // The second byte's range is narrowed for two lead bytes: after E0, less than A0 would encode
    // a value below 0x800 (overlong), and after ED, more than 9F would encode a surrogate, U+D800
    // to U+DFFF.
    const Byte lo = b0 == 0xE0 ? 0xA0 : 0x80;
    const Byte hi = b0 == 0xED ? 0x9F : 0xBF;
    if (b1 < lo || b1 > hi || !isCont(b2)) return 0;
    cp = (char32_t(b0 & 0x0F) << 12) | (char32_t(b1 & 0x3F) << 6) | (b2 & 0x3F);
    return 3;
  }
  if (b0 < 0xF5) {
    if (i + 3 >= n) return 0;
    const Byte b1 = byteAt(s, i + 1), b2 = byteAt(s, i + 2), b3 = byteAt(s, i + 3);
    // The same narrowing for four bytes: after F0, less than 90 would be a value below 0x10000,
    // and after F4, more than 8F would pass U+10FFFF.
    const Byte lo = b0 == 0xF0 ? 0x90 : 0x80;
    const Byte hi = b0 == 0xF4 ? 0x8F : 0xBF;
    if (b1 < lo || b1 > hi || !isCont(b2) || !isCont(b3)) return 0;
    cp = (char32_t(b0 & 0x07) << 18) | (char32_t(b1 & 0x3F) << 12) | (char32_t(b2 & 0x3F) << 6) |
         (b3 & 0x3F);
    return 4;
  }
  return 0;
}

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

inline std::string_view withoutUtf8Bom(std::string_view s) {
  // substr clamps, so a text shorter than three bytes just compares unequal. One mark is removed;
  // a second one stays as a character.
  if (s.substr(0, 3) == kUtf8Bom) s.remove_prefix(3);
  return s;
}

inline Byte codeToISO(char32_t cp) {
  if (cp < 0x100) return static_cast<Byte>(cp);
  if (cp == 0x203E) return 0xAF;  // overline -> macron
  // Full-width forms lie 0xFEE0 above their ASCII characters: U+FF21 gives 0x41, "A".
  if (cp >= 0xFF01 && cp <= 0xFF5E) return static_cast<Byte>(cp - 0xFEE0);
  return kISOReplacement;
}

// Writes the low byte first whatever the machine's byte order, and returns the advanced pointer,
// which the caller must store.
inline char* putUnit(char* o, std::uint16_t u) {
  *o++ = static_cast<char>(u & 0xFF);
  *o++ = static_cast<char>(u >> 8);
  return o;
}

// Writes the UTF-8 form of code at o (room for four bytes); gives the end.
inline char* putUTF8(char* o, char32_t code) {
  if (code < 0x80) {
    // NUL writes nothing and returns o unmoved, which is how zero characters vanish from text
    // built through this function.
    if (code != 0) *o++ = static_cast<char>(code);
    return o;
  }
  // Must precede the choice of length, so that the replacement is itself encoded, as three bytes.
  if ((code >= 0xD800 && code <= 0xDFFF) || code > kMaxCodePoint) code = kReplacementChar;
  // Each branch writes all bytes but the last, which the shared line after them adds: U+20AC gives
  // E2 82, then AC.
  if (code < 0x800) {
    *o++ = static_cast<char>(0xC0 | (code >> 6));
  } else if (code < 0x10000) {
    *o++ = static_cast<char>(0xE0 | (code >> 12));
    *o++ = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
  } else {
    *o++ = static_cast<char>(0xF0 | (code >> 18));
    *o++ = static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    *o++ = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
  }
  *o++ = static_cast<char>(0x80 | (code & 0x3F));
  return o;
}

// Walks a UTF-16 block, handing each decoded character to sink; counts the
// replacements for undecodable units in *invalid when given.
template <class Sink>
void decodeUtf16(std::string_view block, ByteOrder order, Sink&& sink, std::size_t* invalid = nullptr) {
  auto bad = [&] {
    if (invalid) ++*invalid;
    sink(kReplacementChar);
  };
  // A mark overrides the order passed in, and is removed so that it does not reach the sink as a
  // character.
  if (auto bom = utf16ByteOrder(block)) {
    order = *bom;
    block.remove_prefix(2);
  }
  const std::size_t n = block.size();
  const bool big = order == ByteOrder::big;
  auto unitAt = [&](std::size_t i) -> char32_t {
    const Byte a = byteAt(block, i), b = byteAt(block, i + 1);
    return big ? (char32_t(a) << 8 | b) : (char32_t(b) << 8 | a);
  };
  std::size_t i = 0;
  while (i + 1 < n) {
    const char32_t u = unitAt(i);
    i += 2;
    if (u >= 0xD800 && u <= 0xDBFF) {
      if (i + 1 < n) {
        const char32_t v = unitAt(i);
        if (v >= 0xDC00 && v <= 0xDFFF) {
          // The second unit is consumed only when it completes the pair. Otherwise the high
          // surrogate alone is replaced and the next unit is read again on its own, so a valid
          // character after it is not lost.
          i += 2;
          // Each surrogate carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
          // 0x1F600.
          sink(0x10000 + ((u - 0xD800) << 10) + (v - 0xDC00));
          continue;
        }
      }
      bad();
    } else if (u >= 0xDC00 && u <= 0xDFFF) {
      bad();
    } else if (u != 0) {
      // Zero units fall through every branch, so no sink receives code 0.
      sink(u);
    }
  }
  if (i < n) bad();  // odd last byte
}

}  // namespace

bool isEncodingName(std::string_view name) {
  return name == kUTF8 || name == kISOLatin1 || name == kUTF16;
}

std::optional<std::string> encoder(std::string_view from, std::string_view to,
                                   std::string_view in) {
  if (from == kUTF8) {
    // The identity pair does not check the sequences; decoderTexte is the route that replaces and
    // counts bad ones.
    if (to == kUTF8) return std::string(withoutUtf8Bom(in));
    if (to == kISOLatin1) return strUTF82StrISO(in);
    return std::nullopt;
  }
  if (from == kISOLatin1) {
    if (to == kISOLatin1) return std::string(in);
    if (to == kUTF8) return strISO2StrUTF8(in);
    return std::nullopt;
  }
  if (from == kUTF16) {
    if (to == kUTF16) return std::string(in);
    if (to == kUTF8) return strUni2strUTF8(in);
    if (to == kISOLatin1) {
      // One byte per unit at most, plus one for the replacement of an odd last byte: 5 input bytes
      // need up to 3.
      std::string out(in.size() / 2 + 1, '\0');
      char* o = out.data();
      decodeUtf16(in, ByteOrder::little, [&](char32_t cp) { *o++ = static_cast<char>(codeToISO(cp)); });
      out.resize(static_cast<std::size_t>(o - out.data()));
      return out;
    }
  }
  return std::nullopt;
}

namespace {

// Whether the eight bytes at p are ASCII characters other than NUL: no high
// bit set, and no byte zero.
bool huitAscii(const char* p) {
  std::uint64_t w;
  // memcpy reads the word without requiring p to be aligned. Byte order is irrelevant, because all
  // eight bytes get the same test.
  std::memcpy(&w, p, 8);
  constexpr std::uint64_t hauts = 0x8080808080808080ull, uns = 0x0101010101010101ull;
  // Once no high bit is set, subtracting 1 from each byte sets a high bit only if some byte was
  // zero: 00 - 01 gives FF, while 41 - 01 gives 40.
  return (w & hauts) == 0 && ((w - uns) & ~w & hauts) == 0;
}

// The invalid sequences and NUL characters of a UTF-8 text, counted; runs
// of plain ASCII are passed over eight bytes at a time.
TexteDecode compterUtf8(std::string_view in) {
  TexteDecode d;
  const std::size_t n = in.size();
  for (std::size_t i = 0; i < n;) {
    // The bound keeps the eight-byte read inside the text. When the test fails, one character is
    // handled singly and the block test is tried again from there.
    if (i + 8 <= n && huitAscii(in.data() + i)) {
      i += 8;
      continue;
    }
    const Byte b = byteAt(in, i);
    if (b < 0x80) {
      d.nuls += b == 0;
      ++i;
      continue;
    }
    char32_t cp = 0;
    const std::size_t len = decodeAt(in, i, cp);
    // A bad byte counts once and advances by one, in step with the rewriting loop of decoderTexte,
    // which reserves its space from this count.
    d.invalides += len == 0;
    i += len == 0 ? 1 : len;
  }
  return d;
}

// With both counts at zero the input bytes can serve as the result unchanged; callers rely on this
// to skip the rewriting.
bool sain(const TexteDecode& d) { return d.invalides == 0 && d.nuls == 0; }

}  // namespace

std::optional<TexteDecode> decoderTexteCede(std::string_view from, std::string&& in) {
  // A sound UTF-8 text without its mark is the text itself: taken, not copied.
  if (from == kUTF8 && !std::string_view(in).starts_with(kUtf8Bom)) {
    TexteDecode d = compterUtf8(in);
    if (sain(d)) {
      // The move comes after counting and just before the return, so in is never read once
      // emptied. A faulty text stays intact for the call below.
      d.texte = std::move(in);
      return d;
    }
  }
  return decoderTexte(from, std::string_view(in));
}

std::optional<TexteDecode> decoderTexte(std::string_view from, std::string_view in) {
  TexteDecode d;
  if (from == kUTF8) {
    in = withoutUtf8Bom(in);
    // Counted first: a sound text, by far the common case, is copied whole.
    const std::size_t n = in.size();
    d = compterUtf8(in);
    if (sain(d)) {
      d.texte.assign(in);
      return d;
    }
    // Each bad byte grows from one byte to the three of U+FFFD, hence two extra; dropped NULs only
    // make the text shorter.
    d.texte.reserve(n + 2 * d.invalides);
    for (std::size_t i = 0; i < n;) {
      const Byte b = byteAt(in, i);
      if (b < 0x80) {
        if (b != 0) d.texte.push_back(static_cast<char>(b));
        ++i;
        continue;
      }
      char32_t cp = 0;
      const std::size_t len = decodeAt(in, i, cp);
      if (len == 0) {
        appendUTF8(d.texte, kReplacementChar);
        ++i;
      } else {
        d.texte.append(in.substr(i, len));
        i += len;
      }
    }
    return d;
  }
  if (from == kISOLatin1) {
    // Every byte is a character; only NUL is out of place in a text.
    d.nuls = static_cast<std::size_t>(std::count(in.begin(), in.end(), '\0'));
    d.texte = strISO2StrUTF8(in);
    // The conversion keeps NUL as a single zero byte, and no other character's UTF-8 form contains
    // one, so this removes exactly the NULs.
    if (d.nuls > 0) std::erase(d.texte, '\0');
    return d;
  }
  if (from == kUTF16) {
    std::string out(in.size() / 2 * 3 + 3, '\0');
    char* o = out.data();
    // A zero unit is dropped by the decoder: counted here from the units,
    // less those that end the text (a terminator, as strUTF82StrUni writes).
    std::optional<ByteOrder> bom = utf16ByteOrder(in);
    std::string_view corps = bom ? in.substr(2) : in;
    // Drops an odd last byte so that the scan from the end looks at whole units.
    corps = corps.substr(0, corps.size() & ~std::size_t{1});
    while (corps.size() >= 2 && corps[corps.size() - 1] == '\0' && corps[corps.size() - 2] == '\0')
      corps.remove_suffix(2);
    // Both bytes must be zero, so byte order does not matter. 41 00 00 00 42 00 counts one NUL; 41
    // 00 00 00 counts none, its zero unit having been cut as a terminator.
    for (std::size_t i = 0; i + 1 < corps.size(); i += 2) d.nuls += corps[i] == '\0' && corps[i + 1] == '\0';
    // Decodes in rather than corps: the decoder needs the mark to find the order, and the odd last
    // byte to count it as invalid.
    decodeUtf16(in, ByteOrder::little, [&](char32_t cp) { o = putUTF8(o, cp); }, &d.invalides);
    out.resize(static_cast<std::size_t>(o - out.data()));
    d.texte = std::move(out);
    return d;
  }
  return std::nullopt;
}

std::optional<std::string_view> charset(std::string_view name) {
  if (name == kUTF16) return std::string_view("Unicode");
  if (name == kUTF8) return std::string_view("utf-8");
  if (name == kISOLatin1) return std::string_view("iso-8859-1");
  return std::nullopt;
}

std::string strUTF82StrISO(std::string_view utf8) {
  utf8 = withoutUtf8Bom(utf8);
  // One byte per character at most: write into a buffer sized for the worst
  // case and cut it to what was written.
  std::string out(utf8.size(), '\0');
  char* o = out.data();
  const std::size_t n = utf8.size();
  std::size_t i = 0;
  while (i < n) {
    const Byte b = byteAt(utf8, i);
    // NUL passes through here as a zero byte, unlike in the conversions that write through
    // putUTF8.
    if (b < 0x80) {
      *o++ = static_cast<char>(b);
      ++i;
      continue;
    }
    char32_t cp = 0;
    const std::size_t len = decodeAt(utf8, i, cp);
    if (len == 0) {
      *o++ = static_cast<char>(kISOReplacement);
      ++i;
    } else {
      *o++ = static_cast<char>(codeToISO(cp));
      i += len;
    }
  }
  out.resize(static_cast<std::size_t>(o - out.data()));
  return out;
}

std::string strISO2StrUTF8(std::string_view iso) {
  // Two bytes per input byte is the worst case, as no Latin-1 character needs more.
  std::string out(2 * iso.size(), '\0');
  char* o = out.data();
  for (char c : iso) {
    const Byte b = static_cast<Byte>(c);
    // Above ASCII, the top two bits go into the lead byte and the low six into the next: E9 gives
    // C3 A9.
    if (b < 0x80) {
      *o++ = c;
    } else {
      *o++ = static_cast<char>(0xC0 | (b >> 6));
      *o++ = static_cast<char>(0x80 | (b & 0x3F));
    }
  }
  out.resize(static_cast<std::size_t>(o - out.data()));
  return out;
}

std::string charISO2StrUTF8(unsigned char byte) {
  // The view points at the parameter, which lives until the call has built its own string.
  return strISO2StrUTF8(std::string_view(reinterpret_cast<const char*>(&byte), 1));
}

std::optional<ByteOrder> utf16ByteOrder(std::string_view block) {
  if (block.size() >= 2) {
    const Byte a = byteAt(block, 0), b = byteAt(block, 1);
    if (a == 0xFF && b == 0xFE) return ByteOrder::little;
    if (a == 0xFE && b == 0xFF) return ByteOrder::big;
  }
  return std::nullopt;
}

std::string strUni2strUTF8(std::string_view block, ByteOrder order) {
  // A unit gives at most three bytes, a pair of units four, an odd last
  // byte three.
  std::string out(block.size() / 2 * 3 + 3, '\0');
  char* o = out.data();
  decodeUtf16(block, order, [&](char32_t cp) { o = putUTF8(o, cp); });
  out.resize(static_cast<std::size_t>(o - out.data()));
  return out;
}

std::size_t utf16LineLength(std::string_view block, ByteOrder order) {
  // Index of the low byte within a unit; 1 - low is that of the high byte. LF is 0A 00 in
  // little-endian order and 00 0A in big-endian.
  const std::size_t low = order == ByteOrder::little ? 0 : 1;
  // Steps by whole units, so in little-endian 41 0A 00 42 the inner 0A 00, which straddles two
  // units, is not taken for a line end.
  for (std::size_t i = 0; i + 1 < block.size(); i += 2)
    if (block[i + low] == '\n' && block[i + 1 - low] == '\0') return i + 2;
  return block.size();
}

std::string strUTF82StrUni(std::string_view utf8) {
  utf8 = withoutUtf8Bom(utf8);
  // One unit per byte at most (a four-byte character gives two), and the
  // final zero unit.
  std::string out(2 * utf8.size() + 2, '\0');
  char* o = out.data();
  const std::size_t n = utf8.size();
  std::size_t i = 0;
  while (i < n) {
    char32_t cp = 0;
    const std::size_t len = decodeAt(utf8, i, cp);
    if (len == 0) {
      o = putUnit(o, static_cast<std::uint16_t>(kReplacementChar));
      ++i;
      continue;
    }
    i += len;
    if (cp == 0x92) cp = '\'';
    if (cp < 0x10000) {
      o = putUnit(o, static_cast<std::uint16_t>(cp));
    } else {
      // Inverse of the pair decoding above: 0x1F600 leaves 0xF600, whose upper ten bits 0x3D give
      // D83D and lower ten 0x200 give DE00.
      cp -= 0x10000;
      o = putUnit(o, static_cast<std::uint16_t>(0xD800 + (cp >> 10)));
      o = putUnit(o, static_cast<std::uint16_t>(0xDC00 + (cp & 0x3FF)));
    }
  }
  // Written even for an empty text, which therefore gives two zero bytes.
  o = putUnit(o, 0);
  out.resize(static_cast<std::size_t>(o - out.data()));
  return out;
}

void appendUTF8(std::string& out, char32_t code) {
  // Four bytes is the most putUTF8 writes. For code 0 the pointer does not move, and nothing is
  // appended.
  char buf[4];
  out.append(buf, static_cast<std::size_t>(putUTF8(buf, code) - buf));
}

std::string codeUni2StrUTF8(char32_t code) {
  std::string out;
  appendUTF8(out, code);
  return out;
}

std::size_t utf8CharLength(std::string_view text, std::size_t pos) {
  if (pos >= text.size()) return 0;
  if (byteAt(text, pos) < 0x80) return 1;
  char32_t cp = 0;
  const std::size_t len = decodeAt(text, pos, cp);
  // Never 0 inside the text, so the loops that add this length always move forward and end.
  return len == 0 ? 1 : len;
}

char32_t utf8CharAt(std::string_view text, std::size_t pos) {
  if (pos >= text.size()) return 0;
  char32_t cp = 0;
  // A NUL character decodes to 0 as well, so a result of 0 does not by itself prove that pos is at
  // the end.
  if (decodeAt(text, pos, cp) == 0) return byteAt(text, pos);
  return cp;
}

std::size_t strUTF8_len(std::string_view text) {
  std::size_t count = 0;
  const std::size_t n = text.size();
  std::size_t i = 0;
  while (i < n) {
    i += utf8CharLength(text, i);
    ++count;
  }
  return count;
}

std::size_t posUTF8_posASCII(std::size_t n, std::string_view text) {
  std::size_t pos = 0;
  const std::size_t size = text.size();
  // Stops at whichever runs out first, the count or the text: for "é!" n = 1 gives 2, and n = 5
  // gives 3.
  while (n > 0 && pos < size) {
    pos += utf8CharLength(text, pos);
    --n;
  }
  return pos;
}

std::optional<Utf8Split> frontstrUTF8(std::size_t n, std::string_view text) {
  const std::size_t p = posUTF8_posASCII(n, text);
  // p is 0 exactly when n is 0 or text is empty. If n exceeds the character count, front is the
  // whole text and rest is empty.
  if (p == 0) return std::nullopt;
  return Utf8Split{text.substr(0, p), text.substr(p)};
}

}  // namespace brivel
