#pragma once

// Token-form codes: every token type of a token store gets a three-byte code,
// handed out by an odometer kept in the entry `codeaaa` of the store being
// built. Each byte runs over the 58 values "A" (0x41) to "z" (0x7A), the last
// byte turning fastest, so byte order of the codes is the order in which they
// were handed out: "AAA", "AAB", ..., "AAz", "ABA", ..., "zzz" (195,112 codes).

#include <optional>
#include <string>

#include "foundation/etat.h"

namespace brivel {

inline constexpr char kPremierCarCode = 'A';
inline constexpr char kDernierCarCode = 'z';
inline constexpr const char* kPremierCode = "AAA";

// The code the next new type receives; nothing when `codeaaa` is absent.
[[nodiscard]] std::optional<std::string> codeCourant(const std::optional<std::string>& codeaaa);

// Advances `codeaaa`; false when it is absent. Advancing past "zzz" removes
// the entry and logs "limites du code atteintes." once: from then on no new
// type gets a code, and reading goes on (nothing is asked of the user, whose
// "keyboard" may be the document being read).
[[nodiscard]] bool nextCode(EtatFondation& g, std::optional<std::string>& codeaaa);

// The byte one higher (no wrap-around).
constexpr char nextCar(char c) { return static_cast<char>(static_cast<unsigned char>(c) + 1); }

}  // namespace brivel
