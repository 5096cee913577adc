/*
 * Checks the import of cesAlign links against small segment stores built in memory. A test fills
 * the two sides with ids, writes a link file, imports it into a .dat store, then reads that store
 * back and compares the segment numbers, the returned count and the log. The id index made while
 * filling a side is what lets the import turn ids into numbers, so the texts must be filled first;
 * token correspondences are the exception and need no texts. The first two tests call the parsing
 * helpers directly, with no store.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "document/etat_entree.h"
#include "document/stores.h"
#include "driver/sources.h"
#include "foundation/cellal.h"
#include "foundation/etat.h"
#include "foundation/log.h"
#include "import/importation.h"
#include "readers/balisage.h"
#include "support/log.h"
#include "support/scratch.h"

namespace brivel {
namespace {

namespace fs = std::filesystem;
using test::ScratchDir;

// The stream closes on return, so the whole text is on disk before the import opens the file.
void ecrire(const std::string& nom, const std::string& texte) {
  std::ofstream f(nom, std::ios::binary);
  f << texte;
}

std::string fichierCes(const std::string& liens, const std::string& groupe = "<linkGrp targType=\"s\">") {
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<cesAlign version=\"1.0\">\n<linkList>\n" + groupe + "\n" +
         liens + "</linkGrp>\n</linkList>\n</cesAlign>\n";
}

class CesImport : public ::testing::Test {
 protected:
  // The fields are built before this runs, so the scratch folder exists when the log is opened;
  // TearDown closes the log before that folder is destroyed.
  void SetUp() override {
    openLog(g);
    g.io.captureScreen(&ecran);
  }
  void TearDown() override { closeLog(g); }

  // The segment store of one side holding the ids given, numbered from 1.
  void texte(int cote, const std::vector<std::string>& ids) {
    // cote is 1 or 2: it names the store and its file, and cote - 1 indexes textes.
    const std::string sel = std::string(kDbSegment) + std::to_string(cote);
    store::Store& s = g.stores.create(sel, "_Segment" + std::to_string(cote) + ".dat", store::Place::in_ems);
    IndexSegment ix = initialiserDbSegment(s);
    std::uint32_t k = 0;
    for (const std::string& id : ids) {
      cellsegment seg;
      seg.id = id;
      // Counting from 1 leaves 0 and nbseg + 1 free for the border links.
      seg.num = ++k;
      const store::Ref r = s.insertEnd("", seg);
      ix.num->insert(cleNumSegment(k), r);
      ix.id->insert(id, r);
    }
    // Called once all segments are in, with the final count. The same count goes to textes, from
    // which the closing border link gets its numbers.
    completerDbSegment(s, ix, k, 0);
    textes[cote - 1].nbseg = k;
    textes[cote - 1].treesegid = ix.id;
  }

  // Walks the records stored under the empty key, in store order. The store is closed before
  // returning, as one test calls this for two files under the same selector.
  std::vector<cellal> liens(const std::string& nom) {
    store::Store& s = g.stores.openReadOnly("lu", nom, store::Place::in_file);
    std::vector<cellal> out;
    for (auto r = s.first(""); r; r = s.next(*r)) out.push_back(s.read<cellal>(*r));
    g.stores.close("lu");
    return out;
  }

  // The flush comes first so that lines still buffered are in the text read back.
  std::string journal() {
    g.io.flush(kLogSymbol);
    return test::logText();
  }

  // Declared before textes, whose treesegid pointers lead to indexes of stores held here, so it is
  // destroyed after them.
  EtatFondation g;
  Textes textes = nouveauxTextes();
  std::string ecran;
  ScratchDir dir;
};

// Keeps the two segment lists of a link and drops its number and chain, so that links compare with
// literal lists.
std::vector<std::pair<listeentier, listeentier>> cotes(const std::vector<cellal>& l) {
  std::vector<std::pair<listeentier, listeentier>> out;
  for (const cellal& c : l) out.emplace_back(c.segs1, c.segs2);
  return out;
}

using Paires = std::vector<std::pair<listeentier, listeentier>>;

// The last argument is the position returned when the language is not in the pair: "de" with 1
// gives 1. Otherwise the name decides: "en" is second in fr-en, so 1 becomes 2.
TEST(CesCalcpos, LanguagePairOfTheFileName) {
  EXPECT_EQ(calcpos("x.en-fr.ces", "en", 1), 1);
  EXPECT_EQ(calcpos("x.en-fr.ces", "fr", 2), 2);
  EXPECT_EQ(calcpos("x.fr-en.ces", "en", 1), 2);
  EXPECT_EQ(calcpos("x.fr-en.ces", "fr", 2), 1);
  EXPECT_EQ(calcpos("dossier/x.fr-en.ces", "de", 1), 1);
}

// Attribute names match whole but in any case: neither xml:id nor lemid answers for id. Decimal 38
// and hexadecimal 26 are both "&", &nbsp; becomes the two UTF-8 bytes C2 A0, and an unknown
// reference stays as written. Text inside another attribute's quotes is not searched, and an
// absent attribute gives an empty string.
TEST(CesAttributs, WholeNamesBothQuotesAndReferences) {
  struct Cas {
    const char* attributs;
    const char* nom;
    const char* attendu;
  };
  const Cas cas[] = {
      {"xml:id=\"a\" id=\"b\"", "id", "b"},
      {"lemid=\"a\"", "id", ""},
      {"xtargets='s1;t1'", "xtargets", "s1;t1"},
      {"XTargets = \"s1 ; t1\"", "xtargets", "s1 ; t1"},
      {"xtargets=\"a&amp;b;c&#38;d&#x26;e\"", "xtargets", "a&b;c&d&e"},
      {"xtargets=\"&lt;&gt;&quot;&apos;&nbsp;&bogus\"", "xtargets", "<>\"'\xC2\xA0&bogus"},
      {"title=\"id='x'\" id=\"y\"", "id", "y"},
      {"", "id", ""},
  };
  for (const Cas& c : cas) EXPECT_EQ(valeurAttributCes(c.attributs, c.nom), c.attendu) << c.attributs;
}

TEST_F(CesImport, LinksWithTheirBorderLinksAndChain) {
  texte(1, {"s1", "s2", "s3"});
  texte(2, {"t1", "t2"});
  ecrire("a.ces", fichierCes("<link xtargets=\"s1;t1\"/>\n<link xtargets=\"s2 s3;t2\"/>\n"));
  EtatImport etat;
  // The final 1 asks for border links: 0-0 before the file's links and nbseg + 1 on both sides
  // after them, here 4-3 for texts of 3 and 2 segments. The count includes them: 2 + 2 = 4.
  const auto n = importerAlignement(g, textes, etat, "a.ces", "liens.dat", "Preal", 1, 2, 1);
  ASSERT_EQ(n, std::optional<std::uint32_t>(4));
  const auto l = liens("liens.dat");
  EXPECT_EQ(cotes(l), (Paires{{{0}, {0}}, {{1}, {1}}, {{2, 3}, {2}}, {{4}, {3}}}));
  for (std::size_t k = 0; k < l.size(); ++k) EXPECT_EQ(l[k].num, k + 1);
  const std::string log = journal();
  EXPECT_NE(log.find("s2 s3<->t2"), std::string::npos) << log;
  EXPECT_NE(log.find("Attention les binomes importes ne sont pas des couples simples (points d'ancrage)"),
            std::string::npos);
  EXPECT_NE(log.find("Lecture terminee. 4"), std::string::npos);
  // The import closes its store before returning, so etat must not keep a pointer to that store's
  // index.
  EXPECT_FALSE(g.stores.isOpen(kDbAlignement));
  EXPECT_EQ(etat.treeal1, nullptr);
}

TEST_F(CesImport, ChainAndIndexesOfTheStore) {
  texte(1, {"s1", "s2"});
  texte(2, {"t1", "t2"});
  ecrire("a.ces", fichierCes("<link xtargets=\"s1;t1\"/>\n<link xtargets=\"s1;t2\"/>\n"));
  ASSERT_EQ(importerAlignement(g, textes, "a.ces", "liens.dat", "Al", 1, 2, 0), std::optional<std::uint32_t>(2));
  store::Store& s = g.stores.openReadOnly("lu", "liens.dat", store::Place::in_file);
  const auto r1 = s.first("");
  const auto r2 = s.next(*r1);
  const cellal a = s.read<cellal>(*r1), b = s.read<cellal>(*r2);
  // The ends of the chain point to themselves: the first link is its own prev and the last its own
  // next. A walk must stop on that, not on an empty reference.
  EXPECT_EQ(a.prev, *r1);
  EXPECT_EQ(a.next, *r2);
  EXPECT_EQ(b.prev, *r1);
  EXPECT_EQ(b.next, *r2);
  EXPECT_EQ(s.read<store::Ref>(*s.first(kChaineDebut)), *r1);
  EXPECT_EQ(s.read<store::Ref>(*s.first(kChaineFin)), *r2);
  EXPECT_EQ(s.read<std::uint32_t>(*s.first(kChaineNbbin)), 2u);
  store::Index& i1 = s.openIndex("index1");
  EXPECT_EQ(i1.size(), 2u);  // segment 1 under both links
  // Index keys are segment numbers padded to eight digits; the reference tells apart links sharing
  // a key.
  EXPECT_TRUE(i1.search("00000001", *r1));
  EXPECT_TRUE(i1.search("00000001", *r2));
  g.stores.close("lu");
}

TEST_F(CesImport, PositionsSwappedByTheFileName) {
  texte(1, {"s1"});
  texte(2, {"t1", "t2"});
  ecrire("a.ces", fichierCes("<link xtargets=\"t2;s1\"/>\n"));
  // Positions 2 and 1 say that text 1's ids stand second in xtargets, so "t2;s1" is segment 1 with
  // segment 2.
  ASSERT_EQ(importerAlignement(g, textes, "a.ces", "liens.dat", "Preal", 2, 1, 0), std::optional<std::uint32_t>(1));
  EXPECT_EQ(cotes(liens("liens.dat")), (Paires{{{1}, {2}}}));
}

TEST_F(CesImport, EscapedIdsReadBackAsWritten) {
  texte(1, {"a&b", "s<2>"});
  texte(2, {"t'1", "t2"});
  // The ";" ending a reference must not be taken for the one between the sides: a&amp;b;t&apos;1
  // splits after the b, giving a&b and t'1.
  ecrire("a.ces", fichierCes("<link xtargets='a&amp;b;t&apos;1'/>\n<link xtargets=\"s&lt;2&gt;;t&#50;\"/>\n"));
  ASSERT_EQ(importerAlignement(g, textes, "a.ces", "liens.dat", "Preal", 1, 2, 0), std::optional<std::uint32_t>(2));
  EXPECT_EQ(cotes(liens("liens.dat")), (Paires{{{1}, {1}}, {{2}, {2}}}));
}

// The id index cuts keys at 40 bytes: two ids alike up to there stay apart.
TEST_F(CesImport, LongIdsSharingTheirKeyStayApart) {
  // 45 characters exceed the 40-byte key, so the ids differ only past it. The import has to
  // compare whole ids: "...2" must find segment 2, and "...3" must be reported missing instead of
  // matching a neighbour.
  const std::string tronc(45, 'x');
  texte(1, {tronc + "1", tronc + "2"});
  texte(2, {"t1", "t2"});
  ecrire("a.ces", fichierCes("<link xtargets=\"" + tronc + "2;t2\"/>\n<link xtargets=\"" + tronc + "3;t1\"/>\n"));
  ASSERT_EQ(importerAlignement(g, textes, "a.ces", "liens.dat", "Preal", 1, 2, 0), std::optional<std::uint32_t>(1));
  EXPECT_EQ(cotes(liens("liens.dat")), (Paires{{{2}, {2}}}));
  EXPECT_NE(journal().find("Format ID incorrect ou ID non trouvee pour " + tronc + "3"), std::string::npos);
}

TEST_F(CesImport, PrefixesMissingIdsAndSpacing) {
  texte(1, {"bovary.en-s1", "bovary.en-s2", "s3"});
  texte(2, {"bovary.fr-t1", "bovary.fr-t2", "t3"});
  // The prefix is the document name without folder and extension: corpus/bovary.en.xml makes s1
  // match bovary.en-s1. An id that exists as written, like s3, is found too. In the second link s3
  // is kept and reading of that side stops at s9, leaving 3-2.
  ecrire("a.ces", fichierCes("<link xtargets=\" &nbsp;s1  s2&nbsp; ; t1\"/>\n"   // both found through the prefix
                             "<link xtargets=\"s3 s9 s2;t2\"/>\n"        // s9 missing: s2 is lost too
                             "<link xtargets=\"s9;t3\"/>\n",              // one empty side: dropped
                             "<linkGrp targType=\"s\" fromDoc=\"corpus/bovary.en.xml\" toDoc=\"bovary.fr.xml\">"));
  ASSERT_EQ(importerAlignement(g, textes, "a.ces", "liens.dat", "Preal", 1, 2, 0), std::optional<std::uint32_t>(2))
      << journal();
  EXPECT_EQ(cotes(liens("liens.dat")), (Paires{{{1, 2}, {1}}, {{3}, {2}}}));
  const std::string log = journal();
  // The message quotes the unread rest of the side, blank included, hence the two spaces before s9
  // here and one below.
  EXPECT_NE(log.find("Format ID incorrect ou ID non trouvee pour  s9 s2\n"), std::string::npos) << log;
  EXPECT_NE(log.find("Format ID incorrect ou ID non trouvee pour s9\n"), std::string::npos) << log;
}

TEST_F(CesImport, AFileWithoutLinksGivesTheBorderLinks) {
  texte(1, {"s1"});
  texte(2, {"t1"});
  ecrire("a.ces", fichierCes(""));
  // With one segment a side the borders are 0-0 and 2-2. Without them the count is 0, a value and
  // not an empty optional, and the log reports the failure.
  ASSERT_EQ(importerAlignement(g, textes, "a.ces", "liens.dat", "Preal", 1, 2, 1), std::optional<std::uint32_t>(2));
  EXPECT_EQ(cotes(liens("liens.dat")), (Paires{{{0}, {0}}, {{2}, {2}}}));
  ASSERT_EQ(importerAlignement(g, textes, "a.ces", "vide.dat", "Preal", 1, 2, 0), std::optional<std::uint32_t>(0));
  EXPECT_NE(journal().find("L'importation a echoue : aucun lien n'a ete importe.\nLecture terminee. 0"),
            std::string::npos);
}

TEST_F(CesImport, AMalformedLinkFailsWithoutAStore) {
  texte(1, {"s1", "s2"});
  texte(2, {"t1", "t2"});
  // The second link has no ";", which ends the import: the valid link before it is not kept
  // either.
  ecrire("a.ces", fichierCes("<link xtargets=\"s1;t1\"/>\n<link xtargets=\"s2\"/>\n<link xtargets=\"s2;t2\"/>\n"));
  EtatImport etat;
  EXPECT_EQ(importerAlignement(g, textes, etat, "a.ces", "liens.dat", "Preal", 1, 2, 1),
            std::optional<std::uint32_t>(0));
  EXPECT_FALSE(fs::exists("liens.dat"));
  EXPECT_FALSE(g.stores.isOpen(kDbAlignement));
  EXPECT_FALSE(g.stores.imageExists("liens.dat"));
  // The failure also has to clear the state shared between imports, or the next one would start
  // from this one's leftovers.
  EXPECT_FALSE(g.compte);
  EXPECT_FALSE(etat.refprecedente);
  const std::string log = journal();
  EXPECT_NE(log.find("Importation impossible : redefinissez les positions.\nLecture terminee. Echec de l'importation."),
            std::string::npos)
      << log;
  EXPECT_NE(ecran.find("Echec de l'importation"), std::string::npos);
  // A later import is not touched by the failed one.
  ecrire("b.ces", fichierCes("<link xtargets=\"s2;t2\"/>\n"));
  EXPECT_EQ(importerAlignement(g, textes, "b.ces", "liens.dat", "Preal", 1, 2, 0), std::optional<std::uint32_t>(1));
  EXPECT_EQ(cotes(liens("liens.dat")), (Paires{{{2}, {2}}}));
}

// 1-0 and 0-1 beads are part of any alignment: anchors skip them, alignment
// links keep them with an empty side, and the links after them are read.
TEST_F(CesImport, LinksWithAnEmptySide) {
  texte(1, {"s1", "s2", "s3"});
  texte(2, {"t1", "t2"});
  const std::string f = fichierCes("<link xtargets=\";t1\"/>\n<link xtargets=\"s1 ;\"/>\n<link xtargets=\"s2;t2\"/>\n");
  ecrire("a.ces", f);
  // The type decides: "Preal" keeps just 2-2, while "Al" keeps all three links.
  ASSERT_EQ(importerAlignement(g, textes, "a.ces", "p.dat", "Preal", 1, 2, 0), std::optional<std::uint32_t>(1));
  EXPECT_EQ(cotes(liens("p.dat")), (Paires{{{2}, {2}}}));
  ASSERT_EQ(importerAlignement(g, textes, "a.ces", "a.dat", "Al", 1, 2, 0), std::optional<std::uint32_t>(3));
  EXPECT_EQ(cotes(liens("a.dat")), (Paires{{{}, {1}}, {{1}, {}}, {{2}, {2}}}));
}

TEST_F(CesImport, CorrespondencesOfTokenIds) {
  ecrire("a.ces", fichierCes("<link xtargets=\"w1 w2;v1\"/>\n"));
  // No text is filled here: "Co" links keep their ids as strings instead of looking up segments.
  // The border flag is set but adds nothing, so the count stays 1; there is no chain, and index2
  // is keyed by the token itself.
  ASSERT_EQ(importerAlignement(g, textes, "a.ces", "co.dat", "Co", 1, 2, 1), std::optional<std::uint32_t>(1));
  store::Store& s = g.stores.openReadOnly("lu", "co.dat", store::Place::in_file);
  const cellindco c = s.read<cellindco>(*s.first(""));
  EXPECT_EQ(c, (cellindco{-1.0, {"w1", "w2"}, {"v1"}}));
  EXPECT_FALSE(s.first(kChaineDebut));
  EXPECT_TRUE(s.openIndex("index2").search("v1"));
  g.stores.close("lu");
}

}  // namespace
}  // namespace brivel
