#pragma once

// The steps of a run from the two input names to the export, and the
// alignment pipeline, which runs them up to the alignment store
// prefix + "_Alignement.dat".
//
// Each step succeeds or fails with its own log lines and takes the settings
// whole. In order:
//   preparation          the settings as session values, the language list,
//                        each text's suffix and input files, the statistics
//                        store, leftover work stores removed
//   lecture texte 1/2    a text read into its token and segment stores
//   ouverture des stores the copies kept beside the inputs (-save_dat), both
//                        texts' stores opened with the alignment parameters
//   ancrages             the anchor store, extracted or from the anchor file
//   table normale        the normal-distribution table of the step cost
//   alignement           the engine, which writes the alignment store
//   export               the export of the alignment, one per pair of files
//                        when the names pair several
// A stage to come takes its place by name: a cognate pre-alignment after
// "ancrages", a bitext loader in the place of the two readings, an
// evaluation or further exports after "export".

#include <string_view>

#include "driver/etapes.h"
#include "driver/options.h"
#include "driver/run.h"

namespace brivel {

inline constexpr std::string_view kEtapePreparation = "preparation";
inline constexpr std::string_view kEtapeLectureTexte1 = "lecture texte 1";
inline constexpr std::string_view kEtapeLectureTexte2 = "lecture texte 2";
inline constexpr std::string_view kEtapeOuvertureStores = "ouverture des stores";
inline constexpr std::string_view kEtapeAncrages = "ancrages";
inline constexpr std::string_view kEtapeTableNormale = "table normale";
inline constexpr std::string_view kEtapeAlignement = "alignement";
inline constexpr std::string_view kEtapeExport = "export";

// The groups whose durations the log gives (BRIVEL_TIMINGS).
inline constexpr std::string_view kGroupeLecture = "lecture";
inline constexpr std::string_view kGroupeAncrage = "ancrage";
inline constexpr std::string_view kGroupeAlignement = "alignement";
inline constexpr std::string_view kGroupeExport = "export";

// The steps of the alignment pipeline, "preparation" to "alignement".
[[nodiscard]] Etapes etapesAlignement();
// The steps of a run from the command line: those of the pipeline, then
// "export". A run that exported has closed the alignment and session stores
// and told the user which files it wrote.
[[nodiscard]] Etapes etapesDuRun();

// Runs the steps of the alignment pipeline; the first that fails ends it.
// Store and platform errors that no step turns into a failure are thrown.
[[nodiscard]] IssuePipeline alignerDirectement(Run& run, const Reglages& r);

// The step "export" alone: opens the alignment store prefix +
// "_Alignement.dat", takes its first and last links and exports them (or the
// export of each pair); fails unless every export file was written.
[[nodiscard]] IssuePipeline exporter(Run& run, const Reglages& r);

}  // namespace brivel
