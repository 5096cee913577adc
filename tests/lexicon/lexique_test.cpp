/*
 * Builds bilingual lexicons from a tiny run and compares the pages, text files, stores, log and
 * screen with what is expected. The fixture opens the log, fills the segment stores of two texts
 * and writes their alignment; a test then adds correspondences and calls construire, which hands
 * the whole to creeLexique and records browser launches instead of making them. The lexicon store
 * stays on disk between two builds of one test, so a test that changes the request or the data
 * removes it first, unless reuse is what it checks. File names without a folder rely on the
 * scratch directory being the current one.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "document/stores.h"
#include "foundation/cellal.h"
#include "foundation/cellindco.h"
#include "foundation/keys.h"
#include "foundation/log.h"
#include "foundation/wrappers.h"
#include "lexicon/lexique.h"
#include "lexicon/pagelexique.h"
#include "support/files.h"
#include "support/log.h"
#include "support/scratch.h"

namespace brivel {
namespace {

namespace fs = std::filesystem;

std::string lire(const fs::path& f) { return test::readFile(f); }

std::size_t occurrences(const std::string& texte, const std::string& motif) {
  std::size_t n = 0;
  for (std::size_t p = texte.find(motif); p != std::string::npos; p = texte.find(motif, p + 1)) ++n;
  return n;
}

// One segment to be stored: its id and its tokens. Its number is not given here; `texte` numbers
// the segments from 1 in list order.
struct Phrase {
  std::string id;
  std::vector<Token> tokens;
};

// The id is what correspondences name; the word itself reaches the lexicon only through it.
Token tok(std::string_view orth, std::string_view id) { return Token{{"orth", orth}, {"id", id}}; }

// Two texts in their segment stores, a one-to-one alignment of their
// segments on file, and the correspondences of the run as the learning
// leaves them ("_corresp.dat" with its segment ids and "index3").
class Lexique : public ::testing::Test {
 protected:
  void SetUp() override {
    openLog(g);
    g.io.captureScreen(&ecran);
    // Questions are answered by the tests' texts, "no" when they give none.
    g.io.setKeyboardText("");
    // A prefix rather than a folder: the names of the run's stores are appended to it directly. It
    // has to be set before `alignement`, which builds a file name from it.
    g.path = (scratch.path() / "run").string();
    g.session.append("File1", "chat.en.txt");
    g.session.append("File2", "chat.fr.txt");
    // "cat" and "chat" stand in each of the three segment pairs, so that one equivalent can reach
    // a count of 3.
    texte(1, {{"d1s1", {tok("The", "a1"), tok("cat", "a2")}},
              {"d1s2", {tok("cat", "b1"), tok("sleeps", "b2")}},
              {"d1s3", {tok("a", "c1"), tok("cat", "c2")}}});
    texte(2, {{"d2s1", {tok("Le", "x1"), tok("chat", "x2")}},
              {"d2s2", {tok("chat", "y1"), tok("dort", "y2")}},
              {"d2s3", {tok("un", "z1"), tok("chat", "z2")}}});
    alignement({{{1}, {1}}, {{2}, {2}}, {{3}, {3}}});
  }
  void TearDown() override { closeLog(g); }

  void texte(int cote, const std::vector<Phrase>& phrases) {
    const std::size_t k = static_cast<std::size_t>(cote - 1);
    // Lets a test replace a text that SetUp has already stored: the old store is closed before one
    // of the same name is created.
    if (g.stores.isOpen(cote == 1 ? kDbSegment1 : kDbSegment2)) g.stores.close(cote == 1 ? kDbSegment1 : kDbSegment2);
    store::Store& s = g.stores.create(cote == 1 ? kDbSegment1 : kDbSegment2, "seg" + std::to_string(cote),
                                      store::Place::in_ems);
    // The pointers lead into the store just created, so they are set again each time a text is
    // replaced.
    textes[k].treesegnum = &s.createIndex("index1", 8, 2);
    textes[k].treesegid = &s.createIndex("index2", 40, 2);
    std::uint32_t n = 0;
    for (const Phrase& p : phrases) {
      cellsegment seg;
      seg.num = ++n;
      seg.id = p.id;
      seg.tokens = p.tokens;
      // One record, two ways to it: the number padded to the 8 characters of "index1", and the
      // segment id in "index2".
      const store::Ref r = s.insertEnd("", seg);
      textes[k].treesegnum->insert(num_key(seg.num, 8), r);
      textes[k].treesegid->insert(seg.id, r);
    }
    textes[k].nbseg = n;
  }

  void alignement(const std::vector<std::pair<listeentier, listeentier>>& liens) {
    store::Store& s = g.stores.create("al", *g.path + std::string(kFichierAlignement), store::Place::in_file);
    store::Index& index1 = s.createIndex("index1", 8, 2);
    std::vector<store::Ref> refs;
    // Each record holds the references of its neighbours, and the next one does not exist yet when
    // a record is written. Empty records are therefore inserted first to obtain the references,
    // then replaced.
    for (std::size_t k = 0; k < liens.size(); ++k) refs.push_back(s.insertEnd("", cellal{}));
    for (std::size_t k = 0; k < liens.size(); ++k) {
      // The ends point to themselves. With three links, the (previous, next) positions are (0, 1),
      // (0, 2) and (1, 2).
      const cellal a{static_cast<std::uint32_t>(k + 1), refs[k == 0 ? 0 : k - 1],
                     refs[k + 1 < refs.size() ? k + 1 : k], liens[k].first, liens[k].second, "ok"};
      s.replace(refs[k], a);
      // Only the segment numbers of text 1 lead to a link; those of text 2 are found inside the
      // record.
      for (std::uint32_t n : a.segs1) index1.insert(num_key(n, 8), refs[k]);
    }
    // Both chains take an element of `refs`, so the list of links must not be empty.
    s.insertEnd(kChaineDebut, refs.front());
    s.insertEnd(kChaineFin, refs.back());
    // Closed because the build looks for this store by its file name.
    g.stores.close("al");
  }

  // Each correspondence is (its token ids of text 1, of text 2); the
  // segment of a text-1 token id is the segment that holds it.
  void correspondances(const std::vector<std::pair<listechaine, listechaine>>& liste) {
    store::Store& s = g.stores.create("co", *g.path + std::string(kFichierCorresp), store::Place::in_file);
    store::Index& index3 = s.createIndex("index3", kCleCorresp, kNoeudCorresp);
    const store::Store& seg = g.stores.get(kDbSegment1);
    // Reads text 1 from its open segment store, so `texte(1, ...)` comes before this call. A token
    // id that is not in text 1 gets no entry in "index3", which UnknownIdsAreLoggedAndSkipped
    // uses.
    for (auto r = seg.first(""); r; r = seg.next(*r)) {
      const cellsegment c = seg.read<cellsegment>(*r);
      // One record per segment id, shared by all the tokens of that segment.
      const store::Ref id = s.insertEnd("id", c.id);
      for (const Token& t : c.tokens) index3.insert(tag_valeur(t, "id"), id);
    }
    // Stored in the order given; the order of links and of equal counts in the results follows
    // from it.
    for (const auto& [a, b] : liste) s.insertEnd("", cellindco{0.5, a, b});
    g.stores.close("co");
  }

  bool construire(DemandeLexique d) {
    // Stands in for the launch of a browser: it notes the program and the address, and reports
    // success.
    return creeLexique(g, textes, exportation, lexique, d, [this](const std::string& p, const std::string& a) {
      lancements.emplace_back(p, a);
      return true;
    });
  }
  // Patterns, direction and thresholds keep the defaults of DemandeLexique; the first test finds
  // them stored as "<>", "<>" and 1.
  DemandeLexique demande(std::string sortie, std::string format = "html") {
    DemandeLexique d;
    d.sortie = std::move(sortie);
    d.format = std::move(format);
    return d;
  }
  std::string journal() {
    // Flushed first, or the last messages could be missing from the text read back.
    g.io.flush(kLogSymbol);
    return test::logText();
  }
  std::string lexDat() { return *g.path + std::string(kFichierLexique); }
  // A new lexicon store built by the text road: the rows of the file.
  std::string rangsTexte(DemandeLexique d) {
    // Without this a store left by an earlier call would be reused or refused instead of built for
    // the new request.
    std::filesystem::remove(lexDat());
    d.sortie = "lex.txt";
    d.format = "txt";
    if (!construire(d)) return "(failed)";
    const std::string t = lire("lex.txt");
    // The header ends at the first empty line; 4 is the length of the two line ends searched for.
    return t.substr(t.find("\r\n\r\n") + 4);
  }

  // Declared first, so it is destroyed last, after the stores and streams held by `g`.
  test::ScratchDir scratch;
  EtatFondation g;
  Textes textes = nouveauxTextes();
  EtatExport exportation;
  EtatLexique lexique;
  std::string ecran;
  std::vector<std::pair<std::string, std::string>> lancements;
};

TEST_F(Lexique, TheHtmlRoadWritesTheBitextTheLexiconAndTheFramePage) {
  // The first three pair "cat" with "chat" in segments 1, 3 and 2; the fourth pairs "cat" with
  // "Le". Hence the counts 3 and 1 and the link order d1s1, d1s3, d1s2 below.
  correspondances({{{"a2"}, {"x2"}}, {{"c2"}, {"z2"}}, {{"b1"}, {"y1"}}, {{"a2"}, {"x1"}}});
  fs::create_directory("out");
  ASSERT_TRUE(construire(demande("out/lex.html"))) << journal();

  EXPECT_EQ(lire("out/lex.html"),
            "<html>\r\n<head>\r\n<title>Lexique avec bi-texte</title>\r\n</head>\r\n"
            "<frameset rows=\"70%,*\" framespacing=\"0\" border=\"1\">\r\n"
            "  <frame src=\"lex_lex.html\" name=\"lexique\"/>\r\n"
            "  <frame src=\"lex_bitext.html\" name=\"bitext\" />\r\n"
            "</frameset>\r\n</html>\r\n");
  EXPECT_NE(lire("out/lex_bitext.html").find("s_d1s2"), std::string::npos);

  const std::string page = lire("out/lex_lex.html");
  EXPECT_NE(page.find("<b>Fichier source : chat.en.txt</b><br>\r\n<b>Fichier cible : chat.fr.txt</b><br>\r\n"
                      "<b>Filtrage langue source :&lt;&gt;<br>Filtrage langue cible : &lt;&gt;</b>\r\n"
                      "<table cellspacing=\"5\">\r\n<tr><td width=\"20%\" class=\"source\">Langue source</td>"
                      "<td class=\"cible\">Langue cible</td><tr>\r\n"),
            std::string::npos);
  // Most frequent first, each recording a link to its sentence pair, the
  // oldest first.
  const auto lien = [](const std::string& s1, const std::string& s2, const std::string& m1, const std::string& m2) {
    // The address leads to the anchor of the text-1 segment in the bitext page; the script call
    // receives both segment ids and the two words to highlight.
    return "<a href=\"lex_bitext.html#s_" + s1 + "\" target=\"bitext\" onclick=\"parent.bitext.h('" + s1 + "','" +
           s2 + "','" + m1 + "','" + m2 + "')\">" + s1 + "</a> ";
  };
  EXPECT_NE(page.find("<tr><td class=\"source\">cat</td><td class=\"target\">chat (3) :  " +
                      lien("d1s1", "d2s1", "cat", "chat") + lien("d1s3", "d2s3", "cat", "chat") +
                      lien("d1s2", "d2s2", "cat", "chat") + "<br/>Le (1) :  " + lien("d1s1", "d2s1", "cat", "Le") +
                      "</td></tr>\r\n</table>\r\n</body>\r\n</html>\r\n"),
            std::string::npos)
      << page;
  // One entry only: the three "cat" tokens have different ids but share the word.
  EXPECT_EQ(occurrences(page, "<tr><td class=\"source\">"), 1u);

  // The store keeps the tokens of both texts, the entry and how it was built.
  store::Store& s = g.stores.openReadOnly("lx", lexDat(), store::Place::in_file);
  EXPECT_EQ(s.read<std::string>(*s.first("motif1")), "<>");
  EXPECT_EQ(s.read<std::string>(*s.first("motif2")), "<>");
  EXPECT_EQ(s.read<std::uint8_t>(*s.first("direction")), 1);
  // Every token of a text is indexed, paired or not: three segments of two tokens make 6.
  EXPECT_EQ(s.openIndex("IndexSource").size(), 6u);
  EXPECT_EQ(s.openIndex("IndexTarget").size(), 6u);
  const EntreeLexique e = s.read<EntreeLexique>(*s.openIndex("IndexDico").search("cat"));
  // The store keeps the segment ids newest first, the reverse of the order in the page.
  EXPECT_EQ(e, (EntreeLexique{dic{"chat", 3, {"d1s2", "d1s3", "d1s1"}}, dic{"Le", 1, {"d1s1"}}}));
  g.stores.close("lx");

  // Without a browser the page's path is shown; the stores are closed.
  EXPECT_TRUE(lancements.empty());
  EXPECT_NE(ecran.find("Lexicon page: " + (scratch.path() / "out/lex.html").string()), std::string::npos);
  EXPECT_FALSE(g.stores.isOpen(kDbLexiqueBilingue));
  EXPECT_TRUE(lexique.transittok.empty());
}

TEST_F(Lexique, TheTextRoadAndItsHeader) {
  // A correspondence counts each word of one side with each of the other: {a2, a1} with {x1} gives
  // both cat-Le and The-Le. Rows follow byte order, capitals first, and equal counts keep the
  // order in which they were met, "un" before "Le".
  correspondances({{{"a2"}, {"x2"}}, {{"c2"}, {"z2"}}, {{"c2"}, {"z1"}}, {{"a2", "a1"}, {"x1"}}, {{"b1"}, {"y1"}}});
  ASSERT_TRUE(construire(demande("lex.txt", "txt")));
  EXPECT_EQ(lire("lex.txt"),
            "Fichier g\xC3\xA9n\xC3\xA9r\xC3\xA9 par Brivel\r\n"
            "Lexique bilingue automatiquement extrait par BRIVEL\r\n"
            "Fichier source : chat.en.txt\r\nFichier Cible : chat.fr.txt\r\n"
            "Requete langue source : <>\r\nRequete langue cible : <>\r\n\r\n"
            "The\tLe (1) \r\n"
            "cat\tchat (3) un (1) Le (1) \r\n");
  EXPECT_TRUE(lancements.empty());
  EXPECT_EQ(ecran.find("Lexicon page"), std::string::npos);
}

TEST_F(Lexique, AFormatOtherThanHtmlOrTxtFailsAndLeavesNoFile) {
  correspondances({{{"a2"}, {"x2"}}});
  // "HTML" shows that the format is compared with its case.
  for (const char* format : {"HTML", "csv"}) {
    EXPECT_FALSE(construire(demande("lex.out", format))) << format;
    EXPECT_FALSE(fs::exists("lex.out")) << format;
    EXPECT_FALSE(g.stores.isOpen(kDbLexiqueBilingue));
  }
}

TEST_F(Lexique, ThresholdsOfCountAndShareCutTheListOfEquivalents) {
  // cat: chat 3, Le 1, un 1 (total 5).
  correspondances({{{"a2"}, {"x2"}}, {{"c2"}, {"z2"}}, {{"b1"}, {"y1"}}, {{"a2"}, {"x1"}}, {{"c2"}, {"z1"}}});
  struct Cas {
    double minCount, minShare;
    const char* ligne;
  };
  // Both limits are inclusive. Of 5 in all, "chat" has a share of 3/5 = 0.6 and the others 1/5 =
  // 0.2, so 0.6 keeps "chat" and 0.2 keeps the three. A minimum count of 4 leaves no equivalent,
  // and the row goes with them.
  for (const Cas& c : {Cas{0, 0, "cat\tchat (3) Le (1) un (1) \r\n"}, Cas{2, 0, "cat\tchat (3) \r\n"},
                       Cas{0, 0.6, "cat\tchat (3) \r\n"}, Cas{0, 0.2, "cat\tchat (3) Le (1) un (1) \r\n"},
                       Cas{4, 0, ""}}) {
    DemandeLexique d;
    d.minCount = c.minCount;
    d.minShare = c.minShare;
    EXPECT_EQ(rangsTexte(d), c.ligne) << c.minCount << " " << c.minShare;
  }
  // In the page a list cut short ends with its separator.
  std::filesystem::remove(lexDat());
  DemandeLexique d = demande("lex.html");
  d.minCount = 2;
  ASSERT_TRUE(construire(d));
  EXPECT_NE(lire("lex_lex.html").find("')\">d1s2</a> <br/></td></tr>"), std::string::npos);
}

TEST_F(Lexique, AnEquivalentShowsAtMostAThousandLinks) {
  for (std::size_t n : {std::size_t{1000}, std::size_t{1001}}) {
    // Identical pairs, so the single equivalent gets n links. The count shown stays n, while links
    // stop at 1000 and the mark "[...]" appears from 1001 on.
    std::vector<std::pair<listechaine, listechaine>> liste(n, {{"a2"}, {"x2"}});
    correspondances(liste);
    std::filesystem::remove(lexDat());
    ASSERT_TRUE(construire(demande("lex.html")));
    const std::string page = lire("lex_lex.html");
    EXPECT_EQ(occurrences(page, "<a href="), 1000u) << n;
    EXPECT_EQ(occurrences(page, "[...]"), n > 1000 ? 1u : 0u) << n;
    EXPECT_NE(page.find("chat (" + std::to_string(n) + ") :  "), std::string::npos);
  }
}

TEST_F(Lexique, AStoreIsReusedOnlyForTheSamePatternsAndDirection) {
  correspondances({{{"a2"}, {"x2"}}});
  ASSERT_TRUE(construire(demande("lex.txt", "txt")));
  // Reused, it is not collected again: the correspondences are gone.
  std::filesystem::remove(*g.path + std::string(kFichierCorresp));
  // Answers the question whether to build the store again; "n" keeps it.
  g.io.setKeyboardText("n\n");
  ASSERT_TRUE(construire(demande("lex.txt", "txt")));
  // The row can come only from the kept store, since its source file has just been removed.
  EXPECT_NE(lire("lex.txt").find("cat\tchat (1) \r\n"), std::string::npos);
  EXPECT_NE(journal().find("Ouverture du fichier de lexique (lex.dat)."), std::string::npos);

  struct Cas {
    const char* source;
    const char* cible;
    std::uint8_t direction;
  };
  // Each case changes one thing from the stored request: the source pattern, the target pattern or
  // the direction. With the answer "n" the build then fails rather than show a lexicon made for
  // another request.
  for (const Cas& c : {Cas{"<cat>", "<>", 1}, Cas{"<>", "", 1}, Cas{"<>", "<>", 2}}) {
    g.io.setKeyboardText("n\n");
    DemandeLexique d = demande("lex.txt", "txt");
    d.motifSource = c.source;
    d.motifCible = c.cible;
    d.direction = c.direction;
    EXPECT_FALSE(construire(d)) << c.source << " " << c.cible << " " << int(c.direction);
    EXPECT_FALSE(g.stores.isOpen(kDbLexiqueBilingue));
  }
  EXPECT_NE(journal().find("construit avec d'autres motifs ou dans l'autre sens"), std::string::npos);
  // Answered "o", it is built again.
  g.io.setKeyboardText("o\n");
  DemandeLexique d = demande("lex.txt", "txt");
  d.direction = 2;
  ASSERT_TRUE(construire(d));
  // The rebuild finds no correspondence file, so the absence of the row proves that the old
  // entries were thrown away.
  EXPECT_EQ(lire("lex.txt").find("chat\t"), std::string::npos) << "no correspondence left to collect";
}

TEST_F(Lexique, PatternsKeepTheWordsTheyRecognise) {
  correspondances({{{"a2", "a1"}, {"x2", "x1"}}, {{"b1", "b2"}, {"y2"}}});
  struct Cas {
    const char* source;
    const char* cible;
    const char* corps;
  };
  // With no filter the six pairs are The and cat with chat and Le, then cat and sleeps with dort.
  // In the third case "sleeps" passes the source pattern but loses its row, because its one
  // equivalent, "dort", does not pass the target pattern.
  for (const Cas& c :
       {Cas{"<>", "<>", "The\tchat (1) Le (1) \r\ncat\tchat (1) Le (1) dort (1) \r\nsleeps\tdort (1) \r\n"},
        Cas{"<cat>", "", "cat\tchat (1) Le (1) dort (1) \r\n"},
        Cas{"<cat>|<sleeps>", "<chat>", "cat\tchat (1) \r\n"},
        Cas{"<orth=/s.*>", "<>", "sleeps\tdort (1) \r\n"}}) {
    DemandeLexique d;
    d.motifSource = c.source;
    d.motifCible = c.cible;
    EXPECT_EQ(rangsTexte(d), c.corps) << c.source << " " << c.cible;
    // The working state of the patterns has to be empty after a build, since the same `lexique`
    // serves the next one.
    EXPECT_TRUE(lexique.transittok.empty());
    EXPECT_TRUE(lexique.etatinitial_debut.empty());
  }
}

TEST_F(Lexique, KeysOfTaggedTokensAndTheirWords) {
  // The base, when there is one, replaces the form; a tag that is not empty follows after a
  // hyphen. The attribute name may also be in capitals.
  EXPECT_EQ(cle(Token{{"orth", "chats"}}), "chats");
  EXPECT_EQ(cle(Token{{"orth", "chats"}, {"base", "chat"}}), "chat");
  EXPECT_EQ(cle(Token{{"orth", "chats"}, {"base", "chat"}, {"ctag", ""}}), "chat");
  EXPECT_EQ(cle(Token{{"orth", "chats"}, {"BASE", "chat"}, {"ctag", "NOM"}}), "chat-NOM");
  // The cut is at the last hyphen, so a word with a hyphen of its own keeps it when a tag follows.
  // A key without a hyphen is returned whole.
  EXPECT_EQ(mot("chat-NOM"), "chat");
  EXPECT_EQ(mot("a-b-c"), "a-b");
  EXPECT_EQ(mot("chat"), "chat");

  // Two forms of one base and tag share an entry; the row shows the key,
  // the link highlights the form of the segment.
  texte(1, {{"d1s1", {Token{{"orth", "chats"}, {"base", "chat"}, {"ctag", "NOM"}, {"id", "a1"}}}},
            {"d1s2", {Token{{"orth", "chat"}, {"base", "chat"}, {"ctag", "NOM"}, {"id", "b1"}}}}});
  texte(2, {{"d2s1", {tok("cats", "x1")}}, {"d2s2", {tok("cat", "y1")}}});
  // The texts now have two segments each, so the alignment of SetUp, with its third link, is
  // replaced as well.
  alignement({{{1}, {1}}, {{2}, {2}}});
  correspondances({{{"a1"}, {"x1"}}, {{"b1"}, {"y1"}}});
  ASSERT_TRUE(construire(demande("lex.html")));
  const std::string page = lire("lex_lex.html");
  EXPECT_NE(page.find("<td class=\"source\">chat-NOM</td><td class=\"target\">cats (1) :  "), std::string::npos);
  EXPECT_NE(page.find("h('d1s1','d2s1','chats','cats')"), std::string::npos);
  EXPECT_NE(page.find("<br/>cat (1) :  "), std::string::npos);
}

TEST_F(Lexique, InTheOtherDirectionEntriesAreWordsOfText2) {
  correspondances({{{"a2"}, {"x2"}}, {{"b1"}, {"y1"}}});
  DemandeLexique d = demande("lex.html");
  // Entries now come from text 2: "chat" gets "cat" twice, from the pairs a2-x2 and b1-y1.
  d.direction = 2;
  ASSERT_TRUE(construire(d));
  const std::string page = lire("lex_lex.html");
  EXPECT_NE(page.find("class=\"source\">Langue cible</td><td class=\"cible\">Langue source</td>"), std::string::npos);
  // The segment ids are those of text 1; each word is highlighted in its own text.
  EXPECT_NE(page.find("<td class=\"source\">chat</td><td class=\"target\">cat (2) :  "
                      "<a href=\"lex_bitext.html#s_d1s1\" target=\"bitext\" "
                      "onclick=\"parent.bitext.h('d1s1','d2s1','cat','chat')\">d1s1</a> "),
            std::string::npos)
      << page;
}

TEST_F(Lexique, UnknownIdsAreLoggedAndSkipped) {
  // A token id unknown to the lexicon store is left out of its pair; a
  // correspondence whose first id has no segment is skipped, and the ones
  // after it still count.
  correspondances({{{"a2", "q9"}, {"x2"}}, {{"zz"}, {"y1"}}, {{"b1"}, {"y1"}}, {{}, {"y2"}}});
  // Two pairs remain: a2-x2, once q9 is dropped, and b1-y1. The last correspondence has no word on
  // the side of text 1 and adds nothing.
  EXPECT_EQ(rangsTexte({}), "cat\tchat (2) \r\n");
  const std::string log = journal();
  EXPECT_NE(log.find("q9 non trouvee !"), std::string::npos);
  EXPECT_NE(log.find("Correspondance ignoree : le segment de zz non trouve !"), std::string::npos);
}

TEST_F(Lexique, MissingStoresOfTheRun) {
  // Without correspondences the lexicon is empty and still written.
  ASSERT_TRUE(construire(demande("lex.html")));
  const std::string page = lire("lex_lex.html");
  EXPECT_EQ(occurrences(page, "<tr><td class=\"source\">"), 0u);
  EXPECT_NE(page.find("</table>\r\n</body>\r\n</html>\r\n"), std::string::npos);
  EXPECT_NE(journal().find("_corresp.dat n'existe pas !"), std::string::npos);
  // Without the alignment store there is no bitext page to link to.
  std::filesystem::remove(*g.path + std::string(kFichierAlignement));
  std::filesystem::remove("lex_bitext.html");
  // The lexicon store of the first build is still there; the missing alignment alone makes this
  // one fail, before the lexicon page is written.
  EXPECT_FALSE(construire(demande("lex2.html")));
  EXPECT_FALSE(fs::exists("lex2_lex.html"));
  EXPECT_NE(journal().find("_Alignement.dat n'existe pas !"), std::string::npos);
}

TEST_F(Lexique, EverythingWrittenIsEscapedForWhereItGoes) {
  // Quotes, angle brackets and a backslash are placed in ids as well as in words, because each
  // goes to several places of the page with different rules.
  texte(1, {{"s'1\"<", {tok("a\"b", "a1"), tok("l'eau", "a2")}}});
  texte(2, {{"t\\1", {tok("<c>", "x1"), tok("x\\y", "x2")}}});
  alignement({{{1}, {1}}});
  correspondances({{{"a1", "a2"}, {"x1", "x2"}}});
  g.session.removeAll("File1");
  g.session.append("File1", "<b>&.en.txt");
  ASSERT_TRUE(construire(demande("lex.html")));
  const std::string page = lire("lex_lex.html");
  // None of these may appear unescaped anywhere in the page.
  for (const char* brut : {"a\"b", "<c>", "<b>&", "s'1\"<"}) EXPECT_EQ(page.find(brut), std::string::npos) << brut;
  EXPECT_NE(page.find("Fichier source : &lt;b&gt;&amp;.en.txt"), std::string::npos);
  EXPECT_NE(page.find("<td class=\"source\">a&quot;b</td><td class=\"target\">&lt;c&gt; (1) :  "),
            std::string::npos)
      << page;
  // The fragment as a URL; the arguments as JavaScript strings, within
  // their attribute; the link text as HTML.
  EXPECT_NE(page.find("<a href=\"lex_bitext.html#s_s%271%22%3C\" target=\"bitext\" "
                      "onclick=\"parent.bitext.h('s\\'1\\x22\\x3C','t\\\\1','a\\x22b','\\x26lt;c\\x26gt;')\">"
                      "s'1&quot;&lt;</a> "),
            std::string::npos)
      << page;
  EXPECT_NE(page.find("h('s\\'1\\x22\\x3C','t\\\\1','l\\'eau','x\\\\y')"), std::string::npos);

  // The text file holds the words as they are.
  std::filesystem::remove(lexDat());
  ASSERT_TRUE(construire(demande("lex.txt", "txt")));
  EXPECT_NE(lire("lex.txt").find("a\"b\t<c> (1) x\\y (1) \r\nl'eau\t<c> (1) x\\y (1) \r\n"), std::string::npos);

  // The newline has a short escape; another control character is written as \x and two digits.
  EXPECT_EQ(chaineJavaScript("a'b\\c\"d<e>&\n\x01"), "a\\'b\\\\c\\x22d\\x3Ce\\x3E\\x26\\n\\x01");
}

TEST_F(Lexique, TheBrowserIsStartedOnlyWhenTheSessionNamesAnExecutable) {
  correspondances({{{"a2"}, {"x2"}}});
  // Two real files, of which only the first gets the right to execute.
  std::ofstream("navigateur") << "#!/bin/sh\n";
  std::ofstream("texte") << "pas un programme\n";
  fs::permissions("navigateur", fs::perms::owner_all);
  const std::string navigateur = (scratch.path() / "navigateur").string();
  struct Cas {
    std::string valeur;
    bool lance;
  };
  // A bare name such as "firefox" is not searched for, and a folder is refused although folders
  // usually carry the execute bit. In these cases the build still succeeds and the path is shown
  // on the screen.
  for (const Cas& c : {Cas{navigateur, true}, Cas{"firefox", false}, Cas{"texte", false},
                       Cas{scratch.path().string(), false}, Cas{"", false}}) {
    lancements.clear();
    ecran.clear();
    g.session.removeAll("Navigateur");
    g.session.append("Navigateur", c.valeur);
    std::filesystem::remove(lexDat());
    // The blank and '#' test the address: an unescaped '#' would start a fragment and cut the file
    // name short.
    ASSERT_TRUE(construire(demande("l ex#.html")));
    const std::string page = (scratch.path() / "l ex#.html").string();
    if (c.lance) {
      ASSERT_EQ(lancements.size(), 1u);
      EXPECT_EQ(lancements[0].first, navigateur);
      EXPECT_EQ(lancements[0].second, "file://" + scratch.path().string() + "/l%20ex%23.html");
      EXPECT_EQ(ecran.find("Lexicon page"), std::string::npos);
    } else {
      EXPECT_TRUE(lancements.empty()) << c.valeur;
      EXPECT_NE(ecran.find("Lexicon page: " + page), std::string::npos) << c.valeur;
    }
  }
  // The frame page names the two others as URLs.
  EXPECT_NE(lire("l ex#.html").find("<frame src=\"l%20ex%23_lex.html\" name=\"lexique\"/>"), std::string::npos);
}

TEST(LancerNavigateur, TheAddressIsOneArgumentThatNoShellReads) {
  test::ScratchDir scratch;
  // The script writes its argument count and first argument, then renames the file. The loop below
  // can thus see "recu" only once it is complete.
  std::ofstream("prog") << "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > recu.tmp && mv recu.tmp recu\n";
  fs::permissions("prog", fs::perms::owner_all);
  // Read by a shell, this text would create the files pris, pris2 and pris3.
  const std::string adresse = "file:///a b;touch pris $(touch pris2) `touch pris3`";
  ASSERT_TRUE(lancerNavigateur((scratch.path() / "prog").string(), adresse));
  // The launch may return before the program has finished, so the test polls for up to 500 x 10
  // ms, 5 seconds.
  for (int k = 0; k < 500 && !fs::exists("recu"); ++k) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(lire("recu"), "1|" + adresse);
  EXPECT_FALSE(fs::exists("pris") || fs::exists("pris2") || fs::exists("pris3"));
  // A program that does not exist is reported to the caller as a failed launch.
  EXPECT_FALSE(lancerNavigateur((scratch.path() / "absent").string(), adresse));
}

}  // namespace
}  // namespace brivel
