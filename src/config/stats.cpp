/*
 * Keeps the statistics of a run, one value per name, in the store open under selStats.
 * recreerdbstats creates that store with its six counts; the other functions update or read single
 * statistics and need it open. A name keeps one type: written by majStatsReal it is read by
 * chercheStatsReal, and a count goes through the Int pair.
 */
#include "config/stats.h"

#include <cstdio>

#include "foundation/wrappers.h"

namespace brivel {

namespace {

template <class T>
void maj(EtatFondation& g, std::string_view nom, T valeur) {
  store::Store& s = g.stores.get(selStats);
  if (auto ref = s.first(nom)) s.replace(*ref, valeur);
  else s.insertEnd(nom, valeur);
}

}  // namespace

void majStatsReal(EtatFondation& g, std::string_view nom, double valeur) { maj(g, nom, valeur); }
void majStatsInt(EtatFondation& g, std::string_view nom, std::uint32_t valeur) { maj(g, nom, valeur); }

std::string chercheStatsReal(EtatFondation& g, std::string_view nom) {
  store::Store& s = g.stores.get(selStats);
  auto ref = s.first(nom);
  if (!ref) return "";
  char buf[64];
  // "%g" keeps six significant digits, so 0.123456789 reads as "0.123457".
  std::snprintf(buf, sizeof buf, "%g", s.read<double>(*ref));
  return buf;
}

std::string chercheStatsInt(EtatFondation& g, std::string_view nom) {
  store::Store& s = g.stores.get(selStats);
  auto ref = s.first(nom);
  if (!ref) return "";
  return std::to_string(s.read<std::uint32_t>(*ref));
}

bool recreerdbstats(EtatFondation& g, std::string_view suffixe1, std::string_view suffixe2, std::uint32_t nbSeg1,
                    std::uint32_t nbOcc1, std::uint32_t nbTok1, std::uint32_t nbSeg2, std::uint32_t nbOcc2,
                    std::uint32_t nbTok2) {
  if (!cree(g, fichierStats, selStats, Place::in_file)) return false;
  store::Store& s = g.stores.get(selStats);
  auto ajoute = [&](std::string_view stat, std::string_view suffixe, std::uint32_t v) {
    s.insertEnd(std::string(stat) + std::string(suffixe), v);
  };
  // The suffix ends the key: ".l1" gives "NbSeg.l1", "NbTok.l1" and "NbOcc.l1". The parameters,
  // unlike these lines, have nbOcc before nbTok.
  ajoute("NbSeg", suffixe1, nbSeg1);
  ajoute("NbTok", suffixe1, nbTok1);
  ajoute("NbOcc", suffixe1, nbOcc1);
  ajoute("NbSeg", suffixe2, nbSeg2);
  ajoute("NbTok", suffixe2, nbTok2);
  ajoute("NbOcc", suffixe2, nbOcc2);
  return true;
}

}  // namespace brivel
