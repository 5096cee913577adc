#pragma once

// One side of an alignment or anchor link — a list of segment numbers of one
// text, in link order, used as given (unsorted, repeats allowed) — turned
// into what the rest of the system needs of it: the token references of its
// segments, their ids as one string, its text, its merged token lists and
// its character count; and segment ids read from an alignment file turned
// back into segment numbers. Also the token-list and form helpers that read
// the token and segment stores.
//
// Segment numbers 0 and N+1 name the two sentinel segments and are found like
// any other. Between the segments of one side stand the join marks: the text
// " ¤ " between their texts, the reference of the token store's sentinel type
// between their token references, the join token between their token lists.
// Ids are joined by one blank.
//
// The alignment engine and the export call these for every link of whole
// books: records are decoded only as far as the fields asked for, texts are
// built by appending, and consecutive numbers are found by stepping the
// number index rather than searching it again.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "document/texte.h"
#include "foundation/etat.h"
#include "foundation/listtypes.h"
#include "foundation/store.h"
#include "foundation/token.h"

namespace brivel {

// --- Sides through a text selector -----------------------------------------------
//
// Selector 1 reads the segment store of text 1 through its number index and
// the join reference through its token key index; selector 2 the same stores
// of text 2. They fail on a
// missing segment, a missing join record (index handle or " ¤ " key), or a
// selector other than 1 or 2 — except for the empty side, which gives empty
// results whatever the selector.

struct RefsIds {
  listeref refs;
  std::string ids;
  friend bool operator==(const RefsIds&, const RefsIds&) = default;
};
// The segments' token references with the join reference between two
// segments; the ids joined by one blank.
[[nodiscard]] std::optional<RefsIds> listeNumSeg_listeRefTok(EtatFondation& g, const Textes& textes,
                                                             const listeentier& cote, std::uint8_t texte);
// The references appended with no join reference; every id followed by one
// blank (the last one too).
[[nodiscard]] std::optional<RefsIds> listeNumSeg_listeRefTok2(EtatFondation& g, const Textes& textes,
                                                              const listeentier& cote, std::uint8_t texte);

struct RefsNbCar {
  listeref refs;
  // Characters of the side's segments (the join marks count nothing). Kept
  // in 32 bits: a side longer than 65,535 characters keeps its true length.
  std::uint32_t nbCar = 0;
  friend bool operator==(const RefsNbCar&, const RefsNbCar&) = default;
};
// The references as listeNumSeg_listeRefTok gives them, and the character count.
[[nodiscard]] std::optional<RefsNbCar> listeNumSeg_listeRefTokNbCar(EtatFondation& g, const Textes& textes,
                                                                    const listeentier& cote, std::uint8_t texte);

// --- Sides through a segment store and its number index --------------------------

// The ids joined by one blank. A missing segment is logged ("La cle " + its
// 8-digit key + " n'a pas ete trouvee. Le format du fichier comporte des
// incoherences.") and skipped; the blank after a found segment depends on
// its place in the side, so a missing last segment leaves a final blank.
std::string listeNumSeg_concatListeID(EtatFondation& g, const store::Store& seg, store::Index& numIndex,
                                      const listeentier& cote);
// Each segment as id + " (" + number + ")", joined by one blank; fails on a
// missing segment (without a log line).
[[nodiscard]] std::optional<std::string> listeNumSeg_concatListeIDNum(const store::Store& seg,
                                                                      store::Index& numIndex,
                                                                      const listeentier& cote);
// The segments' texts joined by " ¤ "; a missing segment is logged and
// skipped like in the ids. A segment's text is listeToken_concatForme of its
// tokens without the spacing before its first form: it begins with its
// first word, whatever stood before the sentence.
std::string listeNumSeg_concatForme(EtatFondation& g, const store::Store& seg, store::Index& numIndex,
                                    const listeentier& cote);
// The segments' token lists with the join token between two of them; fails
// on a missing segment.
[[nodiscard]] std::optional<listetoken> listeNumSeg_ListeTokFusionnee(const store::Store& seg,
                                                                      store::Index& numIndex,
                                                                      const listeentier& cote);
struct TokensDeps {
  listetoken tokens;
  listedepend deps;
  friend bool operator==(const TokensDeps&, const TokensDeps&) = default;
};
// The token lists appended, and the dependency lists appended, with nothing
// between segments; fails on a missing segment.
[[nodiscard]] std::optional<TokensDeps> listeNumSeg_ListeTokDepFusionnee(const store::Store& seg,
                                                                         store::Index& numIndex,
                                                                         const listeentier& cote);

// The token lists of the segments appended in order, without (listeToken) or
// with (listeTokenSep) the separator token between two of them; fail on a
// number the index does not hold.
[[nodiscard]] std::optional<listetoken> listeNumSeg_listeToken(const store::Store& seg, store::Index& numIndex,
                                                               const listeentier& nums);
[[nodiscard]] std::optional<listetoken> listeNumSeg_listeTokenSep(const store::Store& seg,
                                                                  store::Index& numIndex,
                                                                  const listeentier& nums);

// --- Ids back to numbers (segment store and its id index) ------------------------------

// The numbers of the segments whose ids the text holds, separated by blanks
// (leading, trailing and repeated blanks and "&nbsp;" are spacing; only a
// blank ends an id). At an id the index does not hold, logs "Format ID
// incorrect ou ID non trouvee pour " + the rest of the text from the spacing
// before it, and keeps the numbers found so far.
listeentier concatListeID_listeNumSeg(EtatFondation& g, const store::Store& seg, store::Index& idIndex,
                                      std::string_view texte);
// The numbers of a list of ids; at the first unknown id, logs the same
// message with that id and all after it glued together, and stops there.
listeentier listeID_listeNumSeg(EtatFondation& g, const store::Store& seg, store::Index& idIndex,
                                const listechaine& ids);

// --- Token references to forms (token store) ------------------------------------------

listechaine listeRefTok_listeForme(const store::Store& tok, const listeref& refs);
// Each form followed by one blank.
std::string listeRefTok_chaine(const store::Store& tok, const listeref& refs);
// The forms joined by one blank.
std::string listeRefTok_chaine2(const store::Store& tok, const listeref& refs);
// Sum of the byte lengths of the forms, modulo 65536.
std::uint16_t listeRefToken_nbCar(const listeref& refs, const store::Store& tok);
// For each reference the pair (its type's code, the reference).
listekr listeRef_listeCodeRef(const store::Store& tok, const listeref& refs);
// The form of the type whose code is `code`; "" when no type has it.
std::string code_Forme(const store::Store& tok, store::Index& codeIndex, std::string_view code);

}  // namespace brivel
