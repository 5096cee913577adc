// The final chaining of the anchor store and the search of the next usable
// anchor.

#include <string>
#include <utility>
#include <vector>

#include "anchors/ancrages.h"
#include "foundation/keys.h"

namespace brivel {

std::string simpleoumultiple(std::uint32_t count, std::string_view status) {
  if (status == kStatutPreal) return std::string(kStatutPreal);
  return std::string(count == 1 ? kStatutSimple : kStatutMultiple);
}

namespace {

// The one record of a chain holding a reference, replaced when the chain
// already has one, so that a store chained twice still says where it starts
// and ends.
void ecrireReferenceUnique(store::Store& s, std::string_view chaine, store::Ref ref) {
  if (auto r = s.first(chaine)) {
    s.replace(*r, ref);
  } else {
    s.insertEnd(chaine, ref);
  }
}

}  // namespace

bool chainerBinomes(EtatFondation& g, std::string_view db, store::Index& index1, store::Index& index2) {
  if (index1.size() < 2) return false;
  store::Store& s = g.stores.get(db);

  std::vector<std::pair<std::string, store::Ref>> entrees;
  entrees.reserve(index1.size());
  for (auto r = index1.first(); r; r = index1.next()) entrees.push_back(*index1.current());

  // Conflicts leave the index; their records stay behind in the main chain.
  // The last entry is the end mark, never a conflict.
  std::vector<cellal> records;
  records.reserve(entrees.size());
  std::vector<std::pair<std::string, store::Ref>> gardees;
  gardees.reserve(entrees.size());
  for (std::size_t k = 0; k < entrees.size(); ++k) {
    cellal rec = s.read<cellal>(entrees[k].second);
    if (k + 1 < entrees.size() && rec.status == kStatutConflit) {
      const bool ote = index1.erase(entrees[k].first, entrees[k].second);
      (void)ote;
      continue;
    }
    gardees.push_back(std::move(entrees[k]));
    records.push_back(std::move(rec));
  }

  // Numbering; a record of another shape than [I, C] / [J] stops it, and it
  // and the later records keep their values but for the forward link.
  bool numerote = true;
  for (std::size_t k = 0; k < records.size(); ++k) {
    cellal& rec = records[k];
    const store::Ref ref = gardees[k].second;
    if (numerote && (rec.segs1.size() != 2 || rec.segs2.size() != 1)) numerote = false;
    if (numerote) {
      const store::Ref prev = k == 0 ? ref : gardees[k - 1].second;
      rec = cellal{static_cast<std::uint32_t>(k + 1), prev, prev, {rec.segs1[0]}, {rec.segs2[0]},
                   simpleoumultiple(rec.segs1[1], rec.status)};
      index2.insert(num_key(rec.segs2[0], kLongueurCleAncrage), ref);
    }
    rec.next = k + 1 < records.size() ? gardees[k + 1].second : ref;
  }
  for (std::size_t k = 0; k < records.size(); ++k) s.replace(gardees[k].second, records[k]);

  ecrireReferenceUnique(s, kChaineDebut, gardees.front().second);
  ecrireReferenceUnique(s, kChaineFin, gardees.back().second);
  return true;
}

std::optional<store::Ref> getAncrageOk(EtatFondation& g, std::string_view db, store::Index& index, store::Ref ref) {
  const store::Store& s = g.stores.get(db);
  for (store::Ref cur = ref;;) {
    if (ancrageok(s.read<cellal>(cur).status)) return cur;
    auto suivant = index.next();
    if (!suivant) return std::nullopt;
    cur = *suivant;
  }
}

}  // namespace brivel
