#pragma once

// The link record shared by the anchor store "_Ancrage.dat", the alignment
// store "_Alignement.dat" and the imported link stores:
// al(N, Prev, Next, SegsI, SegsJ, Status).
//
// N is the link's rank once the links are chained (0 before); Prev and Next
// are the neighbouring links of the chain, the first link pointing back to
// itself and the last one forward to itself. SegsI and SegsJ are the segment
// numbers of text 1 and text 2 on each side of the link. While anchors are
// extracted SegsI holds [I, count] (see "anchors/ancrages.h"). Status is a
// symbol: "ok", "preal", "conflit", "simple", "multiple" for anchors, the
// link kind for alignment links.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/store.h"

namespace brivel {

struct cellal {
  std::uint32_t num = 0;
  store::Ref prev;
  store::Ref next;
  std::vector<std::uint32_t> segs1;
  std::vector<std::uint32_t> segs2;
  std::string status;
  friend bool operator==(const cellal&, const cellal&) = default;
};
BRIVEL_RECORD(cellal, "al", num, prev, next, segs1, segs2, status)

// Reads the link record at ref into `lien`, whose lists keep their room from
// one record to the next: the anchor passes and the export read every link,
// and a record decoded anew costs two lists each time. A record of another
// shape throws as reading it whole would.
inline void lireCellal(const store::Store& s, store::Ref ref, cellal& lien) {
  store::TermReader r(s.encoded(ref));
  r.beginCompound(store::RecordCodec<cellal>::name, store::RecordCodec<cellal>::arity);
  lien.num = r.u32();
  lien.prev = r.ref();
  lien.next = r.ref();
  r.array(lien.segs1);
  r.array(lien.segs2);
  lien.status.assign(r.strView());
  if (!r.atEnd()) throw store::StoreError("record read as another type");
}

// The link stores of a run, under the run prefix, and the selectors they are
// open on: the anchor store that the anchor stage writes and the alignment
// reads, the alignment store that the alignment (or an import) writes and the
// export and the evaluation read.
inline constexpr std::string_view kDbAncrage = "dbancrage";
inline constexpr std::string_view kFichierAncrage = "_Ancrage.dat";
inline constexpr std::string_view kDbAlignement = "dbalignement";
inline constexpr std::string_view kFichierAlignement = "_Alignement.dat";

// The chains of a chained link store: its first and last link (one reference
// each) and its link count.
inline constexpr std::string_view kChaineDebut = "Debut";
inline constexpr std::string_view kChaineFin = "Fin";
inline constexpr std::string_view kChaineNbbin = "nbbin";

// The statuses of a link: an alignment or imported link, a protected initial
// anchor, a conflicting candidate, and an anchor found once or several times.
inline constexpr std::string_view kStatutOk = "ok";
inline constexpr std::string_view kStatutPreal = "preal";
inline constexpr std::string_view kStatutConflit = "conflit";
inline constexpr std::string_view kStatutSimple = "simple";
inline constexpr std::string_view kStatutMultiple = "multiple";

// The chain of an anchor store that lists the one-to-one links of an anchor
// file kept as anchors, one al(0, R, R, [I], [J], Status) each. Such a link
// says that segment I of text 1 and segment J of text 2 are one link of the
// alignment, which an anchor alone (a boundary of the path) does not: the
// alignment takes the step from (I, J) to (I + 1, J + 1) as given.
inline constexpr std::string_view kChaineLiensConserves = "liens";

// Whether an anchor of that status may cut the texts into blocks or start a
// cognate rectangle: "simple", "multiple" or "ok" (not "preal", "conflit").
inline bool ancrageok(std::string_view status) {
  return status == "simple" || status == "multiple" || status == "ok";
}

// The interval between two anchors that the anchor extraction, the
// best-path search and the cognate pre-alignment work on: its start, with
// the status word of the anchor there, and its end.
struct Debut {
  std::uint32_t seg1 = 0;
  std::uint32_t seg2 = 0;
  std::string status;
  friend bool operator==(const Debut&, const Debut&) = default;
};
struct Fin {
  std::uint32_t seg1 = 0;
  std::uint32_t seg2 = 0;
  friend bool operator==(const Fin&, const Fin&) = default;
};

}  // namespace brivel
