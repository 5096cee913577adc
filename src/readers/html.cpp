#include "readers/html.h"

#include <fstream>
#include <utility>

#include "document/enregistrement.h"
#include "document/formes.h"
#include "foundation/entities.h"
#include "foundation/keys.h"
#include "foundation/log.h"
#include "foundation/platform.h"
#include "foundation/tools.h"
#include "foundation/wrappers.h"
#include "readers/balisage.h"
#include "readers/lecture.h"
#include "readers/lecturedocument.h"

namespace brivel {

namespace {

bool finDeNom(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '>' || c == '/'; }

std::string balise(const std::string& nom, const std::string& attributs) { return "<" + nom + " " + attributs + ">"; }

void majblank(EtatEntree& etat, std::string_view t) {
  if (!blank(t)) etat.notext = false;
}

std::vector<std::string> couper(std::string_view s, char sep) {
  std::vector<std::string> out;
  std::size_t debut = 0;
  for (;;) {
    std::size_t p = s.find(sep, debut);
    out.emplace_back(s.substr(debut, p == std::string_view::npos ? std::string_view::npos : p - debut));
    if (p == std::string_view::npos) return out;
    debut = p + 1;
  }
}

// Drops the tag-class store of an html file.
void fermerClasses(EtatFondation& g, EtatLecture& etat) {
  etat.indexpardefaut = nullptr;
  db_ferme(g, kDbBalises);
  (void)g.stores.remove(kNomDbBalises, store::Place::in_ems);
}

// Loads the tag classes; nothing (and no store left behind) when the file is
// missing or malformed.
std::optional<IndexClasses> chargerClasses(EtatFondation& g, EtatLecture& etat) {
  fermerClasses(g, etat);
  if (!cree(g, kNomDbBalises, kDbBalises, Place::in_ems)) return std::nullopt;
  store::Store& s = g.stores.get(kDbBalises);
  const store::Ref r = s.insertFront("", std::uint32_t{1});
  IndexClasses ix;
  for (int i = 0; i < 4; ++i) ix.classe[i] = &s.createIndex("index" + std::to_string(i + 1), 20, 4);
  const std::string chemin = platform::joinPath(g.session.value("RepertoireBrivel"), kFichierClassesHtml);
  std::ifstream in(chemin, std::ios::binary);
  if (!in || !platform::fileExists(chemin)) {
    writeLog(g, "impossible d'ouvrir le fichier param.format.html.txt");
    fermerClasses(g, etat);
    return std::nullopt;
  }
  std::string ligne;
  store::Index* defaut = nullptr;
  for (int i = 0; i < 5; ++i) {
    if (!std::getline(in, ligne)) break;
    std::erase(ligne, '\r');
    std::vector<std::string> champs = couper(ligne, '\t');
    if (champs.size() != 2) break;
    if (i < 4) {
      for (const std::string& nom : couper(champs[1], ' ')) {
        ix.classe[i]->insert(nom, r);
        ix.classe[i]->insert("/" + nom, r);
      }
    } else {
      const std::string n = trim(champs[1]);
      if (n.size() == 1 && n[0] >= '1' && n[0] <= '4') defaut = ix.classe[n[0] - '1'];
    }
  }
  if (!defaut) {
    fermerClasses(g, etat);
    return std::nullopt;
  }
  (void)readFileEntities(g, entityTablePath(g));
  etat.indexpardefaut = defaut;
  etat.concattext = std::string();
  etat.balisesext = std::string();
  etat.numbalise = 0;
  etat.pilebalisesouvertes = listetoken{};
  etat.baliseinterne.clear();
  etat.notext = true;
  return ix;
}

void ecrireStructure(EtatFondation& g, EtatLecture& etat, const std::string& balises) {
  if (!etat.treedbstructure) return;
  store::Store& s = g.stores.get(kDbStructure);
  const store::Ref r = s.insertEnd("", balises);
  etat.treedbstructure->insert(num_key(etat.nbseg.value_or(0) + 1, 8), r);
}

// Steps of a boundary tag that end the current chunk.
void finirChunk(EtatFondation& g, EtatLecture& etat) {
  const std::string t = retracttext(etat);
  std::string c = etat.concattext ? std::move(*etat.concattext) : std::string();
  etat.concattext.reset();
  majblank(etat, t);
  enregistrertexte(g, etat, c + t);
  etat.concattext = std::string();
  etat.notext = true;
}

void ajouterInterne(EtatEntree& etat, std::string element) {
  const std::uint32_t n = etat.numbalise.value_or(0);
  etat.numbalise = n + 1;
  etat.baliseinterne.emplace_back(std::to_string(n), std::move(element));
  const std::string t = retracttext(etat);
  // Appended in place: a page without boundary tags is one chunk.
  if (!etat.concattext) etat.concattext.emplace();
  std::string& c = *etat.concattext;
  c += t;
  c += "<[";
  c += std::to_string(n);
  c += "]>";
  majblank(etat, t);
}

// An element read whole (script, style, ruby...) that never closes holds
// the rest of the page: what was read before it is not the whole page, so
// the page is refused.
void malforme(EtatFondation& g, EtatLecture& etat, const std::string& nom, const std::string& attributs) {
  writeLog(g, "Fichier malforme : pas de balise fermante pour " + balise(nom, attributs));
  refuserTexte(g, etat, "ne ferme jamais son element <" + nom + ">");
}

// What a markup form is for the re-balancing: the opening or the closing tag
// of an element that can hold content, named; anything else (a void or
// self-closing tag, a whole element, a comment, text) is neither.
struct BaliseSimple {
  std::string_view nom;
  bool fermante = false;
};

bool elementVide(std::string_view nom) {
  static constexpr std::string_view vides[] = {"area", "base",  "br",     "col",   "embed", "hr",
                                               "img",  "input", "keygen", "link",  "meta",  "param",
                                               "source", "track", "wbr"};
  for (std::string_view v : vides)
    if (v == nom) return true;
  return false;
}

std::optional<BaliseSimple> baliseSimple(std::string_view t) {
  // A single tag: its only ">" is its last byte (attribute texts hold none).
  if (t.size() < 3 || t.front() != '<' || t.find('>') != t.size() - 1) return std::nullopt;
  BaliseSimple b;
  std::size_t debut = 1;
  if (t[1] == '/') {
    b.fermante = true;
    debut = 2;
  }
  const char c = t[debut];
  if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) return std::nullopt;
  std::size_t fin = debut;
  while (fin < t.size() && !finDeNom(t[fin])) ++fin;
  b.nom = t.substr(debut, fin - debut);
  if (b.fermante) return b;
  if (elementVide(b.nom)) return std::nullopt;
  std::string_view avant = t.substr(0, t.size() - 1);
  while (!avant.empty() && (avant.back() == ' ' || avant.back() == '\t' || avant.back() == '\n')) avant.remove_suffix(1);
  if (avant.back() == '/') return std::nullopt;
  return b;
}

std::string_view texteBalise(const Token& t) {
  const std::string_view b = tag_valeur(t, "tag");
  return b.empty() ? tag_valeur(t, "orth") : b;
}

Token fermeture(std::string_view nom) { return Token{{"tag", "</" + std::string(nom) + ">"}}; }

}  // namespace

bool cherchebal(const EtatEntree& etat, store::Index* cible, const IndexClasses& ix, const std::string& nom) {
  if (cible->search(nom)) return true;
  if (cible != etat.indexpardefaut) return false;
  for (store::Index* autre : ix.classe)
    if (autre != cible && autre->search(nom)) return false;
  return true;
}

std::size_t compteouvrante(std::string_view ouvrante, std::string_view texte) {
  std::size_t n = 0;
  for (std::size_t p = texte.find(ouvrante); p != std::string_view::npos; p = texte.find(ouvrante, p + 1)) {
    const std::size_t apres = p + ouvrante.size();
    if (apres < texte.size() && finDeNom(texte[apres])) ++n;
  }
  return n;
}

std::optional<std::string> lirejusquafermante(EtatFondation& g, EtatLecture& etat, std::string_view ouvrante,
                                              std::string_view fermante) {
  std::string contenu;
  for (std::size_t profondeur = 1; profondeur > 0;) {
    std::optional<std::string> texte = lirejusqua(g, etat, fermante);
    if (!texte) return std::nullopt;
    profondeur = profondeur - 1 + compteouvrante(ouvrante, *texte);
    contenu += *texte;
    contenu += fermante;
  }
  return contenu;
}

bool traiterbalisexml(EtatFondation& g, EtatLecture& etat, const IndexClasses& ix, const std::string& nom,
                      const std::string& attributs) {
  const bool fermante = !nom.empty() && nom[0] == '/';
  // Classes tried in the order boundary, opaque, inline element, inline tag.
  if (cherchebal(etat, ix.classe[0], ix, nom)) {
    finirChunk(g, etat);
    *etat.balisesext += balise(nom, attributs);
    return true;
  }
  // A closing tag of an element class met alone has no content to read: it
  // is a boundary.
  const bool opaque = cherchebal(etat, ix.classe[2], ix, nom);
  const bool interne = !opaque && cherchebal(etat, ix.classe[3], ix, nom);
  if ((opaque || interne) && fermante) {
    finirChunk(g, etat);
    *etat.balisesext += balise(nom, attributs);
    return true;
  }
  if (opaque) {
    finirChunk(g, etat);
    std::optional<std::string> contenu = lirejusquafermante(g, etat, "<" + nom, "</" + nom + ">");
    if (!contenu) {
      malforme(g, etat, nom, attributs);
      return false;
    }
    *etat.balisesext += balise(nom, attributs) + *contenu;
    return true;
  }
  if (interne) {
    std::optional<std::string> contenu = lirejusquafermante(g, etat, "<" + nom, "</" + nom + ">");
    if (!contenu) {
      malforme(g, etat, nom, attributs);
      return false;
    }
    ajouterInterne(etat, balise(nom, attributs) + *contenu);
    return true;
  }
  ajouterInterne(etat, balise(nom, attributs));
  return true;
}

namespace {

// The pile after the markup token t: an opening tag pushed, a closing tag
// popping its name and the tags opened after it, whose closing tags go to
// fermetures when it is given.
void suivreBalise(listetoken& pile, const Token& t, listetoken* fermetures) {
  const std::optional<BaliseSimple> b = baliseSimple(texteBalise(t));
  if (!b) return;
  if (!b->fermante) {
    // A page that never closes its inline tags would otherwise have them all
    // opened again and closed in every piece of markup after them.
    if (pile.size() >= kPileBalisesMax) pile.erase(pile.begin());
    pile.push_back(t);
    return;
  }
  std::size_t k = pile.size();
  while (k > 0 && baliseSimple(texteBalise(pile[k - 1]))->nom != b->nom) --k;
  if (k == 0) return;
  // Tags opened after it and not closed end with it.
  if (fermetures)
    for (std::size_t j = pile.size(); j > k; --j)
      fermetures->push_back(fermeture(baliseSimple(texteBalise(pile[j - 1]))->nom));
  pile.resize(k - 1);
}

}  // namespace

listetoken reequilibrerBalises(listetoken& pile, const listetoken& tokens) {
  listetoken out(pile);
  for (const Token& t : tokens) {
    suivreBalise(pile, t, &out);
    out.push_back(t);
  }
  for (std::size_t j = pile.size(); j > 0; --j) out.push_back(fermeture(baliseSimple(texteBalise(pile[j - 1]))->nom));
  return out;
}

bool segmentvide(const listechaine& segment) {
  if (segment.size() % 2 != 0) return false;
  for (std::size_t i = 1; i < segment.size(); i += 2) {
    const std::string& f = segment[i];
    if (f.empty() || f.front() != '<' || f.back() != '>') return false;
  }
  return true;
}

void groupesegmentsvides(std::vector<listechaine>& segments) {
  if (segments.size() < 2 || !segmentvide(segments.back())) return;
  listechaine dernier = std::move(segments.back());
  segments.pop_back();
  segments.back().insert(segments.back().end(), dernier.begin(), dernier.end());
}

void enregistrertexte(EtatFondation& g, EtatLecture& etat, const std::string& chunk) {
  if (!etat.notext) {
    writeLog(g, "Texte traite : " + chunk + "\n");
    std::string p = etat.balisesext ? std::move(*etat.balisesext) : std::string();
    ecrireStructure(g, etat, p);
    etat.balisesext = std::string();
    std::vector<listechaine> segments = bloc_listeSegment(etat, decoderEntites(g, chunk));
    groupesegmentsvides(segments);
    // The inline tags that the segments open or close are open or closed for
    // the markup that follows them.
    if (!etat.pilebalisesouvertes) etat.pilebalisesouvertes.emplace();
    for (const listechaine& seg : segments)
      for (std::size_t i = 1; i < seg.size(); i += 2)
        if (seg[i].size() > 2 && seg[i].front() == '<' && seg[i].back() == '>') {
          Token t{{"tag", seg[i]}};
          if (!seg[i - 1].empty()) t.append("esp", seg[i - 1]);
          suivreBalise(*etat.pilebalisesouvertes, t, nullptr);
        }
    enregistrerlisteseg(g, etat, std::move(segments));
    etat.baliseinterne.clear();
    return;
  }
  // Markup only: it lies between two segments.
  const std::uint32_t n = etat.nbseg.value_or(0);
  const listechaine formes = chaine_listeforme(etat, chunk);
  etat.baliseinterne.clear();
  if (formes.empty()) return;
  listetoken tokens;
  tokens.reserve(formes.size() / 2);
  for (std::size_t i = 0; i + 1 < formes.size(); i += 2) {
    const std::string& f = formes[i + 1];
    Token t{{f.front() == '<' && f.back() == '>' ? "tag" : "orth", f}};
    if (!formes[i].empty()) t.append("esp", formes[i]);
    tokens.push_back(std::move(t));
  }
  writeLog(g, "Ajout de balises ouvrantes apres le segment " + std::to_string(n));
  writeLog(g, "Ajout de balises fermantes avant le segment " + std::to_string(n + 1));
  if (!etat.pilebalisesouvertes) etat.pilebalisesouvertes.emplace();
  std::string texte;
  for (const Token& t : reequilibrerBalises(*etat.pilebalisesouvertes, tokens)) {
    texte += tag_valeur(t, "esp");
    texte += texteBalise(t);
  }
  if (!etat.balisesext) etat.balisesext = std::string();
  *etat.balisesext += texte;
}

namespace {

// The text step of a page: the piece becomes the pending text, white space at
// either end kept as one blank, so that the words on both sides of an inline
// element keep the blank that parted them ("Hello <b>big</b> world");
// white space alone is one blank after the pending text.
void traitertextePage(EtatEntree& etat, std::string_view piece) {
  if (piece.empty()) return;
  const auto blanc = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  const bool avant = blanc(piece.front()), apres = blanc(piece.back());
  std::string t = trim(piece);
  if (t.empty()) {
    if (!etat.text) etat.text = " ";
    else if (etat.text->empty() || etat.text->back() != ' ') *etat.text += ' ';
    return;
  }
  if (avant) t.insert(0, 1, ' ');
  if (apres) t += ' ';
  etat.text = std::move(t);
}

}  // namespace

void lirehtml(EtatFondation& g, EtatLecture& etat) {
  std::optional<IndexClasses> ix = chargerClasses(g, etat);
  if (!ix) return;
  for (;;) {
    std::optional<UniteBalise> u = lirebaliseoutexte(g, etat);
    if (!u) return;
    traitertextePage(etat, u->texte);
    assertmarquepreal(etat, u->element);
    if (!traiterbalisexml(g, etat, *ix, u->element, u->attributs)) return;
  }
}

void finhtml(EtatFondation& g, EtatLecture& etat) {
  // Text that no boundary tag closed before the end of the file is still a
  // chunk of the document.
  if (etat.indexpardefaut && (etat.text || (etat.concattext && !etat.concattext->empty()))) finirChunk(g, etat);
  std::string p = etat.balisesext ? std::move(*etat.balisesext) : std::string();
  etat.balisesext.reset();
  if (!p.empty()) ecrireStructure(g, etat, p);
  etat.concattext.reset();
  etat.pilebalisesouvertes.reset();
  etat.notext = false;
  etat.text.reset();
}

}  // namespace brivel
