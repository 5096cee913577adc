#pragma once

// Byte-string operations shared by every subsystem, and small numeric and key
// helpers. Strings carry UTF-8, but everything here counts and compares
// single bytes; positions are 1-based.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "foundation/listtypes.h"

namespace brivel {

struct EtatFondation;

// ---------------------------------------------------------------------------
// Joining, cutting, replacing, counting

// The strings joined with nothing between them ("" for the empty list).
std::string concatListeChaine(const listechaine& list);
// Same result; kept as its own name for callers that join very long lists.
std::string concatListeChaineNonRec(const listechaine& list);
// The strings with sep between consecutive ones.
std::string concatListeChaineSep(const listechaine& list, std::string_view sep);

// "" for the empty string, else one blank.
std::string espOuVide(std::string_view s);

// s cut at every sep; empty pieces are kept, so "" gives [""] and "a;" gives
// ["a", ""]. (splitChaine, which drops empty pieces, is the other cutter.)
listechaine split(std::string_view s, char sep);

// s cut at every sep, the separators dropped and no empty piece produced:
// splitChaine(' ', " a  b ") gives ["a", "b"], and "" gives [].
listechaine splitChaine(char sep, std::string_view s);

// Every c replaced by repl (repl is not scanned again).
std::string replaceChar(std::string_view s, char c, std::string_view repl);
// The first occurrence of searched replaced; s unchanged when it does not
// occur or when searched is empty.
std::string replaceString(std::string_view s, std::string_view searched, std::string_view repl);
// Every occurrence replaced, left to right, replacements not scanned again;
// s unchanged when searched is empty.
std::string replaceString2(std::string_view s, std::string_view searched, std::string_view repl);

std::uint32_t countChar(std::string_view s, char c);
// 1-based position of the last c; nullopt when c does not occur.
[[nodiscard]] std::optional<std::uint32_t> searchCharLast(std::string_view s, char c);

// Text made safe for XML and HTML content and double-quoted attributes:
// "&" -> "&amp;", '"' -> "&quot;", "<" -> "&lt;", ">" -> "&gt;"; the apostrophe
// stays. Control bytes that XML 1.0 forbids (all below 0x20 except TAB, LF
// and CR) become a blank, so that no input text can make an export
// ill-formed.
std::string toHTML(std::string_view s);

// Blanks are the space, LF and TAB; a CR is not a blank.
std::string ltrim(std::string_view s);
std::string rtrim(std::string_view s);
std::string trim(std::string_view s);

// ---------------------------------------------------------------------------
// File names

struct NomLangues {
  std::string name;
  std::string langue1;
  std::string langue2;
  friend bool operator==(const NomLangues&, const NomLangues&) = default;
};
// The languages of NAME.L1-L2.EXT or NAME.L1.L2.EXT (codes of two bytes);
// three empty strings for any other name. A folder part stays in name;
// both "/" and "\" separate folders.
NomLangues fileName_Langues(std::string_view fileName);

// fileName with an extension made of the format's first three characters
// ("kwic" counts as "txt") when it has none or one shorter than four
// characters (dot included); otherwise fileName unchanged.
std::string ajouteExtension(std::string_view fileName, std::string_view format);

// ---------------------------------------------------------------------------
// Numbers

inline double max(double a, double b) { return a > b ? a : b; }
inline double min(double a, double b) { return a < b ? a : b; }
inline std::uint32_t maxdword(std::uint32_t a, std::uint32_t b) { return a > b ? a : b; }
inline std::uint32_t mindword(std::uint32_t a, std::uint32_t b) { return a < b ? a : b; }

// Binomial coefficient C(n, k) through the symmetric form: combin(n, n - k)
// when n > k, else 1.
std::uint32_t combinaison(std::uint16_t n, std::uint16_t k);
// C(n, k) built level by level: n for k = 1, else combin(n-1, k-1) x n/k in
// reals rounded to the nearest integer (halves upward) at every level. Gives 1
// for k = 0 and 0 for k > n; a value past the 32-bit range saturates.
std::uint32_t combin(std::uint16_t n, std::uint16_t k);
// Probability of k successes in n trials of probability p.
double binome(std::uint32_t k, std::uint32_t n, double p);
// base^exponent through the logarithm: 1.0 for exponent 0, and 3.72e-44 for a
// result whose logarithm is -100 or less (so also for a base of 0 or below,
// where the logarithm is undefined).
double PUISSANCE(double base, double exponent);
// n! modulo 2^32 (1 for 0 and 1).
std::uint32_t factorielle(std::uint32_t n);

// ---------------------------------------------------------------------------
// Keys

// s itself up to 30 bytes; else its first 25 bytes and the decimal byte sum
// of the whole string.
std::string chaine_keysynt(std::string_view s);
// The sum of the bytes of s, modulo 65536.
std::uint16_t sommecar(std::string_view s);
// The bytes of a text as unsigned values, for the byte tests that compare
// them with 0x80 and the like.
inline std::span<const unsigned char> octets(std::string_view s) {
  return {reinterpret_cast<const unsigned char*>(s.data()), s.size()};
}
// ASCII A-Z lowered; every other byte unchanged.
inline char maj_minuscule(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }
// Equal once ASCII A-Z are lowered on both sides (tag and attribute names).
inline bool egalSansCasse(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (maj_minuscule(a[i]) != maj_minuscule(b[i])) return false;
  return true;
}

// The key of a pair: key1, one blank, key2; while the global flag `code` is
// set, key1 (a three-byte token code) and key2 joined directly.
std::string key1key2_key12(const EtatFondation& g, std::string_view key1, std::string_view key2);
std::string key1key2_key12(bool code, std::string_view key1, std::string_view key2);
struct Key1Key2 {
  std::string key1;
  std::string key2;
  friend bool operator==(const Key1Key2&, const Key1Key2&) = default;
};
// The inverse split; fails without a blank (or, with `code` set, on a key
// shorter than three bytes).
[[nodiscard]] std::optional<Key1Key2> key12_key1key2(const EtatFondation& g, std::string_view key12);
[[nodiscard]] std::optional<Key1Key2> key12_key1key2(bool code, std::string_view key12);

}  // namespace brivel
