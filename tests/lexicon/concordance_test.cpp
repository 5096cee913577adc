/*
 * Checks how a token list is cut around a match, and how the left part, the match and the right
 * part become one printed line. The helpers build tokens from plain words,
 * listTok_GaucheReconnueDroite cuts them, and ligneConcordance lays them out by format, context
 * size and encoding. A refused size or encoding shows as a result without a value.
 */
#include <gtest/gtest.h>

#include "lexicon/regex.h"

namespace brivel {
namespace {

// `esp` is the spacing printed before the word, one blank by default; it takes part in the
// comparison of tokens.
Token t(std::string_view orth, std::string_view esp = " ") { return Token{{"orth", orth}, {"esp", esp}}; }

listetoken toks(std::initializer_list<std::string_view> forms) {
  listetoken l;
  for (auto f : forms) l.push_back(t(f));
  return l;
}

// The same two lists serve each call: `left` still holds "a" when the second cut expects it empty,
// so a cut has to replace their content.
TEST(Concordance, SplitAroundTheFirstRunOfTheMatch) {
  listetoken left, right;
  ASSERT_TRUE(listTok_GaucheReconnueDroite(toks({"a", "b", "c", "d"}), toks({"b", "c"}), left, right));
  EXPECT_EQ(left, toks({"a"}));
  EXPECT_EQ(right, toks({"d"}));
  ASSERT_TRUE(listTok_GaucheReconnueDroite(toks({"a", "b", "c", "d"}), toks({"a"}), left, right));
  EXPECT_TRUE(left.empty());
  ASSERT_TRUE(listTok_GaucheReconnueDroite(toks({"x", "b", "y", "b", "z"}), toks({"b"}), left, right));
  EXPECT_EQ(left, toks({"x"}));
  EXPECT_EQ(right, toks({"y", "b", "z"}));
  EXPECT_FALSE(listTok_GaucheReconnueDroite(toks({"a", "b"}), toks({"x"}), left, right));
  EXPECT_FALSE(listTok_GaucheReconnueDroite(toks({"a", "b"}), {}, left, right));
  // Tokens compare whole: another spacing is another token.
  EXPECT_FALSE(listTok_GaucheReconnueDroite(toks({"a", "b"}), {t("b", "")}, left, right));
}

TEST(Concordance, LayoutsOfALine) {
  listetoken left{t("Le", "")}, match{t("chat")}, right{t("dort."), };
  EXPECT_EQ(*ligneConcordance("s12", left, match, right, "html", 2, "", "ctx", "UTF-8"),
            "<td><span class=\"num\">s12&nbsp;&nbsp;</span><span class=\"ctx\">Le&nbsp;&nbsp;"
            "<b> chat</b>&nbsp;&nbsp; dort.</span></td>");
  EXPECT_EQ(*ligneConcordance("s12", left, match, right, "text", 2, "", "", "UTF-8"),
            "s12\tLe *chat*  dort.");
  EXPECT_EQ(*ligneConcordance("s12", left, match, right, "kwic", 2, "", "", "UTF-8"),
            "s12       \tLe   chat   dort.");
  // The reference fills exactly ten characters in this layout: "s12" gets seven blanks, a longer
  // one is cut to "s123456789".
  EXPECT_EQ(ligneConcordance("s12345678901234", left, match, right, "kwic", 2, "", "", "UTF-8")
                ->substr(0, 11),
            "s123456789\t");
  // Text of the document cannot open markup in the page.
  EXPECT_EQ(*ligneConcordance("s1", {t("<b>", "")}, match, {t("&")}, "html", 2, "", "c", "UTF-8"),
            "<td><span class=\"num\">s1&nbsp;&nbsp;</span><span class=\"c\">&lt;b&gt;&nbsp;&nbsp;"
            "<b> chat</b>&nbsp;&nbsp; &amp;</span></td>");
}

TEST(Concordance, ContextsCutToAWidthOrToTokens) {
  listetoken match{t("x")};
  // Mode 0 measures a context in characters, mode 1 in tokens; mode 2, used above, shows it whole.
  auto line = [&](const listetoken& l, const listetoken& r, int mode, std::string_view size) {
    return ligneConcordance("r", l, match, r, "text", mode, size, "", "UTF-8");
  };
  listetoken leChat{t("le", ""), t("chat"), t("", " ")};  // 'le chat '
  // "le chat " has 8 characters and gets two blanks in front; the right side stops at the tenth,
  // "mange la s".
  EXPECT_EQ(*line(leChat, {t("mange", ""), t("la"), t("souris")}, 0, "10"),
            "r\t  le chat  *x* mange la s");
  EXPECT_EQ(*line(toks({"un", "petit", "chat", "noir"}), {}, 0, "10"), "r\t chat noir *x* ");
  EXPECT_EQ(*line(leChat, toks({"a"}), 0, "0"), "r\t *x* ");
  EXPECT_TRUE(line(leChat, {}, 0, "121"));
  EXPECT_FALSE(line(leChat, {}, 0, "122"));
  EXPECT_FALSE(line(leChat, {}, 0, "-1"));
  EXPECT_EQ(*line(toks({"a", "b", "c"}), toks({"d", "e", "f"}), 1, "2"), "r\t b c *x*  d e");
  EXPECT_EQ(*line(toks({"a"}), toks({"d"}), 1, "2"), "r\t a *x*  d");
  // A size that is not a number leaves both contexts whole, in either mode.
  EXPECT_EQ(*line(toks({"a", "b"}), toks({"d"}), 0, "abc"), "r\t a b *x*  d");
  EXPECT_EQ(*line(toks({"a", "b"}), toks({"d"}), 1, "abc"), "r\t a b *x*  d");
}

TEST(Concordance, EncodingOfTheTexts) {
  listetoken match{t("été")};
  EXPECT_EQ(*ligneConcordance("r", {}, match, {}, "text", 2, "", "", "ISO-Latin-1"),
            "r\t *\xe9t\xe9* ");
  EXPECT_FALSE(ligneConcordance("r", {}, match, {}, "text", 2, "", "", "EBCDIC"));
}

}  // namespace
}  // namespace brivel
