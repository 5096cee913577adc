// The options that reach the entry operations come after the nineteen of
// the usage, each with its values, and a run names them in its settings
// echo only when they are given.

#include <gtest/gtest.h>

#include <string>

#include "driver/options.h"
#include "foundation/platform.h"

namespace brivel {
namespace {

TEST(Usage, NewOptionsFollowTheNineteen) {
  std::string s;
  platform::TextWriter w;
  w.captureInto(&s);
  ecrireUsage(w);
  const std::string fin = "          -verbose (yes|no)\n";
  const std::size_t apres = s.find(fin);
  ASSERT_NE(apres, std::string::npos) << s;
  EXPECT_EQ(s.substr(apres + fin.size()),
            "          -reference_file REFERENCE_ALIGNMENT (scores the alignment against it)\n"
            "          -reference_format REFERENCE_FORMAT (ces|dat, default=ces)\n"
            "          -cognate_prealign (yes|no) (more anchors by cognate density, default=no)\n"
            "          -apriori_count COUNT_FILE (appends the a-priori anchor count)\n"
            "   or : brivel MEMORY.tmx LANG1-LANG2 [OPTIONS] (the texts and links of a translation memory)\n");
}

TEST(Echo, ReferenceLineOnlyWhenGiven) {
  Reglages r;
  r.exportFile = "a.en-fr.cesalign";
  std::string sans, avec;
  platform::TextWriter w1, w2;
  w1.captureInto(&sans);
  ecrireReglages(r, w1);
  EXPECT_EQ(sans.find("Reference"), std::string::npos);
  r.referenceFile = "gold.ces";
  r.referenceFormat = "ces";
  w2.captureInto(&avec);
  ecrireReglages(r, w2);
  EXPECT_EQ(avec, sans + "Reference : gold.ces   format : ces\n");
}

TEST(Echo, CognateLineOnlyWhenAskedFor) {
  Reglages r;
  r.exportFile = "a.en-fr.cesalign";
  r.cognatePrealign = "no";
  std::string sans, avec;
  platform::TextWriter w1, w2;
  w1.captureInto(&sans);
  ecrireReglages(r, w1);
  EXPECT_EQ(sans.find("Cognate"), std::string::npos);
  r.cognatePrealign = "yes";
  r.aprioriCount = "counts.txt";
  w2.captureInto(&avec);
  ecrireReglages(r, w2);
  EXPECT_EQ(avec, sans + "Cognate pre-alignment : yes   a-priori count file : counts.txt\n");
}

TEST(PaireDeLangues, TwoDifferentCodesOfLetters) {
  EXPECT_EQ(paireDeLangues("en-fr"), (std::pair<std::string, std::string>{"en", "fr"}));
  EXPECT_EQ(paireDeLangues("fr-en"), (std::pair<std::string, std::string>{"fr", "en"}));
  for (const char* refuse : {"en", "en-", "-fr", "en-fr-de", "en-EN", "en-f2", "l.fr.txt", "en_fr", ""})
    EXPECT_FALSE(paireDeLangues(refuse)) << refuse;
}

}  // namespace
}  // namespace brivel
