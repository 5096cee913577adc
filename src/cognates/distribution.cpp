#include "cognates/distribution.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include "foundation/log.h"
#include "foundation/platform.h"
#include "foundation/wrappers.h"

namespace brivel {

namespace {

// The table is generated when the program is compiled, from the rows it is
// known to go through and the rows known to repeat the proportion of the row
// before them:
//  1. the indexes of the known rows are fixed; each repeated index is put in
//     its stretch between two known rows at the row its index is at in
//     proportion (one row further when that row is taken); between these
//     points the rows are spread evenly over the hundredths, rounded to the
//     nearest;
//  2. between two known rows the rise of k is shared evenly, rounded to the
//     nearest, among the rows that do not repeat; a repeated row keeps the k
//     of the row before it;
//  3. the proportion of a row is k/974 rounded to nine decimals.
// Every property the table must have is checked at the end; a table that
// lacked one would not compile.

struct Repere {
  std::uint32_t rang;  // from 1
  std::uint32_t centiemes;
  std::uint32_t k;
};

constexpr Repere kReperes[] = {
    {1, 0, 157},      {2, 28, 160},     {3, 29, 161},     {4, 33, 163},     {5, 34, 164},
    {31, 100, 203},   {107, 200, 343},  {302, 497, 674},  {303, 502, 674},  {389, 987, 779},
    {390, 1001, 780}, {417, 1429, 809}, {418, 1516, 810}, {437, 1876, 831}, {438, 1921, 832},
};
constexpr std::uint32_t kRepetitions[] = {192, 252, 255, 263, 265, 405, 406, 502};
constexpr std::uint32_t kDenominateur = 974;
// Consecutive rows are at most this many hundredths apart, and only once.
constexpr std::uint32_t kEcartMax = 87;

constexpr std::uint64_t arrondi(std::uint64_t num, std::uint64_t den) { return (2 * num + den) / (2 * den); }

constexpr bool repete(std::uint32_t centiemes) {
  return std::find(std::begin(kRepetitions), std::end(kRepetitions), centiemes) != std::end(kRepetitions);
}

constexpr void exiger(bool condition) {
  if (!condition) throw std::logic_error("cognate distribution table");
}

constexpr std::array<LigneDistribCognats, kLignesDistribCognats> genererTable() {
  std::array<LigneDistribCognats, kLignesDistribCognats> t{};
  exiger(std::end(kReperes)[-1].rang == kLignesDistribCognats);

  // 1. Indexes.
  struct Point {
    std::uint32_t rang, centiemes;
  };
  std::array<Point, std::size(kReperes) + std::size(kRepetitions)> points{};
  std::size_t n = 0;
  for (std::size_t s = 0; s + 1 < std::size(kReperes); ++s) {
    const Repere a = kReperes[s], b = kReperes[s + 1];
    points[n++] = {a.rang, a.centiemes};
    for (const std::uint32_t x : kRepetitions) {
      if (x <= a.centiemes || x >= b.centiemes) continue;
      auto r = static_cast<std::uint32_t>(
          a.rang + arrondi(std::uint64_t{x - a.centiemes} * (b.rang - a.rang), b.centiemes - a.centiemes));
      r = std::max(r, points[n - 1].rang + 1);
      exiger(r < b.rang);
      points[n++] = {r, x};
    }
  }
  points[n++] = {std::end(kReperes)[-1].rang, std::end(kReperes)[-1].centiemes};
  for (std::size_t p = 0; p + 1 < n; ++p) {
    const Point a = points[p], b = points[p + 1];
    exiger(b.centiemes - a.centiemes >= b.rang - a.rang);
    for (std::uint32_t r = a.rang; r <= b.rang; ++r)
      t[r - 1].centiemes = static_cast<std::uint32_t>(
          a.centiemes + arrondi(std::uint64_t{r - a.rang} * (b.centiemes - a.centiemes), b.rang - a.rang));
  }

  // 2. Counts.
  t[0].k = kReperes[0].k;
  for (std::size_t s = 0; s + 1 < std::size(kReperes); ++s) {
    const Repere a = kReperes[s], b = kReperes[s + 1];
    std::uint32_t montants = 0;
    for (std::uint32_t r = a.rang + 1; r <= b.rang; ++r)
      if (!repete(t[r - 1].centiemes)) ++montants;
    exiger(b.k - a.k >= montants && (montants > 0 || b.k == a.k));
    std::uint32_t j = 0;
    for (std::uint32_t r = a.rang + 1; r <= b.rang; ++r) {
      if (repete(t[r - 1].centiemes)) {
        t[r - 1].k = t[r - 2].k;
      } else {
        ++j;
        t[r - 1].k = static_cast<std::uint32_t>(a.k + arrondi(std::uint64_t{j} * (b.k - a.k), montants));
      }
    }
  }

  // 3. Proportions.
  for (auto& l : t)
    l.proportion = static_cast<double>(arrondi(std::uint64_t{l.k} * 1000000000, kDenominateur)) / 1e9;

  // What the table must be.
  for (const Repere& r : kReperes) exiger(t[r.rang - 1].centiemes == r.centiemes && t[r.rang - 1].k == r.k);
  std::size_t repetees = 0, ecartsMax = 0;
  for (std::size_t i = 1; i < t.size(); ++i) {
    const std::uint32_t ecart = t[i].centiemes - t[i - 1].centiemes;
    exiger(t[i].centiemes > t[i - 1].centiemes && ecart <= kEcartMax);
    if (ecart == kEcartMax) ++ecartsMax;
    exiger(t[i].k >= t[i - 1].k);
    exiger((t[i].k == t[i - 1].k) == repete(t[i].centiemes));
    if (t[i].k == t[i - 1].k) ++repetees;
  }
  exiger(repetees == std::size(kRepetitions) && ecartsMax == 1);
  return t;
}

constexpr std::array<LigneDistribCognats, kLignesDistribCognats> kTable = genererTable();

}  // namespace

const std::array<LigneDistribCognats, kLignesDistribCognats>& dcognat_al() { return kTable; }

std::optional<double> dcognatAl(std::uint32_t centiemes) {
  auto it = std::lower_bound(kTable.begin(), kTable.end(), centiemes,
                             [](const LigneDistribCognats& l, std::uint32_t c) { return l.centiemes < c; });
  if (it == kTable.end() || it->centiemes != centiemes) return std::nullopt;
  return it->proportion;
}

std::optional<double> indice_p(std::uint32_t centiemes, std::optional<double>& lastp) {
  if (auto p = dcognatAl(centiemes)) {
    lastp = *p;
    return p;
  }
  return lastp;
}

std::string cleDistribCognats(std::uint32_t centiemes) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", static_cast<double>(centiemes) / 100.0);
  return buf;
}

bool creerDistribCognat(EtatFondation& g) {
  const auto fichier = nomComplet(g, kFichierDistribCognats);
  if (!fichier) return false;
  if (platform::fileExists(*fichier)) {
    writeLogLC(g, {*fichier, " existe deja"});
    g.io.screen().newline();
    return true;
  }
  if (!cree(g, kFichierDistribCognats, kDbDistribCognats, Place::in_file)) return false;
  store::Store& s = g.stores.get(kDbDistribCognats);
  store::Index& index = s.createIndex(kIndexDistribCognats, 8, 2);
  // The first row is at 0.00, so the 0.0 that `lastp` starts from is never
  // stored.
  std::optional<double> lastp = 0.0;
  for (std::uint32_t x = 0; x < kEntreesDistribCognats; ++x) {
    const store::Ref r = s.insertEnd("", indice_p(x, lastp).value_or(0.0));
    index.insert(cleDistribCognats(x), r);
  }
  db_ferme(g, kDbDistribCognats);
  return true;
}

}  // namespace brivel
