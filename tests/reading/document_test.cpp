// Reading whole texts into their token and segment stores.

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>

#include "reading_fixture.h"
#include "support/run.h"
#include "foundation/keys.h"
#include "foundation/unicode.h"

namespace brivel::test {
namespace {

namespace fs = std::filesystem;

// "s" and the number, built by appending: GCC 12 at -O3 misreads the
// operator+ of a literal and a temporary string here as an overlapping copy.
std::string idSeg(std::uint32_t n) {
  std::string id(1, 's');
  id += std::to_string(n);
  return id;
}

// Works byte by byte: only the four ASCII blanks are dropped, and the bytes of a multi-byte UTF-8
// character, all 0x80 or above, pass through unchanged. The tests compare its result with the
// joined forms of the segments, which hold no spacing.
std::string sansBlancs(std::string_view s) {
  std::string out;
  for (char c : s)
    if (c != ' ' && c != '\n' && c != '\r' && c != '\t') out += c;
  return out;
}

// Each search resumes after the text just inserted, so a replacement may contain what it replaces:
// turning "\n" into "\r\n" in "a\n", the match at 1 is replaced, p becomes 3 and the new line feed
// is not found again. de must not be empty, since an empty pattern matches at any position and the
// loop would never end.
std::string replaceAll(std::string s, std::string_view de, std::string_view par) {
  for (std::size_t p = 0; (p = s.find(de, p)) != std::string::npos; p += par.size()) s.replace(p, de.size(), par);
  return s;
}

TEST_F(LectureTest, SampleGivesCompleteStoresCountsAndSummary) {
  ecrireFichier("lighthouse.en.txt", echantillon());
  ASSERT_TRUE(lireTexte({"lighthouse.en.txt"}));

  ASSERT_TRUE(fs::exists(fichierRun("_Token.en.dat")));
  ASSERT_TRUE(fs::exists(fichierRun("_Segment.en.dat")));
  Contenu c = contenuRun();
  ASSERT_GE(c.segments.size(), 4u);
  const std::uint32_t n = static_cast<std::uint32_t>(c.segments.size() - 2);

  // Sentinels around the segments, numbered in reading order.
  const cellsegment& debut = c.segments.front();
  EXPECT_EQ(debut.id, "s0");
  EXPECT_EQ(debut.num, 0u);
  // The literal is split after \xA9 because b is a hexadecimal digit: unsplit, the escape would
  // take the b of "but" with it.
  EXPECT_EQ(formes(debut), std::vector<std::string>{"<D\xC3\xA9" "but de fichier>"});
  const cellsegment& fin = c.segments.back();
  EXPECT_EQ(fin.id, idSeg(n + 1));
  EXPECT_EQ(fin.num, n + 1);
  EXPECT_EQ(formes(fin), std::vector<std::string>{"<Fin de fichier>"});
  for (std::uint32_t i = 1; i <= n; ++i) {
    EXPECT_EQ(c.segments[i].num, i);
    EXPECT_EQ(c.segments[i].id, idSeg(i));
  }

  // Index keys: every segment by number and by id, the sentinels in index3.
  ASSERT_EQ(c.cles1.size(), n + 2);
  // Keys of index1 are numbers of a fixed width of eight, so their text order is also their
  // numeric order and the end sentinel comes last.
  EXPECT_EQ(c.cles1.front(), "00000000");
  EXPECT_EQ(c.cles1.back(), num_key(n + 1, 8));
  // index2 is checked by size and membership, not by position: ids compare as text, where "s10"
  // comes before "s2".
  EXPECT_EQ(c.cles2.size(), n + 2);
  EXPECT_NE(std::find(c.cles2.begin(), c.cles2.end(), "s0"), c.cles2.end());
  EXPECT_EQ(c.cles3, (std::vector<std::string>{"00000000", num_key(n + 1, 8)}));
  EXPECT_EQ(c.fichiers, (std::vector<listechaine>{{"lighthouse.en.txt", "1"}}));

  // No text is lost: the forms of the segments are the text less its spacing.
  std::string lu;
  for (const auto& p : phrases(c))
    for (const auto& f : p) lu += f;
  EXPECT_EQ(lu, sansBlancs(echantillon()));

  // Counts in both stores and in the statistics store.
  const std::uint32_t nbTok = static_cast<std::uint32_t>(c.types.size() - 1);
  EXPECT_EQ(c.types.back().forme, " \xC2\xA4 ");
  std::uint32_t nbOcc = 0, nbCar = 0;
  for (std::size_t i = 1; i + 1 < c.segments.size(); ++i) {
    nbOcc += static_cast<std::uint32_t>(c.segments[i].tokenRefs.size());
    nbCar += c.segments[i].nbCar;
  }
  EXPECT_EQ(compte(fichierRun("_Segment.en.dat"), "NbSeg"), n);
  EXPECT_EQ(compte(fichierRun("_Token.en.dat"), "NbTok"), nbTok);
  EXPECT_EQ(compte(fichierRun("_Token.en.dat"), "NbOcc"), nbOcc);
  EXPECT_EQ(fin.cumulPos, nbOcc);  // no alignment parameters yet: positions count occurrences
  EXPECT_EQ(chercheStatsInt(g, "NbSeg.en"), std::to_string(n));
  EXPECT_EQ(chercheStatsInt(g, "NbTok.en"), std::to_string(nbTok));
  EXPECT_EQ(chercheStatsInt(g, "NbOcc.en"), std::to_string(nbOcc));
  EXPECT_EQ(chercheStatsInt(g, "NbCar.en"), std::to_string(nbCar));

  const std::string log = journal();
  EXPECT_NE(log.find("Extraction de lighthouse.en.txt en format txt\n"), std::string::npos);
  EXPECT_NE(log.find("Lecture du bloc No 0\n"), std::string::npos);
  EXPECT_NE(log.find("_Segment.en.dat : " + std::to_string(n) + " phrases, " + std::to_string(nbOcc) +
                     " occurrences, " + std::to_string(nbTok) + " tokens.\n"),
            std::string::npos)
      << log;

  // Everything closed, nothing left in memory or in the state for the next text.
  EXPECT_EQ(g.db_ouvertes, std::vector<std::string>{std::string(selStats)});
  EXPECT_FALSE(g.stores.imageExists("_Segment.en.dat"));
  EXPECT_FALSE(e.nbseg);
  EXPECT_EQ(e.treesegnum, nullptr);
  EXPECT_FALSE(e.tampon);
  EXPECT_FALSE(e.formatfile);
}

TEST_F(LectureTest, LineEndsAndSeparatorsGiveIdenticalStores) {
  // With "\n\n" a block is a paragraph: the last one is kept whether or not
  // the file ends with an empty line, or with a line end at all.
  for (std::string sep : {"\\n", "\\n\\n"}) {
    SCOPED_TRACE(sep);
    // sep holds a backslash and the letter n, not a line feed: it goes into the parameter file as
    // written, so its size is 2 for one line end and 4 for two.
    separateur(sep);
    const std::string lf = echantillon();
    // Final line feeds are stripped first, so that each variant below ends in just what it adds
    // itself.
    std::string base = lf;
    while (!base.empty() && base.back() == '\n') base.pop_back();
    // The first variant gives the reference. The last one puts a CR inside a word, which must
    // leave the word whole: a CR is dropped wherever it stands, not only before a line feed.
    const std::vector<std::pair<std::string, std::string>> variantes = {
        {"lf", base + "\n"},
        {"lf-vide", base + "\n\n"},
        {"sans-fin", base},
        {"crlf", replaceAll(base + "\n", "\n", "\r\n")},
        {"crlf-sans-fin", replaceAll(base, "\n", "\r\n")},
        {"cr-milieu", replaceAll(base + "\n", "rock", "ro\rck")},
    };
    // Declared inside the separator loop: variants are compared only under the same separator,
    // since the two settings may cut the text differently.
    std::optional<std::vector<std::vector<std::string>>> reference;
    std::optional<std::vector<celltoken>> types;
    int run = 0;
    for (const auto& [nom, texte] : variantes) {
      SCOPED_TRACE(nom);
      // Gives each reading its own prefix, 1-0-0-0 to 1-0-0-5 for the one-line separator and
      // 2-0-0-0 to 2-0-0-5 for the other, so no variant meets the stores of another.
      nouveauRun(sep.size() == 2 ? "1-0-0-" + std::to_string(run++) : "2-0-0-" + std::to_string(run++));
      ecrireFichier("lighthouse.en.txt", texte);
      ASSERT_TRUE(lireTexte({"lighthouse.en.txt"}));
      Contenu c = contenuRun();
      if (!reference) {
        reference = phrases(c);
        types = c.types;
        std::string lu;
        for (const auto& p : *reference)
          for (const auto& f : p) lu += f;
        EXPECT_EQ(lu, sansBlancs(lf));
      } else {
        EXPECT_EQ(phrases(c), *reference);
        EXPECT_EQ(c.types, *types);
      }
    }
  }
}

// UTF-16 code units of a UTF-8 text (characters of the basic plane only).
std::string versUtf16(std::string_view utf8, bool petitBoutiste, bool bom) {
  std::string out;
  auto unite = [&](unsigned u) {
    char lo = static_cast<char>(u & 0xFF), hi = static_cast<char>(u >> 8);
    if (petitBoutiste) {
      out += lo;
      out += hi;
    } else {
      out += hi;
      out += lo;
    }
  };
  // The mark goes through unite too, so it comes out as FF FE or FE FF to match the units that
  // follow.
  if (bom) unite(0xFEFF);
  for (std::size_t i = 0; i < utf8.size();) {
    unsigned char c = static_cast<unsigned char>(utf8[i]);
    unsigned cp;
    std::size_t n;
    // The lead byte gives the length and the top bits, and each following byte adds six more: E0
    // B4 8A starts at 0, becomes 0x34, then 0x34 << 6 | 0x0A = 0x0D0A. The input must be
    // well-formed UTF-8.
    if (c < 0x80) cp = c, n = 1;
    else if (c < 0xE0) cp = c & 0x1F, n = 2;
    else cp = c & 0x0F, n = 3;
    for (std::size_t k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    unite(cp);
    i += n;
  }
  return out;
}

// Encodes one text six ways, with LF or CR LF line ends, and expects equal segments each time.
// Whole segments are compared, not just their forms.
TEST_F(LectureTest, EncodingsGiveIdenticalSegments) {
  const std::string utf8 = echantillon();
  // Going to Latin-1 and back must give the same bytes; otherwise the latin1 copy would hold a
  // different text and fail for a reason of its own.
  ASSERT_EQ(strISO2StrUTF8(strUTF82StrISO(utf8)), utf8) << "the sample must be Latin-1 text";
  const std::string crlf = replaceAll(utf8, "\n", "\r\n");
  struct Copie {
    std::string nom, encodage, octets;
  };
  const std::vector<Copie> copies = {
      {"utf8", "UTF-8", utf8},
      {"utf8-bom", "UTF-8", "\xEF\xBB\xBF" + utf8},
      {"latin1", "ISO-Latin-1", strUTF82StrISO(crlf)},
      {"utf16le", "UTF-16", versUtf16(crlf, true, true)},
      {"utf16be", "UTF-16", versUtf16(crlf, false, true)},
      {"utf16le-sans-bom", "UTF-16", versUtf16(utf8, true, false)},
  };
  std::optional<std::vector<cellsegment>> reference;
  int run = 0;
  for (const Copie& k : copies) {
    SCOPED_TRACE(k.nom);
    nouveauRun("3-0-0-" + std::to_string(run++));
    ecrireFichier("lighthouse.en.txt", k.octets);
    ASSERT_TRUE(lireTexte({"lighthouse.en.txt"}, "txt", k.encodage));
    Contenu c = contenuRun();
    if (!reference) reference = c.segments;
    else EXPECT_EQ(c.segments, *reference);
  }
}

TEST_F(LectureTest, Utf16UnitsHoldingLineEndBytesAreNotCut) {
  // U+0D0A is the unit 0A 0D (little-endian): its bytes are an LF and a CR.
  // U+010A is 0A 01. Neither is a line end or a CR.
  const std::string texte = "\xE0\xB4\x8A word \xC4\x8A one.\nTwo words.\n";
  // The two orders put the awkward bytes the other way round: in big-endian, U+0D0A is the byte
  // pair CR LF itself and U+010A ends in an LF byte. Looking for line ends before decoding would
  // cut the text in either order.
  for (bool le : {true, false}) {
    SCOPED_TRACE(le ? "LE" : "BE");
    nouveauRun(le ? "4-0-0-0" : "4-0-0-1");
    ecrireFichier("u.en.txt", versUtf16(texte, le, true));
    ASSERT_TRUE(lireTexte({"u.en.txt"}, "txt", "UTF-16"));
    EXPECT_EQ(phrases(contenuRun()), (std::vector<std::vector<std::string>>{
                                         {"\xE0\xB4\x8A", "word", "\xC4\x8A", "one", "."},
                                         {"Two", "words", "."}}));
  }
}

// A text must give at least two sentences. A refused one returns false, logs the refusal and
// leaves no segment file, open store or statistic; the closing case shows where the limit lies.
TEST_F(LectureTest, TooLittleTextIsRefused) {
  const std::vector<std::pair<std::string, std::string>> refus = {
      {"vide", ""},
      {"blancs", "  \n\n \t\n"},
      {"une-phrase", "The lighthouse stands on a rock.\n"},
  };
  int run = 0;
  for (const auto& [nom, texte] : refus) {
    SCOPED_TRACE(nom);
    nouveauRun("5-0-0-" + std::to_string(run++));
    ecrireFichier("x.en.txt", texte);
    EXPECT_FALSE(lireTexte({"x.en.txt"}));
    EXPECT_NE(journal().find("Fichier vide ou illisible !\n"), std::string::npos);
    EXPECT_FALSE(fs::exists(fichierRun("_Segment.en.dat")));
    EXPECT_FALSE(g.stores.imageExists("_Segment.en.dat"));
    EXPECT_FALSE(g.stores.isOpen(kDbToken));
    EXPECT_FALSE(g.stores.isOpen(kDbSegment));
    EXPECT_EQ(chercheStatsInt(g, "NbSeg.en"), "");
  }
  // Two sentences of one word each are enough.
  nouveauRun("5-0-0-9");
  ecrireFichier("x.en.txt", "Yes. No.");
  EXPECT_TRUE(lireTexte({"x.en.txt"}));
  EXPECT_EQ(chercheStatsInt(g, "NbSeg.en"), "2");
  // An empty file logs its one pass.
  EXPECT_NE(journal().find("Lecture du bloc No 0\n"), std::string::npos);
}

// Segments and tokens are numbered through the whole text, not per file; the prefix in front of
// the number is the short file name. The two sentinels belong to no file and have no prefix.
TEST_F(LectureTest, SeveralFilesMakeOneTextWithPrefixedIds) {
  ecrireFichier("corpus/alpha.en.txt", "One. Two.\n");
  ecrireFichier("corpus/beta.en.txt", "Three.\n");
  ecrireFichier("corpus/gamma.en.txt", "Four. Five.\n");
  ASSERT_TRUE(lireTexte({"corpus/alpha.en.txt", "corpus/beta.en.txt", "corpus/gamma.en.txt"}));
  Contenu c = contenuRun();
  std::vector<std::string> ids;
  for (const cellsegment& s : c.segments) ids.push_back(s.id);
  EXPECT_EQ(ids, (std::vector<std::string>{"s0", "alpha-s1", "alpha-s2", "beta-s3", "gamma-s4", "gamma-s5", "s6"}));
  // The two sentences of alpha hold four tokens, One . Two . as t1 to t4, so the first token of
  // beta is t5.
  EXPECT_EQ(tag_valeur(c.segments[3].tokens[0], "id"), "beta-t5");
  // Each record holds the file name without its folder and the number of its first segment: alpha
  // has segments 1 and 2, so beta starts at 3 and gamma at 4.
  EXPECT_EQ(c.fichiers, (std::vector<listechaine>{{"alpha.en.txt", "1"}, {"beta.en.txt", "3"}, {"gamma.en.txt", "4"}}));
  EXPECT_NE(journal().find("Extraction de corpus/alpha.en.txt corpus/beta.en.txt corpus/gamma.en.txt en format txt\n"),
            std::string::npos);

  // A file that cannot be opened is logged and skipped.
  nouveauRun("6-0-0-1");
  ASSERT_TRUE(lireTexte({"corpus/alpha.en.txt", "corpus/absent.en.txt", "corpus/gamma.en.txt"}));
  c = contenuRun();
  EXPECT_EQ(c.fichiers, (std::vector<listechaine>{{"alpha.en.txt", "1"}, {"gamma.en.txt", "3"}}));
  EXPECT_NE(journal().find("Operation annulee : impossible d'ouvrir le fichier corpus/absent.en.txt\n"),
            std::string::npos);
}

// Both readings share g and e, so numbering left in the state by the first would show in the
// second as ids that go on instead of starting at s1 and t1. The suffix keeps the stores and
// statistics of the two apart.
TEST_F(LectureTest, SecondTextStartsClean) {
  ecrireFichier("a.en.txt", "One two. Three four.\n");
  ecrireFichier("a.fr.txt", "Un deux. Trois quatre. Cinq.\n");
  ASSERT_TRUE(lireTexte({"a.en.txt"}, "txt", "UTF-8", ".en"));
  ASSERT_TRUE(lireTexte({"a.fr.txt"}, "txt", "UTF-8", ".fr"));
  Contenu fr = contenuRun(".fr");
  EXPECT_EQ(fr.segments[1].id, "s1");
  EXPECT_EQ(tag_valeur(fr.segments[1].tokens[0], "id"), "t1");
  EXPECT_EQ(fr.types.back().forme, " \xC2\xA4 ");
  ASSERT_GE(fr.types.size(), 2u);
  EXPECT_EQ(fr.types[fr.types.size() - 2].code, "AAA");  // codes start again for each text
  EXPECT_EQ(chercheStatsInt(g, "NbSeg.en"), "2");
  EXPECT_EQ(chercheStatsInt(g, "NbSeg.fr"), "3");
}

TEST_F(LectureTest, ShortNamesAndCountCheck) {
  EXPECT_EQ(compactname("abcdefghijklmnopqrstuvwxyz01234"), "abcdefghijklmnopqrstuvwxyz01234");
  // The 31 characters above are kept as they are. Here 32 become 14 from the start, two dots and
  // 15 from the end, which is 31 again.
  EXPECT_EQ(compactname("abcdefghijklmnopqrstuvwxyz012345"), "abcdefghijklmn..rstuvwxyz012345");
  EXPECT_EQ(nomCourt("corpus/bovary.en.txt"), "bovary");
  EXPECT_EQ(nomCourt("a\\corpus.txt"), "corpus");
  EXPECT_EQ(nomCourt("README"), "README");
  EXPECT_TRUE(verifiernbseg(g, e, 2, 2, "x"));
  EXPECT_FALSE(verifiernbseg(g, e, 1, 500, "x"));
  EXPECT_FALSE(verifiernbseg(g, e, 500, 1, ""));
}

TEST_F(LectureTest, EmptyBlockSeparatorIsRefused) {
  separateur("");
  ecrireFichier("x.en.txt", "One. Two.\n");
  EXPECT_FALSE(lireTexte({"x.en.txt"}));
  const std::string log = journal();
  EXPECT_NE(log.find("Lecture impossible : le separateur de blocs (separepara) est vide.\n"), std::string::npos);
  EXPECT_NE(log.find("Fichier vide ou illisible !\n"), std::string::npos);
}

// The checks do not depend on the result of the reading: on either outcome the structure file must
// exist, its store be closed and its pointer in e be cleared.
TEST_F(LectureTest, HtmlInputHasItsStructureStoreClosedAfterwards) {
  ecrireFichier("x.en.html", "<p>One. Two.</p>\n");
  (void)lireTexte({"x.en.html"}, "html");  // refused while the html reader is not there
  EXPECT_TRUE(fs::exists(fichierRun("_Structure.en.dat")));
  EXPECT_FALSE(g.stores.isOpen(kDbStructure));
  EXPECT_EQ(e.treedbstructure, nullptr);
  EXPECT_EQ(g.db_ouvertes, std::vector<std::string>{std::string(selStats)});
}

TEST_F(LectureTest, DumpToolShowsTheStoresOfTheSample) {
  if (!fs::exists(binaryDir() / "brivel-dump")) GTEST_SKIP() << "brivel-dump not built";
  ecrireFichier("lighthouse.en.txt", echantillon());
  ASSERT_TRUE(lireTexte({"lighthouse.en.txt"}));
  // Runs the tool through the shell with both output streams sent to dump.txt, which each call
  // overwrites, and with no input to wait for. The content is returned for searching, and a
  // non-zero exit status fails the test.
  auto dump = [&](const std::string& fichier) {
    const std::string sortie = "dump.txt";
    const std::string cmd = shellQuote((binaryDir() / "brivel-dump").string()) + " " + shellQuote(fichier) + " > " +
                            sortie + " 2>&1 </dev/null";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    return lireFichier(sortie);
  };
  const std::string seg = dump(fichierRun("_Segment.en.dat"));
  for (const std::string attendu : {"s(\"s0\", 0, 0, [[[\"orth\", \"<D\xC3\xA9" "but de fichier>\"]]], 0, 0, [], [])",
                                    "[[\"orth\", \"<Fin de fichier>\"]]], 0, 0, [], [])", "chain \"nomDeFichier\": 1 record",
                                    "[\"lighthouse.en.txt\", \"1\"]", "chain \"NbSeg\": 1 record",
                                    "index \"index1\": key length 8", "\"00000000\" #", "index \"index2\": key length 40",
                                    "\"s1\" #", "index \"index3\": key length 8, 2 entries"})
    EXPECT_NE(seg.find(attendu), std::string::npos) << attendu << "\n" << seg.substr(0, 2000);
  const std::string tok = dump(fichierRun("_Token.en.dat"));
  for (const std::string attendu : {"t(\" \xC2\xA4 \", \"\", \"\", 0, [])", "\"lighthouse\", \"lighthouse\", \"AAB\"",
                                    "chain \"NbTok\": 1 record", "chain \"NbOcc\": 1 record", "\" \xC2\xA4 \" #"})
    EXPECT_NE(tok.find(attendu), std::string::npos) << attendu;
}

// tmx is among the known format keywords but is refused here: the call returns false and the log
// says why.
TEST_F(LectureTest, AlignmentFormatIsLoggedAndReadsNothingAsADocument) {
  ecrireFichier("x.en.xml", "<s>One.</s><s>Two.</s>\n");
  EXPECT_FALSE(lireTexte({"x.en.xml"}, "tmx"));
  EXPECT_NE(journal().find("Lecture impossible : le format tmx est celui d'un fichier d'alignement, qui ne se lit pas "
                           "comme un document.\n"),
            std::string::npos);
}

}  // namespace
}  // namespace brivel::test
