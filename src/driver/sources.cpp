#include "driver/sources.h"

#include "config/langues.h"
#include "driver/options.h"
#include "foundation/cellal.h"
#include "foundation/log.h"
#include "foundation/platform.h"
#include "foundation/tools.h"
#include "foundation/wrappers.h"
#include "import/importation.h"
#include "readers/lecturedocument.h"

namespace brivel {

namespace {

// The name less its extension, when it has one.
std::string_view sansExtension(std::string_view nom) {
  std::optional<std::string> ext = extensionDe(nom);
  if (!ext) return nom;
  return nom.substr(0, nom.size() - ext->size() - 1);
}

bool estMotif(std::string_view nom) { return nom.find_first_of("*?") != std::string_view::npos; }

// The first anchor of a given anchor store that lies past the end of the
// texts: the store was made for other, longer texts. Nothing when all fit,
// and when the store cannot be read as anchors (the alignment stage, which
// opens it next, tells that).
std::optional<std::pair<std::uint32_t, std::uint32_t>> ancrageHorsTextes(Run& g, std::string_view store) {
  if (!g.textes[0].nbseg || !g.textes[1].nbseg) return std::nullopt;
  constexpr std::string_view kSelecteur = "dbancrageverifie";
  store::Store* s = nullptr;
  try {
    s = &g.stores.openReadOnly(kSelecteur, store, store::Place::in_file, /*acceptInvalid=*/true);
  } catch (const store::StoreError&) {
    return std::nullopt;
  }
  std::optional<std::pair<std::uint32_t, std::uint32_t>> hors;
  try {
    for (auto r = s->first(""); r && !hors; r = s->next(*r)) {
      const cellal a = s->read<cellal>(*r);
      auto au_dela = [](const std::vector<std::uint32_t>& segs, std::uint32_t n) {
        for (std::uint32_t k : segs)
          if (k > n + 1) return true;
        return false;
      };
      if (au_dela(a.segs1, *g.textes[0].nbseg) || au_dela(a.segs2, *g.textes[1].nbseg))
        hors.emplace(a.segs1.empty() ? 0 : a.segs1.front(), a.segs2.empty() ? 0 : a.segs2.front());
    }
  } catch (const store::StoreError&) {
    hors.reset();
  }
  g.stores.close(kSelecteur);
  return hors;
}

}  // namespace

std::string filename_suffixe(const Run& g, std::string_view fichier, std::string_view numero) {
  if (std::optional<std::string> langue = filename_langue(g.listelangues, fichier)) return "." + *langue;
  return std::string(numero);
}

SuffixesTextes suffixesDesTextes(const Run& g, std::string_view file1, std::string_view file2) {
  std::string texte1 = filename_suffixe(g, file1, "1");
  std::string texte2 = filename_suffixe(g, file2, "2");
  // Two texts of one language still need two names for their stores.
  const bool meme = texte2 == texte1;
  if (meme) texte2.assign(1, '2');
  return SuffixesTextes{std::move(texte1), std::move(texte2), meme};
}

void deleteifexists(Run& g, std::string_view fichier) {
  if (!platform::fileExists(fichier)) return;
  if (!platform::deleteFile(fichier))
    writeLog(g, "Impossible de supprimer le fichier temporaire " + std::string(fichier));
}

std::optional<int> cherchepos(std::string_view langue, const listechaine& morceaux, int debut) {
  for (std::size_t i = 0; i < morceaux.size(); ++i)
    if (morceaux[i] == langue) return debut + static_cast<int>(i);
  return std::nullopt;
}

int calcpos(std::string_view fichier, std::string_view langue, int defaut) {
  // An empty code would match the empty piece of a name without a second
  // extension and give both texts the first side.
  if (langue.empty()) return defaut;
  const std::string nomFichier = platform::namePart(fichier);
  std::string_view nom = sansExtension(nomFichier);
  std::size_t point = nom.rfind('.');
  if (point == std::string_view::npos) return defaut;
  return cherchepos(langue, split(nom.substr(point + 1), '-'), 1).value_or(defaut);
}

PositionsAncrage positionsAncrage(std::string_view fichier, std::string_view langue1, std::string_view langue2) {
  PositionsAncrage p{calcpos(fichier, langue1, 1), calcpos(fichier, langue2, 2)};
  if (p.texte1 != p.texte2) return p;
  const bool trouve1 = calcpos(fichier, langue1, 0) != 0;
  const bool trouve2 = calcpos(fichier, langue2, 0) != 0;
  if (trouve1 && !trouve2 && p.texte1 <= 2) p.texte2 = 3 - p.texte1;
  if (trouve2 && !trouve1 && p.texte2 <= 2) p.texte1 = 3 - p.texte2;
  return p;
}

StoresDocument siformatdat(const listechaine& fichiers, std::string_view format, std::string_view storeSegment,
                           std::string_view storeToken) {
  if (fichiers.size() == 1 && format == "dat") {
    const std::string& f = fichiers.front();
    if (platform::fileExists(storeToken)) return {f, std::string(storeToken)};
    return {f, nomTokenDeSegment(f)};
  }
  return {std::string(storeSegment), std::string(storeToken)};
}

std::optional<std::string> conserverfichierdat(Run& g, std::string_view saveDat, std::string_view dossier,
                                               std::string_view nomFichier, std::string_view genre,
                                               std::string_view store) {
  if (saveDat == "yes" && extensionDe(nomFichier) != std::optional<std::string>("dat") && estMotif(nomFichier)) {
    writeLog(g, "Pas de copie " + std::string(genre) + " pour " + std::string(nomFichier) +
                    " : le nom designe plusieurs fichiers.");
    return std::nullopt;
  }
  std::optional<std::string> cible = nomCopieDat(saveDat, dossier, nomFichier, genre);
  // The copy outlives the run: it replaces an older one only once whole.
  if (cible) platform::copyFileReplacing(store, *cible);
  return cible;
}

std::optional<std::string> nomCopieDat(std::string_view saveDat, std::string_view dossier,
                                       std::string_view nomFichier, std::string_view genre) {
  if (saveDat != "yes") return std::nullopt;
  if (extensionDe(nomFichier) == std::optional<std::string>("dat")) return std::nullopt;
  if (estMotif(nomFichier)) return std::nullopt;
  std::string_view base = sansExtension(nomFichier);
  std::size_t point = base.rfind('.');
  std::string_view nom = point == std::string_view::npos ? base : base.substr(0, point);
  std::string_view langext = point == std::string_view::npos ? std::string_view() : base.substr(point);
  return std::string(dossier) + std::string(nom) + std::string(genre) + std::string(langext) + ".dat";
}

bool lancerprealignement(Run& g, EtatAncrage& etat, std::string_view fichierAncrage,
                         std::string_view formatAncrage, std::string_view storeAncrage, std::string_view langue1,
                         std::string_view langue2) {
  if (fichierAncrage.empty()) {
    writeLog(g, "\nEtapes 1-4 : Extraction des points d'ancrage (transfuges)");
    return prealigneAncrages(g, g.textes, g, etat);
  }
  if (formatAncrage == "dat") {
    writeLog(g, "Chargement du fichier de points d'ancrage");
    if (!platform::copyFile(fichierAncrage, storeAncrage))
      throw platform::PlatformError("cannot copy " + std::string(fichierAncrage) + " to " +
                                    std::string(storeAncrage));
    if (const auto hors = ancrageHorsTextes(g, storeAncrage)) {
      writeLog(g, "Operation annulee : le fichier de points d'ancrage " + std::string(fichierAncrage) +
                      " nomme des segments absents des textes (ancrage (" + std::to_string(hors->first) + "," +
                      std::to_string(hors->second) + ") ; les textes ont " + std::to_string(*g.textes[0].nbseg) + " et " +
                      std::to_string(*g.textes[1].nbseg) + " segments).");
      return false;
    }
    return true;
  }
  if (formatAncrage == "ces") {
    PositionsAncrage pos = positionsAncrage(fichierAncrage, langue1, langue2);
    writeLog(g, "Importation du fichier de points d'ancrage");
    EtatImport lecture;
    const std::optional<std::uint32_t> liens =
        importerAlignement(g, g.textes, lecture, fichierAncrage, storeAncrage, "Preal", pos.texte1, pos.texte2, 1);
    if (!liens) return false;
    // A file that could not be read (the import has told why) or that gives
    // no link between the two borders: the anchors asked for are not there,
    // and an alignment made without them is not the one asked.
    if (*liens == 0) return false;
    if (*liens <= 2) {
      writeLog(g, "Operation annulee : le fichier de points d'ancrage " + std::string(fichierAncrage) +
                      " ne donne aucun lien entre les deux textes.");
      return false;
    }
    // Anchors for segments the texts do not have: the file belongs to other
    // texts, and an alignment made without its links is not the one asked.
    if (lecture.idsinconnus > 0) {
      writeLog(g, "Operation annulee : le fichier de points d'ancrage " + std::string(fichierAncrage) + " nomme " +
                      std::to_string(lecture.idsinconnus) + " segments absents des textes.");
      return false;
    }
    conserverAnciensPoints(etat);
    writeLog(g, "Etapes 1-4 : Extraction des points d'ancrage (transfuges)");
    return prealigneAncrages(g, g.textes, g, etat);
  }
  writeLog(g, "Format de fichier de points d'ancrage inconnu : " + std::string(formatAncrage) +
                  " (dat ou ces). Operation annulee.");
  return false;
}

}  // namespace brivel
