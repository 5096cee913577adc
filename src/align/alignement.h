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
#include "config/parametres.h"
#include "document/texte.h"
#include "foundation/cellal.h"
#include "foundation/etat.h"

namespace brivel {

inline constexpr std::string_view nomAlignement = "_Alignement.dat";
inline constexpr std::string_view selAlignement = "dbalignement";
inline constexpr std::string_view nomResultats = "results.log";
inline constexpr std::uint8_t kLongueurCleAlignement = 8;
inline constexpr std::uint8_t kNoeudAlignement = 2;

// Sentences of each text that a backtrace exported on their own, one link
// each, because no path crosses the bridged interval they lie in.
struct NonAlignes {
  std::uint32_t texte1 = 0, texte2 = 0;
};

// Aligns the two open texts (their segment stores with their number indexes
// and segment counts, the parameters, the statistics store
// `dbstats`) between the anchors of prefix + "_Ancrage.dat": the search into
// prefix + "_Chemin.dat", the links into prefix + "_Alignement.dat", the
// statistics, the report appended to "results.log" and shown on the screen,
// then the statistics store flushed. Fails (with a log line) when one of
// these cannot be done, and when the walk could not reach the last anchor.
// The variable-step search takes its lexical weights from `poids` (none:
// PoidsCorresp2 with no sources). `nonAlignes`, when given, receives the
// count of sentences exported on their own from bridged intervals.
[[nodiscard]] bool alignementDesPhrases(EtatFondation& g, const Textes& textes, const ParametresAlignement& p,
                                        PoidsLexical* poids = nullptr, NonAlignes* nonAlignes = nullptr);

// What the statistics of the links read of every segment of both texts:
// its characters and its word tokens, by number, from the entry that a
// lookup of the number in its text's number index finds.
struct ComptesSegments {
  struct Compte {
    std::uint64_t car = 0;
    std::uint64_t tok = 0;
    bool lu = false;  // the index holds the number
  };
  std::vector<Compte> texte[2];
};

// The segment lengths of the search and the counts of the statistics, in
// one read of every segment record.
std::pair<LongueursSegments, ComptesSegments> lireSegments(EtatFondation& g, const Textes& textes);

// The search and the backtrace of alignementDesPhrases, without the
// statistics of the links and the report. `comptes`, when given, receives
// what the statistics read of the segments, taken in the same read as the
// lengths of the search.
[[nodiscard]] bool aligner(EtatFondation& g, const Textes& textes, const ParametresAlignement& p, EtatAlignement& etat,
                           PoidsLexical* poids = nullptr, ComptesSegments* comptes = nullptr);

// ---------------------------------------------------------------------------
// The anchor walk.

// The best-path search of anchor intervals: the fixed-step search, or the
// variable-step search when TransitionsFixes is 0 (also when it is missing).
// The variable-step search takes its lexical weights from `poids`, which
// must outlive this object; without one it uses PoidsCorresp2 with no
// sources.
class RechercheIntervalle {
 public:
  RechercheIntervalle(EtatFondation& g, const Textes& textes, const ParametresAlignement& p, EtatAlignement& etat,
                      PoidsLexical* poids = nullptr);
  // With segment lengths given by the caller.
  RechercheIntervalle(EtatFondation& g, const Textes& textes, const ParametresAlignement& p, EtatAlignement& etat,
                      LongueursSegments longueurs, PoidsLexical* poids = nullptr);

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

  // Takes the 1-1 step from cell (I, J) to (I + 1, J + 1) as given (a kept
  // link of an anchor file). Fails when cell (I, J) has no possible path.
  [[nodiscard]] bool pasImpose(std::uint32_t i, std::uint32_t j);

  // The step of the staged search actually used (PasDesIterations, at least 1).
  std::int32_t pas() const { return pas_; }

  // At the end of an anchor walk: the variable-step search's pending log
  // lines, and the warning when every lexical weight it asked was 0.0.
  void terminerMarche();
  const RechercheVariable* variable() const { return variable_ ? &*variable_ : nullptr; }

 private:
  [[nodiscard]] bool decrocher(std::uint32_t i0, std::uint32_t j0, std::uint32_t i, std::uint32_t j);

  EtatFondation& g_;
  EtatAlignement& etat_;
  std::optional<RechercheFixe> fixe_;
  std::optional<PoidsCorresp2> poidsDefaut_;
  std::optional<RechercheVariable> variable_;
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
// An anchor listed in the chain "liens" of the store (a kept one-to-one link
// of an anchor file, both sides real segments) is a link of the path: the
// interval ends at (I, J), the step to (I + 1, J + 1) is taken as given, and
// the next interval starts there without reaching back. Other anchors that
// cross such a link are passed over with a log line, so that the link is
// kept.
FinMarche maximisation(EtatFondation& g, const Textes& textes, const ParametresAlignement& p, EtatAlignement& etat);
FinMarche maximisation(EtatFondation& g, const Textes& textes, const ParametresAlignement& p, EtatAlignement& etat,
                       RechercheIntervalle& recherche);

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
// "MoyDistAl" and "PT1" to "PT8" in the statistics store. The walk follows
// the step types of the fixed-step search, or the step sizes of the
// variable-step search when TransitionsFixes is 0. Fails when there is no
// table and when the path's last cell is impossible.
[[nodiscard]] bool estimation(EtatFondation& g, const Textes& textes, const ParametresAlignement& p,
                              EtatAlignement& etat);

// The links of the fixed-step path that ends in cell (I, J) with content C,
// in text order, the start and end links included; the counts of its steps
// in `stats`, its cost per step in `moyenne` (nullopt without a counted
// step). A link side never holds a sentinel (0, or a number past `nbseg`)
// next to real segments, and a link left without any segment is dropped,
// except for the start and end links. The sentences of a bridged interval
// are each a link of their own, text 1's first; `nonAlignes` counts them.
struct LienAlignement {
  std::vector<std::uint32_t> segs1;
  std::vector<std::uint32_t> segs2;
  friend bool operator==(const LienAlignement&, const LienAlignement&) = default;
};
// A link of a path as the backtrace makes it: each side the run of
// consecutive segments from `debut` up to `fin` (excluded), empty when they
// are equal; a path has tens of thousands, held without a list each.
struct LienContigu {
  std::uint32_t debut1 = 0, fin1 = 0;
  std::uint32_t debut2 = 0, fin2 = 0;
  friend bool operator==(const LienContigu&, const LienContigu&) = default;
};
std::vector<LienContigu> estimetransitions(EtatFondation& g, const Textes& textes, const EtatAlignement& etat,
                                              std::uint32_t i, std::uint32_t j, const cellchemin& c,
                                              StatsTransitions& stats, std::optional<double>& moyenne, NonAlignes* nonAlignes = nullptr);

// The transition type of a variable step of sizes (DI, DJ): the type of the
// eight fixed steps it is one of (1-1 is 1, 2-1 is 2, ... 1-3 is 8), 0 for
// any other (a jump (0, 0), 1-4, 4-1 and larger).
int calctransition(std::uint32_t di, std::uint32_t dj);

// The links of the variable-step path that ends in cell (I, J) with content
// C (che(DI, DJ, Dist): the sizes of the step into each cell), as
// estimetransitions gives them: each step one link of the segments it
// covers, each sentence of a bridged zone a link of its own. "Chainage du binome"
// and the key of each predecessor found go to the log. The steps of types 1
// to 8 are counted in `stats`; `moyenne` is the path cost per step (the
// steps of other sizes count, jumps do not), nullopt without any step.
std::vector<LienContigu> estimetransitions2(EtatFondation& g, const Textes& textes, const EtatAlignement& etat,
                                               std::uint32_t i, std::uint32_t j, const cellchemin& c,
                                               StatsTransitions& stats, std::optional<double>& moyenne, NonAlignes* nonAlignes = nullptr);

// Writes the links, in text order, into the alignment store open as
// `dbalignement` (indexes under `treeal1` / `treeal2`): numbered from 1,
// chained both ways, "Debut" and "Fin" set.
void ecrireLiens(EtatFondation& g, const EtatAlignement& etat, const std::vector<LienAlignement>& liens);
void ecrireLiens(EtatFondation& g, const EtatAlignement& etat, const std::vector<LienContigu>& liens);

// ---------------------------------------------------------------------------
// Statistics and report.

// Reads every link of prefix + "_Alignement.dat" once: "NbAl" (the link
// count) with the chain "nbbin", and the mean and variance of the length
// ratios in characters and tokens of the links whose text-1 side has
// characters and tokens; "NbSegAl" instead when no link counts.
[[nodiscard]] bool calcstatsaligne(EtatFondation& g, const Textes& textes);
// The same with the segments' counts read before from the segment stores,
// which are still open as they were.
[[nodiscard]] bool calcstatsaligne(EtatFondation& g, const Textes& textes, const ComptesSegments& comptes);

// The same on the alignment store that a backtrace left open in memory
// (EtatAlignement::garderAlignement), which is then written to its file
// with the link count, and closed; from the file when it is not open.
[[nodiscard]] bool statistiquesDesLiens(EtatFondation& g, const Textes& textes, const ComptesSegments& comptes);

// Appends the dated report of the run to "results.log" (lines ended by
// CR LF) and shows its core on the screen. Always succeeds.
void majresultatslog(EtatFondation& g);

}  // namespace brivel
