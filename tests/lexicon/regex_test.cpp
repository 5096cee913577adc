/*
 * Checks a compiler that turns token patterns such as <le><chat> into numbered transitions, and a
 * matcher that walks these over a token list. State 0 is final; a value written as /regex becomes
 * a second automaton over characters, which the token test names by its first state. Both halves
 * work on one EtatLexique, which holds the two transition lists, the anchors recorded for start
 * states and the node bindings a search leaves, so a pattern is compiled before it is matched.
 * Expected values are transition listings, matched forms, or the results of a plain recursive
 * walk.
 */
#include "lexicon/regex.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <sstream>

#include "foundation/tools.h"

namespace brivel {
namespace {

// Compiles `pattern` as the lexicon builder does: counter at 2, anchors off,
// body from `start` to the final state.
bool compile(EtatLexique& g, std::string_view pattern, std::uint32_t start = 1) {
  // Set only when it is zero, so a second pattern compiled into the same automaton goes on from
  // the states already used. New states are numbered from the counter plus one: with 2, the middle
  // of <le><chat> is state 3.
  if (!g.dernieretat) g.dernieretat = 2;
  g.character = false;
  std::string body = traiterDebutArret(g, pattern, start);
  return construireAutomate1(g, body, start, 0);
}

std::string tokLines(const EtatLexique& g) {
  std::ostringstream o;
  writeAutomateTok(g, o);
  return o.str();
}
std::string carLines(const EtatLexique& g) {
  std::ostringstream o;
  writeAutomateCar(g, o);
  return o.str();
}

Token w(std::string_view orth) { return Token{{"orth", orth}}; }
Token blank() { return Token{{"blank", "1"}}; }

listetoken words(std::initializer_list<std::string_view> forms) {
  listetoken l;
  for (auto f : forms) l.push_back(f == "_" ? blank() : w(f));
  return l;
}

std::vector<std::string> forms(const listetoken& l) {
  std::vector<std::string> r;
  for (const auto& t : l) r.emplace_back(tokenBlanc(t) ? "_" : std::string(tag_valeur(t, "orth")));
  return r;
}

// Every match of the pattern compiled at state 1, each as its forms joined.
std::vector<std::string> matches(EtatLexique& g, const listetoken& tokens, const listedepend& deps = {},
                                 const listedepend& cons = {}) {
  std::vector<std::string> r;
  for (const auto& m : toutesSuitesToken(g, 1, tokens, deps, cons, ancrageDebut(g, 1),
                                         ancrageArret(g, 1))) {
    std::string s;
    for (const auto& f : forms(m.matched)) s += (s.empty() ? "" : " ") + f;
    r.push_back(s);
  }
  return r;
}

TEST(PatternCompiler, ListsTransitionsOfASequenceAndOfANodeItem) {
  EtatLexique g;
  ASSERT_TRUE(compile(g, "<le><chat>"));
  EXPECT_EQ(tokLines(g), "[[\"orth\",\"le\"]] : 1-->3\n[[\"orth\",\"chat\"]] : 3-->0\n");
  EtatLexique h;
  h.dernieretat = 3;
  h.character = false;
  ASSERT_TRUE(construireAutomate1(h, "<le,#1>", 1, 4));
  EXPECT_EQ(tokLines(h), "[[\"orth\",\"le\"],[\"#1\"]] : 1-->4\n");
}

TEST(PatternCompiler, ValueAutomatonWithStarCopiesItsOwnTransitions) {
  EtatLexique g;
  ASSERT_TRUE(compile(g, "<orth=/x.*>"));
  // The star gives four lines: x to 4 and any to 0 for one character, x straight to 0 for none,
  // and any from 4 to 4 for more. The token test refers to this automaton by its first state, as
  // /3.
  EXPECT_EQ(carLines(g), "x : 3-->4\nany : 4-->0\nx : 3-->0\nany : 4-->4\n");
  EXPECT_EQ(tokLines(g), "[[\"orth\",\"/3\"]] : 1-->0\n");
  EXPECT_EQ(ancrageDebut(g, 3), "pasdebutdechaine");
  EXPECT_EQ(ancrageArret(g, 3), "pasfindechaine");
}

// A form with an initial capital is tested against base, in lower case, and one without against
// orth. Attribute names are lowered but their values keep their case, so CTAG=Nom tests ctag for
// Nom. A backslash makes the next character plain: \/x is the text /x and not a value automaton.
TEST(PatternCompiler, ItemsOfATokenTest) {
  struct Case {
    const char* pattern;
    const char* line;
  } cases[] = {
      {"<Paris>", "[[\"base\",\"paris\"]] : 1-->0\n"},
      {"<paris>", "[[\"orth\",\"paris\"]] : 1-->0\n"},
      {"<CTAG=Nom>", "[[\"ctag\",\"Nom\"]] : 1-->0\n"},
      {"<#1>", "[[\"#1\"]] : 1-->0\n"},
      {"<orth=\\/x>", "[[\"orth\",\"/x\"]] : 1-->0\n"},
      {"<orth=\\,>", "[[\"orth\",\",\"]] : 1-->0\n"},
      {"<>", "[] : 1-->0\n"},
      {"<a\\>b>", "[[\"orth\",\"a>b\"]] : 1-->0\n"},
  };
  for (const auto& c : cases) {
    EtatLexique g;
    ASSERT_TRUE(compile(g, c.pattern)) << c.pattern;
    EXPECT_EQ(tokLines(g), c.line) << c.pattern;
  }
}

TEST(PatternCompiler, MalformedPatternsFail) {
  for (const char* p : {"(<a>", "<a", "<orth=/ab|c>", "<a>\\", "<orth=/[ab>", "<orth=/(a>"}) {
    EtatLexique g;
    EXPECT_FALSE(compile(g, p)) << p;
  }
  EtatLexique g;  // no state counter
  g.character = false;
  // Two items need a state between them, and with the counter at zero none can be allotted.
  EXPECT_FALSE(construireAutomate1(g, "<a><b>", 1, 0));
  // Counts whose rewrite would be too long fail rather than eat memory.
  for (const char* p : {"<a>{100000000}", "<a>{9223372036854775807}", "((<a>{10}){10}){10}"}) {
    // 9223372036854775807 is the largest signed 64-bit number, so H(H+1)/2 cannot be computed from
    // it unchecked. In the nested case each level multiplies the text by at least 55: 3 bytes
    // become 177, then over 9,700, then over 535,000.
    EtatLexique h;
    EXPECT_FALSE(compile(h, p)) << p;
  }
}

TEST(PatternCompiler, CountsAreBoundedByTheTextTheyRewriteInto) {
  // <a>{H} writes 3 x H(H+1)/2 bytes, H bars and two parentheses: 65,418
  // bytes for 208, 66,046 for 209, against 65,536 for a whole pattern.
  struct Case {
    const char* pattern;
    bool compiles;
  } cases[] = {
      {"<a>{74}", true},          {"<a>{1,200}", true},  {"<a>{208}", true},
      {"<a>{1,208}", true},       {"<a>{209}", false},   {"<a>{1,209}", false},
      {"<orth=/^a{360}$>", true}, {"<orth=/^a{361}$>", false},  // one byte: 65,342 and 65,704
      {"<a>{150}", true},         {"<a>{150}<b>{150}", false},  // one budget for the pattern
      {"((<a>{4}){4}){4}", true},
  };
  // The budget counts all rewrites of a pattern together: <a>{150} writes 34,127 bytes and fits,
  // but two of them make 68,254. The nested fours stay under 4,000 bytes at the last level.
  for (const auto& c : cases) {
    EtatLexique g;
    EXPECT_EQ(compile(g, c.pattern), c.compiles) << c.pattern;
  }
  // What compiles is the rewrite: zero to 208 tokens.
  EtatLexique g;
  // One x and 208 a fit the longest alternative. With one more a, no alternative reaches the last
  // token as $ demands, so the match disappears instead of getting shorter.
  ASSERT_TRUE(compile(g, "^<x><a>{208}$"));
  listetoken toks(209, w("a"));
  toks.front() = w("x");
  EXPECT_EQ(matches(g, toks).size(), 1u);
  toks.push_back(w("a"));
  EXPECT_TRUE(matches(g, toks).empty());
}

// A single count n means zero to n, not exactly n, so {3} has an empty alternative. When the upper
// bound is missing or does not exceed the lower, as in {2,2}, {3,1} or {0}, the count is dropped
// and the item stands once.
TEST(PatternCompiler, RepetitionsAreRewrittenIntoAlternatives) {
  // Each pattern should compile like its expansion.
  struct Case {
    const char* pattern;
    const char* same;
  } cases[] = {
      {"<x><a>{3}", "<x>(|<a>|<a><a>|<a><a><a>)"},
      {"<x><a>{2,4}", "<x>(<a><a>|<a><a><a>|<a><a><a><a>)"},
      {"<x><a>{0,2}", "<x>(|<a>|<a><a>)"},
      {"<x><a>{2,2}", "<x><a>"},
      {"<x><a>{3,1}", "<x><a>"},
      {"<x><a>{0}", "<x><a>"},
      {"<x><a>{a}", "<x><a>"},
      {"<x><a>{2,}", "<x><a>"},
  };
  for (const auto& c : cases) {
    EtatLexique g, h;
    ASSERT_TRUE(compile(g, c.pattern)) << c.pattern;
    ASSERT_TRUE(compile(h, c.same)) << c.same;
    EXPECT_EQ(tokLines(g), tokLines(h)) << c.pattern;
  }
  EtatLexique g;
  ASSERT_TRUE(compile(g, "<orth=/x{2>"));  // "{" and "2" are characters
  EXPECT_EQ(carLines(g), "x : 3-->4\n{ : 4-->5\n2 : 5-->0\n");
}

TEST(PatternCompiler, CharacterEscapesAndDots) {
  EtatLexique g;
  ASSERT_TRUE(compile(g, "<orth=/\\t\\n\\s\\..>"));
  EXPECT_EQ(carLines(g), "\t : 3-->4\n\n : 4-->5\n  : 5-->6\n. : 6-->7\nany : 7-->0\n");
  EtatLexique h;  // a literal "." copied by an operator stays literal
  ASSERT_TRUE(compile(h, "<orth=/a\\.+>"));
  EXPECT_EQ(carLines(h), "a : 3-->4\n. : 4-->0\n. : 4-->4\n");
}

TEST(PatternCompiler, RemovalTakesTheAutomatonAndItsValues) {
  EtatLexique g;
  g.dernieretat = 2;
  ASSERT_TRUE(compile(g, "<b>+<orth=/^ab$>"));
  // This automaton starts at state 2 and shares the same lists, so removing state 1 must leave it
  // alone. The first one has a loop from <b>+ and a value automaton at 4, whose transitions and
  // anchor record must go too, although only a token test leads to them.
  ASSERT_TRUE(compile(g, "<c>", 2));
  EXPECT_EQ(ancrageDebut(g, 4), "debutdechaine");
  EXPECT_EQ(ancrageArret(g, 4), "findechaine");
  EXPECT_EQ(carLines(g), "a : 4-->5\nb : 5-->0\n");
  retractalltransitTok(g, 1);
  EXPECT_EQ(tokLines(g), "[[\"orth\",\"c\"]] : 2-->0\n");
  EXPECT_EQ(carLines(g), "");
  EXPECT_TRUE(std::none_of(g.etatinitial_debut.begin(), g.etatinitial_debut.end(),
                           [](const EtatInitial& e) { return e.state == 4; }));
}

TEST(PatternMatcher, PlusEnumeratesShortestFirstFromEachPosition) {
  EtatLexique g;
  ASSERT_TRUE(compile(g, "<a>+"));
  EXPECT_EQ(tokLines(g), "[[\"orth\",\"a\"]] : 1-->0\n[[\"orth\",\"a\"]] : 1-->1\n");
  // Three start positions give 3 + 2 + 1 matches. From each, the transition to 0 is tried before
  // the loop, which puts the shortest first.
  EXPECT_EQ(matches(g, words({"a", "a", "a"})),
            (std::vector<std::string>{"a", "a a", "a a a", "a", "a a", "a"}));
  EXPECT_TRUE(matches(g, {}).empty());
  EXPECT_TRUE(matches(g, words({"_", "_"})).empty());
}

TEST(PatternMatcher, AnchorsAndBlanks) {
  EtatLexique g;
  ASSERT_TRUE(compile(g, "^<a>"));
  // With ^ the search starts at token 0 only. The blank there is passed over by the tests but
  // stays in the matched span, hence "_ a".
  EXPECT_EQ(matches(g, words({"_", "a", "a"})), std::vector<std::string>{"_ a"});
  EtatLexique h;
  ASSERT_TRUE(compile(h, "<a>$"));
  EXPECT_TRUE(matches(h, words({"a", "b"})).empty());
  EXPECT_EQ(matches(h, words({"b", "a"})), std::vector<std::string>{"a"});
  EXPECT_TRUE(matches(h, words({"a", "_"})).empty());
  EtatLexique k;
  ASSERT_TRUE(compile(k, "<le><chat>"));
  EXPECT_EQ(matches(k, words({"le", "_", "chat"})), std::vector<std::string>{"le _ chat"});
}

// An optional element needs something before it: <a>?<b> finds nothing in b, while <x><a>?<b>
// matches x b. An empty pattern compiles but matches nothing, and a space between two items is not
// ignored, so <a> <b> does not match a b.
TEST(PatternMatcher, EmptyAlternativesAndOptionalElements) {
  struct Case {
    const char* pattern;
    std::initializer_list<std::string_view> tokens;
    std::vector<std::string> expected;
  } cases[] = {
      {"", {"a"}, {}},
      {"<>", {"z"}, {"z"}},
      {"<a>|<b>|", {"b"}, {"b"}},
      {"<x>(|<a>)", {"x", "a"}, {"x", "x a"}},
      {"<a> <b>", {"a", "b"}, {}},
      {"<a>?<b>", {"b"}, {}},
      {"<x><a>?<b>", {"x", "b"}, {"x b"}},
  };
  for (const auto& c : cases) {
    EtatLexique g;
    ASSERT_TRUE(compile(g, c.pattern)) << c.pattern;
    EXPECT_EQ(matches(g, words(c.tokens)), c.expected) << c.pattern;
  }
}

// Plain values and single characters compare without case, so <le> takes LE and /a takes A, but a
// class range keeps case and [a-z] refuses A. A value automaton searches inside the text unless
// anchored: /ab matches cabd, /^ab refuses cab. The dot takes a tab but not a newline.
TEST(PatternMatcher, FeatureAndValueTests) {
  struct Case {
    const char* pattern;
    Token token;
    bool match;
  } cases[] = {
      {"<le>", w("Le"), true},
      {"<le>", w("LE"), true},
      {"<lemma=x>", w("x"), false},
      {"<esp=\\s>", w("x"), false},  // a literal: backslash-s is "s"
      {"<orth=/ab>", w("cabd"), true},
      {"<orth=/^ab>", w("cab"), false},
      {"<orth=/ab$>", w("xab"), true},
      {"<orth=/ab$>", w("abx"), false},
      {"<orth=/[a-z]>", w("A"), false},
      {"<orth=/a>", w("A"), true},
      {"<orth=/^.$>", w("\n"), false},
      {"<orth=/^.$>", w("\t"), true},
      {"<orth=/(a|b)c>", w("bc"), true},
      {"<orth=/^[^x]$>", w("^"), true},
      {"<Chat>", Token{{"orth", "chats"}, {"base", "chat"}}, true},
      {"<orth=/\\[>", w("["), false},  // an escaped "[" is read as an unclosed class
      {"<orth=/^a\\.+b$>", w("a..b"), true},
      {"<orth=/^a\\.+b$>", w("axb"), false},
      {"<orth=/^a(.|\\n)b$>", w("a\nb"), true},
      {"<orth=\\,>", w(","), true},
  };
  for (const auto& c : cases) {
    EtatLexique g;
    ASSERT_TRUE(compile(g, c.pattern)) << c.pattern;
    EXPECT_EQ(!matches(g, {c.token}).empty(), c.match) << c.pattern;
  }
  EtatLexique g;  // "esp" is a blank when the token has none
  g.transittok.push_back({{{"esp", " "}}, 1, 0});
  EXPECT_EQ(matches(g, {w("x")}).size(), 1u);
}

TEST(PatternMatcher, RemovedValueAutomatonFallsBackToLiteral) {
  EtatLexique g;
  ASSERT_TRUE(compile(g, "<orth=/ab>"));
  // The value /3 is a reference only while a start record for state 3 exists. Without it the same
  // text is compared as a literal, so a token whose form is /3 matches and ab does not.
  std::erase_if(g.etatinitial_debut, [](const EtatInitial& e) { return e.state == 3; });
  EXPECT_TRUE(matches(g, {w("ab")}).empty());
  EXPECT_EQ(matches(g, {w("/3")}).size(), 1u);
}

// Only le then chat fits, binding #1 to n1 and #2 to n2. A constraint needs all its nodes in one
// dependency of its name, compared without case: SUBJ(n3, n2) lacks n1 and refuses the candidate.
// A found dependency needs just one bound node, so SUBJ is reported through n2 and OBJ(n3) is not.
TEST(PatternMatcher, NodeBindingsConstraintsAndFoundDependencies) {
  EtatLexique g;
  ASSERT_TRUE(compile(g, "<#1><orth=chat,#2>"));
  listetoken toks{Token{{"orth", "le"}, {"idNode", "n1"}}, Token{{"orth", "chat"}, {"idNode", "n2"}},
                  Token{{"orth", "dort"}, {"idNode", "n3"}}};
  listedepend deps{{{"DETERM", "DEF"}, {"n1", "n2"}}, {{"SUBJ"}, {"n3", "n2"}}, {{"OBJ"}, {"n3"}}};
  auto cons = contDependances_listeContraintes("dep(determ,#1,#2)");
  auto r = toutesSuitesToken(g, 1, toks, deps, cons, "pasdebutdechaine", "pasfindechaine");
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(forms(r[0].matched), (std::vector<std::string>{"le", "chat"}));
  EXPECT_EQ(r[0].found, (std::vector<listechaine>{{"DETERM", "n1", "n2"}, {"SUBJ", "n3", "n2"}}));

  EXPECT_TRUE(toutesSuitesToken(g, 1, toks, deps, contDependances_listeContraintes("(SUBJ,#1,#2)"),
                                "pasdebutdechaine", "pasfindechaine")
                  .empty());
  EXPECT_TRUE(toutesSuitesToken(g, 1, toks, deps, contDependances_listeContraintes("(OBJ,#9)"),
                                "pasdebutdechaine", "pasfindechaine")
                  .empty());
  // A token without idNode binds the empty text.
  EtatLexique h;
  ASSERT_TRUE(compile(h, "<#1>"));
  EXPECT_EQ(matches(h, {w("x")}).size(), 1u);
  EXPECT_EQ(h.idnum_id, (std::vector<IdnumId>{{"#1", ""}}));
}

TEST(PatternMatcher, AcceptorRejectsToGetTheNextCandidate) {
  EtatLexique g;
  ASSERT_TRUE(compile(g, "<a>+"));
  auto toks = words({"a", "a"});
  auto r = chercheSuiteToken(g, 1, toks, {}, {}, "pasdebutdechaine", "pasfindechaine",
                             [](const SuiteToken& s) { return s.matched.size() == 2; });
  ASSERT_TRUE(r);
  EXPECT_EQ(r->matched.size(), 2u);
  EXPECT_FALSE(chercheSuiteToken(g, 1, toks, {}, {}, "pasdebutdechaine", "pasfindechaine",
                                 [](const SuiteToken& s) { return s.matched.size() == 3; }));
}

// The walk by its definition, a plain recursion that tries every way again:
// candidates in order, and the bindings as each test leaves them.
struct MarcheParDefinition {
  const EtatLexique& g;
  const listetoken& toks;
  const listedepend& deps;
  const listedepend& cons;
  bool fin;
  std::vector<IdnumId> liaisons;
  std::vector<std::pair<std::size_t, std::size_t>> candidats;  // first, last token
  std::vector<std::vector<listechaine>> trouves;

  // The old entry is removed and the new one appended, so the list is ordered by latest binding,
  // and the final comparison checks that order too.
  void lier(const std::string& node, std::string_view id) {
    std::erase_if(liaisons, [&](const IdnumId& b) { return b.idnum == node; });
    liaisons.push_back({node, std::string(id)});
  }
  bool passe(const Token& t, const ListeTrait& tests) {
    for (const auto& test : tests) {
      if (test.size() == 1) {
        // A node test binds at once, even if a later test of the same transition fails: <#1,a> on
        // a token b leaves #1 set to that token's id. Backtracking undoes nothing either.
        lier(test[0], tag_valeur(t, "idNode"));
      } else if (!egalSansCasse(tag_valeur(t, test[0]), test[1])) {
        return false;
      }
    }
    return true;
  }
  const IdnumId* liaison(const std::string& node) const {
    for (const auto& b : liaisons)
      if (b.idnum == node) return &b;
    return nullptr;
  }
  // A constraint holds when one dependency of its name contains all its bound ids, in any order:
  // with R(n1, n2), #1 as n2 and #2 as n1 pass too. An unbound node refuses the candidate.
  // Dependencies are collected through every binding present, including those left by earlier
  // paths.
  void candidat(std::size_t from, std::size_t last) {
    for (const auto& c : cons) {
      bool tient = false;
      for (const auto& d : deps) {
        if (!egalSansCasse(d.first[0], c.first[0])) continue;
        bool tous = true;
        for (const auto& node : c.second) {
          const IdnumId* b = liaison(node);
          if (!b) return;
          tous = tous && std::find(d.second.begin(), d.second.end(), b->id) != d.second.end();
        }
        tient = tient || tous;
      }
      if (!tient) return;
    }
    std::vector<listechaine> found;
    for (const auto& d : deps) {
      const bool touche = std::any_of(d.second.begin(), d.second.end(), [&](const std::string& id) {
        return std::any_of(liaisons.begin(), liaisons.end(), [&](const IdnumId& b) { return b.id == id; });
      });
      if (!touche) continue;
      listechaine l{d.first[0]};
      l.insert(l.end(), d.second.begin(), d.second.end());
      found.push_back(std::move(l));
    }
    candidats.emplace_back(from, last);
    trouves.push_back(std::move(found));
  }
  void marche(std::uint32_t s, std::size_t p, std::size_t from) {
    while (p < toks.size() && tokenBlanc(toks[p])) ++p;
    if (p >= toks.size()) return;
    // Transitions to 0 come first, so shorter candidates precede longer ones. The loop below tests
    // them again with the others, and the bindings this repeats count towards the order compared
    // at the end.
    if (!fin || p + 1 == toks.size())
      for (const auto& tr : g.transittok)
        if (tr.source == s && tr.target == 0 && passe(toks[p], tr.tests)) candidat(from, p);
    for (const auto& tr : g.transittok)
      if (tr.source == s && passe(toks[p], tr.tests)) marche(tr.target, p + 1, from);
  }
  void cherche(std::uint32_t start, bool debut) {
    for (std::size_t from = 0; from < toks.size(); ++from) {
      marche(start, from, from);
      if (debut) break;
    }
  }
};

TEST(PatternMatcher, PointsThatFailAreNotWalkedAgainButLeaveTheSameBindings) {
  // Alternatives and loops reach a point by many ways; whatever the walk
  // skips, its candidates, their dependencies and the bindings it leaves
  // (of paths that failed too) are those of the plain walk.
  const char* patterns[] = {
      "(<#1,a>|<a><#2,a>)+<b>",
      "(<#1,a>|<a><#2,a>)+<b>$",
      "^(<#1>|<#2><b>)*<a,#3>$",
      "(<a,#1>|<#2,a>|<b,#1>)+<#3>?<b>$",
      "(<a>|<a><a>)+<#1,b>",
  };
  std::uint32_t etat = 7;
  auto hasard = [&etat](std::uint32_t n) {
    etat = etat * 1103515245u + 12345u;
    return (etat >> 16) % n;
  };
  for (const char* pattern : patterns) {
    for (int k = 0; k < 150; ++k) {
      EtatLexique g;
      ASSERT_TRUE(compile(g, pattern)) << pattern;
      listetoken toks;
      // At most 11 tokens, because the plain walk tries every split and its work grows
      // exponentially on patterns such as (<a>|<a><a>)+.
      const std::uint32_t n = hasard(12);
      for (std::uint32_t i = 0; i < n; ++i) {
        // One value in ten gives a blank, six give a and three give b. Ids follow the position, so
        // n1 in the dependencies below is the token at index 1, unless that is a blank.
        const std::uint32_t r = hasard(10);
        std::string id = std::to_string(i);
        id.insert(id.begin(), 'n');
        if (r == 0) toks.push_back(blank());
        else toks.push_back(Token{{"orth", r < 7 ? "a" : "b"}, {"idNode", id}});
      }
      const listedepend deps{{{"R"}, {"n1", "n2"}}, {{"S"}, {"n3"}}};
      const listedepend cons = k % 2 ? contDependances_listeContraintes("(R,#1,#2)") : listedepend{};
      g.idnum_id = {{"#9", "x"}, {"#2", "avant"}};  // bindings of an earlier search stay
      // The reference copies the bindings before the real search changes them. Here #2 is avant,
      // an id in no dependency, so on odd k the constraint fails until a path binds #2.
      MarcheParDefinition ref{g, toks, deps, cons, ancrageArret(g, 1) == "findechaine", g.idnum_id, {}, {}};
      ref.cherche(1, ancrageDebut(g, 1) == "debutdechaine");
      const auto r = toutesSuitesToken(g, 1, toks, deps, cons, ancrageDebut(g, 1), ancrageArret(g, 1));
      SCOPED_TRACE(std::string(pattern) + " / case " + std::to_string(k));
      ASSERT_EQ(r.size(), ref.candidats.size());
      for (std::size_t c = 0; c < r.size(); ++c) {
        const auto [from, last] = ref.candidats[c];
        const listetoken attendu(toks.begin() + static_cast<std::ptrdiff_t>(from),
                                 toks.begin() + static_cast<std::ptrdiff_t>(last) + 1);
        EXPECT_EQ(r[c].matched, attendu);
        EXPECT_EQ(r[c].found, ref.trouves[c]);
      }
      EXPECT_EQ(g.idnum_id, ref.liaisons);
    }
  }
}

// Runs f on a thread with a small stack, so that a walk that spent a call
// frame per token or byte would overflow it.
void surPetitePile(const std::function<void()>& f) {
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  // For 20,000 tokens, 256 KiB leaves about 13 bytes each, far less than a call frame.
  pthread_attr_setstacksize(&attr, 256 * 1024);
  pthread_t th;
  auto run = [](void* p) -> void* {
    (*static_cast<const std::function<void()>*>(p))();
    return nullptr;
  };
  ASSERT_EQ(pthread_create(&th, &attr, run, const_cast<std::function<void()>*>(&f)), 0);
  pthread_join(th, nullptr);
  pthread_attr_destroy(&attr);
}

TEST(PatternMatcher, LongSegmentsAndValuesDoNotExhaustTheStack) {
  EtatLexique g;
  ASSERT_TRUE(compile(g, "^<orth=/^a+b$>+$"));
  listetoken toks(20000, w("ab"));
  // This one value takes 20,000 steps over characters. Without its b, set further down, the search
  // fails only at the last token, so backing out is tested at full depth as well.
  toks.back() = w(std::string(20000, 'a') + "b");
  std::optional<SuiteToken> ok, ko;
  surPetitePile([&] {
    ok = chercheSuiteToken(g, 1, toks, {}, {}, ancrageDebut(g, 1), ancrageArret(g, 1));
    toks.back() = w(std::string(20000, 'a'));
    ko = chercheSuiteToken(g, 1, toks, {}, {}, ancrageDebut(g, 1), ancrageArret(g, 1));
  });
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok->matched.size(), toks.size());
  EXPECT_FALSE(ko);
}

// Text before a parenthesis is ignored, an empty field is kept as an empty node, and a group that
// never closes yields nothing.
TEST(PatternConstraints, TextIntoConstraints) {
  auto c = contDependances_listeContraintes("dep(SUBJ,#1,#2) dep(OBJ,#1,#3) (A,,#4) x(B");
  EXPECT_EQ(c, (listedepend{{{"SUBJ"}, {"#1", "#2"}}, {{"OBJ"}, {"#1", "#3"}}, {{"A"}, {"", "#4"}}}));
  EXPECT_TRUE(contDependances_listeContraintes("no constraint (open").empty());
}

}  // namespace
}  // namespace brivel
