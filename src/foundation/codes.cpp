/*
 * Reads and advances the code counter held in an optional: codeCourant gives the current code,
 * nextCode then moves on.
 */
#include "foundation/codes.h"

#include <cassert>

#include "foundation/log.h"

namespace brivel {

std::optional<std::string> codeCourant(const std::optional<std::string>& codeaaa) {
  if (!codeaaa) return std::nullopt;
  assert(codeaaa->size() == 3);
  return *codeaaa;
}

bool nextCode(EtatFondation& g, std::optional<std::string>& codeaaa) {
  if (!codeaaa) return false;
  std::string& c = *codeaaa;
  assert(c.size() == 3);
  // Tested before the carries, since nextCar does not wrap: "AAz" becomes "ABA" and "Azz" becomes
  // "BAA".
  if (c == "zzz") {
    codeaaa.reset();
    writeLog(g, "limites du code atteintes.");
    return true;
  }
  if (c[1] == kDernierCarCode && c[2] == kDernierCarCode) {
    c = {nextCar(c[0]), kPremierCarCode, kPremierCarCode};
  } else if (c[2] == kDernierCarCode) {
    c[1] = nextCar(c[1]);
    c[2] = kPremierCarCode;
  } else {
    c[2] = nextCar(c[2]);
  }
  return true;
}

}  // namespace brivel
