#pragma once

// One of the two texts of a run: its input files and suffix, the handles of
// the indexes of its token store and segment store while the later stages
// have them open, and its counts. A run holds both texts in one array, text 1
// first; the stages read a text through its entry instead of a pair of
// entries per field.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "document/stores.h"
#include "foundation/listtypes.h"
#include "foundation/store.h"

namespace brivel {

struct Texte {
  // Selectors of its token store and its segment store while they are open.
  std::string_view dbtoken;
  std::string_view dbsegment;
  // "." + the language code found in its file name (".en"), or "1" / "2".
  std::string suffixe{};
  // Its input files (a name pattern may match several).
  listechaine fichiers{};

  // Index handles of its token store: "index1" (key), "index2" (code),
  // "index3" (form); of its segment store: "index1" (number), "index2" (id),
  // "index3" (pre-alignment marks).
  store::Index* treetokkey = nullptr;
  store::Index* treetokcode = nullptr;
  store::Index* treetokforme = nullptr;
  store::Index* treesegnum = nullptr;
  store::Index* treesegid = nullptr;
  store::Index* treesegpreal = nullptr;

  std::optional<std::uint32_t> nbseg{};  // segments, sentinels excluded
  std::optional<std::uint32_t> nbcar{};  // characters
  std::optional<std::uint32_t> nbtok{};  // tokens

  // The language code of the text for the anchor stage: "en" from ".en", ""
  // from a numbered suffix.
  std::string langue() const {
    return suffixe.size() > 1 && suffixe.front() == '.' ? suffixe.substr(1) : std::string();
  }
  // Forgets the six index handles, once its stores are closed.
  void oublierIndex() {
    treetokkey = treetokcode = treetokforme = nullptr;
    treesegnum = treesegid = treesegpreal = nullptr;
  }
};

// Text 1 and text 2, at indexes 0 and 1.
using Textes = std::array<Texte, 2>;

// The two texts of a run before anything is read: the selectors of their
// stores, nothing else.
inline Textes nouveauxTextes() {
  return {Texte{.dbtoken = kDbToken1, .dbsegment = kDbSegment1}, Texte{.dbtoken = kDbToken2, .dbsegment = kDbSegment2}};
}

}  // namespace brivel
