#pragma once

// The cost of one alignment step: a transition cost (minus the log10 of the
// probability of the step's type) and a length cost (minus the log10 of the
// probability of so large a deviation of the two sides' length ratio, read
// from the normal-distribution table "Normale.dat"), weighed by
// CoeffDistAligne. All logarithms are base 10.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "config/parametres.h"
#include "document/texte.h"
#include "foundation/etat.h"

namespace brivel {

struct EtatAlignement;

// The cost of a cell or a step that no path can use; compared for equality.
inline constexpr double kImpossible = -9.9e22;
// The length cost of a side without characters, and of a deviation beyond
// the table; above every value of the table.
inline constexpr double kDistanceLongueurHorsTable = 10.2;
// Used when the parameter store gives no usable length ratio or variance.
inline constexpr double kRapportLongueursDefaut = 1.18;
inline constexpr double kVarianceRapportDefaut = 4.0;

// ---------------------------------------------------------------------------
// Normal-distribution table

inline constexpr std::string_view nomRepNormale = "Normale.dat";
inline constexpr std::string_view selRepNormale = "repnormale";
inline constexpr std::string_view indexRepNormale = "Index";
// Deviations 0, 0.1, ..., 7.
inline constexpr int kNbEntreesNormale = 71;

// The standard normal density, pi taken as 3.1415927.
double f(double x);

struct EntreeNormale {
  std::string cle;  // "%lg" text of the deviation: "0", "0.1", ..., "7"
  double valeur;    // 0 - log10(1 - 2 * Sigma(x))
};
// The entries of the table, in increasing deviation; nullopt (with the
// error line on the screen) if the integral ever reached 1/2.
[[nodiscard]] std::optional<std::vector<EntreeNormale>> valeursRepNormale(EtatFondation& g);

// Builds the memory store "Normale.dat" (selector `repnormale`): its chain
// "" of real records and its index "Index" (key length 4); a second call
// replaces the first table. The store is left closed.
[[nodiscard]] bool creerRepNormale(EtatFondation& g);

// ---------------------------------------------------------------------------
// Step cost, read from the parameters and the alignment's table at each call
// (see ParametresCout for the search's copy, read once).

// (C, S2): the expected ratio of text-2 length to text-1 length and its
// variance. A ratio or variance that is absent, 0 or less (what the loader
// leaves for a missing key) gives 1.18 and 4.0, with one warning per run.
std::pair<double, double> getparam(EtatFondation& g, const ParametresAlignement& p, EtatAlignement& etat);

// The probability of transition type T (1 to 8); fails for any other type and
// for a probability that has no logarithm (not above 0).
[[nodiscard]] std::optional<double> ptransit(const ParametresAlignement& p, int t);
// 0 - log10 ptransit(T).
[[nodiscard]] std::optional<double> distancetransit2(const ParametresAlignement& p, int t);

// The table lookup for a deviation: Delta taken to the nearest tenth (halves
// up) and looked up by its "%lg" text under `treerepnormale`; 10.2 when the
// key or the table is missing, or Delta is not a finite number.
double distancerapportlongueurs2(EtatFondation& g, const EtatAlignement& etat, double delta);
// The length cost of a step whose sides hold NbCar1 / NbCar2 characters and
// Len1 / Len2 length units (`longueurencar` 1: characters count).
double distancerapportlongueurs(EtatFondation& g, const ParametresAlignement& p, EtatAlignement& etat,
                                std::uint64_t nbcar1, std::uint64_t nbcar2, std::uint64_t len1, std::uint64_t len2);

// The length cost of a step with an empty side (0-1, 1-0) whose other side
// holds NbCar characters. A lone sentence's length says nothing of a
// translation it does not have: the store's DistanceCoteVide prices it, so
// that it stays alone only where joining it to a neighbour would leave a
// length mismatch that costs more. Without the key, and for a side of start
// sentinels only, 10.2, above every deviation of the table, so that merging
// always wins.
double distancecotevide(const ParametresAlignement& p, std::uint64_t nbcar);

// The cumulated cost after a step of type T from a cell of cost PrevDist.
// An impossible PrevDist gives the impossible cost. A type or probability
// that gives no transition cost gives the impossible cost and the log line
// "Probleme lors du calcul de la distance". Fails only when
// `coeffdistaligne` is missing.
[[nodiscard]] std::optional<double> incrementDistance(EtatFondation& g, const ParametresAlignement& p,
                                                      EtatAlignement& etat, double prevDist, std::uint64_t len1,
                                                      std::uint64_t len2, std::uint64_t nbcar1, std::uint64_t nbcar2,
                                                      int t);

// ---------------------------------------------------------------------------
// The search's copy of everything a step cost reads: the parameters, the 71
// table values and the eight transition costs, taken once per search. Its
// results are those of the functions above, bit for bit.
struct ParametresCout {
  bool coeffPresent = false;
  double k1 = 0.0, k2 = 0.0, k3 = 0.0;
  // Index 1 to 8; transitOk false where ptransit fails.
  std::array<double, 9> transit{};
  std::array<bool, 9> transitOk{};
  bool toutesTransitions = false;  // all eight usable
  std::array<double, 9> k1dt{};    // K1 * transit cost

  // Value of table key k/10, k = 0 .. 70; 10.2 for an absent entry.
  std::array<double, kNbEntreesNormale> normale{};
  std::array<bool, kNbEntreesNormale> normalePresente{};
  // seuils[k]: the least deviation whose tenth (floor(Delta / 0.1 + 0.5))
  // is k or more; the tenth is found by comparisons, without dividing.
  std::array<double, kNbEntreesNormale + 1> seuils{};
  bool enCar = true;
  double c = kRapportLongueursDefaut;
  double s2 = kVarianceRapportDefaut;
  double coteVide = kDistanceLongueurHorsTable;  // DistanceCoteVide

  static ParametresCout depuis(EtatFondation& g, const ParametresAlignement& parametres, EtatAlignement& etat);

  double longueur(std::uint64_t nbcar1, std::uint64_t nbcar2, std::uint64_t len1,
                  std::uint64_t len2) const;
  // distancecotevide.
  double longueurVide(std::uint64_t nbcar) const { return nbcar == 0 ? kDistanceLongueurHorsTable : coteVide; }
  double tableNormale(double delta) const {
    // Not a number, infinite, or rounding to a tenth beyond the table's 70.
    if (!(delta < seuils[kNbEntreesNormale])) return kDistanceLongueurHorsTable;
    // delta * 10 truncated is the tenth or one below; seuils[71] caps k.
    auto k = static_cast<std::size_t>(delta * 10.0);
    if (k > kNbEntreesNormale - 1) k = kNbEntreesNormale - 1;
    k += delta >= seuils[k + 1];
    while (k > 0 && delta < seuils[k]) --k;
    while (k + 1 < kNbEntreesNormale && delta >= seuils[k + 1]) ++k;
    return normale[k];
  }

  enum class Issue : std::uint8_t { ok, probleme, echec };
  // incrementDistance: `probleme` when the log line is due (the cost is then
  // impossible), `echec` when the call fails (no CoeffDistAligne).
  Issue increment(double prevDist, std::uint64_t len1, std::uint64_t len2, std::uint64_t nbcar1,
                  std::uint64_t nbcar2, int t, double& dist) const;
};

// The "%lg" text of a real (six significant digits), as keys are written.
std::string texteLg(double x);

}  // namespace brivel
