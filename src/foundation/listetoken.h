#pragma once

// Token lists of segments and lists of forms: their forms, the values of one
// attribute, their text and their sizes, and the short names of file paths.
// The helpers that read segments from a segment store are in
// "document/cotes.h".

#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/listtypes.h"
#include "foundation/token.h"

namespace brivel {

// The segment join mark: blank, U+00A4 (bytes C2 A4), blank.
inline constexpr std::string_view kJointure = " \xC2\xA4 ";

// The "orth" value of each token ("" for a token without one).
listechaine listeToken_listeForme(const listetoken& tokens);
// tag_valeur of attr for each token.
listechaine listeToken_listeValeur(const listetoken& tokens, std::string_view attr);
// Whether a token is a markup token: its first item is the pair ["tag", v].
[[nodiscard]] bool estTokenBalise(const Token& t);
// For each token its "esp" value (one blank when it has none) then its
// "orth" value: the text of the list, the spacing before its first form
// included. A markup token adds no text of its own; a form glued to it takes
// the spacing that stood before it ("Hello <b>big</b> world" reads "Hello
// big world").
std::string listeToken_concatForme(const listetoken& tokens);

// A text made token by token, as listeToken_concatForme makes it: a markup
// token adds no text of its own, and a form glued to markup takes the
// spacing that stood before the markup. Without `espaceDevant` the text
// begins with its first form: a segment's text, which leaves out what stood
// before the sentence. The views given must outlive the builder.
class TexteDeTokens {
 public:
  TexteDeTokens(std::string& out, bool espaceDevant) : out_(out), debut_(!espaceDevant) {}
  void balise(std::string_view esp) {
    if (avant_.empty()) avant_ = esp;
  }
  void forme(std::string_view esp, std::string_view orth) {
    if (!debut_) out_ += esp.empty() ? avant_ : esp;
    debut_ = false;
    avant_ = {};
    out_ += orth;
  }

 private:
  std::string& out_;
  bool debut_;
  std::string_view avant_;  // the spacing of the markup since the last form
};
// Appends listeToken_concatForme(tokens) to out (no intermediate string).
void ajouteConcatForme(std::string& out, const listetoken& tokens);
// Sum of the byte lengths of the "orth" values, modulo 65536.
std::uint16_t listeToken_nbCar(const listetoken& tokens);
// Sum of the byte lengths of the strings.
std::uint32_t listeForme_nbCar(const listechaine& formes);
// The file name of each path without its folder ('/' and '\' separate folders).
listechaine filenamelist_shortfilenamelist(const listechaine& paths);

// The join token between the token lists of two segments of a link side:
// the join mark as its form and an empty spacing.
const Token& tokenJointure();
// The separator token between the token lists of consecutive segments:
// the join mark as its form and no spacing pair (it reads as one blank).
const Token& tokenSeparateur();

}  // namespace brivel
