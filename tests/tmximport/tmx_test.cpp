/*
 * Feeds TMX translation memories to lireAlignement and checks the segments, links, counts and log
 * lines it leaves. Small memories are built as strings by unite and tmx, written to the scratch
 * folder, loaded by the Bitexte fixture, then read back from the store files on disk. Link and
 * segment lists carry a sentinel at each end, so expected lists are two longer than the content.
 * The last test instead exports a sample with the real binary and compares the reloaded segments
 * and links with that run's own work files.
 */
#include "import/tmx.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "config/stats.h"
#include "document/stores.h"
#include "foundation/cellal.h"
#include "foundation/etat.h"
#include "foundation/log.h"
#include "foundation/token.h"
#include "foundation/unicode.h"
#include "foundation/wrappers.h"
#include "support/log.h"
#include "support/run.h"
#include "support/scratch.h"

namespace brivel {
namespace {

namespace fs = std::filesystem;
using test::ScratchDir;
using Paires = std::vector<std::pair<listeentier, listeentier>>;

void ecrire(const fs::path& nom, const std::string& texte) {
  // Binary mode and a std::string keep every byte, null bytes included, which the UTF-16 and
  // null-byte inputs rely on. The stream closes on return, so the file is complete before a load
  // opens it.
  std::ofstream f(nom, std::ios::binary);
  f << texte;
}

// Wraps the units in a full document. The header carries a note on purpose: its words must not
// turn up among the segments.
std::string tmx(const std::string& corps) {
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<tmx version=\"1.4\">\n<header srclang=\"en\">"
         "<note>not a segment</note></header>\n<body>\n" +
         corps + "</body>\n</tmx>\n";
}

// Builds one tu with a tuv per pair, in the order given; a language may appear twice, which makes
// a one-to-many link. Nothing is escaped, so markup or entities in the text reach the file as
// written.
std::string unite(const std::string& id, const std::vector<std::pair<std::string, std::string>>& variantes) {
  std::string u = "<tu tuid=\"" + id + "\">\n";
  for (const auto& [lang, texte] : variantes) u += "  <tuv xml:lang=\"" + lang + "\"><seg>" + texte + "</seg></tuv>\n";
  return u + "</tu>\n";
}

// The words of a segment, joined by one blank.
std::string mots(const cellsegment& s) {
  std::string out;
  for (const Token& t : s.tokens) {
    const std::string_view f = tag_valeur(t, "orth");
    // A token without a form adds neither a word nor a second blank. Punctuation is a token of its
    // own, so "It rains." comes out as "It rains ." in the expected lists.
    if (f.empty()) continue;
    if (!out.empty()) out += ' ';
    out += f;
  }
  return out;
}

// Copies out the records of the unnamed chain, sentinels included, so the result outlives the
// store. All the readers here open under the one name "lu", hence the close before each return.
std::vector<cellsegment> segmentsDe(EtatFondation& g, const std::string& fichier) {
  std::vector<cellsegment> out;
  store::Store& s = g.stores.openReadOnly("lu", fichier, store::Place::in_file);
  for (auto r = s.first(""); r; r = s.next(*r)) out.push_back(s.read<cellsegment>(*r));
  g.stores.close("lu");
  return out;
}

// Gives each link as its two lists of segment numbers; an empty list means that side has no
// segment.
Paires liensDe(EtatFondation& g, const std::string& fichier) {
  Paires out;
  store::Store& s = g.stores.openReadOnly("lu", fichier, store::Place::in_file);
  for (auto r = s.first(""); r; r = s.next(*r)) {
    const cellal c = s.read<cellal>(*r);
    out.emplace_back(c.segs1, c.segs2);
  }
  g.stores.close("lu");
  return out;
}

// Holds one project per test: its folder, open log, statistics store and pair of texts. Loads go
// through charger, and results are read back through segments, liens, compte and journal.
class Bitexte : public ::testing::Test {
 protected:
  void SetUp() override {
    openLog(g);
    g.io.captureScreen(&ecran);
    fs::create_directories("temp");
    // This prefix starts the names of the work files, as in ./temp/1-0-0-0_Segment.en.dat, so it
    // is set before the first store is created.
    g.path = "./temp/1-0-0-0";
    // A fatal failure here makes GoogleTest skip the test body, though TearDown still runs.
    ASSERT_TRUE(cree(g, fichierStats, selStats, Place::in_file));
    g.session.append("RepertoireBrivel", test::binaryDir().string() + "/");
    p.longueurencar = 1;
  }
  void TearDown() override {
    db_ferme(g, selStats);
    closeLog(g);
  }

  // The suffixes do double duty: ".en" selects the variants in language en and also appears in
  // store names such as _Segment.en.dat.
  bool charger(const listechaine& fichiers, std::string_view s1 = ".en", std::string_view s2 = ".fr") {
    return lireAlignement(g, textes, p, fichiers, "tmx", "UTF-8", s1, s2, "orth");
  }
  // The fixed file name matters to the callers: segment ids are built from its part before the
  // first dot, as in "memoires-1".
  bool chargerTexte(const std::string& texte) {
    ecrire("memoire.en-fr.tmx", tmx(texte));
    return charger({"memoire.en-fr.tmx"});
  }
  std::string run(std::string_view nom) { return *g.path + std::string(nom); }
  std::vector<cellsegment> segments(std::string_view suffixe) {
    return segmentsDe(g, run("_Segment" + std::string(suffixe) + ".dat"));
  }
  Paires liens() { return liensDe(g, run("_Alignement.dat")); }
  std::uint32_t compte(const std::string& fichier, std::string_view chaine) {
    store::Store& s = g.stores.openReadOnly("lu", fichier, store::Place::in_file);
    auto r = s.first(chaine);
    // A missing chain gives the largest 32-bit value, so it cannot pass for a real count of 0.
    const std::uint32_t v = r ? s.read<std::uint32_t>(*r) : 0xFFFFFFFFu;
    g.stores.close("lu");
    return v;
  }
  std::string journal() {
    // The log is read back from disk, so pending lines have to be written out first.
    g.io.flush(kLogSymbol);
    return test::logText();
  }

  // Declared first, so the current folder is already the scratch one when SetUp makes temp/, and g
  // is destroyed before the folder is removed.
  ScratchDir dir;
  EtatFondation g;
  Textes textes = nouveauxTextes();
  ParametresAlignement p;
  std::string ecran;
};

// The words of the segments between the two sentinels.
std::vector<std::string> phrases(const std::vector<cellsegment>& segs) {
  std::vector<std::string> out;
  // Writing i + 1 < size rather than i < size - 1 avoids unsigned wrap-around on an empty list.
  // Five segments give indexes 1 to 3; two sentinels alone give nothing.
  for (std::size_t i = 1; i + 1 < segs.size(); ++i) out.push_back(mots(segs[i]));
  return out;
}

TEST_F(Bitexte, UnitsBecomeSegmentsOfBothTextsAndOneLinkEach) {
  ASSERT_TRUE(chargerTexte(unite("u1", {{"en", "The cat sleeps."}, {"fr", "Le chat dort."}}) +
                           unite("u2", {{"en", "It rains."}, {"fr", "Il pleut."}}) +
                           unite("u3", {{"en", "Good night."}, {"fr", "Bonne nuit."}})));
  const std::vector<cellsegment> en = segments(".en");
  // Three units plus the opening sentinel 0 and the closing sentinel 4.
  ASSERT_EQ(en.size(), 5u);
  EXPECT_EQ(en.front().num, 0u);
  EXPECT_EQ(en.back().num, 4u);
  EXPECT_EQ(en.back().id, "s4");
  EXPECT_EQ(phrases(en), (std::vector<std::string>{"The cat sleeps .", "It rains .", "Good night ."}));
  EXPECT_EQ(phrases(segments(".fr")), (std::vector<std::string>{"Le chat dort .", "Il pleut .", "Bonne nuit ."}));
  for (std::uint32_t k = 1; k <= 3; ++k) {
    EXPECT_EQ(en[k].num, k);
    EXPECT_EQ(en[k].id, "memoires-" + std::to_string(k));
    EXPECT_TRUE(en[k].tokenRefs.empty());
  }
  // Lengths count spacings and forms; the running length is in characters.
  EXPECT_EQ(en[1].length, 8u);
  // Characters of the forms without the blanks: The 3, cat 3, sleeps 6 and the full stop 1 make
  // 13.
  EXPECT_EQ(en[1].nbCar, 13u);
  EXPECT_EQ(en[1].cumulPos, 13u);
  EXPECT_EQ(en[2].cumulPos, en[1].nbCar + en[2].nbCar);
  // The closing sentinel adds no length, so it repeats the running total of the last real segment.
  EXPECT_EQ(en.back().cumulPos, en[3].cumulPos);
  // Tokens of both texts are numbered in one sequence in reading order.
  EXPECT_EQ(tag_valeur(en[1].tokens[0], "id"), "t1");
  // The first English segment takes t1 to t4, so the French segment of the same unit starts at t5:
  // numbering alternates between the texts unit by unit.
  EXPECT_EQ(tag_valeur(segments(".fr")[1].tokens[0], "id"), "t5");

  EXPECT_EQ(liens(), (Paires{{{0}, {0}}, {{1}, {1}}, {{2}, {2}}, {{3}, {3}}, {{4}, {4}}}));
  // The link count includes both sentinels, while NbSeg below leaves them out and stays at 3.
  EXPECT_EQ(compte(run("_Alignement.dat"), "nbbin"), 5u);
  EXPECT_EQ(compte(run("_Segment.en.dat"), "NbSeg"), 3u);
  EXPECT_EQ(compte(run("_Token.fr.dat"), "NbOcc"), 10u);
  // The load must have closed its own stores; what remains is the statistics store that SetUp
  // opened.
  EXPECT_EQ(g.db_ouvertes, std::vector<std::string>{std::string(selStats)});
  // Closed here so that the statistics can be read back from their file; TearDown then closes the
  // same name again.
  db_ferme(g, selStats);
  EXPECT_EQ(compte(run("_Stats.dat"), "NbOcc.en"), 10u);
  // Characters per French segment are 11, 8 and 10, which makes 29.
  EXPECT_EQ(compte(run("_Stats.dat"), "NbCar.fr"), 29u);

  const std::string j = journal();
  // The unit u2 has two variants, and its line is expected twice in a row. The bare LF matches
  // because logText folds each CR LF.
  EXPECT_NE(j.find("Lecture du couple : u2\nLecture du couple : u2\n"), std::string::npos);
  EXPECT_NE(j.find("Lecture terminee. 5 binomes inseres"), std::string::npos);
  EXPECT_NE(j.find("_Segment.en.dat : 3 phrases, 10 occurrences, 0 tokens."), std::string::npos);
}

TEST_F(Bitexte, UnitShapesAndVariantTexts) {
  ASSERT_TRUE(chargerTexte(
      // two variants of text 2: a 1-2 link
      unite("a", {{"en", "One sentence here."}, {"fr", "Une phrase."}, {"fr", "Deux phrases."}}) +
      // a third language only: no segment, no link
      unite("b", {{"de", "Nur Deutsch."}}) +
      // region subtags and capitals still find their text
      unite("c", {{"EN-GB", "Colour."}, {"fr-FR", "Couleur."}}) +
      // a blank variant leaves its side empty
      unite("d", {{"en", "Untranslated."}, {"fr", "  "}}) +
      // two sentences in one variant stay one segment; the export's join mark cuts
      unite("e", {{"en", "First one. Second one."}, {"fr", "Premier. \xC2\xA4  Second."}}) +
      // prop before the seg, spacing round inline elements, native codes, entities, CDATA, comments
      "<tu tuid=\"f\"><tuv xml:lang=\"en\"><prop type=\"x-ids\">s9</prop><note>n</note>"
      "<seg>The <hi>big</hi> <bpt i=\"1\">&lt;b&gt;</bpt>house<ept i=\"1\">&lt;/b&gt;</ept><ph/> "
      "&amp; caf&#233; <![CDATA[R&D <1>]]><!-- a > b --> ab<ph x=\"1\"/>cd.</seg></tuv>"
      "<tuv lang=\"fr\"><seg>La maison.</seg></tuv></tu>\n"));
  // In unit f the text inside hi stays, the native codes inside bpt and ept go, and ab and cd join
  // because an inline element alone is no word break. The comment holds a > that must not end it
  // early.
  EXPECT_EQ(phrases(segments(".en")),
            (std::vector<std::string>{"One sentence here .", "Colour .", "Untranslated .", "First one . Second one .",
                                      "The big house & café R & D < 1 > abcd ."}));
  EXPECT_EQ(phrases(segments(".fr")),
            (std::vector<std::string>{"Une phrase .", "Deux phrases .", "Couleur .", "Premier .", "Second .",
                                      "La maison ."}));
  // Each text is numbered on its own. Unit a takes French 1 and 2, so unit c links 2 to 3; unit b
  // uses no number; unit e links 4 to 4 and 5. The closing sentinels are therefore 6 and 7.
  EXPECT_EQ(liens(), (Paires{{{0}, {0}},
                             {{1}, {1, 2}},
                             {{2}, {3}},
                             {{3}, {}},
                             {{4}, {4, 5}},
                             {{5}, {6}},
                             {{6}, {7}}}));
}

TEST_F(Bitexte, UnitsLeftOpenAndStrayElements) {
  // A tu that no </tu> closes keeps its link, as does the last one of a file
  // cut after its segments; a seg outside any unit and a stray </tu> are passed over.
  ASSERT_TRUE(chargerTexte("<tuv xml:lang=\"en\"><seg>Stray.</seg></tuv></tu>\n"
                           "<tu><tuv xml:lang=\"en\"><seg>Open one.</seg></tuv><tuv xml:lang=\"fr\"><seg>Ouverte."
                           "</seg></tuv>\n" +
                           unite("2", {{"en", "Closed one."}, {"fr", "Fermee."}}) +
                           "<tu><tuv xml:lang=\"en\"><seg>Last one.</seg></tuv><tuv xml:lang=\"fr\"><seg>Derniere."
                           "</seg></tuv>\n"));
  EXPECT_EQ(phrases(segments(".en")), (std::vector<std::string>{"Open one .", "Closed one .", "Last one ."}));
  // Three units and two sentinels: the stray segment has taken no number and made no link.
  EXPECT_EQ(liens(), (Paires{{{0}, {0}}, {{1}, {1}}, {{2}, {2}}, {{3}, {3}}, {{4}, {4}}}));
  EXPECT_NE(journal().find("1 segment(s) hors d'une unite de traduction ignore(s)."), std::string::npos);
}

TEST_F(Bitexte, Utf16MemoryWithByteOrderMark) {
  // FF FE announces little-endian UTF-16. The XML declaration inside still says utf-8, so the load
  // must not follow it here.
  ecrire("memoire.en-fr.tmx", "\xFF\xFE" + strUTF82StrUni(tmx(unite("1", {{"en", "Caf\xC3\xA9 one."}, {"fr", "Un \xC3\xA9t\xC3\xA9."}}) +
                                                          unite("2", {{"en", "Two."}, {"fr", "Deux."}}))));
  ASSERT_TRUE(lireAlignement(g, textes, p, {"memoire.en-fr.tmx"}, "tmx", "UTF-16", ".en", ".fr", "orth"));
  EXPECT_EQ(phrases(segments(".fr")), (std::vector<std::string>{"Un \xC3\xA9t\xC3\xA9 .", "Deux ."}));
}

TEST_F(Bitexte, SeveralFilesReadInOrder) {
  ecrire("premier.en-fr.tmx", tmx(unite("1", {{"en", "One a."}, {"fr", "Un a."}}) +
                                  unite("2", {{"en", "Two a."}, {"fr", "Deux a."}})));
  ecrire("second.en-fr.tmx", tmx(unite("1", {{"en", "Three b."}, {"fr", "Trois b."}})));
  // The absent file in the middle is logged and passed over; the load still succeeds with the
  // other two.
  ASSERT_TRUE(charger({"premier.en-fr.tmx", "absent.en-fr.tmx", "second.en-fr.tmx"}));
  const std::vector<cellsegment> fr = segments(".fr");
  EXPECT_EQ(phrases(fr), (std::vector<std::string>{"Un a .", "Deux a .", "Trois b ."}));
  // Segment numbers run on across files: the first file gave 1 and 2, so the second starts at 3.
  EXPECT_EQ(fr[3].id, "seconds-3");
  // With several files the token ids carry the file's name.
  EXPECT_EQ(tag_valeur(fr[3].tokens[0], "id"), "second-t16");
  std::vector<listechaine> noms;
  {
    store::Store& s = g.stores.openReadOnly("lu", run("_Segment.fr.dat"), store::Place::in_file);
    for (auto r = s.first("nomDeFichier"); r; r = s.next(*r)) noms.push_back(s.read<listechaine>(*r));
    g.stores.close("lu");
  }
  // Each record pairs a file with the number of its first segment; the absent file gets none.
  EXPECT_EQ(noms, (std::vector<listechaine>{{"premier.en-fr.tmx", "1"}, {"second.en-fr.tmx", "3"}}));
  EXPECT_EQ(liens(), (Paires{{{0}, {0}}, {{1}, {1}}, {{2}, {2}}, {{3}, {3}}, {{4}, {4}}}));
  EXPECT_NE(journal().find("Operation annulee : impossible d'ouvrir le fichier absent.en-fr.tmx"),
            std::string::npos);
}

TEST_F(Bitexte, RefusedLoadsLeaveNoStoreBehind) {
  struct Cas {
    const char* nom;
    listechaine fichiers;
    const char* s1;
    const char* s2;
    const char* message;
  };
  ecrire("bon.en-fr.tmx", tmx(unite("1", {{"en", "One a."}, {"fr", "Un a."}}) +
                              unite("2", {{"en", "Two a."}, {"fr", "Deux a."}})));
  const std::string complet = tmx(unite("1", {{"en", "One a."}, {"fr", "Un a."}}) +
                                 unite("2", {{"en", "Two a."}, {"fr", "Deux a."}}) +
                                 unite("3", {{"en", "Three a."}, {"fr", "Trois a."}}));
  // The 40 characters kept from the third unit end just after its opening seg tag, so the file
  // stops inside a segment.
  ecrire("coupe.en-fr.tmx", complet.substr(0, complet.find("<tu tuid=\"3\">") + 40));
  // Byte 60 is the opening bracket of the header element, so the three null bytes land before any
  // unit.
  ecrire("binaire.en-fr.tmx", complet.substr(0, 60) + std::string(3, '\0') + complet.substr(60));
  ecrire("anglais.en-fr.tmx", tmx(unite("1", {{"en", "One a."}}) + unite("2", {{"en", "Two a."}})));
  // The cut file comes after a good one, to show that units already read do not save the load.
  const Cas cas[] = {
      {"no file", {}, ".en", ".fr", "Fichier vide ou illisible !"},
      {"text 2 in no variant", {"bon.en-fr.tmx"}, ".en", ".de", "Fichier vide ou illisible !"},
      {"text 2 with one-sided units", {"anglais.en-fr.tmx"}, ".en", ".fr", "Fichier vide ou illisible !"},
      {"file cut short", {"bon.en-fr.tmx", "coupe.en-fr.tmx"}, ".en", ".fr", "est coupe avant sa fin"},
      {"binary file", {"binaire.en-fr.tmx"}, ".en", ".fr", "caracteres nuls"},
      {"suffix without a language", {"bon.en-fr.tmx"}, ".en", "", "ne donnent pas les langues"},
  };
  // The cases share one project without any reset between them, so whatever a refusal left behind
  // would carry into the next one.
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    EXPECT_FALSE(charger(c.fichiers, c.s1, c.s2));
    EXPECT_NE(journal().find(c.message), std::string::npos);
    EXPECT_EQ(g.db_ouvertes, std::vector<std::string>{std::string(selStats)});
    for (const char* f : {"_Alignement.dat", "_Token.en.dat", "_Segment.en.dat", "_Token.fr.dat", "_Segment.fr.dat"})
      EXPECT_FALSE(fs::exists(run(f))) << f;
    // The in-memory side must be clear too: no segment index, no segment or character counts in
    // the texts, and no running count in g.
    EXPECT_FALSE(textes[0].treesegid || textes[0].nbseg || textes[1].nbcar || g.compte);
  }
  // The same project then loads a good bitext.
  EXPECT_TRUE(charger({"bon.en-fr.tmx"}));
}

// A TMX that brivel wrote reads back into the segments and links it was written from.
TEST(BitexteExporte, ReadsBackIntoTheSameSegmentsAndLinks) {
  for (const char* format : {"tmx", "full_tmx"}) {
    SCOPED_TRACE(format);
    // A fresh folder for each format, so temp/ holds the work files of a single run when the
    // prefix is looked up.
    ScratchDir dir;
    for (const char* f : {"lighthouse.en.txt", "lighthouse.fr.txt"})
      fs::copy_file(test::sourceDir() / "samples" / f, f);
    const test::RunResult r = test::runBrivel({"lighthouse.en.txt", "lighthouse.fr.txt", "-export_format", format,
                                               "-export_file", "lighthouse.en-fr.tmx"});
    ASSERT_EQ(r.status, 0) << r.out;
    // The run's work files are named by its prefix, temp/H-M-S-C.
    std::string prefixe;
    for (const auto& e : fs::directory_iterator("temp")) {
      const std::string n = e.path().string();
      // The prefix holds the time of the run and cannot be known beforehand, so it is recovered by
      // cutting the known ending off the alignment store's name.
      if (n.ends_with("_Alignement.dat")) prefixe = n.substr(0, n.size() - std::string("_Alignement.dat").size());
    }
    ASSERT_FALSE(prefixe.empty());

    EtatFondation g;
    Textes textes = nouveauxTextes();
    ParametresAlignement p;
    // A log name and a work folder of its own keep the reload apart from the files the binary has
    // just written.
    openLog(g, "relecture.log");
    fs::create_directories("relu");
    g.path = "./relu/";
    ASSERT_TRUE(cree(g, fichierStats, selStats, Place::in_file));
    g.session.append("RepertoireBrivel", test::binaryDir().string() + "/");
    p.longueurencar = 1;
    ASSERT_TRUE(lireAlignement(g, textes, p, {"lighthouse.en-fr.tmx"}, "tmx", "UTF-8", ".en", ".fr", "orth"));
    db_ferme(g, selStats);
    closeLog(g);

    for (const char* suffixe : {".en", ".fr"}) {
      const std::string nom = std::string("_Segment") + suffixe + ".dat";
      const std::vector<cellsegment> avant = segmentsDe(g, prefixe + nom);
      const std::vector<cellsegment> apres = segmentsDe(g, "./relu/" + nom);
      // Guards against a hollow success: two empty lists would compare equal.
      ASSERT_GT(avant.size(), 40u);
      EXPECT_EQ(phrases(apres), phrases(avant)) << suffixe;
      // A fatal check, since the loop below indexes both lists by the size of the first.
      ASSERT_EQ(apres.size(), avant.size());
      for (std::size_t i = 0; i < avant.size(); ++i) {
        EXPECT_EQ(apres[i].num, avant[i].num);
        EXPECT_EQ(apres[i].nbCar, avant[i].nbCar) << i;
      }
    }
    // Links hold segment numbers, which were matched one by one above, so equal lists mean the
    // same pairing.
    EXPECT_EQ(liensDe(g, "./relu/_Alignement.dat"), liensDe(g, prefixe + "_Alignement.dat"));
  }
}

}  // namespace
}  // namespace brivel
