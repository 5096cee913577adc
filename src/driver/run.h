#pragma once

// One run of brivel: the state of every subsystem it goes through, composed
// here at the top. The foundation's state and the alignment parameters are
// its bases, so that a run is given as such to a helper that takes only one
// of them; every other subsystem's state is a member, declared in that
// subsystem's own header. A step takes the run; the functions below it take
// the parts they read or write. Each run (and each test of the pipeline)
// builds one Run and passes it by reference; nothing of it outlives the run.

#include <memory>
#include <optional>

#include "anchors/ancrages.h"
#include "config/parametres.h"
#include "corresp/etat_corresp.h"
#include "document/texte.h"
#include "export/etat_export.h"
#include "foundation/etat.h"
#include "foundation/listtypes.h"
#include "lexicon/regex.h"
#include "readers/lectureparallele.h"

namespace brivel {

struct Run : EtatFondation, ParametresAlignement {
  Run() = default;
  Run(const Run&) = delete;
  Run& operator=(const Run&) = delete;

  // Text 1 and text 2.
  Textes textes = nouveauxTextes();
  // The language codes that file names may carry, once read.
  std::optional<listechaine> listelangues;
  EtatAncrage ancrage;
  EtatCorresp corresp;
  EtatExport exportation;
  // The token-pattern automata, which the session reset empties.
  EtatLexique lexique;
  // Text 2 while it is read beside text 1, until its step takes it.
  std::unique_ptr<LectureParallele> lectureTexte2;
};

}  // namespace brivel
