#pragma once

// Token patterns: regular expressions over the tokens of a segment.
//
// A pattern is a sequence of token tests "<...>" with "|", groups, the
// postfix operators "+", "*", "?" and counts "{H}" / "{L,H}"; a leading "^"
// and a trailing "$" anchor it. A token test is a comma-separated list of
// items: "feature=value", a node name ("#1", "$x"), a capitalised word (a
// base form) or a form. A value that begins with "/" is itself a regular
// expression over the bytes of the attribute's value.
//
// Patterns are compiled into nondeterministic automata kept in the
// automaton store EtatLexique (transittok, transitcar and the anchoring
// entries of each start state); all automata share the final state 0. The matcher walks them
// depth-first and hands out its candidates in a fixed order. Neither the
// compiler nor the matcher writes a message.

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/listtypes.h"
#include "foundation/token.h"

namespace brivel {

// --- Automaton store ---------------------------------------------------------

// A character transition of the token-pattern automaton ("" = empty transition).
struct TransitCar {
  std::string label;
  std::uint32_t source = 0;
  std::uint32_t target = 0;
  friend bool operator==(const TransitCar&, const TransitCar&) = default;
};

// Feature constraints of a token transition: one list of strings per test.
using ListeTrait = std::vector<std::vector<std::string>>;

// A token transition (empty tests = empty transition).
struct TransitTok {
  ListeTrait tests;
  std::uint32_t source = 0;
  std::uint32_t target = 0;
  friend bool operator==(const TransitTok&, const TransitTok&) = default;
};

// Anchoring word of an initial state: "debutdechaine" / "pasdebutdechaine"
// (etatinitial_debut) or "findechaine" / "pasfindechaine" (etatinitial_arret).
struct EtatInitial {
  std::uint32_t state = 0;
  std::string word;
  friend bool operator==(const EtatInitial&, const EtatInitial&) = default;
};

// A pattern node number and the "idNode" attribute of the token matched to it.
struct IdnumId {
  std::string idnum;
  std::string id;
  friend bool operator==(const IdnumId&, const IdnumId&) = default;
};

// The automata of the token patterns compiled in a run, and the node bindings
// of the match under way. The transitions and anchoring entries are ordered
// sequences, oldest first.
struct EtatLexique {
  std::vector<TransitCar> transitcar;
  std::vector<TransitTok> transittok;
  std::vector<EtatInitial> etatinitial_debut;
  std::vector<EtatInitial> etatinitial_arret;
  std::optional<std::uint32_t> dernieretat;  // last state number given out
  bool character = false;                    // a feature value is being compiled as a character automaton
  std::vector<IdnumId> idnum_id;
};

// --- Compiler ---------------------------------------------------------------

// Adds the anchoring entries (etatinitial_debut, etatinitial_arret) of the
// automaton that starts at `start` and returns the pattern without its
// anchors. A final "$" is always an anchor (no escape is honoured here).
std::string traiterDebutArret(EtatLexique& g, std::string_view pattern, std::uint32_t start);

// Compiles a pattern (anchors already removed) into transitions from `from`
// to `to`. States are drawn from the counter g.dernieretat, which must exist.
// Fails on a malformed pattern (unclosed group, class or token test, a lone
// backslash at the end) or a missing counter; what was added before the
// failure stays in the store.
//
// Counts are bounded by the text they are rewritten into: a count {L,H} of an
// element E becomes the alternatives E written L, L+1 ... H times ({H} is
// {0,H}), that is |E| x (H(H+1) - L(L-1)) / 2 bytes, plus one bar between
// alternatives and the two parentheses; counts inside E are rewritten again
// in every copy. The rewrites of one call may write 65,536 bytes in all; a
// pattern that needs more fails. So "<a>{208}" and "<a>{1,208}" compile, and
// "<a>{209}" or "<a>{150}<b>{150}" do not.
[[nodiscard]] bool construireAutomate1(EtatLexique& g, std::string_view pattern, std::uint32_t from, std::uint32_t to);

// Removes the token automaton reachable from `start`, with the character
// automata its tests refer to (and their anchoring entries).
void retractalltransitTok(EtatLexique& g, std::uint32_t start);
// Removes the character automaton reachable from `start`.
void retractalltransitCar(EtatLexique& g, std::uint32_t start);

// One line per stored transition, in insertion order: tests (or the
// character label), " : ", From, "-->", To.
void writeAutomateTok(const EtatLexique& g, std::ostream& out);
void writeAutomateCar(const EtatLexique& g, std::ostream& out);

// --- Matcher ----------------------------------------------------------------

// A token is blank when it is exactly one pair whose attribute is "blank".
bool tokenBlanc(const Token& t);

// One candidate match: the matched tokens (blank tokens within and just before
// the match included) and the segment dependencies that touch a bound node.
struct SuiteToken {
  listetoken matched;
  std::vector<listechaine> found;
};

// Enumerates the matches of the automaton starting at `start` over `tokens`
// in their fixed order and gives each to `accept`; the first one it accepts
// is returned. Nothing when there is no (further) match. Node bindings
// (g.idnum_id) made along the way stay, also for rejected candidates.
// `debut` is "debutdechaine" or "pasdebutdechaine", `arret` "findechaine" or
// "pasfindechaine" (the anchoring entries of `start`).
[[nodiscard]] std::optional<SuiteToken> chercheSuiteToken(EtatLexique& g, std::uint32_t start, const listetoken& tokens,
                                                          const listedepend& deps, const listedepend& contraintes,
                                                          std::string_view debut, std::string_view arret,
                                                          const std::function<bool(const SuiteToken&)>& accept);

// The first match, as the lexicon builder takes it.
[[nodiscard]] std::optional<SuiteToken> chercheSuiteToken(EtatLexique& g, std::uint32_t start, const listetoken& tokens,
                                                          const listedepend& deps, const listedepend& contraintes,
                                                          std::string_view debut, std::string_view arret);

// Every match, in order.
std::vector<SuiteToken> toutesSuitesToken(EtatLexique& g, std::uint32_t start, const listetoken& tokens,
                                          const listedepend& deps, const listedepend& contraintes,
                                          std::string_view debut, std::string_view arret);

// The anchoring words of a start state ("pasdebutdechaine" /
// "pasfindechaine" when the entries are missing).
// The views are into g's entries (or static): valid while those stay.
std::string_view ancrageDebut(const EtatLexique& g, std::uint32_t start);
std::string_view ancrageArret(const EtatLexique& g, std::uint32_t start);

// Whether the character automaton starting at `start` matches somewhere in
// `value` (honouring its anchoring entries).
bool cherchechaine(const EtatLexique& g, std::uint32_t start, std::string_view value);

// Constraints from text: every "(" up to the next ")" is cut at its commas
// into a relation and node names, e.g. "dep(SUBJ,#1,#2)" gives
// [[SUBJ], [#1, #2]]. Text outside the parentheses is not used.
listedepend contDependances_listeContraintes(std::string_view text);

}  // namespace brivel

namespace brivel {

// --- Concordance lines --------------------------------------------------------

// Left and right context of the first run of `matched` in `tokens` (tokens
// compared whole). Fails when `matched` is empty or does not occur.
[[nodiscard]] bool listTok_GaucheReconnueDroite(const listetoken& tokens,
                                                const listetoken& matched, listetoken& left,
                                                listetoken& right);

// One concordance line (no line end). format "html" (a table cell), "kwic"
// or any other (plain: ref, tab, left, " *match* ", right). mode 0 cuts the
// contexts to `size` bytes (at most 121, the left one padded on its left),
// mode 1 to `size` tokens; any other mode, or a size that is not a decimal
// number, keeps them whole. Texts are converted from UTF-8 to `encoding`.
// Fails on a width out of range or an encoding that cannot be produced.
[[nodiscard]] std::optional<std::string> ligneConcordance(
    std::string_view ref, const listetoken& left, const listetoken& match,
    const listetoken& right, std::string_view format, int mode, std::string_view size,
    std::string_view cls, std::string_view encoding);

}  // namespace brivel
