// -export_links: the word correspondences that the learning found in the
// run's alignment, written as a cesAlign file of token links; and the
// refusals of the runs that would have no such links or would write one of
// their files over another.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "driver/brivel.h"
#include "e2e/scorer.h"
#include "frontend.h"
#include "support/run.h"
#include "support/scratch.h"

namespace brivel::test {
namespace {

namespace fs = std::filesystem;

// The sentence of each token of a text read from xml: <w id> inside <s id>.
std::map<std::string, std::string> phraseDesTokens(const std::string& xml) {
  static const std::regex element(R"re(<(s|w) id="([^"]*)")re");
  std::map<std::string, std::string> phrase;
  std::string courante;
  for (auto it = std::sregex_iterator(xml.begin(), xml.end(), element); it != std::sregex_iterator(); ++it) {
    if ((*it)[1] == "s") courante = (*it)[2];
    else phrase[(*it)[2]] = courante;
  }
  return phrase;
}

// The link of each sentence of one side of an alignment.
std::map<std::string, std::size_t> lienDesPhrases(const std::vector<Bead>& liens, int cote) {
  std::map<std::string, std::size_t> lien;
  for (std::size_t k = 0; k < liens.size(); ++k)
    for (const std::string& id : cote == 1 ? liens[k].side1 : liens[k].side2) lien[id] = k;
  return lien;
}

// On a book: each token link joins one word of each text, both of them in
// sentences that the run's alignment links together, and nothing else.
TEST(LiensDesMots, SwannLinksWordsOfItsAlignedSentences) {
  ScratchDir dir;
  for (const char* f : {"swann.en.xml", "swann.fr.xml"}) fs::copy_file(booksDir() / f, f);
  const SplitRun r = runBrivelSplit(
      {"swann.en.xml", "swann.fr.xml", "-learn", "yes", "-corresp_file", "pc.en.fr.dat", "-export_links", "swann.tok.ces"});
  ASSERT_EQ(r.status, kExitExported) << r.out << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_NE(r.out.find("Token links : swann.tok.ces   format : cesalign\n"), std::string::npos) << r.out;
  ASSERT_TRUE(bienForme("swann.tok.ces"));

  const std::string tok = readFile("swann.tok.ces");
  EXPECT_NE(tok.find("<cesAlign type=\"tok\""), std::string::npos);
  EXPECT_NE(tok.find("<linkGrp targType=\"t\">"), std::string::npos);
  EXPECT_NE(tok.find("<translation lang=\"en\" />"), std::string::npos);
  EXPECT_NE(tok.find("<translation lang=\"fr\" />"), std::string::npos);
  std::string erreur;
  const auto liens = readCesAlign(tok, erreur);
  ASSERT_TRUE(liens) << erreur;
  EXPECT_NE(r.out.find("Token links written to swann.tok.ces (" + std::to_string(liens->size()) + " links)\n"),
            std::string::npos)
      << r.out;
  // Several words of most of the 465 sentence pairs.
  EXPECT_GT(liens->size(), 5000u);

  const auto alignement = readCesAlign(readFile("swann.en-fr.cesalign"), erreur);
  ASSERT_TRUE(alignement) << erreur;
  const std::map<std::string, std::string> phrase1 = phraseDesTokens(readFile("swann.en.xml"));
  const std::map<std::string, std::string> phrase2 = phraseDesTokens(readFile("swann.fr.xml"));
  const std::map<std::string, std::size_t> lien1 = lienDesPhrases(*alignement, 1);
  const std::map<std::string, std::size_t> lien2 = lienDesPhrases(*alignement, 2);
  std::size_t horsLien = 0, inconnus = 0;
  for (const Bead& b : *liens) {
    ASSERT_EQ(b.side1.size(), 1u);
    ASSERT_EQ(b.side2.size(), 1u);
    const auto p1 = phrase1.find(b.side1[0]);
    const auto p2 = phrase2.find(b.side2[0]);
    if (p1 == phrase1.end() || p2 == phrase2.end()) {
      ++inconnus;
      continue;
    }
    const auto l1 = lien1.find(p1->second);
    const auto l2 = lien2.find(p2->second);
    if (l1 == lien1.end() || l2 == lien2.end() || l1->second != l2->second) ++horsLien;
  }
  EXPECT_EQ(inconnus, 0u);
  EXPECT_EQ(horsLien, 0u);
}

// What cannot give token links is refused before anything is read: no
// learning to find them, a memory (which is not learnt from), a folder.
TEST(LiensDesMots, RunsWithoutLinksAreRefused) {
  ScratchDir dir;
  copierExemple();
  const std::string sansApprentissage =
      "-export_links needs -learn yes or -learn_corpus FILE: its token links are the word correspondences learnt "
      "from the run's alignment";
  struct Cas {
    std::vector<std::string> args;
    std::string ligne;
  } cas[] = {
      {{"l.en.txt", "l.fr.txt", "-export_links", "t.ces"}, sansApprentissage},
      {{"l.en.txt", "l.fr.txt", "-learn", "no", "-export_links", "t.ces"}, sansApprentissage},
      {{"l.en.txt", "l.fr.txt", "-learn", "yes", "-export_links", "d/"},
       "-export_links d/ is not a file name (a file the run writes, not a folder)"},
      {{"m.tmx", "en-fr", "-learn", "yes", "-export_links", "t.ces"},
       "-export_links has no use with a translation memory: the learning reads documents"},
      // The learning of a memory's run would be passed over in silence.
      {{"m.tmx", "en-fr", "-learn", "yes"}, "-learn yes has no use with a translation memory: the learning reads documents"},
      {{"m.tmx", "en-fr", "-learn_corpus", "p.txt"},
       "-learn_corpus has no use with a translation memory: the learning reads documents"},
  };
  for (const Cas& c : cas) attendreRefus(c.args, c.ligne);
}

// No file of the run takes the place of another: the token links, the
// export, the correspondence store (written when the run learns, read
// otherwise) and its companion, the texts and the corpus of line pairs.
TEST(LiensDesMots, OverwritesAreRefused) {
  ScratchDir dir;
  copierExemple();
  writeFile("paires.txt", "The bell rang.\nLa cloche sonna.\n");
  const std::set<std::string> avant = contenu();
  struct Cas {
    std::vector<std::string> options;
    const char* ligne;
  } cas[] = {
      {{"-learn", "yes", "-export_links", "l.en.txt"}, "the token-link file l.en.txt would overwrite the input file l.en.txt"},
      {{"-learn", "yes", "-export_links", "l.en-fr.cesalign"},
       "the token-link file l.en-fr.cesalign and the export file l.en-fr.cesalign would be one file"},
      {{"-learn", "yes", "-corresp_file", "pc.dat", "-export_links", "pc.cooc.dat"},
       "the token-link file pc.cooc.dat and the correspondence store pc.cooc.dat would be one file"},
      {{"-learn", "yes", "-corresp_file", "l.en-fr.cesalign"},
       "the export file l.en-fr.cesalign and the correspondence store l.en-fr.cesalign would be one file"},
      {{"-learn", "yes", "-corresp_file", "l.fr.txt"},
       "the correspondence store l.fr.txt would overwrite the input file l.fr.txt"},
      {{"-learn_corpus", "paires.txt", "-corresp_file", "pc.dat", "-export_file", "pc.dat"},
       "the export file pc.dat and the correspondence store pc.dat would be one file"},
      // Not learning, the run only reads the store: an export still may not replace it.
      {{"-corresp_file", "pc.dat", "-export_file", "pc.dat"},
       "the export file pc.dat would overwrite the correspondence store pc.dat"},
      {{"-learn_corpus", "paires.txt", "-export_format", "txt", "-export_file", "paires.txt"},
       "the export file paires.txt would overwrite the corpus of line pairs paires.txt"},
  };
  for (const Cas& c : cas) {
    std::vector<std::string> args{"l.en.txt", "l.fr.txt"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    attendreRefusApresLog(args, c.ligne, avant);
  }
  EXPECT_EQ(readFile("l.en.txt"), readFile(sourceDir() / "samples" / "lighthouse.en.txt"));
  EXPECT_EQ(readFile("paires.txt"), "The bell rang.\nLa cloche sonna.\n");
}

// A corpus of line pairs that cannot be read is refused before the texts
// are: the learning would only log it, and the run end as if it had learnt.
TEST(LiensDesMots, UnreadableCorpusIsRefused) {
  ScratchDir dir;
  copierExemple();
  fs::create_directory("dossier");
  const std::set<std::string> avant = contenu();
  for (const char* corpus : {"none.txt", "dossier"})
    attendreRefusApresLog({"l.en.txt", "l.fr.txt", "-learn_corpus", corpus},
                          std::string("-learn_corpus ") + corpus +
                              " cannot be read: it names no readable file of line pairs",
                          avant);
  EXPECT_FALSE(fs::exists("l.en-fr.cesalign"));
}

// A learning that extracts nothing leaves no token links: the run says so,
// and ends non-zero, with the alignment written.
TEST(LiensDesMots, NoCorrespondenceLearntIsAFailure) {
  ScratchDir dir;
  copierExemple();
  writeFile("vide.txt", "");
  const SplitRun r = runBrivelSplit(
      {"l.en.txt", "l.fr.txt", "-learn_corpus", "vide.txt", "-corresp_file", "pc.dat", "-export_links", "t.ces"});
  EXPECT_EQ(r.status, kExitFailed) << r.out;
  EXPECT_EQ(r.err,
            "brivel: the token links were not written to t.ces: the learning extracted no word correspondence (see "
            "brivel.log); the export was written\n");
  EXPECT_EQ(r.out.find("Token links written"), std::string::npos) << r.out;
  EXPECT_FALSE(fs::exists("t.ces"));
  EXPECT_TRUE(fs::exists("l.en-fr.cesalign"));
}

// The learning pairs the sentinel segments that frame each text too, whose
// correspondences name no token: none of them is a token link. In the
// export's encoding.
TEST(LiensDesMots, EveryLinkOfTheSampleNamesTokens) {
  ScratchDir dir;
  copierExemple();
  const SplitRun r = runBrivelSplit(
      {"l.en.txt", "l.fr.txt", "-learn", "yes", "-corresp_file", "pc.dat", "-export_links", "l.tok.ces", "-export_encoding",
       "ISO-Latin-1"});
  ASSERT_EQ(r.status, kExitExported) << r.out << r.err;
  ASSERT_TRUE(bienForme("l.tok.ces"));
  const std::string tok = readFile("l.tok.ces");
  EXPECT_TRUE(tok.starts_with("<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\r\n")) << tok.substr(0, 60);
  std::string erreur;
  const auto liens = readCesAlign(tok, erreur);
  ASSERT_TRUE(liens) << erreur;
  ASSERT_FALSE(liens->empty());
  static const std::regex idDeToken("t[0-9]+");
  for (const Bead& b : *liens) {
    ASSERT_EQ(b.side1.size(), 1u);
    ASSERT_EQ(b.side2.size(), 1u);
    EXPECT_TRUE(std::regex_match(b.side1[0], idDeToken)) << b.side1[0];
    EXPECT_TRUE(std::regex_match(b.side2[0], idDeToken)) << b.side2[0];
  }
  EXPECT_EQ(tok.find("xtargets=\" ; \""), std::string::npos);
}

}  // namespace
}  // namespace brivel::test
