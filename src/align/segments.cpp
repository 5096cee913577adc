#include <charconv>

#include "align/aligne.h"
#include "document/stores.h"
#include "foundation/keys.h"

namespace brivel {

namespace {

// The fifth and sixth fields of a segment record, s(Id, Num, CumulPos,
// Tokens, NbCar, Length, ...), read without building its tokens: a book's
// segments are read in a few milliseconds instead of a tenth of a second.
LongueursSegments::Segment nbCarEtLongueur(const store::Store& s, store::Ref ref) {
  store::TermReader r(s.encoded(ref));
  r.beginCompound(store::RecordCodec<cellsegment>::name, 8);
  r.skip();  // id
  r.skip();  // number
  r.skip();  // running position
  r.skip();  // tokens
  LongueursSegments::Segment seg;
  seg.nbcar = r.u32();
  seg.longueur = r.u32();
  return seg;
}

std::vector<LongueursSegments::Segment> lireTexte(EtatFondation& g, std::string_view selecteur, store::Index* index) {
  std::vector<LongueursSegments::Segment> v;
  if (index == nullptr || !g.stores.isOpen(selecteur)) return v;
  const store::Store& s = g.stores.get(selecteur);
  // The number index in key order: every segment, sentinels included. Under
  // a repeated key the first entry is the one a lookup finds.
  std::vector<bool> vu;
  for (auto r = index->first(); r; r = index->next()) {
    auto cur = index->current();
    if (!cur) break;
    std::uint32_t n = 0;
    const std::string& cle = cur->first;
    auto res = std::from_chars(cle.data(), cle.data() + cle.size(), n);
    if (res.ec != std::errc() || res.ptr != cle.data() + cle.size()) continue;
    if (n >= v.size()) {
      v.resize(static_cast<std::size_t>(n) + 1);
      vu.resize(static_cast<std::size_t>(n) + 1);
    }
    if (vu[n]) continue;
    vu[n] = true;
    v[n] = nbCarEtLongueur(s, cur->second);
  }
  return v;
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
  return {lireTexte(g, textes[0].dbsegment, textes[0].treesegnum),
          lireTexte(g, textes[1].dbsegment, textes[1].treesegnum)};
}

}  // namespace brivel
