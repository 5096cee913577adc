// The alignment import: a cesAlign file read through the markup loop into a
// link store built in memory, chained, and copied to its file only once every
// link is in, so that a failed reading leaves no half store behind.

#include "import/importation.h"

#include "document/stores.h"
#include "foundation/cellal.h"
#include "foundation/keys.h"
#include "foundation/liens.h"
#include "foundation/log.h"
#include "foundation/platform.h"
#include "foundation/tools.h"
#include "foundation/unicode.h"
#include "foundation/wrappers.h"
#include "readers/balisage.h"
#include "readers/lecture.h"

namespace brivel {

namespace {

// The symbol under which the input file is opened, selected, registered and closed; all four must
// use the same one.
constexpr std::string_view kEntreeAlignement = "entreealignement";
constexpr std::string_view kEchec = "Lecture terminee. Echec de l'importation.";

// An unset typeal matches no mode. Two modes are singled out in this code: "Co" stores
// correspondences instead of numbered links, and "Preal" drops one-sided links.
bool modeEst(const EtatImport& etat, std::string_view mode) { return etat.typeal && *etat.typeal == mode; }

// The no-break space is two bytes in UTF-8, so it has to be compared and removed as a string,
// never as a single char.
constexpr std::string_view kInsecable = "\xC2\xA0";

// Drops the blanks and no-break spaces (decoded or as "&nbsp;") at the front.
std::string_view sauterEspaces(std::string_view s) {
  // Goes round again after each removal, so the three forms may be mixed in any order, as in "
  // &nbsp; s1", which becomes "s1".
  for (;;) {
    if (!s.empty() && s.front() == ' ') {
      s.remove_prefix(1);
    } else if (s.starts_with("&nbsp;")) {
      s.remove_prefix(6);
    } else if (s.starts_with(kInsecable)) {
      s.remove_prefix(kInsecable.size());
    } else {
      return s;
    }
  }
}

void sautConsole(EtatFondation& g) { g.io.screen().newline(); }

// The id prefix of a document name: the name without folders and without its
// last extension, then "-".
std::string prefixeDocument(std::string_view doc) {
  // The folder is cut off first so that a dot in a folder name is not taken for the extension:
  // "v1.2/en.part.xml" gives "en.part-", and "v1.2/en" gives "en-".
  std::size_t barre = doc.find_last_of("/\\");
  std::string_view nom = barre == std::string_view::npos ? doc : doc.substr(barre + 1);
  std::size_t point = nom.rfind('.');
  if (point != std::string_view::npos) nom = nom.substr(0, point);
  return std::string(nom) + "-";
}

// The failure road: nothing of the store remains.
void abandonner(EtatFondation& g, EtatImport& etat, std::string_view image) {
  // Runs with the image still open. The index pointers are cleared before the store they belong to
  // is closed, and the image is deleted only after db_ferme() has released it.
  writeLog(g, kEchec);
  sautConsole(g);
  // Told on the screen whatever the verbosity: the run goes on without the
  // anchor file, and the user must know it.
  if (!g.logModule.verbose) g.io.screen().line("Echec de l'importation du fichier d'alignement.");
  etat.tampon.reset();
  etat.erreurposition = false;
  g.compte.reset();
  etat.refprecedente.reset();
  etat.pos1.reset();
  etat.pos2.reset();
  etat.treeal1 = nullptr;
  etat.treeal2 = nullptr;
  etat.typeal.reset();
  db_ferme(g, kDbAlignement);
  (void)g.stores.remove(image, store::Place::in_ems);
}

// The markup loop over the links of a cesAlign file. Fails, after its log
// line, when the file cannot be taken whole: unreadable (NUL characters) or
// cut short (ending inside a tag, or its document element left open). A
// link that the positions cannot split ends the reading too (erreurposition
// tells it).
bool lireLiens(EtatFondation& g, const Textes& textes, EtatImport& etat, std::string_view fichier) {
  RacineDocument racine;
  std::string coupe;
  for (;;) {
    // Each turn takes the text up to "<" and then the tag up to ">". Running out of input at this
    // first step is the normal end, provided the document element has been closed.
    std::optional<std::string> texte = lirejusqua(g, etat, "<");
    if (!texte) {
      if (racine.ouverte()) coupe = "l'element <" + racine.nom + "> n'y est pas ferme";
      break;
    }
    traitertexte(etat, *texte);
    std::optional<std::string> contenu = lirejusqua(g, etat, ">");
    if (!contenu) {
      coupe = "il se termine dans une balise";
      break;
    }
    // The root is followed before the tag is acted on, so racine.ouverte() is up to date when the
    // input ends.
    racine.suivreContenu(*contenu);
    EltAttributs ea = contenu_eltattributs(*contenu);
    assertmarquepreal(etat, ea.element);
    if (!traiterbalisecesalign(g, textes, etat, ea.element, ea.attributs)) return true;
  }
  // The character input has told why an unreadable file is refused.
  if (etat.tampon && etat.tampon->illisible) return false;
  // Tested after the unreadable case, so that a file refused for its characters does not get a
  // second message about being cut.
  if (!coupe.empty()) {
    writeLog(g, "Lecture impossible : le fichier " + std::string(fichier) + " est coupe avant sa fin (" + coupe + ").");
    return false;
  }
  return true;
}

}  // namespace

// --- Link writers ---------------------------------------------------------------

std::optional<std::string> niemeelt(EtatFondation& g, EtatImport& etat, const listechaine& liste, std::uint32_t n) {
  // Positions count from 1: for the parts "s3" and "t5", n = 2 gives "t5" and n = 3 sets
  // erreurposition. An empty part is a valid result; only nullopt means failure.
  if (n == 0 || n > liste.size()) {
    writeLog(g, "Importation impossible : redefinissez les positions.");
    etat.erreurposition = true;
    return std::nullopt;
  }
  return liste[n - 1];
}

void avertissementbinomeincorrect(EtatFondation& g, const EtatImport& etat, const listeentier& segsI,
                                  const listeentier& segsJ) {
  // Only warns; the link is still stored. enregistrerbinome() has already dropped links with an
  // empty side in this mode, so what is reported here has several segments on at least one side.
  if (!modeEst(etat, "Preal")) return;
  if (segsI.size() == 1 && segsJ.size() == 1) return;
  writeLog(g, "Attention les binomes importes ne sont pas des couples simples (points d'ancrage)");
  sautConsole(g);
}

bool enregistrerbinome(EtatFondation& g, EtatImport& etat, const listeentier& segsI, const listeentier& segsJ) {
  // The three tests return true without storing, because a skipped link must not stop the reading.
  // A 1-0 link is therefore dropped in "Preal" but kept in the other modes that reach this point.
  if (modeEst(etat, "Co")) return true;
  if (segsI.empty() && segsJ.empty()) return true;
  if (modeEst(etat, "Preal") && (segsI.empty() || segsJ.empty())) return true;
  if (!etat.treeal1 || !etat.treeal2 || !g.compte || !etat.refprecedente) return false;
  avertissementbinomeincorrect(g, etat, segsI, segsJ);
  const std::optional<std::uint32_t> n = incCompte(g);
  const store::Ref p = *etat.refprecedente;
  // Cleared until the new link exists: if the insertion throws, no stale reference is left, and a
  // later call fails on the test above.
  etat.refprecedente.reset();
  // Both chain fields get the previous record for now, which is the counter record for the first
  // link. chainebinomes() writes the real neighbours once the reading is over.
  const store::Ref r = g.stores.get(kDbAlignement).insertEnd("", cellal{*n, p, p, segsI, segsJ, "ok"});
  etat.refprecedente = r;
  // Both indexes point to the same record, so the link can be found from the segments of either
  // side.
  insertKeyAl(*etat.treeal1, segsI, r);
  insertKeyAl(*etat.treeal2, segsJ, r);
  return true;
}

bool enregistrercorresp(EtatFondation& g, EtatImport& etat, const listechaine& ids1, const listechaine& ids2) {
  // The counter moves on so that the final total includes this record, but unlike an ordinary link
  // the record does not carry the number.
  if (!etat.treeal1 || !etat.treeal2 || !incCompte(g)) return false;
  // The ids are stored as text, with no lookup in the segment stores, so an unknown id is not
  // noticed here.
  const store::Ref r = g.stores.get(kDbAlignement).insertEnd("", cellindco{-1.0, ids1, ids2});
  insertKeyCo(*etat.treeal1, ids1, r);
  insertKeyCo(*etat.treeal2, ids2, r);
  return true;
}

bool ajoutdebut(EtatFondation& g, EtatImport& etat, int bordures) {
  // Only the value 1 asks for border links. The opening one ties number 0 to number 0, one below
  // where ajoutfin() places the far end's counterpart, and it counts in the total like other
  // links.
  if (bordures != 1) return true;
  return enregistrerbinome(g, etat, {0}, {0});
}

bool ajoutfin(EtatFondation& g, const Textes& textes, EtatImport& etat, int bordures) {
  if (bordures != 1) return true;
  // Tested before the segment counts, since a "Co" import adds no border link and must not fail
  // when those counts are unset.
  if (modeEst(etat, "Co")) return true;
  if (!textes[0].nbseg || !textes[1].nbseg) return false;
  // The closing border lies one past the last segment of each text: 120 and 118 segments give the
  // link 121 to 119.
  return enregistrerbinome(g, etat, {*textes[0].nbseg + 1}, {*textes[1].nbseg + 1});
}

void chainebinomes(EtatFondation& g, const EtatImport& etat) {
  // Correspondence records are cellindco, not cellal, so they have no prev and next to fill and
  // must not be read as links.
  if (modeEst(etat, "Co")) return;
  store::Store& s = g.stores.get(kDbAlignement);
  const std::optional<store::Ref> r1 = s.first("");
  if (!r1) {
    writeLog(g, "L'importation a echoue : aucun lien n'a ete importe.");
    return;
  }
  // The start entry, and later the end entry, hold references to the links at the two ends of the
  // chain.
  s.insertEnd(kChaineDebut, *r1);
  cellal premier = s.read<cellal>(*r1);
  // The ends of the chain point to themselves. Three links A, B, C become A(prev A, next B),
  // B(prev A, next C), C(prev B, next C), so a walk must stop on a self-reference, not on an empty
  // one.
  premier.prev = *r1;
  std::optional<store::Ref> c = s.next(*r1);
  if (!c) {
    premier.next = *r1;
    s.replace(*r1, premier);
    s.insertEnd(kChaineFin, *r1);
    return;
  }
  s.replace(*r1, premier);
  writeLog(g, "in");
  store::Ref p = *r1;
  cellal lienP = premier;
  while (c) {
    cellal lienC = s.read<cellal>(*c);
    lienC.prev = p;  // the file order, so a walk backwards meets the same links
    // A link is written back here, once the one after it is known; until then lienP holds it with
    // only its prev settled.
    lienP.next = *c;
    s.replace(p, lienP);
    const std::optional<store::Ref> suivant = s.next(*c);
    if (!suivant) {
      lienC.next = *c;
      s.replace(*c, lienC);
      s.insertEnd(kChaineFin, *c);
      return;
    }
    p = *c;
    // The current link, whose prev is set but not yet saved, becomes the one to complete on the
    // next turn. Leaving the loop without the replace above would lose that change.
    lienP = std::move(lienC);
    c = suivant;
  }
}

// --- cesAlign reader --------------------------------------------------------------

std::optional<store::Ref> id_search(EtatFondation& g, std::string_view prefixe, std::string_view db, store::Index* bt,
                                    std::string_view id) {
  // The id is tried as written first and with the prefix only if that fails: with the prefix
  // "en-", "s3" is looked up as "s3" and then as "en-s3". The index must belong to the store named
  // by db.
  if (!bt || !g.stores.isOpen(db) || id.empty()) return std::nullopt;
  const store::Store& s = g.stores.get(db);
  if (std::optional<store::Ref> r = chercheSegmentId(s, *bt, id)) return r;
  if (prefixe.empty()) return std::nullopt;
  return chercheSegmentId(s, *bt, std::string(prefixe) + std::string(id));
}

listeentier strlisteid_listenumseg(EtatFondation& g, std::string_view prefixe, std::string_view db, store::Index* bt,
                                   std::string_view ids, std::uint32_t* inconnus) {
  listeentier nums;
  std::string_view reste = ids;
  for (;;) {
    const std::string_view texte = sauterEspaces(reste);
    if (texte.empty()) return nums;
    const std::size_t blanc = texte.find(' ');
    // Takes one id per turn while the word before the blank is known: "s1 s2" yields the number of
    // s1, then leaves " s2". If the word is unknown, the whole rest is tried as a single id, which
    // allows for ids containing spaces.
    if (blanc != std::string_view::npos) {
      if (std::optional<store::Ref> r = id_search(g, prefixe, db, bt, texte.substr(0, blanc))) {
        nums.push_back(g.stores.get(db).read<cellsegment>(*r).num);
        reste = texte.substr(blanc);
        continue;
      }
    }
    // The rest as one id, less the spacing after it.
    std::string_view entier = texte;
    for (;;) {
      // Peels mixed spacing off the end one piece at a time: "s4&nbsp; " becomes "s4&nbsp;" and
      // then "s4". The size tests keep the last two branches from emptying the text.
      if (entier.ends_with(' ')) entier.remove_suffix(1);
      else if (entier.ends_with("&nbsp;") && entier.size() > 6) entier.remove_suffix(6);
      else if (entier.ends_with(kInsecable) && entier.size() > kInsecable.size()) entier.remove_suffix(kInsecable.size());
      else break;
    }
    if (std::optional<store::Ref> r = id_search(g, prefixe, db, bt, entier)) {
      nums.push_back(g.stores.get(db).read<cellsegment>(*r).num);
      return nums;
    }
    writeLog(g, "Format ID incorrect ou ID non trouvee pour " + std::string(reste));
    // Counts once for the whole remaining text, however many words it has. The numbers found
    // before it are still returned, and the caller goes on with the link.
    if (inconnus) ++*inconnus;
    return nums;
  }
}

bool traiterbalisecesalign(EtatFondation& g, const Textes& textes, EtatImport& etat, const std::string& element,
                           const std::string& attributs) {
  if (element == "linkgrp") {
    const std::string de = valeurAttributCes(attributs, "fromDoc");
    const std::string vers = valeurAttributCes(attributs, "toDoc");
    // The pair changes only when both documents are named; otherwise the prefixes of an earlier
    // group stay in force for the links that follow.
    if (!de.empty() && !vers.empty()) etat.docsourcecible.emplace(prefixeDocument(de), prefixeDocument(vers));
    return true;
  }
  // Other elements are passed over with true. The comparison is exact, so names have to arrive in
  // lower case to be recognised.
  if (element != "link") return true;
  // Empty parts are kept: a 1-0 or 0-1 link (";t3", "s3;") is an ordinary
  // bead of an alignment, not a fault of the file, so it must not end the
  // reading of every link after it.
  const listechaine parts = split(valeurAttributCes(attributs, "xtargets"), ';');
  // Both sides are picked before anything is stored, so a bad position never leaves half a link.
  // For "s1 s2;t1", positions 1 and 2 give "s1 s2" and "t1", and positions 2 and 1 swap the sides.
  // An unset position counts as 0, which niemeelt() refuses.
  const std::optional<std::string> s1 = niemeelt(g, etat, parts, etat.pos1.value_or(0));
  if (!s1) return false;
  const std::optional<std::string> s2 = niemeelt(g, etat, parts, etat.pos2.value_or(0));
  if (!s2) return false;
  if (modeEst(etat, "Co")) {
    writeLog(g, "Enregistrement des correspondances entre " + *s1 + " " + *s2);
    sautConsole(g);
    return enregistrercorresp(g, etat, splitChaine(' ', *s1), splitChaine(' ', *s2));
  }
  writeLog(g, *s1 + "<->" + *s2);
  const std::string d1 = etat.docsourcecible ? etat.docsourcecible->first : std::string();
  const std::string d2 = etat.docsourcecible ? etat.docsourcecible->second : std::string();
  // Unknown ids are tallied in idsinconnus without stopping the import. If neither side yields a
  // number, enregistrerbinome() skips the link.
  const listeentier nums1 = strlisteid_listenumseg(g, d1, kDbSegment1, textes[0].treesegid, *s1, &etat.idsinconnus);
  const listeentier nums2 = strlisteid_listenumseg(g, d2, kDbSegment2, textes[1].treesegid, *s2, &etat.idsinconnus);
  return enregistrerbinome(g, etat, nums1, nums2);
}

// --- The import ---------------------------------------------------------------------

std::optional<std::uint32_t> importerAlignement(EtatFondation& g, const Textes& textes, std::string_view fichier,
                                                std::string_view fichierStore, std::string_view type, int pos1,
                                                int pos2, int bordures) {
  EtatImport etat;
  return importerAlignement(g, textes, etat, fichier, fichierStore, type, pos1, pos2, bordures);
}

std::optional<std::uint32_t> importerAlignement(EtatFondation& g, const Textes& textes, EtatImport& etat,
                                                std::string_view fichier, std::string_view fichierStore,
                                                std::string_view type, int pos1, int pos2, int bordures) {
  // The three results differ: nullopt when the import could not start, 0 when the reading failed
  // and the image was thrown away, otherwise the number of records imported. The alignment
  // selector must be free, since the new image is opened under it.
  if (g.stores.isOpen(kDbAlignement) || !platform::fileExists(fichier)) {
    writeLog(g, "Importation impossible du fichier " + std::string(fichier));
    if (!g.logModule.verbose) g.io.screen().line("Importation impossible du fichier " + std::string(fichier));
    return std::nullopt;
  }
  const std::string image(fichierStore);
  // Negative positions become 0 before the cast, which would otherwise turn them into huge values.
  // 0 is then refused by niemeelt() at the first link.
  etat.pos1 = static_cast<std::uint32_t>(pos1 < 0 ? 0 : pos1);
  etat.pos2 = static_cast<std::uint32_t>(pos2 < 0 ? 0 : pos2);
  etat.erreurposition = false;
  if (!cree(g, image, kDbAlignement, Place::in_ems)) return std::nullopt;
  store::Store& s = g.stores.get(kDbAlignement);
  etat.treeal1 = &s.createIndex("index1", 8, 2);
  etat.treeal2 = &s.createIndex("index2", 8, 2);
  // Holds the place of the total, which is known only at the end and written over this record
  // then. Its reference also serves as the predecessor of the first link, so it must exist before
  // any link is stored.
  const store::Ref nbbin = s.insertEnd(kChaineNbbin, std::uint32_t{0});
  etat.typeal = std::string(type);
  // Starts at 1, which is why 1 is taken off for the total: after three records it stands at 4 and
  // the result is 3.
  g.compte = 1;
  etat.refprecedente = nbbin;

  writeLog(g, "Lecture du fichier " + std::string(fichier));
  sautConsole(g);
  bool lu = true;
  try {
    // Opened directly because fichier is a name used as given, whereas readFichierTxt() would put
    // the run prefix in front of it.
    g.io.open(kEntreeAlignement, fichier, platform::FileMode::read);
  } catch (const platform::PlatformError&) {
    writeLog(g, "Operation annulee : impossible d'ouvrir le fichier " + std::string(fichier));
    lu = false;
  }
  if (lu) {
    // Registered by hand after the direct open; without the entry file_ferme() would ignore the
    // symbol and leave the file open.
    g.file_ouverts.emplace_back(kEntreeAlignement);
    etat.codage = std::string(kUTF8);
    etat.tampon.emplace();
    g.io.selectInput(kEntreeAlignement);
    etat.fichier = std::string(fichier);
    // The opening border is stored before the links and the closing one after them, because
    // chainebinomes() follows the order of insertion.
    lu = ajoutdebut(g, etat, bordures);
    if (lu) lu = lireLiens(g, textes, etat, fichier);
    // erreurposition is tested as well because lireLiens() also returns true when a link has
    // stopped the reading.
    if (lu && !etat.erreurposition) lu = ajoutfin(g, textes, etat, bordures);
    etat.fichier.reset();
    // Input goes back to the keyboard before the close, so the selected input is never a file that
    // has been closed.
    g.io.selectKeyboard();
    file_ferme(g, kEntreeAlignement);
  }
  etat.refprecedente.reset();
  if (!lu || etat.erreurposition) {
    abandonner(g, etat, image);
    return 0;
  }
  // Needs the complete set of links: it walks them all once and rewrites their neighbours, so a
  // link added afterwards would stay outside the chain.
  chainebinomes(g, etat);
  const std::uint32_t compte = g.compte.value_or(1) - 1;
  g.compte.reset();
  s.replace(nbbin, compte);

  writeLog(g, "Lecture terminee. " + std::to_string(compte));
  sautConsole(g);
  etat.tampon.reset();
  etat.codage.reset();
  // These point into the store that is closed below, so they are cleared first rather than left
  // dangling in etat, which the caller may keep.
  etat.treeal1 = nullptr;
  etat.treeal2 = nullptr;
  etat.typeal.reset();
  etat.pos1.reset();
  etat.pos2.reset();
  // The file is written only now, with the chain and the total in place. saveFromEMS() would not
  // do, as it adds the run prefix to the file name. The copy must precede the close, and the close
  // the deletion of the image.
  g.stores.copy(kDbAlignement, image, store::Place::in_file);
  db_ferme(g, kDbAlignement);
  (void)g.stores.remove(image, store::Place::in_ems);
  return compte;
}

}  // namespace brivel
