#pragma once

// The alignment parameter store: a record-store file (selector `param`) with
// one chain per key, whose first record is the key's value. Loading it fills
// the run's parameter entries all together, or none of them.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/etat.h"
#include "foundation/store.h"

namespace brivel {

// The alignment parameters of a run, absent until the store is loaded. The
// anchor extraction, the engine, the cognate weight and the reading of a
// text read them; `paramfilename` is stored and read by nothing.
struct ParametresAlignement {
  std::optional<double> rapportlongueurscar;
  std::optional<double> variancerapportlongueurscar;
  std::optional<std::int32_t> etapearret;
  std::optional<std::vector<double>> deviation;     // five reals
  std::optional<std::vector<double>> largeurdiag;   // three reals
  std::optional<std::vector<double>> seuillargeur;  // two reals
  std::optional<std::int32_t> seuilcoterect;
  std::optional<std::int32_t> largeurbalayage;
  std::optional<std::int32_t> extensionrect;
  std::optional<double> proportionscm;
  std::optional<std::vector<std::uint8_t>> ponderations;  // ten bytes
  std::optional<double> rappelmaximumancrages;
  std::optional<std::int32_t> lexiqueancrage;
  std::optional<std::int32_t> pasdesiterations;
  std::optional<std::int32_t> decalageancrage;
  std::optional<std::int32_t> amplitudemaximum;
  std::optional<std::vector<double>> pt;               // eight reals
  std::optional<std::vector<double>> coeffdistaligne;  // three reals
  std::optional<std::int32_t> transitionsfixes;
  std::optional<std::int32_t> indicelex;
  std::optional<double> seuilrapportmax;
  std::optional<std::string> paramfilename;
  std::optional<std::int32_t> longueurencar;
  std::optional<std::string> paramcorr;
  // The length cost of a step with an empty side (1-0, 0-1); absent from
  // most stores, and then above every deviation of the table.
  std::optional<double> distancecotevide;
};

inline constexpr std::string_view selParam = "param";
inline constexpr std::string_view fichierParamDefaut = "param.default.dat";

enum class TypeParam { real, integer, listeReels, string };

struct CleParam {
  std::string_view nom;
  TypeParam type;
  std::size_t longueur;  // element count of a list key, 0 otherwise
};

// Every key, in the order the loader reads them, RapportLongueursMots (written
// by creerParametres, never read) first.
extern const std::array<CleParam, 24> clesParametres;
// The key of that name, nullptr when there is none.
const CleParam* chercherCleParam(std::string_view nom);

// Loads the store FileName into the parameters p. Any problem (a store
// that cannot be opened, a record of another type, a list of another length,
// a "Ponderations" weight outside 0..255, a "Pt" probability not above 0, a
// "DistanceCoteVide" below 0 or not a number)
// fails the load before any entry changes, with a log line naming the key and
// one line on standard error. Writes the "Transitions " line once "Pt" passes.
[[nodiscard]] bool chargerParametres(EtatFondation& g, ParametresAlignement& p, const std::string& fichier);

// Makes the store Target: a copy of Source when it exists, else of
// "param.default.dat" beside Source, else a new store of the built-in values.
// Fails (logged) on a file-system error.
[[nodiscard]] bool creerParametres(EtatFondation& g, const std::string& source, const std::string& cible);
// The third case alone: a new store of the built-in values (22 chains, no
// "LexiqueAncrage"). Store errors propagate.
void ecrireParametresIntegres(EtatFondation& g, const std::string& cible);

// Writes the parameters p into the existing store FileName.
// Nothing happens (success) when the file does not exist; fails, leaving the
// store untouched, when an entry is unset.
[[nodiscard]] bool sauverParametres(EtatFondation& g, const ParametresAlignement& p, const std::string& fichier);

// Readers of the first record of the key's chain; a missing key gives 0.0,
// 0 (1 for "LongueurEnCar"), the empty list, "". A record of another type
// throws store::StoreError.
double lireparamreal(const store::Store& s, std::string_view cle);
std::int32_t lireParamInteger(const store::Store& s, std::string_view cle);
std::vector<double> lireparamlistereel(const store::Store& s, std::string_view cle);
std::string lireparamstring(const store::Store& s, std::string_view cle);

// Writers: replace the first record of the chain in place, or start it.
void sauveparamreal(store::Store& s, std::string_view cle, double v);
void sauveparaminteger(store::Store& s, std::string_view cle, std::int32_t v);
void sauveparamlistereel(store::Store& s, std::string_view cle, const std::vector<double>& v);
void sauveparamstring(store::Store& s, std::string_view cle, const std::string& v);

}  // namespace brivel
