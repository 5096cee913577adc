#pragma once

// The cognate distribution: a cumulative distribution over a cognate index
// (a number with two decimals), held in the program as a table of 438 rows
// and written on demand into the record store "_DCognats_Al.dat" under the
// run prefix, one entry per hundredth from 0.00 to 20.00.
//
// Distribution store (selector `dcognats`): the main chain holds one real per
// entry, the proportion, in index order; the index "Index" (key length 8,
// node size 2) keys each entry by the text of its index in the "%g" form
// ("0", "0.01", "0.1", "1", "19.99", "20"). An index without a row of its
// own gets the proportion of the last row below it.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/etat.h"

namespace brivel {

inline constexpr std::string_view kFichierDistribCognats = "_DCognats_Al.dat";
inline constexpr std::string_view kDbDistribCognats = "dcognats";
inline constexpr std::string_view kIndexDistribCognats = "Index";

// One row: the index in whole hundredths and the proportion, k/974 for a
// whole number k, rounded to nine decimals.
struct LigneDistribCognats {
  std::uint32_t centiemes;
  std::uint32_t k;
  double proportion;
};

inline constexpr std::size_t kLignesDistribCognats = 438;
// Entries of the store: every hundredth from 0.00 to 20.00.
inline constexpr std::uint32_t kEntreesDistribCognats = 2001;

// The table, rows by increasing index.
const std::array<LigneDistribCognats, kLignesDistribCognats>& dcognat_al();

// The proportion of the row of exactly that index; nothing when the index
// has no row.
[[nodiscard]] std::optional<double> dcognatAl(std::uint32_t centiemes);

// The proportion of the row of that index, which then becomes `lastp`; the
// value of `lastp` when the index has no row; nothing when neither exists.
[[nodiscard]] std::optional<double> indice_p(std::uint32_t centiemes, std::optional<double>& lastp);

// The key of an index in the store: its value in the "%g" form.
std::string cleDistribCognats(std::uint32_t centiemes);

// Writes the distribution store under the run prefix. When its file already
// exists the log says so (the file name and " existe deja"), the screen gets a
// line break, and the file is left alone. Fails only without a run prefix.
[[nodiscard]] bool creerDistribCognat(EtatFondation& g);

}  // namespace brivel
