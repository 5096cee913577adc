/*
 * Checks how a table of SGML entities is loaded from a text file, used to decode text and dropped
 * again. One state object, g, holds the table in treedbentities, so the steps of a test build on
 * one another: a load sets it, entities2utf8 consults it and closeDbEntities clears it. Decimal
 * references decode with or without a table, while named ones need it.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "foundation/entities.h"
#include "foundation/log.h"
#include "support/log.h"
#include "support/scratch.h"

using namespace brivel;

namespace {

void writeFile(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

struct EntityLoading : ::testing::Test {
  test::ScratchDir dir;
  EtatFondation g;
  std::string screen;
  void SetUp() override {
    g.io.captureScreen(&screen);
    openLog(g);
  }
};

}  // namespace

TEST_F(EntityLoading, MissingTableLogsItsOneLineAndDecimalsStillWork) {
  EXPECT_EQ(readFileEntities(g, "no-such-table.txt"), 0u);
  EXPECT_FALSE(g.treedbentities);
  EXPECT_EQ(test::logText(),
            "Impossible d'ouvrir la table de conversion des entites SGML vers UTF8\n");
  EXPECT_EQ(entities2utf8(g, "&#233;t&eacute;"), "\xC3\xA9t&eacute;");
  // A folder is no table either.
  std::filesystem::create_directory("param");
  EXPECT_EQ(readFileEntities(g, "param"), 0u);
  EXPECT_FALSE(g.treedbentities);
  closeDbEntities(g);  // nothing loaded: nothing to do
  EXPECT_FALSE(g.treedbentities);
}

TEST_F(EntityLoading, LoadDecodeClose) {
  writeFile("table.txt",
            "&eacute;\t\xC3\xA9\r\n"   // a table saved with CR LF line ends
            "no tab here\n"
            "&a;\tb\tc\n"
            "\n"
            "&#233;\tE\n"
            "&amp;\t&");               // no final line end
  // The result counts the lines refused, not those kept: the one without a tab, the one with two
  // tabs and the empty one. A load that refuses nothing returns 0, as does a missing file, so
  // treedbentities tells the two apart.
  EXPECT_EQ(readFileEntities(g, "table.txt"), 3u);
  ASSERT_TRUE(g.treedbentities);
  EXPECT_EQ(g.treedbentities->size(), 3u);
  // The table wins over decimal decoding (&#233; gives E here), and the output is not decoded
  // again: &amp;eacute; stops at &eacute;.
  EXPECT_EQ(entities2utf8(g, "&eacute;&#233;&amp;eacute;"), "\xC3\xA9" "E&eacute;");
  EXPECT_EQ(test::logText(), "");

  // A second load replaces the first table.
  writeFile("other.txt", "&x;\tX\n");
  EXPECT_EQ(readFileEntities(g, "other.txt"), 0u);
  EXPECT_EQ(entities2utf8(g, "&x;&eacute;"), "X&eacute;");

  closeDbEntities(g);
  EXPECT_FALSE(g.treedbentities);
  EXPECT_EQ(entities2utf8(g, "&x;&#233;"), "&x;\xC3\xA9");
}

TEST_F(EntityLoading, ShippedTableUnderTheProgramFolder) {
  g.session.append("RepertoireBrivel", test::binaryDir().string() + "/");
  const std::string path = entityTablePath(g);
  EXPECT_EQ(path, test::binaryDir().string() + "/param/entities2utf8.txt");
  EXPECT_EQ(readFileEntities(g, path), 0u);
  ASSERT_TRUE(g.treedbentities);
  EXPECT_GE(g.treedbentities->size(), 251u);
  EXPECT_EQ(test::logText(), "");
  EXPECT_EQ(entities2utf8(g, "&Eacute;mile&nbsp;Zola &ndash; &#171;&laquo;"),
            "\xC3\x89mile&nbsp;Zola \xE2\x80\x93 \xC2\xAB\xC2\xAB");
}
