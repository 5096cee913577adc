/*
 * Reads attribute values out of token lists and turns them into string lists, running text or byte
 * counts. The text is built by passing the tokens in order to a TexteDeTokens, which carries the
 * spacing of markup over to the next form. Lengths are counted in bytes, not characters.
 */
#include "foundation/listetoken.h"

#include "foundation/platform.h"

namespace brivel {

listechaine listeToken_listeForme(const listetoken& tokens) { return listeToken_listeValeur(tokens, "orth"); }

listechaine listeToken_listeValeur(const listetoken& tokens, std::string_view attr) {
  listechaine out;
  out.reserve(tokens.size());
  for (const Token& t : tokens) out.emplace_back(tag_valeur(t, attr));
  return out;
}

bool estTokenBalise(const Token& t) {
  auto it = t.begin();
  if (it == t.end()) return false;
  // An empty token has no first item to read, which is why the test above comes first.
  const Token::Item premier = *it;
  return premier.isPair() && premier.attr() == "tag";
}

void ajouteConcatForme(std::string& out, const listetoken& tokens) {
  // An estimate that limits reallocation: spacing taken over from markup is not counted, and the
  // string can still grow.
  std::size_t n = out.size();
  for (const Token& t : tokens)
    if (!estTokenBalise(t)) n += tag_valeur(t, "esp").size() + tag_valeur(t, "orth").size();
  out.reserve(n);
  // true keeps the spacing before the first form. The builder holds views of spacing between
  // calls, so tokens must not change during the loop.
  TexteDeTokens texte(out, true);
  for (const Token& t : tokens) {
    if (estTokenBalise(t))
      texte.balise(tag_valeur(t, "esp"));
    else
      texte.forme(tag_valeur(t, "esp"), tag_valeur(t, "orth"));
  }
}

std::string listeToken_concatForme(const listetoken& tokens) {
  std::string out;
  ajouteConcatForme(out, tokens);
  return out;
}

std::uint16_t listeToken_nbCar(const listetoken& tokens) {
  std::uint32_t n = 0;
  for (const Token& t : tokens) n += static_cast<std::uint32_t>(tag_valeur(t, "orth").size());
  // Summed in 32 bits, then cut to the low 16: 65540 bytes give 4.
  return static_cast<std::uint16_t>(n);
}

std::uint32_t listeForme_nbCar(const listechaine& formes) {
  std::uint32_t n = 0;
  for (const std::string& f : formes) n += static_cast<std::uint32_t>(f.size());
  return n;
}

listechaine filenamelist_shortfilenamelist(const listechaine& paths) {
  listechaine out;
  out.reserve(paths.size());
  for (const std::string& p : paths) out.push_back(platform::namePart(p));
  return out;
}

const Token& tokenJointure() {
  // Built at the first call and kept until the program ends, so callers may hold the reference.
  static const Token t{{"orth", kJointure}, {"esp", ""}};
  return t;
}

const Token& tokenSeparateur() {
  static const Token t{{"orth", kJointure}};
  return t;
}

}  // namespace brivel
