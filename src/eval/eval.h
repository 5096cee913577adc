#pragma once

// Scoring an alignment, or a set of word correspondences, against a reference
// of the same two texts, in precision and recall. Entry points for a front
// end: nothing of a command-line run calls them.
//
// Both compare couples. For an alignment a couple is a text-1 segment and a
// text-2 segment that one link puts together (every segment of one side with
// every segment of the other), weighted by the product of the two segments'
// lengths; for correspondences it is a text-1 token id and a text-2 token id
// of one correspondence, each weighing 1. The reference's couples go into a
// scratch memory store "couple.dat" (selector `dbcouple`, index "index", key
// length 16), which lives only while the evaluation runs; each evaluated
// couple is then looked up there.
//
// Both open the reference under `dbalignementref` and the evaluated store
// under `dbalignementeval`, for reading only (a store flagged as not closed
// cleanly is accepted), and the same file given twice is opened once. They
// set the state entries `treealref`, `treecouple`, `cardaref`, `cardaeval`,
// `cardarefintereval`, `couplescorrects` (and `cumuldecalage` for an
// alignment) and remove them, and close every store they opened, whether
// they end normally or by a store error, which is the one error that escapes
// them.

#include <cstdint>
#include <optional>
#include <string_view>

#include "document/texte.h"
#include "foundation/etat.h"
#include "foundation/store.h"

namespace brivel {

inline constexpr std::string_view kDbAlignementRef = "dbalignementref";
inline constexpr std::string_view kDbAlignementEval = "dbalignementeval";
inline constexpr std::string_view kDbCouple = "dbcouple";
inline constexpr std::string_view kImageCouple = "couple.dat";
inline constexpr std::string_view kIndexCouple = "index";
inline constexpr int kCleCouple = 16;
inline constexpr int kNoeudCouple = 2;

inline constexpr std::string_view kMessageEvaluationVide =
    "L'alignement evalue ou l'alignement de reference est vide.";

// The entries of an evaluation, present only while one runs. The counts are
// 64-bit: a couple's weight is the product of two 32-bit lengths, and a
// book's couples pass 65,535.
struct EtatEval {
  store::Index* treealref = nullptr;   // "index1" of the reference store
  store::Index* treecouple = nullptr;  // "index" of the couple store "couple.dat"
  std::optional<std::uint64_t> cardaref;
  std::optional<std::uint64_t> cardaeval;
  std::optional<std::uint64_t> cardarefintereval;
  std::optional<std::uint64_t> couplescorrects;
  std::optional<std::uint64_t> cumuldecalage;
};

struct Evaluation {
  double precision = 0.0;  // P: weight of the evaluated couples found in the reference / evaluated weight
  double rappel = 0.0;     // R: the same weight / reference weight
  std::uint64_t poidsReference = 0;  // cardaref
  std::uint64_t poidsEvalue = 0;     // cardaeval
  std::uint64_t poidsCommun = 0;     // cardarefintereval
  std::uint64_t corrects = 0;        // couplescorrects: evaluated couples found in the reference
  // cumuldecalage: evaluated couples not in the reference whose text-1
  // segment the reference aligns with some text-2 segment (alignments only).
  std::uint64_t errones = 0;
  std::uint64_t couplesEvalues = 0;  // couples of the evaluated links or correspondences walked
  std::uint64_t couplesReference = 0;  // couples of the reference, less those of its border links
  friend bool operator==(const Evaluation&, const Evaluation&) = default;
};

// Scores the alignment store `evalFile` against the reference alignment store
// `refFile` (file names used as given), both of the layout the alignment
// engine and the alignment import write. Needs both segment stores of the
// texts open with their number index and segment count, and the log open.
//
// The reference's links are walked from "Debut" to the link that is its own
// successor; the evaluated links from "Debut" to "Fin", less an opening link
// [0]-[0] and a closing link [nbseg1+1]-[nbseg2+1]. Each evaluated couple
// that the reference lacks writes to the log file (not echoed)
//   "Alignement correct : [RefSegsI],[RefSegsJ]    vs  Alignement incorrect : i,j"
// with the reference link of i, or "Alignement incorrect : i,j" when the
// reference aligns no link with i. At the end the log file gets
//   "P : P\tR : R\tCorrects : N\tErrones : N"
// or, when either side weighs 0, the message kMessageEvaluationVide goes
// through writeLog and P = R = 0.
//
// Fails, with a log line and no result, when a link of either store names a
// segment that the segment store of its text does not hold: the stores are
// then not of these texts, and figures from a part of them would mislead.
[[nodiscard]] std::optional<Evaluation> evalAlignement(EtatFondation& g, const Textes& textes, EtatEval& etat,
                                                       std::string_view refFile, std::string_view evalFile);

// Scores the correspondence store `evalFile` against the reference
// correspondence store `refFile` (layout of "foundation/cellindco.h"; the
// score of a correspondence plays no part). Couples are compared on their
// two whole ids, however long. The lines go to the console:
//   "Alignement correct : [\"A1\",...],[\"B1\",...]    vs  Alignement incorrect : a,b"
// when a reference correspondence holds a, else "Alignement incorrect : a,b";
// then "P : P\tR : R\tCorrects : N". Either side without couples gives the
// empty message through writeLog and P = R = 0.
Evaluation evalCorresp(EtatFondation& g, EtatEval& etat, std::string_view refFile, std::string_view evalFile);

}  // namespace brivel
