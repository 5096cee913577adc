/*
 * Turns lists of strings, integers and reals into text, keeping the input order.
 */
#include "foundation/listes.h"

#include <cstdio>

#include "foundation/tools.h"

namespace brivel {

std::string listeChaine_message(const listechaine& l) {
  std::string out;
  for (const auto& s : l) {
    out += s;
    out += ' ';
  }
  return out;
}

std::string listeNum_str(const listeentier& l) {
  listechaine texts;
  texts.reserve(l.size());
  for (std::uint32_t n : l) texts.push_back(std::to_string(n));
  return concatListeChaineSep(texts, ",");
}

listechaine listeNombres_listeChaine(const listereel& l) {
  listechaine out;
  out.reserve(l.size());
  char buf[32];
  for (double d : l) {
    // 0.5 gives "0.5" and 1234567 gives "1.23457e+06"; six significant digits with sign and
    // exponent fit easily in buf.
    std::snprintf(buf, sizeof buf, "%g", d);
    out.emplace_back(buf);
  }
  return out;
}

}  // namespace brivel
