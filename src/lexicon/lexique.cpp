/*
 * Builds a bilingual lexicon from the word correspondences of a run and writes it as HTML pages or
 * as text. The HTML road first makes or keeps the bitext page; then the lexicon store is reused or
 * rebuilt. A rebuild copies the tokens of both texts into the store, compiles the two patterns,
 * and turns each correspondence into counted key and equivalent pairs. The entry index that
 * results feeds the page writer, so the store must stay open until the pages are written. The
 * pattern automata live in the caller's state and are cleared at the end.
 */
#include "lexicon/lexique.h"

#include <algorithm>
#include <filesystem>
#include <optional>

#include "document/cotes.h"
#include "document/stores.h"
#include "export/ecriture.h"
#include "export/sorties.h"
#include "foundation/cellal.h"
#include "foundation/cellindco.h"
#include "foundation/keys.h"
#include "foundation/log.h"
#include "foundation/platform.h"
#include "foundation/tools.h"
#include "foundation/wrappers.h"
#include "lexicon/pagelexique.h"

namespace brivel {

namespace {

using store::Ref;

// These sizes matter when the indexes are created; a reused store is opened without passing them.
constexpr int kCleLexToken = 20;
constexpr int kCleLexDico = 30;
constexpr int kNoeudLex = 4;
// The chain of "_corresp.dat" whose records are the segment ids, and the
// index from a text-1 token id to its segment's id record.
constexpr std::string_view kIndexSegmentsCorresp = "index3";

bool sansMotif(std::string_view motif) { return motif.empty() || motif == "<>"; }

// The patterns in force during one build, compiled into the run's automata
// under the start states 1 (text 1) and 2 (text 2).
struct Filtres {
  bool filtrage1 = false;
  bool filtrage2 = false;
};

// Drops the start and stop anchors of one state and leaves those of the other pattern alone.
void retirerAncrages(EtatLexique& lex, std::uint32_t etat) {
  std::erase_if(lex.etatinitial_debut, [etat](const EtatInitial& e) { return e.state == etat; });
  std::erase_if(lex.etatinitial_arret, [etat](const EtatInitial& e) { return e.state == etat; });
}

// A malformed pattern keeps its flag and the transitions compiled before
// the fault: its tokens then pass only where that partial automaton
// recognises them.
Filtres initautomate(EtatLexique& lex, std::string_view source, std::string_view cible) {
  Filtres f;
  // States 1 and 2 are both reserved before compiling, even when only one text has a pattern, so
  // that they keep their meaning as start states.
  lex.dernieretat = 2;
  const auto compiler = [&lex](std::string_view motif, std::uint32_t etat) {
    // Transitions and anchors left under this state by an earlier pattern go first; otherwise
    // tokens of the old pattern would still be accepted. The anchors are then split off the
    // pattern, and the remaining body is what gets compiled.
    retractalltransitTok(lex, etat);
    retirerAncrages(lex, etat);
    lex.character = false;
    const std::string corps = traiterDebutArret(lex, motif, etat);
    (void)construireAutomate1(lex, corps, etat, 0);
  };
  if (!sansMotif(source)) {
    f.filtrage1 = true;
    compiler(source, 1);
  }
  if (!sansMotif(cible)) {
    f.filtrage2 = true;
    compiler(cible, 2);
  }
  lex.dernieretat.reset();
  return f;
}

// Clears the whole automaton, not just states 1 and 2. creeLexique calls it through its cleanup
// step, on failure as well as on success, once it has tried to open or build the store.
void nettoyerAutomates(EtatLexique& lex) {
  lex.transittok.clear();
  lex.etatinitial_debut.clear();
  lex.etatinitial_arret.clear();
  lex.character = false;
}

bool ancrageEnregistre(const std::vector<EtatInitial>& v, std::uint32_t etat) {
  for (const EtatInitial& e : v)
    if (e.state == etat) return true;
  return false;
}

// Whether the pattern of state `etat` recognises the token on its own.
bool reconnu(EtatLexique& lex, std::uint32_t etat, const Token& t) {
  // A state without both a start and a stop entry recognises nothing, so the anchors are looked up
  // below only when they exist.
  if (!ancrageEnregistre(lex.etatinitial_debut, etat) || !ancrageEnregistre(lex.etatinitial_arret, etat)) return false;
  // The token is searched as a sentence of its own, with no neighbours. The callback then accepts
  // only a match made of exactly this token, so an empty match does not count.
  const listetoken seul{t};
  const std::string debut(ancrageDebut(lex, etat));
  const std::string arret(ancrageArret(lex, etat));
  return chercheSuiteToken(lex, etat, seul, {}, {}, debut, arret, [&t](const SuiteToken& s) {
           return s.matched.size() == 1 && s.matched.front() == t;
         }).has_value();
}

// --- The lexicon store -----------------------------------------------------------

void traiterlistetoklex(store::Store& lexique, store::Index& index, const listetoken& tokens) {
  // The token is appended to the main chain and the index maps its id to that new record, which
  // lets the correspondences find it by id later.
  for (const Token& t : tokens) index.insert(tag_valeur(t, "id"), lexique.insertEnd("", t));
}

// The lexicon store must already be open. It is called for text 1 and then for text 2, which gives
// the main chain its order.
[[nodiscard]] bool traiterdbsegment(EtatFondation& g, std::string_view selSegment, store::Index& index) {
  if (!g.stores.isOpen(selSegment)) {
    writeLog(g, "Le texte " + std::string(selSegment) + " n'est pas ouvert : le lexique ne peut pas etre construit.");
    return false;
  }
  const store::Store& seg = g.stores.get(selSegment);
  store::Store& lexique = g.stores.get(kDbLexiqueBilingue);
  for (std::optional<Ref> r = seg.first(""); r; r = seg.next(*r))
    traiterlistetoklex(lexique, index, seg.read<cellsegment>(*r).tokens);
  return true;
}

// Keeps the order of ids, but an id that is not in the index is logged and left out, so the result
// can be shorter than the list asked for.
listetoken listeid_listetok(EtatFondation& g, store::Store& lexique, store::Index& index, const listechaine& ids) {
  listetoken out;
  for (const std::string& id : ids) {
    if (std::optional<Ref> r = index.search(id))
      out.push_back(lexique.read<Token>(*r));
    else
      writeLog(g, id + " non trouvee !");
  }
  return out;
}

// What one build shares between its collecting steps. All but the filters and the direction are
// references, so the stores and states must outlive it.
struct Collecte {
  EtatFondation& g;
  EtatLexique& lex;
  Filtres filtres;
  store::Store& lexique;
  store::Index& dico;
  std::uint8_t direction;
};

// Records one pair. A known key has its record replaced in place and its index entry left as it
// is; a new key gets a record at the end of the main chain with a count of 1, then its index
// entry.
void majdic(Collecte& c, std::string_view segment, const std::string& key, const std::string& equivalent) {
  if (std::optional<Ref> r = c.dico.search(key)) {
    c.lexique.replace(*r, addlisteequiv(c.lexique.read<EntreeLexique>(*r), segment, equivalent));
    return;
  }
  const EntreeLexique nouvelle{dic{equivalent, 1, {std::string(segment)}}};
  c.dico.insert(key, c.lexique.insertEnd("", nouvelle));
}

// The pairs of one correspondence, key tokens and equivalent tokens each
// through the pattern of its text when one is in force.
void majdico(Collecte& c, std::string_view segment, const listetoken& cles, const listetoken& equivalents) {
  // Filters and start states follow the text, not the role: in direction 2 the keys come from text
  // 2 and so go through state 2. Every accepted key is paired with every accepted equivalent, so 2
  // keys and 3 equivalents record 6 pairs.
  const bool deux = c.direction == 2;
  const std::uint32_t etatCle = deux ? 2 : 1, etatEq = deux ? 1 : 2;
  const bool filtreCle = deux ? c.filtres.filtrage2 : c.filtres.filtrage1;
  const bool filtreEq = deux ? c.filtres.filtrage1 : c.filtres.filtrage2;
  for (const Token& k : cles) {
    // A rejected key is dropped before the inner loop, which saves testing its equivalents.
    if (filtreCle && !reconnu(c.lex, etatCle, k)) continue;
    const std::string ck = cle(k);
    for (const Token& e : equivalents) {
      if (filtreEq && !reconnu(c.lex, etatEq, e)) continue;
      majdic(c, segment, ck, cle(e));
    }
  }
}

// Walks the correspondences of the run. A correspondence whose first text-1
// token has no segment in the store (a store from another extraction, or
// damaged) is logged and skipped: the ones after it still count.
void traiterdbcorresp(Collecte& c, store::Index& source, store::Index& cible) {
  EtatFondation& g = c.g;
  // Without a correspondence store the build still goes on: the lexicon is flushed with its tokens
  // but no entries.
  if (!ouvreInFile(g, kFichierCorresp, kDbCorresp)) {
    g.stores.flush(kDbLexiqueBilingue);
    return;
  }
  store::Store& co = g.stores.get(kDbCorresp);
  if (co.hasIndex(kIndexSegmentsCorresp)) {
    store::Index& segments = co.openIndex(kIndexSegmentsCorresp);
    for (std::optional<Ref> r = co.first(""); r; r = co.next(*r)) {
      const cellindco ind = co.read<cellindco>(*r);
      // The segment is found through the first text-1 token, so a correspondence without one
      // cannot be placed. This holds in direction 2 as well, where the recorded segment is still
      // that of text 1.
      if (ind.ids1.empty() || (c.direction != 1 && c.direction != 2)) continue;
      const std::optional<Ref> s = segments.search(ind.ids1.front());
      if (!s) {
        writeLog(g, "Correspondance ignoree : le segment de " + ind.ids1.front() + " non trouve !");
        continue;
      }
      const std::string segment = co.read<std::string>(*s);
      // Each side is resolved through the index of its own text; the direction then decides which
      // list gives the keys.
      const listetoken tokens1 = listeid_listetok(g, c.lexique, source, ind.ids1);
      const listetoken tokens2 = listeid_listetok(g, c.lexique, cible, ind.ids2);
      if (c.direction == 1)
        majdico(c, segment, tokens1, tokens2);
      else
        majdico(c, segment, tokens2, tokens1);
    }
  }
  db_ferme(g, kDbCorresp);
  g.stores.flush(kDbLexiqueBilingue);
}

// An absent record gives nullopt, which differs from every string, even an empty one. A store
// lacking its pattern records is therefore refused for reuse.
std::optional<std::string> premiereChaine(const store::Store& s, std::string_view chaine) {
  const std::optional<Ref> r = s.first(chaine);
  if (!r) return std::nullopt;
  return s.read<std::string>(*r);
}

std::optional<std::uint8_t> directionDe(const store::Store& s) {
  const std::optional<Ref> r = s.first(kChaineDirection);
  if (!r) return std::nullopt;
  return s.read<std::uint8_t>(*r);
}

// The lexicon store open under dblexique with its IndexDico, reused or built.
store::Index* ouvreoucreelexique(EtatFondation& g, EtatLexique& lex, const DemandeLexique& d) {
  // Gives the entry index, or null after any failure. The pointer belongs to the open lexicon
  // store, so it must not be used once that store is closed.
  const std::optional<std::string> nom = nomComplet(g, kFichierLexique);
  if (!nom) return nullptr;
  // The user is asked only when a lexicon file exists; agreeing to recalculate leads to the
  // creation below.
  if (platform::fileExists(*nom) &&
      !demande(g, "Un fichier de lexique bilingue existe deja. Voulez-vous le recalculer ?")) {
    writeLog(g, "Ouverture du fichier de lexique (lex.dat).");
    if (!ouvreInFile(g, kFichierLexique, kDbLexiqueBilingue)) return nullptr;
    store::Store& s = g.stores.get(kDbLexiqueBilingue);
    // Reused in the other direction, the store would list every pair
    // backwards: it is refused as one built from other patterns is.
    if (!s.hasIndex(kIndexLexDico) || premiereChaine(s, kChaineMotif1) != d.motifSource ||
        premiereChaine(s, kChaineMotif2) != d.motifCible || directionDe(s) != d.direction) {
      writeLog(g,
               "Le fichier de lexique (lex.dat) a ete construit avec d'autres motifs ou dans l'autre sens : il "
               "n'est pas reutilise.");
      db_ferme(g, kDbLexiqueBilingue);
      return nullptr;
    }
    return &s.openIndex(kIndexLexDico);
  }
  writeLog(g, "Creation du fichier de lexique (lex.dat)");
  // The selector may still hold a store from before, which must be closed before the new file is
  // created under it.
  if (g.stores.isOpen(kDbLexiqueBilingue)) db_ferme(g, kDbLexiqueBilingue);
  if (!cree(g, kFichierLexique, kDbLexiqueBilingue, Place::in_file)) return nullptr;
  store::Store& s = g.stores.get(kDbLexiqueBilingue);
  store::Index& source = s.createIndex(kIndexLexSource, kCleLexToken, kNoeudLex);
  store::Index& cible = s.createIndex(kIndexLexCible, kCleLexToken, kNoeudLex);
  store::Index& dico = s.createIndex(kIndexLexDico, kCleLexDico, kNoeudLex);
  // These three records are what a later run compares with its own request before it reuses the
  // store.
  s.insertEnd(kChaineMotif1, d.motifSource);
  s.insertEnd(kChaineMotif2, d.motifCible);
  s.insertEnd(kChaineDirection, d.direction);
  writeLog(g, "Creation des index (Id->Token)");
  // Both texts must be indexed before the correspondences are walked, since those hold only token
  // ids.
  if (!traiterdbsegment(g, kDbSegment1, source) || !traiterdbsegment(g, kDbSegment2, cible)) {
    db_ferme(g, kDbLexiqueBilingue);
    return nullptr;
  }
  Collecte c{g, lex, initautomate(lex, d.motifSource, d.motifCible), s, dico, d.direction};
  writeLog(g, "Enregistrement des correspondances");
  traiterdbcorresp(c, source, cible);
  return &dico;
}

// --- The bitext page --------------------------------------------------------------

std::optional<Ref> lienDeChaine(const store::Store& s, std::string_view chaine) {
  // The chain's first record holds a reference to the link, not the link itself; a null reference
  // counts as no link.
  const std::optional<Ref> terme = s.first(chaine);
  if (!terme) return std::nullopt;
  const Ref lien = s.read<Ref>(*terme);
  if (!lien) return std::nullopt;
  return lien;
}

// True means that a bitext page can be used. When the user keeps the existing page, the alignment
// store is not even opened; otherwise both end links are needed to export the range.
[[nodiscard]] bool conserveoucreealignement(EtatFondation& g, const Textes& textes, EtatExport& exportation,
                                            const std::string& bitexte) {
  if (platform::fileExists(bitexte) &&
      !demande(g, "Il existe deja un alignement des phrases en HTML. Voulez-vous le recalculer ?"))
    return true;
  if (!ouvreInFile(g, kFichierAlignement, kDbAlignement)) return false;
  const store::Store& al = g.stores.get(kDbAlignement);
  const std::optional<Ref> premier = lienDeChaine(al, kChaineDebut);
  const std::optional<Ref> dernier = lienDeChaine(al, kChaineFin);
  bool ok = false;
  if (!premier || !dernier)
    writeLog(g, std::string(kFichierAlignement) + " n'a pas de premier ou de dernier lien.");
  else
    ok = exporterAlignement(g, textes, exportation, bitexte, "html", "UTF-8", *premier, *dernier);
  // Reached with or without a successful export, so the alignment store does not stay open.
  db_ferme(g, kDbAlignement);
  return ok;
}

// --- Showing the page ----------------------------------------------------------------

// The page is shown at the address of the file as it was written; the
// browser is started only when the session names an executable file, and
// never through a shell.
void ouvrirsortie(EtatFondation& g, const std::string& sortie, std::string_view format, const Lanceur& lanceur) {
  if (format != "html") return;
  const std::string navigateur = g.session.value("Navigateur");
  std::error_code ec;
  const std::filesystem::path absolu = std::filesystem::absolute(sortie, ec);
  // If the absolute path cannot be worked out, the path is used as it was given.
  const std::string chemin = ec ? sortie : absolu.lexically_normal().string();
  // The tests run in order: the launcher is called only for a named, executable program. If any of
  // them fails, or the launcher returns false, the path is printed instead.
  if (!navigateur.empty() && platform::isExecutableFile(navigateur) && lanceur(navigateur, "file://" + partieUrl(chemin, true)))
    return;
  g.io.screen().line("Lexicon page: " + chemin);
  g.io.screen().flush();
}

std::string sansExtension(const std::string& f) {
  const std::size_t point = f.find_last_of('.');
  const std::size_t separateur = f.find_last_of("/\\");
  // A dot inside a folder name is no extension: "out/lex.html" gives "out/lex", but "v1.2/lex"
  // stays whole.
  if (point == std::string::npos || (separateur != std::string::npos && point < separateur)) return f;
  return f.substr(0, point);
}

// Writes one page through its export file; false after a log line when it
// could not be written whole.
template <class F>
[[nodiscard]] bool ecrirePage(EtatFondation& g, const std::string& nom, F&& contenu) {
  try {
    // The screen is selected again on both roads before anything is logged. Only platform errors
    // become a false result here; other exceptions pass through to the caller.
    FichierExport sortie(g, nom, HorsCodage::reference);
    const bool complet = contenu(sortie);
    g.io.selectScreen();
    if (!sortie.terminer(complet)) {
      writeLog(g, "Le fichier " + nom + " n'a pas pu etre ecrit completement.");
      return false;
    }
    return true;
  } catch (const platform::PlatformError& e) {
    g.io.selectScreen();
    writeLog(g, "Erreur d'ecriture dans " + nom + " : " + e.what());
    return false;
  }
}

}  // namespace

bool lancerNavigateur(const std::string& programme, const std::string& adresse) {
  return platform::startProgram(programme, {adresse}).has_value();
}

// A base of "be" with ctag "V" gives "be-V". Without a base the ctag is ignored and the orth
// stands alone.
std::string cle(const Token& t) {
  const std::string_view base = tag_valeur(t, "base");
  if (base.empty()) return std::string(tag_valeur(t, "orth"));
  const std::string_view ctag = tag_valeur(t, "ctag");
  if (ctag.empty()) return std::string(base);
  std::string k(base);
  k.push_back('-');
  k.append(ctag);
  return k;
}

// Searching from the end keeps hyphens inside the word: "porte-monnaie-N" gives "porte-monnaie".
std::string mot(std::string_view key) {
  const std::size_t p = key.rfind('-');
  return std::string(p == std::string_view::npos ? key : key.substr(0, p));
}

// Count and id list grow together, so the count equals the number of ids. A count of 2 with ids
// s4, s1 becomes 3 with s4, s4, s1 when the pair is found in s4 again.
EntreeLexique addlisteequiv(EntreeLexique entree, std::string_view segment, std::string_view equivalent) {
  for (dic& d : entree) {
    if (d.equivalent != equivalent) continue;
    ++d.count;
    d.segmentIds.insert(d.segmentIds.begin(), std::string(segment));
    return entree;
  }
  entree.push_back(dic{std::string(equivalent), 1, {std::string(segment)}});
  return entree;
}

EntreeLexique trielisteequiv(const EntreeLexique& entree) {
  EntreeLexique out = entree;
  // The sort must be stable so that equal counts stay in the order they were first met.
  std::stable_sort(out.begin(), out.end(), [](const dic& a, const dic& b) { return a.count > b.count; });
  return out;
}

bool creeLexique(EtatFondation& g, const Textes& textes, EtatExport& exportation, EtatLexique& lexique,
                 const DemandeLexique& d, const Lanceur& lanceur) {
  const bool html = d.format == "html";
  // For "out/lex.html" the bitext goes to "out/lex_bitext.html", the lexicon page to
  // "out/lex_lex.html" and the frame to "out/lex.html" itself.
  const std::string base = sansExtension(d.sortie);
  const std::string bitexte = html ? base + "_bitext.html" : std::string();
  // Nothing of the lexicon is open yet, so this failure needs no cleanup.
  if (html && !conserveoucreealignement(g, textes, exportation, bitexte)) return false;

  store::Index* dico = ouvreoucreelexique(g, lexique, d);
  const auto nettoyer = [&] {
    nettoyerAutomates(lexique);
    db_ferme(g, kDbLexiqueBilingue);
  };
  if (dico == nullptr) {
    nettoyer();
    return false;
  }
  // The page is given just the file name of the bitext, because the two files sit in the same
  // folder.
  const PageLexique page{html ? std::string_view("html") : std::string_view(d.format),
                         html ? platform::namePart(bitexte) : std::string(),
                         d.motifSource,
                         d.motifCible,
                         d.direction,
                         d.minCount,
                         d.minShare};
  bool ok = false;
  if (html) {
    writeLog(g, "Ecriture du lexique");
    const std::string pageLexique = base + "_lex.html";
    ok = ecrirePage(g, pageLexique, [&](FichierExport& sortie) {
      if (!ecrireentetelexique(g, sortie, page)) return false;
      // The closing part is written even when the entries failed, but the result still reports
      // that failure.
      const bool rangs = writedico(g, textes, sortie, page, *dico);
      ecrireFindeFichierAlignement(sortie, "html");
      return rangs;
    });
    // The frame refers to the lexicon page, so it is written only once that page is complete.
    if (ok) {
      writeLog(g, "Ecriture du frame avec lexique et bi-texte");
      ok = ecrirePage(g, d.sortie, [&](FichierExport& sortie) {
        sortie.ecrire(pageCadres(platform::namePart(pageLexique), platform::namePart(bitexte)));
        return true;
      });
    }
  } else {
    writeLog(g, "Ecriture du fichier de sortie");
    ok = ecrirePage(g, d.sortie, [&](FichierExport& sortie) {
      return ecrireentetelexique(g, sortie, page) && writedico(g, textes, sortie, page, *dico);
    });
  }
  // The entry index is no longer needed here. The store is closed before the page is shown, and
  // nothing is shown after a failed write.
  nettoyer();
  if (ok) ouvrirsortie(g, d.sortie, d.format, lanceur);
  return ok;
}

}  // namespace brivel
