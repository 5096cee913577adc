// Writes an alignment parameter store holding the built-in values: the build
// makes param/param.default.dat with it. Options change keys of the written
// store, so that variants can be made for tests and for other language pairs:
//
//   brivel-param OUTPUT [--transitions-fixes N] [--set KEY[:TYPE]=VALUE]... [--drop KEY]...
//
// TYPE (real, integer, list, string) defaults to the key's own type; a list
// is written as comma-separated reals ("4,3.5,3"); an empty list as "".

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "config/parametres.h"
#include "foundation/globals.h"
#include "foundation/store.h"

namespace {

using brivel::TypeParam;

struct Changement {
  std::string cle;
  bool supprimer = false;
  TypeParam type = TypeParam::real;
  std::string valeur;
};

int usage(const char* message) {
  std::fprintf(stderr, "brivel-param: %s\n", message);
  std::fputs("usage: brivel-param OUTPUT [--transitions-fixes N] [--set KEY[:TYPE]=VALUE]... [--drop KEY]...\n",
             stderr);
  return 2;
}

std::optional<TypeParam> typeNomme(const std::string& t) {
  if (t == "real") return TypeParam::real;
  if (t == "integer") return TypeParam::integer;
  if (t == "list") return TypeParam::listereel;
  if (t == "string") return TypeParam::string;
  return std::nullopt;
}

std::optional<double> reel(const std::string& s) {
  if (s.empty()) return std::nullopt;
  char* fin = nullptr;
  errno = 0;
  double v = std::strtod(s.c_str(), &fin);
  if (*fin != '\0' || errno == ERANGE) return std::nullopt;
  return v;
}

std::optional<std::int32_t> entier(const std::string& s) {
  if (s.empty()) return std::nullopt;
  char* fin = nullptr;
  errno = 0;
  long v = std::strtol(s.c_str(), &fin, 10);
  if (*fin != '\0' || errno == ERANGE || v < INT32_MIN || v > INT32_MAX) return std::nullopt;
  return static_cast<std::int32_t>(v);
}

std::optional<std::vector<double>> liste(const std::string& s) {
  std::vector<double> v;
  if (s.empty()) return v;
  std::size_t debut = 0;
  for (;;) {
    std::size_t virgule = s.find(',', debut);
    auto x = reel(s.substr(debut, virgule == std::string::npos ? std::string::npos : virgule - debut));
    if (!x) return std::nullopt;
    v.push_back(*x);
    if (virgule == std::string::npos) return v;
    debut = virgule + 1;
  }
}

// Applies one change; false (with a message) when the value does not parse.
bool appliquer(brivel::store::Store& s, const Changement& c) {
  if (c.supprimer) {
    while (auto ref = s.first(c.cle)) s.erase(c.cle, *ref);
    return true;
  }
  switch (c.type) {
    case TypeParam::real:
      if (auto v = reel(c.valeur)) {
        brivel::sauveparamreal(s, c.cle, *v);
        return true;
      }
      break;
    case TypeParam::integer:
      if (auto v = entier(c.valeur)) {
        brivel::sauveparaminteger(s, c.cle, *v);
        return true;
      }
      break;
    case TypeParam::listereel:
      if (auto v = liste(c.valeur)) {
        brivel::sauveparamlistereel(s, c.cle, *v);
        return true;
      }
      break;
    case TypeParam::string:
      brivel::sauveparamstring(s, c.cle, c.valeur);
      return true;
  }
  std::fprintf(stderr, "brivel-param: bad value for %s: %s\n", c.cle.c_str(), c.valeur.c_str());
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  std::string sortie;
  std::vector<Changement> changements;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto suivant = [&]() -> std::optional<std::string> {
      if (i + 1 >= argc) return std::nullopt;
      return std::string(argv[++i]);
    };
    if (a == "--transitions-fixes") {
      auto v = suivant();
      if (!v) return usage("--transitions-fixes needs a value");
      changements.push_back({"TransitionsFixes", false, TypeParam::integer, *v});
    } else if (a == "--set") {
      auto v = suivant();
      if (!v) return usage("--set needs KEY=VALUE");
      auto egal = v->find('=');
      if (egal == std::string::npos) return usage("--set needs KEY=VALUE");
      Changement c;
      c.cle = v->substr(0, egal);
      c.valeur = v->substr(egal + 1);
      if (auto deux = c.cle.find(':'); deux != std::string::npos) {
        auto t = typeNomme(c.cle.substr(deux + 1));
        if (!t) return usage("TYPE is one of real, integer, list, string");
        c.type = *t;
        c.cle.resize(deux);
      } else if (const brivel::CleParam* k = brivel::chercherCleParam(c.cle)) {
        c.type = k->type;
      } else {
        return usage("unknown key: give its type as KEY:TYPE=VALUE");
      }
      changements.push_back(std::move(c));
    } else if (a == "--drop") {
      auto v = suivant();
      if (!v) return usage("--drop needs a key");
      changements.push_back({*v, true, TypeParam::real, ""});
    } else if (!a.empty() && a[0] == '-') {
      return usage(("unknown option " + a).c_str());
    } else if (sortie.empty()) {
      sortie = a;
    } else {
      return usage("one output file only");
    }
  }
  if (sortie.empty()) return usage("no output file");

  try {
    brivel::Globals g;
    brivel::ecrireParametresIntegres(g, sortie);
    if (!changements.empty()) {
      brivel::store::Store& s = g.stores.open(brivel::selParam, sortie, brivel::store::Place::in_file);
      bool ok = true;
      for (const auto& c : changements) ok = ok && appliquer(s, c);
      g.stores.close(brivel::selParam);
      if (!ok) {
        std::remove(sortie.c_str());
        return 1;
      }
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "brivel-param: cannot write %s: %s\n", sortie.c_str(), e.what());
    return 1;
  }
  return 0;
}
