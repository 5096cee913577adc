/*
 * Joins, cuts, replaces, escapes and trims byte strings, and reads language codes and extensions
 * out of file names. The functions take their input by reference or view, build their result in
 * new strings and keep no state between calls. File names are handled in layers: one helper finds
 * where the last path component starts, splitExtension cuts one extension off the right end within
 * it, and the two public file-name functions peel extensions with that.
 */
#include "foundation/tools.h"

#include <cstddef>

namespace brivel {

std::string concatListeChaine(const listechaine& list) {
  std::size_t n = 0;
  for (const auto& s : list) n += s.size();
  std::string out;
  out.reserve(n);
  for (const auto& s : list) out += s;
  return out;
}

std::string concatListeChaineNonRec(const listechaine& list) { return concatListeChaine(list); }

std::string concatListeChaineSep(const listechaine& list, std::string_view sep) {
  // Must come before the size sum: for an empty list size() - 1 would wrap around and front()
  // would have nothing to return.
  if (list.empty()) return {};
  std::size_t n = sep.size() * (list.size() - 1);
  for (const auto& s : list) n += s.size();
  std::string out;
  out.reserve(n);
  out += list.front();
  for (std::size_t i = 1; i < list.size(); ++i) {
    out += sep;
    out += list[i];
  }
  return out;
}

std::string espOuVide(std::string_view s) { return s.empty() ? std::string() : std::string(" "); }

listechaine split(std::string_view s, char sep) {
  listechaine out;
  std::size_t start = 0;
  for (;;) {
    std::size_t p = s.find(sep, start);
    if (p == std::string_view::npos) {
      out.emplace_back(s.substr(start));
      return out;
    }
    out.emplace_back(s.substr(start, p - start));
    // When sep is the last byte, start becomes s.size(), which substr still accepts: "a;" gives
    // "a", then start = 2 and a final "".
    start = p + 1;
  }
}

listechaine splitChaine(char sep, std::string_view s) {
  listechaine out;
  std::size_t i = 0;
  while (i < s.size()) {
    if (s[i] == sep) {
      ++i;
      continue;
    }
    std::size_t p = s.find(sep, i);
    if (p == std::string_view::npos) p = s.size();
    out.emplace_back(s.substr(i, p - i));
    // i is left on the separator, and the branch above steps over it, so a run of separators never
    // yields a piece.
    i = p;
  }
  return out;
}

std::string replaceChar(std::string_view s, char c, std::string_view repl) {
  std::string out;
  out.reserve(s.size());
  for (char ch : s) {
    if (ch == c)
      out += repl;
    else
      out += ch;
  }
  return out;
}

std::string replaceString(std::string_view s, std::string_view searched, std::string_view repl) {
  // find would report an empty searched at 0 and repl would be put in front, so that case is
  // treated as not found.
  std::size_t p = searched.empty() ? std::string_view::npos : s.find(searched);
  if (p == std::string_view::npos) return std::string(s);
  std::string out;
  // The subtraction cannot wrap, since searched was found inside s and is no longer than it.
  out.reserve(s.size() - searched.size() + repl.size());
  out.append(s.substr(0, p)).append(repl).append(s.substr(p + searched.size()));
  return out;
}

std::string replaceString2(std::string_view s, std::string_view searched, std::string_view repl) {
  // Without this exit the loop below would match at start forever, as start would advance by zero.
  if (searched.empty()) return std::string(s);
  std::string out;
  out.reserve(s.size());
  std::size_t start = 0;
  for (;;) {
    std::size_t p = s.find(searched, start);
    if (p == std::string_view::npos) break;
    out.append(s.substr(start, p - start)).append(repl);
    // Resumes behind the match, so matches do not overlap: "aaa" with "aa" replaced by "b" gives
    // "ba".
    start = p + searched.size();
  }
  out.append(s.substr(start));
  return out;
}

std::uint32_t countChar(std::string_view s, char c) {
  std::uint32_t n = 0;
  for (char ch : s) n += (ch == c);
  return n;
}

std::optional<std::uint32_t> searchCharLast(std::string_view s, char c) {
  std::size_t p = s.rfind(c);
  if (p == std::string_view::npos) return std::nullopt;
  return static_cast<std::uint32_t>(p + 1);
}

std::string toHTML(std::string_view s) {
  std::string out;
  out.reserve(s.size() + s.size() / 8);
  for (char ch : s) {
    switch (ch) {
      case '&': out += "&amp;"; break;
      case '"': out += "&quot;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '\t':
      case '\n':
      case '\r': out += ch; break;
      default:
        // The cast matters where char is signed: UTF-8 bytes from 0x80 up would be negative,
        // compare below 0x20 and turn into blanks.
        if (static_cast<unsigned char>(ch) < 0x20)
          out += ' ';
        else
          out += ch;
    }
  }
  return out;
}

namespace {
bool isBlank(char c) { return c == ' ' || c == '\n' || c == '\t'; }
}  // namespace

std::string ltrim(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && isBlank(s[i])) ++i;
  return std::string(s.substr(i));
}

std::string rtrim(std::string_view s) {
  std::size_t n = s.size();
  while (n > 0 && isBlank(s[n - 1])) --n;
  return std::string(s.substr(0, n));
}

std::string trim(std::string_view s) {
  // The second loop stops at i, so an all-blank text ends with n == i and gives "" without n - i
  // wrapping.
  std::size_t i = 0, n = s.size();
  while (i < n && isBlank(s[i])) ++i;
  while (n > i && isBlank(s[n - 1])) --n;
  return std::string(s.substr(i, n - i));
}

namespace {

// Position where the file-name part of a path starts.
std::size_t fileNameStart(std::string_view path) {
  std::size_t p = path.find_last_of("/\\");
  return p == std::string_view::npos ? 0 : p + 1;
}

// Splits off the extension (from the last dot of the file-name part); false
// when there is none.
bool splitExtension(std::string_view path, std::string_view& stem, std::string_view& ext) {
  std::size_t start = fileNameStart(path);
  std::size_t dot = path.rfind('.');
  // A dot before start belongs to a folder: in "a.b/c" dot is 1 and start 4, so there is no
  // extension. On false, stem and ext are left unset; on true, ext keeps its dot.
  if (dot == std::string_view::npos || dot < start) return false;
  stem = path.substr(0, dot);
  ext = path.substr(dot);
  return true;
}

}  // namespace

NomLangues fileName_Langues(std::string_view fileName) {
  std::string_view rest, ext;
  if (!splitExtension(fileName, rest, ext)) return {};
  std::string_view name, langs;
  // For "doc.fr-en.txt", rest is "doc.fr-en" and langs ".fr-en": six bytes with the dash at index
  // 3, giving "fr" and "en".
  if (splitExtension(rest, name, langs) && langs.size() == 6 && langs[3] == '-')
    return {std::string(name), std::string(langs.substr(1, 2)), std::string(langs.substr(4, 2))};
  std::string_view stem2, l2, l1;
  // Extensions come off from the right, so the second language is found first: "doc.fr.en.txt"
  // gives l2 ".en", then l1 ".fr".
  if (splitExtension(rest, stem2, l2) && l2.size() == 3 && splitExtension(stem2, name, l1) &&
      l1.size() == 3)
    return {std::string(name), std::string(l1.substr(1)), std::string(l2.substr(1))};
  return {};
}

std::string ajouteExtension(std::string_view fileName, std::string_view format) {
  if (format == "kwic") format = "txt";
  std::string_view stem, ext;
  bool hasExt = splitExtension(fileName, stem, ext);
  // The size includes the dot: "a.txt" has 4 and stays, while "a.c" with format "html" becomes
  // "a.c.htm". A name ending in a dot has ext "." and gets no second dot.
  if (hasExt && ext.size() >= 4) return std::string(fileName);
  std::string out(fileName);
  // The appended characters are an extension, so they need their dot.
  if (!(hasExt && ext.size() == 1)) out += '.';
  out += format.substr(0, 3);
  return out;
}

}  // namespace brivel
