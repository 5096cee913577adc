// Tagger output, and stored pairs given back as input.

#include <filesystem>

#include "reading_fixture.h"

namespace brivel::test {
namespace {

namespace fs = std::filesystem;

// Lists the attributes of each token as name=value in their stored order, so the comparisons below
// also fix the order of orth, id, base, ctag and msd. at() throws if an attribute has no value
// part.
std::vector<std::vector<std::string>> items(const cellsegment& s) {
  std::vector<std::vector<std::string>> out;
  for (const Token& t : s.tokens) {
    std::vector<std::string> valeurs;
    for (const auto& it : t.items()) valeurs.push_back(it.at(0) + "=" + it.at(1));
    out.push_back(valeurs);
  }
  return out;
}

TEST_F(LectureTest, TaggerOutputGivesOneSegmentPerSentence) {
  ecrireFichier("chat.fr.ttg",
                "Le\tDET:ART\tle\r\nchat\tNOM\tchat\r\n.\tSENT\t.\r\n"
                "Il\tPRO:PER\til\nbad line\n"
                "dort\tVER:pres:3\tdormir\n!\tsent\t!\n"
                "Fin\tNOM\tfin\n");  // no sentence end after the last lines
  ASSERT_TRUE(lireTexte({"chat.fr.ttg"}, "ttg", "UTF-8", ".fr"));
  Contenu c = contenuRun(".fr");
  // Three sentences and the two sentinels; the third sentence holds the line left after the last
  // sentence end.
  ASSERT_EQ(c.segments.size(), 5u);
  EXPECT_EQ(c.segments[1].id, "s1");
  EXPECT_EQ(items(c.segments[1]),
            (std::vector<std::vector<std::string>>{
                {"orth=Le", "id=t1", "base=le", "ctag=DET", "msd=ART"},
                {"orth=chat", "id=t2", "base=chat", "ctag=NOM", "msd="},
                {"orth=.", "id=t3", "base=.", "ctag=SENT", "msd="}}));
  EXPECT_EQ(c.segments[1].length, 3u);
  // Characters of the forms without spacing: Le, chat and the full stop give 2 + 4 + 1 = 7.
  EXPECT_EQ(c.segments[1].nbCar, 7u);
  // A malformed line spends a token number; two colons keep the whole tag;
  // a lower-case sentence end is written back as SENT.
  EXPECT_EQ(items(c.segments[2]),
            (std::vector<std::vector<std::string>>{
                {"orth=Il", "id=t4", "base=il", "ctag=PRO", "msd=PER"},
                {"orth=dort", "id=t6", "base=dormir", "ctag=VER:pres:3", "msd="},
                {"orth=!", "id=t7", "base=!", "ctag=SENT", "msd="}}));
  // Lines after the last sentence end are not lost.
  EXPECT_EQ(c.segments[3].id, "s3");
  EXPECT_EQ(formes(c.segments[3]), std::vector<std::string>{"Fin"});
  EXPECT_EQ(compte(fichierRun("_Token.fr.dat"), "NbOcc"), 8u);  // t1..t8, the bad line included
  const std::string log = journal();
  // The log counts sentences from 0 while the ids count from s1, so No 2 belongs to s3, the
  // sentence without an end mark. No further pass may follow it.
  EXPECT_NE(log.find("Lecture de la phrase No 0\n"), std::string::npos);
  EXPECT_NE(log.find("Lecture de la phrase No 2\n"), std::string::npos);
  EXPECT_EQ(log.find("Lecture de la phrase No 3\n"), std::string::npos);
}

// Exactly one colon cuts the tag into ctag and msd. With none, or with two as in VER:pres:3, the
// whole tag goes to ctag and msd stays empty; a lone colon leaves both empty.
TEST_F(LectureTest, CtagMsdSplitsAtOneColonOnly) {
  struct Cas {
    std::string tag, ctag, msd;
  };
  for (const Cas& k : std::vector<Cas>{{"DET:ART", "DET", "ART"},
                                       {"NOM", "NOM", ""},
                                       {"VER:pres:3", "VER:pres:3", ""},
                                       {":", "", ""},
                                       {"", "", ""}}) {
    CtagMsd r = ctagmsd(k.tag);
    EXPECT_EQ(r.ctag, k.ctag) << k.tag;
    EXPECT_EQ(r.msd, k.msd) << k.tag;
  }
}

// Makes its dat input by reading a text first: the resulting stores are copied under corpus and
// their content is kept in lu for comparison.
class DatTest : public LectureTest {
 protected:
  // Reads a text and keeps copies of its stores as -save_dat names them.
  void sauver(const std::string& texte) {
    ecrireFichier("corpus/bovary.en.txt", texte);
    ASSERT_TRUE(lireTexte({"corpus/bovary.en.txt"}));
    lu = contenuRun();
    ASSERT_TRUE(platform::copyFile(fichierRun("_Segment.en.dat"), "corpus/bovary.seg.en.dat"));
    ASSERT_TRUE(platform::copyFile(fichierRun("_Token.en.dat"), "corpus/bovary.tok.en.dat"));
    // Starts a fresh prefix and statistics store, so files and figures found there afterwards can
    // only come from the dat reading.
    nouveauRun("20-0-0-0");
  }
  Contenu lu;
};

TEST_F(DatTest, SavedPairReadsBack) {
  sauver("One fine day. Two fine days. Three.\n");
  // Kept as bytes, to show later that the reading did not change the file it was given.
  const std::string avant = lireFichier("corpus/bovary.seg.en.dat");
  ASSERT_TRUE(lireTexte({"corpus/bovary.seg.en.dat"}, "dat"));
  EXPECT_EQ(chercheStatsInt(g, "NbSeg.en"), "3");
  EXPECT_EQ(chercheStatsInt(g, "NbTok.en"), std::to_string(lu.types.size() - 1));
  // The three sentences hold 4 + 4 + 2 tokens, punctuation included.
  EXPECT_EQ(chercheStatsInt(g, "NbOcc.en"), "10");
  EXPECT_EQ(chercheStatsInt(g, "NbCar.en"), "");
  EXPECT_NE(journal().find("bovary.seg.en.dat : 3 phrases, 10 occurrences, " + std::to_string(lu.types.size() - 1) +
                           " tokens.\n"),
            std::string::npos);
  // The given pair is used where it is, unchanged; nothing is made under the run prefix.
  EXPECT_EQ(lireFichier("corpus/bovary.seg.en.dat"), avant);
  EXPECT_FALSE(fs::exists(fichierRun("_Token.en.dat")));
  Contenu c = contenu("corpus/bovary.seg.en.dat", "corpus/bovary.tok.en.dat");
  EXPECT_EQ(c.segments, lu.segments);
  EXPECT_EQ(c.types, lu.types);
}

TEST_F(DatTest, RunStoreNamesFindTheirTokenStore) {
  sauver("One fine day. Two fine days.\n");
  fs::create_directories("kept");
  // Copied under the names a run gives its stores, to show that the token store is also found from
  // _Segment, not just from .seg.
  ASSERT_TRUE(platform::copyFile("corpus/bovary.seg.en.dat", "kept/_Segment.en.dat"));
  ASSERT_TRUE(platform::copyFile("corpus/bovary.tok.en.dat", "kept/_Token.en.dat"));
  ASSERT_TRUE(lireTexte({"kept/_Segment.en.dat"}, "dat"));
  EXPECT_EQ(chercheStatsInt(g, "NbOcc.en"), "8");
  // Only the file name is changed: the folder Segments stays, .seg becomes .tok and _Segment
  // becomes _Token. A name with neither part comes back as it is.
  EXPECT_EQ(nomTokenDeSegment("Segments/x.seg.en.dat"), "Segments/x.tok.en.dat");
  EXPECT_EQ(nomTokenDeSegment("a\\_Segment1.dat"), "a\\_Token1.dat");
  EXPECT_EQ(nomTokenDeSegment("plain.dat"), "plain.dat");
}

TEST_F(DatTest, SegmentStoreAloneGetsAnEmptyTokenStore) {
  sauver("One fine day. Two fine days.\n");
  ASSERT_TRUE(platform::deleteFile("corpus/bovary.tok.en.dat"));
  ASSERT_TRUE(lireTexte({"corpus/bovary.seg.en.dat"}, "dat"));
  const std::string log = journal();
  EXPECT_NE(log.find("Attention, comme le fichier bovary.tok.en.dat n'existe pas, vous ne pourrez relancer "
                     "l'extraction des points d'ancrage dans ce projet.\n"),
            std::string::npos);
  EXPECT_NE(log.find("Creation de _Token.en.dat vide.\n"), std::string::npos);
  // Occurrences and tokens follow the new empty token store and are zero, although the two
  // segments were saved with their tokens; the sentence count is still 2.
  EXPECT_NE(log.find("bovary.seg.en.dat : 2 phrases, 0 occurrences, 0 tokens.\n"), std::string::npos);
  EXPECT_EQ(compte(fichierRun("_Token.en.dat"), "NbTok"), 0u);
  EXPECT_EQ(compte(fichierRun("_Token.en.dat"), "NbOcc"), 0u);
  EXPECT_EQ(chercheStatsInt(g, "NbSeg.en"), "2");
  EXPECT_EQ(chercheStatsInt(g, "NbOcc.en"), "0");

  // A name that says nothing of its token store: the warning names the file itself.
  nouveauRun("20-0-0-1");
  ASSERT_TRUE(platform::copyFile("corpus/bovary.seg.en.dat", "plain.dat"));
  ASSERT_TRUE(lireTexte({"plain.dat"}, "dat"));
  EXPECT_NE(journal().find("Attention, comme le fichier plain.dat n'existe pas"), std::string::npos);
  EXPECT_TRUE(fs::exists(fichierRun("_Token.en.dat")));
}

TEST_F(DatTest, DatInputErrors) {
  // A dat reading takes exactly one file: two names fail, and so does an empty list.
  EXPECT_FALSE(lireTexte({"a.seg.en.dat", "b.seg.en.dat"}, "dat"));
  EXPECT_FALSE(lireTexte({}, "dat"));
  EXPECT_FALSE(lireTexte({"absent.seg.en.dat"}, "dat"));
  ecrireFichier("garbage.seg.en.dat", "not a store");
  // The token file exists as well, so the failure comes from the content and not from a missing
  // partner.
  ecrireFichier("garbage.tok.en.dat", "not a store");
  EXPECT_FALSE(lireTexte({"garbage.seg.en.dat"}, "dat"));
  const std::string log = journal();
  EXPECT_NE(log.find("Operation annulee, vous ne pouvez integrer au projet plus d'un fichier au format dat.\n"),
            std::string::npos);
  EXPECT_NE(log.find("Operation annulee, le fichier .dat est illisible.\n"), std::string::npos);
  EXPECT_NE(log.find("ouvert en ecriture) : garbage.seg.en.dat\n"), std::string::npos);
  // After the four failed readings only the statistics store is still open.
  EXPECT_EQ(g.db_ouvertes, std::vector<std::string>{std::string(selStats)});
}

}  // namespace
}  // namespace brivel::test
