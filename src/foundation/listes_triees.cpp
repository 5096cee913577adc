/*
 * Keeps lists of 32-bit integers sorted and intersects them, without changing a list it is given.
 * The insertions look for a position from the front, then copy the list around the new value. The
 * bulk additions sort the incoming values first and combine them with the sorted list in one pass.
 * Both forms of intersection rest on one merge walk, which either collects the common values or
 * counts them; the split form runs it twice, on either side of a cut. Sort order is a precondition
 * that no function here checks.
 */
#include "foundation/listes_triees.h"

#include <algorithm>
#include <functional>
#include <iterator>

#include "foundation/etat.h"
#include "foundation/keys.h"

namespace brivel {

namespace {

using It = listeentier::const_iterator;

// pos must point into l or be its end: the copy is made of what stands before pos, then x, then
// the rest.
listeentier avecInsere(const listeentier& l, It pos, std::uint32_t x) {
  listeentier out;
  out.reserve(l.size() + 1);
  out.insert(out.end(), l.begin(), pos);
  out.push_back(x);
  out.insert(out.end(), pos, l.end());
  return out;
}

// The merge walk over [a, aEnd) and [b, bEnd), both descending; calls f on
// every common value.
template <class F>
void marche(It a, It aEnd, It b, It bEnd, F&& f) {
  // A match consumes one element on each side, so repeats pair off: [5,5,3] with [5,3,3] gives 5
  // then 3. On a mismatch the larger head is dropped, since nothing further on in the other
  // descending list can equal it.
  while (a != aEnd && b != bEnd) {
    if (*a == *b) {
      f(*a);
      ++a;
      ++b;
    } else if (*a > *b) {
      ++a;
    } else {
      ++b;
    }
  }
}

// Where the split form cuts la and lb; nullopt when nothing is left after the
// cut of la.
struct Coupe {
  // Both positions point into the lists given to coupe, so those lists must stay alive and
  // unchanged while the cut is in use.
  It a;
  It b;
};
std::optional<Coupe> coupe(std::uint32_t n, const listeentier& la, const listeentier& lb) {
  // Widened before the addition, so that the largest 32-bit n does not wrap to 0 where std::size_t
  // has 64 bits.
  const std::size_t k = (static_cast<std::size_t>(n) + 1) / 2;
  // Also catches an empty la, before la[k] is read.
  if (k >= la.size()) return std::nullopt;
  const std::uint32_t pivot = la[k];
  // Back to the first element of the pivot's run: the front keeps the values
  // greater than the pivot only, like the part of lb it meets.
  It a = la.begin() + static_cast<std::ptrdiff_t>(k);
  while (a != la.begin() && *(a - 1) == pivot) --a;
  // With n = 5, la = [9,7,7,7,2] and lb = [8,7,1], k is 3 and the pivot 7; a moves back to index 1
  // and b stops at index 1. The walks then meet [9] with [8], and [7,7,7,2] with [7,1].
  It b = std::find_if(lb.begin(), lb.end(), [&](std::uint32_t v) { return v <= pivot; });
  return Coupe{a, b};
}

}  // namespace

listeentier ajouteTriE(std::uint32_t x, const listeentier& l) {
  It pos = std::find_if(l.begin(), l.end(), [&](std::uint32_t v) { return v <= x; });
  return avecInsere(l, pos, x);
}

listeentier ajouteTriE2(std::uint32_t x, const listeentier& l) {
  // The test is reversed from ajouteTriE because this list ascends: the search stops at x itself
  // or at the first larger value.
  It pos = std::find_if(l.begin(), l.end(), [&](std::uint32_t v) { return v >= x; });
  if (pos != l.end() && *pos == x) return l;
  return avecInsere(l, pos, x);
}

ListeAjout ajouteTriE3(std::uint32_t x, const listeentier& l) {
  It pos = std::find_if(l.begin(), l.end(), [&](std::uint32_t v) { return v <= x; });
  if (pos != l.end() && *pos == x) return {l, 0};
  return {avecInsere(l, pos, x), 1};
}

listeentier ajouteListeTriE(const listeentier& l, const listeentier& triee) {
  listeentier nouveaux = l;
  std::sort(nouveaux.begin(), nouveaux.end());
  // std::unique drops only neighbouring equals, hence the sort before it.
  nouveaux.erase(std::unique(nouveaux.begin(), nouveaux.end()), nouveaux.end());
  // Each new value once; a value already in `triee` keeps its count there.
  listeentier out;
  out.reserve(triee.size() + nouveaux.size());
  std::set_union(triee.begin(), triee.end(), nouveaux.begin(), nouveaux.end(), std::back_inserter(out));
  return out;
}

listeentier ajouteListeTriERep(const listeentier& l, const listeentier& triee) {
  listeentier nouveaux = l;
  std::sort(nouveaux.begin(), nouveaux.end(), std::greater<>());
  listeentier out;
  out.reserve(triee.size() + nouveaux.size());
  // The merge needs the same descending order as the sort above; with the default order the result
  // would not be sorted.
  std::merge(triee.begin(), triee.end(), nouveaux.begin(), nouveaux.end(), std::back_inserter(out),
             std::greater<>());
  return out;
}

listeentier ajouteListeTriENonRec(const listeentier& l, const listeentier& triee) {
  return ajouteListeTriERep(l, triee);
}

std::optional<listeentier> ajouteTriABR(EtatFondation& g, const listeentier& l1, const listeentier& l2) {
  const store::Store& arbre = g.stores.get("arbre");
  // Only this test looks at the store; the values come from l1 and l2 alone.
  if (!arbre.first("")) return std::nullopt;
  listeentier out;
  out.reserve(l1.size() + l2.size());
  out.insert(out.end(), l1.begin(), l1.end());
  out.insert(out.end(), l2.begin(), l2.end());
  std::sort(out.begin(), out.end(), std::greater<>());
  return out;
}

void addDvecABR(store::Ref ref, const listeentier& l, store::Index& index) {
  for (std::uint32_t x : l) index.insert(num_key(x, 8), ref);
}

listeentier extractDvecABR(store::Index& index) {
  listeentier out;
  // Moves the index's own cursor, so a position the caller held there is lost.
  for (auto r = index.first(); r; r = index.next()) {
    auto cur = index.current();
    if (!cur) break;
    std::uint64_t v = 0;
    // Rebuilds the number from the decimal digits of the key and skips other characters, so
    // padding does not alter the value.
    for (char c : cur->first)
      if (c >= '0' && c <= '9') v = v * 10 + static_cast<std::uint64_t>(c - '0');
    out.push_back(static_cast<std::uint32_t>(v));
  }
  // The keys were read in index order; reversing gives descending values when that order is
  // ascending.
  std::reverse(out.begin(), out.end());
  return out;
}

listeentier interDvec1Dvec2DvecSingle(const listeentier& l1, const listeentier& l2) {
  listeentier out;
  marche(l1.begin(), l1.end(), l2.begin(), l2.end(), [&](std::uint32_t v) { out.push_back(v); });
  return out;
}

std::uint32_t interDvec1Dvec2Single(const listeentier& l1, const listeentier& l2) {
  std::uint32_t n = 0;
  marche(l1.begin(), l1.end(), l2.begin(), l2.end(), [&](std::uint32_t) { ++n; });
  return n;
}

listeentier interDvec1Dvec2Dvec(std::uint32_t, std::uint32_t, const listeentier& l1, const listeentier& l2) {
  return interDvec1Dvec2DvecSingle(l1, l2);
}

std::uint32_t interDvec1Dvec2(std::uint32_t, std::uint32_t, const listeentier& l1, const listeentier& l2) {
  return interDvec1Dvec2Single(l1, l2);
}

std::optional<listeentier> interDvec1Dvec2DvecDouble(std::uint32_t n, const listeentier& la,
                                                     const listeentier& lb) {
  auto c = coupe(n, la, lb);
  if (!c) return std::nullopt;
  listeentier out;
  auto put = [&](std::uint32_t v) { out.push_back(v); };
  // The front halves go first: their values are all greater than the pivot, so the output stays
  // descending across the two walks.
  marche(la.begin(), c->a, lb.begin(), c->b, put);
  marche(c->a, la.end(), c->b, lb.end(), put);
  return out;
}

std::optional<std::uint32_t> interDvec1Dvec2Double(std::uint32_t n, const listeentier& la,
                                                   const listeentier& lb) {
  auto c = coupe(n, la, lb);
  if (!c) return std::nullopt;
  std::uint32_t count = 0;
  auto put = [&](std::uint32_t) { ++count; };
  marche(la.begin(), c->a, lb.begin(), c->b, put);
  marche(c->a, la.end(), c->b, lb.end(), put);
  return count;
}

std::pair<listeentier, listeentier> split1(const listeentier& l, std::size_t k) {
  if (l.size() <= k) return {l, {}};
  It cut = l.begin() + static_cast<std::ptrdiff_t>(k);
  return {listeentier(l.begin(), cut), listeentier(cut, l.end())};
}

std::pair<listeentier, listeentier> split2(const listeentier& l, std::uint32_t pivot) {
  // For [9,7,7,2] and pivot 7 the parts are [9] and [7,7,2]: values equal to the pivot go to the
  // second.
  It cut = std::find_if(l.begin(), l.end(), [&](std::uint32_t v) { return v <= pivot; });
  return {listeentier(l.begin(), cut), listeentier(cut, l.end())};
}

}  // namespace brivel
