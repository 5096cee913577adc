#pragma once

// The run's state while its entries move to the subsystems that own them:
// Globals takes the states already moved as its bases, so that code still
// written against the whole run compiles unchanged, and holds the entries not
// moved yet. One typed member per entry, named as the entry is named
// throughout the system. Each run (and each test) builds one Globals and
// passes it by reference; nothing of it outlives the run.
//
// Single-valued entries are std::optional (absent = empty entry) or, for the
// entries without fields, a bool flag (true = present). Index handles are plain
// pointers into the open stores of `stores` (nullptr = absent): they are set
// when their store is opened and cleared when it is closed. The eight
// multi-valued entries are ordered sequences, oldest value first.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "anchors/ancrages.h"
#include "config/parametres.h"
#include "corresp/etat_corresp.h"
#include "document/texte.h"
#include "export/etat_export.h"
#include "foundation/cellal.h"
#include "foundation/etat.h"
#include "foundation/store.h"
#include "lexicon/regex.h"

namespace brivel {

struct Globals : EtatFondation, ParametresAlignement, EtatLexique {
  Globals() = default;
  // The references below name members of this very object.
  Globals(const Globals&) = delete;
  Globals& operator=(const Globals&) = delete;

  // Text 1 and text 2.
  Textes textes = nouveauxTextes();
  // The entries of the two texts by their former names, until every stage
  // reads them through `textes`.
  store::Index*& treetokkey1 = textes[0].treetokkey;
  store::Index*& treetokkey2 = textes[1].treetokkey;
  store::Index*& treetokcode1 = textes[0].treetokcode;
  store::Index*& treetokcode2 = textes[1].treetokcode;
  store::Index*& treetokforme1 = textes[0].treetokforme;
  store::Index*& treetokforme2 = textes[1].treetokforme;
  store::Index*& treesegnum1 = textes[0].treesegnum;
  store::Index*& treesegnum2 = textes[1].treesegnum;
  store::Index*& treesegid1 = textes[0].treesegid;
  store::Index*& treesegid2 = textes[1].treesegid;
  store::Index*& treesegpreal1 = textes[0].treesegpreal;
  store::Index*& treesegpreal2 = textes[1].treesegpreal;
  std::optional<std::uint32_t>& nbseg1 = textes[0].nbseg;
  std::optional<std::uint32_t>& nbseg2 = textes[1].nbseg;
  std::optional<std::uint32_t>& nbcar1 = textes[0].nbcar;
  std::optional<std::uint32_t>& nbcar2 = textes[1].nbcar;
  std::optional<std::uint32_t>& nbtok1 = textes[0].nbtok;
  std::optional<std::uint32_t>& nbtok2 = textes[1].nbtok;

  // --- Other index handles ----------------------------------------------
  store::Index* treedcogn_al = nullptr;

  // --- Run state ----------------------------------------------------------
  std::optional<std::vector<std::string>> listelangues;
  EtatAncrage ancrage;
  EtatCorresp corresp;
  EtatExport exportation;
};

}  // namespace brivel
