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
#include "foundation/store.h"

namespace brivel {

// A kept correspondence: the references of two token-type records (text 1,
// text 2).
struct CorrespType {
  store::Ref ref1, ref2;
  friend bool operator==(const CorrespType&, const CorrespType&) = default;
};
// A candidate: the two references and five measures. v1 is tested against
// the absolute threshold, v2 against v3 and v4 against v5 for the margin.
struct CandidatCorresp {
  store::Ref ref1, ref2;
  double v1 = 0, v2 = 0, v3 = 0, v4 = 0, v5 = 0;
};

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

std::vector<CorrespType> filrageabs(double t, const std::vector<CandidatCorresp>& candidats);
std::vector<CorrespType> filragediff(double rd, const std::vector<CandidatCorresp>& candidats);
// Reads the occurrence counts of the two token types in dbtoken1/dbtoken2.
std::vector<CorrespType> filrageabsetdiff(EtatFondation& g, double freqMin, double freqMax, double rd, double t,
                                          const std::vector<CandidatCorresp>& candidats);
std::vector<CorrespType> listecorresp2_listecorresp(const std::vector<CandidatCorresp>& candidats);

// The filter that the thresholds set choose: pasdefiltrage first, then all
// five thresholds, then the absolute one, then the margin, else none.
std::vector<CorrespType> filrageAbsDiff(EtatFondation& g, const SeuilsFiltrage& s,
                                        const std::vector<CandidatCorresp>& candidats);

}  // namespace brivel
