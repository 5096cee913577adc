// The xml and html readers through the command line: the reading options
// reach the xml reader, and an html pair is aligned with its structure
// stores written.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/run.h"
#include "support/scratch.h"

namespace brivel::test {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened gives an empty string: checks that expect a text then fail, but
// checks that a text is absent would pass.
std::string lire(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

void ecrire(const fs::path& p, const std::string& texte) { std::ofstream(p, std::ios::binary) << texte; }

// The options decide both what is read and its ids: the seg before body is skipped, and n gives
// the id even where the element also has id="no".
TEST(XmlRun, ContainerSegmentationIdAndInternalSegmentationOptions) {
  ScratchDir dir;
  ecrire("a.en.xml",
         "<doc><seg n=\"out\">Not read.</seg><body>\n<seg id=\"no\" n=\"a\">One <b>big</b> sentence. Two here.</seg>\n"
         "<seg n=\"b\">Three &amp; four.</seg></body></doc>\n");
  ecrire("a.fr.xml",
         "<doc><body>\n<seg n=\"a\">Une <b>grande</b> phrase. Deux ici.</seg>\n"
         "<seg n=\"b\">Trois &amp; quatre.</seg></body></doc>\n");
  const std::vector<std::string> xml{"-container_tag", "body", "-segmentation_tag", "seg", "-id_attr", "n"};

  // Runs the program afresh on the same pair, with the shared options first and those of the case
  // after them.
  const auto run = [&](std::vector<std::string> plus) {
    std::vector<std::string> args{"a.en.xml", "a.fr.xml"};
    args.insert(args.end(), xml.begin(), xml.end());
    args.insert(args.end(), plus.begin(), plus.end());
    return runBrivel(args);
  };
  RunResult r = run({"-export_file", "ids.cesalign"});
  ASSERT_EQ(r.status, 0) << r.out;
  const std::string ids = lire("ids.cesalign");
  EXPECT_NE(ids.find("xtargets=\"a ; a\""), std::string::npos) << ids;
  EXPECT_NE(ids.find("xtargets=\"b ; b\""), std::string::npos) << ids;

  // Segment a holds two sentences and becomes a-1 and a-2; b holds one and still gets a number,
  // b-1.
  r = run({"-internal_segmentation", "1", "-export_file", "interne.cesalign"});
  ASSERT_EQ(r.status, 0) << r.out;
  const std::string interne = lire("interne.cesalign");
  for (const char* lien : {"xtargets=\"a-1 ; a-1\"", "xtargets=\"a-2 ; a-2\"", "xtargets=\"b-1 ; b-1\""})
    EXPECT_NE(interne.find(lien), std::string::npos) << lien << "\n" << interne;
  // Searches the whole export for the id of the seg outside body, so the letters "out" may not
  // occur anywhere else in it.
  EXPECT_EQ(interne.find("out"), std::string::npos);
}

TEST(HtmlRun, APairOfPagesIsAlignedAndItsMarkupKept) {
  ScratchDir dir;
  ecrire("p.en.html",
         "<html><head><title>T</title><script>var a=\"<p>\";</script></head><body><p>Hello <b>big</b> "
         "world.</p><p>Second &amp; last sentence.</p></body></html>\n");
  ecrire("p.fr.html",
         "<html><head><title>T</title></head><body><p>Bonjour <b>grand</b> monde.</p>"
         "<p>Seconde &amp; derni\xC3\xA8re phrase.</p></body></html>\n");
  const RunResult r = runBrivel({"p.en.html", "p.fr.html", "-export_format", "tmx", "-export_file", "p.tmx"});
  ASSERT_EQ(r.status, 0) << r.out;
  const std::string tmx = lire("p.tmx");
  // Inline markup leaves the text of the page as it reads.
  EXPECT_NE(tmx.find("<seg>Hello big world.</seg>"), std::string::npos) << tmx;
  EXPECT_NE(tmx.find("<seg>Bonjour grand monde.</seg>"), std::string::npos) << tmx;
  EXPECT_NE(tmx.find("Second &amp; last sentence"), std::string::npos) << tmx;
  // The text of the script element must not reach the export; only the English page has one.
  EXPECT_EQ(tmx.find("var a"), std::string::npos) << tmx;
  // One structure store per page is left in temp after the run. The count comes before the second
  // run, whose files could add to it.
  std::size_t structures = 0;
  for (const auto& f : fs::directory_iterator("temp"))
    if (f.path().filename().string().find("_Structure.") != std::string::npos) ++structures;
  EXPECT_EQ(structures, 2u);

  ASSERT_EQ(runBrivel({"p.en.html", "p.fr.html", "-export_format", "txt", "-export_file", "p.txt"}).status, 0);
  const std::string txt = lire("p.txt");
  EXPECT_NE(txt.find("Hello big world.\r\nBonjour grand monde.\r\n"), std::string::npos) << txt;
  // Blanks around the inline b element must not be doubled where the markup is taken out.
  EXPECT_EQ(txt.find("  "), std::string::npos) << txt;
}

}  // namespace
}  // namespace brivel::test
