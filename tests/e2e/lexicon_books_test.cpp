// The bilingual lexicon through the binary: a run that learns the word
// correspondences of a book writes, with -lexicon yes, the frame page, the
// lexicon page and the HTML bitext beside its export, and keeps the lexicon
// store among its work stores.

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <regex>
#include <string>

#include "support/files.h"
#include "support/run.h"
#include "support/scratch.h"

namespace brivel::test {
namespace {

namespace fs = std::filesystem;

std::size_t compte(const std::string& texte, const std::string& motif) {
  std::size_t n = 0;
  for (std::size_t p = texte.find(motif); p != std::string::npos; p = texte.find(motif, p + 1)) ++n;
  return n;
}

TEST(LexiqueLivres, SwannEcritSesTroisPagesEtSonLexique) {
  ScratchDir dir;
  for (const char* f : {"swann.en.xml", "swann.fr.xml"}) fs::copy_file(booksDir() / f, f);
  const RunResult r =
      runBrivel({"swann.en.xml", "swann.fr.xml", "-learn", "yes", "-corresp_file", "pc.dat", "-lexicon", "yes"});
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("Lexicon : source pattern : <>   target pattern : <>"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Lexicon page: " + (dir.path() / "swann.en-fr.lexicon.html").string()), std::string::npos)
      << r.out;
  ASSERT_TRUE(fs::exists("swann.en-fr.cesalign"));
  EXPECT_EQ(readFile("swann.en-fr.lexicon.html"),
            "<html>\r\n<head>\r\n<title>Lexique avec bi-texte</title>\r\n</head>\r\n"
            "<frameset rows=\"70%,*\" framespacing=\"0\" border=\"1\">\r\n"
            "  <frame src=\"swann.en-fr.lexicon_lex.html\" name=\"lexique\"/>\r\n"
            "  <frame src=\"swann.en-fr.lexicon_bitext.html\" name=\"bitext\" />\r\n"
            "</frameset>\r\n</html>\r\n");
  const std::string bitexte = readFile("swann.en-fr.lexicon_bitext.html");
  const std::string page = readFile("swann.en-fr.lexicon_lex.html");

  // Rows carry their counts and their links into the bitext, whose
  // elements the links name.
  const std::regex rang(
      "<tr><td class=\"source\">Swann</td><td class=\"target\">Swann \\(([0-9]+)\\) :  "
      "<a href=\"swann.en-fr.lexicon_bitext.html#s_([0-9.]+)\" target=\"bitext\" "
      "onclick=\"parent.bitext.h\\('([0-9.]+)','([0-9.]+)','Swann','Swann'\\)\">");
  std::smatch m;
  ASSERT_TRUE(std::regex_search(page, m, rang)) << page.substr(0, 3000);
  EXPECT_GT(std::stoul(m[1]), 5u);
  EXPECT_EQ(m[2], m[3]);
  EXPECT_NE(bitexte.find("id=\"s_" + m[3].str() + "\""), std::string::npos);
  EXPECT_NE(bitexte.find("id=\"t_" + m[4].str() + "\""), std::string::npos);
  EXPECT_GT(compte(page, "<tr><td class=\"source\">"), 1000u);
  // The comma is paired more than a thousand times: its links end in [...].
  const std::size_t virgule = page.find("<tr><td class=\"source\">,</td><td class=\"target\">, (");
  ASSERT_NE(virgule, std::string::npos);
  const std::string ligne = page.substr(virgule, page.find("</tr>", virgule) - virgule);
  EXPECT_GT(std::stoul(ligne.substr(ligne.find(", (") + 3)), 1000u);
  EXPECT_EQ(compte(ligne.substr(0, ligne.find("<br/>")), "<a href="), 1000u);
  EXPECT_NE(ligne.find("</a> [...]"), std::string::npos);

  bool store = false;
  for (const auto& e : fs::directory_iterator("temp"))
    store = store || e.path().filename().string().ends_with("_lex.dat");
  EXPECT_TRUE(store);

  // A pattern keeps the words of text 1 it recognises.
  const RunResult p = runBrivel({"swann.en.xml", "swann.fr.xml", "-learn", "yes", "-corresp_file", "pc.dat",
                                 "-lexicon", "yes", "-lexicon_source", "<orth=Swann>", "-export_file", "p.cesalign"});
  ASSERT_EQ(p.status, 0) << p.out;
  const std::string filtree = readFile("p.lexicon_lex.html");
  // (Values compare without regard to case.)
  const std::regex entree("<tr><td class=\"source\">([^<]*)</td>");
  std::size_t entrees = 0;
  for (auto it = std::sregex_iterator(filtree.begin(), filtree.end(), entree); it != std::sregex_iterator(); ++it) {
    std::string k = (*it)[1];
    for (char& c : k) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_EQ(k, "swann");
    ++entrees;
  }
  EXPECT_GE(entrees, 1u);
  EXPECT_NE(filtree.find("<tr><td class=\"source\">Swann</td>"), std::string::npos);
  EXPECT_NE(filtree.find("Filtrage langue source :&lt;orth=Swann&gt;<br>"), std::string::npos);
}

}  // namespace
}  // namespace brivel::test
