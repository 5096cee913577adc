// Translation memories read as aligned bitexts. The segments go straight into
// the segment stores of both texts (built in memory and saved once complete),
// each unit's link through the link writers of the alignment import, and the
// alignment store is written only when both texts proved readable, so that a
// refused load leaves no store behind.

#include "import/tmx.h"

#include <array>
#include <cassert>
#include <iterator>
#include <utility>

#include "config/stats.h"
#include "document/cotes.h"
#include "document/enregistrement.h"
#include "document/formes.h"
#include "document/parametres_xml.h"
#include "document/stores.h"
#include "foundation/cellal.h"
#include "foundation/codes.h"
#include "foundation/keys.h"
#include "foundation/listetoken.h"
#include "foundation/log.h"
#include "foundation/platform.h"
#include "foundation/tools.h"
#include "foundation/wrappers.h"
#include "import/importation.h"
#include "readers/balisage.h"
#include "readers/lecture.h"
#include "readers/lecturedocument.h"

namespace brivel {

namespace {

constexpr std::string_view kEntreeBitexte = "entreebitexte";
constexpr std::string_view kRefus = "Fichier vide ou illisible !";

// Inline elements whose content is the native code of the original format
// (a tag, a field), not text of the segment.
bool codeNatif(std::string_view element) {
  return element == "bpt" || element == "ept" || element == "it" || element == "ph" || element == "ut";
}

char minuscule(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

// The primary subtag of a language code, lower-cased: "EN-gb" gives "en".
std::string langueprincipale(std::string_view code) {
  std::string out;
  for (char c : code) {
    if (c == '-' || c == '_') break;
    out += minuscule(c);
  }
  return out;
}

// The text of a variant: its own code first (exact, as the language codes of
// the texts are written), then its primary subtag without regard to case, as
// translation memories write "EN-US" or "fr-FR" for the texts "en" and "fr".
int coteDeLangue(const EtatImport& etat, std::string_view lang) {
  if (!etat.lang) return 0;
  if (etat.l1 && *etat.l1 == lang) return 1;
  if (etat.l2 && *etat.l2 == lang) return 2;
  const std::string p = langueprincipale(lang);
  if (p.empty()) return 0;
  if (etat.l1 && langueprincipale(*etat.l1) == p) return 1;
  if (etat.l2 && langueprincipale(*etat.l2) == p) return 2;
  return 0;
}

bool blanc(std::string_view s) { return s.find_first_not_of(" \t\n\r") == std::string_view::npos; }

// The pieces of a variant's text between the join marks of the export.
std::vector<std::string_view> pieces(std::string_view texte) {
  std::vector<std::string_view> out;
  for (;;) {
    const std::size_t p = texte.find(kJointure);
    if (p == std::string_view::npos) {
      out.push_back(texte);
      return out;
    }
    out.push_back(texte.substr(0, p));
    texte.remove_prefix(p + kJointure.size());
  }
}

// Puts the segmentation parameters of text k in etat.
void parametresDe(EtatImport& etat, LectureTmx& l, int k) {
  if (l.coteParams == k) return;
  std::swap(etat.paramsegmentation, l.autresParams);
  l.coteParams = k;
}

// One segment of text k from the text of a piece.
void ecrireSegment(EtatFondation& g, Textes& textes, EtatImport& etat, LectureTmx& l, int k, std::string_view texte) {
  parametresDe(etat, l, k);
  const listechaine formes = listesegment_segmentunifie(bloc_listeSegment(etat, texte));
  std::optional<std::uint32_t>& nbseg = textes[k - 1].nbseg;
  std::optional<std::uint32_t>& nboccK = k == 1 ? etat.nbocc1 : etat.nbocc2;
  std::optional<std::uint32_t>& nbcarK = textes[k - 1].nbcar;
  assert(nbseg && nboccK && nbcarK && "the bitext loader sets the counters of both texts");
  const std::uint32_t num = ++*nbseg;
  std::string id = etat.name.value_or("") + "s-" + std::to_string(num);
  const auto length = static_cast<std::uint32_t>(formes.size());
  *nboccK += length;
  std::optional<TokensEtPos> tp = listeforme_listetoken(etat, formes, 0);
  assert(tp && "a form list is even and the occurrence counter is set");
  *nbcarK += tp->pos;
  std::uint32_t& mots = k == 1 ? l.nbmots1 : l.nbmots2;
  for (const Token& t : tp->tokens)
    if (!estBalise(t)) ++mots;
  const std::optional<std::pair<std::uint32_t, std::uint32_t>> longueurs = nbcarounbocc12(textes, etat);
  assert(longueurs);
  const std::uint32_t cumul = k == 1 ? longueurs->first : longueurs->second;

  Texte& t = textes[k - 1];
  store::Store& s = g.stores.get(t.dbsegment);
  store::Index* num_ix = t.treesegnum;
  store::Index* id_ix = t.treesegid;
  assert(num_ix && id_ix);
  const store::Ref r = s.insertEnd("", cellsegment{id, num, cumul, std::move(tp->tokens), tp->pos, length, {}, {}});
  num_ix->insert(cleNumSegment(num), r);
  id_ix->insert(id, r);
  (k == 1 ? etat.xtargets->first : etat.xtargets->second).push_back(std::move(id));
}

// The end of a seg: its segments, when its variant is in the language of a text.
void finSeg(EtatFondation& g, Textes& textes, EtatImport& etat, LectureTmx& l) {
  l.dansSeg = false;
  l.natif = 0;
  const int k = coteDeLangue(etat, *etat.lang);
  std::string brut = std::move(l.texte);
  l.texte.clear();
  if (k == 0) return;
  if (!etat.xtargets) {
    // No unit to link it to: recorded, it would be a segment that no link
    // covers and no export shows.
    ++l.horsUnite;
    return;
  }
  const std::string texte = decoderReferences(brut);
  for (std::string_view p : pieces(texte))
    if (!blanc(p)) ecrireSegment(g, textes, etat, l, k, p);
}

// The link of the unit being read.
bool fermerUnite(EtatFondation& g, const Textes& textes, EtatImport& etat) {
  if (!etat.xtargets) return true;
  auto [ids1, ids2] = std::move(*etat.xtargets);
  etat.xtargets.reset();
  const listeentier nums1 = listeID_listeNumSeg(g, g.stores.get(kDbSegment1), *textes[0].treesegid, ids1);
  const listeentier nums2 = listeID_listeNumSeg(g, g.stores.get(kDbSegment2), *textes[1].treesegid, ids2);
  return enregistrerbinome(g, etat, nums1, nums2);
}

// Text to be decoded with the rest of the seg standing for itself: a CDATA
// section's "&" and "<" escaped.
void ajouterCdata(std::string& out, std::string_view cdata) {
  for (char c : cdata) {
    if (c == '&') out += "&amp;";
    else if (c == '<') out += "&lt;";
    else out += c;
  }
}

}  // namespace

listechaine listesegment_segmentunifie(const std::vector<listechaine>& phrases) {
  listechaine out;
  std::size_t n = 0;
  for (const listechaine& p : phrases) n += p.size();
  out.reserve(n);
  for (const listechaine& p : phrases) out.insert(out.end(), p.begin(), p.end());
  return out;
}

listechaine listesegment_segmentunifie(std::vector<listechaine>&& phrases) {
  if (phrases.size() == 1) return std::move(phrases.front());
  listechaine out;
  std::size_t n = 0;
  for (const listechaine& p : phrases) n += p.size();
  out.reserve(n);
  for (listechaine& p : phrases) std::move(p.begin(), p.end(), std::back_inserter(out));
  return out;
}

bool traiterbalisetmx(EtatFondation& g, Textes& textes, EtatImport& etat, LectureTmx& l, const std::string& element,
                      const std::string& attributs) {
  if (element == "tu") {
    // A unit that no end tag closed keeps its segments linked.
    if (!fermerUnite(g, textes, etat)) return false;
    const std::string id = valeurAttributCes(attributs, "tuid");
    writeLog(g, "Lecture du couple : " + id);
    writeLog(g, "Lecture du couple : " + id);
    etat.xtargets.emplace();
    return true;
  }
  if (element == "tuv") {
    std::string lang = valeurAttributCes(attributs, "xml:lang");
    if (lang.empty()) lang = valeurAttributCes(attributs, "lang");  // TMX before 1.4
    etat.lang = std::move(lang);
    etat.text.reset();
    l.texte.clear();
    l.dansSeg = false;
    l.natif = 0;
    return true;
  }
  if (element == "seg") {
    // The text of a variant is its seg's: a prop or note before it is not.
    l.texte.clear();
    l.dansSeg = true;
    l.natif = 0;
    return true;
  }
  if (element == "/seg") {
    if (!etat.lang) {
      l.dansSeg = false;
      l.texte.clear();
      return true;
    }
    finSeg(g, textes, etat, l);
    return true;
  }
  if (element == "/tu") return fermerUnite(g, textes, etat);
  if (element == "tmx") l.racineOuverte = true;
  if (element == "/tmx") l.racineFermee = true;
  if (l.dansSeg && codeNatif(element)) {
    ++l.natif;
    return true;
  }
  if (l.dansSeg && l.natif > 0 && element.size() > 1 && element[0] == '/' &&
      codeNatif(std::string_view(element).substr(1))) {
    --l.natif;
    return true;
  }
  return true;
}

bool liretmx(EtatFondation& g, Textes& textes, EtatImport& etat, LectureTmx& l) {
  for (;;) {
    std::optional<std::string> texte = lirejusqua(g, etat, "<");
    if (!texte) break;
    if (l.dansSeg && l.natif == 0) l.texte += *texte;
    // Comments and CDATA sections may hold ">".
    if (std::optional<std::string_view> debut = voirnchar(g, etat, 3); debut && *debut == "!--") {
      etat.lu.reset();
      if (!lirejusqua(g, etat, "-->")) break;
      continue;
    }
    if (std::optional<std::string_view> debut = voirnchar(g, etat, 8); debut && *debut == "![CDATA[") {
      (void)lirenchar(g, etat, 8);
      std::optional<std::string> cdata = lirejusqua(g, etat, "]]>");
      if (!cdata) break;
      if (l.dansSeg && l.natif == 0) ajouterCdata(l.texte, *cdata);
      continue;
    }
    std::optional<std::string> contenu = lirejusqua(g, etat, ">");
    if (!contenu) break;
    const bool vide = !contenu->empty() && contenu->back() == '/';
    EltAttributs ea = contenu_eltattributs(*contenu);
    assertmarquepreal(etat, ea.element);
    if (!traiterbalisetmx(g, textes, etat, l, ea.element, ea.attributs)) return false;
    // An empty element (<ph/>, <seg/>) opens and closes at once.
    if (vide && !ea.element.empty() && ea.element[0] != '/' && ea.element[0] != '?' && ea.element[0] != '!')
      if (!traiterbalisetmx(g, textes, etat, l, "/" + ea.element, "")) return false;
  }
  etat.lu.reset();
  if (l.racineOuverte && !l.racineFermee) {
    // Loaded, the part read would pass for the whole memory.
    writeLog(g, "Lecture impossible : le fichier " + etat.fichier.value_or("") +
                    " est coupe avant sa fin (element tmx non ferme) ; texte refuse.");
    if (etat.tampon) etat.tampon->illisible = true;
  }
  return fermerUnite(g, textes, etat);
}

bool lirefichiersalignements(EtatFondation& g, Textes& textes, EtatImport& etat, LectureTmx& l,
                             const listechaine& fichiers) {
  return lireFichiersEntree(g, etat, fichiers, kEntreeBitexte, [&](const std::string& f) {
    const std::string nom = platform::namePart(f);
    ajouterNomDeFichier(g.stores.get(kDbSegment1), nom, textes[0].nbseg.value_or(0) + 1);
    ajouterNomDeFichier(g.stores.get(kDbSegment2), nom, textes[1].nbseg.value_or(0) + 1);
    etat.tampon.emplace();
    l.racineOuverte = l.racineFermee = false;
    bool lu = true;
    if (etat.formatfile && *etat.formatfile == "tmx") {
      lu = liretmx(g, textes, etat, l);
    } else {
      writeLog(g, "Lecture impossible : le format " + etat.formatfile.value_or("") +
                      " ne donne pas les deux textes d'un alignement.");
    }
    const bool lisible = !etat.tampon->illisible;
    etat.tampon.reset();
    // The side of the unit being read, and its text, end with the file.
    etat.lang.reset();
    etat.text.reset();
    return lu && lisible;
  });
}

namespace {

struct StoresBitexte {
  std::string tok1, seg1, tok2, seg2;
};

// Everything of a load that did not complete: the stores closed, the memory
// images dropped, the files it wrote deleted.
void abandonnerChargement(EtatFondation& g, Textes& textes, EtatImport& etat, const StoresBitexte& n) {
  for (std::string_view sel : {kDbAlignement, kDbSegment1, kDbSegment2, kDbToken1, kDbToken2}) db_ferme(g, sel);
  for (const std::string* img : {&n.seg1, &n.seg2}) (void)g.stores.remove(*img, store::Place::in_ems);
  (void)g.stores.remove(kFichierAlignement, store::Place::in_ems);
  const std::string& p = *g.path;
  for (const std::string* f : {&n.tok1, &n.tok2})
    if (platform::fileExists(p + *f)) (void)platform::deleteFile(p + *f);
  etat.treeal1 = etat.treeal2 = nullptr;
  for (Texte& t : textes) t.oublierIndex();
  g.compte.reset();
  etat.refprecedente.reset();
  for (Texte& t : textes) {
    t.nbseg.reset();
    t.nbcar.reset();
    t.nbtok.reset();
  }
}

void resume(EtatFondation& g, std::string_view nom, std::uint32_t nbSeg, std::uint32_t nbOcc, std::uint32_t nbTok) {
  writeLogLC(g, {std::string(nom), " : ", std::to_string(nbSeg), " phrases, ", std::to_string(nbOcc),
                 " occurrences, ", std::to_string(nbTok), " tokens."});
  g.io.screen().newline();
}

}  // namespace

bool lireAlignement(EtatFondation& g, Textes& textes, const ParametresAlignement& p, const listechaine& fichiers,
                    std::string_view format, std::string_view encodage, std::string_view suffixe1,
                    std::string_view suffixe2, std::string_view specCle) {
  // A suffix is a dot and a language code: without a code no variant could
  // be given its text.
  if (suffixe1.size() < 2 || suffixe2.size() < 2) {
    writeLog(g, "Operation annulee : les suffixes " + std::string(suffixe1) + " et " + std::string(suffixe2) +
                    " ne donnent pas les langues des deux textes.");
    return false;
  }
  if (!g.path || !g.stores.isOpen(selStats)) {
    writeLog(g, "Operation annulee : le projet n'est pas ouvert.");
    return false;
  }
  for (std::string_view sel : {kDbAlignement, kDbSegment1, kDbSegment2, kDbToken1, kDbToken2})
    if (g.stores.isOpen(sel)) {
      writeLog(g, "Operation annulee : le fichier " + std::string(sel) + " est deja ouvert.");
      return false;
    }

  EtatImport etat;
  etat.longueurencar = p.longueurencar;
  setplusieursfichiers(etat, fichiers);
  writeLogLC(g, {"Extraction de ", concatListeChaineSep(fichiers, " "), " en format ", std::string(format)});

  const StoresBitexte n{nomDbToken(suffixe1), nomDbSegment(suffixe1), nomDbToken(suffixe2),
                        nomDbSegment(suffixe2)};

  // The alignment store with its opening link.
  if (!cree(g, kFichierAlignement, kDbAlignement, Place::in_ems)) return false;
  {
    store::Store& al = g.stores.get(kDbAlignement);
    etat.treeal1 = &al.createIndex("index1", 8, 2);
    etat.treeal2 = &al.createIndex("index2", 8, 2);
    etat.refprecedente = al.insertEnd(kChaineNbbin, std::uint32_t{0});
    g.compte = 1;
  }
  if (!ajoutdebut(g, etat, 1)) {
    abandonnerChargement(g, textes, etat, n);
    return false;
  }
  etat.listetagcleindex2 = analyseCleIndex(specCle);

  if (!cree(g, n.tok1, kDbToken1, Place::in_file) || !cree(g, n.seg1, kDbSegment1, Place::in_ems) ||
      !cree(g, n.tok2, kDbToken2, Place::in_file) || !cree(g, n.seg2, kDbSegment2, Place::in_ems)) {
    abandonnerChargement(g, textes, etat, n);
    return false;
  }
  IndexSegment is[2];
  for (int k = 0; k < 2; ++k) {
    Texte& t = textes[k];
    const IndexToken it = initialiserDbToken(g.stores.get(t.dbtoken));
    is[k] = initialiserDbSegment(g.stores.get(t.dbsegment));
    t.treetokkey = it.key;
    t.treetokcode = it.code;
    t.treetokforme = it.forme;
    t.treesegnum = is[k].num;
    t.treesegid = is[k].id;
    t.treesegpreal = is[k].preal;
    t.nbseg = t.nbcar = t.nbtok = 0;
  }
  etat.formatfile = std::string(format);
  etat.codage = std::string(encodage);
  etat.nbocc1 = etat.nbocc2 = 0;
  etat.nbocc = 0;
  etat.l1 = std::string(suffixe1.substr(1));
  etat.l2 = std::string(suffixe2.substr(1));
  etat.codeaaa = kPremierCode;

  // Each text is cut into sentences under its own language's rules.
  LectureTmx l;
  lireparamsegmentation(etat, g, suffixe2);
  l.autresParams = std::move(etat.paramsegmentation);
  lireparamsegmentation(etat, g, suffixe1);
  l.coteParams = 1;

  const bool lu = lirefichiersalignements(g, textes, etat, l, fichiers);
  parametresDe(etat, l, 1);
  if (l.horsUnite > 0)
    writeLog(g, std::to_string(l.horsUnite) + " segment(s) hors d'une unite de traduction ignore(s).");
  if (!lu) {
    writeLog(g, "Lecture interrompue : le chargement de l'alignement est annule.");
    abandonnerChargement(g, textes, etat, n);
    return false;
  }

  if (!ajoutfin(g, textes, etat, 1)) {
    abandonnerChargement(g, textes, etat, n);
    return false;
  }
  etat.refprecedente.reset();
  chainebinomes(g, etat);
  const std::uint32_t liens = g.compte.value_or(1) - 1;
  g.compte.reset();
  {
    store::Store& al = g.stores.get(kDbAlignement);
    if (std::optional<store::Ref> r = al.first(kChaineNbbin)) al.replace(*r, liens);
  }
  writeLogLC(g, {"Lecture terminee. ", std::to_string(liens), " binomes inseres"});
  g.io.screen().newline();

  const std::uint32_t nbseg1 = *textes[0].nbseg, nbseg2 = *textes[1].nbseg;
  const auto [total1, total2] = nbcarounbocc12(textes, etat).value_or(std::pair<std::uint32_t, std::uint32_t>{0, 0});
  const std::uint32_t nbcar1 = *textes[0].nbcar, nbcar2 = *textes[1].nbcar;
  const std::uint32_t nbtok1 = *textes[0].nbtok, nbtok2 = *textes[1].nbtok;

  // Both texts must hold something to align: a text 2 left empty (its
  // language code matching no variant) is refused as text 1 would be.
  if (nbseg1 <= 1 || l.nbmots1 <= 1 || nbseg2 <= 1 || l.nbmots2 <= 1) {
    writeLog(g, kRefus);
    abandonnerChargement(g, textes, etat, n);
    return false;
  }

  etat.treeal1 = etat.treeal2 = nullptr;
  if (!saveFromEMS(g, kFichierAlignement, kDbAlignement)) {
    abandonnerChargement(g, textes, etat, n);
    return false;
  }

  for (int k = 1; k <= 2; ++k) {
    const std::string& nomSeg = k == 1 ? n.seg1 : n.seg2;
    const std::string_view selSeg = k == 1 ? kDbSegment1 : kDbSegment2;
    const std::string_view selTok = k == 1 ? kDbToken1 : kDbToken2;
    const std::uint32_t nbseg = k == 1 ? nbseg1 : nbseg2;
    const std::uint32_t mots = k == 1 ? l.nbmots1 : l.nbmots2;
    const std::uint32_t nbtok = k == 1 ? nbtok1 : nbtok2;
    completerDbSegment(g.stores.get(selSeg), is[k - 1], nbseg, k == 1 ? total1 : total2);
    if (!saveFromEMS(g, nomSeg, selSeg)) {
      abandonnerChargement(g, textes, etat, n);
      return false;
    }
    ecrireComptesDbToken(g.stores.get(selTok), nbtok, mots);
    db_ferme(g, selTok);
  }
  for (Texte& t : textes) t.oublierIndex();
  etat.codeaaa.reset();

  store::Store& stats = g.stores.get(selStats);
  for (int k = 1; k <= 2; ++k) {
    const std::string suf(k == 1 ? suffixe1 : suffixe2);
    stats.insertEnd("NbSeg" + suf, k == 1 ? nbseg1 : nbseg2);
    stats.insertEnd("NbTok" + suf, k == 1 ? nbtok1 : nbtok2);
    stats.insertEnd("NbOcc" + suf, k == 1 ? l.nbmots1 : l.nbmots2);
    stats.insertEnd("NbCar" + suf, k == 1 ? nbcar1 : nbcar2);
  }
  for (Texte& t : textes) {
    t.nbseg.reset();
    t.nbcar.reset();
    t.nbtok.reset();
  }
  resume(g, n.seg1, nbseg1, l.nbmots1, nbtok1);
  resume(g, n.seg2, nbseg2, l.nbmots2, nbtok2);
  return true;
}

}  // namespace brivel
