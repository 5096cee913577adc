#pragma once

// Byte-string operations shared by every subsystem, and small numeric and key
// helpers. Strings carry UTF-8, but everything here counts and compares
// single bytes; positions are 1-based.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/listtypes.h"

namespace brivel {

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

}  // namespace brivel
