/*
 * Keeps the learnt parameters and their co-occurrence companion through a whole session, along
 * with the stop lists built from them. Opening copies both files into memory images and moves the
 * counters, the next codes and the index pointers into EtatCorresp, where the other code uses and
 * changes them. Closing does the reverse: the state goes back into its chains, is cleared, and the
 * images are copied to file or dropped. Nothing learnt reaches the disk before such a copy. When
 * the parameter file has changed since the last run, both texts are coded again before it is used.
 */
#include "corresp/paramcorr.h"

#include <fstream>
#include <vector>

#include "config/parametres.h"
#include "config/session.h"
#include "corresp/codescorr.h"
#include "document/parametres_xml.h"
#include "document/stores.h"
#include "foundation/log.h"
#include "foundation/platform.h"
#include "foundation/tools.h"
#include "foundation/wrappers.h"

namespace brivel {

namespace {

using SP = store::Place;
using store::Ref;
using store::Store;

// The run's journal file symbol (opened by the run set-up).
constexpr std::string_view kJournal = "journal";
constexpr std::string_view kDbSession = "dbsession";

// The counter starts at "$$$", held as one string per byte, the form lireCode accepts.
const std::vector<std::string> kCodeInitial = {"$", "$", "$"};

void enregistrer(EtatFondation& g, std::string_view selector) { g.db_ouvertes.emplace_back(selector); }

// Readers take the first record of a chain, so replacing that one, rather than adding another, is
// what makes the new value count.
template <class T>
void remplacerPremier(Store& s, std::string_view chain, const T& value) {
  if (std::optional<Ref> ref = s.first(chain)) s.replace(*ref, value);
  else s.insertEnd(chain, value);
}

// The code counter as stored: three one-byte strings, or none once every
// code of the language has been given (so that reopening gives no code
// twice).
std::vector<std::string> listeCode(const std::optional<std::string>& compteur) {
  std::vector<std::string> out;
  if (compteur)
    for (char c : *compteur) out.emplace_back(1, c);
  return out;
}

// The outer optional is empty when the chain is missing or malformed, the inner one when the
// counter is exhausted. So {"$","$","A"} gives "$$A", an empty list gives an exhausted counter,
// and a list of two strings is refused.
std::optional<std::optional<std::string>> lireCode(const Store& s, std::string_view chain) {
  std::optional<Ref> ref = s.first(chain);
  if (!ref) return std::nullopt;
  std::vector<std::string> liste = s.read<std::vector<std::string>>(*ref);
  if (liste.empty()) return std::optional<std::string>();  // exhausted
  if (liste.size() != 3) return std::nullopt;
  std::string code;
  for (const std::string& c : liste) {
    if (c.size() != 1) return std::nullopt;
    code += c;
  }
  return std::optional<std::string>(code);
}

// The learnt counters and the code counters live in state entries while the
// store is open: they go back into their chains before the image is saved.
void ecrireEtat(EtatFondation& g, EtatCorresp& etat) {
  // Call this only when etatComplet holds. An absent counter is skipped, but an absent code is
  // written as an empty list, which the next opening reads as exhausted; on a cleared state that
  // would end the giving of codes for good.
  Store& s = g.stores.get(kDbParamCorr);
  for (std::string_view chain : kCompteursParamCorr)
    if (const std::optional<std::uint32_t>& v = compteurParamCorr(etat, chain)) remplacerPremier(s, chain, *v);
  remplacerPremier(s, "codeaaa1", listeCode(etat.codeaaa1));
  remplacerPremier(s, "codeaaa2", listeCode(etat.codeaaa2));
}

// The index pointers lead into the open images, so they are cleared before those are closed. The
// flag modifdbparamcorr is left to the caller.
void effacerEtat(EtatCorresp& etat) {
  for (std::string_view chain : kCompteursParamCorr) compteurParamCorr(etat, chain).reset();
  etat.codeaaa1.reset();
  etat.codeaaa2.reset();
  etat.listetagcleindex.reset();
  etat.listenouveauxfichiers.reset();
  etat.treedbparamcorr1 = nullptr;
  etat.treedbparamcorr2 = nullptr;
  etat.treedbparamcorrcode1 = nullptr;
  etat.treedbparamcorrcode2 = nullptr;
  etat.treedbparamcorrcooc = nullptr;
}

// Whether every entry that an opening sets is there. The code counters are
// left out: an exhausted counter is absent by design.
bool etatComplet(EtatCorresp& etat) {
  for (std::string_view chain : kCompteursParamCorr)
    if (!compteurParamCorr(etat, chain)) return false;
  return etat.listetagcleindex && etat.listenouveauxfichiers && etat.treedbparamcorr1 && etat.treedbparamcorr2 &&
         etat.treedbparamcorrcode1 && etat.treedbparamcorrcode2 && etat.treedbparamcorrcooc;
}

// Drops both images without saving: whatever has not been copied to file before this call is lost.
void fermerImages(EtatFondation& g, std::string_view name) {
  const std::string cooc = nomFichierCooc(name);
  db_ferme(g, kDbParamCorr);
  db_ferme(g, kDbParamCorrCooc);
  (void)g.stores.remove(name, SP::in_ems);
  (void)g.stores.remove(cooc, SP::in_ems);
}

// Opens the file into a memory image of the same name under the selector.
bool ouvrirEnMemoire(EtatFondation& g, std::string_view selector, std::string_view file, bool accepterInvalide) {
  // A selector already in use is refused, not reopened, since its image may hold changes that are
  // not yet saved.
  if (g.stores.isOpen(selector)) {
    writeLog(g, "Impossible d'ouvrir " + std::string(file));
    return false;
  }
  try {
    // The file is opened read-only, copied to memory and closed, then the selector is opened again
    // on the image. Later writes therefore touch the image, and the file keeps its content until a
    // closing copies back.
    if (accepterInvalide) g.stores.openReadOnly(selector, file, SP::in_file, true);
    else g.stores.openReadOnly(selector, file, SP::in_file, false);
    g.stores.copy(selector, file, SP::in_ems);
    g.stores.close(selector);
    g.stores.open(selector, file, SP::in_ems);
  } catch (const std::exception&) {
    // The failure may come at any of the steps, so the selector may be open or closed here and a
    // partial image may exist; both are cleared so that a new attempt can start.
    if (g.stores.isOpen(selector)) g.stores.close(selector);
    (void)g.stores.remove(file, SP::in_ems);
    writeLog(g, "Impossible d'ouvrir " + std::string(file));
    return false;
  }
  enregistrer(g, selector);
  return true;
}

void ecrireJournal(EtatFondation& g, std::string_view name) {
  // The journal is optional; without it the harmonisation goes on unrecorded.
  if (!g.io.isOpen(kJournal)) return;
  g.io.selectOutput(kJournal);
  writeDateTime(g);
  g.io.write("Harmonisation des index avec le fichier de parametres : " + std::string(name));
  g.io.newline();
  g.io.flush(kJournal);
  // Output goes back to the screen, or later messages would land in the journal.
  g.io.selectScreen();
}

// Re-codes both texts after an opening; on failure the stores are closed
// unsaved, so that no code given to half a text is kept.
bool harmoniser(EtatFondation& g, EtatCorresp& etat, std::string_view name) {
  const listechaine attrs = *etat.listetagcleindex;
  // Needs a successful opening, which sets the attributes and pointers read here. Side 2 is not
  // started when side 1 fails.
  bool ok = majCodeAAA(g, etat, 1, kDbSegment1, *etat.treedbparamcorr1, *etat.treedbparamcorrcode1, attrs) &&
            majCodeAAA(g, etat, 2, kDbSegment2, *etat.treedbparamcorr2, *etat.treedbparamcorrcode2, attrs);
  if (!ok) {
    effacerEtat(etat);
    etat.modifdbparamcorr = false;
    fermerImages(g, name);
    return false;
  }
  ecrireJournal(g, name);
  // The stamp is renewed only after both sides are coded. After a failure the old one stays, so
  // the next opening finds a difference and harmonises again.
  majparamcorrtimestamp(g, name);
  return true;
}

}  // namespace

std::optional<std::uint32_t>& compteurParamCorr(EtatCorresp& etat, std::string_view chain) {
  if (chain == "nbbin") return etat.nbbin;
  if (chain == "nbcar1") return etat.nbcar1;
  if (chain == "nbcar2") return etat.nbcar2;
  if (chain == "nbtok1") return etat.nbtok1;
  if (chain == "nbtok2") return etat.nbtok2;
  if (chain == "nbpos1") return etat.nbpos1;
  if (chain == "nbpos2") return etat.nbpos2;
  if (chain == "nbtrans") return etat.nbtrans;
  if (chain == "nbcog1") return etat.nbcog1;
  if (chain == "nbcog2") return etat.nbcog2;
  if (chain == "nbcog0") return etat.nbcog0;
  // "nbcomp" is reached by falling through, as is any unknown name. A new counter needs its own
  // test above, or it would share this entry.
  return etat.nbcomp;
}

// Only a dot inside the file name marks an extension. "param/ParamCorr.dat" gives
// "param/ParamCorr.cooc.dat", while "a.b/corr" keeps its folder whole and gives
// "a.b/corr.cooc.dat".
std::string nomFichierCooc(std::string_view paramFile) {
  const std::size_t debutNom = paramFile.size() - platform::namePart(paramFile).size();
  const std::size_t point = paramFile.rfind('.');
  std::string base(paramFile);
  if (point != std::string_view::npos && point >= debutNom) base.resize(point);
  return base + ".cooc.dat";
}

// Writes an empty pair of files and leaves them closed; ouvrirDbParamCorr is what makes them
// usable.
bool creerDbParamCorr(EtatFondation& g, std::string_view name, std::string_view stoplist1, std::string_view stoplist2,
                      std::string_view cleIndex) {
  if (!confirmerEcrasement(g, name)) return false;
  if (g.stores.isOpen(kDbParamCorr) || g.stores.isOpen(kDbParamCorrCooc)) return false;
  try {
    Store& s = g.stores.create(kDbParamCorr, name, SP::in_file);
    s.createIndex(kIndexCle1, kCleParamCorr, kNoeudParamCorr);
    s.createIndex(kIndexCle2, kCleParamCorr, kNoeudParamCorr);
    s.createIndex(kIndexCode1, kCodeParamCorr, kNoeudParamCorr);
    s.createIndex(kIndexCode2, kCodeParamCorr, kNoeudParamCorr);
    Store& c = g.stores.create(kDbParamCorrCooc, nomFichierCooc(name), SP::in_file);
    c.createIndex(kIndexCooc, kCleCooc, kNoeudParamCorr);
    // Each counter gets a record even at zero, because the opening refuses a store in which one of
    // these chains is missing.
    for (std::string_view chain : kCompteursParamCorr) s.insertEnd(chain, std::uint32_t{0});
    s.insertEnd("calcp0", std::uint32_t{0});
    s.insertEnd("stoplist1", std::string(stoplist1));
    s.insertEnd("stoplist2", std::string(stoplist2));
    s.insertEnd("listefichiers", std::vector<std::string>{});
    s.insertEnd("cleindex", std::string(cleIndex));
    s.insertEnd("codeaaa1", kCodeInitial);
    s.insertEnd("codeaaa2", kCodeInitial);
    g.stores.close(kDbParamCorr);
    g.stores.close(kDbParamCorrCooc);
  } catch (const store::StoreError&) {
    // Either store may be open when the error comes, so each is tested before it is closed and its
    // selector freed.
    if (g.stores.isOpen(kDbParamCorr)) g.stores.close(kDbParamCorr);
    if (g.stores.isOpen(kDbParamCorrCooc)) g.stores.close(kDbParamCorrCooc);
    writeLog(g, "Impossible de creer " + std::string(name));
    return false;
  }
  return true;
}

// All that is read goes into locals first and reaches etat only once both stores and their indexes
// have opened. A failed opening thus leaves the state as it was and closes both images.
bool ouvrirDbParamCorr(EtatFondation& g, EtatCorresp& etat, std::string_view name) {
  if (!ouvrirEnMemoire(g, kDbParamCorr, name, true)) return false;
  Store& s = g.stores.get(kDbParamCorr);
  store::Index* i1 = nullptr;
  store::Index* i2 = nullptr;
  store::Index* c1 = nullptr;
  store::Index* c2 = nullptr;
  std::vector<std::pair<std::string_view, std::uint32_t>> compteurs;
  std::optional<std::string> code1;
  std::optional<std::string> code2;
  std::string cleIndex;
  bool lisible = true;
  try {
    i1 = &s.openIndex(kIndexCle1);
    i2 = &s.openIndex(kIndexCle2);
    c1 = &s.openIndex(kIndexCode1);
    c2 = &s.openIndex(kIndexCode2);
    for (std::string_view chain : kCompteursParamCorr) {
      std::optional<Ref> ref = s.first(chain);
      if (!ref) {
        lisible = false;
        break;
      }
      compteurs.emplace_back(chain, s.read<std::uint32_t>(*ref));
    }
    auto l1 = lireCode(s, "codeaaa1");
    auto l2 = lireCode(s, "codeaaa2");
    std::optional<Ref> cle = s.first("cleindex");
    // An exhausted code counter passes this test, since only the outer optional is looked at.
    if (!l1 || !l2 || !cle) lisible = false;
    else {
      code1 = *l1;
      code2 = *l2;
      cleIndex = s.read<std::string>(*cle);
    }
  } catch (const store::StoreError&) {
    lisible = false;
  }
  // A file that is no parameter store is refused before the companion is
  // touched, and leaves nothing open.
  if (!lisible) {
    writeLog(g, "Impossible d'ouvrir " + std::string(name));
    fermerImages(g, name);
    return false;
  }
  const std::string cooc = nomFichierCooc(name);
  // The helper has already logged its own failure, so only the parameter image remains to be
  // closed.
  if (!ouvrirEnMemoire(g, kDbParamCorrCooc, cooc, false)) {
    fermerImages(g, name);
    return false;
  }
  store::Index* ic = nullptr;
  try {
    ic = &g.stores.get(kDbParamCorrCooc).openIndex(kIndexCooc);
  } catch (const store::StoreError&) {
    writeLog(g, "Impossible d'ouvrir " + cooc);
    fermerImages(g, name);
    return false;
  }
  // From here on etat holds the current values, and the chains in the store are out of date until
  // ecrireEtat runs.
  for (auto& [chain, v] : compteurs) compteurParamCorr(etat, chain) = v;
  etat.codeaaa1 = code1;
  etat.codeaaa2 = code2;
  etat.listetagcleindex = analyseCleIndex(cleIndex);
  etat.listenouveauxfichiers = std::vector<std::string>{};
  etat.treedbparamcorr1 = i1;
  etat.treedbparamcorr2 = i2;
  etat.treedbparamcorrcode1 = c1;
  etat.treedbparamcorrcode2 = c2;
  etat.treedbparamcorrcooc = ic;
  // A stop-list name corrected here changes the memory image only; the file gets it when the image
  // is saved.
  teststoplist(g, "stoplist1");
  teststoplist(g, "stoplist2");
  return true;
}

// Tries the file named in the parameters, then a default file for the language pair. The first is
// recoded only if its time stamp differs from the session's; the default is always recoded, as the
// texts have not yet been matched to it.
bool ouvrirDbParamCorrSiExistence(EtatFondation& g, ParametresAlignement& p, EtatCorresp& etat) {
  static constexpr std::string_view kOuverture =
      "Ouverture des fichiers de parametres pour les correspondances lexicales.";
  const std::string name = p.paramcorr.value_or("");
  if (!name.empty() && platform::fileExists(name)) {
    const std::string stamp = g.session.value(kParamCorrTimeStamp);
    writeLog(g, kOuverture);
    if (!ouvrirDbParamCorr(g, etat, name)) return false;
    // An equal stamp means that the file is the one the texts were last coded against, so their
    // codes still hold. With no stamp in the session that cannot be known, and the texts are coded
    // again.
    if (!stamp.empty() && fileTimeStamp(name) == stamp) return true;
    writeLog(g, "La date du fichier de parametres a change. Harmonisation des index.");
    return harmoniser(g, etat, name);
  }
  // With suffixes "fr" and "en" the name ends in "param/ParamCorrfren.dat". No separator is added
  // after RepertoireBrivel, so the field has to end with one.
  const std::string defaut = lireChampSession(g, "RepertoireBrivel") + "param/ParamCorr" +
                             lireChampSession(g, "Suffixe1") + lireChampSession(g, "Suffixe2") + ".dat";
  if (!platform::fileExists(defaut)) return false;
  // The default becomes the run's parameter file and is saved if the parameter file's name can be
  // formed, so that a later run takes the first branch. A failed save does not stop the opening.
  p.paramcorr = defaut;
  if (std::optional<std::string> fichier = nomComplet(g, "_Parametres.dat")) (void)sauverParametres(g, p, *fichier);
  writeLog(g, "Harmonisation des index pour les correspondances lexicales.");
  if (!ouvrirDbParamCorr(g, etat, defaut)) return false;
  return harmoniser(g, etat, defaut);
}

void majparamcorrtimestamp(EtatFondation& g, std::string_view name) {
  const std::string stamp = fileTimeStamp(name);
  // When no stamp can be had, the former one is kept instead of being replaced by nothing.
  if (stamp.empty()) return;
  // Removing the old values first leaves a single stamp to compare with.
  g.session.removeAll(kParamCorrTimeStamp);
  g.session.append(std::string(kParamCorrTimeStamp), stamp);
  if (g.stores.isOpen(kDbSession)) sauverChampSession(g, kDbSession, kParamCorrTimeStamp);
}

bool fermerDbParamCorr(EtatFondation& g, EtatCorresp& etat, std::string_view name) {
  // With no store open there is nothing to save, but the state and any leftover image are still
  // cleared.
  if (!g.stores.isOpen(kDbParamCorr)) {
    effacerEtat(etat);
    etat.modifdbparamcorr = false;
    fermerImages(g, name);
    return true;
  }
  // The entries go back into their chains first: a saved store must never
  // give again a code that one of its records holds.
  const bool complet = etatComplet(etat);
  if (complet) ecrireEtat(g, etat);
  effacerEtat(etat);
  // An incomplete state is not saved even if it was modified, since its chains were not brought up
  // to date above. The flag has to be read before the next line clears it.
  const bool modifie = complet && etat.modifdbparamcorr;
  etat.modifdbparamcorr = false;
  // The question is put only when there is something to save. On a refusal the images are dropped
  // below, and the files stay as they were.
  if (modifie && demande(g, "Voulez-vous enregistrer les modifications ?")) {
    writeLog(g, "Patientez SVP. Enregistrement des donnees.");
    g.stores.copy(kDbParamCorr, name, SP::in_file);
    if (g.stores.isOpen(kDbParamCorrCooc)) g.stores.copy(kDbParamCorrCooc, nomFichierCooc(name), SP::in_file);
  }
  fermerImages(g, name);
  return true;
}

// Saves without asking, and only the parameter store: the companion's image is dropped uncopied.
// On false, nothing has been written or closed.
bool fermerDbParamCorr2(EtatFondation& g, EtatCorresp& etat, std::string_view name) {
  if (!g.stores.isOpen(kDbParamCorr) || !etatComplet(etat)) return false;
  ecrireEtat(g, etat);
  effacerEtat(etat);
  g.stores.copy(kDbParamCorr, name, SP::in_file);
  fermerImages(g, name);
  return true;
}

// Saves both stores without asking, whether or not they were modified. Both must be open and the
// state complete, so that the two files are written together; otherwise nothing changes and all
// stays open.
bool enregistrerDbParamCorr(EtatFondation& g, EtatCorresp& etat, std::string_view name) {
  if (!g.stores.isOpen(kDbParamCorr) || !g.stores.isOpen(kDbParamCorrCooc) || !etatComplet(etat)) return false;
  ecrireEtat(g, etat);
  effacerEtat(etat);
  etat.modifdbparamcorr = false;
  writeLog(g, "Patientez SVP. Enregistrement des donnees.");
  g.stores.copy(kDbParamCorr, name, SP::in_file);
  g.stores.copy(kDbParamCorrCooc, nomFichierCooc(name), SP::in_file);
  fermerImages(g, name);
  return true;
}

// Makes sure that the chain names a stop-list file that can be found. A name whose file exists is
// kept; otherwise the same file name is looked for in the param folder, and the chain is changed
// to point there.
void teststoplist(EtatFondation& g, std::string_view chain) {
  Store& s = g.stores.get(kDbParamCorr);
  std::optional<Ref> ref = s.first(chain);
  if (!ref) return;
  const std::string fichier = s.read<std::string>(*ref);
  if (platform::fileExists(fichier)) return;
  // The name comes from a file: only a plain file name may be put in the
  // program's param folder, never the folder itself or one above it.
  const std::string nom = platform::namePart(fichier);
  if (nom.empty() || nom == "." || nom == "..") return;
  const std::string remplacant = lireChampSession(g, "RepertoireBrivel") + "param/" + nom;
  (void)createIfNotExist(g, remplacant);
  s.replace(*ref, remplacant);
}

// Words are folded byte by byte in the same way as the token forms looked up later; a different
// folding on either side would make stop words slip through.
std::string motStopList(std::string_view line) {
  std::string out(line);
  for (char& c : out) c = maj_minuscule(c);
  return out;
}

namespace {
// A file that cannot be opened leaves the index empty, which the caller reports.
void lireStopList(std::string_view file, store::Index& index, Ref ref) {
  std::ifstream in{std::string(file), std::ios::binary};
  if (!in) return;
  std::string line;
  while (std::getline(in, line)) {
    // Binary reading keeps the carriage return of a CRLF file; left in, it would become part of
    // the word, and no token would match.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // An empty line names no word; as a key it would match every empty form.
    if (line.empty()) continue;
    // All words point to the same record, as only the presence of the key matters.
    index.insert(motStopList(line), ref);
  }
}
}  // namespace

void creerDbStopList(EtatFondation& g, std::string_view file1, std::string_view file2, store::Index& index1,
                     store::Index& index2, Ref ref) {
  lireStopList(file1, index1, ref);
  lireStopList(file2, index2, ref);
  // One empty list is enough for the warning, and the extraction goes on: that side simply loses
  // no tokens.
  if (index1.size() == 0 || index2.size() == 0) writeLog(g, "Attention les stoplists sont vides !");
}

// Needs the parameter store open for the two file names, and refuses if a stop-list store already
// exists, so that it does not replace one a caller is using. Each success has to be matched by
// fermerStopList.
bool creerStopList(EtatFondation& g, EtatCorresp& etat) {
  if (!g.stores.isOpen(kDbParamCorr) || g.stores.isOpen(kDbStopList)) return false;
  Store& pc = g.stores.get(kDbParamCorr);
  std::string f1;
  std::string f2;
  if (std::optional<Ref> r = pc.first("stoplist1")) f1 = pc.read<std::string>(*r);
  if (std::optional<Ref> r = pc.first("stoplist2")) f2 = pc.read<std::string>(*r);
  Store& s = g.stores.create(kDbStopList, kImageStopList, SP::in_ems);
  enregistrer(g, kDbStopList);
  // The indexes need a record to point to, so this single one is inserted before any word is read.
  Ref ref = s.insertEnd("", std::string("stopword"));
  store::Index& i1 = s.createIndex(kIndexCle1, kCleStopList, kNoeudStopList);
  etat.treedbstoplist1 = &i1;
  store::Index& i2 = s.createIndex(kIndexCle2, kCleStopList, kNoeudStopList);
  etat.treedbstoplist2 = &i2;
  creerDbStopList(g, f1, f2, i1, i2, ref);
  return true;
}

void fermerStopList(EtatFondation& g, EtatCorresp& etat) {
  // The pointers lead into the store closed below, so they are cleared first.
  etat.treedbstoplist1 = nullptr;
  etat.treedbstoplist2 = nullptr;
  db_ferme(g, kDbStopList);
  (void)g.stores.remove(kImageStopList, SP::in_ems);
}

// The first match wins: with "a/x.txt" and "b/x.txt" in the list, "x.txt" gives "a/x.txt".
std::optional<std::string> fullName(std::string_view name, const listechaine& files) {
  for (const std::string& f : files)
    if (platform::namePart(f) == name) return f;
  return std::nullopt;
}

}  // namespace brivel
