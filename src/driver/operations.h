#pragma once

// The operations a run takes on at the user's request, beside reading,
// aligning and exporting: each is one or more steps put in their place
// among the steps of the run (driver/pipeline.h) when its option is given.
//   lecture de la memoire   in the place of the two readings, when FILE1 is
//                a translation memory: both texts and their links loaded from
//                it, which stand for the anchors and the alignment (those
//                steps are left out)
//   export par document   in the place of "export" with
//                -export_per_document yes: one alignment per document of
//                text 1
//   documents    after the export, with -export_documents: the segmented
//                texts beside the export (per document when the alignment
//                is exported per document or per pair)
//   liens des mots   after the exports, with -export_links: the word
//                correspondences that the learning found in the run's
//                alignment, as a cesAlign file of token links
//   evaluation   after "export": the run's alignment scored against the
//                reference of -reference_file, in precision and recall
//   lexique      after the export, with -lexicon yes: the bilingual lexicon
//                of the correspondences the learning extracted, as a frame
//                page NAME.LANG1-LANG2.lexicon.html beside the export (with
//                its _lex.html and _bitext.html pages)
//   cognats      after "ancrages": the a-priori anchor count appended to the
//                file of -apriori_count, then with -cognate_prealign yes the
//                cognate-density pre-alignment, which may replace the
//                anchor store

#include <string>
#include <string_view>

#include <utility>
#include <vector>

#include "driver/ecritures.h"
#include "driver/etapes.h"
#include "driver/options.h"
#include "driver/run.h"
#include "driver/sources.h"
#include "eval/eval.h"

namespace brivel {

inline constexpr std::string_view kEtapeLectureMemoire = "lecture de la memoire";
inline constexpr std::string_view kEtapeExportParDocument = "export par document";
inline constexpr std::string_view kEtapeDocuments = "documents";
inline constexpr std::string_view kEtapeLiensDesMots = "liens des mots";
inline constexpr std::string_view kEtapeEvaluation = "evaluation";
inline constexpr std::string_view kEtapeCognats = "cognats";
inline constexpr std::string_view kEtapeLexique = "lexique";
inline constexpr std::string_view kGroupeEvaluation = "evaluation";

// The steps of the run with those its options ask for.
[[nodiscard]] Etapes etapesDemandees(Etapes etapes, const Reglages& r);

// The suffixes of the two texts: those of their names (suffixesDesTextes),
// or for a translation memory the two languages FILE2 names.
SuffixesTextes suffixesDuRun(const Run& g, const Reglages& r);

// The step "lecture de la memoire": the memories of FILE1 loaded as an
// aligned bitext into both texts' stores and the alignment store, under the
// run prefix. Fails when they give no text in one of the two languages.
[[nodiscard]] IssuePipeline chargerMemoire(Run& g, const Reglages& r);

// The step "evaluation": imports the cesAlign reference under the run
// prefix ("_Reference.dat"; an alignment store given as "dat" is read as it
// is) and scores the run's alignment store against it; the result goes to
// the screen in one line and to the log. Fails, with one line on standard
// error, when the reference gives no link of these texts or names segments
// they do not have.
[[nodiscard]] IssuePipeline evaluer(Run& g, const Reglages& r);

// The step "cognats". The count fails the step when it cannot be made; the
// pre-alignment goes through whether its anchor store is kept or put back.
// The anchors of an anchor store given whole (-anchor_points_format dat) are
// all the user's, and all stay.
[[nodiscard]] IssuePipeline prealignerParCognats(Run& g, const Reglages& r);

// The folder of the exports: that of the export file (or of the first
// pair's export).
std::string dossierExports(const Reglages& r);
// The alignment of each document of text 1 with -export_per_document yes,
// in the order of the files: in the folder of the exports, the document's
// name with .LANG1 made .LANG1-LANG2, the format's first three letters as
// its extension (roman.en.txt gives roman.en-fr.ces for cesalign).
std::vector<std::string> exportsParDocument(const Reglages& r);
// The segmented documents of text 1 and text 2 with -export_documents: the
// export's name less its extension, the text's suffix and the format
// (l.en-fr.cesalign gives l.en-fr.en.txs and l.en-fr.fr.txs), for the whole
// texts, or for each document when the alignment is exported per document
// or per pair.
std::vector<std::pair<std::string, std::string>> documentsSegmentes(const Reglages& r, const std::string& suffixe1,
                                                                    const std::string& suffixe2);
// The files that these operations write, for the checks of the set-up.
std::vector<FichierDuRun> fichiersDesOperations(const Reglages& r, const std::string& suffixe1,
                                                const std::string& suffixe2);

// The frame page of the lexicon: the export's name less its extension, then
// ".lexicon.html" (for several pairs, after the first pair's export); and
// the three pages it writes.
std::string fichierLexique(const Reglages& r);
std::vector<std::string> pagesLexique(const Reglages& r);
// The step "lexique". Fails when the lexicon could not be written.
[[nodiscard]] IssuePipeline construireLexique(Run& g, const Reglages& r);

// The step "export par document". Fails unless every document has its file.
[[nodiscard]] IssuePipeline exporterParDocument(Run& g, const Reglages& r);
// The step "documents". Fails unless every segmented document was written.
[[nodiscard]] IssuePipeline exporterDocuments(Run& g, const Reglages& r);
// The step "liens des mots": the correspondence store that the learning
// extracted under the run prefix ("_corresp.dat"), one link per
// correspondence in the order of the alignment, written to the file of
// -export_links in the export's encoding. Fails when the learning left no
// correspondence or the file was not written.
[[nodiscard]] IssuePipeline exporterLiensDesMots(Run& g, const Reglages& r);

// brivel -merge OUTPUT_FOLDER FILE...: the cesAlign alignments FILE..., each
// named NAME.LANG1-LANG2.EXT, merged by transitive closure into one cesAlign
// file per language pair, OUTPUT_FOLDER/NAME.LANG1-LANG2.ces (NAME that of
// the first file): the pairs of the files in their order, then every other
// pair of their languages (en-fr and fr-de give en-de too). The command line
// is refused (exit 2, one line, nothing written) when it names no folder
// or fewer than two files, a file is missing or its name gives no pair, or
// a merged file would be one of the inputs. Gives the exit status.
inline constexpr std::string_view kCommandeFusion = "-merge";
int executerFusion(Run& g, const std::vector<std::string>& tokens);

// brivel -import_wordlist FILE [STORE]: the word list FILE, lines SOURCE TAB
// TARGET, into the word-pair lexicon store STORE (by default FILE with its
// last extension made ".dat"), which it replaces; a FILE named *.dat is a
// store already and is copied over STORE as it is. The command line is
// refused (exit 2, one line, nothing written) without FILE, with more than
// FILE and STORE, when FILE is not found, or when STORE is no file name,
// lies in a folder that does not exist, or is FILE, brivel.log or
// default.dat. Gives exit 0 once STORE holds the whole list; exit 1 when
// FILE cannot be read (no store is written) or when a line that is not a
// pair stopped the import (STORE then holds the pairs before it).
inline constexpr std::string_view kCommandeImportLexique = "-import_wordlist";
int executerImportLexique(Run& g, const std::vector<std::string>& tokens);

// The line of the screen for the evaluation against `reference`.
std::string ligneEvaluation(std::string_view reference, const Evaluation& e);

}  // namespace brivel
