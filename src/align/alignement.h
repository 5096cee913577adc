#pragma once

// The alignment of a run from end to end: the walk over the anchors of
// "_Ancrage.dat" with the best-path search of each interval, the backtrace
// of the best path into the alignment store "_Alignement.dat", and the
// statistics and report of the alignment.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "align/aligne.h"
#include "foundation/cellal.h"
#include "foundation/globals.h"

namespace brivel {

inline constexpr std::string_view nomAlignement = "_Alignement.dat";
inline constexpr std::string_view selAlignement = "dbalignement";
inline constexpr std::string_view nomResultats = "results.log";
inline constexpr std::uint8_t kLongueurCleAlignement = 8;
inline constexpr std::uint8_t kNoeudAlignement = 2;

// Aligns the two open texts (segment stores `dbsegment1` / `dbsegment2` with
// `treesegnum1` / `treesegnum2`, the parameters, the statistics store
// `dbstats`) between the anchors of prefix + "_Ancrage.dat": the search into
// prefix + "_Chemin.dat", the links into prefix + "_Alignement.dat", the
// statistics, the report appended to "results.log" and shown on the screen,
// then the statistics store flushed. Fails (with a log line) when one of
// these cannot be done, and when the walk could not reach the last anchor.
[[nodiscard]] bool alignementDesPhrases(Globals& g);

// The search and the backtrace of alignementDesPhrases, without the
// statistics of the links and the report.
[[nodiscard]] bool aligner(Globals& g, EtatAlignement& etat);

// ---------------------------------------------------------------------------
// The anchor walk.

// The best-path search of anchor intervals: the fixed-step search, or the
// variable-step search when TransitionsFixes is 0 (not built: its calls fail
// with a log line).
class RechercheIntervalle {
 public:
  RechercheIntervalle(Globals& g, EtatAlignement& etat);
  // With segment lengths given by the caller.
  RechercheIntervalle(Globals& g, EtatAlignement& etat, LongueursSegments longueurs);

  // Fills the table up to cell (I, J) from the start anchor `debut`, the end
  // anchor being `fin`: directly for a short interval, in stages along its
  // diagonal for a longer one; an interval whose longer side reaches
  // AmplitudeMaximum, or that no possible path crosses, is bridged by a jump
  // ("zone non alignee" in the log, an entry in `decrochement`). Fails when
  // a search call fails, or when a bridged interval's start cell is not in
  // the table.
  [[nodiscard]] bool lancemeilleurchemin(std::uint32_t i, std::uint32_t j);
  // Computes cell (I, J) in the current interval; its result, or nullopt
  // when the search fails.
  [[nodiscard]] std::optional<cellchemin> calcmeilleurchemin(std::uint32_t i, std::uint32_t j);

  // The step of the staged search actually used (PasDesIterations, at least 1).
  std::int32_t pas() const { return pas_; }

 private:
  [[nodiscard]] bool decrocher(std::uint32_t i0, std::uint32_t j0, std::uint32_t i, std::uint32_t j);

  Globals& g_;
  EtatAlignement& etat_;
  std::optional<RechercheFixe> fixe_;
  std::int32_t pas_ = 1;
  std::int32_t amplitude_ = 0;
};

// The cells a staged search of the interval from (I0, J0) to (I, J) computes,
// in order, the end cell last: one cell every P segments of the longer side
// along the interval's diagonal (the nearest cell of the other side, halves
// up), then (I, J). Empty when (I0, J0) is (I, J); only (I, J) for an
// interval no longer than P on both sides.
std::vector<std::pair<std::uint32_t, std::uint32_t>> cellulesEtapes(std::uint32_t i0, std::uint32_t j0,
                                                                    std::uint32_t i, std::uint32_t j,
                                                                    std::int32_t p);

// How an anchor walk ended.
struct FinMarche {
  // Every anchor was walked (none was left because a search failed).
  bool complete = false;
  // The last anchor reached.
  std::uint32_t i = 0, j = 0;
};

// The anchor walk over "index1" of the anchor store open as `dbancrage`
// (handle `treepreal`): the origin stored, then every interval searched, the
// sample of 1-1 step costs turned into "MoyDistNonAl", and the table written
// to prefix + "_Chemin.dat". Anchors that cross the previous one (lower in
// either text) or that lack a side are passed over with a log line.
FinMarche maximisation(Globals& g, EtatAlignement& etat);
FinMarche maximisation(Globals& g, EtatAlignement& etat, RechercheIntervalle& recherche);

// ---------------------------------------------------------------------------
// The backtrace.

// The statistics of one backtrace: steps of each transition type 1 to 8.
struct StatsTransitions {
  std::uint32_t n[9] = {};
  std::uint32_t total() const {
    std::uint32_t t = 0;
    for (int k = 1; k <= 8; ++k) t += n[k];
    return t;
  }
};
void razstatstransitions(StatsTransitions& s);
// Counts one step of type T; a jump (0) or a type above 8 counts nothing.
void majstatstransitions(StatsTransitions& s, int t);

// Walks the best path back from its last cell (the greatest key of the
// table; the table is read from prefix + "_Chemin.dat" when the engine state
// holds none) into the new alignment store prefix + "_Alignement.dat": the
// start link [0]/[0], one link per step, the end link; "Debut" and "Fin";
// "MoyDistAl" and "PT1" to "PT8" in the statistics store. Fails when there is
// no table, when the path's last cell is impossible, and for the
// variable-step walk (not built).
[[nodiscard]] bool estimation(Globals& g, EtatAlignement& etat);

// The links of the fixed-step path that ends in cell (I, J) with content C,
// in text order, the start and end links included; the counts of its steps
// in `stats`, its cost per step in `moyenne` (nullopt without a counted
// step). A link side never holds a sentinel (0, or a number past `nbseg`)
// next to real segments, and a link left without any segment is dropped,
// except for the start and end links.
struct LienAlignement {
  std::vector<std::uint32_t> segs1;
  std::vector<std::uint32_t> segs2;
  friend bool operator==(const LienAlignement&, const LienAlignement&) = default;
};
std::vector<LienAlignement> estimetransitions(Globals& g, const EtatAlignement& etat, std::uint32_t i,
                                              std::uint32_t j, const cellchemin& c, StatsTransitions& stats,
                                              std::optional<double>& moyenne);

// Writes the links, in text order, into the alignment store open as
// `dbalignement` (indexes under `treeal1` / `treeal2`): numbered from 1,
// chained both ways, "Debut" and "Fin" set.
void ecrireLiens(Globals& g, const std::vector<LienAlignement>& liens);

// ---------------------------------------------------------------------------
// Statistics and report.

// Reads every link of prefix + "_Alignement.dat" once: "NbAl" (the link
// count) with the chain "nbbin", and the mean and variance of the length
// ratios in characters and tokens of the links whose text-1 side has
// characters and tokens; "NbSegAl" instead when no link counts.
[[nodiscard]] bool calcstatsaligne(Globals& g);

// Appends the dated report of the run to "results.log" (lines ended by
// CR LF) and shows its core on the screen. Always succeeds.
void majresultatslog(Globals& g);

}  // namespace brivel
