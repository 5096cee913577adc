#pragma once

// The lexical correspondences of an alignment link, as the "txt_corr" and
// "corresp" exports list them: found through the indexes of the
// correspondence store (`treeco1`, `treeco2`, store `dbcorresp`), then
// written as word pairs or as tagged tokens with their score.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "export/etat_export.h"
#include "foundation/etat.h"
#include "foundation/listtypes.h"
#include "foundation/token.h"

namespace brivel {

// The correspondences of a link whose tokens have the ids tids1 (text 1) and
// tids2 (text 2): for each id of text 1 in order, then each of text 2, the
// correspondence the index gives for it, each listed once, in the order of
// first discovery. Among several entries of one id the first whose ids all
// stand in the link is taken, else the first; tokens without an id are not
// looked up. Empty while `treeco1` is absent.
listeref chercherListeCorresp(EtatFondation& g, const EtatExport& etat, const listechaine& tids1,
                              const listechaine& tids2);

// The same lookup for the links of a whole export: the keys of both indexes
// are read once into a small filter, so that a token id without
// correspondence costs no search (most ids of a link have none).
class RechercheCorresp {
 public:
  // Takes the indexes `treeco1` and `treeco2` as they stand (none: every
  // link has no correspondence).
  RechercheCorresp(EtatFondation& g, const EtatExport& etat);
  listeref chercher(const listechaine& tids1, const listechaine& tids2);
  // Whether the index of text k (1 or 2) may hold the id.
  bool connue(int k, std::string_view id) const;

 private:
  EtatFondation& g_;
  const EtatExport& etat_;
  // One blocked Bloom filter per index: 512-bit blocks, three bits a key.
  std::vector<std::uint64_t> filtres_[2];
  std::size_t longueurs_[2] = {0, 0};
};

// The form of the token whose id is `id` (first match): its "orth" in orths
// at the place of id in tids. A missing id shows id + " -> Forme non
// trouvee" on the screen and fails.
[[nodiscard]] std::optional<std::string> chercherid_form(EtatFondation& g, const listechaine& tids,
                                                         const listechaine& orths, std::string_view id);
// The forms of the ids joined by sep; fails at the first id not found.
[[nodiscard]] std::optional<std::string> listeId_listeForme(EtatFondation& g, const listechaine& tids,
                                                            const listechaine& orths, const listechaine& ids,
                                                            std::string_view sep);
// One item per correspondence: its text-1 forms joined by sepDans, sepEntre,
// its text-2 forms joined by sepDans; "???" for a record that cannot be read
// or an id that is not among the link's tokens.
listechaine listeCorrespRef_listeCorrespForme(EtatFondation& g, const listechaine& tids1, const listechaine& orths1,
                                              const listechaine& tids2, const listechaine& orths2,
                                              const listeref& refs, std::string_view sepDans,
                                              std::string_view sepEntre);

// The first token whose "id" value is exactly id; a missing one shows
// id + " -> Forme non trouvee" on the screen and fails.
[[nodiscard]] std::optional<Token> chercherid_token(EtatFondation& g, const listetoken& tokens, std::string_view id);
// Each token as the values of the attributes joined by "#" (a missing one
// empty), every token followed by one blank.
std::string listetoken_listeconcattags(const listetoken& tokens, const listechaine& attributs);
// One line per correspondence: PART1 TAB PART2 TAB SCORE, the parts being
// the tokens of each side's ids (listetoken_listeconcattags); "????" for a
// record that cannot be read or an id without token.
listechaine listecorrespref_listecorresptags(EtatFondation& g, const listetoken& tokens1, const listetoken& tokens2,
                                             const listechaine& attributs, const listeref& refs);

// A score with at most six significant digits, trailing zeros dropped, in
// exponent form below 1e-4 and from 1e6 (2.5, 0.333333, 1e+06).
std::string texteScore(double score);

}  // namespace brivel
