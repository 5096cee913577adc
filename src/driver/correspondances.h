#pragma once

// The lexical correspondences in a command-line run.
//   "poids lexicaux" (before "alignement"), for a variable-step run whose
//   parameters ask for the correspondence weight (TransitionsFixes 0,
//   IndiceLex 2): the parameter store named by -corresp_file or ParamCorr
//   opened with its stop lists and the learnt weights, so that the engine
//   weighs sentence pairs by their correspondences; "fin des poids
//   lexicaux" (after "alignement") closes it unsaved.
//   "apprentissage" (after those, before "export"), with -learn yes or
//   -learn_corpus FILE: the parameter store opened, or created with the
//   shipped stop lists of the two languages, learns from the run's aligned
//   sentence pairs (-learn yes) and from the file of line pairs; then the P0
//   values, the correspondences of the run's alignment into _corresp.dat
//   (which the txt_corr and corresp exports list), and the store saved.

#include <optional>
#include <string>

#include "driver/etapes.h"
#include "driver/options.h"
#include "driver/run.h"

namespace brivel {

inline constexpr std::string_view kEtapePoidsLexicaux = "poids lexicaux";
inline constexpr std::string_view kEtapeFinPoidsLexicaux = "fin des poids lexicaux";
inline constexpr std::string_view kEtapeApprentissage = "apprentissage";

// The correspondence parameter file of the run: -corresp_file, else the
// alignment parameter ParamCorr; none when neither names one.
std::optional<std::string> fichierParamCorr(const Run& run, const Reglages& r);

// Inserts the steps the settings ask for into the steps of a run.
void ajouterEtapesCorrespondances(Etapes& etapes, const Reglages& r);

}  // namespace brivel
