/*
 * Writes one alignment export per pair of input files: the file of text 1 gives a range of
 * segments, and that range gives the first and last link to export. The alignment store has to be
 * open already, since its index is taken before the loop. A pair that fails is noted in the
 * returned list and the loop goes on.
 */
#include "driver/exportpaires.h"

#include <algorithm>

#include "document/stores.h"
#include "export/sorties.h"
#include "foundation/cellal.h"
#include "foundation/log.h"
#include "foundation/platform.h"
#include "foundation/wrappers.h"

namespace brivel {

std::vector<std::string> exporterParPaire(Run& g, const Reglages& r) {
  std::vector<std::string> manquants;
  // The files of text 1 as the segment store recorded them, each with its
  // range of segment numbers.
  std::vector<DocumentTexte> documents;
  if (std::optional<FichiersTexte> f = nomDeFichiers(g, kDbSegment1)) documents = documentsDeTexte(*f);
  store::Index& index = g.stores.get(kDbAlignement).openIndex("index1");
  for (std::size_t k = 0; k < r.exportsParPaire.size() && k < r.paires.texte1.size(); ++k) {
    const std::string& fichier = r.exportsParPaire[k];
    const std::string nom = platform::namePart(r.paires.texte1[k]);
    // Documents are matched by bare file name, so the folder of the paired path is taken off
    // first.
    auto d = std::find_if(documents.begin(), documents.end(), [&](const DocumentTexte& x) { return x.nom == nom; });
    std::optional<std::pair<store::Ref, store::Ref>> refs;
    if (d != documents.end()) refs = findrefsininterval(index, d->premier, d->dernier);
    if (!refs) {
      writeLog(g, "Pas de point trouve pour " + nom + " : " + fichier + " n'est pas ecrit.");
      manquants.push_back(fichier);
      continue;
    }
    // Success is believed only if the file is on disk as well.
    if (!exporterAlignement(g, g.textes, g.exportation, fichier, r.exportFormat, r.exportEncoding, refs->first, refs->second) ||
        !platform::fileExists(fichier))
      manquants.push_back(fichier);
  }
  return manquants;
}

}  // namespace brivel
