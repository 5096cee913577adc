#include "corresp/filtres.h"

#include "document/stores.h"

namespace brivel {

namespace {

template <class Test>
std::vector<CorrespType> garder(const std::vector<CandidatCorresp>& candidats, Test passe) {
  std::vector<CorrespType> out;
  for (const CandidatCorresp& c : candidats)
    if (passe(c)) out.push_back({c.ref1, c.ref2});
  return out;
}

bool marge(double rd, const CandidatCorresp& c) { return c.v2 > rd * c.v3 && c.v4 > rd * c.v5; }

}  // namespace

std::vector<CorrespType> filrageabs(double t, const std::vector<CandidatCorresp>& candidats) {
  return garder(candidats, [t](const CandidatCorresp& c) { return c.v1 >= t; });
}

std::vector<CorrespType> filragediff(double rd, const std::vector<CandidatCorresp>& candidats) {
  return garder(candidats, [rd](const CandidatCorresp& c) { return marge(rd, c); });
}

std::vector<CorrespType> filrageabsetdiff(EtatFondation& g, double freqMin, double freqMax, double rd, double t,
                                          const std::vector<CandidatCorresp>& candidats) {
  const store::Store& tok1 = g.stores.get(kDbToken1);
  const store::Store& tok2 = g.stores.get(kDbToken2);
  return garder(candidats, [&](const CandidatCorresp& c) {
    const double f1 = tok1.read<celltoken>(c.ref1).nbOcc;
    const double f2 = tok2.read<celltoken>(c.ref2).nbOcc;
    return f1 < freqMax && f2 < freqMax && f1 >= freqMin && f2 >= freqMin && marge(rd, c) && c.v1 >= t;
  });
}

std::vector<CorrespType> listecorresp2_listecorresp(const std::vector<CandidatCorresp>& candidats) {
  return garder(candidats, [](const CandidatCorresp&) { return true; });
}

std::vector<CorrespType> filrageAbsDiff(EtatFondation& g, const SeuilsFiltrage& s,
                                        const std::vector<CandidatCorresp>& candidats) {
  if (s.pasdefiltrage) return filrageabs(0.0, candidats);
  if (s.indicemin && s.moyenneindice && s.rapportdiff && s.freqmaxfiltragecorresp && s.freqminfiltragecorresp)
    return filrageabsetdiff(g, *s.freqminfiltragecorresp, *s.freqmaxfiltragecorresp, *s.rapportdiff,
                            *s.indicemin * *s.moyenneindice, candidats);
  if (s.indicemin && s.moyenneindice) return filrageabs(*s.indicemin * *s.moyenneindice, candidats);
  if (s.rapportdiff) return filragediff(*s.rapportdiff, candidats);
  return listecorresp2_listecorresp(candidats);
}

}  // namespace brivel
