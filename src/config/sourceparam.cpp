/*
 * Turns the text form of parameter changes into typed values and writes them into an open store.
 * lireSourceParam cuts a source into lines, has lireChangementParam split a change into key, type
 * and value, and tries the value with the parser of its type, but keeps it as text.
 * appliquerChangementParam parses that text again when it writes, so a change built directly by a
 * caller goes through the same parsers. No store is touched before that last step.
 */
#include "config/sourceparam.h"

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <set>

namespace brivel {

namespace {

std::optional<TypeParam> typeNomme(std::string_view t) {
  if (t == "real") return TypeParam::real;
  if (t == "integer") return TypeParam::integer;
  if (t == "list") return TypeParam::listeReels;
  if (t == "string") return TypeParam::string;
  return std::nullopt;
}

std::string_view sansBlancs(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

}  // namespace

// The whole text must be consumed: "3.5x" stops strtod at the x and is refused. Empty text is
// turned away first, because strtod would then stop at the terminating zero and pass for a valid
// 0.
std::optional<double> lireReelParam(const std::string& s) {
  if (s.empty()) return std::nullopt;
  char* fin = nullptr;
  // strtod sets errno on a range error but does not clear it, so a value left by an earlier call
  // must go first; "1e999" then gives ERANGE.
  errno = 0;
  const double v = std::strtod(s.c_str(), &fin);
  if (*fin != '\0' || errno == ERANGE) return std::nullopt;
  return v;
}

std::optional<std::int32_t> lireEntierParam(const std::string& s) {
  if (s.empty()) return std::nullopt;
  char* fin = nullptr;
  errno = 0;
  const long v = std::strtol(s.c_str(), &fin, 10);
  // Where long has 64 bits, 3000000000 passes strtol without ERANGE, hence the separate test of
  // the 32-bit range before the cast.
  if (*fin != '\0' || errno == ERANGE || v < INT32_MIN || v > INT32_MAX) return std::nullopt;
  return static_cast<std::int32_t>(v);
}

std::optional<std::vector<double>> lireListeParam(const std::string& s) {
  std::vector<double> v;
  if (s.empty()) return v;
  std::size_t debut = 0;
  for (;;) {
    const std::size_t virgule = s.find(',', debut);
    // An empty element is refused by lireReelParam, so "4,,3" and "4," both fail, while "4,3.5,3"
    // gives three reals.
    auto x = lireReelParam(s.substr(debut, virgule == std::string::npos ? std::string::npos : virgule - debut));
    if (!x) return std::nullopt;
    v.push_back(*x);
    if (virgule == std::string::npos) return v;
    debut = virgule + 1;
  }
}

std::string texteListeParam(const std::vector<double>& v) {
  std::string out;
  char buf[64];
  for (std::size_t k = 0; k < v.size(); ++k) {
    if (k) out += ',';
    // to_chars without a precision writes the shortest text that reads back to the same double, so
    // 3.5 stays "3.5".
    const auto r = std::to_chars(buf, buf + sizeof buf, v[k]);
    out.append(buf, r.ptr);
  }
  return out;
}

std::optional<ChangementParam> lireChangementParam(std::string_view texte, std::string& erreur) {
  const std::size_t egal = texte.find('=');
  if (egal == std::string_view::npos) {
    erreur = "KEY=VALUE expected";
    return std::nullopt;
  }
  ChangementParam c;
  c.cle = std::string(texte.substr(0, egal));
  c.valeur = std::string(texte.substr(egal + 1));
  if (const std::size_t deux = c.cle.find(':'); deux != std::string::npos) {
    const auto t = typeNomme(std::string_view(c.cle).substr(deux + 1));
    if (!t) {
      erreur = "TYPE is one of real, integer, list, string";
      return std::nullopt;
    }
    c.type = *t;
    c.cle.resize(deux);
  } else if (const CleParam* k = chercherCleParam(c.cle)) {
    c.type = k->type;
  } else {
    erreur = "unknown key " + c.cle + ": give its type as KEY:TYPE=VALUE";
    return std::nullopt;
  }
  if (c.cle.empty()) {
    erreur = "no key before '='";
    return std::nullopt;
  }
  return c;
}

std::optional<std::vector<ChangementParam>> lireSourceParam(std::string_view texte, std::string& erreur) {
  std::vector<ChangementParam> out;
  std::set<std::string> vues;
  std::size_t numero = 0;
  while (!texte.empty()) {
    const std::size_t fin = texte.find('\n');
    const std::string_view ligne = sansBlancs(texte.substr(0, fin));
    texte = fin == std::string_view::npos ? std::string_view() : texte.substr(fin + 1);
    ++numero;
    if (ligne.empty() || ligne.front() == '#') continue;
    auto echec = [&](const std::string& raison) {
      erreur = "line " + std::to_string(numero) + ": " + raison;
      return std::nullopt;
    };
    std::string raison;
    auto c = lireChangementParam(ligne, raison);
    if (!c) return echec(raison);
    // The key is compared without its type, so "K=1" followed by "K:real=2" is a duplicate.
    if (!vues.insert(c->cle).second) return echec(c->cle + " is given twice");
    bool bon = true;
    switch (c->type) {
      case TypeParam::real:
        bon = lireReelParam(c->valeur).has_value();
        break;
      case TypeParam::integer:
        bon = lireEntierParam(c->valeur).has_value();
        break;
      case TypeParam::listeReels: {
        const auto v = lireListeParam(c->valeur);
        bon = v.has_value();
        const CleParam* k = chercherCleParam(c->cle);
        // The length is checked only where the key is known as a list; an unknown key given as a
        // list may have any number of elements.
        if (bon && k && k->type == TypeParam::listeReels && v->size() != k->longueur)
          return echec(c->cle + " holds " + std::to_string(k->longueur) + " values, not " +
                       std::to_string(v->size()));
        break;
      }
      case TypeParam::string:
        break;
    }
    if (!bon) return echec("bad value for " + c->cle + ": " + c->valeur);
    out.push_back(std::move(*c));
  }
  return out;
}

bool appliquerChangementParam(store::Store& s, const ChangementParam& c, std::string& erreur) {
  // Erasing the first record makes the next one first, so the loop ends when the chain is empty;
  // type and value are not looked at.
  if (c.supprimer) {
    while (auto ref = s.first(c.cle)) s.erase(c.cle, *ref);
    return true;
  }
  switch (c.type) {
    case TypeParam::real:
      if (auto v = lireReelParam(c.valeur)) {
        sauveparamreal(s, c.cle, *v);
        return true;
      }
      break;
    case TypeParam::integer:
      if (auto v = lireEntierParam(c.valeur)) {
        sauveparaminteger(s, c.cle, *v);
        return true;
      }
      break;
    case TypeParam::listeReels:
      if (auto v = lireListeParam(c.valeur)) {
        sauveparamlistereel(s, c.cle, *v);
        return true;
      }
      break;
    case TypeParam::string:
      sauveparamstring(s, c.cle, c.valeur);
      return true;
  }
  erreur = "bad value for " + c.cle + ": " + c.valeur;
  return false;
}

}  // namespace brivel
