/*
 * Checks creerDbSegment, which turns a text file into a segment store, then the tag reader on a
 * hand-filled buffer. The fixture gives each test fresh states and an open log. The store tests
 * write a small input, run the creation, then reopen the result as "lu" to inspect its records and
 * indexes. They also look at the shared state after a success and after a failed open, since both
 * must end with null index handles and no open store.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "document/stores.h"
#include "foundation/log.h"
#include "readers/dbsegment_seul.h"
#include "support/log.h"
#include "support/scratch.h"

namespace brivel {
namespace {

struct SegmentSeul : ::testing::Test {
  // Declared first, so it is destroyed last, after the two states that may still hold files in it.
  test::ScratchDir scratch;
  EtatFondation g;
  EtatLecture e;
  void SetUp() override { openLog(g); }
  void TearDown() override { closeLog(g); }
  std::string journal() {
    g.io.flush("log");
    return test::logText();
  }
  static void ecrire(const char* nom, std::string_view texte) {
    // Binary mode keeps the line ends as given. The stream closes on return, so the file is
    // complete before a reader opens it.
    std::ofstream out(nom, std::ios::binary);
    out << texte;
  }
};

TEST_F(SegmentSeul, StoreOfASevenSentenceFile) {
  ecrire("sept.txt",
         "Un chat dort. Il fait beau. Nous partons.\n\nLe train arrive. Il pleut.\n\n"
         "Fin du jour. Bonne nuit.\n");
  std::string ecran;
  g.io.captureScreen(&ecran);
  creerDbSegment(g, e, "sept.txt", "txt", "sept.seg.dat");
  EXPECT_NE(journal().find("Extraction terminee. 7 phrases extraites.\n"), std::string::npos);
  EXPECT_EQ(ecran, "\n");

  // The state is left clean, and no memory image stays behind.
  EXPECT_FALSE(e.notoken);
  EXPECT_EQ(e.treesegnum, nullptr);
  EXPECT_EQ(e.treesegid, nullptr);
  EXPECT_FALSE(e.formatfile || e.codage || e.nbs || e.nbocc || e.nbcar || e.paramsegmentation);
  EXPECT_FALSE(g.stores.isOpen(kDbSegment));
  EXPECT_FALSE(g.stores.imageExists("segment"));

  store::Store& s = g.stores.open("lu", "sept.seg.dat", store::Place::in_file);
  EXPECT_EQ(s.chainNames(), (std::vector<std::string>{""}));
  EXPECT_EQ(s.indexNames(), (std::vector<std::string>{"index1", "index2"}));
  std::vector<cellsegment> segs;
  for (auto r = s.first(""); r; r = s.next(*r)) segs.push_back(s.read<cellsegment>(*r));
  // Seven sentences plus one sentinel at each end give 9 records, numbered 0 to 8.
  ASSERT_EQ(segs.size(), 9u);
  EXPECT_EQ(segs.front(), sentinelleDebut());
  EXPECT_EQ(segs.back().num, 8u);
  EXPECT_EQ(segs.back().id, "s8");
  EXPECT_EQ(segs.back().cumulPos, 0u);
  // The end sentinel is numbered one past the sentence count: 7 gives number 8 and id "s8".
  EXPECT_EQ(segs.back(), sentinelleFin(7, 0));
  for (std::uint32_t k = 0; k <= 8; ++k) {
    EXPECT_EQ(segs[k].num, k);
    EXPECT_TRUE(segs[k].tokenRefs.empty());
    // index1 is keyed by number and index2 by id; both must lead to the same record.
    EXPECT_EQ(s.openIndex("index1").search(cleNumSegment(k)), s.openIndex("index2").search(segs[k].id));
  }
  EXPECT_EQ(segs[1].id, "s1");
  EXPECT_FALSE(segs[1].tokens.empty());
  g.stores.close("lu");
}

TEST_F(SegmentSeul, FileWithoutSentencesAndMissingFile) {
  ecrire("vide.txt", "");
  creerDbSegment(g, e, "vide.txt", "txt", "vide.seg.dat");
  EXPECT_NE(journal().find("Extraction terminee. 0 phrases extraites."), std::string::npos);
  store::Store& s = g.stores.open("lu", "vide.seg.dat", store::Place::in_file);
  // Empty input still yields both sentinels. With 0 sentences the closing one is "s1".
  EXPECT_EQ(s.chainSize(""), 2u);
  EXPECT_TRUE(s.openIndex("index2").search("s1").has_value());
  g.stores.close("lu");

  // A file that cannot be opened reaches the caller, with the state clean.
  EXPECT_ANY_THROW(creerDbSegment(g, e, "absent.txt", "txt", "absent.seg.dat"));
  EXPECT_FALSE(e.notoken);
  EXPECT_EQ(e.treesegnum, nullptr);
  EXPECT_FALSE(g.stores.isOpen(kDbSegment));
  EXPECT_FALSE(g.stores.imageExists("segment"));
  std::ifstream absent("absent.seg.dat");
  EXPECT_FALSE(absent.good());
}

TEST_F(SegmentSeul, ReadingOneTag) {
  e.tampon = TamponLecture{"abc <S id=\"1\">rest", 0, true};
  auto b = lireBalise(g, e);
  ASSERT_TRUE(b);
  EXPECT_EQ(b->texte, "abc ");
  // The element name comes back in lower case, while the attributes keep their quotes.
  EXPECT_EQ(b->element, "s");
  EXPECT_EQ(b->attributs, "id=\"1\"");
  EXPECT_EQ(e.tampon->reste(), "rest");
  // "rest" holds no further tag, so the second read returns nothing.
  EXPECT_FALSE(lireBalise(g, e));

  std::string ecran;
  g.io.captureScreen(&ecran);
  testLireBalise(g, e);
  EXPECT_EQ(ecran, "ceci est un \torth\tcontenu1 contenu2\n");
}

}  // namespace
}  // namespace brivel
