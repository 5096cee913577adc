#pragma once

// TEMPORARY STAND-INS. The foundation helpers below (token types, character
// tests) are being written by another developer. Until they land, the
// document module uses these minimal versions; each is to be replaced by the
// real one and deleted from here.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/listtypes.h"

namespace brivel {

// --- stand-in for the token types of the token attribute lists ------------
using token = std::vector<std::vector<std::string>>;
using listetoken = std::vector<token>;
using listedepend = std::vector<listechaine>;

namespace provisoire {

// --- stand-in for the character tests of foundation/tools.h ----------------
inline bool chiffre(unsigned char c) { return c >= '0' && c <= '9'; }
inline bool majuscule(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDD); }
// Every byte of a multi-byte UTF-8 character counts as a letter byte, so that
// no character is ever split; "{|}~" and DEL are not letters.
inline bool minuscule(unsigned char c) { return (c >= 'a' && c <= 'z') || c >= 0x80; }

}  // namespace provisoire
}  // namespace brivel
