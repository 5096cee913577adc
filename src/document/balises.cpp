#include "document/balises.h"

#include <algorithm>

namespace brivel {

namespace {
char minusculeAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }
}  // namespace

std::string attribut_valeur(std::string_view attributs, std::string_view nom) {
  // Lowering ASCII letters keeps every byte in place, so a position found in
  // the lowered text is one in the original.
  std::string texte(attributs);
  std::transform(texte.begin(), texte.end(), texte.begin(), minusculeAscii);
  std::string cherche(nom);
  std::transform(cherche.begin(), cherche.end(), cherche.begin(), minusculeAscii);
  cherche += '=';
  std::size_t p = texte.find(cherche);
  if (p == std::string::npos) return {};
  std::size_t q1 = attributs.find('"', p + 1);
  if (q1 == std::string_view::npos) return {};
  std::size_t q2 = attributs.find('"', q1 + 1);
  if (q2 == std::string_view::npos) return {};
  return std::string(attributs.substr(q1 + 1, q2 - q1 - 1));
}

}  // namespace brivel
