/*
 * Exercises the three-byte codes that stand for word keys: how a code is followed by the next, how
 * a token's key is built, and how the code is written into its "aaa" attribute. The later tests
 * run whole token lists and a segment store through the coding. They share one freshly created
 * parameter store, opened into `etat`, which holds the next free code of each language beside the
 * indexes from key and code to record. A key already indexed keeps its code, and only a new key
 * moves the counter.
 */
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/tools.h"
#include "support_corresp.h"

namespace brivel {
namespace {

using test::CorrespTest;

std::string octets(std::initializer_list<unsigned> bs) {
  std::string s;
  for (unsigned b : bs) s += static_cast<char>(b);
  return s;
}

TEST(CodesCorresp, SuccessionDesCodes) {
  struct Cas {
    std::string avant;
    std::optional<std::string> apres;
  };
  // Each byte runs from 0x24 ('$') to 0xFF, and the last one moves fastest. A byte at 0xFF goes
  // back to 0x24 and carries to its left: 24 FF FF gives 25 24 24. In 80 FF 30 only the last byte
  // moves, so the middle FF stays. FF FF FF has no successor.
  const std::vector<Cas> cas = {
      {"$$$", "$$%"},
      {"$$&", "$$'"},
      {octets({0x24, 0x24, 0xFE}), octets({0x24, 0x24, 0xFF})},
      {octets({0x24, 0x24, 0xFF}), octets({0x24, 0x25, 0x24})},
      {octets({0x24, 0xFF, 0xFF}), octets({0x25, 0x24, 0x24})},
      {octets({0x80, 0xFF, 0x30}), octets({0x80, 0xFF, 0x31})},
      {octets({0xFF, 0xFF, 0xFF}), std::nullopt},
  };
  for (const Cas& c : cas) EXPECT_EQ(codeSuivant(c.avant), c.apres) << c.avant;
}

TEST(CodesCorresp, UneLangueA220CubeCodes) {
  // Starts at 1 because "$$$" is itself a code. Three bytes of 220 values each give 220 x 220 x
  // 220 = 10648000, and the loop ends when no successor is returned.
  std::uint64_t n = 1;
  std::optional<std::string> code = std::string("$$$");
  while ((code = codeSuivant(*code))) ++n;
  EXPECT_EQ(n, 10648000u);
}

TEST(CodesCorresp, CleDuToken) {
  const Token plein{{"esp", " "}, {"orth", "Chats"}, {"base", "chat"}, {"ctag", "NOUN"}};
  const Token sansBase{{"orth", "Chats"}, {"ctag", "NOUN"}};
  const Token sansCtag{{"orth", "Chats"}, {"base", "chat"}};
  const Token baseVide{{"orth", "Chats"}, {"base", ""}};
  struct Cas {
    listechaine attrs;
    const Token* token;
    std::string cle;
  };
  // Attribute names match whatever their case. A "base" that is missing or empty falls back to
  // "orth", while other missing attributes are skipped and leave no stray '#': msd, orth, msd,
  // ctag on a token without msd gives "Chats#NOUN".
  const std::vector<Cas> cas = {
      {{"orth"}, &plein, "Chats"},
      {{"base", "ctag"}, &plein, "chat#NOUN"},
      {{"BASE", "ctag"}, &plein, "chat#NOUN"},
      {{"base"}, &sansBase, "Chats"},
      {{"base"}, &baseVide, "Chats"},
      {{"orth", "ctag"}, &sansCtag, "Chats"},
      {{"ctag", "orth"}, &sansCtag, "Chats"},
      {{"msd", "orth", "msd", "ctag"}, &sansBase, "Chats#NOUN"},
      {{}, &plein, ""},
  };
  for (const Cas& c : cas) EXPECT_EQ(token_cle(c.attrs, *c.token), c.cle) << concatListeChaineSep(c.attrs, ",");
  EXPECT_EQ(concatcle("a", ""), "a");
  EXPECT_EQ(concatcle("", "b"), "b");
  EXPECT_EQ(concatcle("a", "b"), "a#b");
}

TEST_F(CorrespTest, AttributAaaRemplaceEnPlaceOuAjoute) {
  const Token avec{{"orth", "le"}, {"aaa", "old"}, {"id", "w1"}};
  const Token sans{{"orth", "le"}, {"id", "w1"}};
  const Token casse{{"orth", "le"}, {"AAA", "x"}};
  EXPECT_EQ(majcodeaaatoken(g, "abc", avec), (Token{{"orth", "le"}, {"aaa", "abc"}, {"id", "w1"}}));
  EXPECT_EQ(majcodeaaatoken(g, "abc", sans), (Token{{"orth", "le"}, {"id", "w1"}, {"aaa", "abc"}}));
  // Unlike the key attributes, "aaa" is matched with its case, so "AAA" is left alone and a new
  // item is appended.
  EXPECT_EQ(majcodeaaatoken(g, "abc", casse), (Token{{"orth", "le"}, {"AAA", "x"}, {"aaa", "abc"}}));
  Token abime{{"orth", "le"}};
  // An item holds a name and a value; three strings make the token malformed, which is refused and
  // logged.
  abime.appendItem({"un", "deux", "trois"});
  EXPECT_FALSE(majcodeaaatoken(g, "abc", abime));
  EXPECT_NE(journalDuLog().find("Anomalie dans le calcul des index aaa"), std::string::npos);
}

class CodesStore : public CorrespTest {
 protected:
  void SetUp() override {
    CorrespTest::SetUp();
    ASSERT_TRUE(creerDbParamCorr(g, "pc.en.fr.dat", "", "", "orth"));
    ASSERT_TRUE(ouvrirDbParamCorr(g, etat, "pc.en.fr.dat"));
  }
  // The store is closed while the base fixture is still up, since closing needs both `g` and
  // `etat`.
  void TearDown() override {
    (void)fermerDbParamCorr(g, etat, "pc.en.fr.dat");
    CorrespTest::TearDown();
  }
  static listetoken formes(const std::vector<std::string>& fs) {
    listetoken t;
    for (const auto& f : fs) t.push_back(Token{{"orth", f}});
    return t;
  }
  static std::vector<std::string> codes(const listetoken& ts) {
    std::vector<std::string> out;
    for (const Token& t : ts) out.emplace_back(tag_valeur(t, "aaa"));
    return out;
  }
};

TEST_F(CodesStore, NouvellesClesRecoiventLesCodesDansLOrdre) {
  // "le" comes twice and gets "$$$" both times, so four tokens use three codes and the counter
  // stops on "$$'", the next one to give.
  auto r = majcodeaaalistetoken(g, etat, 1, *etat.treedbparamcorr1, *etat.treedbparamcorrcode1, {"orth"},
                                formes({"le", "chat", "le", "dort"}));
  ASSERT_TRUE(r);
  EXPECT_EQ(codes(*r), (std::vector<std::string>{"$$$", "$$%", "$$$", "$$&"}));
  EXPECT_EQ(etat.codeaaa1, "$$'");
  EXPECT_EQ(etat.codeaaa2, "$$$");  // the other language has its own counter
  store::Store& pc = g.stores.get(kDbParamCorr);
  EXPECT_EQ(pc.chainSize(""), 3u);
  auto ref = etat.treedbparamcorrcode1->search("$$%");
  ASSERT_TRUE(ref);
  // Coding creates the record with a count of 0; it does not count occurrences.
  EXPECT_EQ(pc.read<cellocc>(*ref), (cellocc{0, "$$%", {}}));
  EXPECT_EQ(token_code(g, etat, *etat.treedbparamcorr1, Token{{"orth", "chat"}}), "$$%");
  EXPECT_FALSE(token_code(g, etat, *etat.treedbparamcorr1, Token{{"orth", "chien"}}));
  EXPECT_FALSE(token_code(g, etat, *etat.treedbparamcorr2, Token{{"orth", "chat"}}));
}

TEST_F(CodesStore, CompteurEpuiseNeDonnePlusDeCode) {
  // Leaves two codes to give. Handing out FF FF FF empties the counter instead of wrapping round
  // to "$$$", which would give one code to two keys.
  etat.codeaaa1 = octets({0xFF, 0xFF, 0xFE});
  auto r = majcodeaaalistetoken(g, etat, 1, *etat.treedbparamcorr1, *etat.treedbparamcorrcode1, {"orth"},
                                formes({"a", "b"}));
  ASSERT_TRUE(r);
  EXPECT_EQ(codes(*r), (std::vector<std::string>{octets({0xFF, 0xFF, 0xFE}), octets({0xFF, 0xFF, 0xFF})}));
  EXPECT_FALSE(etat.codeaaa1);
  EXPECT_FALSE(codecourant1(etat));
  EXPECT_NE(journalDuLog().find("limites du code atteintes."), std::string::npos);
  // Known keys still have their code; a new one gets none.
  EXPECT_TRUE(
      majcodeaaalistetoken(g, etat, 1, *etat.treedbparamcorr1, *etat.treedbparamcorrcode1, {"orth"}, formes({"b"})));
  EXPECT_FALSE(
      majcodeaaalistetoken(g, etat, 1, *etat.treedbparamcorr1, *etat.treedbparamcorrcode1, {"orth"}, formes({"c"})));
  EXPECT_TRUE(codecourant2(etat));
}

TEST_F(CodesStore, RecoderDeuxFoisDonneLesMemesCodes) {
  // "Le" and "le" are different keys, so they get "$$$" and "$$&", while "chat" keeps "$$%" in
  // both segments.
  texte(1, {{"Le", "chat"}, {"le", "chat", "dort"}});
  ASSERT_TRUE(majCodeAAA(g, etat, 1, "dbsegment1", *etat.treedbparamcorr1, *etat.treedbparamcorrcode1, {"orth"}));
  const auto premier = tokens(1);
  ASSERT_EQ(premier.size(), 2u);
  EXPECT_EQ(codes(premier[0]), (std::vector<std::string>{"$$$", "$$%"}));
  EXPECT_EQ(codes(premier[1]), (std::vector<std::string>{"$$&", "$$%", "$$'"}));
  EXPECT_EQ(premier[1][0], (Token{{"esp", " "}, {"orth", "le"}, {"aaa", "$$&"}}));
  store::Store& pc = g.stores.get(kDbParamCorr);
  // The next code, "$$(", is saved in the store as one string per byte.
  EXPECT_EQ(pc.read<std::vector<std::string>>(*pc.first("codeaaa1")), (std::vector<std::string>{"$", "$", "("}));
  const std::size_t records = pc.chainSize("");
  ASSERT_TRUE(majCodeAAA(g, etat, 1, "dbsegment1", *etat.treedbparamcorr1, *etat.treedbparamcorrcode1, {"orth"}));
  EXPECT_EQ(tokens(1), premier);
  EXPECT_EQ(pc.chainSize(""), records);
  EXPECT_NE(journalDuLog().find("Harmonisation des index pour la phrase s2"), std::string::npos);
  EXPECT_FALSE(majCodeAAA(g, etat, 3, "dbsegment1", *etat.treedbparamcorr1, *etat.treedbparamcorrcode1, {"orth"}));
}

TEST_F(CodesStore, UnSegmentAbimeArreteLeRecodageEtLeDit) {
  texte(1, {{"a"}, {"b"}, {"c"}});
  store::Store& s = g.stores.get("dbsegment1");
  // Takes the second of the three segments and damages its first token, so that the walk has one
  // good segment before the failure and one after it.
  auto r2 = *s.next(*s.first(""));
  cellsegment seg = s.read<cellsegment>(r2);
  seg.tokens[0].appendItem({"x"});
  s.replace(r2, seg);
  EXPECT_FALSE(majCodeAAA(g, etat, 1, "dbsegment1", *etat.treedbparamcorr1, *etat.treedbparamcorrcode1, {"orth"}));
  const auto t = tokens(1);
  EXPECT_EQ(tag_valeur(t[0][0], "aaa"), "$$$");  // the segments before it stay re-coded
  EXPECT_EQ(tag_valeur(t[2][0], "aaa"), "");
}

}  // namespace
}  // namespace brivel
