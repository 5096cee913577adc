#include "driver/ecritures.h"

#include "align/alignement.h"
#include "config/session.h"
#include "corresp/paramcorr.h"
#include "driver/operations.h"
#include "driver/sources.h"
#include "export/sorties.h"
#include "foundation/log.h"
#include "foundation/platform.h"
#include "readers/lecturedocument.h"

namespace brivel {

namespace {

// The exports of the run: one per pair of files, or the one named.
std::vector<std::string> exportsDuRun(const Reglages& r) {
  if (!r.exportsParPaire.empty()) return r.exportsParPaire;
  return {r.exportFile};
}

bool apprend(const Reglages& r) { return r.learn == "yes" || !r.learnCorpus.empty(); }

// The two files of the correspondence store of -corresp_file (one named by
// the alignment parameters is known only once they are read).
std::vector<std::string> fichiersCorrespondances(const Reglages& r) {
  if (r.correspFile.empty()) return {};
  return {r.correspFile, nomFichierCooc(r.correspFile)};
}

}  // namespace

std::vector<FichierDuRun> fichiersLus(const Reglages& r) {
  std::vector<FichierDuRun> lus;
  for (const auto& [motif, format] : {std::pair{&r.file1, &r.format1}, std::pair{&r.file2, &r.format2}})
    for (const platform::FoundFile& f : platform::findFiles(*motif)) {
      lus.push_back({f.path, "the input file"});
      // A saved segment store given as a text is read with its token store.
      if (*format == "dat") lus.push_back({nomTokenDeSegment(f.path), "the input file"});
    }
  if (!r.anchorPointsFile.empty()) lus.push_back({r.anchorPointsFile, "the anchor file"});
  if (!r.referenceFile.empty()) lus.push_back({r.referenceFile, "the reference alignment"});
  if (!r.learnCorpus.empty()) lus.push_back({r.learnCorpus, "the corpus of line pairs"});
  // Read for its weights unless the run learns, which rewrites it.
  if (!apprend(r))
    for (const std::string& f : fichiersCorrespondances(r)) lus.push_back({f, "the correspondence store"});
  lus.push_back({r.paramFile, "the parameter store"});
  lus.push_back({std::string(fichierDefault), "the defaults store"});
  lus.push_back({std::string(kLogFileName), "the log"});
  return lus;
}

std::vector<FichierDuRun> fichiersEcrits(const Reglages& r, const std::string& suffixe1, const std::string& suffixe2) {
  std::vector<FichierDuRun> ecrits = fichiersDesOperations(r, suffixe1, suffixe2);
  // Exported per document, the alignment has no other export.
  for (const std::string& e : r.exportParDocument ? std::vector<std::string>{} : exportsDuRun(r)) {
    ecrits.push_back({e, "the export file"});
    if (r.exportFormat == "txt12") {
      const auto [c1, c2] = fichiersCotesTxt12(e, suffixe1, suffixe2);
      ecrits.push_back({c1, "the side file"});
      ecrits.push_back({c2, "the side file"});
    }
  }
  for (const std::string* f : {&r.file1, &r.file2})
    for (std::string_view genre : {".tok", ".seg"})
      if (std::optional<std::string> copie =
              nomCopieDat(r.saveDat, platform::folderPart(*f), platform::namePart(*f), genre))
        ecrits.push_back({*copie, "the saved store"});
  // Appended to, which spoils a text or an export just as well.
  if (!r.aprioriCount.empty()) ecrits.push_back({r.aprioriCount, "the a-priori count file"});
  if (apprend(r))
    for (const std::string& f : fichiersCorrespondances(r)) ecrits.push_back({f, "the correspondence store"});
  return ecrits;
}

std::optional<std::string> refusEcritures(const Reglages& r, const std::string& suffixe1,
                                          const std::string& suffixe2) {
  const std::vector<FichierDuRun> ecrits = fichiersEcrits(r, suffixe1, suffixe2);
  for (const FichierDuRun& lu : fichiersLus(r))
    for (const FichierDuRun& e : ecrits)
      if (platform::sameFile(e.nom, lu.nom))
        return e.role + " " + e.nom + " would overwrite " + lu.role + " " + lu.nom;
  // The files the run writes for itself are no place for the user's either.
  std::vector<FichierDuRun> tous = ecrits;
  tous.push_back({std::string(nomResultats), "the results report"});
  for (std::size_t i = 0; i < ecrits.size(); ++i)
    for (std::size_t j = i + 1; j < tous.size(); ++j)
      if (platform::sameFile(ecrits[i].nom, tous[j].nom))
        return ecrits[i].role + " " + ecrits[i].nom + " and " + tous[j].role + " " + tous[j].nom +
               " would be one file";
  return std::nullopt;
}

}  // namespace brivel
