#pragma once

// Character encodings. Text inside brivel is UTF-8; documents are converted
// to it when they are read, and exports convert from it when they write.
//
// The encodings known by name are exactly "UTF-8", "ISO-Latin-1" and
// "UTF-16" (byte for byte, case included); turning what a user typed into
// one of them is the command line's business.
//
// UTF-16 text is held as bytes in a std::string (which may hold zero bytes):
// two bytes per 16-bit unit, low byte first unless a byte-order mark at the
// start says otherwise. Characters above U+FFFF are surrogate pairs.
//
// Conversions never fail and never stop early: a byte that cannot be decoded
// becomes one replacement (0xBF in ISO-Latin-1, U+FFFD in UTF-8 and UTF-16)
// and decoding goes on with the next byte. A byte-order mark at the start of
// an input is removed. All functions here are pure.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

namespace brivel {

inline constexpr std::string_view kUTF8 = "UTF-8";
inline constexpr std::string_view kISOLatin1 = "ISO-Latin-1";
inline constexpr std::string_view kUTF16 = "UTF-16";

// ISO-Latin-1 byte written for a character that has no Latin-1 form.
inline constexpr unsigned char kISOReplacement = 0xBF;
// Character written for undecodable input in UTF-8 and UTF-16.
inline constexpr char32_t kReplacementChar = 0xFFFD;
inline constexpr char32_t kMaxCodePoint = 0x10FFFF;

// Whether name is one of the three encoding names.
bool isEncodingName(std::string_view name);

// Converts in from encoding `from` to encoding `to`. Served pairs: every
// identity pair, UTF-8 <-> ISO-Latin-1, UTF-16 -> UTF-8 and UTF-16 ->
// ISO-Latin-1. Nothing converts into UTF-16 except UTF-16 itself; every
// other pair (and any name outside the three) fails. The identity pairs give
// the text unchanged, except that a UTF-8 byte-order mark at the start of a
// UTF-8 text is removed.
[[nodiscard]] std::optional<std::string> encoder(std::string_view from, std::string_view to,
                                                 std::string_view in);

// An input document decoded to UTF-8 with its faults counted. Unlike
// encoder, a UTF-8 input is checked too: each byte that starts no
// well-formed sequence becomes U+FFFD, as do unpaired surrogates and an odd
// last byte of UTF-16. NUL characters are dropped and counted apart: a text
// holds none, so they tell a binary file (zero units that end a UTF-16 text
// are a terminator and not counted).
struct TexteDecode {
  std::string texte;
  std::size_t invalides = 0;  // replacements made
  std::size_t nuls = 0;       // NUL characters dropped
};
// Fails for a name outside the three encodings.
[[nodiscard]] std::optional<TexteDecode> decoderTexte(std::string_view from, std::string_view in);
// The same from bytes that are no longer needed: a sound UTF-8 text is moved
// into the result instead of copied.
[[nodiscard]] std::optional<TexteDecode> decoderTexteCede(std::string_view from, std::string&& in);

// Charset label written in export headers: "utf-8", "iso-8859-1", "Unicode".
[[nodiscard]] std::optional<std::string_view> charset(std::string_view name);

// UTF-8 -> ISO-Latin-1: one byte per character; characters outside Latin-1
// give 0xBF, except U+203E (0xAF) and the full-width forms of printable ASCII
// U+FF01..U+FF5E (their ASCII byte).
std::string strUTF82StrISO(std::string_view utf8);
// ISO-Latin-1 -> UTF-8 (the byte taken as its own code point; 0x80..0x9F are
// the C1 controls).
std::string strISO2StrUTF8(std::string_view iso);
std::string charISO2StrUTF8(unsigned char byte);

enum class ByteOrder : unsigned char { little, big };

// Byte order announced by a UTF-16 byte-order mark at the start of block
// (FF FE little-endian, FE FF big-endian); nothing when there is none.
std::optional<ByteOrder> utf16ByteOrder(std::string_view block);

// UTF-16 -> UTF-8. A byte-order mark at the start decides the order and is
// removed; without one the block is read in `order`. Surrogate pairs give
// one character; a lone surrogate or an odd last byte gives U+FFFD; a zero
// unit gives nothing (text holds no zero byte). A reader that converts a
// file piece by piece takes the order from the first piece and passes it on.
std::string strUni2strUTF8(std::string_view block, ByteOrder order = ByteOrder::little);

// Cuts UTF-16 input into lines on unit boundaries (a byte-wise cut at 0x0A
// would split a unit): the byte length of the first line of block read in
// `order`, its LF unit included; the whole block when it holds none.
std::size_t utf16LineLength(std::string_view block, ByteOrder order = ByteOrder::little);

// UTF-8 -> UTF-16 little-endian without byte-order mark, ending in one zero
// unit. U+0092 (a Windows right quote mis-read as Latin-1) gives an ASCII
// apostrophe.
std::string strUTF82StrUni(std::string_view utf8);

// One code point to UTF-8 (one to four bytes); 0 gives the empty text, and a
// surrogate or a value above U+10FFFF gives U+FFFD.
std::string codeUni2StrUTF8(char32_t code);
void appendUTF8(std::string& out, char32_t code);

// Character arithmetic. A character is a well-formed UTF-8 sequence, or a
// single byte that does not start one (so any byte string walks to its end,
// and strUTF8_len(s) == strUTF82StrISO(s).size() for text without a mark).

// Byte length of the character starting at pos (1 at least; 0 at the end).
std::size_t utf8CharLength(std::string_view text, std::size_t pos);
// Code point of the character starting at pos: a byte that starts no
// well-formed sequence stands for itself (as in ISO-Latin-1); 0 at the end.
char32_t utf8CharAt(std::string_view text, std::size_t pos);
// Number of characters.
std::size_t strUTF8_len(std::string_view text);
// Byte length of the first n characters (the whole length when the text has
// fewer).
std::size_t posUTF8_posASCII(std::size_t n, std::string_view text);

// The first n characters and the rest; views into text, which must outlive
// them. Fails when that front is empty (n = 0 or an empty text).
struct Utf8Split {
  std::string_view front;
  std::string_view rest;
};
[[nodiscard]] std::optional<Utf8Split> frontstrUTF8(std::size_t n, std::string_view text);
// The views would outlive a temporary string.
template <class T>
  requires(std::is_same_v<T, std::string>)
std::optional<Utf8Split> frontstrUTF8(std::size_t n, T&& text) = delete;

}  // namespace brivel
