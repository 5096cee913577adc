#include <charconv>
#include <utility>

#include "align/aligne.h"
#include "document/stores.h"
#include "foundation/keys.h"

namespace brivel {

namespace {

// The fifth to seventh fields of a segment record, s(Id, Num, CumulPos,
// Tokens, NbCar, Length, TokenRefs, ...), read without building its tokens:
// a book's segments are read in a few milliseconds instead of a tenth of a
// second. The tokens are passed over once for both the search and the
// statistics.
struct Champs {
  LongueursSegments::Segment longueur;
  ComptesSegments::Compte compte;
};
Champs champs(const store::Store& s, store::Ref ref) {
  store::TermReader r(s.encoded(ref));
  r.beginCompound(store::RecordCodec<cellsegment>::name, 8);
  r.skip();  // id
  r.skip();  // number
  r.skip();  // running position
  r.skip();  // tokens
  Champs c;
  c.longueur.nbcar = r.u32();
  c.longueur.longueur = r.u32();
  c.compte.car = c.longueur.nbcar;
  c.compte.tok = r.beginList();
  c.compte.lu = true;
  return c;
}

// Every segment of one text through its number index, in key order,
// sentinels included. Under a repeated key the first entry is the one a
// lookup finds. The lengths take every key that reads as a number; the
// counts only the keys a lookup by number asks for.
void lireTexte(EtatFondation& g, std::string_view selecteur, store::Index* index,
               std::vector<LongueursSegments::Segment>& v, std::vector<ComptesSegments::Compte>* comptes) {
  if (index == nullptr || !g.stores.isOpen(selecteur)) return;
  const store::Store& s = g.stores.get(selecteur);
  std::vector<bool> vu;
  for (auto r = index->first(); r; r = index->next()) {
    auto cur = index->current();
    if (!cur) break;
    std::uint32_t n = 0;
    const std::string& cle = cur->first;
    auto res = std::from_chars(cle.data(), cle.data() + cle.size(), n);
    if (res.ec != std::errc() || res.ptr != cle.data() + cle.size()) continue;
    const bool compte = comptes && cle == num_key(n, 8) && (n >= comptes->size() || !(*comptes)[n].lu);
    if (n >= v.size()) {
      v.resize(static_cast<std::size_t>(n) + 1);
      vu.resize(static_cast<std::size_t>(n) + 1);
    }
    if (vu[n] && !compte) continue;
    const Champs c = champs(s, cur->second);
    if (!vu[n]) {
      vu[n] = true;
      v[n] = c.longueur;
    }
    if (compte) {
      if (n >= comptes->size()) comptes->resize(static_cast<std::size_t>(n) + 1);
      (*comptes)[n] = c.compte;
    }
  }
}

}  // namespace

SegmentLu rechercheseg(EtatFondation& g, std::string_view selecteur, store::Index* index, std::uint32_t n) {
  SegmentLu out;
  if (index == nullptr || !g.stores.isOpen(selecteur)) return out;
  auto ref = index->search(num_key(n, 8));
  if (!ref) return out;
  cellsegment seg = g.stores.get(selecteur).read<cellsegment>(*ref);
  out.nbcar = seg.nbCar;
  out.longueur = seg.length;
  out.tokens = std::move(seg.tokens);
  return out;
}

LongueursSegments lireLongueursSegments(EtatFondation& g, const Textes& textes) {
  std::vector<LongueursSegments::Segment> v1, v2;
  lireTexte(g, textes[0].dbsegment, textes[0].treesegnum, v1, nullptr);
  lireTexte(g, textes[1].dbsegment, textes[1].treesegnum, v2, nullptr);
  return {std::move(v1), std::move(v2)};
}

std::pair<LongueursSegments, ComptesSegments> lireSegments(EtatFondation& g, const Textes& textes) {
  std::vector<LongueursSegments::Segment> v1, v2;
  ComptesSegments comptes;
  lireTexte(g, textes[0].dbsegment, textes[0].treesegnum, v1, &comptes.texte[0]);
  lireTexte(g, textes[1].dbsegment, textes[1].treesegnum, v2, &comptes.texte[1]);
  return {LongueursSegments(std::move(v1), std::move(v2)), std::move(comptes)};
}

}  // namespace brivel
