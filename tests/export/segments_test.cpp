// The segmented-document exports: cesana, txs, cesana2 and txt, whole and
// per document.

#include <gtest/gtest.h>

#include "export/segments.h"
#include "export_fixture.h"

namespace brivel {
namespace {

namespace fs = std::filesystem;
using test::commande;
using test::ExportTest;
using test::finsCRLF;
using test::lireFichier;
using test::xmllintPresent;

// Each test builds text 1, exports it from "dbsegment1" and compares the bytes of the file. Where
// the output is XML, the parser check backs up the string comparisons.
class SegmentsTest : public ExportTest {
 protected:
  // "Le chat. Un chien." as text 1: two segments, the first of three tokens.
  void chat() { texte(1, "Le chat. Un chien.\n", ".fr"); }
  // The file is named after the format, so a second export in the same format replaces the first;
  // the loop over encodings relies on that. A failure is recorded with EXPECT because ASSERT
  // returns without a value and cannot be used in a function that returns a string.
  std::string exporte(const std::string& format, const std::string& codage = "UTF-8") {
    const std::string f = "doc." + format;
    EXPECT_TRUE(exporterDbSegment(g, "dbsegment1", f, format, codage)) << journal();
    return lireFichier(f);
  }
  // Whether xmllint finds the file well-formed (a fragment inside a root).
  void bienForme(const std::string& contenu, bool fragment = false) {
    // Without xmllint this returns quietly, so the callers need string checks of their own.
    if (!xmllintPresent()) return;
    // A fragment has several <s> elements at its top level, while an XML document must have a
    // single root, hence the wrapper.
    test::ecrireFichier("check.xml", fragment ? "<root>" + contenu + "</root>" : contenu);
    std::string err;
    EXPECT_EQ(commande("xmllint --noout --nonet check.xml", &err), 0) << err << contenu;
    // A zero status is not enough: a mere warning on the error stream also fails the check.
    EXPECT_EQ(err, "");
  }
};

TEST_F(SegmentsTest, EachFormatOfASmallDocument) {
  chat();
  // Token ids are taken from the store instead of being written out, so the expected text does not
  // depend on how they are generated. The text must exist before they are asked for.
  const std::string t1 = idToken(1, 1, "Le"), t2 = idToken(1, 1, "chat"), t3 = idToken(1, 1, ".");
  // This format gives each token an element of its own but writes no header or root, which is why
  // it is parsed as a fragment.
  const std::string cesana2 = exporte("cesana2");
  EXPECT_TRUE(cesana2.starts_with("\t<s id=\"s1\">\r\n\t\t<tok id=\"" + t1 + "\">Le</tok>\r\n\t\t<tok id=\"" +
                                  t2 + "\">chat</tok>\r\n\t\t<tok id=\"" + t3 + "\">.</tok>\r\n\t</s>\r\n\t<s id=\"s2\">"))
      << cesana2;
  bienForme(cesana2, true);

  // Tokens are written as bare text, each followed by a space, so a space and a tab stand before
  // "</s>". The whole file is compared, which fixes the header, the footer and every line end.
  const std::string cesana = exporte("cesana");
  EXPECT_EQ(cesana,
            "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n\r\n"
            "<!DOCTYPE cesAna PUBLIC \"-//CES//DTD cesAna//EN\" \"cesAna.dtd\">\r\n"
            "<cesAna version=\"1.5\" type=\"SENT TOK\">\r\n<chunklist>\r\n<chunk>\r\n"
            "\t<s id=\"s1\">\r\nLe chat . \t</s>\r\n"
            "\t<s id=\"s2\">\r\nUn chien . \t</s>\r\n"
            "</chunk>\r\n</chunklist>\r\n</cesAna>\r\n");
  bienForme(cesana);

  const std::string txs = exporte("txs");
  EXPECT_TRUE(txs.starts_with("<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<txs>\r\n<chunklist>\r\n<chunk>\r\n"
                              "\t<s id=\"s1\">\r\n"))
      << txs;
  // The pairs of the token become attributes, and its "orth" value is repeated as the content of
  // the element.
  EXPECT_NE(txs.find("\t\t<tok orth=\"chat\" id=\"" + t2 + "\" esp=\" \">chat</tok>\r\n"), std::string::npos) << txs;
  EXPECT_TRUE(txs.ends_with("\t</s>\r\n</chunk>\r\n</chunklist>\r\n</txs>\r\n")) << txs;
  bienForme(txs);

  // Unlike cesana, txt puts a line end between the last token and the closing tag, and it writes
  // no header.
  EXPECT_TRUE(exporte("txt").starts_with("\t<s id=\"s1\">\r\nLe chat . \r\n\t</s>\r\n\t<s id=\"s2\">\r\n"));
  // A format that is not recognised is not refused: it falls back to the sentence layout of cesana
  // without header or footer.
  EXPECT_TRUE(exporte("other").starts_with("\t<s id=\"s1\">\r\nLe chat . \t</s>\r\n\t<s id=\"s2\">\r\n"));
  EXPECT_NE(ecran.find("cesana\n"), std::string::npos);
}

TEST_F(SegmentsTest, ValuesAreEscapedAndMarkupTokensLeftOut) {
  texte(1, test::kTexteEn, ".en");
  {
    store::Store& s = segments(1);
    // This is a local copy of the record; the edits below reach the store with the replace at the
    // end.
    cellsegment a = s.read<cellsegment>(refSegment(1, 1));
    a.id = "a&\"b";
    // This token has no "orth" pair, which makes it markup: its position between two words must
    // leave no gap or extra space in the output.
    a.tokens.insert(a.tokens.begin() + 1, Token{{"tag", "<b>"}, {"esp", ""}});
    a.tokens.push_back(Token{{"orth", "a<&b"}, {"id", "q"}});
    // One token gathers the attribute cases: a quote in the id, a line feed and a tab in a value,
    // a name that is not exported ("aaa") and a repeated "esp", of which the first is kept.
    a.tokens.push_back(Token{{"orth", "x"}, {"id", "i\"d"}, {"esp", "\n\t"}, {"aaa", "1"}, {"esp", "2"}});
    s.replace(refSegment(1, 1), a);
  }
  for (const char* codage : {"UTF-8", "ISO-Latin-1"}) {
    SCOPED_TRACE(codage);
    const std::string ces = exporte("cesana", codage);
    EXPECT_NE(ces.find("\t<s id=\"a&amp;&quot;b\">\r\n"), std::string::npos) << ces;
    EXPECT_NE(ces.find("rock . a&lt;&amp;b x \t</s>"), std::string::npos) << ces;
    bienForme(ces);
    const std::string txs = exporte("txs", codage);
    // The line feed and tab come out as character references because an XML parser turns literal
    // ones inside an attribute into spaces.
    EXPECT_NE(txs.find("<tok orth=\"x\" id=\"i&quot;d\" esp=\"&#10;&#9;\">x</tok>"), std::string::npos) << txs;
    EXPECT_EQ(txs.find("tag="), std::string::npos) << txs;
    bienForme(txs);
    const std::string fragment = exporte("cesana2", codage);
    EXPECT_NE(fragment.find("<tok id=\"q\">a&lt;&amp;b</tok>"), std::string::npos);
    // A fragment has no declaration of its encoding to be parsed under.
    if (std::string(codage) == "UTF-8") bienForme(fragment, true);
    // Plain text keeps its characters as they are.
    EXPECT_NE(exporte("txt", codage).find("\t<s id=\"a&\"b\">\r\nThe lighthouse stands on a rock . a<&b x \r\n"), std::string::npos);
  }
  // The argument says ISO-Latin-1, but the declaration must use the registered name iso-8859-1 for
  // a parser to decode the file. The accented letter is then the single byte E9, where UTF-8 would
  // need two.
  const std::string latin = exporte("cesana", "ISO-Latin-1");
  EXPECT_TRUE(latin.starts_with("<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>"));
  EXPECT_NE(latin.find("L\xE9once"), std::string::npos);
}

TEST_F(SegmentsTest, SentinelsNeverAppear) {
  bitexte();
  for (const char* format : {"cesana", "txs", "cesana2", "txt"}) {
    // Segments 0 and 6 are the sentinels around the five real ones. The check that "s5" is present
    // guards against dropping the last sentence together with the end sentinel.
    const std::string s = exporte(format);
    EXPECT_TRUE(finsCRLF(s));
    EXPECT_EQ(s.find("\"s0\""), std::string::npos) << format;
    EXPECT_EQ(s.find("Fin de fichier"), std::string::npos) << format;
    EXPECT_EQ(s.find("\"s6\""), std::string::npos) << format;
    EXPECT_NE(s.find("\"s5\""), std::string::npos) << format;
  }
}

TEST_F(SegmentsTest, OneFilePerDocument) {
  bitexte();
  fs::create_directories("out");
  store::Index& index = *textes[0].treesegnum;
  // The range of "b" runs to 9 though the text ends at 5: the export stops at the text's end and
  // does not write sentinel 6. File names are the folder, the document name, a dot and the format.
  ASSERT_TRUE(exporterDbSegmentMultiple(g, "dbsegment1", index, "out/", "txs", "UTF-8",
                                        {{"a", 1, 3}, {"b", 4, 9}}));
  const std::string a = lireFichier("out/a.txs"), b = lireFichier("out/b.txs");
  for (const char* id : {"s1", "s2", "s3"}) EXPECT_NE(a.find(std::string("<s id=\"") + id), std::string::npos);
  EXPECT_EQ(a.find("<s id=\"s4"), std::string::npos);
  EXPECT_NE(b.find("<s id=\"s4"), std::string::npos);
  EXPECT_NE(b.find("<s id=\"s5"), std::string::npos);
  EXPECT_EQ(b.find("Fin de fichier"), std::string::npos);
  bienForme(a);
  bienForme(b);
  // A range that starts past the text: the header and the footer only.
  ASSERT_TRUE(exporterdbsegmentmultiple2(g, "dbsegment1", index, "out/", "txs", "UTF-8", "c", 40, 50));
  EXPECT_EQ(lireFichier("out/c.txs"),
            "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<txs>\r\n<chunklist>\r\n<chunk>\r\n"
            "</chunk>\r\n</chunklist>\r\n</txs>\r\n");
}

TEST_F(SegmentsTest, WhatCannotBeWrittenFails) {
  chat();
  // The encoding is checked before the file is created, so nothing is left on disk. The next case
  // fails because chat() makes text 1 alone and there is no second segment store.
  EXPECT_FALSE(exporterDbSegment(g, "dbsegment1", "u.cesana", "cesana", "UTF-16"));
  EXPECT_FALSE(fs::exists("u.cesana"));
  EXPECT_FALSE(exporterDbSegment(g, "dbsegment2", "v.cesana", "cesana", "UTF-8"));
  EXPECT_FALSE(fs::exists("v.cesana"));
  // The folder does not exist, so opening the file itself fails, and that failure is reported in
  // the journal.
  EXPECT_FALSE(exporterDbSegment(g, "dbsegment1", "absent/w.txs", "txs", "UTF-8"));
  EXPECT_NE(journal().find("Impossible de creer le fichier absent/w.txs"), std::string::npos);
}

TEST(TokenXmlAttr, PairsAsAttributes) {
  Token t{{"orth", "chat"}, {"id", "t2"}, {"esp", " "}};
  EXPECT_EQ(token_xmlattr(t), "orth=\"chat\" id=\"t2\" esp=\" \"");
  // Unknown names such as "aaa" and "1bad" are dropped, and a repeated name keeps its first value:
  // "a<b" is written and "again" is not. The order of the token is kept.
  Token u{{"aaa", "x"}, {"orth", "a<b"}, {"1bad", "y"}, {"orth", "again"}, {"base", "b"}};
  EXPECT_EQ(token_xmlattr(u), "orth=\"a&lt;b\" base=\"b\"");
  Token v{{"orth", "a"}};
  // An item with a name but no value ends the attributes: the "id" appended after it is not
  // written either.
  v.appendItem({"odd"});
  v.append("id", "t1");
  EXPECT_EQ(token_xmlattr(v), "orth=\"a\"");
  // The lookup returns the first value as stored, without escaping, and its match is
  // case-sensitive.
  EXPECT_EQ(chercherelement("orth", u), "a<b");
  EXPECT_EQ(chercherelement("ORTH", u), std::nullopt);
}

}  // namespace
}  // namespace brivel
