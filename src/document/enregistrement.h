#pragma once

// Recording a document while it is read: the format readers hand over one
// unit at a time (the sentences of a block of plain text, or one tagged
// segment with its id, its tokens or raw text, and its dependencies); the
// writers here number each segment, build or take its tokens, record every
// word token's type in the token store, and append the segment record with
// its three index keys to the segment store.
//
// They work on the stores `dbtoken` and `dbsegment` and the index handles
// treetokkey/treetokcode/treetokforme and treesegnum/treesegid/treesegpreal
// and on the counters nbseg, nbs, nbocc, nbcar and nbtok of the reading
// state, which the reading driver sets before the first
// unit. A counter or handle missing then is a caller's bug, and throws
// std::logic_error.
//
// Token types are counted in memory while the document is read (every word
// occurrence would otherwise re-encode a list of up to 5,000 numbers) and
// written to the token store by ecrireTypesEnCours, which completerDbToken
// calls: the token store is complete only after it.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "document/etat_entree.h"
#include "document/stores.h"
#include "document/texte.h"
#include "foundation/etat.h"
#include "foundation/listtypes.h"
#include "foundation/token.h"

namespace brivel {

// --- Tokens and their types ----------------------------------------------------

struct TokensEtPos {
  listetoken tokens;
  std::uint32_t pos = 0;
};
// The tokens of a spacing-and-form list: a form that begins with "<" and ends
// with ">" gives the markup token [tag, esp], any other the word token
// [orth, id, esp] with the next token id (nbocc + 1). Pos is pos0 plus the
// characters of the word forms. Nothing for an odd-length list, or at a word
// form when nbocc is absent.
[[nodiscard]] std::optional<TokensEtPos> listeforme_listetoken(EtatEntree& etat, const listechaine& formes,
                                                               std::uint32_t pos0);

// Whether a token is a markup token (its first item is the pair ["tag", v]).
[[nodiscard]] bool estBalise(const Token& t);

// The index key of a token: the values of the attributes joined by one blank
// (a missing attribute gives ""); no attribute gives "".
std::string tok_tokkey(const listechaine& attributs, const Token& t);

// Sets `marquepreal` when the form, ASCII-lowered, is a pre-alignment tag.
void inserermarquepreal(EtatEntree& etat, std::string_view forme);

// The type of the full index key `key`, created (code, front of the main
// chain, the three indexes, nbtok + 1) when absent. Keys cut alike by the
// index stay distinct types. Once the codes have run out, new types get none
// and are not entered in the code index.
store::Ref token_ref(EtatFondation& g, EtatEntree& etat, std::string_view forme, std::string_view key);

// Records the occurrences of the word tokens of segment num and gives the
// references of their types in token order (markup tokens have none). With
// `notoken` set nothing is recorded and the list is empty.
listeref majdbtoken(EtatFondation& g, EtatEntree& etat, const listetoken& tokens, std::uint32_t num);

// Writes the types changed since the last call to the token store.
void ecrireTypesEnCours(EtatFondation& g, EtatEntree& etat);
// ecrireTypesEnCours, then the counts chains "NbTok" and "NbOcc"; the types
// are then no longer kept in memory.
void completerDbToken(EtatFondation& g, EtatEntree& etat, std::uint32_t nbTok, std::uint32_t nbOcc);

// The types recorded so far, as the token store will hold them after
// ecrireTypesEnCours (nothing when the reference is not a type of the
// document being read).
[[nodiscard]] std::optional<celltoken> typeEnCours(const EtatEntree& etat, store::Ref ref);

// --- Segments ------------------------------------------------------------------

// Records every non-empty sentence of a block of plain text (ids "s" + nbs).
void enregistrerlisteseg(EtatFondation& g, EtatEntree& etat, std::vector<listechaine> phrases);

// Records one tagged segment, given by its tokens or (tokens empty) its raw
// text; with internal segmentation and no dependencies it is first cut into
// sentences or pieces, recorded as id-1, id-2...
void enregistrerlistetoken(EtatFondation& g, EtatEntree& etat, listetoken tokens, std::string_view texte,
                           std::string_view id, const listedepend& deps);

// The sentences cut from the raw text of one tagged segment, ids
// idBase + "-" + k from k = premier (empty sentences spend no number).
void enregistrerlisteseginterne(EtatFondation& g, EtatEntree& etat, std::string_view idBase, std::uint32_t premier,
                                std::vector<listechaine> phrases);
// The same for the pieces cut from a token list.
void enregistrerlistelistetoken(EtatFondation& g, EtatEntree& etat, std::string_view idBase, std::uint32_t premier,
                                const std::vector<listetoken>& pieces);

// The first piece of a token list (through its first separator token) and
// the rest.
std::pair<listetoken, listetoken> frontliste(const EtatEntree& etat, const listetoken& tokens);
// A token list cut after every token whose form is a sentence separator; no
// empty piece.
std::vector<listetoken> listetoken_listelistetoken(const EtatEntree& etat, const listetoken& tokens);

struct NbTokNbCar {
  std::uint32_t nbTok = 0;
  std::uint32_t nbCar = 0;
};
// Number of tokens and characters of their "orth" values.
NbTokNbCar listetoken_nbtoknbcar(const listetoken& tokens);

// Appends one segment record (CumulPos after adding nbCar to nbcar) and its
// keys; a pending pre-alignment mark is consumed and enters the segment in
// the pre-alignment index.
void majdbsegment(EtatFondation& g, EtatEntree& etat, std::uint32_t num, std::string id, listetoken tokens,
                  std::uint32_t nbCar, std::uint32_t length, listeref tokenRefs, listedepend deps);

// The running length of the document: nbcar when longueurencar is 1, else
// nbocc; nothing when the entry read is absent.
[[nodiscard]] std::optional<std::uint32_t> nbcarounbocc(const EtatEntree& etat);
// The same for the two sides of a bitext: the character counts of the two
// texts or nbocc1/nbocc2 (reader state).
[[nodiscard]] std::optional<std::pair<std::uint32_t, std::uint32_t>> nbcarounbocc12(const Textes& textes,
                                                                                    const EtatEntree& etat);

}  // namespace brivel
