// The export of token links, and of one alignment per input document.

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <optional>

#include "document/stores.h"
#include "export/ecriture.h"
#include "export/sorties.h"
#include "foundation/cellal.h"
#include "foundation/cellindco.h"
#include "foundation/log.h"
#include "foundation/tools.h"
#include "foundation/wrappers.h"

namespace brivel {

namespace {


// Ids are escaped one by one and joined by one blank, with none before the first or after the
// last. An empty list appends nothing.
void ajouteIds(std::string& out, const listechaine& ids) {
  for (std::size_t i = 0; i < ids.size(); ++i) {
    if (i) out += ' ';
    ajouteEchappe(out, ids[i]);
  }
}

// The walk over the correspondences; false when one could not be read or
// written.
bool parcourirCorrespondances(EtatFondation& g, FichierExport& sortie, std::string_view codage, store::Ref premier,
                              store::Ref dernier) {
  const store::Store& s = g.stores.get(kDbAlignement);
  std::string ligne;
  // The walk follows the store's chain from premier. The first failed read or conversion ends it,
  // and the links written before it stay in the file.
  for (std::optional<store::Ref> ref = premier; ref; ref = s.next(*ref)) {
    cellindco c;
    try {
      c = s.read<cellindco>(*ref);
    } catch (const store::StoreError& e) {
      writeLog(g, std::string("Une correspondance n'a pas pu etre lue : ") + e.what() + ". L'export s'arrete.");
      return false;
    }
    ligne = "\t\t<link xtargets=\"";
    ajouteIds(ligne, c.ids1);
    // The separator is written even when one side has no ids, so a link from t1 and t2 to nothing
    // reads "t1 t2 ; ".
    ligne += " ; ";
    ajouteIds(ligne, c.ids2);
    ligne += "\" />\n";
    if (!sortie.ecrireConverti(ligne, codage)) return false;
    // Tested after the write, so dernier itself is exported. If dernier does not come after
    // premier in the chain and is not premier, nothing matches and the walk runs to the chain's
    // end.
    if (*ref == dernier) break;
  }
  return true;
}

// A whole decimal number, nothing before or after it.
bool lireEntier(std::string_view t, std::uint32_t& n) {
  const char* fin = t.data() + t.size();
  // from_chars takes no leading blank or sign for an unsigned type and reports overflow through
  // ec. Comparing p with the end refuses trailing text such as "12a".
  auto [p, ec] = std::from_chars(t.data(), fin, n);
  return ec == std::errc() && p == fin && !t.empty();
}

// base and extension of a name: the extension begins at the last "." of the
// name's last part.
std::pair<std::string, std::string> baseExtension(std::string_view nom) {
  std::size_t debutNom = 0;
  for (std::size_t i = 0; i < nom.size(); ++i)
    if (platform::isSeparator(nom[i])) debutNom = i + 1;
  std::size_t point = nom.rfind('.');
  // A "." inside a directory name does not count: "dir.v2/texte" has no extension, while
  // "dir/texte.txt" gives "dir/texte" and ".txt".
  if (point == std::string_view::npos || point < debutNom) point = nom.size();
  return {std::string(nom.substr(0, point)), std::string(nom.substr(point))};
}

}  // namespace

bool exporterCorrespondances(EtatFondation& g, std::string_view fichier, std::string_view format,
                             std::string_view codage, store::Ref premier, store::Ref dernier) {
  const std::string nom(fichier);
  // The format, the languages and the store are checked before the file is created, so a refusal
  // here leaves a file already bearing that name as it was.
  if (format != "cesalign") {
    writeLog(g, "Les correspondances ne s'exportent qu'au format cesalign (format demande : " +
                    std::string(format) + ").");
    return false;
  }
  const std::string l1 = codeLangue(g, 1), l2 = codeLangue(g, 2);
  if (l1.empty() || l2.empty()) {
    writeLog(g, "Langues des textes inconnues : les correspondances ne sont pas exportees dans " + nom + ".");
    return false;
  }
  if (!g.stores.isOpen(kDbAlignement)) {
    writeLog(g, "Le fichier des correspondances n'est pas ouvert : rien n'est exporte dans " + nom + ".");
    return false;
  }
  bool complet = true;
  // Declared outside the try so that the handler for write errors can still destroy the writer.
  std::optional<FichierExport> sortie;
  try {
    try {
      sortie.emplace(g, nom, HorsCodage::reference);
    } catch (const platform::PlatformError& e) {
      writeLog(g, "Impossible de creer le fichier d'export " + nom + " : " + e.what());
      return false;
    }
    if (!ecrireEnteteAlignement(g, EtatExport{}, *sortie, "cesalign", {l1, l2}, "tok", codage)) {
      writeLog(g, "L'en-tete de " + nom + " n'a pas pu etre ecrit (codage " + std::string(codage) + ").");
      complet = false;
    } else {
      complet = parcourirCorrespondances(g, *sortie, codage, premier, dernier);
    }
    // The closing lines are written even after a failed header or an interrupted walk. The failure
    // travels in complet, which terminer receives and whose result replaces it.
    ecrireFindeFichierAlignement(*sortie, "cesalign");
    complet = sortie->terminer(complet);
  } catch (const platform::PlatformError& e) {
    writeLog(g, "Erreur d'ecriture dans " + nom + " : " + e.what());
    sortie.reset();
    complet = false;
  }
  g.io.selectScreen();
  if (!complet) writeLog(g, "L'export dans " + nom + " est incomplet.");
  return complet;
}

std::optional<FichiersTexte> nomDeFichiers(EtatFondation& g, std::string_view selecteur) {
  if (!g.stores.isOpen(selecteur)) return std::nullopt;
  const store::Store& s = g.stores.get(selecteur);
  const std::optional<store::Ref> nb = s.first(kChaineNbSeg);
  if (!nb) return std::nullopt;
  FichiersTexte f;
  std::uint32_t n = 0;
  try {
    n = s.read<std::uint32_t>(*nb);
  } catch (const store::StoreError&) {
    return std::nullopt;
  }
  listechaine noms;
  // The count goes in first because the lists are built backwards: once reversed it stands last,
  // and premiers holds one entry more than noms. Files starting at 1 and 11 with a count of 25
  // give {1, 11, 25}.
  listeentier premiers{n};
  // From the last file back: a damaged record keeps the files after it.
  for (std::optional<store::Ref> r = s.last(kChaineNomDeFichier); r; r = s.previous(*r)) {
    listechaine rec;
    try {
      rec = s.read<listechaine>(*r);
    } catch (const store::StoreError&) {
      break;
    }
    // Stopping matters here, as skipping the record would let the file before it appear to run on
    // over the segments of the damaged one.
    if (rec.size() != 2) break;
    std::uint32_t premier = 0;
    if (!lireEntier(rec[1], premier)) break;
    noms.push_back(rec[0]);
    premiers.push_back(premier);
  }
  f.noms.assign(noms.rbegin(), noms.rend());
  f.premiers.assign(premiers.rbegin(), premiers.rend());
  return f;
}

std::vector<DocumentTexte> documentsDeTexte(const FichiersTexte& f) {
  std::vector<DocumentTexte> docs;
  for (std::size_t i = 0; i < f.noms.size() && i + 1 < f.premiers.size(); ++i) {
    // With starts 1 and 11 and a count of 25, the first document is 1 to 10 and the second 11 to
    // 25, both ends included.
    const std::uint32_t premier = f.premiers[i];
    // The last file runs to the count; the others to the next file's start.
    const std::uint32_t suivant = i + 2 < f.premiers.size() ? f.premiers[i + 1] : f.premiers.back() + 1;
    // Two files with the same start mean that the first is empty, so it yields no document. The
    // test also keeps suivant - 1 from falling below premier.
    if (suivant <= premier) continue;
    docs.push_back({f.noms[i], premier, suivant - 1});
  }
  return docs;
}

std::optional<store::Ref> findrefsininterval2(store::Index& index, std::uint32_t premier, std::uint32_t dernier) {
  // Searches downwards, from dernier to premier inclusive: for 3 to 5 the keys tried are 5, 4, 3.
  // The 64-bit counter keeps dernier + 1 from wrapping at the largest 32-bit number, and the test
  // before the decrement lets premier be 0.
  for (std::uint64_t k = dernier + std::uint64_t{1}; k-- > premier;)
    if (auto r = index.search(cleNumSegment(static_cast<std::uint32_t>(k)))) return r;
  return std::nullopt;
}

std::optional<std::pair<store::Ref, store::Ref>> findrefsininterval(store::Index& index, std::uint32_t premier,
                                                                   std::uint32_t dernier) {
  // Numbers without a key are passed over from both ends: for 11 to 25 with keys at 13 and 22
  // only, the pair refers to 13 and 22. The second search stops at k, which is known to exist. A
  // 32-bit k could not pass a dernier of 4294967295, and the loop would not end.
  for (std::uint64_t k = premier; k <= dernier; ++k)
    if (auto r = index.search(cleNumSegment(static_cast<std::uint32_t>(k)))) {
      auto d = findrefsininterval2(index, static_cast<std::uint32_t>(k), dernier);
      if (!d) return std::nullopt;
      return std::pair{*r, *d};
    }
  return std::nullopt;
}

std::string nomExportDocument(std::string_view dossier, std::string_view format, std::string_view de,
                              std::string_view vers, std::string_view nom) {
  std::string fichier(dossier);
  // dossier is put in front as it is, so it must bring its own separator. With an empty de,
  // "out/", "livre.txt" and "cesalign" give "out/livre.ces".
  fichier.append(baseExtension(de.empty() ? std::string(nom) : replaceString(nom, de, vers)).first);
  fichier += '.';
  fichier.append(format.substr(0, std::min<std::size_t>(3, format.size())));
  return fichier;
}

std::size_t exporterAlignementMultiple(EtatFondation& g, const Textes& textes, EtatExport& etat,
                                       std::string_view dossier, std::string_view format, std::string_view codage,
                                       store::Index& index, std::string_view de, std::string_view vers,
                                       const std::vector<DocumentTexte>& documents) {
  std::size_t ecrits = 0;
  for (const DocumentTexte& d : documents) {
    std::optional<std::pair<store::Ref, store::Ref>> refs;
    // A format shorter than three characters leaves refs empty, so the document is skipped just as
    // one without any point is.
    if (format.size() >= 3) refs = findrefsininterval(index, d.premier, d.dernier);
    if (!refs) {
      writeLog(g, "Pas de point trouve pour " + d.nom);
      continue;
    }
    const std::string fichier = nomExportDocument(dossier, format, de, vers, d.nom);
    // A failed export is left out of the count and does not stop the documents after it.
    if (exporterAlignement(g, textes, etat, fichier, format, codage, refs->first, refs->second)) ++ecrits;
  }
  return ecrits;
}

}  // namespace brivel
