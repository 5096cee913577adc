#pragma once

// The format readers: the character input that every reader reads through,
// the reading loop of one input file with one alternative per format, the
// tag syntax shared by the markup readers, and the plain-text ("txt") and
// tagger-output ("ttg") readers.
//
// The character input reads the current input (the file symbol made current
// by the caller) whole on its first need and decodes it from the encoding in
// `codage` to UTF-8: every CR is dropped wherever it stands, and the text
// ends with "\n" unless it is empty, so a CR LF file, an LF file and a file
// without its final line end read alike. Consuming moves a position in the
// buffer `tampon`; nothing is ever erased from its front.

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "document/etat_entree.h"
#include "foundation/etat.h"
#include "foundation/listtypes.h"
#include "foundation/token.h"

namespace brivel {

// The read buffer of the character input: the text of the current input,
// decoded to UTF-8, of which the first `pos` bytes are consumed. The input is
// read and decoded whole on the first need (books are read in one go, and a
// UTF-16 stream is then never cut inside a unit); consuming only moves `pos`.
struct TamponLecture {
  std::string texte;
  std::size_t pos = 0;
  bool complet = false;  // the current input has been read to its end
  // The current input is no usable text (binary, cut short): its document
  // is refused rather than aligned from a part of it.
  bool illisible = false;
  // The text before this place has been given back to the system as the
  // reading went past it (it reads as zeros).
  std::size_t rendu = 0;
  std::string_view reste() const { return std::string_view(texte).substr(pos); }
  std::size_t taille() const { return texte.size() - pos; }
};

// The state of the reading of one document through the readers: the input
// module's state, which the recorders share, and the read buffer of the
// character input.
struct EtatLecture : EtatEntree {
  std::optional<TamponLecture> tampon;
};

// --- Tag content ---------------------------------------------------------------

struct EltAttributs {
  std::string element;    // lower-cased; a closing tag keeps its "/"
  std::string attributs;  // the text after the first blank, unchanged
};
// Splits the content of a tag (the text between "<" and ">") at its first
// blank. Without a blank, a final "/" is dropped from the name.
EltAttributs contenu_eltattributs(std::string_view contenu);

// The attributes of a tag as items [name lower-cased, value]; a word without
// "=" gives [word, "true"]; what is left that is neither gives one
// one-string item holding it unchanged.
Token attribut_listeattrval(std::string_view texte);

// --- Character input -------------------------------------------------------------

// The encoding of a reading when none was asked for: each file's byte-order
// mark decides (EF BB BF UTF-8, FF FE or FE FF UTF-16), UTF-8 without one.
inline constexpr std::string_view kCodageParMarque = "";

// The encoding that a file's first bytes announce by their byte-order mark.
[[nodiscard]] std::optional<std::string_view> codageDeMarque(std::string_view octets);

// The text of a raw input decoded from `codage` ("UTF-8", "ISO-Latin-1",
// "UTF-16") to UTF-8, its byte-order mark removed, every CR dropped, ending
// with "\n" unless empty. Nothing for an unknown encoding.
[[nodiscard]] std::optional<std::string> decoderEntree(std::string_view codage, std::string_view octets);

// Makes sure the buffer holds at least `need` unread bytes, reading and
// decoding the rest of the current input when it falls short. Fails (after
// one log line) when the encoding is unknown; the input then reads as empty.
[[nodiscard]] bool readnchar(EtatFondation& g, EtatLecture& etat, std::size_t need);

// Peek: the first n unread bytes (a view into the buffer, valid until the
// next read). Fails when fewer are left.
[[nodiscard]] std::optional<std::string_view> voirnchar(EtatFondation& g, EtatLecture& etat, std::size_t n);
// Take: consumes n bytes; fails (consuming nothing) when fewer are left.
[[nodiscard]] bool lirenchar(EtatFondation& g, EtatLecture& etat, std::size_t n);

// The text up to the next occurrence of delim (ASCII letters compared
// without regard to case), delim consumed; the text is given as read. An
// empty delim matches at once. When delim does not occur, fails: the rest of
// the input is consumed and left in the entry `lu`, so that a reader can
// hand over a last unit that no delimiter closes.
[[nodiscard]] std::optional<std::string> lirejusqua(EtatFondation& g, EtatLecture& etat, std::string_view delim);
// The same as a view into the read buffer, for a reader that uses the text
// before it reads again: the view holds until the next read, which may give
// the text already read of a long input back to the system.
[[nodiscard]] std::optional<std::string_view> lirejusquaVue(EtatFondation& g, EtatLecture& etat,
                                                            std::string_view delim);

// Whether every byte of the current input has been read and consumed.
[[nodiscard]] bool finentree(EtatFondation& g, EtatLecture& etat);

// One unit of a markup format: the text up to the next "<", then the tag up
// to the next ">", split by contenu_eltattributs. Fails when no complete tag
// is left.
struct UniteBalise {
  std::string texte;
  std::string element;
  std::string attributs;
};
[[nodiscard]] std::optional<UniteBalise> lirebaliseoutexte(EtatFondation& g, EtatLecture& etat);

// Text steps of a markup pass: a non-blank text (trimmed) becomes the pending
// text, replacing it (traitertexte) or joined after it (traitertextecumul).
void traitertexte(EtatEntree& etat, std::string_view texte);
void traitertextecumul(EtatEntree& etat, std::string_view texte);
// s without one final "\n".
std::string chomp(std::string_view s);
// Sets the one pending pre-alignment mark when element is listed in
// `listeeltpreal` (exact comparison).
void assertmarquepreal(EtatEntree& etat, std::string_view element);

// --- The reading loop ----------------------------------------------------------------

// The handler of a markup format: one tag; false ends the file's reading.
// The alignment-file readers give one that reaches their own state.
using TraiteurBalise =
    std::function<bool(EtatFondation& g, EtatLecture& etat, const std::string& element, const std::string& attributs)>;
enum class EtapeTexte { simple, chomp, cumul };
// The markup loop: units until the input has no complete tag left or the
// handler fails; per unit the text step, the pre-alignment mark, the handler.
void lireBalises(EtatFondation& g, EtatLecture& etat, EtapeTexte etape, const TraiteurBalise& traiteur);

// One input format of the reading loop. `boucle` reads the whole current
// input (nullptr: the format's reader is not built, which is logged and reads
// nothing); `fin`, when set, runs among the final steps of every file.
struct FormatLecture {
  std::string_view nom;
  void (*boucle)(EtatFondation& g, EtatLecture& etat);
  void (*fin)(EtatFondation& g, EtatLecture& etat);
};
// The formats in the order they are tried (keywords compared exactly).
std::span<const FormatLecture> formatsLecture();

// Reads the current input with the reader of format, then runs the final
// steps (html tag-class store, entity table and internal-markup state
// dropped). Any other keyword reads nothing.
void lire(EtatFondation& g, EtatLecture& etat, std::string_view format);

// Reads the current input in the format held in `formatfile`, through an
// emptied buffer that is removed afterwards. Fails when `formatfile` is
// absent, and when the input proved no usable text (NUL characters, a file
// cut short): what was recorded from it is then not to be kept.
[[nodiscard]] bool lirefichier(EtatFondation& g, EtatLecture& etat);

// --- Plain text and tagger output ----------------------------------------------------

// "txt": blocks up to `separepara`, each cut into sentences and recorded; a
// last block that no separator closes is recorded too. An empty separator is
// refused (logged), as is a missing one (nothing read).
void liretxt(EtatFondation& g, EtatLecture& etat);
// "ttg": form TAB tag TAB lemma lines; a line tagged SENT (any case) ends a
// sentence, recorded as one segment; lines after the last one make a last
// sentence.
void lirettg(EtatFondation& g, EtatLecture& etat);

// One token per line of exactly three TAB-separated fields: orth, id, base,
// ctag, msd. Every line spends a token number, also one that gives no token.
listetoken listettgtoken_listetoken(EtatEntree& etat, const listechaine& lignes);

struct CtagMsd {
  std::string ctag;
  std::string msd;
};
// A tag with exactly one ":" is category ":" description; any other is a
// category with an empty description.
CtagMsd ctagmsd(std::string_view tag);

}  // namespace brivel
