#include <array>
#include <string>
#include <string_view>

#include "foundation/entities.h"
#include "foundation/log.h"
#include "foundation/wrappers.h"
#include "readers/annotes.h"
#include "readers/html.h"
#include "readers/lecture.h"
#include "readers/xml.h"

namespace brivel {

namespace {

// The formats, tried in this order. A reader still to be built has no loop:
// its developer puts the loop (and an end-of-file step if it needs one) in
// its entry. The alignment formats have none here: the import, above the
// readers, drives the markup loop with its own tag handlers. The markup readers run lireBalises with their tag handler.
constexpr std::array<FormatLecture, 9> kFormats{{
    {"txt", liretxt, nullptr},
    {"ttg", lirettg, nullptr},
    {"txs", liretxs, fintxs},
    {"ces", lireces, finces},
    {"xip", lirexip, finxip},
    {"cesalign", nullptr, nullptr},
    {"xml", lirexml, finxml},
    {"tmx", nullptr, nullptr},
    {"html", lirehtml, finhtml},
}};

void etapesFinales(EtatFondation& g, EtatLecture& etat, const FormatLecture* format) {
  if (format && format->fin) format->fin(g, etat);
  // The html tag classes live for one file.
  if (etat.indexpardefaut) {
    etat.indexpardefaut = nullptr;
    db_ferme(g, "dbbalises");
    g.stores.remove("dbBalises.dat", store::Place::in_ems);
  }
  closeDbEntities(g);
  etat.baliseinterne.clear();
  etat.concattext.reset();
  etat.numbalise.reset();
}

}  // namespace

std::span<const FormatLecture> formatsLecture() { return kFormats; }

void lireBalises(EtatFondation& g, EtatLecture& etat, EtapeTexte etape, const TraiteurBalise& traiteur) {
  for (;;) {
    std::optional<UniteBalise> u = lirebaliseoutexte(g, etat);
    if (!u) return;
    switch (etape) {
      case EtapeTexte::simple: traitertexte(etat, u->texte); break;
      case EtapeTexte::chomp: traitertexte(etat, chomp(u->texte)); break;
      case EtapeTexte::cumul: traitertextecumul(etat, u->texte); break;
    }
    assertmarquepreal(etat, u->element);
    if (!traiteur(g, etat, u->element, u->attributs)) return;
  }
}

void lire(EtatFondation& g, EtatLecture& etat, std::string_view format) {
  if (!etat.tampon) etat.tampon.emplace();
  const FormatLecture* trouve = nullptr;
  for (const FormatLecture& f : kFormats)
    if (f.nom == format) {
      trouve = &f;
      break;
    }
  if (trouve) {
    if (trouve->boucle)
      trouve->boucle(g, etat);
    else if (format == "cesalign" || format == "tmx")
      // The alignment import and the bitext loader (src/import/) run their
      // own loops: such a file holds links, or both texts, not one document.
      writeLog(g, "Lecture impossible : le format " + std::string(format) +
                      " est celui d'un fichier d'alignement, qui ne se lit pas comme un document.");
    else
      writeLog(g, "Lecture impossible : le format " + std::string(format) + " n'est pas encore disponible.");
  }
  etapesFinales(g, etat, trouve);
}

bool lirefichier(EtatFondation& g, EtatLecture& etat) {
  if (!etat.formatfile) return false;
  const std::string format = *etat.formatfile;
  etat.tampon.emplace();
  etat.idrefuse = false;
  lire(g, etat, format);
  const bool lisible = !etat.tampon->illisible && !etat.idrefuse;
  etat.tampon.reset();
  etat.idrefuse = false;
  return lisible;
}

}  // namespace brivel
