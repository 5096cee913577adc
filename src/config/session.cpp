#include "config/session.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <system_error>
#include <unistd.h>

#include "config/journal.h"
#include "foundation/platform.h"
#include "foundation/wrappers.h"

namespace brivel {

namespace fs = std::filesystem;
using store::Ref;
using store::Store;
using store::StoreError;

namespace {

constexpr std::string_view selDefault = "dbdefault";
constexpr std::string_view selSession = "dbsession";

// The final slash is needed: verifierrepertoirebrivel appends the program name directly to this
// folder.
constexpr std::string_view repertoireBrivelIntegre = "C:/Program Files/Brivel/";
constexpr std::string_view navigateurIntegre = "C:/program Files/Internet Explorer/IEXPLORE.EXE";
// The program file looked for in `RepertoireBrivel`.
constexpr std::string_view nomExecutable = "brivel";

struct ValeurIntegree {
  std::string_view cle;
  std::string_view valeur;
};

// The chains of a new "default.dat", in the order they are written.
constexpr std::array<ValeurIntegree, 22> valeursIntegrees = {{
    {"Prefixe", "exemple_TAO1"},
    {"RepertoireDeTravail", "./exemples/"},
    {"RepertoireParDefaut", "./exemples/"},
    {"File1", "./exemples/tao1.en.cesana"},
    {"Suffixe1", ".en"},
    {"File2", "./exemples/tao1.fr.cesana"},
    {"Suffixe2", ".fr"},
    {"Format1", "ces"},
    {"Format2", "ces"},
    {"BalisesIntegration", "text chunk"},
    {"BaliseS", "s"},
    {"AttributId", "id"},
    {"SegmentationInterne", ""},
    {"BaliseTok", "tok"},
    {"BalisePreal", "p"},
    {"Param", "./param/param.default.dat"},
    {"Stoplist1", "./param/stoplist.en.txt"},
    {"Stoplist2", "./param/stoplist.fr.txt"},
    {"Navigateur", navigateurIntegre},
    {"RepertoireBrivel", repertoireBrivelIntegre},
    {"Codage1", "ISO-Latin-1"},
    {"Codage2", "ISO-Latin-1"},
}};

// The session keys, in the order they are loaded.
constexpr std::array<std::string_view, 24> clesSession = {
    "Prefixe",   "RepertoireDeTravail", "RepertoireParDefaut", "RepertoireBrivel", "Navigateur",
    "File1",     "Suffixe1",            "Format1",             "File2",            "Suffixe2",
    "Format2",   "BalisesIntegration",  "BaliseS",             "AttributId",       "SegmentationInterne",
    "BaliseTok", "BalisePreal",         "Param",               "Stoplist1",        "Stoplist2",
    "ProjetEnCours", "Codage1",         "Codage2",             "Treetagger"};

// Keys loaded only when default.dat has them: how many runs keep their work
// stores under ./temp.
constexpr std::array<std::string_view, 1> clesFacultatives = {"TravauxConserves"};

// The fields sauverDefault writes back. RepertoireBrivel, Navigateur, Treetagger and
// TravauxConserves are loaded but not listed, so changing them in the session does not reach the
// file through it.
constexpr std::array<std::string_view, 21> clesDefault = {
    "Prefixe",   "RepertoireDeTravail", "RepertoireParDefaut", "File1",      "Suffixe1",
    "File2",     "Suffixe2",            "Format1",             "Format2",    "BalisesIntegration",
    "BaliseS",   "AttributId",          "SegmentationInterne", "BaliseTok",  "BalisePreal",
    "Param",     "Stoplist1",           "Stoplist2",           "ProjetEnCours", "Codage1",
    "Codage2"};

// RepertoireParDefaut, Stoplist1 and Stoplist2 also appear in clesDefault, so these three can be
// saved to both stores.
constexpr std::array<std::string_view, 13> clesSessionSauvees = {
    "DatePrealignement", "DateAlignement", "DateCorrespondance", "CorrespondanceRef", "AlignementRef",
    "Pos1",              "Pos2",           "RepertoireParDefaut", "CurrentNumSeg1",   "Motif1",
    "Motif2",            "Stoplist1",      "Stoplist2"};

bool estSeparateur(char c) { return c == '/' || c == '\\'; }

bool fichierExiste(const std::string& f) { return !f.empty() && platform::fileExists(f); }

// The working folder of the defaults: a folder that does not exist becomes
// "." in the store, so that the correction is kept for later runs.
std::string verifierpath(EtatFondation& g, std::string_view label, Store& s, Ref ref) {
  // One trailing separator is removed for the test only: "./exemples/" is tested as "./exemples",
  // but the value returned keeps its slash.
  std::string valeur = s.read<std::string>(ref);
  std::string dossier = valeur;
  if (!dossier.empty() && estSeparateur(dossier.back())) dossier.pop_back();
  std::error_code ec;
  bool existe = !dossier.empty() && fs::is_directory(dossier, ec);
  // A folder that is simply missing is replaced without a log line; another error, such as denied
  // access, is logged.
  if (ec && ec != std::errc::no_such_file_or_directory) journal(g, std::string(label) + " non trouve !");
  if (existe) return valeur;
  s.replace(ref, std::string("."));
  return ".";
}

void verifierrepertoirebrivel(Store& s) {
  if (!s.first("RepertoireBrivel")) s.insertEnd("RepertoireBrivel", std::string(repertoireBrivelIntegre));
  Ref ref = *s.first("RepertoireBrivel");
  std::string d = s.read<std::string>(ref);
  if (fichierExiste(d + std::string(nomExecutable))) return;
  // Rewriting the value it already holds would only cost a durable write.
  if (std::string ici = platform::executableFolder(); ici != d) s.replace(ref, ici);
}

void verifiernavigateur(EtatFondation& g, Store& s) {
  if (!s.first("Navigateur")) s.insertEnd("Navigateur", std::string(navigateurIntegre));
  Ref ref = *s.first("Navigateur");
  const std::string navigateur = s.read<std::string>(ref);
  if (fichierExiste(navigateur)) return;
  journal(g, "Le navigateur par defaut, utilise pour l'affichage des fichiers HTML, n'a pas ete trouve.");
  // A browser named without a path is found by the shell: it stays as it
  // is, and default.dat is not written again at every run for nothing.
  constexpr std::string_view kNavigateur = "firefox";
  if (navigateur != kNavigateur) s.replace(ref, std::string(kNavigateur));
}

// Falls back on the forced close when the normal one throws, so that chargerFichier can report
// damage and chargerdefault can go on to rename the file.
void fermerSansErreur(EtatFondation& g) {
  try {
    db_ferme(g, selDefault);
  } catch (const StoreError&) {
    db_closeAnyway(g, selDefault);
  }
}

enum class Chargement { fait, endommage };

// Steps 1 to 5 on an existing file. A damaged store, a foreign one (no
// working-folder chain) or a record of another type count as damage.
Chargement chargerFichier(EtatFondation& g, std::string& probleme) {
  if (!db_opensafe(g, selDefault, fichierDefault, Place::in_file)) {
    probleme = "ouverture impossible";
    return Chargement::endommage;
  }
  try {
    Store& s = g.stores.get(selDefault);
    auto rep = s.first("RepertoireDeTravail");
    if (!rep) {
      probleme = "pas de chaine RepertoireDeTravail";
      fermerSansErreur(g);
      return Chargement::endommage;
    }
    // Every value must read as text before the checks change anything, so
    // that a damaged file is kept as it was found.
    for (auto cle : clesSession)
      if (auto ref = s.first(cle)) (void)s.read<std::string>(*ref);
    // The three checks may rewrite records, so they run before the fields are loaded; in the other
    // order the session would keep the uncorrected values.
    verifierpath(g, "repertoire de travail par defaut", s, *rep);
    verifierrepertoirebrivel(s);
    verifiernavigateur(g, s);
    g.session.clear();
    // A key the file lacks still gets an empty field, which lets replaceSession set it later,
    // since that function ignores absent keys.
    for (auto cle : clesSession) chargerchampsession(g, s, cle);
    // Settings of this program beyond the session keys, loaded when the
    // file holds them.
    for (auto cle : clesFacultatives)
      if (s.first(cle)) (void)chargerchampsession(g, s, cle);
    // Closing inside the try block makes a failed close count as damage too.
    db_ferme(g, selDefault);
    return Chargement::fait;
  } catch (const StoreError& e) {
    probleme = e.what();
    // The error may come after some fields were loaded; dropping them avoids a session mixed from
    // two sources.
    g.session.clear();
    fermerSansErreur(g);
    return Chargement::endommage;
  }
}

}  // namespace

std::string valeurDefautIntegree(std::string_view cle) {
  for (const auto& v : valeursIntegrees)
    if (v.cle == cle) return std::string(v.valeur);
  return "";
}

// Closes the store before returning, because chargerFichier opens the same file under the same
// selector right afterwards.
void creerdefault(EtatFondation& g) {
  Store& s = g.stores.create(selDefault, fichierDefault, store::Place::in_file);
  for (const auto& v : valeursIntegrees) s.insertEnd(v.cle, std::string(v.valeur));
  g.stores.close(selDefault);
}

// Makes at most two loading attempts, the second on a freshly written file, and returns true on
// each path; damage shows in the log, not in the result.
bool chargerdefault(EtatFondation& g) {
  if (!fichierExiste(std::string(fichierDefault))) creerdefault(g);
  std::string probleme;
  if (chargerFichier(g, probleme) == Chargement::fait) return true;

  // A damaged file must not leave every later run without its settings: keep
  // it for inspection and start again from the built-in values.
  (void)platform::renameFile(fichierDefault, fichierDefaultSauvegarde);
  journal(g, std::string(fichierDefault) + " est endommage (" + probleme + ") : il est conserve sous " +
                 std::string(fichierDefaultSauvegarde) + " et recree avec les valeurs par defaut.");
  creerdefault(g);
  if (chargerFichier(g, probleme) == Chargement::fait) return true;

  // Not reached unless the store cannot read back what it just wrote; the
  // run still gets the built-in settings.
  g.session.clear();
  for (auto cle : clesSession) g.session.append(std::string(cle), valeurDefautIntegree(cle));
  // Works only because the loop has just added the key. It replaces the fixed built-in folder with
  // that of the running executable, as the check on the store would do when the program is not
  // found there.
  replaceSession(g, "RepertoireBrivel", platform::executableFolder());
  return true;
}

// Removes every earlier field of that key before appending, so loading twice leaves one. A missing
// chain gives a field that is present but empty.
std::string chargerchampsession(EtatFondation& g, Store& s, std::string_view cle) {
  g.session.removeAll(cle);
  std::string valeur;
  if (auto ref = s.first(cle)) valeur = s.read<std::string>(*ref);
  g.session.append(std::string(cle), valeur);
  return valeur;
}

std::string lireChampSession(const EtatFondation& g, std::string_view cle) { return g.session.value(cle); }

// The default serves an absent key only; a field that is present but empty returns the empty
// string.
std::string lireChampSession_1(const EtatFondation& g, std::string_view defaut, std::string_view cle) {
  const std::string* v = g.session.find(cle);
  return v ? *v : std::string(defaut);
}

// Changes existing fields only: an unknown key is ignored, not created. The new value is appended,
// so the field moves to the end of the session.
void replaceSession(EtatFondation& g, std::string_view cle, std::string_view valeur) {
  if (!g.session.removeOne(cle)) return;
  g.session.append(std::string(cle), std::string(valeur));
}

// A key absent from the session leaves the stored value alone, while an empty field overwrites it.
// The store must already be open under selecteur.
void sauverChampSession(EtatFondation& g, std::string_view selecteur, std::string_view cle) {
  const std::string* v = g.session.find(cle);
  if (!v) return;
  Store& s = g.stores.get(selecteur);
  if (auto ref = s.first(cle)) s.replace(*ref, *v);
  else s.insertEnd(cle, *v);
}

void sauverDefault(EtatFondation& g) {
  g.stores.openInvalid(selDefault, fichierDefault, store::Place::in_file);
  for (auto cle : clesDefault) sauverChampSession(g, selDefault, cle);
  g.stores.close(selDefault);
}

void sauverSession(EtatFondation& g) {
  for (auto cle : clesSessionSauvees) sauverChampSession(g, selSession, cle);
}

// viderLeReste may be empty. It runs after the session fields are gone but before `dbsession` is
// closed, so it must not count on reading those fields.
void viderSession(EtatFondation& g, const std::function<void()>& viderLeReste) {
  g.db_ouvertes.clear();
  g.session.clear();
  g.path.reset();
  if (viderLeReste) viderLeReste();
  db_closeAnyway(g, selSession);
  try {
    (void)g.stores.remove("Normale.dat", store::Place::in_ems);
  } catch (const StoreError&) {
  }
}

// Requires a folder that exists and is writable, and changes no store, unlike verifierpath. The
// separator is dropped for the test only, so an accepted folder comes back exactly as given.
std::string verifierRepParDefaut(std::string_view dossier) {
  std::string d(dossier);
  std::string teste = d;
  if (!teste.empty() && estSeparateur(teste.back())) teste.pop_back();
  if (!teste.empty() && platform::dirExists(teste) && ::access(teste.c_str(), W_OK) == 0) return d;
  return ".";
}

}  // namespace brivel
