/*
 * Finds the files that match two name patterns and pairs them, normally by the name left once two
 * extensions are removed. Pairing works on bare file names; the folder of each pattern is put back
 * afterwards, on the pairs and on the names left alone. The shorter entry points return the same
 * pairs without the leftovers.
 */
#include "driver/fichiers.h"

#include "driver/options.h"
#include "foundation/platform.h"

namespace brivel {

namespace {

std::string_view sansExtension(std::string_view nom) {
  std::optional<std::string> ext = extensionDe(nom);
  if (!ext) return nom;
  // The extra 1 is the dot: "bovary.en.txt" has 13 characters, less 3 and 1 leaves "bovary.en".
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
  // `pris` must be as long as noms2, since both are read with the same index.
  const std::string p = prefixe(nom);
  for (std::size_t i = 0; i < noms2.size(); ++i)
    if (!pris[i] && prefixe(noms2[i]) == p) return i;
  return std::nullopt;
}

Appariement apparierParPrefixe(const listechaine& noms1, const listechaine& noms2) {
  Appariement a;
  std::vector<bool> pris(noms2.size(), false);
  for (const std::string& nom : noms1) {
    std::optional<std::size_t> i = trouvecorresp(nom, noms2, pris);
    if (!i) {
      a.seuls1.push_back(nom);
      continue;
    }
    // Marking the partner keeps it from a second match: a.en.txt and a.fr.txt against a.de.txt
    // alone give one pair, and a.fr.txt goes to seuls1.
    pris[*i] = true;
    a.paires.texte1.push_back(nom);
    a.paires.texte2.push_back(noms2[*i]);
  }
  for (std::size_t i = 0; i < noms2.size(); ++i)
    if (!pris[i]) a.seuls2.push_back(noms2[i]);
  return a;
}

Appariement apparier(const listechaine& noms1, const listechaine& noms2) {
  // x.txt and y.txt pair here although their prefixes differ; one name against two goes by prefix.
  if (noms1.size() == 1 && noms2.size() == 1) return {{noms1, noms2}, {}, {}};
  return apparierParPrefixe(noms1, noms2);
}

ListesFichiers selectfiles2(const listechaine& noms1, const listechaine& noms2) {
  return apparierParPrefixe(noms1, noms2).paires;
}

ListesFichiers selectfiles(const listechaine& noms1, const listechaine& noms2) { return apparier(noms1, noms2).paires; }

listechaine concatpath(std::string_view dossier, const listechaine& noms) {
  listechaine complets;
  complets.reserve(noms.size());
  for (const std::string& n : noms) complets.push_back(std::string(dossier) + n);
  return complets;
}

Appariement apparierFichiers(std::string_view motif1, std::string_view motif2) {
  // The folders are added after the pairing, because prefixes that held them would differ whenever
  // the two texts lie in different folders.
  Appariement a = apparier(nomsDe(motif1), nomsDe(motif2));
  const std::string d1 = platform::folderPart(motif1);
  const std::string d2 = platform::folderPart(motif2);
  a.paires.texte1 = concatpath(d1, a.paires.texte1);
  a.paires.texte2 = concatpath(d2, a.paires.texte2);
  a.seuls1 = concatpath(d1, a.seuls1);
  a.seuls2 = concatpath(d2, a.seuls2);
  return a;
}

ListesFichiers calcListesFichiers(std::string_view motif1, std::string_view motif2) {
  return apparierFichiers(motif1, motif2).paires;
}

}  // namespace brivel
