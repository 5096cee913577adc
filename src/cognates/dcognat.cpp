#include "cognates/dcognat.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

#include "anchors/transfuges.h"

namespace brivel {

std::optional<double> pcm(const ParametresAlignement& p, unsigned k) {
  if (!p.ponderations || k < 1 || k > 10 || k > p.ponderations->size()) return std::nullopt;
  return static_cast<double>((*p.ponderations)[k - 1]);
}

bool cognat(std::string_view w1, std::string_view w2, std::size_t n) {
  if (n == 0) return true;
  if (w1.size() < n || w2.size() < n) return false;
  // Some run of N bytes of W1 occurs in W2.
  for (std::size_t i = 0; i + n <= w1.size(); ++i)
    if (w2.find(w1.substr(i, n)) != std::string_view::npos) return true;
  return false;
}

std::uint8_t chainemaximale(std::string_view a, std::string_view b, std::uint8_t limite) {
  if (a.empty() || b.empty()) return 0;
  // F(i, j, mode) over positions i of A and j of B, filled from the ends one
  // row of A at a time: f0 is the mode "pasdesaut" (the walk did not just
  // skip), f1 the mode "saut". The rows are kept between calls, since the
  // sentence-pair weight asks for many chains.
  const std::size_t la = a.size(), lb = b.size();
  thread_local std::vector<std::uint32_t> lignes;
  lignes.assign(4 * (lb + 1), 0);
  std::uint32_t* f0Suiv = lignes.data();
  std::uint32_t* f1Suiv = f0Suiv + (lb + 1);
  std::uint32_t* f0 = f1Suiv + (lb + 1);
  std::uint32_t* f1 = f0 + (lb + 1);
  std::uint32_t n = 0;
  for (std::size_t i = la; i-- > 0;) {
    f0[lb] = f1[lb] = 0;
    for (std::size_t j = lb; j-- > 0;) {
      const std::uint32_t passe = std::max(f1[j + 1], f1Suiv[j]);
      if (a[i] == b[j]) {
        f0[j] = f1[j] = std::max(1 + f0Suiv[j + 1], passe);
      } else {
        f0[j] = std::max(f0Suiv[j + 1], passe);
        f1[j] = 0;
      }
    }
    // Every suffix of A starts a walk over the whole of B.
    n = std::max(n, f0[0]);
    if (n > limite) return static_cast<std::uint8_t>(limite + 1);
    std::swap(f0, f0Suiv);
    std::swap(f1, f1Suiv);
  }
  return static_cast<std::uint8_t>(n);
}

void MotCognat::preparer(std::string_view w) {
  mot = w;
  longueur = w.size();
  chiffre = contientChiffre(w);
  octetsTries.assign(w);
  std::sort(octetsTries.begin(), octetsTries.end());
}

namespace {

MotCognat preparer(std::string_view w) {
  MotCognat m;
  m.preparer(w);
  return m;
}

// How many bytes the two words have in common, counted with repetition: no
// common chain can take more equal pairs than that.
std::size_t octetsCommuns(const std::string& a, const std::string& b) {
  std::size_t i = 0, j = 0, n = 0;
  while (i < a.size() && j < b.size()) {
    if (a[i] == b[j]) {
      ++n, ++i, ++j;
    } else if (a[i] < b[j]) {  // the order the bytes were sorted in
      ++i;
    } else {
      ++j;
    }
  }
  return n;
}

// Weights stop at a chain of 10: a longer chain is no cognate.
constexpr std::uint8_t kChainePesee = 10;

std::optional<double> parChaine(const ParametresAlignement& p, std::string_view longer, std::string_view shorter,
                                double llong) {
  const double proportion = *p.proportionscm;
  // No chain of at most 10 bytes is a large enough share of a long word.
  if (!(kChainePesee / llong > proportion)) return std::nullopt;
  const std::uint8_t n = chainemaximale(longer, shorter, kChainePesee);
  if (n >= 3 && n <= kChainePesee && static_cast<double>(n) / llong > proportion) return pcm(p, n);
  return std::nullopt;
}

}  // namespace

std::optional<double> cognatCM(const ParametresAlignement& p, const MotCognat& m1, const MotCognat& m2) {
  const std::string_view w1 = m1.mot, w2 = m2.mot;
  const std::size_t l1 = m1.longueur, l2 = m2.longueur;
  // A number is a cognate only of the same number.
  if (m1.chiffre) {
    if (w1 == w2) return pcm(p, 1);
    return std::nullopt;
  }
  if (l1 == l2) {
    if (w1 == w2 && l1 > 2) return pcm(p, 2);
    if (l1 >= 4 && l1 <= 6 && cognat(w1, w2, 4)) return pcm(p, 3);
    return std::nullopt;
  }
  if (l1 >= 4 && l1 <= 6 && l2 >= 4 && l2 <= 6 && cognat(w1, w2, 4)) return pcm(p, 3);
  if (!p.proportionscm || l1 <= 4 || l2 <= 4) return std::nullopt;
  const double proportion = *p.proportionscm;
  const double lc = static_cast<double>(l1 > l2 ? l1 : l2), lm = static_cast<double>(l1 > l2 ? l2 : l1);
  if (!(lm / lc > proportion)) return std::nullopt;
  if (!(static_cast<double>(octetsCommuns(m1.octetsTries, m2.octetsTries)) / lc > proportion)) return std::nullopt;
  return l1 > l2 ? parChaine(p, w1, w2, lc) : parChaine(p, w2, w1, lc);
}

std::optional<double> cognatCM(const ParametresAlignement& p, std::string_view w1, std::string_view w2, std::size_t l1,
                               std::size_t l2) {
  // A number is a cognate only of the same number.
  if (contientChiffre(w1)) {
    if (w1 == w2) return pcm(p, 1);
    return std::nullopt;
  }
  if (w1 == w2 && l1 > 2) return pcm(p, 2);
  if (l1 >= 4 && l1 <= 6 && l2 >= 4 && l2 <= 6 && cognat(w1, w2, 4)) return pcm(p, 3);
  if (!p.proportionscm) return std::nullopt;
  const double proportion = *p.proportionscm;
  const double d1 = static_cast<double>(l1), d2 = static_cast<double>(l2);
  if (l1 > l2 && l2 > 4 && d2 / d1 > proportion) return parChaine(p, w1, w2, d1);
  if (l2 > l1 && l1 > 4 && d1 / d2 > proportion) return parChaine(p, w2, w1, d2);
  return std::nullopt;
}

namespace {

// The byte lengths of the words of the other side that a word of length L1
// can be a cognate of; a superset, since each pair is still tested in full.
std::pair<std::size_t, std::size_t> longueursPossibles(const ParametresAlignement& p, const MotCognat& m1) {
  const std::size_t l1 = m1.longueur;
  // Numbers and words of fewer than four bytes match only themselves.
  if (m1.chiffre || l1 < 4) return {l1, l1};
  std::size_t lo = l1 <= 6 ? 4 : l1, hi = l1 <= 6 ? 6 : l1;
  if (p.proportionscm && l1 > 4) {
    const double proportion = *p.proportionscm;
    if (!(proportion > 0.0)) return {0, SIZE_MAX};
    const double l = static_cast<double>(l1);
    const double bas = std::floor(l * proportion), haut = std::ceil(l / proportion);
    lo = std::min(lo, static_cast<std::size_t>(bas));
    hi = haut >= 1e18 ? SIZE_MAX : std::max(hi, static_cast<std::size_t>(haut));
  }
  return {lo, hi};
}

}  // namespace

PoidsCognats poidsCognatsCM(const ParametresAlignement& p, const std::vector<std::string>& mots1,
                            const std::vector<std::string>& mots2) {
  PoidsCognats r;
  if (mots1.empty() || mots2.empty()) return r;
  // The words of the other side by length, so that each word is tested only
  // against those whose length can make a cognate of it. The weights are
  // whole numbers, so the order of the sum does not change it.
  std::vector<MotCognat> prets2;
  prets2.reserve(mots2.size());
  for (const std::string& w2 : mots2) prets2.push_back(preparer(w2));
  std::sort(prets2.begin(), prets2.end(),
            [](const MotCognat& a, const MotCognat& b) { return a.longueur < b.longueur; });
  double count = 0.0;
  for (const std::string& w1 : mots1) {
    const MotCognat m1 = preparer(w1);
    const auto [lo, hi] = longueursPossibles(p, m1);
    auto it = std::lower_bound(prets2.begin(), prets2.end(), lo,
                               [](const MotCognat& m, std::size_t l) { return m.longueur < l; });
    for (; it != prets2.end() && it->longueur <= hi; ++it) {
      if (auto w = cognatCM(p, m1, *it)) {
        count += 1.0;
        r.weight += *w;
      }
    }
  }
  r.count = static_cast<std::int64_t>(count);
  return r;
}

std::uint32_t scm(std::string_view a, std::string_view b) {
  if (a.empty() || b.empty()) return 0;
  // One row of the usual dynamic programme at a time.
  std::vector<std::uint32_t> prev(b.size() + 1, 0), cur(b.size() + 1, 0);
  for (std::size_t i = 1; i <= a.size(); ++i) {
    for (std::size_t j = 1; j <= b.size(); ++j)
      cur[j] = a[i - 1] == b[j - 1] ? prev[j - 1] + 1 : std::max(prev[j], cur[j - 1]);
    std::swap(prev, cur);
  }
  return prev[b.size()];
}

std::uint32_t cascognat2(double r) {
  if (r > 0.85) return 2;
  if (r > 0.666) return 1;
  return 0;
}

std::uint32_t casCognat(std::string_view w1, std::string_view w2) {
  if (w1 == w2) return 3;
  const std::size_t m = std::max(w1.size(), w2.size());
  if (w1.size() < 15 && w2.size() < 15 && m > 0)
    return cascognat2(static_cast<double>(scm(w1, w2)) / static_cast<double>(m));
  return 0;
}

std::optional<double> candidatCognat(const ParametresAlignement& p, std::string_view w1, std::string_view w2) {
  const std::size_t m = std::max(w1.size(), w2.size());
  if (m <= 3 || !p.proportionscm) return std::nullopt;
  const std::uint32_t s = scm(w1, w2);
  if (static_cast<double>(s) / static_cast<double>(m) > *p.proportionscm) return static_cast<double>(s);
  return std::nullopt;
}

}  // namespace brivel
