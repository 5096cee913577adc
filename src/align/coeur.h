#pragma once

// What the fixed-step and the variable-step searches have in common, and
// their backtraces with them: the sizes of the eight fixed steps, the log
// lines a search or a walk gathers while it runs, and the core of a search
// (its copy of the run's parameters and segment lengths, the band of the
// interval being searched, the rules that settle a cell before any
// predecessor is asked, and the imposed step of a kept link).

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "align/chemin.h"
#include "align/distance.h"
#include "config/parametres.h"
#include "document/texte.h"
#include "foundation/diagonale.h"
#include "foundation/etat.h"

namespace brivel {

// How many segments of text 1 and of text 2 a step of each fixed type
// covers (types 1 to 8: 1-1, 2-1, 1-2, 0-1, 1-0, 2-2, 3-1, 1-3; type 0, the
// jump, covers none of its own).
inline constexpr std::uint32_t kDI[9] = {0, 1, 2, 1, 0, 1, 2, 3, 1};
inline constexpr std::uint32_t kDJ[9] = {0, 1, 1, 2, 1, 0, 2, 1, 3};

// The anchor interval a search works in: the start anchor (I0, J0) (entry
// `debut`), the end anchor (I1, J1) (entry `fin`), how many segments a path
// may reach back before the start (`decalageancrage2`), and what the walk
// says of the anchors round it.
struct Intervalle {
  std::uint32_t i0 = 0, j0 = 0;
  std::uint32_t i1 = 0, j1 = 0;
  std::uint32_t decalage = 0;
  BornesIntervalle bornes;
  friend bool operator==(const Intervalle&, const Intervalle&) = default;
};

// Whether the boundary of cell (I, J) parts the two sentences of anchor
// (IA, JA): one of them behind it and the other ahead.
constexpr bool separe(std::uint32_t ia, std::uint32_t ja, std::uint32_t i, std::uint32_t j) {
  return (i > ia) != (j > ja);
}

// How many sentences a search may go from the diagonal of an interval on
// either side, counted on its shorter side. Far wider than the drift of a
// free translation between two anchors (a whole book without any anchor
// drifts by some thirty sentences), and it keeps the search of an interval
// of tens of thousands of sentences linear in its length.
inline constexpr double kDemiBandeMax = 100.0;

// The result of a cell: the type of the step into it, the type of the step
// before that, and the cumulated cost.
using ResultatCellule = cellchemin;

// The band of the interval being searched: its relative positions worked
// out once per interval (a staged search asks many cells of one interval),
// over every row and column a cell of it may reach, from D before the start
// to the end anchor or the cell asked; with the table mark of that interval.
class BandeIntervalle {
 public:
  explicit BandeIntervalle(ParametresBande params) : params_(params) {}
  const BandeDiagonale& pour(const Intervalle& iv, std::uint32_t i, std::uint32_t j, TableChemin& chemin);
  std::uint16_t marque() const { return marque_; }

 private:
  ParametresBande params_;
  std::optional<BandeDiagonale> bande_;
  std::optional<Intervalle> iv_;
  std::uint32_t imax_ = 0, jmax_ = 0;
  std::uint16_t marque_ = 0;  // of the interval of iv_
};

// One line of a search's log, built on the stack (a search writes one per
// cell: millions for a long text) and handed to the journal in one piece.
class LigneJournal {
 public:
  LigneJournal& texte(std::string_view s) {
    const std::size_t k = std::min(s.size(), sizeof buf_ - n_);
    s.copy(buf_ + n_, k);
    n_ += k;
    return *this;
  }
  LigneJournal& car(char c) { return texte(std::string_view(&c, 1)); }
  LigneJournal& entier(unsigned n) {
    const auto r = std::to_chars(buf_ + n_, buf_ + sizeof buf_, n);
    if (r.ec == std::errc()) n_ = static_cast<std::size_t>(r.ptr - buf_);
    return *this;
  }
  // The 16-character key of cell (I, J), as numinumj_Keyij writes it.
  LigneJournal& cle(std::uint32_t i, std::uint32_t j);
  // printf's "%g" of x.
  LigneJournal& reel(double x);
  std::string_view vue() const { return {buf_, n_}; }

 private:
  char buf_[112];
  std::size_t n_ = 0;
};

// Lines for the log file, gathered while a search or a walk runs (one per
// cell or per link) and written in pieces: the text written is the one that
// one writeLog call per line would write. Lines that writeLog would also
// show on the screen (`ecran`) are written at once, one by one, when
// -verbose is on.
class JournalDiffere {
 public:
  enum class Ecran : std::uint8_t { jamais, selonVerbose };
  explicit JournalDiffere(EtatFondation& g, Ecran ecran = Ecran::jamais) : g_(g), ecran_(ecran) {}
  // Writes what is left; a log that has gone away loses these lines only.
  ~JournalDiffere();
  JournalDiffere(const JournalDiffere&) = delete;
  JournalDiffere& operator=(const JournalDiffere&) = delete;

  // A line of its own (no line end in it).
  void ligne(std::string_view a, std::string_view b = {});
  void ligne(const LigneJournal& l) {
    tampon_ += l.vue();
    tampon_ += '\n';
    if (tampon_.size() >= kTaille) vider();
  }

  // Writes the pending lines to the log file; done before anything else
  // writes to the log, so that the log keeps the order of events.
  void vider();

 private:
  static constexpr std::size_t kTaille = 1 << 16;
  EtatFondation& g_;
  Ecran ecran_;
  std::string tampon_;  // lines for the log file, each ended by '\n'
};

// The core of a best-path search, shared by RechercheFixe and
// RechercheVariable: what it takes of the run once (the parameters, the
// band parameters, the segment lengths), the band of the current interval,
// the engine state it completes cells into, and its log lines.
class CoeurRecherche {
 public:
  CoeurRecherche(EtatFondation& g, const ParametresAlignement& p, EtatAlignement& etat, LongueursSegments longueurs);

  // The interval of `debut`, `fin` and `decalageancrage2`; nullopt when one
  // of them is missing.
  std::optional<Intervalle> intervalleCourant() const;

  const BandeDiagonale& bande(const Intervalle& iv, std::uint32_t i, std::uint32_t j) {
    return bande_.pour(iv, i, j, etat_.chemin);
  }

  // The rules that settle cell (I, J) before any predecessor is asked, in
  // the order of both searches: the start offsets and floors with the
  // anchors kept whole, the memo, the band, the first cell (1, 1). True with the result in `out`; false when the cell
  // is for the search's own rules.
  bool regle(const Intervalle& iv, const BandeDiagonale& bande, std::uint32_t i, std::uint32_t j,
             ResultatCellule& out) const {
    // The band and offset rules are tests without effect: the cheap offset
    // goes first, and a cell this interval stored has passed the band.
    if (static_cast<std::int64_t>(i) < static_cast<std::int64_t>(iv.i0) - iv.decalage ||
        static_cast<std::int64_t>(j) < static_cast<std::int64_t>(iv.j0) - iv.decalage ||
        i < iv.bornes.plancher1 || j < iv.bornes.plancher2 ||
        (iv.bornes.lieDebut && separe(iv.i0, iv.j0, i, j)) ||
        (iv.bornes.liePlancher && separe(iv.bornes.plancher1, iv.bornes.plancher2, i, j))) {
      out = kCelluleImpossible;
      return true;
    }
    const TableChemin::Trouve trouve = etat_.chemin.lire(i, j, bande_.marque(), out);
    if (trouve == TableChemin::Trouve::marque) return true;
    if (!bande.contient(i, j)) {
      out = kCelluleImpossible;
      return true;
    }
    if (trouve == TableChemin::Trouve::present) return true;
    if (i == 1 && j == 1) {
      out = {1, 1, 0.0};
      return true;
    }
    return false;
  }

  // Stores the result of a cell the search completed, with the mark of the
  // current interval.
  void stocker(std::uint32_t i, std::uint32_t j, const ResultatCellule& r) {
    etat_.chemin.stocker(i, j, r, bande_.marque());
  }

  // The imposed step from cell (I, J) to (I + 1, J + 1) over segments I and
  // J (a kept link of the run): the start cell, nullopt when it has no
  // possible path. Cell (1, 1) is never stored: every path reaches it at no
  // cost.
  std::optional<ResultatCellule> departImpose(std::uint32_t i, std::uint32_t j) const;
  // Stores cell (I + 1, J + 1) as the 1-1 step from a start of cost `depart`
  // whose own cost is `d`: what a 1-1 step costs, or nothing added when that
  // could not be computed. Replaces whatever the cell held.
  ResultatCellule imposer(std::uint32_t i, std::uint32_t j, std::uint8_t b2, double depart,
                          std::optional<double> d);

  EtatFondation& g() const { return g_; }
  EtatAlignement& etat() const { return etat_; }
  const ParametresCout& cout() const { return cout_; }
  const LongueursSegments& longueurs() const { return longueurs_; }
  JournalDiffere& journal() { return journal_; }

 private:
  EtatFondation& g_;
  EtatAlignement& etat_;
  ParametresCout cout_;
  BandeIntervalle bande_;
  LongueursSegments longueurs_;
  JournalDiffere journal_;
};

}  // namespace brivel
