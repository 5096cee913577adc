#pragma once

// The transfuge stages of the anchor extraction: collecting the forms found
// in both texts, pairing their occurrences into candidates, filtering the
// candidates and numbering the blocks between anchors. The extraction driver
// (prealigneAncrages) sequences these; each works on the anchor store open as
// `dbancrage` (handle `treeal1`) and on the module state.

#include <cstdint>
#include <functional>
#include <optional>

#include "foundation/globals.h"

namespace brivel {

struct EtatAncrage;

// Whether the operations below are built. Until they are, the extraction
// skips its four stages (saying so in the log) and keeps the initial anchors
// only.
[[nodiscard]] bool transfugesDisponibles();

// Collects the transfuges of the classes the stage flags open into the
// transfuge store and pairs in order those of equal counts; adds to
// nbtransfuge1/nbtransfuge2.
[[nodiscard]] bool relevertransfuges(Globals& g, EtatAncrage& etat);
// Block pairing of every recorded transfuge into candidates.
[[nodiscard]] bool confronter(Globals& g, EtatAncrage& etat);
// Removes every extracted candidate, keeping the initial anchors.
[[nodiscard]] bool deleteprealign(Globals& g, EtatAncrage& etat);
// Filters the candidates (those found fewer than minCount times dropped, the
// initial anchors exempt); gives the number of anchors kept.
[[nodiscard]] std::optional<std::uint32_t> filtreprealign(Globals& g, EtatAncrage& etat, std::uint8_t minCount);
// Builds / empties the block conversion index ("bloc", "index3", "index4").
[[nodiscard]] bool creerindexconv(Globals& g, EtatAncrage& etat);
[[nodiscard]] bool deleteindexconv(Globals& g, EtatAncrage& etat);

// The stage operations as the extraction driver calls them: the ones above by
// default (etapesTransfuges()), or others for a test of the stage sequence.
// With `disponibles` false the four stages are passed over.
struct EtapesTransfuges {
  using Operation = std::function<bool(Globals&, EtatAncrage&)>;
  bool disponibles = false;
  Operation relevertransfuges;
  Operation confronter;
  Operation deleteprealign;
  Operation creerindexconv;
  Operation deleteindexconv;
  std::function<std::optional<std::uint32_t>(Globals&, EtatAncrage&, std::uint8_t)> filtreprealign;
};
EtapesTransfuges etapesTransfuges();

}  // namespace brivel
