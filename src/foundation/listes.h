#pragma once

// List helpers shared by every subsystem. Lists are std::vector; no helper
// changes its input, each returns a new list. The operations exist once as
// templates over the element type and under the names callers use, with the
// element type in the name: LC strings, LE integers, LR record references,
// LLR lists of references, LKR key-reference pairs, LToken tokens, LCorr
// scored correspondences, LChar one-byte characters, CellCorresp and
// CellCorresp2 kept and candidate correspondences.
//
// Operations that may find nothing return std::optional (nullopt = fails);
// membership tests return bool. Indexes count from 0.

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "foundation/listtypes.h"
#include "foundation/token.h"

namespace brivel {

// ---------------------------------------------------------------------------
// Append

template <class T>
std::vector<T> unifie(const std::vector<T>& l1, const std::vector<T>& l2) {
  std::vector<T> out;
  out.reserve(l1.size() + l2.size());
  out.insert(out.end(), l1.begin(), l1.end());
  out.insert(out.end(), l2.begin(), l2.end());
  return out;
}
inline listechaine unifieLC(const listechaine& a, const listechaine& b) { return unifie(a, b); }
inline listeentier unifieLE(const listeentier& a, const listeentier& b) { return unifie(a, b); }
inline listeref unifieLR(const listeref& a, const listeref& b) { return unifie(a, b); }
inline listelister unifieLLR(const listelister& a, const listelister& b) { return unifie(a, b); }
inline listekr unifieLKR(const listekr& a, const listekr& b) { return unifie(a, b); }
inline listetoken unifieLToken(const listetoken& a, const listetoken& b) { return unifie(a, b); }
inline listecorr unifieLCorr(const listecorr& a, const listecorr& b) { return unifie(a, b); }
inline cellcorresp unifieCellCorresp(const cellcorresp& a, const cellcorresp& b) { return unifie(a, b); }
inline cellcorresp2 unifieCellCorresp2(const cellcorresp2& a, const cellcorresp2& b) { return unifie(a, b); }

// ---------------------------------------------------------------------------
// Membership

template <class T>
[[nodiscard]] bool membre(const T& x, const std::vector<T>& l) {
  return std::find(l.begin(), l.end(), x) != l.end();
}
[[nodiscard]] inline bool membreLC(std::string_view x, const listechaine& l) {
  return std::find(l.begin(), l.end(), x) != l.end();
}
[[nodiscard]] inline bool membreLE(std::uint32_t x, const listeentier& l) { return membre(x, l); }
[[nodiscard]] inline bool membreLR(store::Ref x, const listeref& l) { return membre(x, l); }
[[nodiscard]] inline bool membreLChar(char x, const listechar& l) { return membre(x, l); }

[[nodiscard]] inline bool non_appartientC(std::string_view x, const listechaine& l) {
  return !membreLC(x, l);
}
[[nodiscard]] inline bool non_appartientE(std::uint32_t x, const listeentier& l) {
  return !membre(x, l);
}
[[nodiscard]] inline bool non_appartientR(store::Ref x, const listeref& l) { return !membre(x, l); }

// ---------------------------------------------------------------------------
// Deletion (deleting an absent value is not a failure: the list comes back whole)

// Without the first element equal to x.
template <class T>
std::vector<T> supprFirst(const T& x, const std::vector<T>& l) {
  std::vector<T> out = l;
  auto it = std::find(out.begin(), out.end(), x);
  if (it != out.end()) out.erase(it);
  return out;
}
// Without every element equal to x.
template <class T>
std::vector<T> supprAll(const T& x, const std::vector<T>& l) {
  std::vector<T> out;
  out.reserve(l.size());
  for (const T& e : l)
    if (!(e == x)) out.push_back(e);
  return out;
}

inline listechaine suppr(const std::string& x, const listechaine& l) { return supprFirst(x, l); }
inline listeentier supprLE(std::uint32_t x, const listeentier& l) { return supprFirst(x, l); }
inline listeref supprLR1(store::Ref x, const listeref& l) { return supprFirst(x, l); }
inline listeref supprLR(store::Ref x, const listeref& l) { return supprAll(x, l); }

// For each element of xs in turn, every element of l equal to it.
inline listeref supprLLR(const listeref& xs, const listeref& l) {
  listeref out = l;
  for (store::Ref x : xs) std::erase(out, x);
  return out;
}
// For each element of xs in turn, the first element of l equal to it: an
// element repeated in xs removes one more occurrence each time.
inline listeref supprListeRef(const listeref& xs, const listeref& l) {
  listeref out = l;
  for (store::Ref x : xs) {
    auto it = std::find(out.begin(), out.end(), x);
    if (it != out.end()) out.erase(it);
  }
  return out;
}
inline listeref residu(const listeref& xs, const listeref& l) { return supprListeRef(xs, l); }

// Without the first pair that has x on either side.
inline cellcorresp supprRefCorr(store::Ref x, const cellcorresp& l) {
  cellcorresp out = l;
  auto it = std::find_if(out.begin(), out.end(), [x](const co& c) { return c.ref1 == x || c.ref2 == x; });
  if (it != out.end()) out.erase(it);
  return out;
}

// Without the element at index i; fails when i is out of range.
template <class T>
[[nodiscard]] std::optional<std::vector<T>> supprIemeElt(std::int64_t i, const std::vector<T>& l) {
  if (i < 0 || static_cast<std::uint64_t>(i) >= l.size()) return std::nullopt;
  std::vector<T> out = l;
  out.erase(out.begin() + i);
  return out;
}

// ---------------------------------------------------------------------------
// Index and length

template <class T>
[[nodiscard]] std::optional<T> iemeElt(std::int64_t i, const std::vector<T>& l) {
  if (i < 0 || static_cast<std::uint64_t>(i) >= l.size()) return std::nullopt;
  return l[static_cast<std::size_t>(i)];
}

// Computing form (the number of elements) and checking form (whether l has n).
template <class T>
std::uint32_t longueur(const std::vector<T>& l) {
  return static_cast<std::uint32_t>(l.size());
}
template <class T>
[[nodiscard]] bool longueur(const std::vector<T>& l, std::uint32_t n) {
  return l.size() == n;
}
template <class T>
std::uint32_t longueur_0(const std::vector<T>& l) {
  return longueur(l);
}
template <class T>
[[nodiscard]] bool longueur_1(const std::vector<T>& l, std::uint32_t n) {
  return longueur(l, n);
}
inline std::uint32_t longueurLC(const listechaine& l) { return longueur(l); }
[[nodiscard]] inline bool longueurLC(const listechaine& l, std::uint32_t n) { return longueur(l, n); }
inline std::uint32_t longueurLC_0(const listechaine& l) { return longueur(l); }
[[nodiscard]] inline bool longueurLC_1(const listechaine& l, std::uint32_t n) {
  return longueur(l, n);
}
inline std::uint32_t longueurLE(const listeentier& l) { return longueur(l); }
[[nodiscard]] inline bool longueurLE(const listeentier& l, std::uint32_t n) { return longueur(l, n); }
inline std::uint32_t longueurLR(const listeref& l) { return longueur(l); }
[[nodiscard]] inline bool longueurLR(const listeref& l, std::uint32_t n) { return longueur(l, n); }
inline std::uint32_t longueurLLR(const listelister& l) { return longueur(l); }
[[nodiscard]] inline bool longueurLLR(const listelister& l, std::uint32_t n) {
  return longueur(l, n);
}
inline std::uint32_t longueurLCorr(const listecorr& l) { return longueur(l); }
[[nodiscard]] inline bool longueurLCorr(const listecorr& l, std::uint32_t n) { return longueur(l, n); }
// The candidates of the correspondence filters.
inline std::uint32_t longueurLCorr2(const cellcorresp2& l) { return longueur(l); }
[[nodiscard]] inline bool longueurLCorr2(const cellcorresp2& l, std::uint32_t n) { return longueur(l, n); }
// The lists of members that listeMembres1/2 give, whatever their type.
template <class T>
std::uint32_t longueurLM(const std::vector<T>& l) {
  return longueur(l);
}
template <class T>
[[nodiscard]] bool longueurLM(const std::vector<T>& l, std::uint32_t n) {
  return longueur(l, n);
}

// The number of elements modulo 65536.
template <class T>
std::uint16_t nbCouples(const std::vector<T>& l) {
  return static_cast<std::uint16_t>(l.size());
}

// ---------------------------------------------------------------------------
// Reversal: the elements of l in reverse order, followed by those of acc.

template <class T>
std::vector<T> reverse(const std::vector<T>& l, const std::vector<T>& acc = {}) {
  std::vector<T> out;
  out.reserve(l.size() + acc.size());
  out.insert(out.end(), l.rbegin(), l.rend());
  out.insert(out.end(), acc.begin(), acc.end());
  return out;
}
inline listeref reverseR(const listeref& l, const listeref& acc = {}) { return reverse(l, acc); }
inline listeentier reverseLE(const listeentier& l, const listeentier& acc = {}) {
  return reverse(l, acc);
}

// ---------------------------------------------------------------------------
// Front and back

namespace detail {
template <class T>
std::optional<std::vector<T>> afterPrefix(const std::vector<T>& l, const std::vector<T>& p) {
  if (p.size() > l.size() || !std::equal(p.begin(), p.end(), l.begin())) return std::nullopt;
  return std::vector<T>(l.begin() + static_cast<std::ptrdiff_t>(p.size()), l.end());
}
}  // namespace detail

// The elements of l after the prefix p; fails when l does not start with p.
[[nodiscard]] inline std::optional<listeref> subListeR(const listeref& l, const listeref& p) {
  return detail::afterPrefix(l, p);
}
// The same test, prefix first.
[[nodiscard]] inline std::optional<listeentier> frontSynt(const listeentier& p,
                                                          const listeentier& l) {
  return detail::afterPrefix(l, p);
}

// l without the first run of consecutive elements equal to seq; fails when
// seq is empty or never occurs as a run.
template <class T>
[[nodiscard]] std::optional<std::vector<T>> supprListeForme(const std::vector<T>& seq,
                                                            const std::vector<T>& l) {
  if (seq.empty()) return std::nullopt;
  auto it = std::search(l.begin(), l.end(), seq.begin(), seq.end());
  if (it == l.end()) return std::nullopt;
  std::vector<T> out(l.begin(), it);
  out.insert(out.end(), it + static_cast<std::ptrdiff_t>(seq.size()), l.end());
  return out;
}

// l without its first n elements (all of l for n <= 0, nothing past its end).
template <class T>
std::vector<T> backListe(std::int64_t n, const std::vector<T>& l) {
  if (n <= 0) return l;
  if (static_cast<std::uint64_t>(n) >= l.size()) return {};
  return std::vector<T>(l.begin() + n, l.end());
}
// l without its first n elements; fails when l is shorter than n or n < 0.
template <class T>
[[nodiscard]] std::optional<std::vector<T>> supprnFirst(std::int64_t n, const std::vector<T>& l) {
  if (n < 0 || static_cast<std::uint64_t>(n) > l.size()) return std::nullopt;
  return std::vector<T>(l.begin() + n, l.end());
}

// ---------------------------------------------------------------------------
// Stack and bounded queue

template <class T>
std::vector<T> push(const std::vector<T>& l, const T& x) {
  std::vector<T> out;
  out.reserve(l.size() + 1);
  out = l;
  out.push_back(x);
  return out;
}

// (the elements before the last, the last); fails on the empty list.
template <class T>
[[nodiscard]] std::optional<std::pair<std::vector<T>, T>> pop(const std::vector<T>& l) {
  if (l.empty()) return std::nullopt;
  return std::pair<std::vector<T>, T>(std::vector<T>(l.begin(), l.end() - 1), l.back());
}

// x in front of l; once l has max elements or more, its last one is dropped,
// so the list grows to max and keeps that length, newest first. Fails when
// it has to drop from an empty list (max 0).
template <class T>
[[nodiscard]] std::optional<std::vector<T>> unShiftLifoAvecMax(std::uint16_t max, const T& x,
                                                               const std::vector<T>& l) {
  bool drop = l.size() >= max;
  if (drop && l.empty()) return std::nullopt;
  std::vector<T> out;
  out.reserve(l.size() + 1);
  out.push_back(x);
  out.insert(out.end(), l.begin(), drop ? l.end() - 1 : l.end());
  return out;
}

// ---------------------------------------------------------------------------
// Capped insertion: with n kept equal to the length of l, the list holds at
// most 5000 elements, newest first.

struct ListeCompte {
  listeentier liste;
  std::uint16_t compte;
};
inline ListeCompte ajouteLE(std::uint32_t x, const listeentier& l, std::uint16_t n) {
  if (n >= 5000) return {l, n};
  listeentier out;
  out.reserve(l.size() + 1);
  out.push_back(x);
  out.insert(out.end(), l.begin(), l.end());
  return {std::move(out), static_cast<std::uint16_t>(n + 1)};
}

// ---------------------------------------------------------------------------
// Duplicates

// Each reference once, at its last occurrence, in the order of the last
// occurrences.
inline listeref deleteRepeatLR(const listeref& l) {
  std::unordered_set<std::uint64_t> seen;
  seen.reserve(l.size());
  listeref out;
  for (auto it = l.rbegin(); it != l.rend(); ++it)
    if (seen.insert(it->id).second) out.push_back(*it);
  std::reverse(out.begin(), out.end());
  return out;
}

// Each run of equal neighbours kept once (all duplicates, on a sorted list).
inline listeentier supprDoublonsLE(const listeentier& l) {
  listeentier out;
  out.reserve(l.size());
  for (std::size_t i = 0; i < l.size(); ++i)
    if (i + 1 == l.size() || l[i] != l[i + 1]) out.push_back(l[i]);
  return out;
}

// ---------------------------------------------------------------------------
// Conversions

// Each string followed by one blank.
std::string listeChaine_message(const listechaine& l);
// The decimal texts joined by ",".
std::string listeNum_str(const listeentier& l);
// Each real in the general format with six significant digits.
listechaine listeNombres_listeChaine(const listereel& l);

namespace detail {
template <class P>
auto premierMembre(const P& p) {
  const auto& [a, b] = p;
  return a;
}
template <class P>
auto secondMembre(const P& p) {
  const auto& [a, b] = p;
  return b;
}
}  // namespace detail

// The first (the second) field of each element of a list of two-field
// pairs (co, kr, std::pair), in order.
template <class P>
auto listeMembres1(const std::vector<P>& l) {
  std::vector<decltype(detail::premierMembre(std::declval<const P&>()))> out;
  out.reserve(l.size());
  for (const P& p : l) out.push_back(detail::premierMembre(p));
  return out;
}
template <class P>
auto listeMembres2(const std::vector<P>& l) {
  std::vector<decltype(detail::secondMembre(std::declval<const P&>()))> out;
  out.reserve(l.size());
  for (const P& p : l) out.push_back(detail::secondMembre(p));
  return out;
}

// The references of text 1 and those of text 2 of the pairs, in order.
inline std::pair<listeref, listeref> listeCo_listeRef1listeRef2(const cellcorresp& l) {
  return {listeMembres1(l), listeMembres2(l)};
}

}  // namespace brivel
