#pragma once

// The a-priori anchor count: before any alignment, how many anchor points
// the two texts could give at most. Every form of a token type of text 1
// that text 2 has too (looked up as the anchor extraction looks up its
// transfuges, by the form index of text 2's token store), of more than one
// byte, accepted as a transfuge, and found fewer than 5000 times in each
// text, adds its occurrences in text 1, its occurrences in text 2, and the
// smaller of the two (the occurrences that could be paired).
//
// It reads the run's own token stores (g.textes: their selectors, and the
// form index of text 2), open as the reading step leaves them.

#include <cstdint>
#include <optional>
#include <string_view>

#include "anchors/ancrages.h"
#include "document/texte.h"
#include "foundation/etat.h"

namespace brivel {

// Forms found this many times or more in either text are not counted.
inline constexpr std::uint32_t kOccurrencesMaxApriori = 5000;

struct CompteApriori {
  std::uint64_t occurrences1 = 0;  // occurrences in text 1 of the forms counted
  std::uint64_t occurrences2 = 0;  // occurrences in text 2
  std::uint64_t appariables = 0;   // the smaller of the two, summed over the forms
  friend bool operator==(const CompteApriori&, const CompteApriori&) = default;
};

// Counts and appends one line to `fichier`: the label, " : ", then the three
// sums, each after a tab (the line ends in CR LF). Fails, logging the store's
// name and " n'existe pas !", when a token store is not open; an error of
// the file throws platform::PlatformError.
// The anchor state's flag of the transfuge stage is up while the forms are
// tested, and put back as it was.
[[nodiscard]] std::optional<CompteApriori> compteAncragesApriori(EtatFondation& g, const Textes& textes,
                                                                 EtatAncrage& etat, std::string_view libelle,
                                                                 std::string_view fichier);

}  // namespace brivel
