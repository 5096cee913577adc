/*
 * Checks how the command line becomes the settings of a run, from single tokens up to the whole
 * reading. The first tests are tables over functions that need no files: splitting a line, finding
 * an option's value, taking a file name apart, naming encodings, refusing a bad line and spotting
 * a call for help. The fixture tests then run the complete reading in a scratch folder, because it
 * looks for the files it is given, and compare the settings, the session, the screen and the error
 * text. Messages are mostly compared word for word, so a change of wording in the driver has to be
 * made here too.
 */
#include "driver/options.h"

#include <gtest/gtest.h>

#include <fstream>

#include "support/scratch.h"

namespace brivel {
namespace {

using Tokens = std::vector<std::string>;

// Leading blanks are skipped, the token runs to the next blank, and that one blank is dropped;
// what follows is returned untouched. So "a  b" leaves " b", with its blank, and a caller that
// loops has to cope with a rest that is nothing but blanks.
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
  // The brackets make leading and trailing blanks visible in a failure message.
  for (const auto& c : cases) EXPECT_EQ(fronttok(c.in), (FrontTok{c.token, c.rest})) << '[' << c.in << ']';
}

// The results are those of taking front tokens until the rest is empty. "a " leaves nothing and
// stops after one token; "a  " leaves " ", which is not empty and yields one more token, the empty
// string. That is also why " " alone gives one empty token while "" gives none.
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

// The first argument of lireparam is the default, "no" here, returned when the name is absent or
// is the last token. The search compares whole tokens and knows nothing of places: in -format1
// -format2 txt, the value of -format1 is "-format2", and -format2 is still found, with the value
// txt. Refusing such a line is left to refusLigneCommande.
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

// The parts are the prefix, the language, the extension and a flag saying that the language was
// missing. In that case the number passed in takes its place: bovary.txt with "2" gives bovary, 2,
// txt, true. Dots in folder names don't count, with either kind of separator, so my.dir/bovary has
// no extension and is refused. An empty extension after a final dot is accepted, as in a.en.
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
    // Must stay an ASSERT: it leaves the test before *got is read on an empty optional.
    ASSERT_EQ(got.has_value(), c.ok) << c.file;
    if (c.ok) {
      EXPECT_EQ(*got, c.want) << c.file;
    }
  }
}

// Spellings are matched in any case and come out as one of three names, UTF-8, UTF-16 or
// ISO-Latin-1, which the rest of the program can compare directly. The match is on the whole
// string: a leading blank is enough for a refusal. utf-16le is taken as UTF-16, but utf-16be is
// refused.
TEST(Normalizecodage, Table) {
  struct Case {
    const char* in;
    const char* out;  // nullptr: refused
  } cases[] = {
      {"utf8", "UTF-8"},           {"UTF-8", "UTF-8"},           {"Utf-8", "UTF-8"},
      {"utf16", "UTF-16"},         {"UTF-16", "UTF-16"},         {"utf-16le", "UTF-16"},
      {"UTF16LE", "UTF-16"},       {"iso-latin-1", "ISO-Latin-1"}, {"ISO-8859-1", "ISO-Latin-1"},
      {"iso8859-1", "ISO-Latin-1"}, {"ISO_8859-1", "ISO-Latin-1"}, {"latin1", "ISO-Latin-1"},
      {"Latin-1", "ISO-Latin-1"},  {"l1", "ISO-Latin-1"},
      // Never read or written as something else: other names are refused.
      {"", nullptr},               {" utf8", nullptr},           {"KOI8", nullptr},
      {"koi8-r", nullptr},         {"cp1252", nullptr},          {"windows-1252", nullptr},
      {"utf-16be", nullptr},       {"ascii", nullptr},           {"iso-8859-15", nullptr},
  };
  for (const auto& c : cases) {
    std::optional<std::string> got = normalizecodage(c.in);
    if (c.out) {
      // Comparing with an optional checks in one step that there is a result and that it is the
      // right one.
      EXPECT_EQ(got, std::optional<std::string>(c.out)) << c.in;
    } else {
      EXPECT_FALSE(got) << c.in << " gave " << got.value_or("");
    }
  }
}

// The arguments are refused, or not, before anything is opened: the line says
// what is wrong and, for a known option in another form, the right form.
TEST(RefusLigneCommande, Table) {
  // After the two files, names and values alternate, and the token after a name is its value
  // whatever it looks like. So -internal_segmentation -1 and -export_file "-odd name-" are
  // accepted, and in -format1 -format2 txt the complaint is about the value -format2. A known name
  // with two dashes or an equals sign gets the right form in the message, with the value filled in
  // if one was given; an unknown one just gets the pointer to -h.
  struct Case {
    // Some rows test options against each other. An anchor file needs its format, and -lexicon yes
    // needs -learn yes or -learn_corpus. A lexicon pattern needs -lexicon yes, must compile and
    // must hold its words inside token tests: <a>{999} fails the second rule, <a>x the third. With
    // a .tmx as FILE1 the second argument is a language pair, en-fr, and the options that prepare
    // or count an alignment are refused. tmx is a valid -format1 but not a valid -format2.
    Tokens tokens;
    // The full text of the refusal. The lists of accepted values are part of it, so adding a
    // format or an encoding changes several rows.
    const char* refus;  // nullptr: accepted
  } cases[] = {
      {{}, nullptr},  // no files: the reading of the command line fails later, with the usage
      {{"a.en.txt", "a.fr.txt"}, nullptr},
      {{"a.en.txt", "a.fr.txt", "-verbose", "yes", "-save_dat", "no", "-export_format", "tmx", "-encoding1",
        "latin1", "-encoding2", "utf16", "-export_encoding", "iso-8859-1", "-internal_segmentation", "-1",
        "-anchor_points_file", "x.ces", "-anchor_points_format", "ces", "-export_file", "-odd name-"},
       nullptr},
      {{"a.en.TXT", "a.fr.txt", "-format1", "txt"}, nullptr},  // the option names the format
      {{"a.en.txt", "a.fr.txt", "-bogus", "yes"}, "unknown option -bogus (brivel -h lists the options)"},
      {{"a.en.txt", "a.fr.txt", "--export_format", "tmx"},
       "unknown option --export_format: write -export_format VALUE (one dash, the value as the next argument)"},
      {{"a.en.txt", "a.fr.txt", "-export_format=tmx"},
       "unknown option -export_format=tmx: write -export_format tmx (one dash, the value as the next argument)"},
      {{"a.en.txt", "a.fr.txt", "--verbose=yes"},
       "unknown option --verbose=yes: write -verbose yes (one dash, the value as the next argument)"},
      {{"a.en.txt", "a.fr.txt", "--bogus"}, "unknown option --bogus (brivel -h lists the options)"},
      {{"a.en.txt", "a.fr.txt", "-Verbose", "yes"}, "unknown option -Verbose (brivel -h lists the options)"},
      {{"a.en.txt", "a.fr.txt", "b.de.txt"},
       "unexpected argument b.de.txt: options come after FILE1 and FILE2 as -name VALUE (brivel -h lists the "
       "options)"},
      {{"-export_format", "tmx", "a.en.txt", "a.fr.txt"},
       "option -export_format in the place of FILE1: the two files come first (brivel FILE1 FILE2 [OPTIONS])"},
      {{"a.en.txt", "a.fr.txt", "-verbose"}, "option -verbose has no value (brivel -h lists the options)"},
      {{"a.en.txt", "a.fr.txt", "-format1", "-format2", "txt"},
       "-format1 -format2 is not one of txt|ces|html|dat|ttg|txs|xip|xml|tmx"},
      {{"a.en.txt", "a.fr.txt", "-format1", "txt", "-format1", "txt"}, "option -format1 is given twice"},
      {{"a.en.txt", "a.fr.txt", "-verbose", "YES"}, "-verbose YES is not one of yes|no"},
      {{"a.en.txt", "a.fr.txt", "-save_dat", "1"}, "-save_dat 1 is not one of yes|no"},
      {{"a.en.txt", "a.fr.txt", "-format2", "tmx"}, "-format2 tmx is not one of txt|ces|html|dat|ttg|txs|xip|xml"},
      {{"a.en.txt", "a.fr.txt", "-export_format", "docx"},
       "-export_format docx is not one of cesalign|html|tmx|full_tmx|txt|txt12|txt_corr|corresp"},
      {{"a.en.txt", "a.fr.txt", "-export_format", "TMX"},
       "-export_format TMX is not one of cesalign|html|tmx|full_tmx|txt|txt12|txt_corr|corresp"},
      {{"a.en.txt", "a.fr.txt", "-anchor_points_format", "xml"}, "-anchor_points_format xml is not one of dat|ces"},
      {{"a.en.txt", "a.fr.txt", "-encoding1", "KOI8"},
       "-encoding1 KOI8 is not an encoding brivel reads (UTF-8, ISO-Latin-1 or UTF-16)"},
      {{"a.en.txt", "a.fr.txt", "-encoding2", ""},
       "-encoding2  is not an encoding brivel reads (UTF-8, ISO-Latin-1 or UTF-16)"},
      {{"a.en.txt", "a.fr.txt", "-export_encoding", "UTF-16"},
       "-export_encoding UTF-16 is not an encoding brivel writes (UTF-8 or ISO-Latin-1)"},
      {{"a.en.txt", "a.fr.txt", "-export_encoding", "cp1252"},
       "-export_encoding cp1252 is not an encoding brivel writes (UTF-8 or ISO-Latin-1)"},
      {{"a.en.txt", "a.fr.txt", "-internal_segmentation", "yes"}, "-internal_segmentation yes is not an integer"},
      {{"a.en.txt", "a.fr.txt", "-cognate_prealign", "yes", "-apriori_count", "counts.txt"}, nullptr},
      {{"a.en.txt", "a.fr.txt", "-cognate_prealign", "oui"}, "-cognate_prealign oui is not one of yes|no"},
      {{"a.en.txt", "a.fr.txt", "-apriori_count", ""},
       "-apriori_count  is not a file name (a file the run writes, not a folder)"},
      {{"a.en.txt", "a.fr.txt", "-apriori_count", "counts/"},
       "-apriori_count counts/ is not a file name (a file the run writes, not a folder)"},
      {{"a.en.txt", "a.fr.txt", "-apriori_count", "."},
       "-apriori_count . is not a file name (a file the run writes, not a folder)"},
      {{"m.tmx", "en-fr", "-cognate_prealign", "yes"},
       "-cognate_prealign yes has no use with a translation memory: its links are the alignment"},
      {{"m.tmx", "en-fr", "-apriori_count", "counts.txt"},
       "-apriori_count has no use with a translation memory: its links are the alignment"},
      {{"a.en.txt", "a.fr.txt", "-anchor_points_file", "x.ces"},
       "-anchor_points_file needs -anchor_points_format dat or ces"},
      {{"a.en.txt", "a.fr.txt", "-lexicon", "yes"},
       "-lexicon yes needs -learn yes or -learn_corpus FILE: its words are the word correspondences learnt from "
       "the run's alignment"},
      {{"a.en.txt", "a.fr.txt", "-lexicon", "yes", "-learn", "no"},
       "-lexicon yes needs -learn yes or -learn_corpus FILE: its words are the word correspondences learnt from "
       "the run's alignment"},
      {{"a.en.txt", "a.fr.txt", "-lexicon", "yes", "-learn", "yes", "-lexicon_source", "<a>|<b>"}, nullptr},
      {{"a.en.txt", "a.fr.txt", "-lexicon", "yes", "-learn_corpus", "p.txt"}, nullptr},
      {{"a.en.txt", "a.fr.txt", "-lexicon", "no"}, nullptr},
      // The patterns pick the lexicon's words: nothing to pick without it,
      // and one that does not compile would leave it empty.
      {{"a.en.txt", "a.fr.txt", "-lexicon_source", "<N>"}, "-lexicon_source needs -lexicon yes: its pattern picks the words the lexicon lists"},
      {{"a.en.txt", "a.fr.txt", "-lexicon", "no", "-lexicon_target", "<>"},
       "-lexicon_target needs -lexicon yes: its pattern picks the words the lexicon lists"},
      {{"a.en.txt", "a.fr.txt", "-lexicon", "yes", "-learn", "yes", "-lexicon_source", "<>", "-lexicon_target", "<>"},
       nullptr},
      {{"a.en.txt", "a.fr.txt", "-lexicon", "yes", "-learn", "yes", "-lexicon_target", "^<a>+(<b>|<c>){1,3}$"},
       nullptr},
      {{"a.en.txt", "a.fr.txt", "-lexicon", "yes", "-learn", "yes", "-lexicon_source", "(<a>"},
       "-lexicon_source (<a> does not compile: a group, class or token test left open, a lone "
       "final backslash, or counts too large to unfold"},
      {{"a.en.txt", "a.fr.txt", "-lexicon", "yes", "-learn", "yes", "-lexicon_target", "<orth="},
       "-lexicon_target <orth= does not compile: a group, class or token test left open, a lone "
       "final backslash, or counts too large to unfold"},
      {{"a.en.txt", "a.fr.txt", "-lexicon", "yes", "-learn", "yes", "-lexicon_source", "garbage"},
       "-lexicon_source garbage recognises no token: every word is written inside a token test <...>"},
      {{"a.en.txt", "a.fr.txt", "-lexicon", "yes", "-learn", "yes", "-lexicon_target", "<a>x"},
       "-lexicon_target <a>x recognises no token: every word is written inside a token test <...>"},
      {{"a.en.txt", "a.fr.txt", "-lexicon", "yes", "-learn", "yes", "-lexicon_target", "<a>{999}"},
       "-lexicon_target <a>{999} does not compile: a group, class or token test left open, a lone "
       "final backslash, or counts too large to unfold"},
      {{"a.en.text", "a.fr.txt"},
       "the extension of a.en.text names no format brivel reads: give -format1 (txt|ces|html|dat|ttg|txs|xip|xml|tmx)"},
      {{"a.en.txt", "a.fr.docx"},
       "the extension of a.fr.docx names no format brivel reads: give -format2 (txt|ces|html|dat|ttg|txs|xip|xml)"},
  };
  for (const auto& c : cases) {
    std::optional<std::string> got = refusLigneCommande(c.tokens);
    std::string args;
    // Brackets round each token show empty values and values holding blanks.
    for (const auto& t : c.tokens) args += "[" + t + "]";
    if (c.refus) {
      EXPECT_EQ(got, std::optional<std::string>(c.refus)) << args;
    } else {
      EXPECT_FALSE(got) << args << ": " << got.value_or("");
    }
  }
}

// Help is looked for in the first two places and then where an option name is due, the third, the
// fifth and so on. In a.en.txt a.fr.txt -verbose yes -h the fifth token is such a place, so usage
// is asked for. After -export_file the same -h is a value. Case counts, and no arguments at all is
// not a call for help.
TEST(DemandeUsage, HelpInTheFilesOrAnOptionPlace) {
  EXPECT_TRUE(demandeUsage({"-h"}));
  EXPECT_TRUE(demandeUsage({"--help"}));
  EXPECT_TRUE(demandeUsage({"a.en.txt", "-help"}));
  EXPECT_TRUE(demandeUsage({"a.en.txt", "a.fr.txt", "-verbose", "yes", "-h"}));
  EXPECT_FALSE(demandeUsage({}));
  EXPECT_FALSE(demandeUsage({"a.en.txt", "a.fr.txt"}));
  // A value is not an option place: this names an export file.
  EXPECT_FALSE(demandeUsage({"a.en.txt", "a.fr.txt", "-export_file", "-h"}));
  EXPECT_FALSE(demandeUsage({"a.en.txt", "a.fr.txt", "-H"}));
}

// Every option of the table is one the command line reads, in the order of
// its lookups; a new row needs only its lookup.
TEST(OptionsLigneCommande, TheOptionsInTheirOrder) {
  // The whole list is compared, so a row added, removed or moved in the option table fails here
  // until this list follows.
  std::vector<std::string> noms;
  for (const DefinitionOption& o : optionsLigneCommande()) noms.emplace_back(o.nom);
  EXPECT_EQ(noms, (Tokens{"-brivel_dir", "-paramfile", "-verbose", "-format1", "-format2", "-encoding1",
                          "-encoding2", "-anchor_points_file", "-anchor_points_format", "-preal_tag",
                          "-container_tag", "-id_attr", "-segmentation_tag", "-tokenization_tag",
                          "-internal_segmentation", "-export_format", "-export_file", "-export_encoding",
                          "-save_dat", "-reference_file", "-reference_format", "-cognate_prealign",
                          "-apriori_count", "-export_per_document", "-export_documents", "-yes", "-learn", "-corresp_file",
                          "-learn_corpus", "-export_links", "-lexicon", "-lexicon_source", "-lexicon_target"}));
  // A definition is found by its name with the dash; without it the result is a null pointer,
  // which callers have to test for.
  EXPECT_EQ(definitionOption("-export_format")->valeurs, kFormatsExport);
  EXPECT_EQ(definitionOption("export_format"), nullptr);
}

// The reading of a whole command line, in a scratch folder holding the files
// it names.
class CommandLine : public ::testing::Test {
 protected:
  // Gives every test two input files, a default parameter file and the program folder in the
  // session. There is no param.en.fr.dat on purpose: the reading then falls back on
  // param.default.dat and says so on the screen, a line that many expectations below contain.
  void SetUp() override {
    touch("a.en.txt");
    touch("a.fr.txt");
    std::filesystem::create_directories("bd/param");
    touch("bd/param/param.default.dat");
    session.append("RepertoireBrivel", "bd/");
    writer.captureInto(&screen);
    errWriter.captureInto(&err);
  }
  // Creates the file, or empties an existing one, and writes one line. The temporary stream closes
  // at the end of the statement, so the file is complete when the next call looks for it.
  static void touch(const std::string& f) { std::ofstream(f) << "x\n"; }
  // An empty result means that the set-up was refused; the reason, if one is given, is in err. The
  // session is passed along and may be changed, since -brivel_dir replaces the folder it holds.
  std::optional<Reglages> read(Tokens t) { return lireLigneCommande(t, session, writer, errWriter); }

  // Declared first, so it is built before the other fields and destroyed after them, and it is in
  // place when SetUp creates its files.
  test::ScratchDir dir;
  Session session;
  // The writers hold the addresses of these two strings. Declared after them, they are destroyed
  // first and don't outlive what they write into.
  std::string screen;
  std::string err;
  platform::TextWriter writer;
  platform::TextWriter errWriter;
};

TEST_F(CommandLine, DefaultsOfEveryOption) {
  // With no option given, the file names supply what they can: the extension gives the format txt,
  // and the languages en and fr give both the parameter file looked for, param.en.fr.dat, and the
  // export name, a.en-fr.cesalign.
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
  EXPECT_FALSE(r->encoding1Donne);  // a byte-order mark may decide
  EXPECT_FALSE(r->encoding2Donne);
  EXPECT_EQ(err, "");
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
  // The order of this list is fixed: container, segmentation tag, id attribute, internal
  // segmentation, tokenization tag. Code that reads it by place depends on that order; the test
  // with every option given checks it again with five distinct values.
  EXPECT_EQ(r->listeXml, (Tokens{"", "s", "", "0", "w"}));
  // One entry: reading the command line must not append the folder a second time.
  EXPECT_EQ(session.all("RepertoireBrivel"), Tokens{"bd/"});

  std::string echo;
  platform::TextWriter w;
  w.captureInto(&echo);
  // The echo is made from the settings alone and compared character by character, runs of blanks
  // included. Empty settings still print their brackets or quotes, as in container : <> and id
  // attr.: ''.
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
  // The files named by options are looked for during the reading, so they have to exist beforehand
  // or the set-up would be refused. param.en.fr.dat is put under the new folder to show that the
  // search for it follows -brivel_dir.
  touch("anchors.dat");
  touch("p.dat");
  std::filesystem::create_directories("other/param");
  touch("other/param/param.en.fr.dat");
  // The formats ces and html contradict the .txt extensions on purpose: the option wins over the
  // file name. The values are also chosen to differ from the defaults, so that an option left
  // unread shows up below.
  auto r = read({"a.en.txt", "a.fr.txt", "-brivel_dir", "other", "-paramfile", "p.dat", "-verbose", "yes",
                 "-format1", "ces", "-format2", "html", "-encoding1", "iso-8859-1", "-encoding2", "utf16",
                 "-anchor_points_file", "anchors.dat", "-anchor_points_format", "dat", "-preal_tag", "p",
                 "-container_tag", "body", "-id_attr", "n", "-segmentation_tag", "seg", "-tokenization_tag", "t",
                 "-internal_segmentation", "1", "-export_format", "tmx", "-export_file", "out.tmx",
                 "-export_encoding", "iso-latin-1", "-save_dat", "yes"});
  ASSERT_TRUE(r) << screen;
  EXPECT_EQ(screen, "Verification\n");  // param.en.fr.dat exists under -brivel_dir
  // A folder typed without its final separator gets one.
  EXPECT_EQ(r->brivelDir, "other/");
  // The folder given replaces the one from SetUp; were it appended, both would be listed here.
  EXPECT_EQ(session.all("RepertoireBrivel"), Tokens{"other/"});
  // -paramfile wins even though param.en.fr.dat was found.
  EXPECT_EQ(r->paramFile, "p.dat");
  EXPECT_EQ(r->verbose, "yes");
  EXPECT_EQ(r->format1, "ces");
  EXPECT_EQ(r->format2, "html");
  // Settings hold the normalized names, not the spellings typed: iso-8859-1 and utf16 were given.
  EXPECT_EQ(r->encoding1, "ISO-Latin-1");
  EXPECT_EQ(r->encoding2, "UTF-16");
  // Set because the options were given; in the defaults test the flags are false, though the
  // encoding names are filled in there too.
  EXPECT_TRUE(r->encoding1Donne);
  EXPECT_TRUE(r->encoding2Donne);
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
  // bovary.txt has no language part, so its place among the files, 1, stands in for the language.
  // It shows up in the parameter file looked for, param.1.fr.dat, and in the export name,
  // bovary.1-fr.cesalign. The reading still succeeds.
  auto r = read({"bovary.txt", "a.fr.txt", "-paramfile", "bd/param/param.default.dat"});
  ASSERT_TRUE(r) << screen;
  // A warning: on standard error.
  EXPECT_EQ(err, "bovary.txt -> File names should be NAME.LANG.EXT (eg. bovary.en.txt & bovary.fr.txt)\n");
  EXPECT_NE(screen.find("param.1.fr.dat non trouve"), std::string::npos);
  EXPECT_EQ(r->exportFile, "bovary.1-fr.cesalign");
}

TEST_F(CommandLine, SetUpFailures) {
  // The search for the parameter file comes before the checks on the files, so this line opens the
  // screen text of most refusals. The first three rows lack it: their names can't be taken apart,
  // and the reading ends before anything is written.
  const std::string note =
      "Fichier de parametre bd/param/param.en.fr.dat non trouve. Utilisation des parametres par defaut.\n";
  // The reason goes to err while the progress text stays on the screen. A file that is not found
  // adds an empty line after Verification; identical inputs and an export onto an input do not.
  // The last two rows check that the export is recognised as an input under another spelling:
  // ./a.fr.txt is a.fr.txt, and .\a.en.txt is one of the files that *.en.txt stands for.
  struct Case {
    Tokens tokens;
    std::string screen;
    std::string err;  // the one line of the refusal
  } cases[] = {
      {{}, "", ""},                                // FILE1 "" has no extension
      {{"a.en.txt"}, "", ""},                      // nor has FILE2 ""
      {{"a.en.txt", "noext"}, "", ""},
      {{"a.en.txt", "a.en.txt"},
       "Fichier de parametre bd/param/param.en.en.dat non trouve. Utilisation des parametres par defaut.\n"
       "Verification\n",
       "Abandon : source et cible sont identiques\n"},
      {{"a.en.txt", "b.fr.txt"}, note + "Verification\n\n", "Abandon : b.fr.txt introuvable !\n"},
      {{"a.en.txt", "a.fr.txt", "-paramfile", "nope.dat"}, note + "Verification\n\n",
       "Abandon : nope.dat introuvable !\n"},
      {{"a.en.txt", "a.fr.txt", "-anchor_points_file", "nope.ces", "-anchor_points_format", "ces"},
       note + "Verification\n\n", "Abandon : nope.ces introuvable !\n"},
      {{"a.en.txt", "a.fr.txt", "-export_file", "./a.fr.txt"}, note + "Verification\n",
       "Abandon : le fichier d'export ./a.fr.txt est un des fichiers d'entree\n"},
      {{"*.en.txt", "a.fr.txt", "-export_file", ".\\a.en.txt"}, note + "Verification\n",
       "Abandon : le fichier d'export .\\a.en.txt est un des fichiers d'entree\n"},
  };
  for (const auto& c : cases) {
    // Captured text accumulates and the session outlives a reading, so both are put back to the
    // state SetUp left before the next row.
    screen.clear();
    err.clear();
    session.clear();
    session.append("RepertoireBrivel", "bd/");
    EXPECT_FALSE(read(c.tokens)) << screen;
    EXPECT_EQ(screen, c.screen);
    EXPECT_EQ(err, c.err);
  }
}

TEST_F(CommandLine, MissingProgramFolderFailsTheSetUp) {
  // With the session empty and no -brivel_dir, there is no folder to look for parameters in. The
  // reading fails before its first message, hence the empty screen, even though both input files
  // exist.
  session.clear();
  EXPECT_FALSE(read({"a.en.txt", "a.fr.txt"}));
  EXPECT_EQ(screen, "");
}

TEST_F(CommandLine, PatternsAndDifferentSpellingsPassTheChecks) {
  // Two spellings of one file are different strings: the identity check is
  // on the strings only.
  EXPECT_TRUE(read({"a.en.txt", "./a.en.txt", "-paramfile", "bd/param/param.default.dat"})) << screen;
  // The last comparison below is on the whole screen text, so what the earlier readings wrote has
  // to go first.
  screen.clear();
  EXPECT_TRUE(read({"*.en.txt", "*.fr.txt", "-paramfile", "bd/param/param.default.dat"})) << screen;
  screen.clear();
  EXPECT_FALSE(read({"*.de.txt", "*.fr.txt", "-paramfile", "bd/param/param.default.dat"}));
  // The default parameter file is looked for even when -paramfile is given.
  EXPECT_EQ(screen,
            "Fichier de parametre bd/param/param.de.fr.dat non trouve. Utilisation des parametres par defaut.\n"
            "Verification\n\n");
  // err is not cleared in this test, so the exact match also shows that the two accepted readings
  // wrote nothing there.
  EXPECT_EQ(err, "Abandon : *.de.txt introuvable !\n");
  // A folder is not a file.
  std::filesystem::create_directories("d.en.txt");
  screen.clear();
  // The name has all its parts and exists on disk, but as a folder, and that is enough for a
  // refusal.
  EXPECT_FALSE(read({"d.en.txt", "a.fr.txt", "-paramfile", "bd/param/param.default.dat"}));
}

TEST(Usage, WordForWord) {
  std::string s;
  platform::TextWriter w;
  w.captureInto(&s);
  ecrireUsage(w);
  // The nineteen options first, as they always were; later ones follow.
  const std::string dixNeuf =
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
            "          -verbose (yes|no)\n";
  // Just the beginning is compared, so options can be added at the end of the usage text without
  // touching this test. If the text were shorter than expected, substr would return what there is
  // and the comparison would fail.
  EXPECT_EQ(s.substr(0, dixNeuf.size()), dixNeuf);
}

}  // namespace
}  // namespace brivel
