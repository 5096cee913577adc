// Anchor filtering: a walk over the pairs in the order of their text-1
// segment that drops the conflicts, the candidates proposed too few times,
// the pairs that break the order of the texts and those whose spacing
// disagrees too much with the ratio of the text lengths.

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <string>

#include "anchors/ancrages.h"
#include "anchors/interne.h"
#include "document/stores.h"
#include "foundation/keys.h"
#include "foundation/log.h"

namespace brivel {

using ancrages_detail::Ligne;

namespace {

// The third field of a segment record, read without building its tokens.
std::uint32_t positionCumulee(const store::Store& s, store::Ref ref) {
  store::TermReader r(s.encoded(ref));
  r.beginCompound(store::RecordCodec<cellsegment>::name, 8);
  (void)r.strView();
  (void)r.u32();
  return r.u32();
}

std::optional<std::uint32_t> position(EtatFondation& g, std::string_view db, store::Index* index, std::uint32_t seg) {
  if (!index || !g.stores.isOpen(db)) return std::nullopt;
  auto r = index->search(num_key(seg, kLongueurCleAncrage));
  if (!r) return std::nullopt;
  return positionCumulee(g.stores.get(db), *r);
}

// A pair of the walk: its position, its record, its key, and what the walk
// reads of its record (decoded once: the walk only deletes records).
struct Binome {
  std::uint32_t p1 = 0, p2 = 0;
  store::Ref ref;
  std::string key;
  std::size_t nbSegs1 = 0;   // fields of SegsI: 2 for a candidate and its count
  std::uint32_t compte = 0;  // the count, for a candidate
};

// The walk goes along "index1" with its cursor. Each step asks for the pair
// after the first entry of the current pair's key, as a search by that key
// would find it: under a repeated key that is not the current pair's own
// successor, so the cursor is moved only where it is known to give the same
// entry, and a search settles the other cases.
class Filtre {
 public:
  Filtre(EtatFondation& g, const Textes& textes, const ParametresAlignement& p, EtatAncrage& etat,
         std::uint8_t minCount)
      : g_(g), textes_(textes), p_(p), etat_(etat), s_(g.stores.get(kDbAncrage)), al1_(*etat.treeal1),
        minCount_(minCount), avance_(s_, ancrages_detail::refsIndex(al1_)) {
    m1_ = etat.maxcoord1.value_or(0);
    m2_ = etat.maxcoord2.value_or(0);
  }

  std::uint32_t run() {
    auto r0 = al1_.first();
    if (!r0) {
      writeLog(g_, "0 binomes traites - ");
      return 0;
    }
    auto b0 = binomeDe(*r0, al1_.current()->first, s_.read<cellal>(*r0));
    if (!b0) return 0;
    compte_ = 0;
    prev1_ = prev2_ = 0;
    curr_ = std::move(*b0);
    for (;;) {
      const Binome c = curr_;
      if (c.nbSegs1 != 2) break;
      const auto n = nextbinome(c);
      if (!n) break;
      journal_.ligne(g_, Ligne() << "Filtrage de : " << c.p1 << " " << c.p2 << " " << n->p1 << " " << n->p2);
      if (!filtrebinome(c, c.compte, *n)) break;
      // The last pair comes back as its own next pair: the walk is over. (Two
      // pairs may share a position when a segment is empty, so the record
      // tells, not the position.)
      if (n->ref == c.ref) break;
    }
    journal_.vider();
    return compte_;
  }

 private:
  // Puts the cursor on the first entry of b's key; false when the key has
  // none. The cursor usually sits on b already, and b is that first entry
  // unless the entry before it has the same key.
  [[nodiscard]] bool surPremiere(const Binome& b) {
    const auto cur = al1_.current();
    if (cur && cur->second == b.ref && cur->first == b.key) {
      if (!al1_.previous()) return true;  // b opens the index
      const auto avant = al1_.current();
      if (avant && avant->first != b.key) return al1_.next().has_value();
    }
    return al1_.search(b.key).has_value();
  }

  // The next acceptable pair after the first entry of b's key, deleting the
  // unacceptable ones met; at the end of the index the last pair itself.
  std::optional<Binome> nextbinome(const Binome& b) {
    if (!surPremiere(b)) return std::nullopt;
    std::optional<store::Ref> nr = al1_.next();
    for (;;) {
      if (!nr) {
        auto last = al1_.last();
        if (!last) return std::nullopt;
        return binomeDe(*last, al1_.current()->first, s_.read<cellal>(*last));
      }
      std::string nkey = al1_.current()->first;
      cellal& a = lu_;
      avance_.lu(*nr);
      lireCellal(s_, *nr, a);
      if (a.segs1.size() == 2 && !a.segs2.empty() && a.status != kStatutConflit && nok(minCount_, a.segs1[1]))
        return binomeDe(*nr, std::move(nkey), a);
      // Deleting the entry under the cursor moves it onto the one after,
      // which now follows the first entry of b's key.
      supprimer(nkey, *nr);
      const auto suivante = al1_.current();
      nr = suivante ? std::optional<store::Ref>(suivante->second) : std::nullopt;
    }
  }

  std::optional<Binome> binomeDe(store::Ref ref, std::string key, const cellal& a) {
    if (a.segs1.empty() || a.segs2.empty()) return std::nullopt;
    auto p1 = positionSegment(g_, textes_, etat_, 0, a.segs1[0]);
    auto p2 = positionSegment(g_, textes_, etat_, 1, a.segs2[0]);
    if (!p1 || !p2) return std::nullopt;
    return Binome{*p1, *p2, ref, std::move(key), a.segs1.size(), a.segs1.size() == 2 ? a.segs1[1] : 0};
  }

  void supprimer(const std::string& key, store::Ref ref) {
    (void)al1_.erase(key, ref);
    s_.erase(s_.chainOf(ref), ref);
  }

  void garder(const Binome& c, const Binome& n) {
    ++compte_;
    prev1_ = c.p1;
    prev2_ = c.p2;
    curr_ = n;
  }
  void laisser(const Binome& c, const Binome& n) {
    curr_ = n;
    supprimer(c.key, c.ref);
  }

  // The fate of the current pair c (of count `count`) given the last kept
  // position and the next pair n. False when a lookup fails.
  [[nodiscard]] bool filtrebinome(const Binome& c, std::uint32_t count, const Binome& n) {
    if (count == 0) {
      garder(c, n);
      return true;
    }
    // The distance in text 2 that the distance in text 1 should give at the
    // ratio of the text lengths, against the distance found.
    const double r = m1_ == 0 ? 0.0
                              : static_cast<double>(m2_) *
                                    (static_cast<double>(c.p1) - static_cast<double>(prev1_)) /
                                    static_cast<double>(m1_);
    const double d = static_cast<double>(c.p2) - static_cast<double>(prev2_);
    const double dmin = std::min(r, d), dmax = std::max(r, d);
    if (dmin > 0 && !select(p_, dmax / dmin, dmin)) {
      char buf[160];
      std::snprintf(buf, sizeof buf, "1.1 : suppression de %u-%u  Dmax : %g  Dmin : %g", c.p1, c.p2, dmax, dmin);
      journal_.ligne(g_, buf);
      laisser(c, n);
      return true;
    }
    if (c.p2 <= prev2_) {
      journal_.vider();
      writeLogLC(g_, {"1.2 : suppression de I,", std::to_string(c.p2)});
      laisser(c, n);
      return true;
    }
    if (c.p2 > n.p2) {
      const auto n2 = nextbinome(n);
      if (!n2) return false;
      if (c.p2 > n2->p2) {
        journal_.vider();
        writeLogLC(g_, {"1.3 : suppression de I,", std::to_string(c.p2)});
        laisser(c, n);
        return true;
      }
      if (n.nbSegs1 == 2 && n.compte == 0) {
        journal_.vider();
        writeLogLC(g_, {"1.4 : suppression de I,", std::to_string(c.p2)});
        laisser(c, n);
        return true;
      }
      // The next pair is the one out of place: it goes, and the current pair
      // stands as the previous one (not counted) for the pair after it.
      journal_.vider();
      writeLogLC(g_, {"2 : suppression de In,", std::to_string(n.p2)});
      if (n2->ref == n.ref) {
        // Only a store whose last pair is no end mark gets here: nothing is
        // left to walk once it goes.
        supprimer(n.key, n.ref);
        return false;
      }
      curr_ = *n2;
      prev1_ = c.p1;
      prev2_ = c.p2;
      supprimer(n.key, n.ref);
      return true;
    }
    garder(c, n);
    return true;
  }

  EtatFondation& g_;
  const Textes& textes_;
  const ParametresAlignement& p_;
  const EtatAncrage& etat_;
  store::Store& s_;
  store::Index& al1_;
  std::uint8_t minCount_;
  std::uint32_t m1_ = 0, m2_ = 0;
  std::uint32_t compte_ = 0;
  std::uint32_t prev1_ = 0, prev2_ = 0;
  Binome curr_;
  cellal lu_;  // the record last read by the walk
  JournalFichier journal_;
  ancrages_detail::LectureEnAvance avance_;
};

}  // namespace

std::optional<std::uint32_t> convertsegform1(EtatFondation& g, const Textes& textes, std::uint32_t i) {
  return position(g, textes[0].dbsegment, textes[0].treesegnum, i);
}

std::optional<std::uint32_t> convertsegform2(EtatFondation& g, const Textes& textes, std::uint32_t j) {
  return position(g, textes[1].dbsegment, textes[1].treesegnum, j);
}

void lirePositions(EtatFondation& g, const Textes& textes, EtatAncrage& etat) {
  for (int t = 0; t < 2; ++t) {
    std::vector<std::uint32_t>& table = t == 0 ? etat.positions1 : etat.positions2;
    table.clear();
    store::Index* index = textes[t].treesegnum;
    if (!index || !g.stores.isOpen(textes[t].dbsegment)) continue;
    const store::Store& s = g.stores.get(textes[t].dbsegment);
    // The first entry of each key, as a search finds it.
    for (std::optional<store::Ref> r = index->first(); r; r = index->next()) {
      const auto cur = index->current();
      if (!cur) break;
      std::uint32_t n = 0;
      const std::string& cle = cur->first;
      const auto [fin, erreur] = std::from_chars(cle.data(), cle.data() + cle.size(), n);
      if (erreur != std::errc() || fin != cle.data() + cle.size() || cle != num_key(n, kLongueurCleAncrage)) continue;
      if (n >= table.size()) table.resize(std::size_t{n} + 1, kSansPosition);
      if (table[n] == kSansPosition) table[n] = positionCumulee(s, *r);
    }
  }
}

std::optional<std::uint32_t> positionSegment(EtatFondation& g, const Textes& textes, const EtatAncrage& etat,
                                             int texte, std::uint32_t seg) {
  const std::vector<std::uint32_t>& table = texte == 0 ? etat.positions1 : etat.positions2;
  if (seg < table.size() && table[seg] != kSansPosition) return table[seg];
  // Not read, or a number the table does not hold: the index says.
  return texte == 0 ? convertsegform1(g, textes, seg) : convertsegform2(g, textes, seg);
}

bool select(const ParametresAlignement& p, double ratio, double dmin) {
  auto seuil = [&](std::size_t k) { return p.deviation && k < p.deviation->size() ? (*p.deviation)[k] : 0.0; };
  if (dmin == 1) return ratio < seuil(0);
  if (dmin < 5) return ratio < seuil(1);
  if (dmin < 10) return ratio < seuil(2);
  if (dmin < 20) return ratio < seuil(3);
  return ratio < seuil(4);
}

std::optional<std::uint32_t> filtreprealign(EtatFondation& g, const Textes& textes, const ParametresAlignement& p,
                                            EtatAncrage& etat, std::uint8_t minCount) {
  if (!etat.treeal1 || !g.stores.isOpen(kDbAncrage)) return std::nullopt;
  return Filtre(g, textes, p, etat, minCount).run();
}

}  // namespace brivel
