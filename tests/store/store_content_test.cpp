// A store file written from its content without a store in memory must be
// the very file that a store holding that content leaves, and must refuse a
// content that no store could hold.

#include <gtest/gtest.h>

#include <filesystem>

#include "foundation/store.h"
#include "support/files.h"
#include "support/scratch.h"

namespace brivel::store {
namespace {

using test::readFile;

struct Entree {
  std::string key;
  std::size_t rank;
};

FileContent contentOf(const std::vector<std::string>& records, const std::vector<Entree>& entries,
                      int keyLength = 8) {
  FileContent c;
  c.forEachRecord = [&records](const std::function<void(std::string_view)>& f) {
    for (const std::string& r : records) f(Store::encode(r));
  };
  c.indexName = "index";
  c.keyLength = keyLength;
  c.nodeSize = 4;
  c.forEachEntry = [&entries](const std::function<void(std::string_view, std::size_t)>& f) {
    for (const Entree& e : entries) f(e.key, e.rank);
  };
  return c;
}

// The same content put in a store that is then closed.
std::string throughAStore(const std::string& path, const std::vector<std::string>& records,
                          const std::vector<Entree>& entries) {
  StoreSystem sys;
  Store& s = sys.create("db", path, Place::in_file);
  std::vector<Ref> refs;
  for (const std::string& r : records) refs.push_back(s.insertEnd("", r));
  Index& ix = s.createIndex("index", 8, 4);
  for (const Entree& e : entries) ix.insert(e.key, refs[e.rank]);
  sys.close("db");
  return readFile(path);
}

TEST(StoreContent, WritesTheFileThatAStoreWithTheSameContentLeaves) {
  test::ScratchDir dir;
  struct Cas {
    const char* nom;
    std::size_t records;
    std::size_t longueur;  // every seventh record is this long, the others short
  };
  // Empty, small, and a payload of several megabytes in records of odd
  // sizes, whose checksum is taken across the pieces written.
  for (const Cas& cas : {Cas{"vide", 0, 0}, Cas{"petit", 5, 40}, Cas{"grand", 30000, 1001}}) {
    SCOPED_TRACE(cas.nom);
    std::vector<std::string> records;
    std::vector<Entree> entries;
    for (std::size_t k = 0; k < cas.records; ++k) {
      records.push_back(k % 7 ? "mot" + std::to_string(k) : std::string(cas.longueur, 'x'));
      entries.push_back({std::to_string(10000000 + k / 2), k});  // two records a key
    }
    const std::string attendu = throughAStore("a.dat", records, entries);
    StoreSystem sys;
    sys.writeFile("b.dat", contentOf(records, entries));
    EXPECT_TRUE(readFile("b.dat") == attendu);

    Store& s = sys.open("db", "b.dat", Place::in_file);
    EXPECT_EQ(s.chainSize(""), records.size());
    Index& ix = s.openIndex("index");
    EXPECT_EQ(ix.size(), entries.size());
    if (!records.empty()) {
      // A search finds the first record entered under a key.
      const auto r = ix.search(entries[2].key);
      ASSERT_TRUE(r);
      EXPECT_EQ(s.read<std::string>(*r), records[2]);
      EXPECT_EQ(s.read<std::string>(*s.last("")), records.back());
    }
    sys.close("db");
  }
}

TEST(StoreContent, RefusesWhatNoStoreHoldsAndLeavesNoFile) {
  test::ScratchDir dir;
  const std::vector<std::string> records{"un", "deux"};
  struct Cas {
    const char* nom;
    std::vector<Entree> entries;
  };
  const Cas cas[] = {
      {"keys out of order", {{"00000002", 0}, {"00000001", 1}}},
      {"key beyond its length", {{"000000001", 0}}},
      {"no such record", {{"00000001", 2}}},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    StoreSystem sys;
    EXPECT_THROW(sys.writeFile("x.dat", contentOf(records, c.entries)), StoreError);
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
  }
  StoreSystem sys;
  EXPECT_THROW(sys.writeFile("x.dat", contentOf(records, {}, 2)), StoreError);
  // An open store keeps its file.
  sys.create("db", "x.dat", Place::in_file).insertEnd("", std::string("garde"));
  EXPECT_THROW(sys.writeFile("x.dat", contentOf(records, {})), StoreError);
  sys.close("db");
  EXPECT_EQ(sys.open("db", "x.dat", Place::in_file).chainSize(""), 1u);
  sys.close("db");
}

}  // namespace
}  // namespace brivel::store
