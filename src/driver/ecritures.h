#pragma once

// The files a run writes for its user (the exports, their side files, the
// saved stores) and the refusal, before anything is read, of a run that
// would write one of them over a file it reads (its texts, anchor file,
// parameter store, default.dat, brivel.log) or over another file it writes.

#include <optional>
#include <string>
#include <vector>

#include "driver/options.h"
#include "driver/run.h"

namespace brivel {

// A file of a run and what it is to the run, as a user would call it
// ("the export file", "the anchor file"...).
struct FichierDuRun {
  std::string nom;
  std::string role;
};

// The files the run reads: every file its two names match, the token store
// beside a saved segment store given as a text, the anchor file, the
// reference, the corpus of -learn_corpus, the correspondence store of
// -corresp_file when the run does not learn, the parameter store,
// default.dat and brivel.log.
std::vector<FichierDuRun> fichiersLus(const Reglages& r);
// The files the run writes for its user: each export, the two side files
// of a txt12 export, the files of the operations (fichiersDesOperations),
// the -save_dat copies of the two texts (suffixes: the texts' own, as the
// pipeline gives them), the a-priori count file, and the two files of the
// correspondence store of -corresp_file when the run learns.
std::vector<FichierDuRun> fichiersEcrits(const Reglages& r, const std::string& suffixe1, const std::string& suffixe2);

// The line that refuses the run (without "brivel: "), or nothing: the
// first file written that is a file read, or that is another file written
// (results.log and default.dat included).
[[nodiscard]] std::optional<std::string> refusEcritures(const Reglages& r, const std::string& suffixe1,
                                                        const std::string& suffixe2);

}  // namespace brivel
