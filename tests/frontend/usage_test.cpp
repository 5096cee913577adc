// The options that reach the entry operations come after the nineteen of
// the usage, each with its values, and a run names them in its settings
// echo only when they are given.

#include <gtest/gtest.h>

#include <string>

#include "driver/options.h"
#include "foundation/platform.h"

namespace brivel {
namespace {

// The last line of the older options serves as a landmark, and everything after it is compared as
// one string up to the end. An option added, dropped, reworded or moved in that part therefore
// fails here, and the expected text has to change together with ecrireUsage.
TEST(Usage, NewOptionsFollowTheNineteen) {
  std::string s;
  platform::TextWriter w;
  w.captureInto(&s);
  ecrireUsage(w);
  const std::string fin = "          -verbose (yes|no)\n";
  const std::size_t apres = s.find(fin);
  // Without the landmark the substr below would start at a meaningless position, so the test stops
  // and shows the whole usage.
  ASSERT_NE(apres, std::string::npos) << s;
  EXPECT_EQ(s.substr(apres + fin.size()),
            "          -reference_file REFERENCE_ALIGNMENT (scores the alignment against it)\n"
            "          -reference_format REFERENCE_FORMAT (ces|dat, default=ces)\n"
            "          -cognate_prealign (yes|no) (more anchors by cognate density, default=no)\n"
            "          -apriori_count COUNT_FILE (appends the a-priori anchor count)\n"
            "          -export_per_document (yes|no) (one alignment per document of FILE1)\n"
            "          -export_documents DOCUMENT_FORMAT (cesana|txs|cesana2|txt: the segmented texts beside the "
            "export)\n"
            "          -yes (yes|no) (yes answers yes to every question of the run)\n"
            "          -learn (yes|no) (learn word correspondences from the alignment)\n"
            "          -corresp_file CORRESPONDENCE_PARAMETER_FILE\n"
            "          -learn_corpus LINE_PAIRS_FILE\n"
            "          -export_links TOKEN_LINKS_FILE (the word correspondences learnt, as cesAlign token links)\n"
            "          -lexicon (yes|no) (a bilingual lexicon of the learnt correspondences beside the export)\n"
            "          -lexicon_source TOKEN_PATTERN (the words of FILE1 it lists, default=<> for all)\n"
            "          -lexicon_target TOKEN_PATTERN (the words of FILE2 it lists, default=<> for all)\n"
            "   or : brivel MEMORY.tmx LANG1-LANG2 [OPTIONS] (the texts and links of a translation memory)\n"
            "   or : brivel -merge OUTPUT_FOLDER FILE... (cesAlign files NAME.LANG1-LANG2.EXT merged, one per "
            "pair)\n"
            "   or : brivel -import_wordlist FILE [STORE] (a word list SOURCE<tab>TARGET into a word-pair lexicon "
            "store)\n");
}

// Each line of an option that reaches an entry operation is added to the
// echo of a plain run only when the option is given.
TEST(Echo, OptionLinesOnlyWhenGiven) {
  // donner changes the settings as one option would, and ligne is the whole text that this must
  // add. Lambdas without captures convert to the plain function pointer. Cognate pre-alignment and
  // the count file share one line, as do the three learning settings, so giving any of them prints
  // the line with the others at their present value, "no" or empty.
  struct Cas {
    void (*donner)(Reglages&);
    const char* ligne;
  } cas[] = {
      {[](Reglages& r) {
         // The settings are filled directly, without reading a command line, so the format has to
         // be set here even though the usage gives ces as its default.
         r.referenceFile = "gold.ces";
         r.referenceFormat = "ces";
       },
       "Reference : gold.ces   format : ces\n"},
      {[](Reglages& r) { r.cognatePrealign = "yes"; },
       "Cognate pre-alignment : yes   a-priori count file : \n"},
      {[](Reglages& r) { r.aprioriCount = "counts.txt"; },
       "Cognate pre-alignment : no   a-priori count file : counts.txt\n"},
      {[](Reglages& r) { r.exportParDocument = true; }, "Export per document : yes\n"},
      {[](Reglages& r) { r.exportDocuments = "txs"; }, "Segmented documents : txs\n"},
      {[](Reglages& r) { r.ouiATout = true; }, "Questions : answered yes\n"},
      {[](Reglages& r) {
         r.learn = "yes";
         r.correspFile = "pc.dat";
       },
       "Learning : yes   correspondence file : pc.dat   line pairs : \n"},
      {[](Reglages& r) { r.learnCorpus = "pairs.txt"; }, "Learning : no   correspondence file :    line pairs : pairs.txt\n"},
      {[](Reglages& r) { r.exportLinks = "l.tok.ces"; }, "Token links : l.tok.ces   format : cesalign\n"},
      {[](Reglages& r) {
         r.lexicon = true;
         r.lexiconSource = "<N>";
         r.lexiconTarget = "<>";
       },
       "Lexicon : source pattern : <N>   target pattern : <>\n"},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.ligne);
    Reglages r;
    r.exportFile = "a.en-fr.cesalign";
    // These two are set by hand because the shared lines print them: the count file alone must
    // show "Cognate pre-alignment : no", and the line pairs alone "Learning : no".
    r.cognatePrealign = "no";
    r.learn = "no";
    std::string sans, avec;
    platform::TextWriter w1, w2;
    w1.captureInto(&sans);
    ecrireReglages(r, w1);
    EXPECT_EQ(sans.find("Reference"), std::string::npos);
    EXPECT_EQ(sans.find("Cognate"), std::string::npos);
    // The same object is echoed before and after this call, so any difference between the two
    // texts comes from the option alone.
    c.donner(r);
    w2.captureInto(&avec);
    ecrireReglages(r, w2);
    // Equality with the plain echo plus the line asks for three things at once: the line is new,
    // it comes last, and nothing before it has changed.
    EXPECT_EQ(avec, sans + c.ligne);
  }
}

// The order of the codes is kept, since it decides which language becomes text 1 of a memory.
TEST(PaireDeLangues, TwoDifferentCodesOfLetters) {
  EXPECT_EQ(paireDeLangues("en-fr"), (std::pair<std::string, std::string>{"en", "fr"}));
  EXPECT_EQ(paireDeLangues("fr-en"), (std::pair<std::string, std::string>{"fr", "en"}));
  // The refused values cover a single code, an empty side, three codes, one code in two cases, a
  // digit, a document's file name, a wrong separator and an empty string. The file name matters
  // because FILE2 is normally a document, and typing one after a memory must not pass for a pair
  // of languages.
  for (const char* refuse : {"en", "en-", "-fr", "en-fr-de", "en-EN", "en-f2", "l.fr.txt", "en_fr", ""})
    EXPECT_FALSE(paireDeLangues(refuse)) << refuse;
}

}  // namespace
}  // namespace brivel
