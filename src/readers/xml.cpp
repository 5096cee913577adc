#include "readers/xml.h"

#include <iterator>
#include <stdexcept>
#include <string>
#include <utility>

#include "document/enregistrement.h"
#include "document/formes.h"
#include "foundation/entities.h"
#include "foundation/listes.h"
#include "foundation/log.h"
#include "readers/balisage.h"
#include "readers/lecture.h"

namespace brivel {

namespace {

bool dansListe(const listechaine& l, const std::string& nom) {
  for (const std::string& s : l)
    if (s == nom) return true;
  return false;
}

bool estConteneurOuvrant(const EtatEntree& etat, const std::string& nom) {
  return etat.balisesintegration && dansListe(etat.balisesintegration->first, nom);
}
bool estConteneurFermant(const EtatEntree& etat, const std::string& nom) {
  return etat.balisesintegration && dansListe(etat.balisesintegration->second, nom);
}
bool estSegmentOuvrant(const EtatEntree& etat, const std::string& nom) {
  return etat.balises && !etat.balises->first.empty() && etat.balises->first == nom;
}
bool estSegmentFermant(const EtatEntree& etat, const std::string& nom) {
  return etat.balises && !etat.balises->first.empty() && etat.balises->second == nom;
}
bool tokensConfigures(const EtatEntree& etat) { return etat.balisetok && !etat.balisetok->first.empty(); }
bool estTokenOuvrant(const EtatEntree& etat, const std::string& nom) {
  return tokensConfigures(etat) && etat.balisetok->first == nom;
}
bool estTokenFermant(const EtatEntree& etat, const std::string& nom) {
  return tokensConfigures(etat) && etat.balisetok->second == nom;
}

// Neither segment nor token elements: the container's text is cut into
// segments by the sentence rules.
bool sansElements(const EtatEntree& etat) { return !etat.balises && !tokensConfigures(etat); }

// Inside a container without segment or token elements: the text runs on
// across the tags it holds.
bool texteContinu(const EtatEntree& etat) { return etat.recordxml && !etat.idseg && sansElements(etat); }

// A piece of white space between two tags that holds a line break: in a
// container whose text is cut by the sentence rules, the tags around it are
// block markup, so the text before it is a block of its own.
bool coupureDeBloc(std::string_view piece) { return piece.find('\n') != std::string_view::npos && blank(piece); }

void enregistrerTexte(EtatFondation& g, EtatLecture& etat, const std::string& t) {
  if (etat.recordxml && !blank(t)) enregistrerlisteseg(g, etat, bloc_listeSegment(etat, decoderEntites(g, t)));
}

// The text pending in a segment of token elements, before, between or after
// them, is part of the segment all the same: it is decoded, cut by the form
// rules, and its tokens, with their spacing, join the segment's tokens where
// the text stood. White space alone gives no token.
void garderTexteHorsTokens(const EtatFondation& g, EtatLecture& etat) {
  const std::string t = prendreTexte(etat, true);
  if (!etat.listetok || blank(t)) return;
  const std::string texte = decoderEntites(g, t);
  std::optional<TokensEtPos> tp = listeforme_listetoken(etat, chaine_listeforme(etat, texte), 0);
  // Token elements are counted by the same counter: a reader that reached
  // here without it is a bug, not a text to drop.
  if (!tp) throw std::logic_error("xml reader: the occurrence counter is not set");
  etat.listetok->insert(etat.listetok->end(), std::make_move_iterator(tp->tokens.begin()),
                        std::make_move_iterator(tp->tokens.end()));
}

// The pending text taken, its entities decoded: a text without any (most
// forms) is handed on as it is.
std::string textePendantDecode(const EtatFondation& g, EtatLecture& etat) {
  std::string t = prendreTexte(etat);
  if (t.find('&') == std::string::npos) return t;
  return decoderEntites(g, t);
}

// Records the open segment with its tokens (kept in reading order) or, when
// it has none, its text. Fails when no segment is open.
bool fermerSegment(EtatFondation& g, EtatLecture& etat) {
  if (!etat.idseg) return false;
  // After token elements the last text is tokens of its own; a segment
  // without any keeps its text whole, to be cut (or split) as plain text.
  if (etat.listetok && !etat.listetok->empty()) garderTexteHorsTokens(g, etat);
  const std::string texte = textePendantDecode(g, etat);
  const std::string id = std::move(*etat.idseg);
  etat.idseg.reset();
  listetoken tokens = etat.listetok ? std::move(*etat.listetok) : listetoken{};
  etat.listetok.reset();
  etat.idtok.reset();
  enregistrerlistetoken(g, etat, std::move(tokens), texte, id, {});
  return true;
}

// Adds the open token element, its form the pending text, to the open
// segment. Fails when no token or no segment is open.
bool fermerToken(EtatFondation& g, EtatLecture& etat) {
  const std::string forme = textePendantDecode(g, etat);
  if (!etat.idtok || !etat.idseg || !etat.listetok) return false;
  const std::string id = std::move(*etat.idtok);
  etat.idtok.reset();
  // A token element without text gives no token: an empty form would
  // count as a word of no length.
  if (!forme.empty()) etat.listetok->push_back(Token{{"orth", forme}, {"id", id}});
  return true;
}

}  // namespace

bool traiterbalise(EtatFondation& g, EtatLecture& etat, const std::string& nom, const std::string& attributs) {
  if (estConteneurOuvrant(etat, nom)) {
    // Text before a container lies outside it, unless the container is
    // nested in another one: then it is the outer one's text, cut here.
    if (!etat.idseg) {
      const std::string t = retracttext(etat);
      if (sansElements(etat)) enregistrerTexte(g, etat, t);
    }
    ++etat.conteneursouverts;
    etat.recordxml = true;
    return true;
  }
  if (estConteneurFermant(etat, nom)) {
    // The container's last text is its own: without segment elements it is
    // cut into segments here rather than dropped with the next text.
    if (!etat.idseg && sansElements(etat)) enregistrerTexte(g, etat, retracttext(etat));
    // Closing a container nested in another leaves the reader inside the
    // outer one.
    if (etat.conteneursouverts > 0) --etat.conteneursouverts;
    etat.recordxml = etat.conteneursouverts > 0;
    return true;
  }
  // A new segment closes the one still open, inside a container or not.
  if (estSegmentOuvrant(etat, nom) && etat.idseg) (void)fermerSegment(g, etat);
  if (etat.recordxml && estSegmentOuvrant(etat, nom)) {
    (void)retracttext(etat);
    const std::string v =
        decoderEntites(g, valeurAttributVue(attributs, etat.attributid.value_or("")).value_or(""));
    (void)incnbs(etat);
    std::string id = calcidseg(etat, v);
    writeLog(g, "Lecture du segment " + id);
    etat.idseg = std::move(id);
    etat.listetok.emplace();
    etat.idtok.reset();
    return true;
  }
  if (etat.recordxml && estSegmentFermant(etat, nom)) return fermerSegment(g, etat);
  if (estTokenOuvrant(etat, nom)) {
    // The token's form is its own text: what stood before it in the segment
    // is tokens of their own.
    if (etat.idseg) garderTexteHorsTokens(g, etat);
    else (void)retracttext(etat);
    const std::string v = decoderEntites(g, valeurAttributVue(attributs, "id").value_or(""));
    (void)incnbocc(etat);
    etat.idtok = calcidtok(etat, v);
    return true;
  }
  if (estTokenFermant(etat, nom)) return fermerToken(g, etat);
  // Any other tag. Inside an open segment it is an inline element whose
  // text belongs to the segment: the pending text stays. So it does inside
  // a container whose text is cut by the sentence rules (lirexml cuts it at
  // line breaks between tags).
  if (etat.idseg) return true;
  if (texteContinu(etat)) return true;
  (void)retracttext(etat);
  return true;
}

void lirexml(EtatFondation& g, EtatLecture& etat) {
  (void)readFileEntities(g, entityTablePath(g));
  RacineDocument racine;
  for (;;) {
    // The text of a segment left open runs to the end of the file, or to a
    // last tag that the file does not finish.
    // Views into the read buffer: the text and the tag are used before the
    // next read.
    std::optional<std::string_view> texte = lirejusquaVue(g, etat, "<");
    if (!texte) {
      if ((etat.idseg || texteContinu(etat)) && etat.lu) cumulerTexte(etat, *etat.lu);
      if (racine.ouverte())
        refuserCoupe(g, etat, "l'element <" + racine.nom + "> n'y est pas ferme");
      return;
    }
    if (texteContinu(etat) && coupureDeBloc(*texte)) enregistrerTexte(g, etat, prendreTexte(etat));
    else if (etat.idseg || texteContinu(etat)) cumulerTexte(etat, *texte);
    else traitertexte(etat, *texte);
    std::optional<std::string_view> contenu = lirejusquaVue(g, etat, ">");
    if (!contenu) {
      refuserCoupe(g, etat, "il se termine dans une balise");
      return;
    }
    EltAttributs ea = contenu_eltattributs(*contenu);
    racine.suivreContenu(*contenu, ea.element);
    assertmarquepreal(etat, ea.element);
    if (!traiterbalise(g, etat, ea.element, ea.attributs)) return;
  }
}

void finxml(EtatFondation& g, EtatLecture& etat) {
  if (etat.idseg && etat.idtok) {
    writeLog(g, "Fin de fichier avant la fin du token " + *etat.idtok + " : token enregistre tel quel");
    (void)fermerToken(g, etat);
  }
  if (etat.idseg) {
    writeLog(g, "Fin de fichier avant la fin du segment " + *etat.idseg + " : segment enregistre tel quel");
    (void)fermerSegment(g, etat);
  } else if (texteContinu(etat)) {
    // The text of a container left open runs to the end of the file.
    enregistrerTexte(g, etat, prendreTexte(etat));
  }
  etat.idseg.reset();
  etat.idtok.reset();
  etat.listetok.reset();
  etat.text.reset();
  // Each file starts outside its containers, as the first did.
  etat.recordxml = !etat.balisesintegration;
  etat.conteneursouverts = 0;
}

}  // namespace brivel
