#pragma once

// The lexical weight of a sentence pair, which the variable-step search adds
// to its length cost: how much the words of the two sides of a step resemble
// each other. The engine asks it through the small interface PoidsLexical;
// the weights themselves (cognate pairs, lexical correspondences) come from
// libraries above the engine, handed in as functions (SourcesLexicales), so
// that the engine depends on neither.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/parametres.h"
#include "document/texte.h"
#include "foundation/etat.h"
#include "foundation/store.h"
#include "foundation/token.h"

namespace brivel {

// One step as the lexical weight sees it: the cell (I, J) it enters and its
// sizes (DI, DJ), so that it covers segments I-DI .. I-1 of text 1 and
// J-DJ .. J-1 of text 2; the sums of the lengths of the covered segments.
struct EtapeLexicale {
  std::uint32_t i = 0, j = 0;
  std::uint32_t di = 1, dj = 1;
  std::uint32_t longueur1 = 0, longueur2 = 0;

  // The name of the step in the memo of weights: "-I,J-" for a 1-1 step,
  // "-I,J-k" for a 1-k step, "k-I,J-" for a k-1 step (plain decimal).
  std::string cle() const;
};
std::string cleEtapeLexicale(std::uint32_t i, std::uint32_t j, std::uint32_t di, std::uint32_t dj);

// What the variable-step search asks of the lexical weight.
class PoidsLexical {
 public:
  virtual ~PoidsLexical() = default;
  // The weight W (0.0 or more) of the step's two sides; nullopt when a weight
  // that had to be computed could not be: the cell is then left incomplete.
  [[nodiscard]] virtual std::optional<double> poids(const EtapeLexicale& e) = 0;
  // The lexical cost of a weight W for sides of lengths L1 and L2.
  virtual double distance(std::uint32_t l1, std::uint32_t l2, double w) = 0;
  // True when no step can get a weight other than 0.0: the search then
  // takes 0.0 without asking. Read once, when a search is made.
  virtual bool toujoursNul() const = 0;
  // Why the weight is 0.0 everywhere, for the log line that says so; empty
  // when there is no particular reason.
  virtual std::string raisonPoidsNul() const { return {}; }
};

// The weights that libraries above the engine provide. An empty function is
// a source that is not there: the rule that needs it does not apply.
struct SourcesLexicales {
  // The sum of the cognate weights of the word pairs found between two word
  // lists; nullopt when it fails. An exception it throws is a run-time error,
  // reported in the log.
  std::function<std::optional<double>(const std::vector<std::string>&, const std::vector<std::string>&)> cognats;
  // The scores of the word correspondences found between two token lists,
  // once the stop words of each language are left out; nullopt when it fails.
  // Given only when the stop lists of both languages are loaded.
  std::function<std::optional<std::vector<double>>(const listetoken&, const listetoken&)> correspondances;
};

inline constexpr std::string_view selPoidsCorresp = "dbpoidscorresp";
inline constexpr std::string_view selDensiteCognats = "dcogn_al";
// Side products of at least these many word pairs are not weighed.
inline constexpr std::uint64_t kBorneCorrespondances = 40000;
inline constexpr std::uint64_t kBorneCognats = 10000;

// The lexical weight of a run, chosen by IndiceLex (`indicelex`: 1 cognates,
// 2 correspondences, other values none), memoised under each step's key in
// the store `dbpoidscorresp` whose index is `treepoidscorresp`. Without that
// memo every weight is 0.0. The tokens of a side are read from the segment
// stores of the two texts only when a weight is computed.
class PoidsCorresp2 final : public PoidsLexical {
 public:
  PoidsCorresp2(EtatFondation& g, const Textes& textes, const ParametresAlignement& p, SourcesLexicales sources = {});

  // The index of the memo of weights; none unless a caller opens one.
  store::Index* treepoidscorresp = nullptr;
  // The index of the cognate-density table `dcogn_al` (`treedcogn_al`); none
  // unless a caller opens one.
  store::Index* treedcogn_al = nullptr;

  [[nodiscard]] std::optional<double> poids(const EtapeLexicale& e) override;
  double distance(std::uint32_t l1, std::uint32_t l2, double w) override;
  bool toujoursNul() const override { return treepoidscorresp == nullptr; }
  std::string raisonPoidsNul() const override;

  // `poidscorresp2` on sides given as token lists.
  [[nodiscard]] std::optional<double> poidscorresp2(const std::string& cle, const listetoken& tokens1,
                                                    const listetoken& tokens2, std::uint32_t l1, std::uint32_t l2);

 private:
  [[nodiscard]] bool memoriser(const std::string& cle, double w);
  listetoken tokens(int texte, std::uint32_t premier, std::uint32_t fin);

  EtatFondation& g_;
  const Textes& textes_;
  const ParametresAlignement& p_;
  SourcesLexicales sources_;
};

// The words of a side: each token's "pivot" value (attribute name in any
// letter case), or its "orth" value when that is empty or missing.
std::vector<std::string> listetoken_listepivot(const listetoken& tokens);
// The sum of correspondence scores, added from the last to the first.
double sommeindice(const std::vector<double>& scores);
// The report of a run-time error while weighing two sides.
void erreurpoidscorresp(EtatFondation& g, const std::vector<std::string>& mots1, const std::vector<std::string>& mots2,
                        std::string_view texte1, std::string_view texte2);

// The lexical cost of a weight W: with IndiceLex 1 the cognate density cost
// of the nearest whole number to W, else (or when that fails, as it does
// without a density table) 0.0 - W.
double distanceindicelex(EtatFondation& g, const ParametresAlignement& p, store::Index* treedcogn_al, std::uint32_t l1,
                         std::uint32_t l2, double w);
// The cost of N cognate pairs between sides of lengths L1 and L2, from the
// cognate-density table `dcogn_al` (index treedcogn_al): -log10 of the
// proportion at the density 100 N / (L1 L2) taken to the hundredth, or at
// "0"; fails without a table, and when the table holds neither key.
[[nodiscard]] std::optional<double> distancecognats(EtatFondation& g, store::Index* treedcogn_al, std::uint32_t l1,
                                                    std::uint32_t l2, std::uint32_t n);

}  // namespace brivel
