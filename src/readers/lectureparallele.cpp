#include "readers/lectureparallele.h"

#include <optional>
#include <utility>

#include "config/stats.h"
#include "document/stores.h"
#include "foundation/log.h"
#include "foundation/platform.h"
#include "foundation/wrappers.h"
#include "readers/lecturedocument.h"

namespace brivel {

namespace {

constexpr std::string_view kImageStats = "_Stats.lecture";

}  // namespace

LectureParallele::LectureParallele(const EtatFondation& run, std::string suffixe, Lecture lire)
    : etat_(std::make_unique<EtatFondation>()), suffixe_(std::move(suffixe)) {
  EtatFondation& e = *etat_;
  e.session = run.session;
  e.path = run.path;
  if (run.path) e.stores.setWorkPrefix(*run.path);
  e.logModule = run.logModule;
  e.code = run.code;
  e.compte = run.compte;
  e.ouiATout = run.ouiATout;
  e.io.clock = run.io.clock;
  e.io.utcClock = run.io.utcClock;
  // Nothing of this reading reaches the terminal or the log file before it
  // is taken: a log the run has not opened stays unopened here too.
  e.io.captureScreen(&ecran_);
  if (run.io.isOpen(kLogSymbol)) e.io.openCapture(kLogSymbol, &journal_);
  if (!cree(e, kImageStats, selStats, Place::in_ems)) throw store::StoreError("no statistics store for a reading");
  fil_ = std::thread([this, lire = std::move(lire)] {
    try {
      lu_ = lire(*etat_);
    } catch (...) {
      erreur_ = std::current_exception();
    }
  });
}

LectureParallele::~LectureParallele() {
  try {
    if (!fini_) abandonner();
  } catch (...) {
    // A run that is already ending keeps the error it ends with.
  }
  if (fil_.joinable()) fil_.join();
}

void LectureParallele::attendre() {
  if (fil_.joinable()) fil_.join();
}

bool LectureParallele::prendre(EtatFondation& run) {
  attendre();
  fini_ = true;
  // The log file converts line ends as it writes, from what it wrote last:
  // the text captured with bare line ends comes out as the lines would have.
  if (!journal_.empty()) run.io.writer(kLogSymbol).write(journal_);
  if (!ecran_.empty()) {
    run.io.screen().write(ecran_);
    if (run.logModule.verbose) run.io.screen().flush();
  }
  std::string().swap(journal_);
  std::string().swap(ecran_);
  if (erreur_) std::rethrow_exception(erreur_);
  if (lu_) {
    reporterStats(etat_->stores.get(selStats), run.stores.get(selStats), suffixe_);
    run.stores.takeKeptFrom(etat_->stores);
  }
  return lu_;
}

void LectureParallele::abandonner() {
  attendre();
  fini_ = true;
  std::string().swap(journal_);
  std::string().swap(ecran_);
  const std::optional<std::string> prefixe = etat_->path;
  // Stores that a failed reading left open are written as the state goes:
  // before their files are removed.
  etat_.reset();
  if (!prefixe) return;
  for (const std::string& nom : {nomDbToken(suffixe_), nomDbSegment(suffixe_), nomDbStructure(suffixe_)}) {
    const std::string fichier = *prefixe + nom;
    if (platform::fileExists(fichier)) (void)platform::deleteFile(fichier);
  }
}

}  // namespace brivel
