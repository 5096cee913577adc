#pragma once

// Thinning of candidate correspondences between token types of the two
// texts: a fixed share of a list, an absolute score threshold, a margin over
// rival candidates, and bounds on the frequencies of both token types. The
// thresholds are the front end's; an absent one takes no part.

#include <cmath>
#include <cstddef>
#include <optional>
#include <vector>

#include "foundation/etat.h"
#include "foundation/listtypes.h"
#include "foundation/store.h"

namespace brivel {

struct SeuilsFiltrage {
  std::optional<double> rapportfiltrage;  // share of a list kept
  bool pasdefiltrage = false;             // the absolute threshold 0.0 only
  std::optional<double> indicemin;        // threshold = indicemin x moyenneindice
  std::optional<double> moyenneindice;
  std::optional<double> rapportdiff;             // margin ratio
  std::optional<double> freqminfiltragecorresp;  // lowest count of both types (inclusive)
  std::optional<double> freqmaxfiltragecorresp;  // count both types stay below
};

// The last round(N x rapportfiltrage) + 1 elements of list (all of them
// without a share, or when that is N or more).
template <class T>
std::vector<T> filtrageRelatif(const SeuilsFiltrage& s, const std::vector<T>& liste) {
  if (!s.rapportfiltrage) return liste;
  const double n = static_cast<double>(liste.size());
  const double garde = std::floor(n * *s.rapportfiltrage + 0.5) + 1.0;
  if (!(garde < n)) return liste;
  const std::size_t k = liste.size() - static_cast<std::size_t>(garde < 0.0 ? 0.0 : garde);
  return std::vector<T>(liste.begin() + static_cast<std::ptrdiff_t>(k), liste.end());
}

cellcorresp filrageabs(double t, const cellcorresp2& candidats);
cellcorresp filragediff(double rd, const cellcorresp2& candidats);
// Reads the occurrence counts of the two token types in dbtoken1/dbtoken2.
cellcorresp filrageabsetdiff(EtatFondation& g, double freqMin, double freqMax, double rd, double t,
                                          const cellcorresp2& candidats);
cellcorresp listecorresp2_listecorresp(const cellcorresp2& candidats);

// The filter that the thresholds set choose: pasdefiltrage first, then all
// five thresholds, then the absolute one, then the margin, else none.
cellcorresp filrageAbsDiff(EtatFondation& g, const SeuilsFiltrage& s,
                                        const cellcorresp2& candidats);

}  // namespace brivel
