#include "driver/fichiers.h"

#include "driver/options.h"
#include "foundation/platform.h"

namespace brivel {

namespace {

std::string_view sansExtension(std::string_view nom) {
  std::optional<std::string> ext = extensionDe(nom);
  if (!ext) return nom;
  return nom.substr(0, nom.size() - ext->size() - 1);
}

listechaine nomsDe(std::string_view motif) {
  listechaine noms;
  // findFiles lists by name, so that the pairing does not depend on the
  // order in which the file system happens to keep its entries.
  for (const platform::FoundFile& f : platform::findFiles(motif)) noms.push_back(f.name);
  return noms;
}

}  // namespace

std::string prefixe(std::string_view nom) { return std::string(sansExtension(sansExtension(nom))); }

std::optional<std::size_t> trouvecorresp(std::string_view nom, const listechaine& noms2,
                                         const std::vector<bool>& pris) {
  const std::string p = prefixe(nom);
  for (std::size_t i = 0; i < noms2.size(); ++i)
    if (!pris[i] && prefixe(noms2[i]) == p) return i;
  return std::nullopt;
}

ListesFichiers selectfiles2(const listechaine& noms1, const listechaine& noms2) {
  ListesFichiers l;
  std::vector<bool> pris(noms2.size(), false);
  for (const std::string& nom : noms1) {
    std::optional<std::size_t> i = trouvecorresp(nom, noms2, pris);
    if (!i) continue;
    pris[*i] = true;
    l.texte1.push_back(nom);
    l.texte2.push_back(noms2[*i]);
  }
  return l;
}

ListesFichiers selectfiles(const listechaine& noms1, const listechaine& noms2) {
  if (noms1.size() == 1 && noms2.size() == 1) return {noms1, noms2};
  return selectfiles2(noms1, noms2);
}

listechaine concatpath(std::string_view dossier, const listechaine& noms) {
  listechaine complets;
  complets.reserve(noms.size());
  for (const std::string& n : noms) complets.push_back(std::string(dossier) + n);
  return complets;
}

ListesFichiers calcListesFichiers(std::string_view motif1, std::string_view motif2) {
  ListesFichiers l = selectfiles(nomsDe(motif1), nomsDe(motif2));
  l.texte1 = concatpath(platform::folderPart(motif1), l.texte1);
  l.texte2 = concatpath(platform::folderPart(motif2), l.texte2);
  return l;
}

}  // namespace brivel
