#pragma once

// Token keys of the correspondence statistics and their three-byte codes.
// Each language has its own code counter (`codeaaa1`, `codeaaa2`); every byte
// runs from 0x24 ("$") to 0xFF, the last byte fastest, so a language has
// 220^3 codes. The code of a key lives in its occurrence record of the
// parameter store and in the attribute "aaa" of the tokens of the texts.

#include <optional>
#include <string>
#include <string_view>

#include "corresp/etat_corresp.h"
#include "corresp/paramcorr.h"
#include "foundation/etat.h"
#include "foundation/listtypes.h"
#include "foundation/store.h"
#include "foundation/token.h"

namespace brivel {

inline constexpr std::string_view kAttrCode = "aaa";
inline constexpr unsigned char kCodeMin = 0x24;
inline constexpr unsigned char kCodeMax = 0xFF;

// b empty gives a; else a empty gives b; else a + "#" + b.
std::string concatcle(std::string_view a, std::string_view b);
// The key of a token over the index attributes: their non-empty values in
// order joined by "#"; an empty "base" takes the token's "orth" value.
std::string token_cle(const listechaine& attrs, const Token& token);

// The current code of a language (1 or 2); nullopt once exhausted.
[[nodiscard]] std::optional<std::string> codecourant1(const EtatCorresp& etat);
[[nodiscard]] std::optional<std::string> codecourant2(const EtatCorresp& etat);
// Advance the counter; after the last code the counter is removed and the
// log gets "limites du code atteintes.".
void nextcode1(EtatFondation& g, EtatCorresp& etat);
void nextcode2(EtatFondation& g, EtatCorresp& etat);
// The code following code, nullopt after 0xFF 0xFF 0xFF.
[[nodiscard]] std::optional<std::string> codeSuivant(std::string_view code);

// The occurrence record of key in keyTree, a key index of the parameter
// store pc. The index cuts a key at its key length, so for a key that long
// an entry counts only when its record holds that key whole, or holds no
// key (a record written before keys were kept whole, which stands for every
// key of its entry).
struct OccTrouvee {
  store::Ref ref;
  cellocc occ;
};
[[nodiscard]] std::optional<OccTrouvee> chercheOcc(const store::Store& pc, store::Index& keyTree, std::string_view key);
// The record of a new key in keyTree: the key kept whole when the index may
// cut it.
cellocc nouvelleOcc(const store::Index& keyTree, std::uint32_t count, std::string code, std::string_view key);

// The code of the key of token (over `listetagcleindex`) in keyTree of the
// parameter store.
[[nodiscard]] std::optional<std::string> token_code(EtatFondation& g, const EtatCorresp& etat, store::Index& keyTree,
                                                  const Token& token);

// token with its "aaa" pair set to code (replaced in place, else appended).
// An item that is not a pair logs "Anomalie dans le calcul des index aaa".
[[nodiscard]] std::optional<Token> majcodeaaatoken(EtatFondation& g, std::string_view code, const Token& token);
// Every token of the list re-coded; a key not yet stored gets the next code
// of the side and an occ(0, Code) record.
[[nodiscard]] std::optional<listetoken> majcodeaaalistetoken(EtatFondation& g, EtatCorresp& etat, int side,
                                                             store::Index& keyTree, store::Index& codeTree,
                                                             const listechaine& attrs, const listetoken& tokens);
// Re-codes every segment of the segment store, then saves the side's code
// counter into its chain of the parameter store.
[[nodiscard]] bool majCodeAAA(EtatFondation& g, EtatCorresp& etat, int side, std::string_view segmentDb,
                              store::Index& keyTree, store::Index& codeTree, const listechaine& attrs);

}  // namespace brivel
