/*
 * Splits the content of a tag into element name and attribute text, and turns attribute text into
 * a list of items. Both functions lower-case names through minuscules and keep no state.
 */
#include <string>
#include <string_view>

#include "readers/lecture.h"

namespace brivel {

namespace {

std::string minuscules(std::string_view s) {
  std::string out(s);
  // Only ASCII capitals change; the bytes of multi-byte UTF-8 characters pass through intact.
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return out;
}

bool blancOuFin(char c) { return c == ' ' || c == '\t' || c == '\n'; }

std::string_view sansBlancsDevant(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && blancOuFin(s[i])) ++i;
  return s.substr(i);
}

std::string_view sansBlancsDerriere(std::string_view s) {
  std::size_t n = s.size();
  while (n > 0 && blancOuFin(s[n - 1])) --n;
  return s.substr(0, n);
}

}  // namespace

EltAttributs contenu_eltattributs(std::string_view contenu) {
  // The cut is at the first space, and a final "/" then stays in the attribute text: tok id="a"/
  // gives "tok" and id="a"/.
  if (std::size_t b = contenu.find(' '); b != std::string_view::npos)
    return {minuscules(contenu.substr(0, b)), std::string(contenu.substr(b + 1))};
  if (!contenu.empty() && contenu.back() == '/') contenu.remove_suffix(1);
  return {minuscules(contenu), {}};
}

// Each round takes one attribute off the front of piece, trying a named value first, then a bare
// word, then the remainder.
Token attribut_listeattrval(std::string_view texte) {
  Token items;
  std::string_view piece = texte;
  for (;;) {
    std::string_view t = sansBlancsDevant(piece);
    // A named value: NAME = ... "VALUE".
    if (std::size_t egal = t.find('='); egal != std::string_view::npos) {
      std::string_view nom = sansBlancsDerriere(t.substr(0, egal));
      std::size_t q1 = t.find('"', egal + 1);
      std::size_t q2 = q1 == std::string_view::npos ? q1 : t.find('"', q1 + 1);
      // A space inside nom means that bare words precede the name. In b lem="x" the text before
      // "=" is "b lem", so "b" is first stored with "true" and the next round reads lem="x".
      if (nom.find(' ') == std::string_view::npos && q2 != std::string_view::npos) {
        items.append(minuscules(nom), t.substr(q1 + 1, q2 - q1 - 1));
        piece = t.substr(q2 + 1);
        continue;
      }
    }
    if (t.empty()) break;
    // A word without value.
    if (std::size_t b = t.find(' '); b != std::string_view::npos) {
      items.append(t.substr(0, b), "true");
      piece = t.substr(b);
      continue;
    }
    // What is left, as it was handed over.
    items.appendItem({piece});
    break;
  }
  return items;
}

}  // namespace brivel
