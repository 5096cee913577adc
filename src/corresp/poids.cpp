/*
 * Turns the learnt pair counters into weights, minus log10 of a class's share, and keeps them in
 * the state until retractsParam clears them.
 */
#include "corresp/poids.h"

#include <cmath>

namespace brivel {

// With 1000 pairs a count of 10 weighs 2, and a count of 0 weighs 4; nbcomp must not be 0.
double poidsClasse(std::uint32_t count, std::uint32_t nbcomp) {
  const double c = count == 0 ? 0.1 : static_cast<double>(count);
  return 0.0 - std::log10(c / static_cast<double>(nbcomp));
}

bool assertsParam(EtatCorresp& etat) {
  if (!etat.nbcomp || !etat.nbpos1 || !etat.nbpos2 || !etat.nbcog0 || !etat.nbcog1 || !etat.nbcog2 || !etat.nbtrans)
    return false;
  if (*etat.nbcog0 == 0 || *etat.nbcog1 == 0 || *etat.nbcog2 == 0 || *etat.nbtrans == 0 || *etat.nbcomp == 0)
    return false;
  const std::uint32_t n = *etat.nbcomp;
  const std::uint32_t classes[4] = {*etat.nbcog0, *etat.nbcog1, *etat.nbcog2, *etat.nbtrans};
  for (std::size_t c = 0; c < 4; ++c)
    if (!etat.scascognat[c]) etat.scascognat[c] = poidsClasse(classes[c], n);
  // Position counters of 0 pass the checks above and take the finite weight.
  if (!etat.spos1) etat.spos1 = poidsClasse(*etat.nbpos1, n);
  if (!etat.spos2) etat.spos2 = poidsClasse(*etat.nbpos2, n);
  return true;
}

void retractsParam(EtatCorresp& etat) {
  for (std::optional<double>& w : etat.scascognat) w.reset();
  etat.spos1.reset();
  etat.spos2.reset();
}

}  // namespace brivel
