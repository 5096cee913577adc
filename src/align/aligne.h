#pragma once

// The sentence alignment engine: the least-cost path of alignment steps
// between two anchors, memoised cell by cell in the best-path table.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "align/chemin.h"
#include "align/coeur.h"
#include "align/distance.h"
#include "align/poidslexical.h"
#include "config/parametres.h"
#include "document/texte.h"
#include "foundation/diagonale.h"
#include "foundation/etat.h"

namespace brivel {

// The fixed-step best-path search (steps 1-1, 2-1, 1-2, 0-1, 1-0, 2-2, 3-1,
// 1-3). One object serves a whole anchor walk: it takes the parameters, the
// table values and the segment lengths once, keeps its work stack between
// calls, and completes cells into the table of the engine state, which the
// interval search, the backtrace and the writer of "_Chemin.dat" read.
//
// An anchor walk uses it so: an EtatAlignement whose table holds the origin
// (0, 0) as che(0, 0, 0.0) and whose `comptedist` is (0, 0.0); one
// RechercheFixe, made once "Normale.dat" is open under `treerepnormale` and
// the segment stores of both texts with their number indexes; per interval
// `debut`, `fin` and assertdecalageancrage2(),
// then meilleurchemin() on the cells of the staged search; jump cells go
// straight into the table (TableChemin::stocker); at the end ecrireChemin().
// The backtrace reads the same table (TableChemin::trouver, dernier).
//
// Cells are evaluated in the order of a depth-first search that asks a
// cell's eight predecessors in type order before anything else of the cell;
// the work stack replaces the recursion, so an interval hundreds of segments
// long needs no deep call stack. Records of the table and log lines come in
// that order.
class RechercheFixe {
 public:
  // Takes everything from the run: the parameters and the band parameters,
  // the table "Normale.dat" (under the alignment's `treerepnormale`) and the
  // lengths of every segment of both texts' segment stores.
  RechercheFixe(EtatFondation& g, const Textes& textes, const ParametresAlignement& p, EtatAlignement& etat);
  // The same with segment lengths given by the caller.
  RechercheFixe(EtatFondation& g, const ParametresAlignement& p, EtatAlignement& etat, LongueursSegments longueurs);
  RechercheFixe(const RechercheFixe&) = delete;
  RechercheFixe& operator=(const RechercheFixe&) = delete;

  // `meilleurchemin`(I, J) in the interval of `debut`, `fin` and
  // `decalageancrage2`. Fails when one of them is missing, or when a
  // row-0 or column-0 cell cannot be completed.
  [[nodiscard]] std::optional<ResultatCellule> meilleurchemin(std::uint32_t i, std::uint32_t j);
  // The same in a given interval.
  [[nodiscard]] std::optional<ResultatCellule> meilleurchemin(const Intervalle& iv, std::uint32_t i,
                                                              std::uint32_t j);

  // Stores cell (I + 1, J + 1) as the 1-1 step from cell (I, J) over
  // segments I and J, whatever the band and the other steps: the pair is a
  // link given by the run (a kept one-to-one link of an anchor file). The
  // step costs what a 1-1 step costs; when that cannot be computed it adds
  // nothing. Gives the stored cell, or nullopt when cell (I, J) has no
  // possible path (nothing is stored then).
  [[nodiscard]] std::optional<ResultatCellule> pasImpose(std::uint32_t i, std::uint32_t j);

  // Writes the pending row-0 and column-0 lines to the log file. Done at the
  // end of every call; exposed for callers that write to the log themselves.
  void viderJournal() { coeur_.journal().vider(); }

  const ParametresCout& parametres() const { return coeur_.cout(); }
  const LongueursSegments& longueurs() const { return coeur_.longueurs(); }

 private:
  enum class Sorte : std::uint8_t { generale, ligne0, colonne0 };
  // A cell waiting for its predecessors. Plain data: a frame is pushed for
  // every cell computed, and its results are filled in before being read.
  struct Resultat {
    Resultat() {}
    std::uint8_t b1, b2;
    double dist;
    Resultat& operator=(const ResultatCellule& r) {
      b1 = r.b1;
      b2 = r.b2;
      dist = r.dist;
      return *this;
    }
  };
  struct Cadre {
    Cadre() {}  // left unset: pousser() sets what is read
    std::uint32_t i, j;
    Sorte sorte;
    std::uint8_t suivant;  // predecessors already evaluated
    Resultat pred[8];
  };
  void pousser(std::uint32_t i, std::uint32_t j, Sorte sorte) {
    Cadre& c = pile_.emplace_back();
    c.i = i;
    c.j = j;
    c.sorte = sorte;
    c.suivant = 0;
  }

  // Rules that need no predecessor: true with the result, false when the cell
  // needs a frame (its kind in `sorte`).
  bool immediat(const Intervalle& iv, const BandeDiagonale& bande, std::uint32_t i, std::uint32_t j,
                ResultatCellule& out, Sorte& sorte) const;
  std::optional<ResultatCellule> terminerGenerale(const Cadre& c);
  std::optional<ResultatCellule> terminerBord(const Cadre& c);
  // The cost of a step; nullopt when it cannot be computed.
  std::optional<double> cout(double prev, std::uint64_t len1, std::uint64_t len2, std::uint64_t nbcar1,
                             std::uint64_t nbcar2, int t);
  void journaliserBord(std::uint32_t i, std::uint32_t j, const ResultatCellule& r);

  // The text-1 sides of one, two and three segments before boundary I, with
  // what the length cost computes of them alone; the text-2 sides before J.
  struct Cotes1 {
    std::uint64_t car[3];
    double l[3], cl[3], racine[3];
  };
  struct Cotes2 {
    std::uint64_t car[3];
    double l[3];
  };
  Cotes1 calculerCotes1(std::uint32_t i) const;
  Cotes2 calculerCotes2(std::uint32_t j) const;
  void preparerCotes();
  // Past the arrays every side is made of missing segments: all zeros.
  const Cotes1& cotes1(std::uint32_t i) const { return i < cotes1_.size() ? cotes1_[i] : horsTexte1_; }
  const Cotes2& cotes2(std::uint32_t j) const { return j < cotes2_.size() ? cotes2_[j] : horsTexte2_; }

  CoeurRecherche coeur_;
  std::vector<Cotes1> cotes1_;
  std::vector<Cotes2> cotes2_;
  Cotes1 horsTexte1_{};
  Cotes2 horsTexte2_{};
  std::vector<Cadre> pile_;
};

// The variable-step best-path search (TransitionsFixes 0): steps 0-1, 1-0,
// 1-1, and 1-k and k-1 for as long as the side of k segments stays below
// SeuilRapportMax times the other in characters (k at most 255). The cost of
// a step is its length cost plus its lexical cost under CoeffDistAligne (K2
// and K3), with no transition cost. A completed cell is stored as che(DI, DJ,
// Dist), the sizes of the step that enters it, and logged on a line of its
// own ("KEY : DI-DJ DIST", straight to the log file, never to the screen).
//
// It is used as RechercheFixe is (same table, same marks, same interval
// state), and evaluates cells in the order of the depth-first search that
// asks, for a cell, its three neighbours (I-1, J), (I, J-1), (I-1, J-1), then
// the 1-1 weight, then each 1-k predecessor before its weight, then each k-1
// one; the records, the log lines and the requests for lexical weights come
// in that order. An explicit stack replaces the recursion.
class RechercheVariable {
 public:
  // `poids` gives the lexical weights; it must outlive the search.
  RechercheVariable(EtatFondation& g, const Textes& textes, const ParametresAlignement& p, EtatAlignement& etat,
                    PoidsLexical& poids);
  RechercheVariable(EtatFondation& g, const ParametresAlignement& p, EtatAlignement& etat, PoidsLexical& poids,
                    LongueursSegments longueurs);
  RechercheVariable(const RechercheVariable&) = delete;
  RechercheVariable& operator=(const RechercheVariable&) = delete;

  // `meilleurchemin2`(I, J) in the interval of `debut`, `fin` and
  // `decalageancrage2`; fails only when one of them is missing. An
  // unreachable cell gives (1, 1, kImpossible).
  [[nodiscard]] std::optional<ResultatCellule> meilleurchemin2(std::uint32_t i, std::uint32_t j);
  ResultatCellule meilleurchemin2(const Intervalle& iv, std::uint32_t i, std::uint32_t j);

  // Stores cell (I + 1, J + 1) as the step of sizes (1, 1) from cell (I, J),
  // as RechercheFixe::pasImpose does, its cost with the lexical weight of the
  // pair. Nullopt when cell (I, J) has no possible path (nothing stored).
  [[nodiscard]] std::optional<ResultatCellule> pasImpose(std::uint32_t i, std::uint32_t j);

  // Writes the pending per-cell lines to the log file (done at the end of
  // every call).
  void viderJournal() { coeur_.journal().vider(); }

  // Cells completed by the general rule so far, and whether one of their
  // steps got a lexical weight other than 0.0.
  std::uint64_t cellulesCalculees() const { return cellules_; }
  bool poidsNonNul() const { return poidsNonNul_; }
  const PoidsLexical& poids() const { return poids_; }

 private:
  enum class Phase : std::uint8_t { voisins, etape1k, etapek1 };
  struct Cadre {
    Cadre() {}  // pousser() sets what is read
    std::uint32_t i, j;
    Phase phase;
    std::uint8_t suivant;  // neighbours already evaluated
    std::uint32_t k;       // size of the extension being tried
    std::uint64_t car, lon;  // the growing side of the extension
    double voisin[3];        // Dist of (I-1, J), (I, J-1), (I-1, J-1)
    std::uint32_t debut;     // first candidate of the cell in cands_
    std::uint32_t nb1k;      // how many of them are 1-k candidates
  };
  void pousser(std::uint32_t i, std::uint32_t j);
  // Rules that need no predecessor: true with the result, false when the
  // cell is a general one that needs a frame.
  bool immediat(const Intervalle& iv, const BandeDiagonale& bande, std::uint32_t i, std::uint32_t j,
                ResultatCellule& out) const;
  enum class Suite : std::uint8_t { empiler, fini, echec };
  // Moves a frame on until it needs a predecessor (its cell in pi, pj) or is
  // complete (its result in out); `valeur` is the Dist of the predecessor
  // it waited for, when it waited for one.
  Suite avancer(std::size_t h, const Intervalle& iv, const BandeDiagonale& bande, const double* valeur,
                std::uint32_t& pi, std::uint32_t& pj, ResultatCellule& out);
  bool debutEtapes(Cadre& c);
  Suite terminer(Cadre& c, ResultatCellule& out);
  // incrementDistance2: nullopt when CoeffDistAligne is missing. coteVide:
  // a 0-1 or 1-0 step, whose length cost is distancecotevide's.
  std::optional<double> increment(double prev, std::uint64_t len1, std::uint64_t len2, std::uint64_t car1,
                                  std::uint64_t car2, double lex, bool coteVide = false);
  [[nodiscard]] bool poidsEtape(std::uint32_t i, std::uint32_t j, std::uint32_t di, std::uint32_t dj,
                                std::uint64_t len1, std::uint64_t len2, double& w);
  void journaliser(std::uint32_t i, std::uint32_t j, const ResultatCellule& r);

  CoeurRecherche coeur_;
  PoidsLexical& poids_;
  bool poidsNul_;
  double seuil_ = 0.0;
  std::vector<Cadre> pile_;
  std::vector<Candidat> cands_;
  std::vector<Candidat> ordre_;
  std::uint64_t cellules_ = 0;
  bool poidsNonNul_ = false;
};

// Every segment's character count and length from the segment stores of
// both texts, through their number indexes.
// A text whose store or index is not open gives no segments.
LongueursSegments lireLongueursSegments(EtatFondation& g, const Textes& textes);

}  // namespace brivel

// The anchor walk, the backtrace, the statistics and the report.
#include "align/alignement.h"
