// Pairing the input files of two name patterns, and the small decisions of
// the pipeline: anchor-file sides, the stores to open, the saved copies.

#include <gtest/gtest.h>

#include "driver/fichiers.h"
#include "driver/sources.h"
#include "foundation/log.h"
#include "pipeline_fixture.h"

namespace brivel::test {
namespace {

namespace fs = std::filesystem;
using L = listechaine;

TEST(Prefixe, DropsTheLastTwoExtensions) {
  struct Cas {
    const char* nom;
    const char* prefixe;
  } cas[] = {
      {"bovary.en.txt", "bovary"}, {"bovary.txt", "bovary"},     {"a.b.en.txt", "a.b"},
      {"bovary", "bovary"},        {"x..txt", "x..txt"},         {"a.fr.bak", "a"},
  };
  for (const Cas& c : cas) EXPECT_EQ(prefixe(c.nom), c.prefixe) << c.nom;
}

TEST(Appariement, ByCommonNameEachPartnerOnce) {
  struct Cas {
    const char* quoi;
    L noms1, noms2;
    L attendu1, attendu2;
  } cas[] = {
      {"one name each is taken whatever the names", {"x.en.txt"}, {"y.fr.txt"}, {"x.en.txt"}, {"y.fr.txt"}},
      {"names without a partner are dropped",
       {"a.en.txt", "b.en.txt"},
       {"a.fr.txt", "c.fr.txt"},
       {"a.en.txt"},
       {"a.fr.txt"}},
      {"the first name of the same prefix is the partner",
       {"a.en.txt", "b.en.txt"},
       {"a.fr.bak", "a.fr.txt"},
       {"a.en.txt"},
       {"a.fr.bak"}},
      // One file of text 2 would otherwise be read twice into text 2.
      {"a file of text 2 serves one name of text 1 only",
       {"a.en.bak", "a.en.txt"},
       {"a.fr.txt"},
       {"a.en.bak"},
       {"a.fr.txt"}},
      {"two names of one prefix pair with two partners",
       {"a.en.bak", "a.en.txt"},
       {"a.fr.bak", "a.fr.txt"},
       {"a.en.bak", "a.en.txt"},
       {"a.fr.bak", "a.fr.txt"}},
      {"nothing on one side gives nothing", {"a.en.txt", "b.en.txt"}, {}, {}, {}},
  };
  for (const Cas& c : cas) {
    ListesFichiers l = selectfiles(c.noms1, c.noms2);
    EXPECT_EQ(l.texte1, c.attendu1) << c.quoi;
    EXPECT_EQ(l.texte2, c.attendu2) << c.quoi;
  }
}

// What the pairing leaves out, for the run to name: every name of either side
// that is in no pair, in its list's order.
TEST(Appariement, TheNamesLeftOutAreKept) {
  Appariement a = apparier({"a.en.txt", "b.en.txt", "c.en.txt"}, {"d.fr.txt", "a.fr.txt", "c.fr.txt", "e.fr.txt"});
  EXPECT_EQ(a.paires.texte1, (L{"a.en.txt", "c.en.txt"}));
  EXPECT_EQ(a.paires.texte2, (L{"a.fr.txt", "c.fr.txt"}));
  EXPECT_EQ(a.seuls1, (L{"b.en.txt"}));
  EXPECT_EQ(a.seuls2, (L{"d.fr.txt", "e.fr.txt"}));
  // A second file of one prefix on one side finds its partner taken.
  a = apparier({"a.en.bak", "a.en.txt"}, {"a.fr.txt", "b.fr.txt"});
  EXPECT_EQ(a.seuls1, (L{"a.en.txt"}));
  EXPECT_EQ(a.seuls2, (L{"b.fr.txt"}));
  // One name each is a pair, whatever the names.
  a = apparier({"x.en.txt"}, {"y.fr.txt"});
  EXPECT_EQ(a.paires.texte1, (L{"x.en.txt"}));
  EXPECT_TRUE(a.seuls1.empty() && a.seuls2.empty());

  ScratchDir dir;
  for (const char* f : {"dir/a.en.txt", "dir/b.en.txt", "dir/a.fr.txt"}) ecrire(f, "x");
  a = apparierFichiers("dir/*.en.txt", "dir/*.fr.txt");
  EXPECT_EQ(a.paires.texte1, (L{"dir/a.en.txt"}));
  EXPECT_EQ(a.seuls1, (L{"dir/b.en.txt"}));  // named with its folder, as the pairs are
  EXPECT_TRUE(a.seuls2.empty());
}

TEST(Appariement, PatternsListFilesByNameAndKeepTheirFolder) {
  ScratchDir dir;
  // Made out of name order: the pairing must not follow the file system.
  for (const char* f : {"dir/b.en.txt", "dir/c.en.txt", "dir/a.en.txt", "dir/d.fr.txt", "dir/b.fr.txt",
                        "dir/a.fr.txt"})
    ecrire(f, "x");
  fs::create_directories("dir/z.en.txt");  // a folder is never an input
  fs::create_directories("dir/z.fr.txt");
  ListesFichiers l = calcListesFichiers("dir/*.en.txt", "dir/*.fr.txt");
  EXPECT_EQ(l.texte1, (L{"dir/a.en.txt", "dir/b.en.txt"}));
  EXPECT_EQ(l.texte2, (L{"dir/a.fr.txt", "dir/b.fr.txt"}));

  // A folder written with a backslash is kept as written.
  l = calcListesFichiers("dir\\a.en.txt", "dir/d.fr.txt");
  EXPECT_EQ(l.texte1, (L{"dir\\a.en.txt"}));
  EXPECT_EQ(l.texte2, (L{"dir/d.fr.txt"}));

  fs::current_path("dir");
  l = calcListesFichiers("*.en.txt", "b.fr.txt");
  EXPECT_EQ(l.texte1, (L{"b.en.txt"}));
  EXPECT_EQ(l.texte2, (L{"b.fr.txt"}));
  EXPECT_EQ(calcListesFichiers("*.de.txt", "*.fr.txt"), ListesFichiers{});
}

TEST(Suffixe, FromTheLanguageOfTheFileName) {
  brivel::Run g;
  g.listelangues = L{"en", "fr"};
  EXPECT_EQ(filename_suffixe(g, "corpus/bovary.en.txt", "1"), ".en");
  EXPECT_EQ(filename_suffixe(g, "dir/*.fr.txt", "2"), ".fr");
  EXPECT_EQ(filename_suffixe(g, "a.txt", "1"), "1");
  EXPECT_EQ(filename_suffixe(g, "b.de.txt", "2"), "2");
}

TEST(PositionsAncrage, FromTheSecondExtensionOfTheAnchorFile) {
  struct Cas {
    const char* fichier;
    const char* langue1;
    const char* langue2;
    PositionsAncrage attendu;
  } cas[] = {
      {"anchors.en-fr.ces", "en", "fr", {1, 2}},
      {"anchors.fr-en.ces", "en", "fr", {2, 1}},
      {"dir.v2/anchors.ces", "en", "fr", {1, 2}},  // no second extension: the defaults
      {"anchors.ces", "", "", {1, 2}},             // an empty code matches no piece
      {"anchors.de-it.ces", "en", "fr", {1, 2}},
      // Only one language named: the other text takes the other side.
      {"anchors.de-en.ces", "en", "fr", {2, 1}},
      {"anchors.fr-de.ces", "en", "fr", {2, 1}},
      {"anchors.en-de.ces", "en", "fr", {1, 2}},
  };
  for (const Cas& c : cas)
    EXPECT_EQ(positionsAncrage(c.fichier, c.langue1, c.langue2), c.attendu) << c.fichier;
  EXPECT_EQ(cherchepos("fr", {"en", "", "fr"}, 1), 3);
  EXPECT_EQ(cherchepos("de", {"en", "fr"}, 1), std::nullopt);
}

TEST(SiFormatDat, TheStoresTheLaterStagesOpen) {
  ScratchDir dir;
  const std::string seg = "./temp/1_Segment.en.dat", tok = "./temp/1_Token.en.dat";
  // The run's own stores for any other input.
  EXPECT_EQ(siformatdat({"a.en.txt"}, "txt", seg, tok), (StoresDocument{seg, tok}));
  EXPECT_EQ(siformatdat({"a.seg.en.dat", "b.seg.en.dat"}, "dat", seg, tok), (StoresDocument{seg, tok}));
  // A saved pair read back: its own token store.
  EXPECT_EQ(siformatdat({"x/bovary.seg.en.dat"}, "dat", seg, tok),
            (StoresDocument{"x/bovary.seg.en.dat", "x/bovary.tok.en.dat"}));
  EXPECT_EQ(siformatdat({"x/_Segment.en.dat"}, "dat", seg, tok),
            (StoresDocument{"x/_Segment.en.dat", "x/_Token.en.dat"}));
  // A segment store without one: the empty token store made for the run.
  ecrire(tok, "");
  EXPECT_EQ(siformatdat({"x/bovary.seg.en.dat"}, "dat", seg, tok), (StoresDocument{"x/bovary.seg.en.dat", tok}));
}

TEST(ConserverFichierDat, CopiesNextToTheInput) {
  ScratchDir dir;
  brivel::Run g;
  openLog(g);
  ecrire("store.dat", "contenu");
  struct Cas {
    const char* saveDat;
    const char* dossier;
    const char* nom;
    const char* genre;
    std::optional<std::string> copie;
  } cas[] = {
      {"yes", "corpus/", "bovary.en.txt", ".tok", "corpus/bovary.tok.en.dat"},
      {"yes", "corpus/", "bovary.en.txt", ".seg", "corpus/bovary.seg.en.dat"},
      {"yes", "", "bovary.txt", ".tok", "bovary.tok.dat"},
      {"yes", "", "bovary.seg.en.dat", ".seg", std::nullopt},  // already a saved store
      {"no", "", "bovary.en.txt", ".tok", std::nullopt},
      {"YES", "", "bovary.en.txt", ".tok", std::nullopt},
      {"yes", "corpus/", "*.en.txt", ".tok", std::nullopt},  // a pattern names no one copy
  };
  fs::create_directories("corpus");
  for (const Cas& c : cas) {
    EXPECT_EQ(conserverfichierdat(g, c.saveDat, c.dossier, c.nom, c.genre, "store.dat"), c.copie) << c.nom;
    if (c.copie) {
      EXPECT_EQ(lire(*c.copie), "contenu");
    }
  }
  EXPECT_FALSE(fs::exists("corpus/*.tok.en.dat"));
  EXPECT_FALSE(fs::exists("bovary.tok.en.dat"));
  // A copy the system refuses is an error of the run, not a quiet skip.
  EXPECT_THROW((void)conserverfichierdat(g, "yes", "missing/", "a.en.txt", ".tok", "store.dat"),
               platform::PlatformError);
  closeLog(g);
}

TEST(DeleteIfExists, NeverFails) {
  ScratchDir dir;
  brivel::Run g;
  openLog(g);
  ecrire("old.dat", "x");
  deleteifexists(g, "old.dat");
  EXPECT_FALSE(fs::exists("old.dat"));
  deleteifexists(g, "old.dat");
  fs::create_directories("folder.dat/inside");
  deleteifexists(g, "folder.dat");  // not a file: left alone
  EXPECT_TRUE(fs::exists("folder.dat/inside"));
  closeLog(g);
}

}  // namespace
}  // namespace brivel::test
