#pragma once

// Sorted lists of integers (segment numbers, counts) and their intersection.
// Descending lists may hold repeated values; the ascending ones never do.
// The intersection of two descending lists matches a value as many times as
// it occurs in the list where it occurs less often.

#include <cstdint>
#include <optional>
#include <utility>

#include "foundation/listtypes.h"
#include "foundation/store.h"

namespace brivel {

struct EtatFondation;

// --- Insertion ---------------------------------------------------------------

// x into the descending list l, before the first element not greater than x
// (so a value already present is inserted again, before its equals).
listeentier ajouteTriE(std::uint32_t x, const listeentier& l);
// x into the ascending list l without repetition (l itself when x is there).
listeentier ajouteTriE2(std::uint32_t x, const listeentier& l);
// x into the descending list l without repetition; ajoute is 1 when x was
// inserted, 0 when it was already there (and liste is l).
struct ListeAjout {
  listeentier liste;
  std::uint8_t ajoute = 0;
  friend bool operator==(const ListeAjout&, const ListeAjout&) = default;
};
ListeAjout ajouteTriE3(std::uint32_t x, const listeentier& l);

// Every element of l into the ascending list `triee` without repetition.
listeentier ajouteListeTriE(const listeentier& l, const listeentier& triee);
// Every element of l into the descending list `triee`, repeats kept.
listeentier ajouteListeTriERep(const listeentier& l, const listeentier& triee);
// The same result as ajouteListeTriERep (kept under its own name for callers).
listeentier ajouteListeTriENonRec(const listeentier& l, const listeentier& triee);

// All the elements of l1 and l2, repeats included, in descending order. The
// sort is done in memory, exact for every 32-bit value; the scratch store
// `arbre` of the correspondence code is left as it was found. Like the
// callers expect, it fails when that store's main chain is empty (and a store
// that is not open is a store error).
[[nodiscard]] std::optional<listeentier> ajouteTriABR(EtatFondation& g, const listeentier& l1, const listeentier& l2);

// One key num_key(x, 8) with the reference ref per element x of l.
void addDvecABR(store::Ref ref, const listeentier& l, store::Index& index);
// The values of the keys of index, read from its first key to its last, in
// descending order.
listeentier extractDvecABR(store::Index& index);

// --- Intersection of two descending lists ----------------------------------------

// The merge walk: the common values, in descending order, or their number.
listeentier interDvec1Dvec2DvecSingle(const listeentier& l1, const listeentier& l2);
std::uint32_t interDvec1Dvec2Single(const listeentier& l1, const listeentier& l2);

// The common values of l1 and l2 (lengths n1 and n2, which are not needed:
// the merge walk is linear, and cutting the longer list could separate the
// repeats of a value that straddles the cut).
listeentier interDvec1Dvec2Dvec(std::uint32_t n1, std::uint32_t n2, const listeentier& l1,
                                const listeentier& l2);
std::uint32_t interDvec1Dvec2(std::uint32_t n1, std::uint32_t n2, const listeentier& l1, const listeentier& l2);

// The split form on (n, la, lb): la is cut after its first (n + 1) / 2
// elements, moved back to the start of the run of the pivot value (the first
// element after the cut) so that equal values stay on one side; lb is cut at
// the same value, and the two halves are intersected by the merge walk. Fails
// when the cut leaves nothing after it (n too large for la, or la empty).
[[nodiscard]] std::optional<listeentier> interDvec1Dvec2DvecDouble(std::uint32_t n, const listeentier& la,
                                                                   const listeentier& lb);
[[nodiscard]] std::optional<std::uint32_t> interDvec1Dvec2Double(std::uint32_t n, const listeentier& la,
                                                                 const listeentier& lb);

// The first k elements of l and the rest (all of l and nothing when l has k
// elements or fewer).
std::pair<listeentier, listeentier> split1(const listeentier& l, std::size_t k);
// For a descending l: the leading elements greater than pivot, and the rest.
std::pair<listeentier, listeentier> split2(const listeentier& l, std::uint32_t pivot);

}  // namespace brivel
