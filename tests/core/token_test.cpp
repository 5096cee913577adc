/*
 * These tests pin down the behaviour of Token, an ordered list of string items, and of the free
 * functions that work on it. Tokens are built from braces, from item lists or by appending, then
 * compared, looked up by name, updated and written to a store. An item of exactly two strings acts
 * as a name and value pair; items of another length are kept but cannot answer a lookup. Most
 * tests walk a table of cases and print the failing case, so a new rule usually means a new row.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/token.h"

using namespace brivel;

namespace {
using Items = std::vector<std::vector<std::string>>;
}

TEST(Token, HoldsItemsInOrderAndRoundTrips) {
  // The rows mix names in several cases, items of zero, one and three strings, a repeated name and
  // a 300-byte value. The explicit length 3 keeps the zero byte inside "a\0b"; without it the
  // string would end after "a".
  const Items items = {{"orth", "Le"},
                       {"esp", " "},
                       {"id", "t1"},
                       {"ORTH", ""},
                       {"x"},
                       {"orth"},
                       {"esp", "orth", "id"},
                       {"Orth", " "},
                       {"a", "b", "c"},
                       {},
                       {"", ""},
                       {"lemme", std::string(300, 'z')},
                       {std::string("a\0b", 3), "\xC3\xA9"}};
  Token t = Token::fromItems(items);
  EXPECT_EQ(t.items(), items);
  EXPECT_EQ(t.size(), items.size());
  EXPECT_EQ(Token::fromItems(items), t);
  EXPECT_TRUE(Token().empty());
  EXPECT_EQ(Token().size(), 0u);
}

TEST(Token, EqualityIsItemByItem) {
  Token a{{"orth", "chat"}, {"esp", " "}};
  // The parentheses around the braced token are needed: the preprocessor would otherwise split the
  // macro's arguments at the commas between braces.
  EXPECT_EQ(a, (Token{{"orth", "chat"}, {"esp", " "}}));
  EXPECT_NE(a, (Token{{"esp", " "}, {"orth", "chat"}}));  // order matters
  EXPECT_NE(a, (Token{{"orth", "chat"}, {"esp", "  "}}));
  EXPECT_NE(a, (Token{{"orth", "chat"}}));
  // Common names are stored compactly; the same text given as any other
  // string must still compare equal.
  std::string orth = "orth";
  // Built at run time through both append calls, so equality must not depend on how a token was
  // put together.
  Token b;
  b.append(orth, "chat");
  b.appendItem({"esp", " "});
  EXPECT_EQ(a, b);
}

TEST(Token, ShortWordTokenNeedsNoHeapBuffer) {
  // The six strings hold 4+2+2+3+3+1 = 15 bytes. Where an empty std::string has a capacity of 15,
  // names spelled out in full would leave no room for any length or count.
  Token t{{"orth", "Le"}, {"id", "t12"}, {"esp", " "}};
  // Fits in the small-string buffer of std::string.
  EXPECT_LE(t.encodedSize(), std::string().capacity());
  EXPECT_EQ(tag_valeur(t, "orth"), "Le");
  EXPECT_EQ(tag_valeur(t, "ID"), "t12");
  EXPECT_EQ(tag_valeur(t, "esp"), " ");
}

TEST(TagValeur, LookupTable) {
  struct Case {
    const char* what;
    Token token;
    std::string tag, value;
  };
  // One string, then three, then a proper pair, all under the same name: only the last may supply
  // the value.
  Token malformed;
  malformed.appendItem({"orth"});
  malformed.appendItem({"orth", "x", "y"});
  malformed.appendItem({"orth", "found"});
  // The blank default stands in only when no esp pair exists; a stored empty esp gives "". Case
  // folding covers ASCII letters only, so the UTF-8 bytes of é and É stay different names.
  const std::vector<Case> cases = {
      {"empty token, esp default", {}, "esp", " "},
      {"default only for lower-case esp", {}, "ESP", ""},
      {"empty token, orth", {}, "orth", ""},
      {"case-blind stored name", {{"ORTH", "Le"}}, "orth", "Le"},
      {"case-blind requested name", {{"ORTH", "Le"}}, "Orth", "Le"},
      {"case-blind both ways", {{"orth", "Le"}}, "ORTH", "Le"},
      {"empty esp pair exists", {{"orth", "a"}, {"esp", ""}}, "esp", ""},
      {"found esp", {{"esp", "&nbsp; "}}, "esp", "&nbsp; "},
      {"stored ESP found by esp", {{"ESP", "\t"}}, "esp", "\t"},
      {"first of two", {{"orth", "one"}, {"orth", "two"}}, "orth", "one"},
      {"malformed items skipped", malformed, "orth", "found"},
      {"prefix is not a match", {{"orthx", "a"}}, "orth", ""},
      {"non-ASCII bytes compared as they are", {{"\xC3\xA9t", "v"}}, "\xC3\x89t", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(tag_valeur(c.token, c.tag), c.value) << c.what;
}

TEST(TagValeur2, PivotThenOrth) {
  const Token noPivot{{"orth", "chat"}}, emptyPivot{{"pivot", ""}, {"orth", "chat"}},
      pivot{{"orth", "chat"}, {"pivot", "cat"}}, empty;
  EXPECT_EQ(tag_valeur2(noPivot, "pivot", "orth"), "chat");
  // An empty first value counts as absent, so the lookup falls through to the second name.
  EXPECT_EQ(tag_valeur2(emptyPivot, "pivot", "orth"), "chat");
  EXPECT_EQ(tag_valeur2(pivot, "pivot", "orth"), "cat");
  EXPECT_EQ(tag_valeur2(empty, "pivot", "orth"), "");
  // A missing esp reads as a blank, so the second name is never consulted.
  EXPECT_EQ(tag_valeur2(noPivot, "esp", "orth"), " ");
}

TEST(MajTagValeur, UpdatesInPlaceOrAppends) {
  struct Case {
    const char* what;
    Token in;
    std::string tag, value;
    Token out;
  };
  const Token base{{"orth", "a"}, {"id", "t1"}, {"esp", " "}};
  // Unlike tag_valeur, the update matches names by exact case: setting "id" on a token holding
  // only "ID" appends a second pair.
  const std::vector<Case> cases = {
      {"replaces keeping position", base, "id", "t9", {{"orth", "a"}, {"id", "t9"}, {"esp", " "}}},
      {"appends a new name",
       base,
       "lem",
       "t9",
       {{"orth", "a"}, {"id", "t1"}, {"esp", " "}, {"lem", "t9"}}},
      {"empty token", {}, "id", "t9", {{"id", "t9"}}},
      {"only the first of two", {{"id", "1"}, {"id", "2"}}, "id", "3", {{"id", "3"}, {"id", "2"}}},
      {"case-significant name", {{"ID", "x"}}, "id", "y", {{"ID", "x"}, {"id", "y"}}},
      {"to an empty value", base, "orth", "", {{"orth", ""}, {"id", "t1"}, {"esp", " "}}},
      {"long value", {{"orth", "a"}}, "orth", std::string(200, 'q'), {{"orth", std::string(200, 'q')}}},
  };
  for (const auto& c : cases) {
    auto r = majTag_valeur(c.in, c.tag, c.value);
    // Must stop the test here, since the next line dereferences the optional.
    ASSERT_TRUE(r.has_value()) << c.what;
    EXPECT_EQ(*r, c.out) << c.what << ": " << toText(*r);
  }
  // The case-blind lookup still sees the first, differently cased pair.
  const Token updated = *majTag_valeur(Token{{"ID", "x"}}, "id", "y");
  EXPECT_EQ(tag_valeur(updated, "id"), "x");
}

TEST(MajTagValeur, MalformedItemBeforeTheMatchFails) {
  Token t;
  t.appendItem({"orth"});
  t.append("id", "t1");
  EXPECT_FALSE(majTag_valeur(t, "id", "t2").has_value());
  // A new name can be appended only after the whole token has been walked, so the one-string item
  // blocks this too.
  EXPECT_FALSE(majTag_valeur(t, "new", "v").has_value());
  // After the match it does not matter.
  Token u;
  u.append("id", "t1");
  u.appendItem({"a", "b", "c"});
  auto r = majTag_valeur(u, "id", "t2");
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(r->items(), (Items{{"id", "t2"}, {"a", "b", "c"}}));
}

TEST(LireEsp, ReadsSpacingGreedily) {
  struct Case {
    std::string text;
    listechaine spaces;
    std::string esp, rest;
  };
  const listechaine blank = {" "};
  // In the first row the entity, the blank and the second entity are taken, and reading stops at
  // "x"; the blank before "y" stays in the rest.
  const std::vector<Case> cases = {
      {"&nbsp; &nbsp;x y", blank, "&nbsp; &nbsp;", "x y"},
      {"x", blank, "", "x"},
      {"", blank, "", ""},
      {"&nbsp", blank, "", "&nbsp"},          // fewer than six bytes left
      {"&NBSP;x", blank, "", "&NBSP;x"},      // the entity is case significant
      {"&nbsp;", {}, "&nbsp;", ""},           // the entity needs no space list
      {"  \tword", blank, "  ", "\tword"},
      {" \t\nword", {" ", "\t", "\n"}, " \t\n", "word"},
      {"  word", {"  "}, "", "  word"},        // a longer element never matches
      {"\xC2\xA0x", blank, "", "\xC2\xA0x"},
  };
  for (const auto& c : cases) {
    EspRest r = lireEsp(c.text, c.spaces);
    EXPECT_EQ(r.esp, c.esp) << c.text;
    EXPECT_EQ(r.rest, c.rest) << c.text;
  }
}

TEST(LireEsp, CheckingFormComparesTheLongestRemainder) {
  const listechaine blank = {" "};
  // The typed optional tells a successful match with empty spacing from a failed match, which
  // holds no value.
  EXPECT_EQ(lireEsp("", blank, ""), std::optional<std::string_view>(""));
  EXPECT_EQ(lireEsp(" ", blank, ""), std::optional<std::string_view>(" "));
  EXPECT_EQ(lireEsp("&nbsp; ", blank, ""), std::optional<std::string_view>("&nbsp; "));
  EXPECT_FALSE(lireEsp(" a", blank, "").has_value());
  EXPECT_EQ(lireEsp(" a", blank, "a"), std::optional<std::string_view>(" "));
  // Never backs off to match a shorter spacing.
  EXPECT_FALSE(lireEsp("  a", blank, " a").has_value());
}

TEST(Token, StoresAndReadsBackAsAListOfStringLists) {
  store::StoreSystem stores;
  store::Store& db = stores.create("dbtest", "tokens", store::Place::in_ems);
  Token odd;
  odd.appendItem({"orth"});
  odd.append("Msd", "Ncms-");
  odd.appendItem({"a", "b", "c"});
  // Covers an empty value, non-ASCII bytes, a newline, malformed items and a token with no items.
  const listetoken toks = {Token{{"orth", "Le"}, {"id", "t1"}, {"esp", ""}},
                           Token{{"orth", "ch\xC3\xA2teau"}, {"id", "t2"}, {"esp", "&nbsp; "}},
                           Token{{"tag", "<p>"}, {"esp", "\n"}}, odd, Token{}};
  store::Ref r = db.insertEnd("seg", toks);
  EXPECT_EQ(db.read<listetoken>(r), toks);
  // Readable by the dump tool.
  EXPECT_NE(store::termToText(db.encoded(db.insertEnd("one", toks[2]))).find("<p>"),
            std::string::npos);
  stores.close("dbtest");

  // The record of a token is that of its items as lists of strings, also
  // past the one-byte count of 127 items and for strings of 128 bytes on.
  Token long_;
  for (int k = 0; k < 300; ++k) {
    const std::string attr = k % 3 ? std::string("id") : std::to_string(k);
    long_.append(attr, std::string(static_cast<std::size_t>(k), 'v'));
    // After k = 127 the token has 128 items and its longest value is 127 bytes; after k = 128 it
    // has 129 items and a 128-byte value. The two limits are thus crossed one round apart.
    if (k == 127 || k == 128) {
      for (const Token& t : {long_, odd, toks[1], Token{}}) {
        EXPECT_EQ(store::Store::encode(t), store::Store::encode(t.items())) << toText(t);
      }
    }
  }
  EXPECT_EQ(store::Store::encode(long_), store::Store::encode(long_.items()));

  // The same at each one-byte limit alone, the rest of the token short: a
  // value, an attribute, an item's string count and the token's item count
  // of 127, then of 128.
  for (const std::size_t n : {std::size_t{127}, std::size_t{128}}) {
    SCOPED_TRACE(n);
    Token valeur{{"orth", std::string(n, 'v')}, {"id", "t1"}};
    Token attribut{{std::string(n, 'a'), "x"}, {"esp", " "}};
    Token item{{"orth", "Le"}};
    // One item of n strings, so only its string count reaches the limit.
    item.appendItem(std::vector<std::string_view>(n, "s"));
    Token items;
    // Alternates "x" and "orth", so the item count is checked with both common and other names
    // present.
    for (std::size_t k = 0; k < n; ++k) items.append(k % 2 ? "orth" : "x", "y");
    for (const Token& t : {valeur, attribut, item, items})
      EXPECT_EQ(store::Store::encode(t), store::Store::encode(t.items())) << toText(t);
  }
}
