// Reading the segmentation parameter files: which file is read, how each
// value is converted, and the fallback to the built-in values with its log
// lines.

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "document/entrees.h"
#include "foundation/log.h"
#include "support/log.h"
#include "support/scratch.h"

namespace brivel {
namespace {

using test::ScratchDir;

// A run's global state with its log open in the scratch folder; lignes()
// reads back what was logged.
struct Lancement {
  EtatFondation g;
  // The log is opened first because reading the parameters writes to it. Passing no folder leaves
  // the session key out altogether, which is a different case from a folder that does not exist.
  explicit Lancement(std::optional<std::string> repertoire) {
    openLog(g);
    if (repertoire) g.session.append("RepertoireBrivel", *repertoire);
  }
  std::vector<std::string> lignes() {
    return test::logLines();
  }
};

// The tests compare whole log lines, so any change of wording in the reader has to be repeated in
// these two constants.
constexpr const char* kIntrouvable = "Attention le fichier : param/segmentation.default.txt n'a pas ete trouve.";
constexpr const char* kIllisible = "Parametres de segmentation illisibles : les parametres par defaut seront utilises.";

// Binary mode keeps the line ends as given, which the CR LF case relies on. The stream is a
// temporary, so the file is closed and complete before the caller reads it.
void ecrire(const std::string& chemin, const std::string& contenu) {
  std::filesystem::create_directories(std::filesystem::path(chemin).parent_path());
  std::ofstream(chemin, std::ios::binary) << contenu;
}

// A file of the five pairs, with the given values.
std::string fichier(const std::string& sep, const std::string& seps, const std::string& abrevs,
                    const std::string& esps, const std::string& nums, const std::string& fin = "\n") {
  // Ten lines, each key line preceded by a line without a key. The order of the keys matters to
  // the tests: the separators come second, so a defect in a later pair is met after they have been
  // logged.
  return "c1" + fin + "separePara=" + sep + fin + "c2" + fin + "listeSeparateurs=" + seps + fin + "c3" + fin +
         "listeAbreviations=" + abrevs + fin + "c4" + fin + "listeEspacements=" + esps + fin + "c5" + fin +
         "listeSeparateursNum=" + nums + fin;
}

// Only the first occurrence is replaced. The text searched for must be present, since replace
// throws std::out_of_range on a failed find.
std::string remplacer(std::string s, const std::string& de, const std::string& par) {
  return s.replace(s.find(de), de.size(), par);
}

// The doubled backslashes put the escapes themselves in the file, a backslash and a letter, so
// that the reader has something to convert.
std::string fichierParDefaut(const std::string& fin = "\n") {
  return fichier("\\n", ". ; : ? !", "M MM etc cf Cf p pp ex al MR MRS eg", "\\t \\s \\n", ". , - /", fin);
}

// Two values are also spelled out, so a change to the built-in ones is noticed even when both
// sides change together. A failed ASSERT leaves only this helper, and the calling test goes on.
void attendreParDefaut(const EtatEntree& e) {
  ASSERT_TRUE(e.paramsegmentation);
  const ParamSegmentation& p = *e.paramsegmentation;
  const ParamSegmentation& d = ParamSegmentation::parDefaut();
  EXPECT_EQ(p.separepara(), "\n");
  EXPECT_EQ(p.separepara(), d.separepara());
  EXPECT_EQ(p.listeseparateurs(), d.listeseparateurs());
  EXPECT_EQ(p.listeabreviations(), d.listeabreviations());
  EXPECT_EQ(p.listeespacements(), (listechaine{"\t", " ", "\n"}));
  EXPECT_EQ(p.listeespacements(), d.listeespacements());
  EXPECT_EQ(p.listeseparateursnum(), d.listeseparateursnum());
}

TEST(SegmentationParameters, LanguageFileThenDefaultFile) {
  ScratchDir d;
  ecrire("brv/param/segmentation.default.txt", fichier("X", "!", "a", "\\s", ","));
  ecrire("brv/param/segmentation.en.txt", fichier("Y", "?", "b", "\\s", "-"));
  EtatEntree e;
  Lancement r("brv/");
  lireparamsegmentation(e, r.g, ".en");
  ASSERT_TRUE(e.paramsegmentation);
  EXPECT_EQ(e.paramsegmentation->separepara(), "Y");
  // No file was written for ".fr", so the default file is read, and its values replace those left
  // in the same state by the ".en" file.
  lireparamsegmentation(e, r.g, ".fr");
  EXPECT_EQ(e.paramsegmentation->separepara(), "X");
  EXPECT_EQ(e.paramsegmentation->listeabreviations(), (listechaine{"a"}));
  EXPECT_EQ(r.lignes(), (std::vector<std::string>{"listeSeparateurs:?", "listeSeparateurs:!"}));
}

TEST(SegmentationParameters, ShippedDefaultFileHoldsTheBuiltInValues) {
  ScratchDir d;
  EtatEntree e;
  Lancement r(test::binaryDir().string() + "/");
  lireparamsegmentation(e, r.g, ".xx");
  attendreParDefaut(e);
  // A file that is read well logs its separators run together, without the blanks of the file.
  EXPECT_EQ(r.lignes(), (std::vector<std::string>{"listeSeparateurs:.;:?!"}));
}

TEST(SegmentationParameters, FallbacksLogAndTakeTheBuiltInValues) {
  ScratchDir d;
  {
    // No file at all: the warning, then the fallback message.
    EtatEntree e;
    // The folder name is relative and nothing was created under it, so the language file and the
    // default file are both missing.
    Lancement r("nulle-part/");
    lireparamsegmentation(e, r.g, ".en");
    attendreParDefaut(e);
    EXPECT_EQ(r.lignes(), (std::vector<std::string>{kIntrouvable, kIllisible}));
  }
  {
    // No program folder in the session: the fallback message only.
    EtatEntree e;
    Lancement r(std::nullopt);
    lireparamsegmentation(e, r.g, ".en");
    attendreParDefaut(e);
    EXPECT_EQ(r.lignes(), (std::vector<std::string>{kIllisible}));
  }
}

TEST(SegmentationParameters, DefectiveFilesFallBackWhole) {
  ScratchDir d;
  // The value "a b" makes two separators, logged as "listeSeparateurs:ab" before the missing fifth
  // pair is noticed.
  std::string neufLignes = fichier("X", "a b", "z", "\\s", ",");
  neufLignes.erase(neufLignes.rfind("listeSeparateursNum"));  // the fifth key line is missing
  struct Cas {
    std::string contenu;
    bool separateursLus;  // the "listeSeparateurs:" line was logged before the defect
  } cas[] = {
      {neufLignes, true},
      {fichier("X", "a=b", "z", "\\s", ","), false},              // two "=" in a key line
      {remplacer(fichier("X", "a", "z", "\\s", ","), "separePara=", "separePara ="), false},  // blank before "="
      {"c1\nsepareParaX\n", false},                               // no "=" at all
      {remplacer(fichier("X", "a", "z", "\\s", ","), "listeSep", "listesep"), false},  // wrong case
      {"", false},
  };
  for (const Cas& c : cas) {
    ecrire("b/param/segmentation.default.txt", c.contenu);
    EtatEntree e;
    Lancement r("b/");
    // No file matches the suffix "1", so the defective default file is the one read.
    lireparamsegmentation(e, r.g, "1");
    attendreParDefaut(e);  // never a mix of file values and built-in values
    std::vector<std::string> attendu;
    // The separators line stays in the log even though the values it announces are then dropped
    // for the built-in ones.
    if (c.separateursLus) attendu.push_back("listeSeparateurs:ab");
    attendu.push_back(kIllisible);
    EXPECT_EQ(r.lignes(), attendu) << c.contenu;
  }
}

// At most two line break escapes are converted in separePara: three give two line breaks followed
// by a backslash and an n. Lists are cut at every blank and keep empty items, so ".  ;" gives ".",
// "" and ";", and an empty value gives one empty item, not an empty list.
TEST(SegmentationParameters, ValueConversions) {
  ScratchDir d;
  struct Cas {
    std::string contenu;
    std::string separepara;
    listechaine separateurs, espacements, abreviations;
  } cas[] = {
      {fichier("\\n\\n", ". ;", "", "\\t \\s \\n", "."), "\n\n", {".", ";"}, {"\t", " ", "\n"}, {""}},
      {fichier("\\n\\n\\n", ".  ;", "a ", "\\x \\s\\s", "."), "\n\n\\n", {".", "", ";"}, {"\\x", "\\s\\s"},
       {"a", ""}},
      {fichier("<p>", "", "etc", "\\n", "."), "<p>", {""}, {"\n"}, {"etc"}},
      // CR LF line ends read as LF ones; lines after the tenth are never read.
      {fichierParDefaut("\r\n") + "c6\r\nautre=1\r\n", "\n", {".", ";", ":", "?", "!"}, {"\t", " ", "\n"},
       ParamSegmentation::parDefaut().listeabreviations()},
  };
  for (const Cas& c : cas) {
    ecrire("b/param/segmentation.default.txt", c.contenu);
    EtatEntree e;
    Lancement r("b/");
    lireparamsegmentation(e, r.g, ".de");
    ASSERT_TRUE(e.paramsegmentation);
    const ParamSegmentation& p = *e.paramsegmentation;
    EXPECT_EQ(p.separepara(), c.separepara) << c.contenu;
    EXPECT_EQ(p.listeseparateurs(), c.separateurs) << c.contenu;
    EXPECT_EQ(p.listeespacements(), c.espacements) << c.contenu;
    EXPECT_EQ(p.listeabreviations(), c.abreviations) << c.contenu;
    // The one line is that of the separators; a defect found after it would have added the
    // fallback message.
    EXPECT_EQ(r.lignes().size(), 1u) << c.contenu;
  }
}

// An escape is converted only when it is the whole item: "\t" becomes a tab, while "\t\t" and the
// unknown "\x" stay as written.
TEST(SegmentationParameters, EscapesOfSpacingItems) {
  EXPECT_EQ(listecarechap_listecar({"\\t", "\\s", "\\n", "\\x", "\\t\\t", "", "a"}),
            (listechaine{"\t", " ", "\n", "\\x", "\\t\\t", "", "a"}));
}

TEST(SegmentationParameters, AssertAndRetract) {
  EtatEntree e;
  // Starts from other parameters to show that the built-in ones replace what is already set.
  e.paramsegmentation = ParamSegmentation("x", {}, {}, {}, {});
  assertParamSegParDefaut(e);
  attendreParDefaut(e);
  retractParamSegParDefau(e);
  EXPECT_FALSE(e.paramsegmentation);
}

}  // namespace
}  // namespace brivel
