#include "readers/annotes.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "document/enregistrement.h"
#include "document/formes.h"
#include "foundation/entities.h"
#include "foundation/log.h"
#include "readers/balisage.h"
#include "readers/lecture.h"

namespace brivel {

namespace {

using Traiteur = void (*)(EtatFondation&, EtatLecture&, const BaliseAnnotee&);
using Ouvert = bool (*)(const EtatEntree&);

bool espace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// A tag's content split at its first white space (a parser writes its
// attributes on the following lines as well as after a blank).
BaliseAnnotee decouper(std::string_view contenu) {
  BaliseAnnotee b;
  if (!contenu.empty() && contenu.back() == '/') {
    b.vide = true;
    contenu.remove_suffix(1);
  }
  std::size_t k = 0;
  while (k < contenu.size() && !espace(contenu[k])) ++k;
  b.element.assign(contenu.substr(0, k));
  for (char& c : b.element)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  if (k < contenu.size()) b.attributs.assign(contenu.substr(k + 1));
  return b;
}

// The markup loop of the annotated formats. While a unit is open every
// piece of text is kept (cumulerTexte), so that inline elements cut nothing
// out of a form or a sentence; outside, only the last piece is pending.
// Comments, declarations and processing instructions are passed over whole.
// A file that ends inside a tag, or leaves its document element open, was
// cut short: it is refused, as the units read from it would look whole.
void lireAnnote(EtatFondation& g, EtatLecture& etat, Ouvert ouvert, Traiteur traiteur) {
  (void)readFileEntities(g, entityTablePath(g));
  RacineDocument racine;
  for (;;) {
    std::optional<std::string> texte = lirejusqua(g, etat, "<");
    if (!texte) {
      // A unit left open runs to the end of the file.
      if (ouvert(etat) && etat.lu) cumulerTexte(etat, *etat.lu);
      if (racine.ouverte()) refuserCoupe(g, etat, "l'element <" + racine.nom + "> n'y est pas ferme");
      return;
    }
    if (ouvert(etat)) cumulerTexte(etat, *texte);
    else traitertexte(etat, *texte);
    std::optional<std::string> contenu = lirejusqua(g, etat, ">");
    if (!contenu) return refuserCoupe(g, etat, "il se termine dans une balise");
    if (contenu->starts_with("!--")) {
      // A ">" inside a comment does not end it.
      while (contenu->size() < 5 || !contenu->ends_with("--")) {
        std::optional<std::string> suite = lirejusqua(g, etat, ">");
        if (!suite) return refuserCoupe(g, etat, "il se termine dans un commentaire");
        *contenu += '>';
        *contenu += *suite;
      }
      continue;
    }
    BaliseAnnotee b = decouper(*contenu);
    if (b.element.empty() || b.element[0] == '!' || b.element[0] == '?') continue;
    racine.suivre(b.element, b.vide);
    assertmarquepreal(etat, b.element);
    traiteur(g, etat, b);
  }
}

// The value of an attribute with its entities decoded; "" when absent.
std::string attribut(const EtatFondation& g, const std::string& attributs, std::string_view nom) {
  std::optional<std::string> v = valeurAttribut(attributs, nom);
  return v ? decoderEntites(g, *v) : std::string();
}

// The id given to an element: its "id" attribute, else its "xml:id".
std::string idAttribut(const EtatFondation& g, const std::string& attributs) {
  std::optional<std::string> v = valeurAttribut(attributs, "id");
  if (!v) v = valeurAttribut(attributs, "xml:id");
  return v ? decoderEntites(g, *v) : std::string();
}

// The pending text, taken whole and decoded.
std::string texteEnCours(const EtatFondation& g, EtatLecture& etat) { return decoderEntites(g, prendreTexte(etat)); }

void ignorer(EtatFondation& g, const BaliseAnnotee& b) {
  writeLog(g, "Balise <" + b.element + "> ignoree : aucun element ouvert");
}

void logFinDeFichier(EtatFondation& g, const std::string& id) {
  writeLog(g, "Fin de fichier avant la fin du segment " + id + " : segment enregistre tel quel");
}

// --- Segments of txs and ces ---------------------------------------------------

void viderToken(EtatEntree& etat) {
  etat.attrval.reset();
  etat.idtok.reset();
  etat.orth.reset();
  etat.base.reset();
  etat.ctag.reset();
  etat.msd.reset();
}

// Text that a segment of tokens holds outside its token elements is cut
// into tokens of its own, in place, so that no word of it is lost.
void tokensHorsElements(EtatFondation& g, EtatLecture& etat) {
  const std::string texte = decoderEntites(g, prendreTexte(etat, true));
  if (texte.empty() || !etat.listetok) return;
  std::optional<TokensEtPos> tp = listeforme_listetoken(etat, chaine_listeforme(etat, texte), 0);
  if (!tp) return;
  for (Token& t : tp->tokens) etat.listetok->push_back(std::move(t));
}

// Records the open segment: its tokens in reading order, or its text when
// it has none (the document store then cuts the text into tokens).
void fermerSegment(EtatFondation& g, EtatLecture& etat) {
  if (etat.listetok && !etat.listetok->empty()) tokensHorsElements(g, etat);
  const std::string texte = texteEnCours(g, etat);
  const std::string id = std::move(*etat.idseg);
  etat.idseg.reset();
  listetoken tokens = etat.listetok ? std::move(*etat.listetok) : listetoken{};
  etat.listetok.reset();
  viderToken(etat);
  enregistrerlistetoken(g, etat, std::move(tokens), texte, id, {});
}

// Before a token element: the segment's text since the last token.
void avantToken(EtatFondation& g, EtatLecture& etat) {
  if (etat.idseg) tokensHorsElements(g, etat);
  else (void)retracttext(etat);
}

// Opens a segment at its "s" tag. The text before it is not part of it.
void ouvrirSegment(EtatFondation& g, EtatLecture& etat, const std::string& attributs) {
  (void)retracttext(etat);
  (void)incnbs(etat);
  std::string id = calcidseg(etat, idAttribut(g, attributs));
  writeLog(g, "Lecture de la phrase " + id);
  etat.idseg = std::move(id);
  etat.listetok.emplace();
  viderToken(etat);
}

void finSegments(EtatFondation& g, EtatLecture& etat, void (*fermerToken)(EtatFondation&, EtatLecture&)) {
  if (etat.idseg) {
    logFinDeFichier(g, *etat.idseg);
    fermerToken(g, etat);
    fermerSegment(g, etat);
  }
  etat.idseg.reset();
  etat.listetok.reset();
  etat.text.reset();
  viderToken(etat);
}

// --- txs -----------------------------------------------------------------------

bool ouvertTxs(const EtatEntree& etat) { return etat.idseg || etat.attrval; }

// The open token, when it has a form, joins its segment: ["orth", form]
// followed by its attribute items. A token without text gives none (a form
// of no length would count as a word).
void fermerTokenTxs(EtatFondation& g, EtatLecture& etat) {
  if (!etat.attrval) return;
  const Token items = std::move(*etat.attrval);
  etat.attrval.reset();
  const std::string forme = texteEnCours(g, etat);
  if (forme.empty() || !etat.listetok) return;
  Token t;
  t.append("orth", forme);
  for (const Token::Item it : items)
    if (it.isPair()) t.append(it.attr(), it.value());
  etat.listetok->push_back(std::move(t));
}

// --- ces -----------------------------------------------------------------------

bool ouvertCes(const EtatEntree& etat) { return etat.idseg || etat.idtok; }

// The open token joins its segment: its form is the text of its "orth"
// element, else its own text; "base", "ctag" and "msd" follow when the token
// has those elements.
void fermerTokenCes(EtatFondation& g, EtatLecture& etat) {
  if (!etat.idtok) return;
  const std::string id = std::move(*etat.idtok);
  etat.idtok.reset();
  const std::string propre = texteEnCours(g, etat);
  const std::string forme = etat.orth ? *etat.orth : propre;
  if (!forme.empty() && etat.listetok) {
    Token t{{"orth", forme}, {"id", id}};
    if (etat.base) t.append("base", *etat.base);
    if (etat.ctag) t.append("ctag", *etat.ctag);
    if (etat.msd) t.append("msd", *etat.msd);
    etat.listetok->push_back(std::move(t));
  }
  viderToken(etat);
}

std::optional<std::string>* champCes(EtatEntree& etat, std::string_view nom) {
  if (nom == "orth") return &etat.orth;
  if (nom == "base") return &etat.base;
  if (nom == "ctag") return &etat.ctag;
  if (nom == "msd") return &etat.msd;
  return nullptr;
}

// --- xip -----------------------------------------------------------------------

bool ouvertXip(const EtatEntree& etat) { return etat.listetok.has_value(); }

// The open dependency joins its unit: [[name, feature...], [argument...]].
void fermerDependance(EtatEntree& etat) {
  if (!etat.deprel) return;
  listechaine relation{std::move(*etat.deprel)};
  if (etat.listefeature)
    relation.insert(relation.end(), std::make_move_iterator(etat.listefeature->begin()),
                    std::make_move_iterator(etat.listefeature->end()));
  listechaine arguments = etat.listedepid ? std::move(*etat.listedepid) : listechaine{};
  etat.deprel.reset();
  etat.listefeature.reset();
  etat.listedepid.reset();
  if (etat.listedep) etat.listedep->emplace_back(std::move(relation), std::move(arguments));
}

void viderUnite(EtatEntree& etat) {
  etat.listetok.reset();
  etat.listedep.reset();
  etat.pilenoeuds.clear();
  etat.deprel.reset();
  etat.listefeature.reset();
  etat.listedepid.reset();
  etat.base.reset();
  etat.ctag.reset();
  etat.nodeid.reset();
  etat.text.reset();
}

// Records the open unit as one segment, its dependencies newest first.
void fermerUnite(EtatFondation& g, EtatLecture& etat, bool finDeFichier) {
  fermerDependance(etat);
  listetoken tokens = std::move(*etat.listetok);
  listedepend deps = etat.listedep ? std::move(*etat.listedep) : listedepend{};
  std::reverse(deps.begin(), deps.end());
  viderUnite(etat);
  (void)incnbs(etat);
  const std::string id = calcidseg(etat, "");
  if (finDeFichier) logFinDeFichier(g, id);
  writeLog(g, "Lecture de la phrase " + id);
  enregistrerlistetoken(g, etat, std::move(tokens), "", id, deps);
}

}  // namespace

void addfeature(listechaine& features, const std::string& f) {
  if (std::find(features.begin(), features.end(), f) == features.end()) features.push_back(f);
}

void traiterbalisetxs(EtatFondation& g, EtatLecture& etat, const BaliseAnnotee& b) {
  const std::string& e = b.element;
  if (e == "s") {
    // A segment left open ends where the next one begins.
    if (etat.idseg) {
      fermerTokenTxs(g, etat);
      fermerSegment(g, etat);
    }
    ouvrirSegment(g, etat, b.attributs);
    if (b.vide) fermerSegment(g, etat);
  } else if (e == "/s") {
    if (!etat.idseg) return ignorer(g, b);
    fermerTokenTxs(g, etat);
    fermerSegment(g, etat);
  } else if (e == "tok") {
    fermerTokenTxs(g, etat);
    // An empty token element has no form: it gives no token.
    if (!b.vide) avantToken(g, etat);
    (void)incnbocc(etat);
    if (b.vide) return;
    const std::string id = calcidtok(etat, idAttribut(g, b.attributs));
    Token items;
    bool aId = false;
    for (const auto& [nom, valeur] : listeAttributs(b.attributs)) {
      if (!aId && nom == "id") {
        items.append("id", id);
        aId = true;
      } else {
        items.append(nom, decoderEntites(g, valeur));
      }
    }
    if (!aId) items.append("id", id);
    etat.attrval = std::move(items);
  } else if (e == "/tok") {
    if (!etat.attrval) return ignorer(g, b);
    fermerTokenTxs(g, etat);
  } else if (!ouvertTxs(etat)) {
    // Text outside the segments belongs to none of them.
    (void)retracttext(etat);
  }
}

void traiterbaliseces(EtatFondation& g, EtatLecture& etat, const BaliseAnnotee& b) {
  const std::string& e = b.element;
  if (e == "s") {
    if (etat.idseg) {
      fermerTokenCes(g, etat);
      fermerSegment(g, etat);
    }
    ouvrirSegment(g, etat, b.attributs);
    if (b.vide) fermerSegment(g, etat);
  } else if (e == "/s") {
    if (!etat.idseg) return ignorer(g, b);
    fermerTokenCes(g, etat);
    fermerSegment(g, etat);
  } else if (e == "tok") {
    fermerTokenCes(g, etat);
    if (!b.vide) avantToken(g, etat);
    (void)incnbocc(etat);
    if (b.vide) return;
    etat.idtok = calcidtok(etat, idAttribut(g, b.attributs));
  } else if (e == "/tok") {
    if (!etat.idtok) return ignorer(g, b);
    fermerTokenCes(g, etat);
  } else if (std::optional<std::string>* champ = champCes(etat, e); champ && etat.idtok) {
    // A part of the token: the text before it is the token's own.
    (void)retracttext(etat);
    if (b.vide) champ->emplace();
  } else if (e.size() > 1 && e[0] == '/' && etat.idtok && (champ = champCes(etat, e.substr(1)))) {
    *champ = texteEnCours(g, etat);
  } else if (!ouvertCes(etat)) {
    (void)retracttext(etat);
  }
}

void traiterbalisexip(EtatFondation& g, EtatLecture& etat, const BaliseAnnotee& b) {
  const std::string& e = b.element;
  if (e == "lunit") {
    // A unit left open ends where the next one begins.
    if (etat.listetok) fermerUnite(g, etat, false);
    viderUnite(etat);
    etat.listetok.emplace();
    etat.listedep.emplace();
    if (b.vide) fermerUnite(g, etat, false);
  } else if (e == "/lunit") {
    if (!etat.listetok) return ignorer(g, b);
    fermerUnite(g, etat, false);
  } else if (e == "node") {
    if (!b.vide) etat.pilenoeuds.emplace_back(attribut(g, b.attributs, "num"), listechaine{});
  } else if (e == "/node") {
    if (etat.pilenoeuds.empty()) return ignorer(g, b);
    etat.pilenoeuds.pop_back();
  } else if (e == "feature") {
    // The feature's value attribute is not kept: the name says it all for
    // the binary features of the parser.
    const std::string a = attribut(g, b.attributs, "attribute");
    if (etat.deprel) {
      if (!etat.listefeature) etat.listefeature.emplace();
      addfeature(*etat.listefeature, a);
    } else if (!etat.pilenoeuds.empty()) {
      addfeature(etat.pilenoeuds.back().second, a);
    }
  } else if (e == "token") {
    (void)retracttext(etat);
    etat.base.reset();
    if (b.vide) etat.ctag.reset();
    else etat.ctag = attribut(g, b.attributs, "pos");
  } else if (e == "reading") {
    etat.base = attribut(g, b.attributs, "lemma");
  } else if (e == "/token") {
    (void)incnbocc(etat);
    const std::string forme = texteEnCours(g, etat);
    const std::string base = retractbase(etat);
    const std::string ctag = retractctag(etat);
    if (!etat.listetok || forme.empty()) return;
    std::string noeud, msd;
    if (!etat.pilenoeuds.empty()) {
      noeud = etat.pilenoeuds.back().first;
      for (const std::string& f : etat.pilenoeuds.back().second) {
        if (!msd.empty()) msd += ' ';
        msd += f;
      }
    }
    // Token ids of parsed input carry no file-name prefix.
    std::string id = std::to_string(etat.nbocc.value_or(0));
    id.insert(id.begin(), 't');
    etat.listetok->push_back(
        Token{{"orth", forme}, {"idNode", noeud}, {"base", base}, {"ctag", ctag}, {"msd", msd}, {"id", id}});
  } else if (e == "dependency") {
    fermerDependance(etat);
    etat.deprel = attribut(g, b.attributs, "name");
    etat.listefeature.emplace();
    etat.listedepid.emplace();
    if (b.vide) fermerDependance(etat);
  } else if (e == "/dependency") {
    if (!etat.deprel) return ignorer(g, b);
    fermerDependance(etat);
  } else if (e == "parameter") {
    if (etat.listedepid) etat.listedepid->push_back(attribut(g, b.attributs, "num"));
  }
}

void liretxs(EtatFondation& g, EtatLecture& etat) { lireAnnote(g, etat, ouvertTxs, traiterbalisetxs); }
void lireces(EtatFondation& g, EtatLecture& etat) { lireAnnote(g, etat, ouvertCes, traiterbaliseces); }
void lirexip(EtatFondation& g, EtatLecture& etat) { lireAnnote(g, etat, ouvertXip, traiterbalisexip); }

void fintxs(EtatFondation& g, EtatLecture& etat) { finSegments(g, etat, fermerTokenTxs); }
void finces(EtatFondation& g, EtatLecture& etat) { finSegments(g, etat, fermerTokenCes); }

void finxip(EtatFondation& g, EtatLecture& etat) {
  if (etat.listetok) fermerUnite(g, etat, true);
  viderUnite(etat);
}

}  // namespace brivel
