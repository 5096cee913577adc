// Store files that reach us damaged, cut short or foreign, and the dump tool.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>

#include "foundation/store.h"
#include "foundation/store_engine.h"
#include "support/scratch.h"

namespace brivel::store {
namespace {

std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void writeAll(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// A header that passes its own checks for the given payload, so that the
// payload's own validation is what a damaged payload meets.
std::string withHeader(std::string_view payload, std::uint32_t state = detail::kStateClean) {
  std::string f(detail::kMagic, sizeof detail::kMagic);
  auto put = [&](auto v) { f.append(reinterpret_cast<const char*>(&v), sizeof v); };
  put(detail::kVersion);
  put(state);
  put(static_cast<std::uint64_t>(payload.size()));
  put(detail::checksum(payload));
  f.append(payload);
  return f;
}

// Reads everything a loaded store holds, as a user of it would.
void touchAll(Store& s) {
  for (const std::string& chain : s.chainNames()) {
    for (auto r = s.first(chain); r; r = s.next(*r)) (void)termToText(s.encoded(*r));
  }
  for (const std::string& name : s.indexNames()) {
    Index& idx = s.openIndex(name);
    for (auto r = idx.first(); r; r = idx.next()) (void)idx.current();
  }
}

// A store with a bit of everything: chains, long and short records, a deleted
// record, two indexes with equal keys.
std::string sampleFile(const std::string& path) {
  StoreSystem sys;
  Store& s = sys.create("db", path, Place::in_file);
  Index& a = s.createIndex("index1", 8, 4);
  Index& b = s.createIndex("index2", 20, 1);
  for (std::uint32_t n = 0; n < 40; ++n) {
    Ref r = s.insertEnd("", std::vector<std::pair<std::string, std::string>>{{"orth", "mot" + std::to_string(n)}});
    a.insert(std::to_string(10000000 + n), r);
    b.insert(n % 2 ? "pair" : "impair", r);
  }
  s.insertEnd("NbSeg", std::uint32_t{40});
  s.insertEnd("liste", std::vector<std::uint32_t>(100, 7));
  s.erase("", *s.first(""));
  sys.close("db");
  return readAll(path);
}

// A store file is written in pieces rather than from its image held whole:
// small fields and records gathered, large records passed on as they are,
// the checksum taken across the pieces. Whatever the mix, the file is the
// header and image of the store, and loads back as it.
TEST(StoreFile, ALargeStoreIsWrittenInPiecesAsItsImage) {
  test::ScratchDir dir;
  detail::StoreData d;
  detail::IndexImpl& ix = d.createIndex("num", 8, 4);
  const std::string grand(300000, 'g');
  std::vector<Ref> refs;
  // More than a piece of small records and of index entries, a record
  // passed on by itself between gathered ones, two chains, a deleted record.
  for (std::uint32_t n = 0; n < 40000; ++n) {
    const std::string texte = n == 20000 ? grand : "mot" + std::to_string(n);
    refs.push_back(d.insert(n % 5 ? "" : "autre", Store::encode(texte), false));
    ix.insert(std::to_string(10000000 + n / 3), refs.back());
  }
  d.erase("", refs[7]);
  for (const auto durabilite : {detail::Durability::work, detail::Durability::durable}) {
    const std::size_t taille = detail::writeFile("a.dat", d, detail::kStateClean, durabilite);
    const std::string fichier = readAll("a.dat");
    EXPECT_EQ(taille, fichier.size());
    EXPECT_TRUE(fichier == withHeader(d.serialize()));
  }
  StoreSystem sys;
  Store& s = sys.openReadOnly("db", "a.dat", Place::in_file);
  EXPECT_EQ(s.chainSize(""), 31999u);
  EXPECT_EQ(s.chainSize("autre"), 8000u);
  EXPECT_FALSE(s.contains(refs[7]));
  EXPECT_EQ(s.read<std::string>(refs[20000]), grand);
  EXPECT_EQ(s.read<std::string>(refs[39999]), "mot39999");
  Index& lu = s.openIndex("num");
  EXPECT_EQ(lu.size(), 40000u);
  EXPECT_EQ(lu.search("10006666"), refs[19998]);
}

TEST(StoreDamage, ForeignEmptyAndTruncatedFilesRaiseTheStoreError) {
  test::ScratchDir dir;
  const std::string good = sampleFile("good.dat");
  StoreSystem sys;
  auto expectRefused = [&](const std::string& bytes, const std::string& what) {
    writeAll("bad.dat", bytes);
    EXPECT_THROW(sys.openInvalid("x", "bad.dat", Place::in_file), StoreError) << what;
    EXPECT_FALSE(sys.isOpen("x")) << what;
  };
  expectRefused("", "empty file");
  expectRefused("s0\tLe premier segment.\n", "a text file");
  expectRefused(std::string(4096, '\xFF'), "garbage");
  std::string otherVersion = good;
  otherVersion[8] = 9;
  expectRefused(otherVersion, "another version");
  std::string badState = good;
  badState[detail::kStateOffset] = 7;
  expectRefused(badState, "bad state word");
  for (std::size_t len = 0; len < good.size(); len += (len < 64 ? 1 : 37)) {
    expectRefused(good.substr(0, len), "cut to " + std::to_string(len));
  }
  expectRefused(good + "x", "one byte more");
  EXPECT_THROW(sys.open("x", "absent.dat", Place::in_file), StoreError);
  EXPECT_NO_THROW(sys.open("x", "good.dat", Place::in_file));
}

TEST(StoreDamage, PayloadsWithSoundHeadersAreCheckedThroughout) {
  test::ScratchDir dir;
  const std::string good = sampleFile("good.dat");
  const std::string payload = good.substr(detail::kHeaderSize);
  ASSERT_NO_THROW(detail::decodeFile(withHeader(payload), false));

  // Every truncation of the payload, with a header made to match it.
  for (std::size_t len = 0; len < payload.size(); ++len) {
    EXPECT_THROW(detail::decodeFile(withHeader(payload.substr(0, len)), false), StoreError) << len;
  }
  // Counts and lengths far beyond the file: refused before anything is
  // allocated or looped over.
  for (std::size_t at : {std::size_t{0}, std::size_t{8}, std::size_t{12}}) {
    std::string p = payload;
    std::memset(p.data() + at, 0xFF, 4);
    EXPECT_THROW(detail::decodeFile(withHeader(p), false), StoreError) << at;
  }
  // Random bit flips and byte overwrites: either a store that loads and reads
  // back whole, or the store error; never a crash, a hang or a huge
  // allocation (the sanitizer build watches over that).
  std::mt19937 rng(99);
  int refused = 0, loaded = 0;
  for (int round = 0; round < 2000; ++round) {
    std::string p = payload;
    int changes = 1 + int(rng() % 3);
    for (int c = 0; c < changes; ++c) {
      std::size_t at = rng() % p.size();
      if (rng() % 2) {
        p[at] = static_cast<char>(p[at] ^ (1 << (rng() % 8)));
      } else {
        p[at] = static_cast<char>(rng());
      }
    }
    try {
      detail::LoadedFile f = detail::decodeFile(withHeader(p), false);
      ++loaded;
      writeAll("flip.dat", withHeader(p));
      StoreSystem sys;
      touchAll(sys.open("x", "flip.dat", Place::in_file));
    } catch (const StoreError&) {
      ++refused;
    }
  }
  EXPECT_GT(refused, 0);
  EXPECT_EQ(refused + loaded, 2000);

  // Without the sound header, any flipped bit fails the checksum.
  for (int round = 0; round < 200; ++round) {
    std::string f = good;
    std::size_t at = detail::kHeaderSize + rng() % payload.size();
    f[at] = static_cast<char>(f[at] ^ (1 << (rng() % 8)));
    EXPECT_THROW(detail::decodeFile(f, true), StoreError);
  }
}

TEST(StoreDamage, ARecordOfOneTypeNeverReadsAsAnother) {
  StoreSystem sys;
  Store& s = sys.create("db", "m", Place::in_ems);
  Ref list = s.insertEnd("", std::vector<std::string>{"a", "b"});
  EXPECT_THROW(s.read<std::vector<std::uint32_t>>(list), StoreError);
  EXPECT_THROW(s.read<std::string>(list), StoreError);
  EXPECT_THROW((s.read<std::pair<std::string, std::string>>(s.insertEnd("", std::vector<std::string>{"a"}))),
               StoreError);
  // Raw bytes that are not one whole term are refused on the way in.
  EXPECT_THROW(s.insertEncoded("", "\x03\x01", false), StoreError);
  EXPECT_THROW(s.replaceEncoded(list, std::string("\x63", 1)), StoreError);
  EXPECT_EQ(s.read<std::vector<std::string>>(list), (std::vector<std::string>{"a", "b"}));
}

TEST(StoreDump, PrintsChainsRecordsAndIndexes) {
  test::ScratchDir dir;
  {
    StoreSystem sys;
    Store& s = sys.create("db", "_Chemin.dat", Place::in_file);
    Index& idx = s.createIndex("index", 16, 4);
    auto che = [&](std::uint8_t t, std::uint8_t tp, double d) {
      TermWriter w;
      w.beginCompound("che", 3);
      w.u8(t);
      w.u8(tp);
      w.real(d);
      return s.insertEncoded("", w.bytes(), false);
    };
    idx.insert("0000000000000000", che(0, 0, 0.0));
    idx.insert("0000000000000001", che(4, 0, 12.5));
    s.insertEnd("NbSeg", std::uint32_t{2});
    s.insertEnd("nom", std::string("a \"b\""));
    sys.close("db");
  }
  std::string out = "dump.txt";
  std::string cmd = (test::binaryDir() / "brivel-dump").string() + " _Chemin.dat > " + out + " 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  EXPECT_EQ(readAll(out),
            "store \"_Chemin.dat\"\n"
            "chain \"\": 2 records\n"
            "  #1 che(0, 0, 0)\n"
            "  #2 che(4, 0, 12.5)\n"
            "chain \"NbSeg\": 1 record\n"
            "  #3 2\n"
            "chain \"nom\": 1 record\n"
            "  #4 \"a \\\"b\\\"\"\n"
            "index \"index\": key length 16, 2 entries\n"
            "  \"0000000000000000\" #1\n"
            "  \"0000000000000001\" #2\n");
  // The dump changed nothing: the store still opens as cleanly closed.
  StoreSystem sys;
  EXPECT_NO_THROW(sys.open("db", "_Chemin.dat", Place::in_file));

  writeAll("bad.dat", "not a store");
  cmd = (test::binaryDir() / "brivel-dump").string() + " bad.dat > " + out + " 2>&1";
  EXPECT_NE(std::system(cmd.c_str()), 0);
  EXPECT_NE(readAll(out).find("brivel-dump: "), std::string::npos);
}

}  // namespace
}  // namespace brivel::store
