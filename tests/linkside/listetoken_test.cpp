#include <gtest/gtest.h>

#include "foundation/listetoken.h"

using namespace brivel;

TEST(TokenLists, TextOfATokenList) {
  const Token le{{"orth", "Le"}, {"esp", ""}};
  const Token chat{{"orth", "chat"}, {"esp", " "}};
  const Token sansEsp{{"orth", "x"}};
  const Token balise{{"tag", "<p >"}, {"esp", "  "}};
  EXPECT_EQ(listeToken_concatForme({le, chat}), "Le chat");
  // A token without spacing stands after one blank.
  EXPECT_EQ(listeToken_concatForme({chat, le}), " chatLe");
  EXPECT_EQ(listeToken_concatForme({sansEsp}), " x");
  EXPECT_EQ(listeToken_concatForme({le, sansEsp}), "Le x");
  // A markup token adds nothing: the spacing of the token after it stands
  // for the source's blank, or the markup's own when that token is glued
  // to it ("Le <p >chat").
  EXPECT_EQ(listeToken_concatForme({balise}), "");
  EXPECT_EQ(listeToken_concatForme({le, balise, chat}), "Le chat");
  const Token colle{{"orth", "chat"}, {"esp", ""}};
  EXPECT_EQ(listeToken_concatForme({le, balise, colle}), "Le  chat");
  EXPECT_EQ(listeToken_concatForme({le, colle}), "Lechat");
  EXPECT_EQ(listeToken_concatForme({balise, colle, chat}), "  chat chat");
  EXPECT_EQ(listeToken_concatForme({}), "");
  std::string acc = "[";
  ajouteConcatForme(acc, {le, chat});
  EXPECT_EQ(acc, "[Le chat");
}

TEST(TokenLists, FormsValuesAndSizes) {
  const Token e{{"orth", "\xC3\xA9"}, {"esp", " "}, {"id", "t1"}};
  const Token balise{{"tag", "<b >"}, {"esp", " "}};
  EXPECT_EQ(listeToken_listeForme({e, balise}), (listechaine{"\xC3\xA9", ""}));
  EXPECT_EQ(listeToken_listeForme({}), listechaine{});
  EXPECT_EQ(listeToken_listeValeur({e, balise}, "ID"), (listechaine{"t1", ""}));
  EXPECT_EQ(listeToken_listeValeur({balise}, "esp"), (listechaine{" "}));
  // Bytes, not characters.
  EXPECT_EQ(listeToken_nbCar({e}), 2u);
  EXPECT_EQ(listeForme_nbCar({"ab", "\xC3\xA9", ""}), 4u);
  // The 16-bit count wraps.
  const Token big{{"orth", std::string(40000, 'a')}};
  EXPECT_EQ(listeToken_nbCar({big, big}), static_cast<std::uint16_t>(80000));
  EXPECT_EQ(filenamelist_shortfilenamelist({"a/b/c.txt", "d\\e.txt", "f.txt"}),
            (listechaine{"c.txt", "e.txt", "f.txt"}));
}

TEST(TokenLists, JoinAndSeparatorTokens) {
  EXPECT_EQ(listeToken_concatForme({tokenJointure()}), " \xC2\xA4 ");
  EXPECT_EQ(listeToken_concatForme({tokenSeparateur()}), "  \xC2\xA4 ");
  EXPECT_EQ(tokenSeparateur().size(), 1u);
}
