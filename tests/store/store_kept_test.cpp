// Stores written to a file and kept for their next reading, and the work
// stores of a run written without waiting for the disk: whichever way a
// store is opened again, it reads as its file does.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/store.h"
#include "support/scratch.h"

namespace brivel::store {
namespace {

namespace fs = std::filesystem;

// Everything a reader can see of a store: each chain's records as text with
// their references, each index's entries in order, and where the cursor of
// each index starts (a freshly opened index has it on no entry).
std::vector<std::string> vue(Store& s) {
  std::vector<std::string> out;
  for (const std::string& chain : s.chainNames())
    for (auto r = s.first(chain); r; r = s.next(*r))
      out.push_back(chain + " #" + std::to_string(r->id) + " " + termToText(s.encoded(*r)));
  for (const std::string& name : s.indexNames()) {
    Index& ix = s.openIndex(name);
    out.push_back(name + " cursor " + (ix.next() ? "on an entry" : "on none"));
    for (auto r = ix.first(); r; r = ix.next()) out.push_back(name + " " + ix.current()->first + " #" + std::to_string(r->id));
  }
  return out;
}

// What a run that did not keep the store would read from its file.
std::vector<std::string> vueDuFichier(const std::string& fichier) {
  StoreSystem autre;
  std::vector<std::string> v = vue(autre.openReadOnly("lu", fichier, Place::in_file));
  autre.close("lu");
  return v;
}

// A store with deleted records (free slots), equal keys and a cursor left
// on an entry: all that a load of its file does not keep as it is.
void remplir(Store& s) {
  Index& ix = s.createIndex("index1", 8, 4);
  std::vector<Ref> refs;
  for (std::uint32_t k = 0; k < 40; ++k) {
    refs.push_back(s.insertEnd(k % 3 ? "" : "autre", std::string(static_cast<std::size_t>(k) * 7, 'a' + k % 26)));
    ix.insert(std::to_string(k % 5), refs.back());
  }
  for (std::uint32_t k : {3u, 17u, 8u}) {
    (void)ix.erase(std::to_string(k % 5), refs[k]);
    s.erase(k % 3 ? "" : "autre", refs[k]);
  }
  s.insertEnd("Nb", std::uint32_t{37});
  (void)ix.search("2");
}

TEST(StoreGardee, AFileStoreKeptReadsAsItsFile) {
  test::ScratchDir dir;
  StoreSystem sys;
  remplir(sys.create("db", "a.dat", Place::in_file));
  sys.keepForReading("db");
  sys.close("db");
  const std::vector<std::string> attendu = vueDuFichier("a.dat");
  Store& relu = sys.openReadOnly("db", "a.dat", Place::in_file);
  EXPECT_EQ(vue(relu), attendu);
  EXPECT_TRUE(relu.readOnly());
  EXPECT_THROW(relu.insertEnd("", std::string("x")), StoreError);
  sys.close("db");
  // What was kept went with that opening: the next one reads the file.
  EXPECT_EQ(vue(sys.openReadOnly("db", "a.dat", Place::in_file)), attendu);
}

TEST(StoreGardee, AMemoryImageKeptThroughItsSaveReadsAsItsFile) {
  test::ScratchDir dir;
  StoreSystem sys;
  remplir(sys.create("db", "image", Place::in_ems));
  sys.keepForReading("db");
  sys.copy("db", "b.dat", Place::in_file);
  sys.close("db");
  ASSERT_TRUE(sys.remove("image", Place::in_ems));
  EXPECT_EQ(vue(sys.openReadOnly("db", "b.dat", Place::in_file)), vueDuFichier("b.dat"));
}

// Each way the kept store may no longer be what the file holds, or may be
// changed behind the reader's back: the reader gets the file.
TEST(StoreGardee, WhatNoLongerStandsForTheFileIsNotTaken) {
  struct Cas {
    const char* nom;
    void (*entre)(StoreSystem&);  // between the write and the reading
  };
  const Cas cas[] = {
      {"the image changed after its save",
       [](StoreSystem& sys) {
         sys.get("db").insertEnd("", std::string("apres"));
         sys.close("db");
         (void)sys.remove("image", Place::in_ems);
       }},
      {"the image is still there to change",
       [](StoreSystem& sys) { sys.close("db"); }},
      {"another writer replaced the file",
       [](StoreSystem& sys) {
         sys.close("db");
         (void)sys.remove("image", Place::in_ems);
         StoreSystem autre;
         autre.create("x", "c.dat", Place::in_file).insertEnd("", std::string("autre contenu"));
         autre.close("x");
       }},
      {"the file was opened for writing and changed",
       [](StoreSystem& sys) {
         sys.close("db");
         (void)sys.remove("image", Place::in_ems);
         sys.open("w", "c.dat", Place::in_file).insertEnd("", std::string("ajout"));
         sys.close("w");
       }},
      {"the file was removed and made again",
       [](StoreSystem& sys) {
         sys.close("db");
         (void)sys.remove("image", Place::in_ems);
         ASSERT_TRUE(sys.remove("c.dat", Place::in_file));
         sys.create("x", "c.dat", Place::in_file).insertEnd("", std::string("nouveau"));
         sys.close("x");
       }},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    test::ScratchDir dir;
    StoreSystem sys;
    remplir(sys.create("db", "image", Place::in_ems));
    sys.keepForReading("db");
    sys.copy("db", "c.dat", Place::in_file);
    c.entre(sys);
    Store& relu = sys.openReadOnly("lu", "c.dat", Place::in_file);
    EXPECT_EQ(vue(relu), vueDuFichier("c.dat"));
    if (sys.imageExists("image")) {
      // Changing the image does not change what the reader holds.
      const std::vector<std::string> avant = vue(relu);
      sys.open("db", "image", Place::in_ems).insertEnd("", std::string("plus tard"));
      EXPECT_EQ(vue(relu), avant);
    }
  }
}

TEST(StoreGardee, WorkStoresAreTheFilesNamedUnderTheRunPrefix) {
  test::ScratchDir dir;
  fs::create_directories("temp");
  StoreSystem sys;
  EXPECT_FALSE(sys.isWorkStore("./temp/1-2-3-4_Segment.en.dat"));
  sys.setWorkPrefix("./temp/1-2-3-4");
  EXPECT_TRUE(sys.isWorkStore("./temp/1-2-3-4_Segment.en.dat"));
  EXPECT_TRUE(sys.isWorkStore("temp/../temp/1-2-3-4_Chemin.dat"));
  EXPECT_TRUE(sys.isWorkStore(fs::absolute("temp/1-2-3-4_Token.fr.dat").string()));
  EXPECT_FALSE(sys.isWorkStore("default.dat"));
  EXPECT_FALSE(sys.isWorkStore("bovary.seg.en.dat"));
  EXPECT_FALSE(sys.isWorkStore("temp/9-2-3-4_Segment.en.dat"));

  // Written without waiting for the disk, a work store is still whole and
  // leaves no temporary file beside it.
  remplir(sys.create("db", "./temp/1-2-3-4_Segment.en.dat", Place::in_file));
  sys.close("db");
  remplir(sys.create("db", "durable.dat", Place::in_file));
  sys.close("db");
  std::vector<std::string> noms;
  for (const auto& e : fs::directory_iterator("temp")) noms.push_back(e.path().filename().string());
  EXPECT_EQ(noms, std::vector<std::string>{"1-2-3-4_Segment.en.dat"});
  EXPECT_EQ(vueDuFichier("temp/1-2-3-4_Segment.en.dat"), vueDuFichier("durable.dat"));
}

}  // namespace
}  // namespace brivel::store
