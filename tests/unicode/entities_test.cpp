#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "foundation/entitytable.h"
#include "support/scratch.h"

using namespace brivel;

namespace {

EntityTable smallTable() {
  EntityTable t;
  EXPECT_TRUE(t.addLine("&eacute;\t\xC3\xA9"));
  EXPECT_TRUE(t.addLine("&amp;\t&"));
  EXPECT_TRUE(t.addLine("&lt;\t<"));
  EXPECT_TRUE(t.addLine("&#233;\tE9"));  // a table entry for a decimal form
  EXPECT_TRUE(t.addLine("&thetasym;\t\xCF\x91"));
  EXPECT_TRUE(t.addLine("&mdash;\t\xE2\x80\x94"));
  EXPECT_TRUE(t.addLine("&mdash;\t--"));  // listed twice: the first holds
  EXPECT_TRUE(t.addLine("&empty;\t"));    // an empty text is a text
  return t;
}

}  // namespace

TEST(EntityTable, LinesThatDoNotSplitInTwoAreSkipped) {
  EntityTable t;
  EXPECT_FALSE(t.addLine(""));
  EXPECT_FALSE(t.addLine("&eacute; \xC3\xA9"));
  EXPECT_FALSE(t.addLine("&eacute;\t\xC3\xA9\tmore"));
  EXPECT_TRUE(t.empty());
  EXPECT_TRUE(t.addLine("&eacute;\t\xC3\xA9"));
  EXPECT_EQ(t.size(), 1u);
  ASSERT_NE(t.find("&eacute;"), nullptr);
  EXPECT_EQ(*t.find("&eacute;"), "\xC3\xA9");
  EXPECT_EQ(t.find("&Eacute;"), nullptr);  // names are case-sensitive
}

TEST(Entities, Decoding) {
  const EntityTable table = smallTable();
  struct Case {
    std::string in, withTable, withoutTable;
  };
  const std::vector<Case> cases = {
      {"", "", ""},
      {"no entity here", "no entity here", "no entity here"},
      {"AT&T has no semicolon", "AT&T has no semicolon", "AT&T has no semicolon"},
      {"caf&eacute;", "caf\xC3\xA9", "caf&eacute;"},
      {"caf&#233;", "cafE9", "caf\xC3\xA9"},  // the table wins over the decimal form
      {"&#65;&#x41;", "A&#x41;", "A&#x41;"},  // hexadecimal stays as written
      {"&#8364;", "\xE2\x82\xAC", "\xE2\x82\xAC"},
      {"&#128512;", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},  // above 65535
      {"&#1114111;", "\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF"},  // U+10FFFF
      {"&#1114112;", "&#1114112;", "&#1114112;"},              // past the last code point
      {"&#65601;", "\xF0\x90\x81\x81", "\xF0\x90\x81\x81"},  // 65536 + 65: not taken modulo 65536
      {"&#55296;", "&#55296;", "&#55296;"},                    // a surrogate
      {"&#-5;", "&#-5;", "&#-5;"},
      {"&#;", "&#;", "&#;"},
      {"&#12a;", "&#12a;", "&#12a;"},
      {"&#99999999999999999999;", "&#99999999999999999999;", "&#99999999999999999999;"},
      {"a&#0;b", "ab", "ab"},
      {"&lt;&amp;", "<&", "&lt;&amp;"},          // two in a row
      {"&amp;lt;", "&lt;", "&amp;lt;"},           // a replacement is not scanned again
      {"x &thetasym; y", "x \xCF\x91 y", "x &thetasym; y"},
      {"&mdash;", "\xE2\x80\x94", "&mdash;"},
      {"[&empty;]", "[]", "[&empty;]"},
      {"&unknown; &eacute;", "&unknown; \xC3\xA9", "&unknown; &eacute;"},
      // A lone ampersand and a semicolon a few words later: kept as written.
      {"Tom & Jerry; caf&eacute;", "Tom & Jerry; caf\xC3\xA9", "Tom & Jerry; caf&eacute;"},
      // A lone ampersand before a real entity does not swallow it.
      {"Tom & Jerry caf&eacute;", "Tom & Jerry caf\xC3\xA9", "Tom & Jerry caf&eacute;"},
      {"&&amp;", "&&", "&&amp;"},
      {"trailing &", "trailing &", "trailing &"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(entities2utf8(&table, c.in), c.withTable);
    EXPECT_EQ(entities2utf8(nullptr, c.in), c.withoutTable);
  }
  EXPECT_EQ(entity2utf8(nullptr, "&#233;"), "\xC3\xA9");
  EXPECT_EQ(entity2utf8(&table, "&eacute;"), "\xC3\xA9");
  EXPECT_EQ(entity2utf8(&table, "&nbsp;"), "&nbsp;");
}

TEST(EntityTable, ShippedFileLoadsWhole) {
  std::ifstream in(test::sourceDir() / "param" / "entities2utf8.txt", std::ios::binary);
  ASSERT_TRUE(in);
  EntityTable t;
  std::size_t lines = 0;
  std::string line;
  while (std::getline(in, line)) {
    ++lines;
    EXPECT_TRUE(t.addLine(line)) << "skipped line " << lines << ": " << line;
  }
  EXPECT_EQ(t.size(), lines);  // no entity listed twice
  EXPECT_GE(lines, 251u);
  // A decoded no-break space would glue two words into one form.
  EXPECT_EQ(t.find("&nbsp;"), nullptr);
  const std::vector<std::pair<std::string, std::string>> samples = {
      {"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"},
      {"&eacute;", "\xC3\xA9"}, {"&Eacute;", "\xC3\x89"}, {"&euro;", "\xE2\x82\xAC"},
      {"&oelig;", "\xC5\x93"}, {"&rsquo;", "\xE2\x80\x99"}, {"&laquo;", "\xC2\xAB"},
      {"&thetasym;", "\xCF\x91"}, {"&yuml;", "\xC3\xBF"}, {"&Yuml;", "\xC5\xB8"},
  };
  for (const auto& [entity, text] : samples) {
    const std::string* got = t.find(entity);
    ASSERT_NE(got, nullptr) << entity;
    EXPECT_EQ(*got, text) << entity;
  }
  EXPECT_EQ(entities2utf8(&t, "l&rsquo;&eacute;t&eacute; &amp; l&#8217;hiver&nbsp;!"),
            "l\xE2\x80\x99\xC3\xA9t\xC3\xA9 & l\xE2\x80\x99hiver&nbsp;!");
}
