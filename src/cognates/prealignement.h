#pragma once

// The cognate-density pre-alignment: a stage between the anchor extraction
// and the alignment that looks for more anchors between those it keeps.
//
// It starts from the anchor store "_Ancrage.dat" under the run prefix, keeps
// as corners the anchors of a usable status (simple, multiple, ok) that stand
// more than SeuilCoteRect segments beyond the previous corner on both sides
// (and every anchor the user gave, see prealigneCognats2),
// and searches each rectangle between two consecutive corners: every cell
// (I, J) of a band LargeurBalayage wide round the rectangle's diagonal (and
// ExtensionRect more columns on each side) is scored by the cognates of the
// two segments; a cell whose count stands out from those of its row and
// column totals, the unique strongest of both its row and its column, and at
// a plausible step from the anchor before it, becomes an anchor. The new
// store holds the corners and the anchors found, all "simple" but the
// pre-alignment marks, which stay "preal". It replaces the
// old store, which is kept as "_AncrageTrans.dat", unless its recall (anchors
// per segment of text 1) exceeds RappelMaximumAncrages; then the old store is
// put back and nothing else changes.
//
// Files under the run prefix: "_Ancrage.dat" (the new store, or the old one
// put back), "_AncrageTrans.dat" (the old store, when the new one is kept),
// "_PoidsCognats.dat" (an empty store left for the reader of cognate weights).
// On acceptance the screen gets the density and recall lines and the
// statistics DensiteCognats, RappelCognats and NbPreal are written.

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "foundation/cellal.h"
#include "foundation/cellindco.h"
#include "config/parametres.h"
#include "document/texte.h"
#include "foundation/etat.h"
#include "foundation/store.h"
#include "foundation/token.h"

namespace brivel {

inline constexpr std::string_view kFichierAncrageTrans = "_AncrageTrans.dat";
inline constexpr std::string_view kFichierPoidsCognats = "_PoidsCognats.dat";
inline constexpr std::string_view kDbAncrageTrans = "dbancragetrans";
inline constexpr std::string_view kDbAncrageCognat = "dbancragecognat";
inline constexpr std::string_view kDbPoidsCognats = "dbpoidscognats";

// The cognate score of a cell from the tokens and the Length field of its
// two segments: the sum of the scores of the correspondences that the
// extraction of the correspondence library (which sits above this one)
// finds in the mode "cognat", given by the caller (sommeCorresp, or
// sommeindco of extractCorresp).
using ScoreCognats = std::function<double(const listetoken&, std::uint32_t, const listetoken&, std::uint32_t)>;

// The stage's state while it runs: the counters of the whole stage and the
// handles of the two anchor stores.
struct EtatPrealignCognats {
  std::uint64_t cellules = 0;            // cells scored
  std::uint64_t nbcomparaisons = 0;      // token pairs compared (Length1 x Length2 per cell)
  std::uint64_t nbcognatstot = 0;        // the rounded cell scores, summed
  std::uint32_t ancragescognatstot = 0;  // anchors inserted into the new store
  store::Index* treealtrans1 = nullptr;  // "index1" of the old store
  store::Index* treealcognat1 = nullptr;  // "index1" and "index2" of the new one
  store::Index* treealcognat2 = nullptr;
  store::Index* treepoidscognats = nullptr;  // "Index" of "_PoidsCognats.dat"
};

struct ResultatPrealignCognats {
  bool accepte = false;  // the new anchor store replaced the old one
  std::uint64_t cellules = 0;  // cells scored
  std::uint64_t comparaisons = 0;
  std::uint64_t cognats = 0;
  std::uint32_t ancrages = 0;  // anchors of the new store, end marks included
  double densite = 0.0;        // cognats / comparaisons (0 when nothing was compared)
  double rappel = 0.0;         // ancrages / nbseg1
};

// Runs the stage on the anchor store under the run prefix, with the segment
// stores of both texts open (g.textes: their selectors, number indexes and
// segment counts). Any
// failure on the way (a missing anchor store, a store error in a rectangle,
// fewer than two anchors, a recall above RappelMaximumAncrages) leaves the
// anchor store as it was found, and the result says it was not accepted.
//
// The anchors a user gave are never traded for cognates: a pre-alignment
// mark ("preal"), a link of an imported anchor file (the chain "liens",
// which the new store carries on) and, with `toutImposer` (an anchor store
// given whole as the anchor file), every anchor of the old store is a corner
// wherever it stands, and a mark keeps its status "preal" in the new store.
ResultatPrealignCognats prealigneCognats2(EtatFondation& g, const Textes& textes, const ParametresAlignement& p,
                                          const ScoreCognats& score, bool toutImposer = false);

// Searches the rectangle from corner (i0, j0) to corner (fi, fj) and inserts
// the anchors it selects into the new store (open as `dbancragecognat`).
// Throws store::StoreError when a store fails.
void prealigneRect(EtatFondation& g, const Textes& textes, const ParametresAlignement& p, EtatPrealignCognats& etat,
                   const ScoreCognats& score, std::uint32_t i0, std::uint32_t j0, std::uint32_t fi, std::uint32_t fj);

// Inserts the anchor (i, j) into the new store unless its row already has one
// or a segment is missing from its text.
void majancragescognats(EtatFondation& g, const Textes& textes, EtatPrealignCognats& etat, std::uint32_t i,
                        std::uint32_t j, std::string_view statut = kStatutOk);

// The link of a cell of count n whose row and column totals are mx and my, in
// a rectangle of total t: (n - mx my / t)^2 / (mx my), 0 when a total is 0.
double calclien(std::uint32_t n, std::uint32_t mx, std::uint32_t my, std::uint64_t t);

// Whether a step whose observed and expected lengths are mn (the smaller)
// and mn x ratio is plausible: the longer the step, the closer the two must be.
[[nodiscard]] bool selectionne(double ratio, double mn);

// The sum of the scores of a list of correspondences.
double sommeindco(const std::vector<cellindco>& liste);

}  // namespace brivel
