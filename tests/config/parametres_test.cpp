/*
 * Checks the life of an alignment parameter store: creation, loading into ParametresAlignement,
 * saving back, and the command-line tools that write and print stores. The usual path writes the
 * built-in values with integre, alters the file through modifier, then calls charger and compares
 * the entries, the screen, standard error and the log. Direct edits use separate StoreSystem
 * objects, closed before the load, while the load itself works through g under the store name
 * "param". Relative names land in the scratch folder, so a fixture or ScratchDir must be built
 * before files are created.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <limits>

#include "config/parametres.h"
#include "config_fixture.h"
#include "foundation/store.h"
#include "support/run.h"

namespace brivel::test {
namespace {

using store::Place;
using V = std::vector<double>;

// The screen line that loading the built-in values must produce. It is compared with the whole
// captured text, so spacing, digits and the final line break count.
const char* const kTransitions = "Transitions 0.883 0.0442 0.0442 0.0049 0.0049 0.01 0.0044 0.0044\n";

std::filesystem::path magasinLivre() { return binaryDir() / "param" / "param.default.dat"; }

// Changes a parameter store through a store system of its own.
void modifier(const std::string& fichier, const std::function<void(store::Store&)>& fn) {
  // The fixture's g.stores stays out of the edit, and the close before returning lets the next
  // load open the file with the change in it.
  store::StoreSystem ss;
  store::Store& s = ss.open("m", fichier, Place::in_file);
  fn(s);
  ss.close("m");
}

// Empties a chain record by record. The first reference is fetched anew on each turn because the
// one just erased can't be used to go on; a chain that is absent ends the loop at once.
void supprimer(store::Store& s, std::string_view cle) {
  while (auto ref = s.first(cle)) s.erase(cle, *ref);
}

struct ParamFixture : ConfigFixture {
  // A store of the built-in values in the working folder.
  std::string integre() {
    ecrireParametresIntegres(g, "p.dat");
    return "p.dat";
  }
  // Loads the file, capturing standard error.
  bool charger(const std::string& fichier, std::string* err = nullptr) {
    // Capture starts and ends within one call, even when the caller passes no err, because
    // googletest accepts one standard error capturer at a time.
    testing::internal::CaptureStderr();
    bool ok = chargerParametres(g, p, fichier);
    std::string e = testing::internal::GetCapturedStderr();
    if (err) *err = e;
    return ok;
  }
};

// The shipped default store holds the built-in values but for its widest
// interval searched (its source param/param.default.dat.txt).
TEST(Parametres, ShippedStoreLoadsTheBuiltInValuesButItsWidestInterval) {
  ASSERT_TRUE(std::filesystem::exists(magasinLivre())) << "the build writes it";
  ParamFixture f;
  // Taken before the load, so the comparison below covers the file's bytes and not just its
  // values.
  const std::string avant = lireFichier(magasinLivre());
  std::string err;
  ASSERT_TRUE(f.charger(magasinLivre().string(), &err));
  EXPECT_EQ(lireFichier(magasinLivre()), avant);  // a load never rewrites the store
  EXPECT_EQ(err, "");
  EXPECT_EQ(f.ecran, kTransitions);
  const ParametresAlignement& p = f.p;
  EXPECT_EQ(p.rapportlongueurscar, 1.18);
  EXPECT_EQ(p.variancerapportlongueurscar, 4.0);
  EXPECT_EQ(p.rappelmaximumancrages, 0.99);
  EXPECT_EQ(p.etapearret, 4);
  EXPECT_EQ(p.deviation, (V{4, 3.5, 3, 2.5, 2}));
  EXPECT_EQ(p.largeurdiag, (V{3, 1, 0.1}));
  EXPECT_EQ(p.seuillargeur, (V{3, 10}));
  EXPECT_EQ(p.seuilcoterect, 10);
  EXPECT_EQ(p.largeurbalayage, 200);
  EXPECT_EQ(p.extensionrect, 4);
  EXPECT_EQ(p.proportionscm, 0.66);
  EXPECT_EQ(p.ponderations, (std::vector<std::uint8_t>{10, 10, 5, 1, 8, 6, 6, 3, 8, 10}));
  EXPECT_EQ(p.pasdesiterations, 5);
  EXPECT_EQ(p.amplitudemaximum, 60000);
  EXPECT_EQ(p.decalageancrage, 3);
  EXPECT_EQ(p.pt, (V{0.883, 0.0442, 0.0442, 0.0049, 0.0049, 0.01, 0.0044, 0.0044}));
  EXPECT_EQ(p.coeffdistaligne, (V{1, 0.5, 0.5}));
  EXPECT_EQ(p.transitionsfixes, 1);
  EXPECT_EQ(p.indicelex, 1);
  EXPECT_EQ(p.seuilrapportmax, 3.0);
  EXPECT_EQ(p.longueurencar, 1);
  EXPECT_EQ(p.paramcorr, "");
  EXPECT_EQ(p.lexiqueancrage, 0);  // the store has no such chain
  EXPECT_EQ(p.distancecotevide, std::nullopt);  // nor this one
  EXPECT_EQ(p.paramfilename, "param.default.dat");
  // "param" is the name under which the load opens the file; leaving it open would get in the way
  // of a later load or save.
  EXPECT_FALSE(f.g.stores.isOpen("param"));
}

TEST(Parametres, ShippedStoreHoldsTheTwentyTwoChains) {
  store::StoreSystem ss;
  // Opened read-only because this is the build's own file, shared with other tests, and not a copy
  // in a scratch folder.
  store::Store& s = ss.openReadOnly("m", magasinLivre().string(), Place::in_file);
  auto chaines = s.chainNames();
  ss.close("m");
  EXPECT_EQ(chaines.size(), 22u);
  EXPECT_EQ(std::count(chaines.begin(), chaines.end(), "LexiqueAncrage"), 0);
  EXPECT_EQ(std::count(chaines.begin(), chaines.end(), "RapportLongueursMots"), 1);
}

TEST(Parametres, StoreOfListKeysOnlyGivesTheMissingValues) {
  ParamFixture f;
  {
    // The inner scope ends the writing store system before the load begins. The lists have to be
    // present with their exact lengths, while missing single values are filled in: numbers read 0,
    // except longueurencar, which reads 1.
    store::StoreSystem ss;
    store::Store& s = ss.create("m", "listes.dat", Place::in_file);
    s.insertEnd("Deviation", V{1, 2, 3, 4, 5});
    s.insertEnd("LargeurDiag", V{1, 2, 3, 4, 5});
    s.insertEnd("Ponderations", V(10, 1.0));
    s.insertEnd("Pt", V(8, 0.125));
    s.insertEnd("CoeffDistAligne", V{1, 1, 1});
    ss.close("m");
  }
  ASSERT_TRUE(f.charger("listes.dat"));
  EXPECT_EQ(f.p.rapportlongueurscar, 0.0);
  EXPECT_EQ(f.p.seuilrapportmax, 0.0);
  EXPECT_EQ(f.p.etapearret, 0);
  EXPECT_EQ(f.p.transitionsfixes, 0);
  EXPECT_EQ(f.p.longueurencar, 1);
  EXPECT_EQ(f.p.paramcorr, "");
  EXPECT_EQ(f.ecran, "Transitions 0.125 0.125 0.125 0.125 0.125 0.125 0.125 0.125\n");
}

TEST(Parametres, RefusedStoreChangesNoEntry) {
  struct Cas {
    const char* nom;
    std::function<void(store::Store&)> changer;
    const char* cle;    // named in the log and on standard error
    bool transitions;   // the "Transitions " line was written before the refusal
  };
  // A case may break presence, length, type or range. Weights have to fit a byte once rounded:
  // 255.5 becomes 256 and is refused. The DistanceCoteVide cases add a chain that the built-in
  // store lacks, so the bad record is the first one and does get read.
  const Cas cas[] = {
      {"Deviation of four", [](store::Store& s) { sauveparamlistereel(s, "Deviation", V{4, 3.5, 3, 2.5}); },
       "Deviation", false},
      {"Deviation of six", [](store::Store& s) { sauveparamlistereel(s, "Deviation", V(6, 1.0)); }, "Deviation",
       false},
      {"LargeurDiag missing", [](store::Store& s) { supprimer(s, "LargeurDiag"); }, "LargeurDiag", false},
      {"CoeffDistAligne of two", [](store::Store& s) { sauveparamlistereel(s, "CoeffDistAligne", V{1, 0.5}); },
       "CoeffDistAligne", true},
      {"Ponderations above 255",
       [](store::Store& s) { sauveparamlistereel(s, "Ponderations", V{10, 10, 5, 1, 255.5, 6, 6, 3, 8, 10}); },
       "Ponderations", false},
      {"Ponderations below 0",
       [](store::Store& s) { sauveparamlistereel(s, "Ponderations", V{10, 10, 5, 1, 8, 6, 6, 3, 8, -1}); },
       "Ponderations", false},
      {"Pt of zero",
       [](store::Store& s) { sauveparamlistereel(s, "Pt", V{0.9, 0.1, 0, 0.1, 0.1, 0.1, 0.1, 0.1}); }, "Pt",
       false},
      {"Pt negative",
       [](store::Store& s) { sauveparamlistereel(s, "Pt", V{0.9, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, -0.1}); }, "Pt",
       false},
      {"Deviation as text", [](store::Store& s) { s.replace(*s.first("Deviation"), std::string("4 3 2 1 0")); },
       "Deviation", false},
      {"EtapeArret as a real", [](store::Store& s) { s.replace(*s.first("EtapeArret"), 4.0); }, "EtapeArret",
       false},
      {"ParamCorr as an integer", [](store::Store& s) { s.replace(*s.first("ParamCorr"), std::int32_t{0}); },
       "ParamCorr", true},
      {"DistanceCoteVide negative", [](store::Store& s) { sauveparamreal(s, "DistanceCoteVide", -0.5); },
       "DistanceCoteVide", true},
      {"DistanceCoteVide not a number",
       [](store::Store& s) { sauveparamreal(s, "DistanceCoteVide", std::numeric_limits<double>::quiet_NaN()); },
       "DistanceCoteVide", true},
      {"DistanceCoteVide as an integer",
       [](store::Store& s) { s.insertEnd("DistanceCoteVide", std::int32_t{2}); }, "DistanceCoteVide", true},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    ParamFixture f;
    // A good load comes first, so that the refusal has earlier values it could damage.
    ASSERT_TRUE(f.charger(f.integre()));
    f.p.pt = V{1, 2, 3, 4, 5, 6, 7, 8};  // marks the earlier values
    f.p.etapearret = 99;
    f.p.paramfilename = "avant";
    // Drops the line printed by the good load; what remains afterwards comes from the refused one.
    f.ecran.clear();
    modifier("p.dat", c.changer);
    std::string err;
    EXPECT_FALSE(f.charger("p.dat", &err));
    // Entries change together or not at all: even a fault found after the Transitions line was
    // printed must leave the marked values in place.
    EXPECT_EQ(f.p.pt, (V{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(f.p.etapearret, 99);
    EXPECT_EQ(f.p.paramfilename, "avant");
    EXPECT_EQ(f.ecran, c.transitions ? kTransitions : "");
    EXPECT_NE(err.find(c.cle), std::string::npos) << err;
    // One line break means one message: the load stops at the first fault instead of listing
    // several.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    const std::string log = f.journal();
    EXPECT_NE(log.find("Fichier de parametres p.dat : "), std::string::npos) << log;
    EXPECT_NE(log.find(c.cle), std::string::npos) << log;
    // A refusal has to close the store too, or the file would stay held after the failure.
    EXPECT_FALSE(f.g.stores.isOpen("param"));
  }
}

TEST(Parametres, UnopenableStoreFailsWithAMessage) {
  ParamFixture f;
  ecrireFichier("abime.dat", "pas un magasin");
  // One name has no file behind it, the other a file that is not a store; both must end in the
  // same message, with the file named.
  for (const char* fichier : {"absent.dat", "abime.dat"}) {
    std::string err;
    EXPECT_FALSE(f.charger(fichier, &err));
    EXPECT_NE(err.find(std::string("cannot open the parameter store ") + fichier), std::string::npos) << err;
    EXPECT_NE(f.journal().find(std::string("ouverture du fichier de parametres (fichier non trouve, endommage ou "
                                           "deja ouvert en ecriture) : ") + fichier),
              std::string::npos);
    EXPECT_FALSE(f.p.rapportlongueurscar);
  }
  EXPECT_TRUE(f.charger(f.integre()));  // nothing was left open
}

TEST(Parametres, WeightsAreRoundedHalfAwayFromZero) {
  ParamFixture f;
  std::string p = f.integre();
  modifier(p, [](store::Store& s) {
    // The halves tell this rule from rounding to even, which would turn 2.5 into 2 and 254.5 into
    // 254 instead of 3 and 255. The range applies to the rounded value, so 255.4 passes as 255 and
    // -0.4 as 0.
    sauveparamlistereel(s, "Ponderations", V{2.5, 7.49, 0.5, 254.5, 255.4, -0.4, 1.5, 0, 9.999, 3});
  });
  ASSERT_TRUE(f.charger(p));
  EXPECT_EQ(f.p.ponderations, (std::vector<std::uint8_t>{3, 7, 1, 255, 255, 0, 2, 0, 10, 3}));
}

TEST(Parametres, OnlyTheFirstRecordOfAChainCounts) {
  ParamFixture f;
  std::string p = f.integre();
  modifier(p, [](store::Store& s) {
    // The built-in record holding 4 stays first in the chain, so the 2 added behind it must not
    // show up in the loaded entry.
    s.insertEnd("EtapeArret", std::int32_t{2});
    s.insertEnd("Deviation", V{1});  // a second record of the wrong length
    supprimer(s, "LongueurEnCar");
    // The built-in store has no such chain, so this record is the first one and does count.
    s.insertEnd("LexiqueAncrage", std::int32_t{1});
  });
  ASSERT_TRUE(f.charger(p));
  EXPECT_EQ(f.p.etapearret, 4);
  EXPECT_EQ(f.p.deviation, (V{4, 3.5, 3, 2.5, 2}));
  EXPECT_EQ(f.p.longueurencar, 1);  // missing reads 1
  EXPECT_EQ(f.p.lexiqueancrage, 1);

  // A writer replaces the first record only, in place.
  modifier(p, [](store::Store& s) {
    // Keeping the reference shows that the save overwrote the record itself: erasing and inserting
    // again could move it behind the 2 that must still follow it.
    store::Ref premier = *s.first("EtapeArret");
    sauveparaminteger(s, "EtapeArret", 3);
    EXPECT_EQ(*s.first("EtapeArret"), premier);
    EXPECT_EQ(s.read<std::int32_t>(premier), 3);
    EXPECT_EQ(s.read<std::int32_t>(*s.next(premier)), 2);
  });
}

TEST(Parametres, ReadersGiveTheMissingValues) {
  store::StoreSystem ss;
  ScratchDir dir;
  // A store without chains, so the readers below have nothing but their defaults to return.
  store::Store& s = ss.create("m", "vide.dat", Place::in_file);
  EXPECT_EQ(lireparamreal(s, "RapportLongueursCar"), 0.0);
  EXPECT_EQ(lireParamInteger(s, "EtapeArret"), 0);
  EXPECT_EQ(lireParamInteger(s, "LongueurEnCar"), 1);
  EXPECT_EQ(lireParamInteger(s, "longueurencar"), 0);  // the key's case matters
  EXPECT_EQ(lireparamlistereel(s, "Pt"), V{});
  EXPECT_EQ(lireparamstring(s, "ParamCorr"), "");
  // Locals are destroyed in reverse order, dir before ss, so the store is closed by hand while its
  // folder still exists.
  ss.close("m");
}

TEST(Parametres, SavingWritesTheCurrentEntriesBack) {
  ParamFixture f;
  std::string p = f.integre();
  ASSERT_TRUE(f.charger(p));
  f.p.pt = V{0.5, 0.1, 0.1, 0.1, 0.05, 0.05, 0.05, 0.05};
  f.p.seuillargeur = V{7, 8};
  f.p.ponderations = std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  // Neither this entry nor distancecotevide has a chain in the built-in store, so saving must add
  // the chain and not just replace a record.
  f.p.lexiqueancrage = 1;
  f.p.paramcorr = "corr.dat";
  f.p.distancecotevide = 2.5;
  ASSERT_TRUE(sauverParametres(f.g, f.p, p));
  EXPECT_FALSE(f.g.stores.isOpen("param"));

  // A second fixture starts from unset entries, so matching values can only come from the file.
  // Its folder becomes the working folder, which is why the copy names the source through f.dir.
  ParamFixture f2;
  std::filesystem::copy_file(f.dir.path() / p, "p.dat");
  ASSERT_TRUE(f2.charger("p.dat"));
  EXPECT_EQ(f2.p.pt, f.p.pt);
  EXPECT_EQ(f2.p.largeurdiag, (V{3, 1, 0.1}));
  EXPECT_EQ(f2.p.seuillargeur, (V{7, 8}));
  EXPECT_EQ(f2.p.ponderations, f.p.ponderations);
  EXPECT_EQ(f2.p.lexiqueancrage, 1);
  EXPECT_EQ(f2.p.paramcorr, "corr.dat");
  EXPECT_EQ(f2.p.distancecotevide, 2.5);
  EXPECT_EQ(f2.ecran, "Transitions 0.5 0.1 0.1 0.1 0.05 0.05 0.05 0.05\n");
}

TEST(Parametres, SavingToAMissingFileCreatesNothing) {
  ParamFixture f;
  ASSERT_TRUE(f.charger(f.integre()));
  // A missing target counts as success although nothing is written, so a true result doesn't prove
  // that the file exists.
  EXPECT_TRUE(sauverParametres(f.g, f.p, "temp_Parametres.dat"));
  EXPECT_FALSE(std::filesystem::exists("temp_Parametres.dat"));
}

TEST(Parametres, SavingUnsetEntriesLeavesTheStoreUnchanged) {
  ParamFixture f;
  std::string p = f.integre();
  const std::string avant = lireFichier(p);
  // Saving needs loaded entries. The refusal must come without a partial write, which the byte
  // comparison below would reveal.
  EXPECT_FALSE(sauverParametres(f.g, f.p, p));  // nothing loaded yet
  EXPECT_EQ(lireFichier(p), avant);
  EXPECT_FALSE(f.g.stores.isOpen("param"));
}

TEST(Parametres, CreationCopiesTheSourceOrItsDefaultNeighbour) {
  ParamFixture f;
  std::filesystem::create_directory("lib");
  ecrireParametresIntegres(f.g, "lib/param.en.fr.dat");
  // Makes this store differ from its default neighbour; otherwise the comparisons below could not
  // tell which of the two was copied.
  modifier("lib/param.en.fr.dat", [](store::Store& s) { sauveparaminteger(s, "EtapeArret", 2); });
  ecrireParametresIntegres(f.g, "lib/param.default.dat");

  ASSERT_TRUE(creerParametres(f.g, "lib/param.en.fr.dat", "a.dat"));
  EXPECT_EQ(lireFichier("a.dat"), lireFichier("lib/param.en.fr.dat"));
  // No en.de store exists, so param.default.dat from the same folder is taken instead.
  ASSERT_TRUE(creerParametres(f.g, "lib/param.en.de.dat", "b.dat"));
  EXPECT_EQ(lireFichier("b.dat"), lireFichier("lib/param.default.dat"));
  // Here the folder itself is missing, along with any default neighbour; creation still succeeds,
  // and the result loads with the usual value 4 and not the 2 set above.
  ASSERT_TRUE(creerParametres(f.g, "ailleurs/param.en.de.dat", "c.dat"));
  ASSERT_TRUE(f.charger("c.dat"));
  EXPECT_EQ(f.p.etapearret, 4);
  EXPECT_EQ(f.ecran, kTransitions);
}

TEST(Parametres, ToolWritesVariants) {
  ParamFixture f;
  // Quoted because the command goes through a shell, where a blank in the build path would split
  // it.
  const std::string outil = shellQuote((binaryDir() / "brivel-param").string());
  // The tool inherits the working folder, so v.dat lands in the scratch folder. The
  // comma-separated Pt must arrive as a list of eight reals, or the load below would refuse it.
  ASSERT_EQ(std::system((outil + " v.dat --transitions-fixes 0 --set SeuilRapportMax=2.5 --set "
                                 "'Pt=0.5,0.1,0.1,0.1,0.05,0.05,0.05,0.05' --set ParamCorr=c.dat --drop LongueurEnCar")
                            .c_str()),
            0);
  ASSERT_TRUE(f.charger("v.dat"));
  EXPECT_EQ(f.p.transitionsfixes, 0);
  EXPECT_EQ(f.p.seuilrapportmax, 2.5);
  EXPECT_EQ(f.p.paramcorr, "c.dat");
  // The dropped chain reads 1, the value given for a missing LongueurEnCar.
  EXPECT_EQ(f.p.longueurencar, 1);
  EXPECT_EQ(f.ecran, "Transitions 0.5 0.1 0.1 0.1 0.05 0.05 0.05 0.05\n");

  // The ":string" suffix forces the record's type, so the tool succeeds in writing a store that
  // the load then refuses.
  ASSERT_EQ(std::system((outil + " w.dat --set Deviation:string=x").c_str()), 0);
  EXPECT_FALSE(f.charger("w.dat"));
  // A value that does not parse must fail before the file is created; the shell discards the
  // expected error text.
  EXPECT_NE(std::system((outil + " x.dat --set EtapeArret=abc 2>/dev/null").c_str()), 0);
  EXPECT_FALSE(std::filesystem::exists("x.dat"));
  // Without a store name the tool has no target and must report failure.
  EXPECT_NE(std::system((outil + " --set EtapeArret=1 2>/dev/null").c_str()), 0);
}

}  // namespace
}  // namespace brivel::test

namespace brivel::test {
namespace {

// What the dump tool prints of a store: the names of its chains.
std::vector<std::string> chainesAffichees(const std::filesystem::path& fichier) {
  const std::string cmd = shellQuote((binaryDir() / "brivel-dump").string()) + " " + shellQuote(fichier.string());
  std::vector<std::string> chaines;
  FILE* p = popen(cmd.c_str(), "r");
  // A failed start gives an empty list, which the callers' size assertion turns into a test
  // failure.
  if (!p) return chaines;
  char ligne[4096];
  // A line longer than 4095 characters arrives in pieces; a later piece is passed over unless it
  // happens to begin with the chain prefix itself.
  while (std::fgets(ligne, sizeof ligne, p)) {
    std::string l = ligne;
    // The prefix, quote included, is 7 characters long, so the name starts at index 7. For chain
    // "Pt" the closing quote is at 9, and 9 - 7 = 2 characters are taken.
    if (l.rfind("chain \"", 0) == 0) chaines.push_back(l.substr(7, l.find('"', 7) - 7));
  }
  pclose(p);
  return chaines;
}

TEST(Parametres, DumpToolShowsTheShippedStoreChains) {
  auto chaines = chainesAffichees(magasinLivre());
  // An assertion that stops the test, because front and back must not be called on an empty
  // vector.
  ASSERT_EQ(chaines.size(), 22u);
  EXPECT_EQ(chaines.front(), "RapportLongueursMots");
  EXPECT_EQ(chaines.back(), "ParamCorr");
  EXPECT_EQ(std::count(chaines.begin(), chaines.end(), "LexiqueAncrage"), 0);
}

TEST(Parametres, DumpToolShowsTheChainsOfAFirstRunDefaults) {
  ScratchDir dir;
  // A run without arguments leaves default.dat in the scratch folder, which must therefore exist
  // before the run.
  runBrivel({});
  auto chaines = chainesAffichees(dir.path() / "default.dat");
  // The count equals that of the shipped parameter store, but this is another set of chains, as
  // the first and last names show.
  ASSERT_EQ(chaines.size(), 22u);
  EXPECT_EQ(chaines.front(), "Prefixe");
  EXPECT_EQ(chaines.back(), "Codage2");
}

}  // namespace
}  // namespace brivel::test
