#include "lexicon/regex.h"

#include <algorithm>
#include <charconv>
#include <ostream>
#include <unordered_map>
#include <unordered_set>

#include "foundation/tools.h"

namespace brivel {

namespace {

// Repetitions are compiled by rewriting them into alternatives, whose text
// grows with the square of the count and multiplies when counts are nested.
// The rewrites of one compilation may write this many bytes in all (the rule
// is told in regex.h); past it the compilation fails, instead of exhausting
// memory and time on a count such as "{100000000}".
constexpr std::size_t kMaxRepetition = 1 << 16;

std::string lower(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = maj_minuscule(c);
  return r;
}

std::optional<long long> entier(std::string_view s) {
  long long v = 0;
  if (s.empty()) return std::nullopt;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
  return v;
}

// The states of the automaton being compiled: empty transitions copy only
// transitions that leave one of them, so that an operator applied next to the
// shared final state does not graft paths onto automata compiled earlier.
struct Compilation {
  EtatLexique& g;
  std::unordered_set<std::uint32_t> etatsTok;
  std::unordered_set<std::uint32_t> etatsCar;
  std::size_t resteRepetition = kMaxRepetition;
  // The transitions of the store by target state and by (source, target),
  // each list in insertion order: an empty transition copies those that end
  // in a state, and a transition is added only when not there yet. Counts
  // give an automaton thousands of transitions, too many to scan for each.
  std::unordered_map<std::uint32_t, std::vector<std::uint32_t>> tokVers, carVers;
  std::unordered_map<std::uint64_t, std::vector<std::uint32_t>> tokArc, carArc;

  static std::uint64_t arc(std::uint32_t f, std::uint32_t t) { return (std::uint64_t{f} << 32) | t; }

  explicit Compilation(EtatLexique& gl, std::uint32_t from) : g(gl), etatsTok{from} {
    if (g.character) etatsCar.insert(from);
    for (std::size_t k = 0; k < g.transittok.size(); ++k) indexerTok(k);
    for (std::size_t k = 0; k < g.transitcar.size(); ++k) indexerCar(k);
  }
  void indexerTok(std::size_t k) {
    const TransitTok& t = g.transittok[k];
    tokVers[t.target].push_back(static_cast<std::uint32_t>(k));
    tokArc[arc(t.source, t.target)].push_back(static_cast<std::uint32_t>(k));
  }
  void indexerCar(std::size_t k) {
    const TransitCar& t = g.transitcar[k];
    carVers[t.target].push_back(static_cast<std::uint32_t>(k));
    carArc[arc(t.source, t.target)].push_back(static_cast<std::uint32_t>(k));
  }
  void ajouterTok(TransitTok t) {
    g.transittok.push_back(std::move(t));
    indexerTok(g.transittok.size() - 1);
  }
  void ajouterCar(TransitCar t) {
    g.transitcar.push_back(std::move(t));
    indexerCar(g.transitcar.size() - 1);
  }
  bool existeTok(const ListeTrait& tests, std::uint32_t f, std::uint32_t t) const {
    auto it = tokArc.find(arc(f, t));
    if (it == tokArc.end()) return false;
    return std::any_of(it->second.begin(), it->second.end(),
                       [&](std::uint32_t k) { return g.transittok[k].tests == tests; });
  }
  bool existeCar(std::string_view etiquette, std::uint32_t f, std::uint32_t t) const {
    auto it = carArc.find(arc(f, t));
    if (it == carArc.end()) return false;
    return std::any_of(it->second.begin(), it->second.end(),
                       [&](std::uint32_t k) { return g.transitcar[k].label == etiquette; });
  }
  std::unordered_set<std::uint32_t>& courants() { return g.character ? etatsCar : etatsTok; }
};

std::optional<std::uint32_t> nouveletat(Compilation& c) {
  auto& d = c.g.dernieretat;
  if (!d) return std::nullopt;
  if (*d == 1)
    *d = 3;
  else
    ++*d;
  c.courants().insert(*d);
  return *d;
}

// Position of the first `ch` at parenthesis depth 0 (every parenthesis
// counts, escaped or not).
std::size_t cherchecar(std::string_view s, char ch) {
  int depth = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == ch && depth == 0) return i;
    if (s[i] == '(') ++depth;
    if (s[i] == ')') --depth;
  }
  return std::string_view::npos;
}

// First unescaped `ch` at or after `from`.
std::size_t searchcharsansechap(std::string_view s, char ch, std::size_t from) {
  for (std::size_t i = from; i < s.size(); ++i) {
    if (s[i] == '\\') {
      ++i;
      continue;
    }
    if (s[i] == ch) return i;
  }
  return std::string_view::npos;
}

void ajoutetransitiontok(Compilation& c, const ListeTrait& tests, std::uint32_t f, std::uint32_t t) {
  if (!c.existeTok(tests, f, t)) c.ajouterTok({tests, f, t});
}

void ajoutetransitionvide(Compilation& c, std::uint32_t x, std::uint32_t y);

void ajoutetransitioncar(Compilation& c, std::string_view etiquette, std::uint32_t f,
                         std::uint32_t t) {
  if (c.existeCar(etiquette, f, t)) return;
  if (!etiquette.empty() && etiquette[0] == '\\') {
    std::string_view rest = etiquette.substr(1);
    std::string lab = rest == "t" ? "\t" : rest == "n" ? "\n" : rest == "s" ? " " : std::string(rest);
    if (!c.existeCar(lab, f, t)) c.ajouterCar({lab, f, t});
    return;
  }
  // "any" covers every byte but a line feed.
  if (etiquette != "\n" && c.existeCar("any", f, t)) return;
  if (etiquette == ".") {
    c.ajouterCar({"any", f, t});
    return;
  }
  if (etiquette.empty()) {
    ajoutetransitionvide(c, f, t);
    return;
  }
  c.ajouterCar({std::string(etiquette), f, t});
}

// The store holds no empty transitions: X -> Y is realised by copying the
// transitions that end in X (those present now) so that they also end in Y.
void ajoutetransitionvide(Compilation& c, std::uint32_t x, std::uint32_t y) {
  EtatLexique& g = c.g;
  const std::size_t nTok = g.transittok.size();
  if (auto it = c.tokVers.find(x); it != c.tokVers.end()) {
    // The list grows while it is read when X is Y; references into the map
    // stay valid, and the copies made now come after nTok.
    const std::vector<std::uint32_t>& vers = it->second;
    for (std::size_t k = 0; k < vers.size() && vers[k] < nTok; ++k) {
      const TransitTok& tr = g.transittok[vers[k]];
      if (!c.etatsTok.contains(tr.source)) continue;
      ListeTrait tests = tr.tests;  // the store may move when the copy is added
      ajoutetransitiontok(c, tests, tr.source, y);
    }
  }
  const std::size_t nCar = g.transitcar.size();
  if (auto it = c.carVers.find(x); it != c.carVers.end()) {
    const std::vector<std::uint32_t>& vers = it->second;
    for (std::size_t k = 0; k < vers.size() && vers[k] < nCar; ++k) {
      const TransitCar& tr = g.transitcar[vers[k]];
      if (!c.etatsCar.contains(tr.source)) continue;
      // A copy keeps the stored label as it is: a literal "." or "\" must not
      // be read again as "any" or as an escape.
      TransitCar copie{tr.label, tr.source, y};
      if (!c.existeCar(copie.label, copie.source, y) &&
          (copie.label == "\n" || !c.existeCar("any", copie.source, y)))
        c.ajouterCar(std::move(copie));
    }
  }
}

bool construire1(Compilation& c, std::string_view s, std::uint32_t f, std::uint32_t t);

std::string unescape(std::string_view s) {
  std::string r;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 1 < s.size()) ++i;
    r += s[i];
  }
  return r;
}

std::optional<std::string> compilevaleur(Compilation& c, std::string_view v) {
  if (!v.empty() && v[0] == '/') {
    EtatLexique& g = c.g;
    if (!g.dernieretat) return std::nullopt;
    const std::uint32_t s = (*g.dernieretat == 1) ? 3 : *g.dernieretat + 1;
    g.dernieretat = s;
    g.character = true;
    c.etatsCar = {s};
    std::string body = traiterDebutArret(g, v.substr(1), s);
    if (!construire1(c, body, s, 0)) return std::nullopt;
    g.character = false;
    return "/" + std::to_string(s);
  }
  // A literal: its escapes stand for the characters they escape, so that
  // "\/x", "\," and "\>" compare with "/x", "," and ">".
  return unescape(v);
}

bool ajoutetransitioncompiletok(Compilation& c, std::string_view inner, std::uint32_t f,
                                std::uint32_t t) {
  ListeTrait tests;
  std::size_t pos = 0;
  while (!inner.empty() && pos <= inner.size()) {
    std::size_t comma = searchcharsansechap(inner, ',', pos);
    std::string_view item =
        inner.substr(pos, comma == std::string_view::npos ? std::string_view::npos : comma - pos);
    std::size_t eq = item.find('=');
    if (eq != std::string_view::npos) {
      auto val = compilevaleur(c, item.substr(eq + 1));
      if (!val) return false;
      tests.push_back({lower(item.substr(0, eq)), *val});
    } else if (!item.empty() && (item[0] == '$' || item[0] == '#')) {
      tests.push_back({std::string(item)});
    } else if (!item.empty() && item[0] >= 'A' && item[0] <= 'Z') {
      tests.push_back({"base", unescape(lower(item))});
    } else {
      auto val = compilevaleur(c, item);
      if (!val) return false;
      tests.push_back({"orth", *val});
    }
    if (comma == std::string_view::npos) break;
    pos = comma + 1;
  }
  c.ajouterTok({std::move(tests), f, t});
  return true;
}

// One element of a sequence: its bare text and its operator (0 when none).
struct Element {
  std::string bare;
  char op = 0;
};

bool joker(char ch) { return ch == '+' || ch == '*' || ch == '?'; }

std::string repete(std::string_view e, long long k) {
  std::string r;
  for (long long i = 0; i < k; ++i) r += e;
  return r;
}

// The text of a repetition, or nothing when the count is not one; the empty
// text when it would exceed what is left of `reste` (taken from it).
std::optional<std::string> repetition(std::string_view e, std::string_view count,
                                      std::size_t& reste) {
  long long lo = 0, hi = 0;
  std::size_t comma = count.find(',');
  if (comma != std::string_view::npos) {
    auto l = entier(count.substr(0, comma));
    auto h = entier(count.substr(comma + 1));
    if (!l || !h || *l < 0 || *h <= *l) return std::nullopt;
    lo = *l;
    hi = *h;
  } else {
    auto h = entier(count);
    if (!h || *h <= 0) return std::nullopt;
    lo = 0;
    hi = *h;
  }
  // Each alternative k is k copies and a "|"; then the two parentheses.
  const double h = static_cast<double>(hi), l = static_cast<double>(lo);
  const double size = static_cast<double>(e.size()) * (h * (h + 1) - l * (l - 1)) / 2 + (h - l + 1) + 1;
  if (size > static_cast<double>(reste)) return std::string();
  reste -= static_cast<std::size_t>(size);
  std::string r = "(";
  for (long long k = lo; k <= hi; ++k) {
    if (k > lo) r += '|';
    r += repete(e, k);
  }
  r += ')';
  return r;
}

// Reads the first element of a non-empty sequence; `rest` gets what follows.
bool expressiontete2(Compilation& c, std::string_view s, Element& el,
                     std::string_view& rest) {
  std::size_t len = 0;
  if (joker(s[0])) {
    len = 0;  // an operator with no element before it
  } else if (s[0] == '\\') {
    if (s.size() < 2) return false;
    len = 2;
  } else if (s[0] == '(') {
    int depth = 0;
    std::size_t i = 0;
    for (; i < s.size(); ++i) {
      if (s[i] == '(') ++depth;
      if (s[i] == ')' && --depth == 0) break;
    }
    if (i == s.size()) return false;
    len = i + 1;
  } else if (s[0] == '[') {
    std::size_t j = s.find(']', 1);
    if (j == std::string_view::npos) return false;
    len = j + 1;
  } else if (s[0] == '<' && !c.g.character) {
    std::size_t j = searchcharsansechap(s, '>', 1);
    if (j == std::string_view::npos) return false;
    len = j + 1;
  } else {
    len = 1;
  }
  el.bare = std::string(s.substr(0, len));
  el.op = 0;
  rest = s.substr(len);
  if (!rest.empty() && joker(rest[0])) {
    el.op = rest[0];
    rest = rest.substr(1);
  } else if (!rest.empty() && rest[0] == '{') {
    std::size_t j = rest.find('}');
    if (j != std::string_view::npos) {
      auto r = repetition(el.bare, rest.substr(1, j - 1), c.resteRepetition);
      if (r && r->empty()) return false;
      if (r) el.bare = *r;
      rest = rest.substr(j + 1);
    }
  }
  return true;
}

bool construireautomate4(Compilation& c, const std::string& bare, std::uint32_t f,
                         std::uint32_t t) {
  if (bare.empty()) {
    if (c.g.character) ajoutetransitionvide(c, f, t);
    return true;
  }
  if (bare[0] == '(') return construire1(c, std::string_view(bare).substr(1, bare.size() - 2), f, t);
  if (c.g.character) {
    ajoutetransitioncar(c, bare, f, t);
    return true;
  }
  if (bare[0] == '<')
    return ajoutetransitioncompiletok(c, std::string_view(bare).substr(1, bare.size() - 2), f, t);
  return true;  // a bare character at the token level crosses nothing
}

bool construireautomate3(Compilation& c, const Element& el, std::uint32_t f, std::uint32_t t) {
  if (!el.bare.empty() && el.bare[0] == '\\' && !c.g.character) return true;
  if (!construireautomate4(c, el.bare, f, t)) return false;
  if (el.op == '*') {
    ajoutetransitionvide(c, f, t);
    ajoutetransitionvide(c, t, f);
  } else if (el.op == '+') {
    ajoutetransitionvide(c, t, f);
  } else if (el.op == '?') {
    ajoutetransitionvide(c, f, t);
  }
  return true;
}

bool construireautomate2(Compilation& c, std::string_view s, std::uint32_t f, std::uint32_t t) {
  while (true) {
    if (s.empty()) {
      ajoutetransitionvide(c, f, t);
      return true;
    }
    Element el;
    std::string_view rest;
    if (!expressiontete2(c, s, el, rest)) return false;
    if (rest.empty()) return construireautomate3(c, el, f, t);
    auto m = nouveletat(c);
    if (!m) return false;
    if (!construireautomate3(c, el, f, *m)) return false;
    f = *m;
    s = rest;
  }
}

bool construire1(Compilation& c, std::string_view s, std::uint32_t f, std::uint32_t t) {
  while (!s.empty()) {
    std::size_t bar = cherchecar(s, '|');
    if (bar == std::string_view::npos) return construireautomate2(c, s, f, t);
    if (!construireautomate2(c, s.substr(0, bar), f, t)) return false;
    s = s.substr(bar + 1);
  }
  return true;
}

void retractalltransittok3(EtatLexique& g, const ListeTrait& tests) {
  for (const auto& test : tests) {
    if (test.size() != 2 || test[1].size() < 2 || test[1][0] != '/') continue;
    auto n = entier(std::string_view(test[1]).substr(1));
    if (!n || *n < 0 || *n > 0xffffffffLL) continue;
    const auto s = static_cast<std::uint32_t>(*n);
    std::erase_if(g.etatinitial_debut, [&](const EtatInitial& e) { return e.state == s; });
    std::erase_if(g.etatinitial_arret, [&](const EtatInitial& e) { return e.state == s; });
    retractalltransitCar(g, s);
  }
}

void ecrireChaine(std::ostream& out, std::string_view s) {
  out << '"';
  for (char ch : s) {
    switch (ch) {
      case '\n': out << "\\n"; break;
      case '\r': out << "\\r"; break;
      case '"': out << "\\\""; break;
      case '\\': out << "\\\\"; break;
      default: out << ch;
    }
  }
  out << '"';
}

}  // namespace

std::string traiterDebutArret(EtatLexique& g, std::string_view pattern, std::uint32_t start) {
  if (!pattern.empty() && pattern.front() == '^') {
    g.etatinitial_debut.push_back({start, "debutdechaine"});
    pattern.remove_prefix(1);
  } else {
    g.etatinitial_debut.push_back({start, "pasdebutdechaine"});
  }
  if (!pattern.empty() && pattern.back() == '$') {
    g.etatinitial_arret.push_back({start, "findechaine"});
    pattern.remove_suffix(1);
  } else {
    g.etatinitial_arret.push_back({start, "pasfindechaine"});
  }
  return std::string(pattern);
}

bool construireAutomate1(EtatLexique& g, std::string_view pattern, std::uint32_t from, std::uint32_t to) {
  Compilation c(g, from);
  return construire1(c, pattern, from, to);
}

void retractalltransitTok(EtatLexique& g, std::uint32_t start) {
  if (start == 0) return;
  while (true) {
    auto it = std::find_if(g.transittok.begin(), g.transittok.end(),
                           [&](const TransitTok& t) { return t.source == start; });
    if (it == g.transittok.end()) return;
    TransitTok removed = std::move(*it);
    g.transittok.erase(it);
    retractalltransitTok(g, removed.target);
    retractalltransittok3(g, removed.tests);
  }
}

void retractalltransitCar(EtatLexique& g, std::uint32_t start) {
  if (start == 0) return;
  while (true) {
    auto it = std::find_if(g.transitcar.begin(), g.transitcar.end(),
                           [&](const TransitCar& t) { return t.source == start; });
    if (it == g.transitcar.end()) return;
    const std::uint32_t target = it->target;
    g.transitcar.erase(it);
    retractalltransitCar(g, target);
  }
}

void writeAutomateTok(const EtatLexique& g, std::ostream& out) {
  for (const auto& t : g.transittok) {
    out << '[';
    for (std::size_t i = 0; i < t.tests.size(); ++i) {
      if (i) out << ',';
      out << '[';
      for (std::size_t j = 0; j < t.tests[i].size(); ++j) {
        if (j) out << ',';
        ecrireChaine(out, t.tests[i][j]);
      }
      out << ']';
    }
    out << "] : " << t.source << "-->" << t.target << '\n';
  }
}

void writeAutomateCar(const EtatLexique& g, std::ostream& out) {
  for (const auto& t : g.transitcar) out << t.label << " : " << t.source << "-->" << t.target << '\n';
}

// --- Matcher ----------------------------------------------------------------

bool tokenBlanc(const Token& t) {
  auto it = t.begin();
  if (it == t.end()) return false;
  auto item = *it;
  if (!item.isPair() || item.attr() != "blank") return false;
  return ++it == t.end();
}

std::string_view ancrageDebut(const EtatLexique& g, std::uint32_t start) {
  for (const auto& e : g.etatinitial_debut)
    if (e.state == start) return e.word;
  return "pasdebutdechaine";
}

std::string_view ancrageArret(const EtatLexique& g, std::uint32_t start) {
  for (const auto& e : g.etatinitial_arret)
    if (e.state == start) return e.word;
  return "pasfindechaine";
}

namespace {

bool matchcarcrochet(std::string_view cls, unsigned char b) {
  std::size_t i = 0;
  while (i < cls.size()) {
    const auto a = static_cast<unsigned char>(cls[i]);
    if (a == b) return true;
    if (i + 2 < cls.size() && cls[i + 1] == '-') {
      if (a <= b && b <= static_cast<unsigned char>(cls[i + 2])) return true;
      i += 3;
    } else {
      ++i;
    }
  }
  return false;
}

bool matchcaractere(std::string_view c, char byte) {
  if (c == "any") return byte != '\n';
  if (!c.empty() && c[0] == '[') {
    std::size_t j = c.find(']', 1);
    if (j == std::string_view::npos) return false;
    return matchcarcrochet(c.substr(1, j - 1), static_cast<unsigned char>(byte));
  }
  return c.size() == 1 && maj_minuscule(c[0]) == maj_minuscule(byte);
}

// The walks keep their own stack: a segment or a value may be long enough
// that one call frame per token or byte would overflow the thread's stack.
struct Cadre {
  std::uint32_t s;
  std::size_t p;
  bool suite = false;  // false: transitions into the final state; true: the others
  std::size_t i = 0;   // the next of its transitions to try (a position in Sorties)
  std::size_t fin = 0;  // the end of its transitions
};

// The transitions grouped by source state, each group in insertion order: a
// walk looks at the transitions of one state at a time, and the counts of a
// pattern may give it thousands of states. A few transitions are simply
// scanned (walks check the source of each transition they are given).
struct Sorties {
  static constexpr std::size_t kDirect = 64;
  std::size_t n = 0;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> ordre;  // (source, index), when grouped

  template <class Transition>
  void construire(const std::vector<Transition>& tr) {
    n = tr.size();
    if (n <= kDirect) return;
    ordre.resize(n);
    for (std::size_t k = 0; k < n; ++k) ordre[k] = {tr[k].source, static_cast<std::uint32_t>(k)};
    std::sort(ordre.begin(), ordre.end());
  }
  // Positions [first, last) of the transitions to look at for a walk in s.
  std::pair<std::size_t, std::size_t> de(std::uint32_t s) const {
    if (n <= kDirect) return {0, n};
    auto lo = std::lower_bound(ordre.begin(), ordre.end(), std::pair<std::uint32_t, std::uint32_t>{s, 0});
    auto hi = lo;
    while (hi != ordre.end() && hi->first == s) ++hi;
    return {static_cast<std::size_t>(lo - ordre.begin()), static_cast<std::size_t>(hi - ordre.begin())};
  }
  // The transition at a position.
  std::uint32_t operator[](std::size_t k) const {
    return n <= kDirect ? static_cast<std::uint32_t>(k) : ordre[k].second;
  }
};

struct RechercheCar {
  const EtatLexique& g;
  std::string_view v;
  bool fin;
  // (state, position) pairs known to fail: the result depends on nothing
  // else, so a value is never walked twice from the same point.
  std::unordered_set<std::uint64_t>& echecs;
  std::vector<Cadre>& pile;
  const Sorties& sorties;

  static std::uint64_t cle(std::uint32_t s, std::size_t p) {
    return (static_cast<std::uint64_t>(s) << 32) | static_cast<std::uint32_t>(p);
  }

  void entrer(std::uint32_t s, std::size_t p) {
    const auto [de, a] = sorties.de(s);
    pile.push_back({s, p, false, de, a});
  }

  bool match(std::uint32_t s0, std::size_t p0) {
    pile.clear();
    if (p0 >= v.size() || echecs.contains(cle(s0, p0))) return false;
    entrer(s0, p0);
    const auto& tr = g.transitcar;
    while (!pile.empty()) {
      Cadre& f = pile.back();
      const char b = v[f.p];
      if (!f.suite) {
        if (!fin || f.p + 1 == v.size())
          for (std::size_t k = f.i; k < f.fin; ++k) {
            const TransitCar& t = tr[sorties[k]];
            if (t.source == f.s && t.target == 0 && matchcaractere(t.label, b)) return true;
          }
        f.suite = true;
      }
      bool pousse = false;
      while (f.i < f.fin) {
        const TransitCar& t = tr[sorties[f.i++]];
        if (t.source != f.s || !matchcaractere(t.label, b)) continue;
        if (f.p + 1 >= v.size() || echecs.contains(cle(t.target, f.p + 1))) continue;
        entrer(t.target, f.p + 1);  // invalidates f
        pousse = true;
        break;
      }
      if (!pousse) {
        echecs.insert(cle(f.s, f.p));
        pile.pop_back();
      }
    }
    return false;
  }
};

}  // namespace

bool cherchechaine(const EtatLexique& g, std::uint32_t start, std::string_view value) {
  // One thread: the work space of the search is kept from call to call.
  thread_local std::unordered_set<std::uint64_t> echecs;
  thread_local std::vector<Cadre> pile;
  thread_local Sorties sorties;
  if (echecs.bucket_count() > 1024)
    echecs = {};  // a long value was searched: do not clear its buckets every time
  else
    echecs.clear();
  if (value.empty()) return false;
  sorties.construire(g.transitcar);
  RechercheCar r{g, value, ancrageArret(g, start) == "findechaine", echecs, pile, sorties};
  const bool partout = ancrageDebut(g, start) == "pasdebutdechaine";
  for (std::size_t p = 0; p < value.size(); ++p) {
    if (r.match(start, p)) return true;
    if (!partout) break;
  }
  return false;
}

namespace {

bool aAncrages(const EtatLexique& g, std::uint32_t s) {
  auto has = [&](const std::vector<EtatInitial>& v) {
    return std::any_of(v.begin(), v.end(), [&](const EtatInitial& e) { return e.state == s; });
  };
  return has(g.etatinitial_debut) && has(g.etatinitial_arret);
}

void lier(EtatLexique& g, const std::string& node, std::string_view id) {
  auto it = std::find_if(g.idnum_id.begin(), g.idnum_id.end(),
                         [&](const IdnumId& b) { return b.idnum == node; });
  if (it != g.idnum_id.end()) g.idnum_id.erase(it);
  g.idnum_id.push_back({node, std::string(id)});
}

// A node bound by the walk: its name (in the stored test) and the token's id.
struct Liaison {
  const std::string* node;
  std::string_view id;
};

// `journal`, when given, receives every binding made, in order, also those of
// a test list that then fails.
bool matchtoken(EtatLexique& g, const Token& tok, const ListeTrait& tests, std::vector<Liaison>* journal = nullptr) {
  for (const auto& test : tests) {
    if (test.size() == 1) {
      const std::string_view id = tag_valeur(tok, "idNode");
      lier(g, test[0], id);
      if (journal) journal->push_back({&test[0], id});
      continue;
    }
    if (test.size() != 2) return false;
    std::string_view v = tag_valeur(tok, test[0]);
    const std::string& val = test[1];
    if (val.size() >= 2 && val[0] == '/') {
      auto n = entier(std::string_view(val).substr(1));
      if (n && *n >= 0 && *n <= 0xffffffffLL) {
        const auto s = static_cast<std::uint32_t>(*n);
        if (aAncrages(g, s) && cherchechaine(g, s, v)) continue;
      }
    }
    if (!egalSansCasse(v, val)) return false;
  }
  return true;
}

const IdnumId* liaison(const EtatLexique& g, std::string_view node) {
  for (const auto& b : g.idnum_id)
    if (b.idnum == node) return &b;
  return nullptr;
}

bool matchdependances(const EtatLexique& g, const listedepend& deps, const listedepend& contraintes) {
  for (const auto& c : contraintes) {
    if (c.first.size() != 1) return false;
    listechaine ids;
    for (const auto& node : c.second) {
      const IdnumId* b = liaison(g, node);
      if (!b) return false;
      ids.push_back(b->id);
    }
    const bool tient = std::any_of(deps.begin(), deps.end(), [&](const depend& d) {
      if (d.first.empty() || !egalSansCasse(d.first[0], c.first[0])) return false;
      return std::all_of(ids.begin(), ids.end(), [&](const std::string& id) {
        return std::find(d.second.begin(), d.second.end(), id) != d.second.end();
      });
    });
    if (!tient) return false;
  }
  return true;
}

std::vector<listechaine> cherchedependances(const EtatLexique& g, const listedepend& deps) {
  std::vector<listechaine> found;
  for (const auto& d : deps) {
    if (d.first.empty()) continue;
    const bool touche = std::any_of(d.second.begin(), d.second.end(), [&](const std::string& id) {
      return std::any_of(g.idnum_id.begin(), g.idnum_id.end(),
                         [&](const IdnumId& b) { return b.id == id; });
    });
    if (!touche) continue;
    listechaine l{d.first[0]};
    l.insert(l.end(), d.second.begin(), d.second.end());
    found.push_back(std::move(l));
  }
  return found;
}

struct CadreTok {
  std::uint32_t s;
  std::size_t p;
  bool suite = false;  // false: transitions into the final state; true: the others
  std::size_t i = 0;    // the next of its transitions to try (a position in Sorties)
  std::size_t fin = 0;  // the end of its transitions
  bool fertile = false;     // a candidate was handed out from here or below
  std::size_t journal = 0;  // where the bindings made from here begin
};

struct Marche {
  EtatLexique& g;
  const listetoken& tokens;
  bool fin;
  // Called with the index of the last matched token; true stops the walk.
  const std::function<bool(std::size_t)>& candidat;
  std::vector<CadreTok> pile;
  // Patterns with alternatives or loops reach the same (state, position) by
  // many ways, and trying each way again is exponential in the length of the
  // segment. A point from which no candidate came out will give none again
  // (candidates depend on the position alone, never on the way there), so
  // it is not walked twice: its only lasting effect, the nodes it bound, is
  // replayed instead, each node with the last id it got, in the order of
  // those last bindings, which leaves the bindings exactly as the walk would.
  // A point that handed out a candidate is walked again, since the acceptor
  // and the constraints see the bindings of the moment. Points are
  // remembered only once the walk has entered more of them than the list
  // has tokens a few times over, so that ordinary patterns pay nothing.
  std::unordered_map<std::uint64_t, std::pair<std::uint32_t, std::uint32_t>> echecs;
  std::vector<Liaison> effets;  // the bindings of the failed points, by range
  std::vector<Liaison> journal;
  Sorties sorties;
  std::size_t entres = 0;
  bool memoire = false;

  static std::uint64_t cle(std::uint32_t s, std::size_t p) {
    return (static_cast<std::uint64_t>(p) << 32) | s;
  }

  std::size_t sautBlancs(std::size_t p) const {
    while (p < tokens.size() && tokenBlanc(tokens[p])) ++p;
    return p;
  }

  // Enters the point (s, p): true when it is to be walked, false when it is
  // known to fail (its bindings are then replayed).
  bool entrer(std::uint32_t s, std::size_t p) {
    if (p >= tokens.size()) return false;
    if (!memoire && ++entres > 4 * tokens.size() + 64) memoire = true;
    if (auto it = echecs.find(cle(s, p)); it != echecs.end()) {
      for (std::uint32_t k = 0; k < it->second.second; ++k) {
        const Liaison& l = effets[it->second.first + k];
        lier(g, *l.node, l.id);
        journal.push_back(l);
      }
      return false;
    }
    const auto [de, a] = sorties.de(s);
    pile.push_back({s, p, false, de, a, false, journal.size()});
    return true;
  }

  // The point on top of the stack is done.
  void sortir() {
    const CadreTok f = pile.back();
    pile.pop_back();
    if (f.fertile) {
      if (!pile.empty()) pile.back().fertile = true;
      return;
    }
    // A point on the last token costs one pass over its transitions: not
    // worth remembering.
    if (!memoire || f.p + 1 >= tokens.size()) return;
    // The last binding of each node, in the order of those last bindings;
    // they stand for the point's bindings in the journal too.
    const std::size_t debut = effets.size();
    for (std::size_t k = journal.size(); k-- > f.journal;) {
      const Liaison& l = journal[k];
      const bool vu = std::any_of(effets.begin() + static_cast<std::ptrdiff_t>(debut), effets.end(),
                                  [&](const Liaison& e) { return *e.node == *l.node; });
      if (!vu) effets.push_back(l);
    }
    std::reverse(effets.begin() + static_cast<std::ptrdiff_t>(debut), effets.end());
    const auto n = static_cast<std::uint32_t>(effets.size() - debut);
    journal.resize(f.journal);
    journal.insert(journal.end(), effets.begin() + static_cast<std::ptrdiff_t>(debut), effets.end());
    echecs.emplace(cle(f.s, f.p), std::pair{static_cast<std::uint32_t>(debut), n});
  }

  // Depth-first, in the order of the transitions; bindings change as tests
  // pass, so each test is run exactly where the walk meets it.
  bool walk(std::uint32_t s0, std::size_t p0) {
    pile.clear();
    journal.clear();
    if (!entrer(s0, sautBlancs(p0))) return false;
    while (!pile.empty()) {
      CadreTok& f = pile.back();
      const Token& t = tokens[f.p];
      if (!f.suite) {
        if (!fin || f.p + 1 == tokens.size()) {
          for (std::size_t k = f.i; k < f.fin; ++k) {
            const TransitTok& tr = g.transittok[sorties[k]];
            if (tr.source != f.s || tr.target != 0 || !matchtoken(g, t, tr.tests, &journal)) continue;
            f.fertile = true;
            if (candidat(f.p)) return true;
          }
        }
        f.suite = true;
      }
      bool pousse = false;
      while (f.i < f.fin) {
        const TransitTok& tr = g.transittok[sorties[f.i++]];
        if (tr.source != f.s || !matchtoken(g, t, tr.tests, &journal)) continue;
        if (entrer(tr.target, sautBlancs(f.p + 1))) {  // invalidates f
          pousse = true;
          break;
        }
      }
      if (!pousse) sortir();
    }
    return false;
  }
};

}  // namespace

std::optional<SuiteToken> chercheSuiteToken(EtatLexique& g, std::uint32_t start, const listetoken& tokens,
                                            const listedepend& deps, const listedepend& contraintes,
                                            std::string_view debut, std::string_view arret,
                                            const std::function<bool(const SuiteToken&)>& accept) {
  std::optional<SuiteToken> result;
  std::size_t from = 0;
  const std::function<bool(std::size_t)> candidat = [&](std::size_t last) {
    if (!matchdependances(g, deps, contraintes)) return false;
    SuiteToken st;
    st.matched.assign(tokens.begin() + static_cast<std::ptrdiff_t>(from),
                      tokens.begin() + static_cast<std::ptrdiff_t>(last) + 1);
    st.found = cherchedependances(g, deps);
    if (!accept(st)) return false;
    result = std::move(st);
    return true;
  };
  Marche m{g, tokens, arret == "findechaine", candidat, {}, {}, {}, {}, {}, 0, false};
  m.sorties.construire(g.transittok);
  for (; from < tokens.size(); ++from) {
    if (m.walk(start, from)) return result;
    if (debut != "pasdebutdechaine") break;
  }
  return std::nullopt;
}

std::optional<SuiteToken> chercheSuiteToken(EtatLexique& g, std::uint32_t start, const listetoken& tokens,
                                            const listedepend& deps, const listedepend& contraintes,
                                            std::string_view debut, std::string_view arret) {
  return chercheSuiteToken(g, start, tokens, deps, contraintes, debut, arret,
                           [](const SuiteToken&) { return true; });
}

std::vector<SuiteToken> toutesSuitesToken(EtatLexique& g, std::uint32_t start, const listetoken& tokens,
                                          const listedepend& deps, const listedepend& contraintes,
                                          std::string_view debut, std::string_view arret) {
  std::vector<SuiteToken> all;
  (void)chercheSuiteToken(g, start, tokens, deps, contraintes, debut, arret,
                          [&](const SuiteToken& s) {
                            all.push_back(s);
                            return false;
                          });
  return all;
}

listedepend contDependances_listeContraintes(std::string_view text) {
  listedepend out;
  std::size_t pos = 0;
  while (true) {
    std::size_t open = text.find('(', pos);
    if (open == std::string_view::npos) break;
    std::size_t close = text.find(')', open + 1);
    if (close == std::string_view::npos) break;
    std::string_view inner = text.substr(open + 1, close - open - 1);
    listechaine pieces;
    std::size_t p = 0;
    while (true) {
      std::size_t comma = inner.find(',', p);
      pieces.emplace_back(inner.substr(p, comma == std::string_view::npos ? std::string_view::npos
                                                                           : comma - p));
      if (comma == std::string_view::npos) break;
      p = comma + 1;
    }
    depend d;
    d.first.push_back(pieces[0]);
    d.second.assign(pieces.begin() + 1, pieces.end());
    out.push_back(std::move(d));
    pos = close + 1;
  }
  return out;
}

}  // namespace brivel
