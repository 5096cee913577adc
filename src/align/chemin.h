#pragma once

// The best-path table shared by the fixed-step and the variable-step
// searches and by their backtraces: the memo of completed cells, held in
// memory while a run aligns and written as the record store "_Chemin.dat";
// the least-cost choice among candidate steps; the running sample of step
// costs; the segment numbers a step covers.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "align/distance.h"
#include "config/parametres.h"
#include "document/texte.h"
#include "foundation/cellal.h"
#include "foundation/etat.h"
#include "foundation/store.h"
#include "foundation/token.h"

namespace brivel {

inline constexpr std::string_view nomChemin = "_Chemin.dat";
inline constexpr std::string_view selChemin = "dbchemin";
inline constexpr std::string_view indexChemin = "index";
inline constexpr int kLongueurCleChemin = 16;
inline constexpr int kTailleNoeudChemin = 4;

// A cell of the best-path table, che(B1, B2, Dist): in the fixed-step search
// the type of the step into the cell and the type of the step before it, in
// the variable-step search the sizes of the step on each text; Dist the
// cumulated cost (kImpossible when no path reaches the cell).
struct cellchemin {
  std::uint8_t b1 = 1;
  std::uint8_t b2 = 1;
  double dist = kImpossible;
  friend bool operator==(const cellchemin&, const cellchemin&) = default;
};

// The result of a cell that no path reaches.
inline constexpr cellchemin kCelluleImpossible{1, 1, kImpossible};

}  // namespace brivel

template <>
struct brivel::store::RecordCodec<brivel::cellchemin> {
  static constexpr std::string_view name = "che";
  static void write(TermWriter& w, const brivel::cellchemin& c) {
    w.beginCompound(name, 3);
    w.u8(c.b1);
    w.u8(c.b2);
    w.real(c.dist);
  }
  static brivel::cellchemin read(TermReader& r) {
    r.beginCompound(name, 3);
    brivel::cellchemin c;
    c.b1 = r.u8();
    c.b2 = r.u8();
    c.dist = r.real();
    return c;
  }
};

namespace brivel {

// ---------------------------------------------------------------------------
// The memo. Cells are addressed by their numbers, never by a text key: one
// row per I, each a dense run of slots over the J the searches reached in it
// (a band round the diagonal), so a lookup is two bounds checks and a load.
// Records keep the order in which cells were completed, which is the order of
// the store's chain.
class TableChemin {
 public:
  TableChemin() = default;

  // The cell (I, J), when it is stored. A cell stored twice reads as its
  // first record, as a search of the store's index would.
  std::optional<cellchemin> trouver(std::uint32_t i, std::uint32_t j) const {
    cellchemin c;
    if (!lire(i, j, c)) return std::nullopt;
    return c;
  }
  bool lire(std::uint32_t i, std::uint32_t j, cellchemin& out) const {
    if (i >= lignes_.size()) return false;
    const Ligne& l = lignes_[i];
    if (j < l.base) return false;
    const std::size_t k = j - l.base;
    if (k >= l.cases.size() || l.cases[k].ordre == 0) return false;
    const Case& c = l.cases[k];
    out = {c.b1, c.b2, c.dist};
    return true;
  }
  bool contient(std::uint32_t i, std::uint32_t j) const {
    cellchemin c;
    return lire(i, j, c);
  }

  // Appends the record of cell (I, J).
  void stocker(std::uint32_t i, std::uint32_t j, const cellchemin& c) { stocker(i, j, c, 0); }
  // Gives cell (I, J) a new content: its record, when it has one, is changed
  // in place (and loses its search mark); otherwise a record is appended.
  void remplacer(std::uint32_t i, std::uint32_t j, const cellchemin& c);

  // For a search: a cell stored with the mark of the interval being searched
  // has passed that interval's band and offset rules, which a second look at
  // it need not test again. A new interval takes a new mark; marks are
  // forgotten (set to 0, no mark) before they come round again. One search
  // at a time works on a table.
  std::uint16_t nouvelleMarque();
  void stocker(std::uint32_t i, std::uint32_t j, const cellchemin& c, std::uint16_t marque);
  enum class Trouve : std::uint8_t { absent, present, marque };
  Trouve lire(std::uint32_t i, std::uint32_t j, std::uint16_t marque, cellchemin& out) const {
    if (i >= lignes_.size()) return Trouve::absent;
    const Ligne& l = lignes_[i];
    if (j < l.base) return Trouve::absent;
    const std::size_t k = j - l.base;
    if (k >= l.cases.size() || l.cases[k].ordre == 0) return Trouve::absent;
    const Case& c = l.cases[k];
    out = {c.b1, c.b2, c.dist};
    return c.marque == marque && marque != 0 ? Trouve::marque : Trouve::present;
  }

  // Number of records (a cell stored twice counts twice).
  std::size_t taille() const { return nbEnregistrements_; }
  bool vide() const { return nbEnregistrements_ == 0; }
  // The stored cell with the greatest I, and among those the greatest J (the
  // last key of the store's index).
  std::optional<std::pair<std::uint32_t, std::uint32_t>> dernier() const;
  void vider();

  // Every record in the order it was stored: f(I, J, cell).
  template <class F>
  void parcourir(F&& f) const {
    for (const auto& [i, j, c] : enOrdre()) f(i, j, c);
  }

  // Writes the table in the format of "_Chemin.dat" into an empty store: one
  // che record per stored cell at the end of chain "", in the order stored,
  // and its reference under the cell's 16-character key in the index
  // "index" (key length 16, node size 4), created when missing.
  void ecrire(store::Store& s) const;
  // Writes the same straight into the store file `nom` (closed cleanly),
  // without a store in memory: a wide search leaves millions of cells.
  void ecrireFichier(store::StoreSystem& stores, const std::string& nom) const;
  // Replaces the table by the content of such a store (the chain "" order
  // and the index "index"). A record without key is skipped; a key that is
  // not two 8-digit numbers throws store::StoreError.
  void charger(store::Store& s);

  // Bytes held by the table, for the measures of the benchmark.
  std::size_t octets() const;

 private:
  // 16 bytes a slot.
  struct Case {
    double dist = kImpossible;
    std::uint32_t ordre = 0;  // 1 + rank among the records; 0 = empty slot
    std::uint8_t b1 = 1;
    std::uint8_t b2 = 1;
    std::uint16_t marque = 0;
  };
  struct Ligne {
    std::uint32_t base = 0;
    std::vector<Case> cases;
  };
  struct Doublon {
    std::uint32_t ordre;
    std::uint32_t i, j;
    cellchemin cellule;
  };
  struct Enregistrement {
    std::uint32_t i, j;
    cellchemin c;
  };
  std::vector<Enregistrement> enOrdre() const;
  Case& place(std::uint32_t i, std::uint32_t j);

  std::vector<Ligne> lignes_;
  std::vector<Doublon> doublons_;
  std::size_t nbEnregistrements_ = 0;
  std::uint16_t marque_ = 0;
};

// "_Chemin.dat" under the run prefix: the table written into a new store
// file (replacing an earlier one) that is then closed; and a table read back
// from that file ("_Chemin.dat" followed by " n'existe pas !" in the log and
// a failure when there is none).
[[nodiscard]] bool ecrireChemin(EtatFondation& g, const TableChemin& table);
[[nodiscard]] bool chargerChemin(EtatFondation& g, TableChemin& table);

// Splits a 16-character cell key into its two numbers.
[[nodiscard]] std::optional<std::pair<std::uint32_t, std::uint32_t>> lireCleChemin(std::string_view cle);

// ---------------------------------------------------------------------------
// Choosing among candidate steps.

// A candidate (A, B, Cost): step type and predecessor's type in the
// fixed-step search, step sizes in the variable-step search.
struct Candidat {
  std::uint8_t a;
  std::uint8_t b;
  double cout;
};

// The earliest candidate of least cost among those that are not impossible:
// a later candidate wins only with a strictly lower cost. None possible (or
// none at all) gives (1, 1, kImpossible).
inline Candidat distancemin(std::span<const Candidat> candidats) {
  // The choice of the rest of the list is made first, and the earlier
  // candidate gives way only to a strictly lower cost: folding from the end
  // gives that result, with NaN costs as with ordinary ones.
  Candidat meilleur{1, 1, kImpossible};
  for (std::size_t k = candidats.size(); k-- > 0;) {
    const Candidat& c = candidats[k];
    if (c.cout == kImpossible) continue;
    if (meilleur.cout < c.cout && meilleur.cout != kImpossible) continue;
    meilleur = c;
  }
  return meilleur;
}

// ---------------------------------------------------------------------------
// The alignment engine's own state between the searches and the backtraces.

// Count and sum of step costs: the 1-1 steps of the cells a search completes
// ("MoyDistNonAl"), or the steps of a backtrace ("MoyDistAl").
struct CompteDist {
  std::uint32_t n = 0;
  double somme = 0.0;
};

// An interval bridged without a search, from its start anchor (I0, J0) to its
// end anchor (I, J): too long to search, or crossed by no possible path. Its
// end cell is a jump (type 0) whose step goes back to (I0, J0).
struct Decrochement {
  std::uint32_t i0 = 0, j0 = 0;
  std::uint32_t i = 0, j = 0;
  friend bool operator==(const Decrochement&, const Decrochement&) = default;
};

// What the anchor walk tells the search of an interval about the anchors
// round it. An extracted anchor says that its two sentences correspond: a
// path may take them in a bead that starts before them (the reach-back), but
// it may not part them, nor reach back behind the anchor before.
struct BornesIntervalle {
  // No path of the interval starts before this cell in either text: where
  // the interval before started (the anchor before, or the end of a kept
  // link).
  std::uint32_t plancher1 = 0, plancher2 = 0;
  // The start anchor's two sentences stay in one link; so do those of the
  // anchor at the floor.
  bool lieDebut = false;
  bool liePlancher = false;
  friend bool operator==(const BornesIntervalle&, const BornesIntervalle&) = default;
};

struct EtatAlignement {
  // The indexes the alignment reads and writes while it runs: "Index" of the
  // normal-distribution table, "index1" of the anchor store, "index1" and
  // "index2" of the alignment store being written.
  store::Index* treerepnormale = nullptr;
  store::Index* treepreal = nullptr;
  store::Index* treeal1 = nullptr;
  store::Index* treeal2 = nullptr;
  // The interval between two anchors being searched: its start, with the
  // status of the anchor there, and its end.
  std::optional<Debut> debut;
  std::optional<Fin> fin;
  // The length-ratio parameters were found unusable and the run was told so
  // once (the defaults 1.18 and 4.0 are used).
  bool avertissementRapportLongueurs = false;
  // The running sample; absent outside a search or a backtrace.
  std::optional<CompteDist> comptedist;
  // How many segments a path may reach back before the current interval's
  // start anchor.
  std::optional<std::uint32_t> decalageancrage2;
  // The floor and the anchors kept whole of the current interval.
  BornesIntervalle bornes;
  // The best-path table while it is in use (the memory form of
  // "_Chemin.dat"); `treechemin` says it is open.
  TableChemin chemin;
  bool treechemin = false;
  // The bridged intervals of the anchor walk, in the order bridged; read by
  // the backtraces.
  std::vector<Decrochement> decrochement;
  // Sentences of text 1 and of text 2 that the backtrace exported on their
  // own because they lie in a bridged interval.
  std::uint32_t nonAlignes1 = 0, nonAlignes2 = 0;
  // The backtrace leaves the alignment store open in memory instead of
  // writing it, for the statistics of the links to add their count and
  // write it once (the alignment writes it on its way out otherwise).
  bool garderAlignement = false;
};

// Adds one step of cost D to `comptedist`; fails when it is absent.
[[nodiscard]] bool majcomptedist(EtatAlignement& etat, double d);

// Sets `decalageancrage2` for an interval whose start anchor has the given
// status: 0 after a "preal" anchor, else D (the parameter DecalageAncrage; a
// negative value counts as 0).
void assertdecalageancrage2(EtatAlignement& etat, std::int32_t d, std::string_view status);

// ---------------------------------------------------------------------------
// Segment numbers of both texts, read once into arrays: the character count
// and the length of every segment by number. A number beyond the arrays
// reads as 0 and 0, like a segment the store does not hold.
class LongueursSegments {
 public:
  struct Segment {
    std::uint32_t nbcar = 0;
    std::uint32_t longueur = 0;
  };
  LongueursSegments() = default;
  LongueursSegments(std::vector<Segment> texte1, std::vector<Segment> texte2)
      : textes_{std::move(texte1), std::move(texte2)} {}

  // texte: 1 or 2.
  Segment segment(int texte, std::uint32_t n) const {
    const auto& v = textes_[texte == 1 ? 0 : 1];
    return n < v.size() ? v[n] : Segment{};
  }
  const std::vector<Segment>& texte(int t) const { return textes_[t == 1 ? 0 : 1]; }

 private:
  std::vector<Segment> textes_[2];
};

// What a step reads of one segment: its character count, its length and
// its tokens (the fourth to sixth fields of its record), all 32-bit.
struct SegmentLu {
  std::uint32_t nbcar = 0;
  std::uint32_t longueur = 0;
  listetoken tokens;
};
// Segment N of the segment store open under `selecteur`, found through its
// number index; 0, 0 and no tokens when the index does not hold N (a number
// beyond the end sentinel) or is absent.
SegmentLu rechercheseg(EtatFondation& g, std::string_view selecteur, store::Index* index, std::uint32_t n);

}  // namespace brivel
