// The export driver: side files, header, the walk over the links, footer.

#include "export/sorties.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <tuple>

#include "export/binomes.h"
#include "export/ecriture.h"
#include "export/formats.h"
#include "foundation/cellal.h"
#include "foundation/cellindco.h"
#include "foundation/log.h"
#include "foundation/wrappers.h"

namespace brivel {

namespace {

// Failed records are logged one by one up to this number, then only counted.
constexpr std::size_t kMaxEchecsJournal = 20;

// The name of a side file of "txt12": base + suffix + extension, the
// extension starting at the last "." of the name's last part.
std::string nomFichierCote(std::string_view fichier, std::string_view suffixe) {
  // The dot counts only after the last separator, so a dotted folder is not cut: "rep.d/out" has
  // its name at 6 and its dot at 3, the suffix goes to the end, and ".en" gives "rep.d/out.en".
  std::size_t debutNom = 0;
  for (std::size_t i = 0; i < fichier.size(); ++i)
    if (platform::isSeparator(fichier[i])) debutNom = i + 1;
  std::size_t point = fichier.rfind('.');
  if (point == std::string_view::npos || point < debutNom) point = fichier.size();
  return std::string(fichier.substr(0, point)) + std::string(suffixe) + std::string(fichier.substr(point));
}

// When the export lists correspondences: their store and its two indexes,
// unless a caller already holds them. Without the store every link lists
// none (the log tells that the file is missing).
void ouvrirCorrespondances(EtatFondation& g, EtatExport& etat) {
  // Indexes already held are used as they are, and the store is not opened a second time.
  if (etat.treeco1) return;
  if (!ouvreInFile(g, kFichierCorresp, kDbCorresp)) return;
  store::Store& s = g.stores.get(kDbCorresp);
  // Both sides of a link need their index. With one missing, the store is closed again and the
  // pointers stay null, so fermerCorrespondances later finds nothing to close.
  if (!s.hasIndex(kIndexCorresp1) || !s.hasIndex(kIndexCorresp2)) {
    writeLog(g, std::string(kFichierCorresp) + " n'a pas ses index : les correspondances ne sont pas exportees.");
    db_ferme(g, kDbCorresp);
    return;
  }
  etat.treeco1 = &s.openIndex(kIndexCorresp1);
  etat.treeco2 = &s.openIndex(kIndexCorresp2);
}

void fermerCorrespondances(EtatFondation& g, EtatExport& etat) {
  // treeco1 stands for the whole set: null means that nothing is open, which makes a second call
  // harmless. The pointers are cleared before the store they point into is closed.
  if (!etat.treeco1) return;
  etat.treeco1 = nullptr;
  etat.treeco2 = nullptr;
  db_ferme(g, kDbCorresp);
}

std::string listeTexte(const listeentier& l) {
  std::string s = "[";
  for (std::size_t i = 0; i < l.size(); ++i) {
    if (i) s += ',';
    s += std::to_string(l[i]);
  }
  return s + "]";
}

// The walk over the links from `premier`; false when a link could not be
// read or written.
bool parcourirLiens(EtatFondation& g, ContexteBinome& c, std::string_view fichier, store::Ref premier,
                    store::Ref dernier) {
  store::Store& al = g.stores.get(kDbAlignement);
  // A chain that loops back on itself would never reach its end.
  const std::size_t maxLiens = al.chainSize("") + 1;
  std::size_t vus = 0, echecs = 0;
  bool complet = true;
  store::Ref ref = premier;
  cellal lien;
  for (;;) {
    try {
      lireCellal(al, ref, lien);
    } catch (const store::StoreError& e) {
      writeLog(g, "Le lien suivant n'a pas pu etre lu dans " + std::string(kDbAlignement) + " : " + e.what() +
                      ". L'export s'arrete.");
      return false;
    }
    if (++vus > maxLiens) {
      writeLog(g, "La chaine des liens de l'alignement ne se termine pas. L'export s'arrete.");
      return false;
    }
    bool ecrit = false;
    std::string raison;
    try {
      ecrit = ecrireBinome(c, lien.segs1, lien.segs2);
    } catch (const store::StoreError& e) {
      raison = std::string(" : ") + e.what();
    }
    if (!ecrit) {
      complet = false;
      if (++echecs <= kMaxEchecsJournal)
        writeLog(g, "Le lien " + std::to_string(lien.num) + " " + listeTexte(lien.segs1) + " / " +
                        listeTexte(lien.segs2) + " n'a pas pu etre ecrit dans " + std::string(fichier) + raison +
                        ".");
    }
    if (ref == dernier || lien.next == ref) break;
    ref = lien.next;
  }
  if (echecs > 0)
    writeLog(g, std::to_string(echecs) + " lien(s) n'ont pas pu etre ecrits dans " + std::string(fichier) + ".");
  return complet;
}

}  // namespace

std::pair<std::string, std::string> fichiersCotesTxt12(std::string_view fichier, std::string suffixe1,
                                                       std::string suffixe2) {
  if (suffixe1.size() <= 1) suffixe1 = ".1";
  if (suffixe2.size() <= 1) suffixe2 = ".2";
  // Compared after the defaults are set, because a default can equal the other suffix: ".2" and ""
  // become ".2" twice, then ".21" and ".22".
  if (suffixe1 == suffixe2) {
    suffixe1 += "1";
    suffixe2 += "2";
  }
  return {nomFichierCote(fichier, suffixe1), nomFichierCote(fichier, suffixe2)};
}

void ecrireFindeFichierAlignement(FichierExport& sortie, std::string_view format) {
  sortie.ecrire(formatAlignement(format).pied);
  sortie.g().io.selectScreen();
}

// Opens the side files, then the main file, writes header, records and footer, and lets
// terminerEnsemble settle all the files together. Failures before the main file exists return at
// once; later ones clear `complet` and still pass through the common closing steps, except a
// PlatformError, which goes to the outer catch.
bool exporterAlignement(EtatFondation& g, const Textes& textes, EtatExport& etat, std::string_view fichier,
                        std::string_view format, std::string_view codage, store::Ref premier, store::Ref dernier) {
  const std::string nom(fichier);
  const FormatAlignement& def = formatAlignement(format);
  bool complet = true;
  // Given up, unless the export is whole, on every way out.
  std::optional<FichierExport> texte1, texte2, sortie;
  try {
    if (def.correspondances) ouvrirCorrespondances(g, etat);

    if (def.fichiersCotes) {
      auto [c1, c2] = fichiersCotesTxt12(fichier, g.session.value("Suffixe1"), g.session.value("Suffixe2"));
      for (auto [f, symbole, cote] :
           {std::tuple{&texte1, kSymboleTexte1, c1}, std::tuple{&texte2, kSymboleTexte2, c2}}) {
        // If the second side file fails, the first is already open and must be given up. The
        // optional whose emplace threw is left empty, so texte2 needs no reset.
        try {
          f->emplace(g, cote, HorsCodage::refus, symbole);
        } catch (const platform::PlatformError& e) {
          writeLog(g, "Impossible de creer le fichier " + cote + " : " + e.what());
          texte1.reset();
          fermerCorrespondances(g, etat);
          return false;
        }
      }
    }

    g.io.screen().line("Enregistrement de l'alignement dans " + nom);
    const listechaine langues{codeLangue(g, 1), codeLangue(g, 2)};

    try {
      // Side files use HorsCodage::refus in every case; the main file does so only when its format
      // is without markup.
      sortie.emplace(g, nom, def.balise ? HorsCodage::reference : HorsCodage::refus);
    } catch (const platform::PlatformError& e) {
      writeLog(g, "Impossible de creer le fichier d'export " + nom + " : " + e.what());
      texte1.reset();
      texte2.reset();
      fermerCorrespondances(g, etat);
      return false;
    }

    // The order matters: the header comes first, and the stores are looked at only for a format
    // that has records. `c`, declared in the last condition, is still in scope in the final else,
    // where it is known to hold a value.
    if (!def.entete(g, etat, *sortie, langues, "sent", codage)) {
      writeLog(g, "L'en-tete de " + nom + " n'a pas pu etre ecrit (format " + std::string(format) + ", codage " +
                      std::string(codage) + ").");
      complet = false;
    } else if (!def.enregistrement) {
      writeLog(g, "Format d'export inconnu : " + std::string(format) + ". Aucun lien n'est ecrit.");
      complet = false;
    } else if (!g.stores.isOpen(kDbAlignement)) {
      writeLog(g, "Le fichier d'alignement n'est pas ouvert. Aucun lien n'est ecrit.");
      complet = false;
    } else if (auto c = preparerBinomes(g, textes, etat, format, codage, *sortie, texte1 ? &*texte1 : nullptr,
                                        texte2 ? &*texte2 : nullptr);
               !c) {
      writeLog(g, "Les textes alignes ne sont pas ouverts. Aucun lien n'est ecrit.");
      complet = false;
    } else {
      complet = parcourirLiens(g, *c, fichier, premier, dernier);
    }

    // Closed only once the walk is over, since the record context was prepared from `etat`, which
    // holds these indexes.
    fermerCorrespondances(g, etat);
    ecrireFindeFichierAlignement(*sortie, format);
    // A part of an export is no export: its files take their places only
    // when all are whole.
    const bool ecrit = terminerEnsemble({&*sortie, texte1 ? &*texte1 : nullptr, texte2 ? &*texte2 : nullptr}, complet);
    // Tested with `complet` so that files given up for an earlier, already logged failure are not
    // also reported as a write error.
    if (complet && !ecrit) {
      writeLog(g, "Le fichier d'export " + nom + " n'a pas pu etre ecrit completement.");
      complet = false;
    }
  } catch (const platform::PlatformError& e) {
    writeLog(g, "Erreur d'ecriture dans " + nom + " : " + e.what());
    // An error thrown midway leaves up to three files open: all are dropped, the indexes closed
    // and the screen selected again, as on the normal way out.
    texte1.reset();
    texte2.reset();
    sortie.reset();
    fermerCorrespondances(g, etat);
    g.io.selectScreen();
    return false;
  }
  g.io.selectScreen();
  if (!complet) writeLog(g, "L'export dans " + nom + " est incomplet : aucun de ses fichiers n'est ecrit.");
  return complet;
}

}  // namespace brivel
