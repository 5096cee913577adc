// Kept one-to-one links of an anchor file (the chain "liens" of the anchor
// store): each is a 1-1 link of the alignment, whatever the lengths say, and
// no path or anchor crosses it.

#include "align2/alignement_fixture.h"

namespace brivel::test {
namespace {

using Liens = std::vector<Lien>;

class LiensConservesTest : public AlignementTest {};

// Segment 1 of text 1 is half a sentence of text 2 by its length: the search
// alone merges it with segment 2; the kept link (1, 1) makes it a link.
TEST_F(LiensConservesTest, KeptLinkIsOneToOneWhereTheLengthsWouldMergeIt) {
  texte(1, {60, 60, 120, 100});
  texte(2, {120, 120, 100});
  ancrages({{0, 0, "preal"}, {1, 1, "multiple"}, {5, 4, "preal"}});
  ASSERT_TRUE(alignementDesPhrases(g, textes, p));
  EXPECT_EQ(liens(), (Liens{{{0}, {0}}, {{1, 2}, {1}}, {{3}, {2}}, {{4}, {3}}, {{5}, {4}}}));

  ancrages({{0, 0, "preal"}, {1, 1, "multiple"}, {5, 4, "preal"}}, {{1, 1}});
  ASSERT_TRUE(alignementDesPhrases(g, textes, p));
  const Liens l = liens();
  EXPECT_EQ(l, (Liens{{{0}, {0}}, {{1}, {1}}, {{2, 3}, {2}}, {{4}, {3}}, {{5}, {4}}}));
  verifierCouverture(l);
  const std::string j = journal();
  EXPECT_NE(j.find("Alignement entre (0,0) et (1,1)\nLien conserve entre (1,1) et (2,2)\n"
                   "Alignement entre (2,2) et (5,4)\n"),
            std::string::npos)
      << j;
  // Three steps after (1, 1): the kept link, a 2-1 and a 1-1.
  EXPECT_DOUBLE_EQ(*stat("PT1"), 2.0 / 3);
  EXPECT_DOUBLE_EQ(*stat("PT2"), 1.0 / 3);
  EXPECT_EQ(statInt("NbAl"), 5u);
}

// An extracted anchor after a kept link lets its interval's paths start a
// few segments back (DecalageAncrage); they must not start inside the link,
// where segment 1 of text 1 would be left alone and the link lost, nor part
// the anchor's two sentences (3 and 3): the sentence left over joins it.
TEST_F(LiensConservesTest, LaterPathsDoNotReachBackIntoAKeptLink) {
  p.decalageancrage = 2;
  texte(1, {20, 100, 100, 100});
  texte(2, {100, 100, 100});
  ancrages({{0, 0, "preal"}, {1, 1, "multiple"}, {3, 3, "multiple"}, {5, 4, "preal"}}, {{1, 1}});
  ASSERT_TRUE(alignementDesPhrases(g, textes, p));
  const Liens l = liens();
  EXPECT_EQ(l, (Liens{{{0}, {0}}, {{1}, {1}}, {{2}, {2}}, {{3, 4}, {3}}, {{5}, {4}}}));
  verifierCouverture(l);
}

// Adjacent links share a corner; a link after an unmatched sentence starts
// at the same text-1 segment as the end of the link before it; an anchor
// that crosses a link is passed over so that the link is kept.
TEST_F(LiensConservesTest, AdjacentLinksUnmatchedSentencesAndCrossingAnchors) {
  texte(1, {100, 100, 100, 100, 100, 100});
  texte(2, {100, 100, 100, 100, 30, 100, 100});
  ancrages({{0, 0, "ok"},
            {2, 5, "simple"},
            {3, 3, "multiple"},
            {4, 4, "multiple"},
            {5, 6, "multiple"},
            {6, 7, "multiple"},
            {7, 8, "ok"}},
           {{0, 0}, {3, 3}, {4, 4}, {5, 6}, {6, 7}, {7, 8}});
  ASSERT_TRUE(alignementDesPhrases(g, textes, p));
  const Liens l = liens();
  EXPECT_EQ(l, (Liens{{{0}, {0}},
                      {{1}, {1}},
                      {{2}, {2}},
                      {{3}, {3}},
                      {{4}, {4}},
                      {{}, {5}},
                      {{5}, {6}},
                      {{6}, {7}},
                      {{7}, {8}}}));
  verifierCouverture(l);
  const std::string j = journal();
  EXPECT_NE(j.find("Ancrage (2,5) croise le lien conserve (3,3) : il est ignore.\n"), std::string::npos) << j;
  EXPECT_NE(j.find("Lien conserve entre (3,3) et (4,4)\nAlignement entre (4,4) et (4,4)\n"
                   "Lien conserve entre (4,4) et (5,5)\nAlignement entre (5,5) et (5,6)\n"
                   "Lien conserve entre (5,6) et (6,7)\nAlignement entre (6,7) et (6,7)\n"
                   "Lien conserve entre (6,7) et (7,8)\nAlignement entre (7,8) et (7,8)\n"),
            std::string::npos)
      << j;
  // The sentinel links are anchors only: no step is taken over them.
  EXPECT_EQ(j.find("Lien conserve entre (0,0)"), std::string::npos);
  EXPECT_EQ(j.find("Lien conserve entre (7,8)"), std::string::npos);
  EXPECT_EQ(statInt("NbAl"), 9u);
  // Seven steps: six 1-1 (four of them kept links) and one 0-1.
  EXPECT_DOUBLE_EQ(*stat("PT1"), 6.0 / 7);
  EXPECT_DOUBLE_EQ(*stat("PT4"), 1.0 / 7);
}

TEST_F(LiensConservesTest, VariableStepSearchKeepsTheLinkToo) {
  p.transitionsfixes = 0;
  p.seuilrapportmax = 3.0;
  p.indicelex = 1;
  texte(1, {60, 60, 120, 100});
  texte(2, {120, 120, 100});
  ancrages({{0, 0, "preal"}, {1, 1, "multiple"}, {5, 4, "preal"}});
  ASSERT_TRUE(alignementDesPhrases(g, textes, p));
  EXPECT_EQ(liens()[1], (Lien{{1, 2}, {1}}));
  ancrages({{0, 0, "preal"}, {1, 1, "multiple"}, {5, 4, "preal"}}, {{1, 1}});
  ASSERT_TRUE(alignementDesPhrases(g, textes, p));
  const Liens l = liens();
  EXPECT_EQ(l[1], (Lien{{1}, {1}}));
  verifierCouverture(l);
}

}  // namespace
}  // namespace brivel::test
