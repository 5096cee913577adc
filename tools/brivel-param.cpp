// Writes an alignment parameter store holding the built-in values: the build
// makes param/param.default.dat with it. Options change keys of the written
// store, in the order given, so that the shipped per-language-pair stores are
// made from their reviewed text sources and variants can be made for tests:
//
//   brivel-param OUTPUT [--from SOURCE] [--transitions-fixes N] [--set KEY[:TYPE]=VALUE]... [--drop KEY]...
//
// SOURCE is a text of KEY[:TYPE]=VALUE lines ('#' starts a comment line).
// TYPE (real, integer, list, string) defaults to the key's own type; a list
// is written as comma-separated reals ("4,3.5,3"); an empty list as "".

#include <cstdio>
#include <exception>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "config/parametres.h"
#include "config/sourceparam.h"
#include "foundation/etat.h"
#include "foundation/store.h"

namespace {

using brivel::ChangementParam;
using brivel::TypeParam;

int usage(const std::string& message) {
  std::fprintf(stderr, "brivel-param: %s\n", message.c_str());
  std::fputs("usage: brivel-param OUTPUT [--from SOURCE] [--transitions-fixes N] [--set KEY[:TYPE]=VALUE]... "
             "[--drop KEY]...\n",
             stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string sortie;
  std::vector<ChangementParam> changements;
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
      std::string erreur;
      auto c = brivel::lireChangementParam(*v, erreur);
      if (!c) return usage(erreur);
      changements.push_back(std::move(*c));
    } else if (a == "--from") {
      auto v = suivant();
      if (!v) return usage("--from needs a file");
      std::ifstream in(*v, std::ios::binary);
      if (!in) {
        std::fprintf(stderr, "brivel-param: cannot read %s\n", v->c_str());
        return 1;
      }
      const std::string texte{std::istreambuf_iterator<char>(in), {}};
      std::string erreur;
      auto lus = brivel::lireSourceParam(texte, erreur);
      if (!lus) {
        std::fprintf(stderr, "brivel-param: %s: %s\n", v->c_str(), erreur.c_str());
        return 1;
      }
      for (auto& c : *lus) changements.push_back(std::move(c));
    } else if (a == "--drop") {
      auto v = suivant();
      if (!v) return usage("--drop needs a key");
      changements.push_back({*v, true, TypeParam::real, ""});
    } else if (!a.empty() && a[0] == '-') {
      return usage("unknown option " + a);
    } else if (sortie.empty()) {
      sortie = a;
    } else {
      return usage("one output file only");
    }
  }
  if (sortie.empty()) return usage("no output file");

  try {
    brivel::EtatFondation g;
    brivel::ecrireParametresIntegres(g, sortie);
    if (!changements.empty()) {
      brivel::store::Store& s = g.stores.open(brivel::selParam, sortie, brivel::store::Place::in_file);
      bool ok = true;
      for (const auto& c : changements) {
        std::string erreur;
        if (!brivel::appliquerChangementParam(s, c, erreur)) {
          std::fprintf(stderr, "brivel-param: %s\n", erreur.c_str());
          ok = false;
          break;
        }
      }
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
