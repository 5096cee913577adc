// The block conversion index: the anchors kept so far cut both texts into
// numbered blocks, block k of text 1 and block k of text 2 lying between the
// same two anchors, so that the block pairing pairs only occurrences of the
// same stretch of both texts.
//
// With the accepted anchors (status "simple", "multiple" or "ok"; the marks
// "preal" cut nothing) at text-1 segments a1, a2, ... and text-2 segments
// b1, b2, ... in the order of "index1", block 1 runs from the start of the
// text to the segment before the first anchor, and block k + 1 from anchor k
// to the segment before anchor k + 1: a1..a2-1 in text 1, b1..b2-1 in text 2.
// The anchor's own segments thus fall in the same block of both texts.

#include <algorithm>
#include <utility>
#include <vector>

#include "anchors/ancrages.h"
#include "anchors/interne.h"
#include "foundation/keys.h"

namespace brivel {

namespace {

// The current block of each text while the segments are numbered in turn.
struct Frontieres {
  std::vector<std::pair<std::uint32_t, std::uint32_t>> ancres;  // (I, J) in the order of index1
  std::size_t i = 0, j = 0;  // anchors passed in text 1 and in text 2
  std::uint32_t inew = 1, jnew = 1;

  // Moves each boundary past every anchor that segment k has reached.
  void majij(std::uint32_t k) {
    while (i < ancres.size() && k >= ancres[i].first) {
      ++i;
      ++inew;
    }
    while (j < ancres.size() && k >= ancres[j].second) {
      ++j;
      ++jnew;
    }
  }
};

// Enters in the two indexes the blocks that a build on empty indexes left in
// the tables only: each under its segment's key, with the record that holds
// it. That build put the records of segment k at the front of chain "bloc",
// text 1 then text 2, for k from 1 up, so from the back of the chain they
// come in that order.
void entrerBlocsDesTables(store::Store& s, EtatAncrage& etat) {
  std::optional<store::Ref> r = s.last(kChaineBloc);
  for (std::size_t k = 1; k < etat.blocsconv1.size() && r; ++k) {
    const std::string cle = num_key(k, kLongueurCleAncrage);
    etat.treeconv1->insert(cle, *r);
    r = s.previous(*r);
    if (!r) break;
    etat.treeconv2->insert(cle, *r);
    r = s.previous(*r);
  }
}

}  // namespace

bool creerindexconv(EtatFondation& g, const Textes& textes, EtatAncrage& etat) {
  if (!etat.treeal1 || !etat.treeconv1 || !etat.treeconv2 || !g.stores.isOpen(kDbAncrage)) return false;
  store::Store& s = g.stores.get(kDbAncrage);
  store::Index& al1 = *etat.treeal1;
  // Built again without being deleted: the blocks of the last build become
  // entries, as they would have been.
  if (etat.blocsSansIndex) entrerBlocsDesTables(s, etat);
  etat.blocsSansIndex = false;
  etat.blocsconv1.clear();
  etat.blocsconv2.clear();
  if (!al1.first()) return true;
  // Indexes that already hold keys answer with their first entries, which a
  // table of the new ones would not: the table is kept for empty ones, and
  // then serves instead of them.
  const bool table = etat.treeconv1->size() == 0 && etat.treeconv2->size() == 0;

  Frontieres f;
  const std::vector<store::Ref> refs = ancrages_detail::refsIndex(al1);
  ancrages_detail::LectureEnAvance avance(s, refs);
  cellal a;
  for (store::Ref r : refs) {
    avance.lu(r);
    lireCellal(s, r, a);
    if (ancrageok(a.status) && !a.segs1.empty() && !a.segs2.empty()) f.ancres.emplace_back(a.segs1[0], a.segs2[0]);
  }
  const std::uint32_t max = std::max(textes[0].nbseg.value_or(0), textes[1].nbseg.value_or(0));
  if (table) {
    etat.blocsconv1.assign(std::size_t{max} + 1, 0);
    etat.blocsconv2.assign(std::size_t{max} + 1, 0);
  }
  for (std::uint32_t k = 1; k <= max; ++k) {
    f.majij(k);
    // The records are made either way: the slots they free when the index
    // is deleted are those that the candidates recorded next take, and so
    // the references of the anchor store stay what they have been.
    const store::Ref r1 = s.insertFront(kChaineBloc, f.inew);
    const store::Ref r2 = s.insertFront(kChaineBloc, f.jnew);
    if (table) {
      etat.blocsconv1[k] = f.inew;
      etat.blocsconv2[k] = f.jnew;
      continue;
    }
    const std::string cle = num_key(k, kLongueurCleAncrage);
    etat.treeconv1->insert(cle, r1);
    etat.treeconv2->insert(cle, r2);
  }
  etat.blocsSansIndex = table;
  return true;
}

bool deleteindexconv(EtatFondation& g, EtatAncrage& etat) {
  if (!etat.treeconv1 || !etat.treeconv2 || !g.stores.isOpen(kDbAncrage)) return false;
  store::Store& s = g.stores.get(kDbAncrage);
  etat.blocsconv1.clear();
  etat.blocsconv2.clear();
  etat.blocsSansIndex = false;
  // Chain "bloc" holds nothing but the records behind the two indexes, and
  // every entry goes: both are emptied whole rather than entry by entry,
  // since the index is rebuilt at every pass.
  for (auto r = s.first(kChaineBloc); r;) {
    const auto suivant = s.next(*r);
    s.erase(kChaineBloc, *r);
    r = suivant;
  }
  for (store::Index** index : {&etat.treeconv1, &etat.treeconv2}) {
    const std::string nom = (*index)->name();
    const int longueur = (*index)->keyLength();
    s.deleteIndex(nom);
    *index = &s.createIndex(nom, longueur, kNoeudAncrage);
  }
  return true;
}

std::optional<std::uint32_t> convert(EtatFondation& g, store::Index& index, std::uint32_t segment) {
  auto r = index.search(num_key(segment, kLongueurCleAncrage));
  if (!r) return std::nullopt;
  return g.stores.get(kDbAncrage).read<std::uint32_t>(*r);
}

}  // namespace brivel
