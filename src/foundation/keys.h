#pragma once

// The sequence counter, fixed-width numeric keys and the byte classes used by
// sentence segmentation. Loops of the system are plain C++ loops; a loop
// guard is kept as an entry only where a stage reads it (the repeated filter
// passes of the anchor extraction, `numrepeat2`).

#include <cstdint>
#include <optional>
#include <string>

#include "foundation/etat.h"

namespace brivel {

// The value of `compte`, which then becomes one more; nullopt when `compte`
// is absent (its first value is the caller's to set).
[[nodiscard]] std::optional<std::uint32_t> incCompte(EtatFondation& g);

// The number as exactly len decimal digits with leading zeros (len 1..20), so
// that keys of equal length sort in numeric order. A number with more digits
// than len keeps its last len digits.
std::string num_key(std::uint64_t n, int len);
// The 16-character key of best-path cell (i, j): num_key(i, 8) + num_key(j, 8).
std::string numinumj_Keyij(std::uint32_t i, std::uint32_t j);
// Whether num_key(n, len) holds every digit of n (so keeps numeric order).
constexpr bool num_key_fits(std::uint64_t n, int len) {
  for (int i = 0; i < len; ++i) n /= 10;
  return n == 0;
}

// n - 1, except that 0 and 1 both give 0.
constexpr std::uint32_t dec(std::uint32_t n) { return n <= 1 ? 0 : n - 1; }

// A decimal digit 0..9.
constexpr bool chiffre(unsigned char c) { return c >= '0' && c <= '9'; }
// A..Z or the Latin-1 capitals 0xC0..0xDD.
constexpr bool majuscule(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDD); }
// a..z or any byte 0x80..0xFF. The texts tested are UTF-8, so every byte of
// a multi-byte character counts as a letter byte and the sentence and token
// rules never split a character; "{|}~" and DEL are not letters.
constexpr bool minuscule(unsigned char c) { return (c >= 'a' && c <= 'z') || c >= 0x80; }

}  // namespace brivel
