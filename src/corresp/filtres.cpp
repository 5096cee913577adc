/*
 * Turns scored candidates into plain reference pairs, keeping those that pass a test and leaving
 * their order unchanged. The filters differ only in the test they hand to one shared loop, and the
 * last function picks a filter from the thresholds that are set.
 */
#include "corresp/filtres.h"

#include "document/stores.h"

namespace brivel {

namespace {

template <class Test>
cellcorresp garder(const cellcorresp2& candidats, Test passe) {
  cellcorresp out;
  for (const co2& c : candidats)
    if (passe(c)) out.push_back({c.ref1, c.ref2});
  return out;
}

// Both comparisons are strict and both must hold. With rd = 2, v2 = 10 against v3 = 4 passes (10 >
// 8), but v4 = 8 against v5 = 4 fails (8 > 8).
bool marge(double rd, const co2& c) { return c.v2 > rd * c.v3 && c.v4 > rd * c.v5; }

}  // namespace

cellcorresp filrageabs(double t, const cellcorresp2& candidats) {
  return garder(candidats, [t](const co2& c) { return c.v1 >= t; });
}

cellcorresp filragediff(double rd, const cellcorresp2& candidats) {
  return garder(candidats, [rd](const co2& c) { return marge(rd, c); });
}

cellcorresp filrageabsetdiff(EtatFondation& g, double freqMin, double freqMax, double rd, double t,
                                          const cellcorresp2& candidats) {
  const store::Store& tok1 = g.stores.get(kDbToken1);
  const store::Store& tok2 = g.stores.get(kDbToken2);
  return garder(candidats, [&](const co2& c) {
    // Both token records are read for each candidate, before any test can reject it.
    const double f1 = tok1.read<celltoken>(c.ref1).nbOcc;
    const double f2 = tok2.read<celltoken>(c.ref2).nbOcc;
    return f1 < freqMax && f2 < freqMax && f1 >= freqMin && f2 >= freqMin && marge(rd, c) && c.v1 >= t;
  });
}

cellcorresp listecorresp2_listecorresp(const cellcorresp2& candidats) {
  return garder(candidats, [](const co2&) { return true; });
}

cellcorresp filrageAbsDiff(EtatFondation& g, const SeuilsFiltrage& s,
                                        const cellcorresp2& candidats) {
  // This still drops candidates whose v1 is negative.
  if (s.pasdefiltrage) return filrageabs(0.0, candidats);
  // If one frequency bound is missing, the choice falls through to the absolute threshold alone,
  // and a margin that is set then plays no part.
  if (s.indicemin && s.moyenneindice && s.rapportdiff && s.freqmaxfiltragecorresp && s.freqminfiltragecorresp)
    return filrageabsetdiff(g, *s.freqminfiltragecorresp, *s.freqmaxfiltragecorresp, *s.rapportdiff,
                            *s.indicemin * *s.moyenneindice, candidats);
  if (s.indicemin && s.moyenneindice) return filrageabs(*s.indicemin * *s.moyenneindice, candidats);
  if (s.rapportdiff) return filragediff(*s.rapportdiff, candidats);
  return listecorresp2_listecorresp(candidats);
}

}  // namespace brivel
