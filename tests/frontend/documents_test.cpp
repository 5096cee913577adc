// -export_per_document and -export_documents: one alignment per document of
// text 1, and the segmented texts beside the export, whole or per document.

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "driver/brivel.h"
#include "frontend.h"
#include "support/run.h"
#include "support/scratch.h"

namespace brivel::test {
namespace {

namespace fs = std::filesystem;

// The ids of one side (0 or 1) of a cesAlign export, in order.
std::vector<std::string> idsDuCote(const std::string& ces, int cote) {
  static const std::regex cibles(R"re(xtargets="([^";]*);([^"]*)")re");
  std::vector<std::string> ids;
  for (auto it = std::sregex_iterator(ces.begin(), ces.end(), cibles); it != std::sregex_iterator(); ++it) {
    std::istringstream in((*it)[cote + 1].str());
    for (std::string id; in >> id;) ids.push_back(id);
  }
  return ids;
}

std::vector<std::string> idsDesSegments(const std::string& doc) {
  static const std::regex s(R"re(<s id="([^"]*)")re");
  std::vector<std::string> ids;
  for (auto it = std::sregex_iterator(doc.begin(), doc.end(), s); it != std::sregex_iterator(); ++it)
    ids.push_back((*it)[1]);
  return ids;
}

// The sample cut into two documents per side, in c/: a.LANG.txt holds the
// first paragraph, b.LANG.txt the rest.
void deuxDocuments() {
  fs::create_directories("c");
  for (const char* l : {"en", "fr"}) {
    const std::string t = readFile(sourceDir() / "samples" / ("lighthouse." + std::string(l) + ".txt"));
    const std::size_t coupe = t.find("\n\n");
    writeFile("c/a." + std::string(l) + ".txt", t.substr(0, coupe + 1));
    writeFile("c/b." + std::string(l) + ".txt", t.substr(coupe + 2));
  }
}

// Each format of the whole texts: every segment of each text once, in the
// order of the alignment, and the xml ones well formed.
TEST(Documents, WholeTextsInEachFormat) {
  ScratchDir dir;
  copierExemple();
  for (const char* format : {"cesana", "txs", "cesana2", "txt"}) {
    const SplitRun r = runBrivelSplit({"l.en.txt", "l.fr.txt", "-export_documents", format});
    ASSERT_EQ(r.status, kExitExported) << format << r.out << r.err;
    const std::string ces = readFile("l.en-fr.cesalign");
    for (int cote = 0; cote < 2; ++cote) {
      const std::string f = "l.en-fr." + std::string(cote == 0 ? "en." : "fr.") + format;
      EXPECT_NE(r.out.find("Segmented document written to " + f + "\n"), std::string::npos) << r.out;
      const std::string doc = readFile(f);
      EXPECT_EQ(idsDesSegments(doc), idsDuCote(ces, cote)) << f;
      if (std::string(format) == "cesana" || std::string(format) == "txs") {
        EXPECT_TRUE(bienForme(f)) << doc;
      }
      if (std::string(format) == "txt") {
        EXPECT_EQ(compter(doc, "\t</s>\r\n"), idsDuCote(ces, cote).size());
      }
    }
  }
  // A txs document keeps each token's attributes.
  EXPECT_NE(readFile("l.en-fr.en.txs").find("<tok "), std::string::npos);
}

// Per document: each pair of files gets its alignment, named after its file
// of text 1, and its two segmented documents, which hold that pair's
// segments and no other.
TEST(Documents, OneAlignmentAndTwoDocumentsPerDocument) {
  ScratchDir dir;
  deuxDocuments();
  const SplitRun r = runBrivelSplit({"c/*.en.txt", "c/*.fr.txt", "-export_file", "tout.cesalign",
                                     "-export_per_document", "yes", "-export_documents", "txs"});
  ASSERT_EQ(r.status, kExitExported) << r.out << r.err;
  EXPECT_FALSE(fs::exists("tout.cesalign"));  // the documents' alignments take its place
  std::vector<std::string> tous1, tous2;
  for (const char* d : {"a", "b"}) {
    const std::string al = std::string(d) + ".en-fr.ces";
    EXPECT_NE(r.out.find("Alignment written to " + al + "\n"), std::string::npos) << r.out;
    ASSERT_TRUE(bienForme(al)) << readFile(al);
    const std::string ces = readFile(al);
    for (int cote = 0; cote < 2; ++cote) {
      const std::string f = std::string(d) + ".en-fr." + (cote == 0 ? "en" : "fr") + ".txs";
      ASSERT_TRUE(bienForme(f)) << f;
      const std::vector<std::string> ids = idsDesSegments(readFile(f));
      EXPECT_FALSE(ids.empty()) << f;
      // The alignment of a document holds its segments of text 1 exactly.
      if (cote == 0) {
        EXPECT_EQ(ids, idsDuCote(ces, 0)) << f;
      }
      (cote == 0 ? tous1 : tous2).insert((cote == 0 ? tous1 : tous2).end(), ids.begin(), ids.end());
    }
  }
  // Between them the documents hold every segment once.
  const std::string entier = readFile("a.en-fr.ces") + readFile("b.en-fr.ces");
  EXPECT_EQ(tous1, idsDuCote(entier, 0));
  EXPECT_EQ(std::set<std::string>(tous2.begin(), tous2.end()).size(), tous2.size());

  // Without -export_file, beside the files of text 1.
  const SplitRun sans = runBrivelSplit({"c/*.en.txt", "c/*.fr.txt", "-export_per_document", "yes"});
  ASSERT_EQ(sans.status, kExitExported) << sans.out << sans.err;
  EXPECT_TRUE(bienForme("c/a.en-fr.ces"));
  EXPECT_TRUE(bienForme("c/b.en-fr.ces"));
}

TEST(Documents, BadValuesAndOverwritesAreRefused) {
  ScratchDir dir;
  copierExemple();
  const std::set<std::string> avant = contenu();
  struct Cas {
    std::vector<std::string> options;
    const char* ligne;
  } cas[] = {
      {{"-export_documents", "xml"}, "-export_documents xml is not one of cesana|txs|cesana2|txt"},
      {{"-export_per_document", "1"}, "-export_per_document 1 is not one of yes|no"},
      // l.txt with the suffix .en names the text itself.
      {{"-export_file", "l.txt", "-export_documents", "txt"},
       "the segmented document l.en.txt would overwrite the input file l.en.txt"},
  };
  for (const Cas& c : cas) {
    std::vector<std::string> args{"l.en.txt", "l.fr.txt"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    attendreRefusApresLog(args, c.ligne, avant);
  }
  EXPECT_EQ(readFile("l.en.txt"), readFile(sourceDir() / "samples" / "lighthouse.en.txt"));
}

}  // namespace
}  // namespace brivel::test
