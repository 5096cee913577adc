// A run never writes over a file it reads, nor two of its files over one
// another: such a run is refused before anything is read, with exit 2, one
// line on standard error, and every file left as it was.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>

#include "reliability/outils.h"
#include "support/run.h"
#include "support/scratch.h"

namespace brivel::test {
namespace {

namespace fs = std::filesystem;

// Every file of the folder with a digest of its bytes, but those that any
// run begins with (its log, and default.dat when there is none).
std::map<std::string, std::size_t> contenu() {
  // Keyed by file name, so comparing two of these maps shows a file added or removed as well as
  // one whose bytes changed.
  std::map<std::string, std::size_t> out;
  // The listing does not go down into subfolders, and the regular-file test leaves the folders
  // themselves out, so what a run puts under ./temp does not count as a change.
  for (const auto& e : fs::directory_iterator("."))
    if (e.is_regular_file() && e.path().filename() != "brivel.log" && e.path().filename() != "default.dat")
      out[e.path().filename().string()] = std::hash<std::string>{}(readFile(e.path()));
  return out;
}

struct Cas {
  std::string nom;
  std::vector<std::string> args;
  std::string ligne;  // the one line on standard error
  // Makes the extra files a case needs beside the sample pair. Cases that leave it out get this
  // empty function, so the test can call it without checking.
  std::function<void()> preparer = [] {};
};

TEST(Ecritures, AFileTheRunWritesNeverLandsOnOneItReadsOrWrites) {
  // Clashes may come from derived names: with txt12, the export a.txt has the side files a.en.txt
  // and a.fr.txt, which are the two inputs, and the line names the first. They are found whatever
  // the spelling: ./p.dat clashes with p.dat, and the line quotes each name as it was given.
  const std::vector<Cas> cas = {
      {"txt12 side files on the inputs", {"a.en.txt", "a.fr.txt", "-export_format", "txt12", "-export_file", "a.txt"},
       "brivel: the side file a.en.txt would overwrite the input file a.en.txt"},
      {"export on the anchor file",
       {"a.en.txt", "a.fr.txt", "-anchor_points_file", "anc.en-fr.cesalign", "-anchor_points_format", "ces",
        "-export_file", "anc.en-fr.cesalign"},
       "brivel: the export file anc.en-fr.cesalign would overwrite the anchor file anc.en-fr.cesalign",
       [] { writeFile("anc.en-fr.cesalign", "<cesAlign><linkGrp><link xtargets=\"s2;s2\"/></linkGrp></cesAlign>\n"); }},
      {"export on the parameter store", {"a.en.txt", "a.fr.txt", "-paramfile", "p.dat", "-export_file", "./p.dat"},
       "brivel: the export file ./p.dat would overwrite the parameter store p.dat",
       [] { fs::copy_file(binaryDir() / "param" / "param.default.dat", "p.dat"); }},
      {"export on default.dat", {"a.en.txt", "a.fr.txt", "-export_file", "default.dat"},
       "brivel: the export file default.dat would overwrite the defaults store default.dat"},
      {"export on the log", {"a.en.txt", "a.fr.txt", "-export_file", "brivel.log"},
       "brivel: the export file brivel.log would overwrite the log brivel.log"},
      {"export on the results report", {"a.en.txt", "a.fr.txt", "-export_file", "results.log"},
       "brivel: the export file results.log and the results report results.log would be one file"},
      {"a saved copy on a saved store read as a text",
       {"a.fr.txt", "a.seg.fr.dat", "-format2", "dat", "-save_dat", "yes", "-export_file", "out.cesalign"},
       "brivel: the saved store a.seg.fr.dat would overwrite the input file a.seg.fr.dat",
       [] { ASSERT_EQ(runBrivelSplit({"a.en.txt", "a.fr.txt", "-save_dat", "yes", "-export_file", "o.cesalign"}).status, 0); }},
      {"export on a saved copy", {"a.en.txt", "a.fr.txt", "-save_dat", "yes", "-export_file", "a.seg.en.dat"},
       "brivel: the export file a.seg.en.dat and the saved store a.seg.en.dat would be one file"},
      {"a-priori count on an input", {"a.en.txt", "a.fr.txt", "-apriori_count", "a.fr.txt"},
       "brivel: the a-priori count file a.fr.txt would overwrite the input file a.fr.txt"},
      {"a-priori count on the export", {"a.en.txt", "a.fr.txt", "-apriori_count", "a.en-fr.cesalign"},
       "brivel: the export file a.en-fr.cesalign and the a-priori count file a.en-fr.cesalign would be one file"},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    ScratchDir dir;
    writeSample();
    // Runs after writeSample because one case starts brivel on the sample to obtain its saved
    // stores, and before the snapshot so that what it makes counts as already there.
    c.preparer();
    const auto avant = contenu();
    // Kept apart because contenu() skips this file.
    const std::string defaut = readFile("default.dat");
    const SplitRun r = runBrivelSplit(c.args);
    EXPECT_EQ(r.status, 2) << r.out << r.err;
    // The whole of standard error is compared, so a second line would fail the case too.
    EXPECT_EQ(r.err, c.ligne + "\n");
    // Also fails if the refused run left a new export, side file or saved copy in the folder.
    EXPECT_EQ(contenu(), avant);
    // With no earlier content there is nothing to preserve, and a run may create the file itself.
    if (!defaut.empty()) {
      EXPECT_EQ(readFile("default.dat"), defaut);
    }
    EXPECT_EQ(r.out.find("Alignment written"), std::string::npos);
  }
}

}  // namespace
}  // namespace brivel::test
