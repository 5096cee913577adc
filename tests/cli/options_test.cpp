#include "driver/options.h"

#include <gtest/gtest.h>

#include <fstream>

#include "support/scratch.h"

namespace brivel {
namespace {

using Tokens = std::vector<std::string>;

TEST(Fronttok, Table) {
  struct Case {
    const char* in;
    const char* token;
    const char* rest;
  } cases[] = {
      {"", "", ""},
      {"a", "a", ""},
      {"a b", "a", "b"},
      {"  a b", "a", "b"},
      {"a  b", "a", " b"},    // only the blank ending the token is consumed
      {"a ", "a", ""},
      {"   ", "", ""},
      {"a\tb c", "a\tb", "c"},  // tabs and quotes are ordinary characters
      {"\"x y\" z", "\"x", "y\" z"},
  };
  for (const auto& c : cases) EXPECT_EQ(fronttok(c.in), (FrontTok{c.token, c.rest})) << '[' << c.in << ']';
}

TEST(Listeparam, Table) {
  struct Case {
    const char* in;
    Tokens out;
  } cases[] = {
      {"", {}},
      {"a", {"a"}},
      {"a b", {"a", "b"}},
      {"a  b", {"a", "b"}},       // a run of blanks separates like one
      {"  a   b  c", {"a", "b", "c"}},
      {"a ", {"a"}},              // one final blank adds nothing
      {"a  ", {"a", ""}},         // two or more add one empty token
      {"a     ", {"a", ""}},
      {" ", {""}},
  };
  for (const auto& c : cases) EXPECT_EQ(listeparam(c.in), c.out) << '[' << c.in << ']';
}

TEST(Lireparam, Table) {
  struct Case {
    const char* name;
    Tokens list;
    const char* want;
  } cases[] = {
      {"-verbose", {}, "no"},
      {"-verbose", {"-verbose"}, "no"},                       // last token: no value
      {"-verbose", {"-format1", "txt", "-verbose"}, "no"},
      {"-verbose", {"-verbose", "yes"}, "yes"},
      {"-verbose", {"-verbose", "YES"}, "YES"},               // taken as it stands
      {"-format1", {"-format1", "-format2", "txt"}, "-format2"},  // a value that looks like an option
      {"-format2", {"-format1", "-format2", "txt"}, "txt"},
      {"-format1", {"-format1", "a", "-format1", "b"}, "a"},  // first occurrence wins
      {"-format1", {"-format1", "", "-format1", "b"}, ""},    // an empty value is a value
      {"-format1", {"-Format1", "x"}, "no"},                  // case counts
      {"-format1", {"junk", "-format1"}, "no"},
      {"-format1", {"-format1x", "y"}, "no"},
  };
  for (const auto& c : cases) EXPECT_EQ(lireparam("no", c.name, c.list), c.want) << c.name;
}

TEST(Filenameprefixesuffixe, Table) {
  struct Case {
    const char* file;
    const char* num;
    bool ok;
    PartiesNom want;
  } cases[] = {
      {"bovary.en.txt", "1", true, {"bovary", "en", "txt", false}},
      {"corpus\\bovary.en.txt", "1", true, {"corpus\\bovary", "en", "txt", false}},
      {"corpus/bovary.en.txt", "2", true, {"corpus/bovary", "en", "txt", false}},
      {".\\bovary.en.txt", "1", true, {".\\bovary", "en", "txt", false}},
      {"./bovary.en.txt", "1", true, {"./bovary", "en", "txt", false}},
      {"../books/a.b.fr.html", "1", true, {"../books/a.b", "fr", "html", false}},
      {"bovary.txt", "1", true, {"bovary", "1", "txt", true}},
      {"bovary.txt", "2", true, {"bovary", "2", "txt", true}},
      {"C:\\my.dir\\bovary.txt", "1", true, {"C:\\my.dir\\bovary", "1", "txt", true}},  // dotted folder
      {"/my.dir/bovary.txt", "2", true, {"/my.dir/bovary", "2", "txt", true}},
      {"a.en.", "1", true, {"a", "en", "", false}},
      {"x..en.txt", "1", true, {"x..en", "1", "txt", true}},  // a dot after a dot starts no extension
      {"", "1", false, {}},
      {"bovary", "1", false, {}},
      {"my.dir/bovary", "1", false, {}},
      {"my.dir\\bovary", "1", false, {}},
      {"a..txt", "1", false, {}},
  };
  for (const auto& c : cases) {
    auto got = filenameprefixesuffixe(c.file, c.num);
    ASSERT_EQ(got.has_value(), c.ok) << c.file;
    if (c.ok) {
      EXPECT_EQ(*got, c.want) << c.file;
    }
  }
}

TEST(Normalizecodage, Table) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"utf8", "UTF-8"},          {"UTF-8", "UTF-8"},         {"Utf-8", "UTF-8"},
      {"utf16", "UTF-16"},        {"UTF-16", "UTF-16"},       {"iso-latin-1", "ISO-Latin-1"},
      {"ISO-8859-1", "ISO-Latin-1"}, {"iso-8859-1", "ISO-Latin-1"}, {"latin1", "UTF-8"},
      {"", "UTF-8"},              {"utf-16le", "UTF-8"},      {" utf8", "UTF-8"},
  };
  for (const auto& c : cases) EXPECT_EQ(normalizecodage(c.in), c.out) << c.in;
}

// The reading of a whole command line, in a scratch folder holding the files
// it names.
class CommandLine : public ::testing::Test {
 protected:
  void SetUp() override {
    touch("a.en.txt");
    touch("a.fr.txt");
    std::filesystem::create_directories("bd/param");
    touch("bd/param/param.default.dat");
    session.append("RepertoireBrivel", "bd/");
    writer.captureInto(&screen);
  }
  static void touch(const std::string& f) { std::ofstream(f) << "x\n"; }
  std::optional<Reglages> read(Tokens t) { return lireLigneCommande(t, session, writer); }

  test::ScratchDir dir;
  Session session;
  std::string screen;
  platform::TextWriter writer;
};

TEST_F(CommandLine, DefaultsOfEveryOption) {
  auto r = read({"a.en.txt", "a.fr.txt"});
  ASSERT_TRUE(r) << screen;
  EXPECT_EQ(screen,
            "Fichier de parametre bd/param/param.en.fr.dat non trouve. Utilisation des parametres par defaut.\n"
            "Verification\n");
  EXPECT_EQ(r->paramFile, "bd/param/param.default.dat");
  EXPECT_EQ(r->brivelDir, "bd/");
  EXPECT_EQ(r->verbose, "no");
  EXPECT_EQ(r->format1, "txt");
  EXPECT_EQ(r->format2, "txt");
  EXPECT_EQ(r->encoding1, "UTF-8");
  EXPECT_EQ(r->encoding2, "UTF-8");
  EXPECT_EQ(r->anchorPointsFile, "");
  EXPECT_EQ(r->anchorPointsFormat, "");
  EXPECT_EQ(r->prealTag, "");
  EXPECT_EQ(r->containerTag, "");
  EXPECT_EQ(r->idAttr, "");
  EXPECT_EQ(r->segmentationTag, "s");
  EXPECT_EQ(r->tokenizationTag, "w");
  EXPECT_EQ(r->internalSegmentation, "0");
  EXPECT_EQ(r->exportFormat, "cesalign");
  EXPECT_EQ(r->exportFile, "a.en-fr.cesalign");
  EXPECT_EQ(r->exportEncoding, "UTF-8");
  EXPECT_EQ(r->saveDat, "no");
  EXPECT_EQ(r->listeXml, (Tokens{"", "s", "", "0", "w"}));
  EXPECT_EQ(session.all("RepertoireBrivel"), Tokens{"bd/"});

  std::string echo;
  platform::TextWriter w;
  w.captureInto(&echo);
  ecrireReglages(*r, w);
  EXPECT_EQ(echo,
            "File1 : a.en.txt\n"
            "File2 : a.fr.txt\n"
            "Format1 : txt\n"
            "Fotmat2 : txt\n"
            "Encoding1 : UTF-8\n"
            "Encoding2 : UTF-8\n"
            "XML : container : <> segmentation <s> int. segmentation <0> id attr.: '' tokenisation <w>\n"
            "Anchor points <>    anchor file :     anchor file format : \n"
            "Output FILE : a.en-fr.cesalign   format : cesalign   encoding : UTF-8\n");
}

TEST_F(CommandLine, EveryOptionGiven) {
  touch("anchors.dat");
  touch("p.dat");
  std::filesystem::create_directories("other/param");
  touch("other/param/param.en.fr.dat");
  auto r = read({"a.en.txt", "a.fr.txt", "-brivel_dir", "other", "-paramfile", "p.dat", "-verbose", "yes",
                 "-format1", "ces", "-format2", "html", "-encoding1", "iso-8859-1", "-encoding2", "utf16",
                 "-anchor_points_file", "anchors.dat", "-anchor_points_format", "dat", "-preal_tag", "p",
                 "-container_tag", "body", "-id_attr", "n", "-segmentation_tag", "seg", "-tokenization_tag", "t",
                 "-internal_segmentation", "1", "-export_format", "tmx", "-export_file", "out.tmx",
                 "-export_encoding", "iso-latin-1", "-save_dat", "yes", "-unknown", "z"});
  ASSERT_TRUE(r) << screen;
  EXPECT_EQ(screen, "Verification\n");  // param.en.fr.dat exists under -brivel_dir
  // A folder typed without its final separator gets one.
  EXPECT_EQ(r->brivelDir, "other/");
  EXPECT_EQ(session.all("RepertoireBrivel"), Tokens{"other/"});
  EXPECT_EQ(r->paramFile, "p.dat");
  EXPECT_EQ(r->verbose, "yes");
  EXPECT_EQ(r->format1, "ces");
  EXPECT_EQ(r->format2, "html");
  EXPECT_EQ(r->encoding1, "ISO-Latin-1");
  EXPECT_EQ(r->encoding2, "UTF-16");
  EXPECT_EQ(r->listeXml, (Tokens{"body", "seg", "n", "1", "t"}));
  EXPECT_EQ(r->exportFile, "out.tmx");
  EXPECT_EQ(r->exportEncoding, "ISO-Latin-1");
  EXPECT_EQ(r->saveDat, "yes");

  std::string echo;
  platform::TextWriter w;
  w.captureInto(&echo);
  ecrireReglages(*r, w);
  EXPECT_NE(echo.find("XML : container : <body> segmentation <seg> int. segmentation <1> id attr.: 'n' "
                      "tokenisation <t>\n"),
            std::string::npos);
  EXPECT_NE(echo.find("Anchor points <p>    anchor file : anchors.dat    anchor file format : dat\n"),
            std::string::npos);
  EXPECT_NE(echo.find("Output FILE : out.tmx   format : tmx   encoding : ISO-Latin-1\n"), std::string::npos);
}

TEST_F(CommandLine, NoLanguagePartWarnsAndNumbersTheExport) {
  touch("bovary.txt");
  auto r = read({"bovary.txt", "a.fr.txt", "-paramfile", "bd/param/param.default.dat"});
  ASSERT_TRUE(r) << screen;
  EXPECT_EQ(screen.substr(0, screen.find('\n') + 1),
            "bovary.txt -> File names should be NAME.LANG.EXT (eg. bovary.en.txt & bovary.fr.txt)\n");
  EXPECT_NE(screen.find("param.1.fr.dat non trouve"), std::string::npos);
  EXPECT_EQ(r->exportFile, "bovary.1-fr.cesalign");
}

TEST_F(CommandLine, SetUpFailures) {
  struct Case {
    Tokens tokens;
    std::string screen;
  } cases[] = {
      {{}, ""},                                // FILE1 "" has no extension
      {{"a.en.txt"}, ""},                      // nor has FILE2 ""
      {{"a.en.txt", "noext"}, ""},
      {{"a.en.txt", "a.en.txt"},
       "Fichier de parametre bd/param/param.en.en.dat non trouve. Utilisation des parametres par defaut.\n"
       "Verification\nAbandon : source et cible sont identiques\n"},
      {{"a.en.txt", "b.fr.txt"},
       "Fichier de parametre bd/param/param.en.fr.dat non trouve. Utilisation des parametres par defaut.\n"
       "Verification\nAbandon : b.fr.txt introuvable !\n\n"},
      {{"a.en.txt", "a.fr.txt", "-paramfile", "nope.dat"},
       "Fichier de parametre bd/param/param.en.fr.dat non trouve. Utilisation des parametres par defaut.\n"
       "Verification\nAbandon : nope.dat introuvable !\n\n"},
      {{"a.en.txt", "a.fr.txt", "-anchor_points_file", "nope.ces"},
       "Fichier de parametre bd/param/param.en.fr.dat non trouve. Utilisation des parametres par defaut.\n"
       "Verification\nAbandon : nope.ces introuvable !\n\n"},
      {{"a.en.txt", "a.fr.txt", "-export_encoding", "utf-16"},
       "Fichier de parametre bd/param/param.en.fr.dat non trouve. Utilisation des parametres par defaut.\n"
       "Abandon : codage d'export utf-16 non pris en charge (UTF-8 ou ISO-Latin-1)\n"},
      {{"a.en.txt", "a.fr.txt", "-export_file", "./a.fr.txt"},
       "Fichier de parametre bd/param/param.en.fr.dat non trouve. Utilisation des parametres par defaut.\n"
       "Verification\nAbandon : le fichier d'export ./a.fr.txt est un des fichiers d'entree\n"},
      {{"*.en.txt", "a.fr.txt", "-export_file", ".\\a.en.txt"},
       "Fichier de parametre bd/param/param.en.fr.dat non trouve. Utilisation des parametres par defaut.\n"
       "Verification\nAbandon : le fichier d'export .\\a.en.txt est un des fichiers d'entree\n"},
  };
  for (const auto& c : cases) {
    screen.clear();
    session.clear();
    session.append("RepertoireBrivel", "bd/");
    EXPECT_FALSE(read(c.tokens)) << screen;
    EXPECT_EQ(screen, c.screen);
  }
}

TEST_F(CommandLine, MissingProgramFolderFailsTheSetUp) {
  session.clear();
  EXPECT_FALSE(read({"a.en.txt", "a.fr.txt"}));
  EXPECT_EQ(screen, "");
}

TEST_F(CommandLine, PatternsAndDifferentSpellingsPassTheChecks) {
  // Two spellings of one file are different strings: the identity check is
  // on the strings only.
  EXPECT_TRUE(read({"a.en.txt", "./a.en.txt", "-paramfile", "bd/param/param.default.dat"})) << screen;
  screen.clear();
  EXPECT_TRUE(read({"*.en.txt", "*.fr.txt", "-paramfile", "bd/param/param.default.dat"})) << screen;
  screen.clear();
  EXPECT_FALSE(read({"*.de.txt", "*.fr.txt", "-paramfile", "bd/param/param.default.dat"}));
  // The default parameter file is looked for even when -paramfile is given.
  EXPECT_EQ(screen,
            "Fichier de parametre bd/param/param.de.fr.dat non trouve. Utilisation des parametres par defaut.\n"
            "Verification\nAbandon : *.de.txt introuvable !\n\n");
  // A folder is not a file.
  std::filesystem::create_directories("d.en.txt");
  screen.clear();
  EXPECT_FALSE(read({"d.en.txt", "a.fr.txt", "-paramfile", "bd/param/param.default.dat"}));
}

TEST(Usage, WordForWord) {
  std::string s;
  platform::TextWriter w;
  w.captureInto(&s);
  ecrireUsage(w);
  EXPECT_EQ(s,
            "USAGE : brivel FILE1 FILE2 [OPTIONS]\n"
            "Options : \n"
            "          -brivel_dir BRIVEL_DIR (eg. /usr/local/brivel)\n"
            "          -format1 FILE1_FORMAT (txt|ces|html|tmx|bitxt|dat|ttg|txs|xip|xml)\n"
            "          -format2 FILE2_FORMAT (txt|ces|html|tmx|bitxt|dat|ttg|txs|xip|xml)\n"
            "          -encoding1 FILE1_ENCODING (UTF-8|ISO-Latin-1|UTF-16)\n"
            "          -encoding2 FILE2_ENCODING (UTF-8|ISO-Latin-1|UTF-16)\n"
            "          -anchor_points_file ANCHOR_POINTS_FILE\n"
            "          -anchor_points_format ANCHOR_POINTS_FORMAT (dat|ces)\n"
            "          -preal_tag PREALIGNING_TAG (eg. p)\n"
            "          -container_tag (eg. body)\n"
            "          -id_attr IDENTIFIER_ATTRIBUTE (default=id)\n"
            "          -segmentation_tag SEGMENTATION_TAG (default=s)\n"
            "          -tokenization_tag (default=t)\n"
            "          -internal_segmentation\n"
            "          -export_file OUTPUT_FILENAME\n"
            "          -export_format OUTPUT_FORMAT (cesalign|html|tmx|full_tmx|txt|txt12|txt_corr)\n"
            "          -export_encoding OUTPUT_ENCODING\n"
            "          -save_dat (yes|no)\n"
            "          -verbose (yes|no)\n");
}

}  // namespace
}  // namespace brivel
