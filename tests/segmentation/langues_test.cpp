// The segmentation files shipped for each language: the titles and other
// abbreviations of the language end no sentence, while the sentence that
// follows them is still cut where it ends.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/entrees.h"
#include "foundation/log.h"
#include "support/scratch.h"

namespace brivel {
namespace {

std::vector<std::string> phrases(EtatEntree& e, std::string_view bloc) {
  std::vector<std::string> out;
  for (const listechaine& p : bloc_listeSegment(e, bloc)) {
    std::string t;
    for (std::size_t i = 1; i < p.size(); i += 2) t += (i > 1 ? " " : "") + p[i];
    out.push_back(t);
  }
  return out;
}

struct Cas {
  const char* suffixe;
  const char* bloc;
  std::vector<std::string> attendu;
};

TEST(ShippedSegmentationFiles, TitlesAndAbbreviationsStayInTheirSentence) {
  const Cas cas[] = {
      {".en", "Dr. Smith met Mr. Jones and Mrs. Brown on St. Mark's day. They talked until Oct. 3. Then they left.",
       {"Dr. Smith met Mr. Jones and Mrs. Brown on St. Mark ' s day .", "They talked until Oct. 3 .",
        "Then they left ."}},
      {".fr", "M. Dupont et Mme. Durand voient le Dr. Martin et Mlle. Roux. Ils partent.",
       {"M. Dupont et Mme. Durand voient le Dr. Martin et Mlle. Roux .", "Ils partent ."}},
      {".de", "Hr. Dr. Weber wohnt dort, bzw. nebenan, seit Jan. 2001. Er kommt usw. heute.",
       {"Hr. Dr. Weber wohnt dort , bzw. nebenan , seit Jan. 2001 .", "Er kommt usw. heute ."}},
      {".es", "El Sr. García y la Sra. López ven al Dr. Ruiz. Hablan.",
       {"El Sr. García y la Sra. López ven al Dr. Ruiz .", "Hablan ."}},
      {".it", "Il Sig. Rossi e il Dott. Bianchi vedono il Prof. Verdi. Parlano.",
       {"Il Sig. Rossi e il Dott. Bianchi vedono il Prof. Verdi .", "Parlano ."}},
  };
  test::ScratchDir d;
  EtatFondation g;
  openLog(g);
  g.session.append("RepertoireBrivel", test::binaryDir().string() + "/");
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.suffixe);
    EtatEntree e;
    lireparamsegmentation(e, g, c.suffixe);
    EXPECT_EQ(phrases(e, c.bloc), c.attendu);
  }
  // Without a file of its own a language keeps the default list, where
  // "Dr" is no abbreviation.
  EtatEntree e;
  lireparamsegmentation(e, g, ".xx");
  EXPECT_EQ(phrases(e, "Dr. Smith is here."), (std::vector<std::string>{"Dr .", "Smith is here ."}));
}

}  // namespace
}  // namespace brivel
