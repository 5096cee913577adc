// Anchor candidate updates: the pairs proposed by the transfuge pairings are
// counted in the anchor store; the protected anchors never change.

#include <string>

#include "anchors/ancrages.h"
#include "anchors/interne.h"
#include "foundation/keys.h"

namespace brivel {

using ancrages_detail::Ligne;
using ancrages_detail::ligneFichierLog;

namespace {

// One pair (i, j). False when a new pair's segments have no position.
[[nodiscard]] bool majpaire(EtatFondation& g, const Textes& textes, const EtatAncrage& etat, store::Store& s,
                            store::Index& al1, std::uint32_t i, std::uint32_t j) {
  const std::string cle = num_key(i, kLongueurCleAncrage);
  if (auto r = al1.search(cle)) {
    cellal a = s.read<cellal>(*r);
    if (a.segs1.size() != 2) return true;  // no candidate of the extraction: left alone
    if (a.segs1[1] == 0) return true;      // protected
    if (a.status == kStatutOk && a.segs2.size() == 1 && a.segs2[0] == j) {
      ++a.segs1[1];
      s.replace(*r, a);
      ligneFichierLog(g, Ligne() << "Ajout d'un point redondant : " << i << "," << j << "   " << a.segs1[1]
                                 << " fois.");
      return true;
    }
    // A conflict keeps every text-2 segment proposed since, the latest first.
    a.segs2.insert(a.segs2.begin(), j);
    a.status = std::string(kStatutConflit);
    s.replace(*r, a);
    return true;
  }
  const store::Ref bidon = etat.refbidon.value_or(store::Ref{});
  const store::Ref r = s.insertEnd("", cellal{0, bidon, bidon, {i, 1}, {j}, std::string(kStatutOk)});
  al1.insert(cle, r);
  const auto p1 = positionSegment(g, textes, etat, 0, i);
  const auto p2 = positionSegment(g, textes, etat, 1, j);
  if (!p1 || !p2) return false;
  ligneFichierLog(g, Ligne() << "Insertion d'un nouveau point " << i << "," << j << "(" << *p1 << "," << *p2 << ")");
  return true;
}

}  // namespace

bool majprealign(EtatFondation& g, const Textes& textes, const EtatAncrage& etat, const std::vector<std::uint32_t>& l1,
                 const std::vector<std::uint32_t>& l2) {
  if (!etat.treeal1 || !g.stores.isOpen(kDbAncrage)) return false;
  store::Store& s = g.stores.get(kDbAncrage);
  const std::size_t n = std::min(l1.size(), l2.size());
  for (std::size_t k = 0; k < n; ++k)
    if (!majpaire(g, textes, etat, s, *etat.treeal1, l1[k], l2[k])) return false;
  return l1.size() == l2.size();
}

void deleteancrage(EtatFondation& g, std::uint32_t i, store::Index& index, store::Ref ref, std::uint32_t count) {
  if (count == 0) return;
  (void)index.erase(num_key(i, kLongueurCleAncrage), ref);
  g.stores.get(kDbAncrage).erase("", ref);
}

bool deleteprealign(EtatFondation& g, EtatAncrage& etat) {
  if (!etat.treeal1 || !g.stores.isOpen(kDbAncrage)) return false;
  store::Store& s = g.stores.get(kDbAncrage);
  for (auto r = s.first(""); r;) {
    const auto suivant = s.next(*r);
    const cellal a = s.read<cellal>(*r);
    if (a.segs1.size() != 2) break;
    deleteancrage(g, a.segs1[0], *etat.treeal1, *r, a.segs1[1]);
    r = suivant;
  }
  return true;
}

}  // namespace brivel
