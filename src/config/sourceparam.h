#pragma once

// Changes to an alignment parameter store written as text: "KEY=VALUE" (the
// key's own type) or "KEY:TYPE=VALUE", TYPE being real, integer, list or
// string; a list is comma-separated reals ("4,3.5,3"), the empty list "". A
// text source holds one change per line, with blank lines and lines that
// start with '#' between them, so that a shipped store can be reviewed and
// rebuilt from its text.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/parametres.h"
#include "foundation/store.h"

namespace brivel {

struct ChangementParam {
  std::string cle;
  bool supprimer = false;  // drop the key's chain instead of writing it
  TypeParam type = TypeParam::real;
  std::string valeur;
};

// "KEY[:TYPE]=VALUE". Nullopt, with the reason in `erreur`, for a text
// without "=", an unknown TYPE, or an unknown key without a TYPE.
[[nodiscard]] std::optional<ChangementParam> lireChangementParam(std::string_view texte, std::string& erreur);

// Every change of a text source, in order. A known key given without a TYPE
// must have its own number of elements when it is a list, and a value that
// parses; a key given twice is refused (the second would silently win).
// Nullopt, with "line N: reason" in `erreur`, on the first bad line.
[[nodiscard]] std::optional<std::vector<ChangementParam>> lireSourceParam(std::string_view texte,
                                                                        std::string& erreur);

// Writes one change into the open store (the first record of the key's
// chain replaced, or the chain dropped). False, with the reason in
// `erreur`, when the value does not parse as its type.
[[nodiscard]] bool appliquerChangementParam(store::Store& s, const ChangementParam& c, std::string& erreur);

// The value texts of the parsers above, exposed for the tools that build
// candidate values: a real, a 32-bit integer, a comma-separated list.
[[nodiscard]] std::optional<double> lireReelParam(const std::string& s);
[[nodiscard]] std::optional<std::int32_t> lireEntierParam(const std::string& s);
[[nodiscard]] std::optional<std::vector<double>> lireListeParam(const std::string& s);
// A list as the parser reads it back ("%.17g" elements joined by ",").
std::string texteListeParam(const std::vector<double>& v);

}  // namespace brivel
