/*
 * Moves the alignment parameters between a record store opened under the `param` selector and the
 * in-memory entries of a run. Loading works in two steps: lireValeurs fills a plain Valeurs
 * through a Lecteur that remembers the first refusal, and publier copies it to the entries only
 * when nothing was refused. Saving first checks that the required entries are set, then opens the
 * store and rejoins the two lists that loading had split. Creating a store copies an existing file
 * where there is one and otherwise writes built-in values. An Ouvert guard closes the selector on
 * early returns and exceptions.
 */
#include "config/parametres.h"

#include <cmath>
#include <cstdio>
#include <optional>

#include "config/journal.h"
#include "foundation/platform.h"

namespace brivel {

using store::Place;
using store::Store;
using store::StoreError;

// The list lengths repeat those lireValeurs passes to Lecteur::liste, so a change must be made in
// both places. LargeurDiag counts 5 because the stored list holds the three values of largeurdiag
// followed by the two of seuillargeur.
const std::array<CleParam, 24> clesParametres = {{
    {"RapportLongueursMots", TypeParam::real, 0},
    {"RapportLongueursCar", TypeParam::real, 0},
    {"VarianceRapportLongueursCar", TypeParam::real, 0},
    {"RappelMaximumAncrages", TypeParam::real, 0},
    {"EtapeArret", TypeParam::integer, 0},
    {"Deviation", TypeParam::listeReels, 5},
    {"LargeurDiag", TypeParam::listeReels, 5},
    {"SeuilCoteRect", TypeParam::integer, 0},
    {"LargeurBalayage", TypeParam::integer, 0},
    {"ExtensionRect", TypeParam::integer, 0},
    {"ProportionSCM", TypeParam::real, 0},
    {"Ponderations", TypeParam::listeReels, 10},
    {"PasDesIterations", TypeParam::integer, 0},
    {"AmplitudeMaximum", TypeParam::integer, 0},
    {"DecalageAncrage", TypeParam::integer, 0},
    {"Pt", TypeParam::listeReels, 8},
    {"CoeffDistAligne", TypeParam::listeReels, 3},
    {"TransitionsFixes", TypeParam::integer, 0},
    {"IndiceLex", TypeParam::integer, 0},
    {"SeuilRapportMax", TypeParam::real, 0},
    {"LongueurEnCar", TypeParam::integer, 0},
    {"ParamCorr", TypeParam::string, 0},
    {"LexiqueAncrage", TypeParam::integer, 0},
    {"DistanceCoteVide", TypeParam::real, 0},
}};

// Linear search with an exact, case-sensitive comparison. The result points into the static table,
// so the caller must not free it.
const CleParam* chercherCleParam(std::string_view nom) {
  for (const auto& c : clesParametres)
    if (c.nom == nom) return &c;
  return nullptr;
}

// ---------------------------------------------------------------------------
// Readers and writers.

namespace {

// Keeps an absent key apart from a wrong type: a missing chain gives nullopt, while a record that
// is not a T makes the read throw StoreError, which Lecteur turns into a refusal.
template <class T>
std::optional<T> premier(const Store& s, std::string_view cle) {
  auto ref = s.first(cle);
  if (!ref) return std::nullopt;
  return s.read<T>(*ref);
}

// Looks for an existing record first, so that saving a key twice leaves one value. An
// unconditional insertEnd would put the new value behind the old one, and premier would go on
// reading the old one.
template <class T>
void sauve(Store& s, std::string_view cle, const T& v) {
  if (auto ref = s.first(cle)) s.replace(*ref, v);
  else s.insertEnd(cle, v);
}

}  // namespace

double lireparamreal(const Store& s, std::string_view cle) { return premier<double>(s, cle).value_or(0.0); }

std::int32_t lireParamInteger(const Store& s, std::string_view cle) {
  // The default stands in for a missing chain only: a LongueurEnCar stored as 0 is returned as 0,
  // not as 1.
  return premier<std::int32_t>(s, cle).value_or(cle == "LongueurEnCar" ? 1 : 0);
}

std::vector<double> lireparamlistereel(const Store& s, std::string_view cle) {
  return premier<std::vector<double>>(s, cle).value_or(std::vector<double>{});
}

std::string lireparamstring(const Store& s, std::string_view cle) {
  return premier<std::string>(s, cle).value_or(std::string{});
}

void sauveparamreal(Store& s, std::string_view cle, double v) { sauve(s, cle, v); }
void sauveparaminteger(Store& s, std::string_view cle, std::int32_t v) { sauve(s, cle, v); }
void sauveparamlistereel(Store& s, std::string_view cle, const std::vector<double>& v) { sauve(s, cle, v); }
void sauveparamstring(Store& s, std::string_view cle, const std::string& v) { sauve(s, cle, v); }

// ---------------------------------------------------------------------------
// Loading.

namespace {

// %g keeps at most six significant digits and drops trailing zeros: 4.0 gives "4" and 0.0442 gives
// "0.0442". The text is for messages and the Transitions line; it is too coarse to be read back as
// the stored value.
std::string texteReel(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%g", v);
  return buf;
}

const char* nomType(TypeParam t) {
  switch (t) {
    case TypeParam::real: return "reel";
    case TypeParam::integer: return "entier";
    case TypeParam::listeReels: return "liste de reels";
    case TypeParam::string: return "chaine";
  }
  return "";
}

// English counterpart of nomType, for the console half of a Refus. The article belongs to the text
// because the message places it directly after "does not hold".
const char* typeName(TypeParam t) {
  switch (t) {
    case TypeParam::real: return "a real";
    case TypeParam::integer: return "an integer";
    case TypeParam::listeReels: return "a list of reals";
    case TypeParam::string: return "a string";
  }
  return "";
}

// A refused key: one French log line, one line on standard error.
struct Refus {
  std::string journal;
  std::string console;
};

// Every parameter read from a store, before any entry is touched.
struct Valeurs {
  double rapportlongueurscar = 0, variancerapportlongueurscar = 0, rappelmaximumancrages = 0;
  std::int32_t etapearret = 0;
  std::array<double, 5> deviation{};
  std::array<double, 3> largeurdiag{};
  // Comes from the last two elements of the stored LargeurDiag list; there is no key of its own.
  std::array<double, 2> seuillargeur{};
  std::int32_t seuilcoterect = 0, largeurbalayage = 0, extensionrect = 0;
  double proportionscm = 0;
  std::array<std::uint8_t, 10> ponderations{};
  std::int32_t pasdesiterations = 0, amplitudemaximum = 0, decalageancrage = 0;
  std::array<double, 8> pt{};
  std::array<double, 3> coeffdistaligne{};
  std::int32_t transitionsfixes = 0, indicelex = 0;
  double seuilrapportmax = 0;
  std::int32_t longueurencar = 1;
  std::string paramcorr;
  std::int32_t lexiqueancrage = 0;
  // Stays optional so that an absent key is not confused with a stored 0, which is a legal value.
  std::optional<double> distancecotevide;
};

// Reads keys one after the other and keeps the first refusal. From then on its reading methods
// return a neutral value without touching the store, so lireValeurs can call them in a row and
// test once at the end. It holds references to the store and to the file name, so both must
// outlive it.
class Lecteur {
 public:
  Lecteur(const Store& s, const std::string& fichier) : s_(s), fichier_(fichier) {}

  // While this is set, a returned 0, empty string or array of zeros may stand for a key that was
  // never read, so test it before judging a value.
  std::optional<Refus> refus;

  double reel(std::string_view cle) { return lire(cle, TypeParam::real, [&] { return lireparamreal(s_, cle); }, 0.0); }
  // A key that most stores do not hold: nullopt when absent.
  std::optional<double> reelFacultatif(std::string_view cle) {
    // Goes to premier directly because lireparamreal would turn an absent key into 0.0. The
    // explicit optional passed as default also fixes the return type of lire; a plain 0.0 would
    // make it double and lose the absent case.
    return lire(cle, TypeParam::real, [&] { return premier<double>(s_, cle); }, std::optional<double>{});
  }
  std::int32_t entier(std::string_view cle) {
    return lire(cle, TypeParam::integer, [&] { return lireParamInteger(s_, cle); }, 0);
  }
  std::string chaine(std::string_view cle) {
    return lire(cle, TypeParam::string, [&] { return lireparamstring(s_, cle); }, std::string{});
  }
  // Checks the length as well as the type. A missing key reads as an empty list and is therefore
  // refused with 0 values found, whereas a missing real or integer passes as its default.
  template <std::size_t N>
  std::array<double, N> liste(std::string_view cle) {
    std::vector<double> v =
        lire(cle, TypeParam::listeReels, [&] { return lireparamlistereel(s_, cle); }, std::vector<double>{});
    std::array<double, N> a{};
    // After a refusal, v may be empty merely because nothing was read, so its length says nothing
    // about the store.
    if (refus) return a;
    if (v.size() != N) {
      refuser(cle, "le parametre " + std::string(cle) + " doit avoir " + std::to_string(N) + " valeurs (" +
                       std::to_string(v.size()) + " trouvees)",
              "key \"" + std::string(cle) + "\" must hold " + std::to_string(N) + " values, found " +
                  std::to_string(v.size()));
      return a;
    }
    std::copy(v.begin(), v.end(), a.begin());
    return a;
  }

  // The first reason wins and later calls do nothing, so the report names the key where reading
  // really stopped. The journal text gets its full stop here; the console text is left open
  // because signaler adds to it.
  void refuser(std::string_view, const std::string& journal, const std::string& console) {
    if (refus) return;
    refus = Refus{"Fichier de parametres " + fichier_ + " : " + journal + ".",
                  "brivel: parameter store " + fichier_ + ": " + console};
  }

 private:
  // Runs the read f unless a refusal is already recorded, and turns a StoreError into a refusal
  // naming the key and the expected type. Other exceptions pass through. The type of defaut
  // decides the return type, so it must match what f yields.
  template <class F, class T>
  T lire(std::string_view cle, TypeParam type, F f, T defaut) {
    if (refus) return defaut;
    try {
      return f();
    } catch (const StoreError&) {
      refuser(cle, "le parametre " + std::string(cle) + " n'est pas du type attendu (" + nomType(type) + ")",
              "key \"" + std::string(cle) + "\" does not hold " + typeName(type));
      return defaut;
    }
  }

  const Store& s_;
  const std::string& fichier_;
};

// Reads and checks every key; the first refusal stops the reading.
std::optional<Valeurs> lireValeurs(const Store& s, const std::string& fichier, Refus& refus,
                                   platform::TextWriter& screen) {
  Lecteur l(s, fichier);
  Valeurs v;
  v.rapportlongueurscar = l.reel("RapportLongueursCar");
  v.variancerapportlongueurscar = l.reel("VarianceRapportLongueursCar");
  v.rappelmaximumancrages = l.reel("RappelMaximumAncrages");
  v.etapearret = l.entier("EtapeArret");
  v.deviation = l.liste<5>("Deviation");
  // One stored list feeds two entries: {3, 1, 0.1, 3, 10} gives largeurdiag {3, 1, 0.1} and
  // seuillargeur {3, 10}. After a refusal diag is five zeros, so the indexing stays valid.
  auto diag = l.liste<5>("LargeurDiag");
  v.largeurdiag = {diag[0], diag[1], diag[2]};
  v.seuillargeur = {diag[3], diag[4]};
  v.seuilcoterect = l.entier("SeuilCoteRect");
  v.largeurbalayage = l.entier("LargeurBalayage");
  v.extensionrect = l.entier("ExtensionRect");
  v.proportionscm = l.reel("ProportionSCM");
  auto pond = l.liste<10>("Ponderations");
  for (std::size_t i = 0; i < pond.size() && !l.refus; ++i) {
    // Halves round away from zero; the weight must fit a byte.
    double r = std::round(pond[i]);
    // The test is a negated range so that a NaN, for which both comparisons are false, is refused
    // too. It applies to the rounded value: 255.4 becomes 255 and passes, 255.5 becomes 256 and is
    // refused. It must precede the cast, since converting an out-of-range double to a byte is
    // undefined.
    if (!(r >= 0.0 && r <= 255.0)) {
      l.refuser("Ponderations",
                "l'element " + std::to_string(i + 1) + " du parametre Ponderations (" + texteReel(pond[i]) +
                    ") n'est pas compris entre 0 et 255",
                "key \"Ponderations\": element " + std::to_string(i + 1) + " (" + texteReel(pond[i]) +
                    ") is outside 0..255");
      break;
    }
    v.ponderations[i] = static_cast<std::uint8_t>(r);
  }
  v.pasdesiterations = l.entier("PasDesIterations");
  v.amplitudemaximum = l.entier("AmplitudeMaximum");
  v.decalageancrage = l.entier("DecalageAncrage");
  v.pt = l.liste<8>("Pt");
  // Zero is refused along with negative values because its logarithm is not finite, and the
  // negated comparison also catches NaN. Messages count elements from 1, so pt[0] is reported as
  // probability 1.
  for (std::size_t i = 0; i < v.pt.size() && !l.refus; ++i) {
    // The step costs take the logarithm of each probability.
    if (!(v.pt[i] > 0.0)) {
      l.refuser("Pt",
                "la probabilite " + std::to_string(i + 1) + " du parametre Pt (" + texteReel(v.pt[i]) +
                    ") doit etre strictement positive",
                "key \"Pt\": probability " + std::to_string(i + 1) + " (" + texteReel(v.pt[i]) +
                    ") must be above 0");
      break;
    }
  }
  // Written before the remaining keys are read, so the line can appear on the screen even though
  // the load then fails on a later key such as CoeffDistAligne.
  if (!l.refus) {
    std::string ligne = "Transitions";
    for (double p : v.pt) {
      ligne += ' ';
      ligne += texteReel(p);
    }
    ligne += "\n";
    screen.write(ligne);
    screen.flush();
  }
  v.coeffdistaligne = l.liste<3>("CoeffDistAligne");
  v.transitionsfixes = l.entier("TransitionsFixes");
  v.indicelex = l.entier("IndiceLex");
  v.seuilrapportmax = l.reel("SeuilRapportMax");
  v.longueurencar = l.entier("LongueurEnCar");
  v.paramcorr = l.chaine("ParamCorr");
  v.lexiqueancrage = l.entier("LexiqueAncrage");
  v.distancecotevide = l.reelFacultatif("DistanceCoteVide");
  // An absent key skips the check and stays nullopt. Zero is accepted; NaN fails the comparison
  // and infinity fails isfinite.
  if (v.distancecotevide && !l.refus && !(*v.distancecotevide >= 0.0 && std::isfinite(*v.distancecotevide)))
    l.refuser("DistanceCoteVide",
              "le parametre DistanceCoteVide (" + texteReel(*v.distancecotevide) + ") doit etre positif ou nul",
              "key \"DistanceCoteVide\" (" + texteReel(*v.distancecotevide) + ") must be 0 or above");
  // Dropping v here keeps a partly filled set of values away from the run's entries. The refus
  // parameter is written on this path alone, so the caller reads it only when the result is
  // nullopt.
  if (l.refus) {
    refus = *l.refus;
    return std::nullopt;
  }
  return v;
}

template <class T, std::size_t N>
std::vector<T> enVecteur(const std::array<T, N>& a) {
  return std::vector<T>(a.begin(), a.end());
}

// Must run only after lireValeurs has accepted every key; that order makes the load all or
// nothing. distancecotevide is copied even when absent, so a value from an earlier load does not
// survive into this one.
void publier(ParametresAlignement& p, const Valeurs& v, const std::string& fichier) {
  p.rapportlongueurscar = v.rapportlongueurscar;
  p.variancerapportlongueurscar = v.variancerapportlongueurscar;
  p.rappelmaximumancrages = v.rappelmaximumancrages;
  p.lexiqueancrage = v.lexiqueancrage;
  p.etapearret = v.etapearret;
  p.deviation = enVecteur(v.deviation);
  p.largeurdiag = enVecteur(v.largeurdiag);
  p.seuillargeur = enVecteur(v.seuillargeur);
  p.seuilcoterect = v.seuilcoterect;
  p.largeurbalayage = v.largeurbalayage;
  p.extensionrect = v.extensionrect;
  p.proportionscm = v.proportionscm;
  p.ponderations = enVecteur(v.ponderations);
  p.pasdesiterations = v.pasdesiterations;
  p.amplitudemaximum = v.amplitudemaximum;
  p.decalageancrage = v.decalageancrage;
  p.pt = enVecteur(v.pt);
  p.coeffdistaligne = enVecteur(v.coeffdistaligne);
  p.transitionsfixes = v.transitionsfixes;
  p.longueurencar = v.longueurencar;
  p.indicelex = v.indicelex;
  p.seuilrapportmax = v.seuilrapportmax;
  p.paramcorr = v.paramcorr;
  p.distancecotevide = v.distancecotevide;
  p.paramfilename = platform::namePart(fichier);
}

// The console text arrives without a line end; the pointer to the log file and the newline are
// added here.
void signaler(EtatFondation& g, const Refus& r) {
  journal(g, r.journal);
  // The log holds the reason in full.
  std::fputs((r.console + " (see " + std::string(kLogFileName) + ")\n").c_str(), stderr);
}

// Closes the parameter store whatever happens between its opening and the
// end of the operation.
class Ouvert {
 public:
  // Opens nothing: it takes charge of a selector that is already open, so build it only after the
  // opening has succeeded.
  explicit Ouvert(EtatFondation& g) : g_(g) {}
  // Acts only when fermer has not run. The StoreError is swallowed because an exception leaving a
  // destructor would end the program.
  ~Ouvert() {
    if (!ferme_) {
      try {
        g_.stores.close(selParam);
      } catch (const StoreError&) {
      }
    }
  }
  // Lets a closing error reach the caller, which the destructor cannot do. The flag is set before
  // the close, so a close that throws is not tried again by the destructor.
  void fermer() {
    ferme_ = true;
    g_.stores.close(selParam);
  }
  // A copy would close the same selector a second time.
  Ouvert(const Ouvert&) = delete;
  Ouvert& operator=(const Ouvert&) = delete;

 private:
  EtatFondation& g_;
  bool ferme_ = false;
};

}  // namespace

bool chargerParametres(EtatFondation& g, ParametresAlignement& p, const std::string& fichier) {
  // A pointer, because the store is opened inside the try block and used after it. If opening
  // fails, the function returns before the guard exists, so nothing is closed.
  Store* s = nullptr;
  try {
    // Read-only: an installed store is neither marked nor rewritten by a run.
    s = &g.stores.openReadOnly(selParam, fichier, Place::in_file, /*acceptInvalid=*/true);
  } catch (const StoreError& e) {
    signaler(g, Refus{"Un probleme est survenu lors de l'ouverture du fichier de parametres (fichier non trouve, "
                      "endommage ou deja ouvert en ecriture) : " + fichier,
                      "brivel: cannot open the parameter store " + fichier + " (" + e.what() + ")"});
    return false;
  }
  // From here on each return closes the store, including the one after a refusal.
  Ouvert ouvert(g);
  Refus refus;
  std::optional<Valeurs> v = lireValeurs(*s, fichier, refus, g.io.screen());
  if (!v) {
    signaler(g, refus);
    return false;
  }
  publier(p, *v, fichier);
  ouvert.fermer();
  return true;
}

// ---------------------------------------------------------------------------
// Writing.

void ecrireParametresIntegres(EtatFondation& g, const std::string& cible) {
  // The record types and list lengths must match what lireValeurs asks for, or the new store would
  // be refused at its first load. LexiqueAncrage and DistanceCoteVide are not written: they load
  // as 0 and as absent.
  Store& s = g.stores.create(selParam, cible, Place::in_file);
  Ouvert ouvert(g);
  s.insertEnd("RapportLongueursMots", 1.203);
  s.insertEnd("RapportLongueursCar", 1.18);
  // Written 4.0 rather than 4 so that the record is a real, the type the loader reads for this
  // key.
  s.insertEnd("VarianceRapportLongueursCar", 4.0);
  s.insertEnd("RappelMaximumAncrages", 0.99);
  s.insertEnd("EtapeArret", std::int32_t{4});
  s.insertEnd("Deviation", std::vector<double>{4, 3.5, 3, 2.5, 2});
  s.insertEnd("LargeurDiag", std::vector<double>{3, 1, 0.1, 3, 10});
  s.insertEnd("SeuilCoteRect", std::int32_t{10});
  s.insertEnd("LargeurBalayage", std::int32_t{200});
  s.insertEnd("ExtensionRect", std::int32_t{4});
  s.insertEnd("ProportionSCM", 0.66);
  // Stored as reals although the run keeps them as bytes; lireValeurs rounds and narrows them when
  // loading.
  s.insertEnd("Ponderations", std::vector<double>{10, 10, 5, 1, 8, 6, 6, 3, 8, 10});
  s.insertEnd("PasDesIterations", std::int32_t{5});
  s.insertEnd("AmplitudeMaximum", std::int32_t{900});
  s.insertEnd("DecalageAncrage", std::int32_t{3});
  s.insertEnd("Pt", std::vector<double>{0.883, 0.0442, 0.0442, 0.0049, 0.0049, 0.01, 0.0044, 0.0044});
  s.insertEnd("CoeffDistAligne", std::vector<double>{1, 0.5, 0.5});
  s.insertEnd("TransitionsFixes", std::int32_t{1});
  s.insertEnd("LongueurEnCar", std::int32_t{1});
  s.insertEnd("IndiceLex", std::int32_t{1});
  s.insertEnd("SeuilRapportMax", 3.0);
  s.insertEnd("ParamCorr", std::string{});
  ouvert.fermer();
}

// Tries the sources in order and stops at the first that exists. A copy that fails returns false
// at once; it does not fall through to the next source or to the built-in values.
bool creerParametres(EtatFondation& g, const std::string& source, const std::string& cible) {
  auto existe = [](const std::string& f) { return !f.empty() && platform::fileExists(f); };
  auto copier = [&](const std::string& de) {
    bool ok = platform::copyFile(de, cible);
    if (!ok) journal(g, "Impossible de copier " + de + " vers " + cible);
    return ok;
  };
  if (existe(source)) return copier(source);
  // The two pieces are joined without a separator, so the folder part has to bring its own.
  std::string voisin = platform::folderPart(source) + std::string(fichierParamDefaut);
  if (existe(voisin)) return copier(voisin);
  // ecrireParametresIntegres lets StoreError out; it becomes a log line and a false result here,
  // like a failed copy.
  try {
    ecrireParametresIntegres(g, cible);
  } catch (const StoreError& e) {
    journal(g, "Impossible de creer le fichier de parametres " + cible + " : " + e.what());
    return false;
  }
  return true;
}

bool sauverParametres(EtatFondation& g, const ParametresAlignement& p, const std::string& fichier) {
  if (!platform::fileExists(fichier)) return true;
  // Tests presence, not value: an entry holding 0 or an empty string counts as set.
  // distancecotevide is left out because it may rightly be absent after a load, and paramfilename
  // because it is not written to the store.
  const bool complet = p.rapportlongueurscar && p.variancerapportlongueurscar && p.rappelmaximumancrages &&
                       p.lexiqueancrage && p.etapearret && p.deviation && p.largeurdiag && p.seuillargeur &&
                       p.seuilcoterect && p.largeurbalayage && p.extensionrect && p.proportionscm &&
                       p.ponderations && p.pasdesiterations && p.amplitudemaximum && p.decalageancrage && p.pt &&
                       p.coeffdistaligne && p.transitionsfixes && p.longueurencar && p.indicelex &&
                       p.seuilrapportmax && p.paramcorr;
  // Decided before the store is opened, so a refusal cannot alter the file. It also guarantees
  // that the dereferences below have a value.
  if (!complet) {
    journal(g, "Parametres non charges : le fichier de parametres " + fichier + " n'est pas mis a jour.");
    return false;
  }
  // A StoreError from this point on is not caught here and reaches the caller; once the guard
  // exists, the store is closed on the way out.
  Store& s = g.stores.openInvalid(selParam, fichier, Place::in_file);
  Ouvert ouvert(g);
  // Copies a list into reals, the only list type the store writers accept; the ponderations bytes
  // need this, for example 10 becomes 10.0.
  auto liste = [](const auto& v) { return std::vector<double>(v.begin(), v.end()); };
  sauveparamreal(s, "RapportLongueursCar", *p.rapportlongueurscar);
  sauveparamreal(s, "VarianceRapportLongueursCar", *p.variancerapportlongueurscar);
  sauveparamreal(s, "RappelMaximumAncrages", *p.rappelmaximumancrages);
  sauveparaminteger(s, "EtapeArret", *p.etapearret);
  sauveparamlistereel(s, "Deviation", liste(*p.deviation));
  // Undoes the split made by lireValeurs: {3, 1, 0.1} and {3, 10} become {3, 1, 0.1, 3, 10} again.
  // The order matters, as the loader separates them by position. liste returns a copy, so p is
  // unchanged.
  std::vector<double> diag = liste(*p.largeurdiag);
  diag.insert(diag.end(), p.seuillargeur->begin(), p.seuillargeur->end());
  sauveparamlistereel(s, "LargeurDiag", diag);
  sauveparaminteger(s, "LexiqueAncrage", *p.lexiqueancrage);
  sauveparaminteger(s, "SeuilCoteRect", *p.seuilcoterect);
  sauveparaminteger(s, "LargeurBalayage", *p.largeurbalayage);
  sauveparaminteger(s, "ExtensionRect", *p.extensionrect);
  sauveparamreal(s, "ProportionSCM", *p.proportionscm);
  sauveparamlistereel(s, "Ponderations", liste(*p.ponderations));
  sauveparaminteger(s, "PasDesIterations", *p.pasdesiterations);
  sauveparaminteger(s, "AmplitudeMaximum", *p.amplitudemaximum);
  sauveparaminteger(s, "DecalageAncrage", *p.decalageancrage);
  sauveparamlistereel(s, "Pt", liste(*p.pt));
  sauveparamlistereel(s, "CoeffDistAligne", liste(*p.coeffdistaligne));
  sauveparaminteger(s, "TransitionsFixes", *p.transitionsfixes);
  sauveparaminteger(s, "LongueurEnCar", *p.longueurencar);
  sauveparaminteger(s, "IndiceLex", *p.indicelex);
  sauveparamreal(s, "SeuilRapportMax", *p.seuilrapportmax);
  sauveparamstring(s, "ParamCorr", *p.paramcorr);
  // An absent value writes nothing and removes nothing: a DistanceCoteVide already in the file
  // keeps its value.
  if (p.distancecotevide) sauveparamreal(s, "DistanceCoteVide", *p.distancecotevide);
  // Closed explicitly so that a closing error surfaces as an exception instead of being swallowed
  // by the guard before true is returned.
  ouvert.fermer();
  return true;
}

}  // namespace brivel
