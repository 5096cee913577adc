// XML reading parameters, index-key attributes and pre-alignment tags.

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "document/entrees.h"

namespace brivel {
namespace {

using Paire = std::pair<std::string, std::string>;

// The five values are, in order, container tags, segment tag, identifier attribute, internal
// segmentation and token tag. An empty identifier falls back to "id", and without containers the
// whole input is recorded from the start.
TEST(ParametresXml, CommandLineDefaults) {
  EtatEntree e;
  ASSERT_TRUE(assertparametresxml(e, "xml", {"", "s", "", "0", "w"}));
  EXPECT_TRUE(e.recordxml);
  EXPECT_FALSE(e.balisesintegration);
  EXPECT_EQ(e.balises, Paire("s", "/s"));
  EXPECT_EQ(e.balisetok, Paire("w", "/w"));
  EXPECT_EQ(e.attributid, "id");
  EXPECT_FALSE(e.segmentationinterne);
}

TEST(ParametresXml, ContainersCaseAndIdAttribute) {
  EtatEntree e;
  // Preset to true to show that naming containers turns recording off until one is met.
  e.recordxml = true;
  ASSERT_TRUE(assertparametresxml(e, "xml", {"Text Chunk", "SEG", "xml:ID", "2", ""}));
  ASSERT_TRUE(e.balisesintegration);
  // Tag names are lowered and split at the space, each with its closing form, but the attribute
  // name keeps its case.
  EXPECT_EQ(e.balisesintegration->first, (listechaine{"text", "chunk"}));
  EXPECT_EQ(e.balisesintegration->second, (listechaine{"/text", "/chunk"}));
  EXPECT_FALSE(e.recordxml);
  EXPECT_EQ(e.balises, Paire("seg", "/seg"));
  EXPECT_EQ(e.balisetok, Paire("", "/"));  // set even when empty
  EXPECT_EQ(e.attributid, "xml:ID");
  EXPECT_TRUE(e.segmentationinterne);  // 2 counts like 1
}

TEST(ParametresXml, RefusedParameterLists) {
  {
    EtatEntree e;  // a non-integer internal segmentation fails after the other four
    EXPECT_FALSE(assertparametresxml(e, "xml", {"", "p", "n", "yes", "w"}));
    EXPECT_EQ(e.balises, Paire("p", "/p"));
    EXPECT_EQ(e.attributid, "n");
    EXPECT_FALSE(e.segmentationinterne);
  }
  // Lists of 0, 4 and 6 values are refused before any field is set, unlike the bad integer above.
  for (const listechaine& l : {listechaine{}, listechaine{"", "s", "", "0"}, listechaine(6, "")}) {
    EtatEntree e;
    EXPECT_FALSE(assertparametresxml(e, "xml", l)) << l.size();
    EXPECT_FALSE(e.balises);
    EXPECT_FALSE(e.recordxml);
  }
  // The whole value must be an integer: neither trailing letters nor a leading space is accepted.
  for (const char* v : {"", "1x", " 1"}) {
    EtatEntree e;
    EXPECT_FALSE(assertparametresxml(e, "xml", {"", "s", "", v, "w"})) << v;
  }
}

TEST(ParametresXml, OtherFormatsSetNothing) {
  EtatEntree e;
  // The list is not even examined for another format: it has four values and a non-integer, yet
  // the call succeeds.
  EXPECT_TRUE(assertparametresxml(e, "txt", {"Text", "s", "id", "yes"}));
  EXPECT_FALSE(e.balises || e.balisetok || e.attributid || e.balisesintegration);
  EXPECT_FALSE(e.recordxml || e.segmentationinterne);
}

TEST(ParametresXml, IndexKeyAttributes) {
  EXPECT_EQ(analyseCleIndex(""), listechaine{});
  EXPECT_EQ(analyseCleIndex("orth"), listechaine{"orth"});
  EXPECT_EQ(analyseCleIndex("orth lemma"), (listechaine{"orth", "lemma"}));
  // Each space separates, so two in a row give an empty name between them, whereas an empty string
  // gives an empty list.
  EXPECT_EQ(analyseCleIndex("orth  base"), (listechaine{"orth", "", "base"}));
}

TEST(ParametresXml, PreAlignmentTags) {
  EtatEntree e;
  // Names are lowered, and each one also yields the self-closing mark that stands for it in the
  // text.
  assertbalisespreal(e, "P Div");
  EXPECT_EQ(e.listeeltpreal, (listechaine{"p", "div"}));
  EXPECT_EQ(e.listebalisepreal, (listechaine{"<p/>", "<div/>"}));
  // No option: no tag at all (a nameless "<>" or "</>" marks nothing).
  EtatEntree vide;
  assertbalisespreal(vide, "");
  EXPECT_EQ(vide.listeeltpreal, listechaine{});
  EXPECT_EQ(vide.listebalisepreal, listechaine{});
}

}  // namespace
}  // namespace brivel
