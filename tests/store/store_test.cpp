/*
 * Checks stores, their chains of typed records and their sorted indexes through the calls a
 * program makes, with StoreSystem creating, opening, copying and closing them under selector
 * names. Small helpers walk a chain or an index into a vector so that a whole order is compared at
 * once, and fill with expectSame compare a store rebuilt from a file or image with its source. The
 * term tests work one level lower, on the bytes that Store::encode and TermWriter make and
 * TermReader takes apart. Closing matters in the file tests: a file whose store was not closed is
 * refused by a plain open. The last test runs an index against a sorted vector through random
 * changes.
 */
#include "foundation/store.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "support/scratch.h"

namespace brivel::test_store {

// Small fixed-size record, used where a test needs a second type beside TokenType or a value to
// find again after a reload.
struct Cell {
  std::uint8_t t = 0;
  std::uint8_t tprev = 0;
  double dist = 0;
};
// The order of the fields here is the order in the text form: Cell{1, 0, 5.1} prints as che(1, 0,
// 5.1).
BRIVEL_RECORD(Cell, "che", t, tprev, dist)

struct TokenType {
  // Strings and a list make this record grow at will, which the replace test needs; nbOcc has 16
  // bits, enough for the 2999 reached there.
  std::string forme, key, code;
  std::uint16_t nbOcc = 0;
  std::vector<std::uint32_t> occ;
};
BRIVEL_RECORD(TokenType, "t", forme, key, code, nbOcc, occ)

}  // namespace brivel::test_store

namespace brivel::store {
namespace {

using test_store::Cell;
using test_store::TokenType;

// Reads each record as std::uint32_t, so it suits only chains holding nothing else: a record of
// another type makes read throw StoreError. An absent or empty chain gives an empty vector.
std::vector<std::uint32_t> walk(Store& s, std::string_view chain) {
  std::vector<std::uint32_t> out;
  for (auto r = s.first(chain); r; r = s.next(*r)) out.push_back(s.read<std::uint32_t>(*r));
  return out;
}

// Goes from last through previous, so it checks the backward links, which walk does not touch.
std::vector<std::uint32_t> walkBack(Store& s, std::string_view chain) {
  std::vector<std::uint32_t> out;
  for (auto r = s.last(chain); r; r = s.previous(*r)) out.push_back(s.read<std::uint32_t>(*r));
  return out;
}

// Takes each entry from current(), since first() and next() return only the reference. The walk
// moves the index's own cursor and leaves it on the last entry, so a caller that cares about the
// cursor must place it again.
std::vector<std::pair<std::string, Ref>> entries(Index& idx) {
  std::vector<std::pair<std::string, Ref>> out;
  for (auto r = idx.first(); r; r = idx.next()) out.push_back(*idx.current());
  return out;
}

TEST(StoreChains, InsertsWalksAndDeletes) {
  StoreSystem sys;
  Store& s = sys.create("db", "mem", Place::in_ems);
  // Chains need no creation: asking for the first or last record of one with no records gives
  // nothing and does not throw.
  EXPECT_FALSE(s.first(""));
  EXPECT_FALSE(s.last("absent"));
  Ref two = s.insertEnd("", std::uint32_t{2});
  s.insertEnd("", std::uint32_t{3});
  Ref one = s.insertFront("", std::uint32_t{1});
  s.insertEnd("other", std::uint32_t{9});
  EXPECT_EQ(walk(s, ""), (std::vector<std::uint32_t>{1, 2, 3}));
  EXPECT_EQ(walkBack(s, ""), (std::vector<std::uint32_t>{3, 2, 1}));
  EXPECT_EQ(walk(s, "other"), (std::vector<std::uint32_t>{9}));
  EXPECT_EQ(s.chainOf(two), "");
  EXPECT_EQ(s.chainSize(""), 3u);

  s.erase("", two);
  EXPECT_FALSE(s.contains(two));
  EXPECT_EQ(walk(s, ""), (std::vector<std::uint32_t>{1, 3}));
  // A reference outlives its record as a value, but reading through it throws instead of giving
  // old or reused bytes.
  EXPECT_THROW(s.read<std::uint32_t>(two), StoreError);
  // The chain given to erase must be the one holding the record. The refusal changes nothing: the
  // same record is then erased from its real chain.
  EXPECT_THROW(s.erase("other", one), StoreError);  // not in that chain
  s.erase("", one);
  EXPECT_EQ(walk(s, ""), (std::vector<std::uint32_t>{3}));
  // A new record reusing the freed slot gets a reference of its own.
  Ref fresh = s.insertEnd("", std::uint32_t{4});
  EXPECT_NE(fresh, one);
  EXPECT_NE(fresh, two);
  EXPECT_FALSE(s.contains(one));
  EXPECT_EQ(walk(s, ""), (std::vector<std::uint32_t>{3, 4}));
}

TEST(StoreChains, ReplaceKeepsTheReferenceAndTypesAreChecked) {
  StoreSystem sys;
  Store& s = sys.create("db", "mem", Place::in_ems);
  Ref r = s.insertEnd("", TokenType{"le", "le", "AAA", 1, {1}});
  // A neighbour placed right after the growing record; its reference must stay the next one
  // whatever the size of the first.
  Ref after = s.insertEnd("", Cell{1, 0, 2.5});
  TokenType t = s.read<TokenType>(r);
  // Each turn puts i in front of the list, so after i = 2 to 2999 the list holds 1 + 2998 = 2999
  // numbers, the first being 2999, and nbOcc agrees.
  for (std::uint32_t i = 2; i < 3000; ++i) {  // grows far past the inline size
    t.occ.insert(t.occ.begin(), i);
    ++t.nbOcc;
    s.replace(r, t);
  }
  s.replace(r, t);
  TokenType back = s.read<TokenType>(r);
  EXPECT_EQ(back.nbOcc, 2999);
  EXPECT_EQ(back.occ.size(), 2999u);
  EXPECT_EQ(back.occ.front(), 2999u);
  EXPECT_EQ(*s.next(r), after);
  // Replacing may change the type as well as the size: the record was a TokenType and reads back
  // as a string under the same reference.
  s.replace(r, std::string("shrunk"));
  EXPECT_EQ(s.read<std::string>(r), "shrunk");
  EXPECT_EQ(*s.next(r), after);

  // A record reads back only as the type it was written with.
  EXPECT_THROW(s.read<TokenType>(after), StoreError);
  EXPECT_THROW(s.read<std::uint32_t>(after), StoreError);
  // The value 5 would fit both types, but the signed and unsigned kinds are told apart by what was
  // written, not by the value.
  EXPECT_THROW(s.read<std::int32_t>(s.insertEnd("", std::uint32_t{5})), StoreError);
  // The element type of a list is checked too, even when the lists have the same length and
  // element size.
  EXPECT_THROW(s.read<std::vector<std::int32_t>>(s.insertEnd("", std::vector<std::uint32_t>{1})),
               StoreError);
  Cell c = s.read<Cell>(after);
  EXPECT_EQ(c.t, 1);
  EXPECT_EQ(c.dist, 2.5);
}

TEST(StoreTerms, PrintsRecordsAsText) {
  using Token = std::vector<std::pair<std::string, std::string>>;
  EXPECT_EQ(termToText(Store::encode(Cell{1, 0, 5.1})), "che(1, 0, 5.1)");
  EXPECT_EQ(termToText(Store::encode(std::vector<std::uint32_t>{3, 4})), "[3, 4]");
  // Quotes inside a string are escaped in the text, so l"a cannot be mistaken for the end of the
  // string.
  EXPECT_EQ(termToText(Store::encode(Token{{"orth", "l\"a"}, {"esp", " "}})),
            "[[\"orth\", \"l\\\"a\"], [\"esp\", \" \"]]");
  EXPECT_EQ(termToText(Store::encode(std::vector<Ref>{Ref{7}})), "[#7]");
  EXPECT_EQ(termToText(Store::encode(std::int32_t{-3})), "-3");
  EXPECT_THROW(termToText("\x08\x05"), StoreError);  // a list of 5 with nothing in it
  EXPECT_THROW(termToText(std::string(200, '\x08') + '\0'), StoreError);  // nested too deeply
  std::string ok = Store::encode(std::uint32_t{1});
  // The bytes must hold exactly one value; two good ones end to end are refused.
  EXPECT_THROW(termToText(ok + ok), StoreError);
}

TEST(StoreTerms, ListsReadTheSameWhetherPackedOrNot) {
  // Builds the list element by element, where Store::encode packs a whole vector; both forms must
  // read and print alike, so a reader need not know which one was written.
  TermWriter generic;
  generic.beginList(2);
  generic.u32(5);
  generic.u32(6);
  TermReader a(generic.bytes());
  EXPECT_EQ(RecordCodec<std::vector<std::uint32_t>>::read(a), (std::vector<std::uint32_t>{5, 6}));
  EXPECT_TRUE(a.atEnd());

  std::string packed = Store::encode(std::vector<std::uint32_t>{5, 6});
  EXPECT_EQ(termToText(packed), termToText(generic.bytes()));
  // Reads the packed form one element at a time, as if it had been written generically. The reader
  // must keep count of the elements left: atEnd stays false after the first of the two.
  TermReader b(packed);
  ASSERT_EQ(b.beginList(), 2u);
  EXPECT_EQ(b.u32(), 5u);
  EXPECT_FALSE(b.atEnd());
  EXPECT_THROW(b.i32(), StoreError);  // an element of another type
  TermReader c(packed);
  c.beginList();
  c.u32();
  c.u32();
  EXPECT_TRUE(c.atEnd());
  EXPECT_THROW(c.u32(), StoreError);  // nothing left
}

// Readers pass over the values they do not want (the tokens of a segment
// record) with skip(): it must land on the value after, and refuse a value
// cut short or nested too deeply as the checker of whole terms does.
TEST(StoreTerms, SkipPassesEveryValueAndRefusesDamage) {
  TermWriter w;
  w.u8(1);
  w.u16(2);
  w.u32(3);
  w.i32(-4);
  w.real(5.5);
  w.ref(Ref{6});
  w.str("court");
  w.str(std::string(300, 'l'));  // a length of two bytes
  w.beginList(0);
  w.array(std::vector<std::uint32_t>{7, 8, 9});
  // Marks where the compound starts, so that its bytes alone can be cut out below for the damage
  // check.
  const std::size_t debutCompose = w.bytes().size();
  // A compound around the tokens of a segment: lists of lists of strings.
  w.beginCompound("seg", 4);
  w.u8(1);
  w.beginList(2);
  for (int t = 0; t < 2; ++t) {
    w.beginList(2);
    w.str("orth");
    w.str(t ? std::string(200, 'm') : std::string("mot"));
  }
  // Tokens as a segment holds them, each a list of pairs: short pairs, a
  // pair whose value is long, a pair after it, an item of three strings.
  w.beginList(3);
  // Tokens 0 and 1 have three pairs each, and token 1 has the long id. Token 2 has a single item
  // of three strings, so a skip that took each item for a pair would lose its place.
  for (int t = 0; t < 3; ++t) {
    w.beginList(t == 2 ? 1 : 3);
    const std::vector<std::vector<std::string>> items = {
        {"orth", "le"}, {"id", t ? std::string(130, 'i') : std::string("0.1")}, {"esp", " "}};
    for (std::size_t i = 0; i < (t == 2 ? 1u : 3u); ++i) {
      const std::vector<std::string> item =
          t == 2 ? std::vector<std::string>{"a", "b", "c"} : items[i];
      w.beginList(static_cast<std::uint32_t>(item.size()));
      for (const std::string& x : item) w.str(x);
    }
  }
  // Fourth and last field of the compound, which ends here; the number written next is a separate
  // value.
  w.str("fin");
  const std::string compose = w.bytes().substr(debutCompose);
  // A marker that shows where skipping landed: one byte too many or too few would not read back as
  // this number.
  w.u32(0xC0FFEE);

  TermReader r(w.bytes());
  // Eleven values come before the marker: six scalars including the reference, two strings, the
  // empty list, the array and the compound, which one skip passes whole.
  for (int k = 0; k < 11; ++k) r.skip();
  EXPECT_EQ(r.u32(), 0xC0FFEEu);
  EXPECT_TRUE(r.atEnd());

  // Tries every shorter length, from 0 bytes to one less than the whole, so a cut in a tag, a
  // length, a string or between two fields must throw.
  for (std::size_t n = 0; n < compose.size(); ++n) {
    SCOPED_TRACE(n);
    TermReader coupe(std::string_view(compose).substr(0, n));
    EXPECT_THROW(coupe.skip(), StoreError);
  }

  // A string inside 64 nested lists is as deep as a value may be.
  auto imbrique = [](int niveaux) {
    // Wraps one string in niveaux lists of one element each.
    TermWriter n;
    for (int k = 0; k < niveaux; ++k) n.beginList(1);
    n.str("x");
    return n.bytes();
  };
  // The two sides of the limit: 64 lists pass and 65 are refused, by skip and checkTerm alike. The
  // two must agree, or a value accepted by one could stop the other.
  const std::string profond = imbrique(64), tropProfond = imbrique(65);
  EXPECT_NO_THROW(checkTerm(profond));
  TermReader p(profond);
  EXPECT_NO_THROW(p.skip());
  EXPECT_TRUE(p.atEnd());
  EXPECT_THROW(checkTerm(tropProfond), StoreError);
  TermReader q(tropProfond);
  EXPECT_THROW(q.skip(), StoreError);
}

TEST(StoreIndex, CutsKeysOnInsertAndSearch) {
  StoreSystem sys;
  Store& s = sys.create("db", "mem", Place::in_ems);
  Index& idx = s.createIndex("index1", 8, 4);
  Ref a = s.insertEnd("", std::uint32_t{1});
  Ref b = s.insertEnd("", std::uint32_t{2});
  idx.insert("12345678", a);     // exactly the key length: kept whole
  idx.insert("abcdefghXYZ", b);  // cut to "abcdefgh"
  EXPECT_EQ(idx.search("12345678"), a);
  // Cutting is not prefix matching: a shorter key is looked up as it stands, and "1234567" differs
  // from the stored "12345678".
  EXPECT_EQ(idx.search("1234567"), std::nullopt);
  EXPECT_EQ(idx.search("abcdefgh"), b);
  EXPECT_EQ(idx.search("abcdefghQQQ"), b);
  EXPECT_EQ(idx.current()->first, "abcdefgh");
  // With a reference given, search asks for that exact key and reference pair and returns a yes or
  // no. The key is cut first here too.
  EXPECT_TRUE(idx.search("abcdefgh--", b));
  EXPECT_FALSE(idx.search("abcdefgh", a));
  // Key length 2 is refused while 3 is accepted in other tests; 42 is too long, and the third
  // argument may be 4 but not 5. An index name can be created only once in a store.
  EXPECT_THROW(s.createIndex("bad", 2, 4), StoreError);
  EXPECT_THROW(s.createIndex("bad", 42, 4), StoreError);
  EXPECT_THROW(s.createIndex("bad", 8, 5), StoreError);
  EXPECT_THROW(s.createIndex("index1", 8, 4), StoreError);
  EXPECT_THROW(s.openIndex("absent"), StoreError);
}

TEST(StoreIndex, OrdersBytesAndKeepsDuplicatesInInsertionOrder) {
  StoreSystem sys;
  Store& s = sys.create("db", "mem", Place::in_ems);
  Index& idx = s.createIndex("i", 5, 1);
  std::vector<Ref> r;
  for (int i = 0; i < 8; ++i) r.push_back(s.insertEnd("", std::uint32_t(i)));
  idx.insert("b", r[0]);
  idx.insert("ab", r[1]);
  idx.insert("b", r[2]);
  // The length 3 must be given, or the string would stop before the zero byte. Zero is an ordinary
  // key byte, so this key sorts just after "ab", its prefix.
  idx.insert(std::string("ab\0", 3), r[3]);
  // This holds only if bytes compare as unsigned; as signed chars these would be negative and sort
  // first.
  idx.insert("\xC3\xA9", r[4]);  // bytes above 0x7F sort last
  idx.insert("b", r[5]);
  idx.insert("a", r[6]);
  auto e = entries(idx);
  std::vector<std::pair<std::string, Ref>> want = {
      {"a", r[6]}, {"ab", r[1]}, {std::string("ab\0", 3), r[3]}, {"b", r[0]},
      {"b", r[2]}, {"b", r[5]},  {"\xC3\xA9", r[4]}};
  EXPECT_EQ(e, want);
  EXPECT_EQ(idx.search("b"), r[0]);  // the first of the equal keys
  EXPECT_EQ(idx.next(), r[2]);
  // Searching with the reference puts the cursor on the third of the equal keys, not the first, so
  // previous gives the second.
  EXPECT_TRUE(idx.search("b", r[5]));
  EXPECT_EQ(idx.previous(), r[2]);
  EXPECT_EQ(idx.last(), r[4]);
  EXPECT_EQ(idx.next(), std::nullopt);
  EXPECT_EQ(idx.current()->second, r[4]);  // a failed next leaves the cursor
  EXPECT_EQ(idx.size(), 7u);
}

TEST(StoreIndex, DeletingUnderTheCursorMovesItToTheNextEntry) {
  StoreSystem sys;
  Store& s = sys.create("db", "mem", Place::in_ems);
  Index& idx = s.createIndex("i", 3, 1);
  EXPECT_EQ(idx.first(), std::nullopt);
  EXPECT_EQ(idx.next(), std::nullopt);
  EXPECT_EQ(idx.current(), std::nullopt);
  // No record has these references: the index keeps what it is given without looking it up in the
  // store.
  Ref a{1}, b{2}, c{3};
  idx.insert("k1", a);
  idx.insert("k2", b);
  idx.insert("k3", c);
  ASSERT_TRUE(idx.search("k2", b));
  EXPECT_TRUE(idx.erase("k2", b));
  EXPECT_EQ(idx.current(), (std::pair<std::string, Ref>("k3", c)));
  // The pair is already gone, so erase returns false and the cursor stays on k3.
  EXPECT_FALSE(idx.erase("k2", b));
  // Deleting elsewhere leaves the cursor where it is; inserting too.
  EXPECT_TRUE(idx.erase("k1", a));
  idx.insert("k0", a);
  idx.insert("k4", b);
  EXPECT_EQ(idx.current()->first, "k3");
  // The index now holds k0, k3 and k4 with the cursor on k3, so next gives k4 and the two previous
  // calls go back to k3 and then k0.
  EXPECT_EQ(idx.next(), b);
  EXPECT_EQ(idx.previous(), c);
  EXPECT_EQ(idx.previous(), a);
  // Deleting the last entry under the cursor leaves no current entry.
  EXPECT_EQ(idx.last(), b);
  EXPECT_TRUE(idx.erase("k4", b));
  EXPECT_EQ(idx.current(), std::nullopt);
  EXPECT_EQ(idx.next(), std::nullopt);
  EXPECT_EQ(entries(idx).size(), 2u);
}

// Fills a store with chains, records of several types and indexes, and
// checks that another store holds exactly the same.
void fill(Store& s) {
  // Gives the same contents and references each time on a new store, which lets a test build a
  // second store to compare with one read back from disk.
  Index& i1 = s.createIndex("index1", 8, 4);
  Index& i2 = s.createIndex("index2", 20, 1);
  for (std::uint32_t n = 0; n < 300; ++n) {
    Ref r = s.insertEnd("", Cell{std::uint8_t(n % 9), std::uint8_t(n % 7), n * 0.5});
    // Pads the number with zeros to the 8 characters of the key: n = 123 gives 100000123, and
    // dropping the leading 1 leaves "00000123".
    std::string key = std::to_string(100000000 + n).substr(1);
    i1.insert(key, r);
    // Puts 200 references under "dup" and 100 under "other", so a copy that lost the insertion
    // order of equal keys would show.
    i2.insert(n % 3 ? "dup" : "other", r);
  }
  s.insertEnd("NbSeg", std::uint32_t{300});
  s.insertEnd("nomDeFichier", std::vector<std::string>{"a.txt", "1"});
  // Leaves a freed slot behind, so that saving and loading are tried on a store with a gap and not
  // only on a full one.
  Ref gone = s.insertEnd("", std::string("deleted"));
  s.erase("", gone);
}

void expectSame(Store& a, Store& b) {
  EXPECT_EQ(a.chainNames(), b.chainNames());
  for (const std::string& chain : a.chainNames()) {
    auto ra = a.first(chain), rb = b.first(chain);
    // Walks both chains in step and stops at the shorter one; the check after the loop fails if
    // one still has a record. Comparing encoded bytes covers types as well as values.
    for (; ra && rb; ra = a.next(*ra), rb = b.next(*rb)) {
      EXPECT_EQ(*ra, *rb);
      EXPECT_EQ(a.encoded(*ra), b.encoded(*rb));
    }
    EXPECT_FALSE(ra || rb) << chain;
  }
  EXPECT_EQ(a.indexNames(), b.indexNames());
  for (const std::string& name : a.indexNames()) {
    Index& ia = a.openIndex(name);
    Index& ib = b.openIndex(name);
    EXPECT_EQ(ia.keyLength(), ib.keyLength());
    EXPECT_EQ(entries(ia), entries(ib)) << name;
  }
}

TEST(StoreFiles, CopyAndSaveImageKeepChainsIndexesAndReferences) {
  test::ScratchDir dir;
  StoreSystem sys;
  Store& orig = sys.create("seg", "_Segment.dat", Place::in_ems);
  fill(orig);
  sys.copy("seg", "copy.dat", Place::in_file);
  sys.copy("seg", "mirror", Place::in_ems);
  sys.close("seg");
  // Takes the image by its name, since the selector was given up by the close above.
  sys.saveImage("_Segment.dat", "saved.dat");

  Store& img = sys.open("seg", "_Segment.dat", Place::in_ems);
  for (auto [sel, name, place] : {std::tuple{"a", "copy.dat", Place::in_file},
                                  std::tuple{"b", "mirror", Place::in_ems},
                                  std::tuple{"c", "saved.dat", Place::in_file}}) {
    Store& other = sys.open(sel, name, place);
    expectSame(img, other);
    Index& i = other.openIndex("index1");
    // The reference found in the reloaded index must lead to the right record: key 00000123 was n
    // = 123, whose dist is 123 * 0.5 = 61.5.
    auto r = i.search("00000123");
    ASSERT_TRUE(r);
    EXPECT_EQ(other.read<Cell>(*r).dist, 61.5);
    sys.close(sel);
  }
  // New records after a reload do not collide with old references.
  Store& c = sys.open("c", "saved.dat", Place::in_file);
  Ref fresh = c.insertEnd("", std::uint32_t{7});
  EXPECT_FALSE(img.contains(fresh));
  sys.close("c");
  sys.close("seg");
}

TEST(StoreFiles, FileStoresRoundTripAndReopen) {
  test::ScratchDir dir;
  StoreSystem sys;
  Store& s = sys.create("tok", "_Token1.dat", Place::in_file);
  // The file is there from creation on, before the first flush or close.
  EXPECT_TRUE(std::filesystem::exists("_Token1.dat"));
  fill(s);
  sys.flush("tok");
  EXPECT_THROW(sys.create("tok", "x.dat", Place::in_file), StoreError);       // selector busy
  // Files are recognised by the path they lead to, not its spelling: the leading "./" does not
  // hide that this one is open.
  EXPECT_THROW(sys.open("other", "./_Token1.dat", Place::in_file), StoreError);  // file busy
  EXPECT_THROW(sys.remove("_Token1.dat", Place::in_file), StoreError);
  sys.close("tok");
  EXPECT_THROW(sys.close("tok"), StoreError);
  EXPECT_THROW(sys.get("tok"), StoreError);

  // A second system has no state from the first, so what it shows comes from the file.
  StoreSystem again;
  Store& r = again.open("tok", "_Token1.dat", Place::in_file);
  StoreSystem ref;
  Store& m = ref.create("m", "m", Place::in_ems);
  fill(m);
  expectSame(r, m);
  EXPECT_EQ(again.indexNames("tok"), (std::vector<std::string>{"index1", "index2"}));
  again.close("tok");
  // Removing returns true when there was a file and false when there was none; opening the missing
  // file throws.
  EXPECT_TRUE(again.remove("_Token1.dat", Place::in_file));
  EXPECT_FALSE(again.remove("_Token1.dat", Place::in_file));
  EXPECT_THROW(again.open("tok", "_Token1.dat", Place::in_file), StoreError);
}

TEST(StoreFiles, FlushWritesWhatAnotherReaderSees) {
  test::ScratchDir dir;
  StoreSystem sys;
  Store& s = sys.create("db", "big.dat", Place::in_file);
  // Counts the records in the file itself, through a new system each time, while the writer still
  // has the store open. What the writer holds but has not written is therefore not counted.
  auto seen = [] {
    StoreSystem other;
    return other.openReadOnly("x", "big.dat", Place::in_file, true).chainSize("");
  };
  s.insertEnd("", std::string("first"));
  sys.flush("db");
  EXPECT_EQ(seen(), 1u);  // a small store is written at every flush
  for (int i = 0; i < 30000; ++i) s.insertEnd("", std::string(40, 'x'));
  sys.flush("db");
  EXPECT_EQ(seen(), 30001u);
  // A big store waits for changes worth a new write, unless forced.
  for (int i = 0; i < 10; ++i) s.insertEnd("", std::uint32_t(i));
  sys.flush("db");
  EXPECT_EQ(seen(), 30001u);
  sys.flush("db", /*force=*/true);
  EXPECT_EQ(seen(), 30011u);
  // Twenty thousand more are enough without force: 30011 + 20000 = 50011.
  for (int i = 0; i < 20000; ++i) s.insertEnd("", std::uint32_t(i));
  sys.flush("db");
  EXPECT_EQ(seen(), 50011u);
  sys.close("db");
  StoreSystem again;
  EXPECT_EQ(again.open("db", "big.dat", Place::in_file).chainSize(""), 50011u);
}

TEST(StoreFiles, MemoryImagesOutliveClosingUntilDeleted) {
  StoreSystem sys;
  Store& s = sys.create("seg", "_Segment1.dat", Place::in_ems);
  Ref r = s.insertEnd("", std::string("kept"));
  s.createIndex("index1", 8, 4).insert("00000001", r);
  sys.close("seg");
  // isOpen goes by selector and imageExists by image name: closing frees the first and keeps the
  // second, which can then be opened under another selector.
  EXPECT_FALSE(sys.isOpen("seg"));
  EXPECT_TRUE(sys.imageExists("_Segment1.dat"));
  Store& back = sys.open("seg2", "_Segment1.dat", Place::in_ems);
  EXPECT_EQ(back.read<std::string>(*back.openIndex("index1").search("00000001")), "kept");
  EXPECT_THROW(sys.remove("_Segment1.dat", Place::in_ems), StoreError);  // open
  sys.close("seg2");
  EXPECT_TRUE(sys.remove("_Segment1.dat", Place::in_ems));
  EXPECT_FALSE(sys.imageExists("_Segment1.dat"));
  // An in_ems open can also load a file of that name, so this throws because neither an image nor
  // a file is there.
  EXPECT_THROW(sys.open("seg", "_Segment1.dat", Place::in_ems), StoreError);
}

TEST(StoreFiles, AStoreNotClosedReadsInvalidExceptThroughOpenInvalid) {
  test::ScratchDir dir;
  {
    StoreSystem crashed;
    Store& s = crashed.create("db", "run.dat", Place::in_file);
    // Neither flushed nor closed, yet read back below: the record reaches the file when the system
    // goes away, but the file still counts as not closed.
    s.insertEnd("", std::string("written"));
    // No close: the system goes away as in a run that died.
  }
  StoreSystem sys;
  EXPECT_THROW(sys.open("db", "run.dat", Place::in_file), StoreError);
  Store& s = sys.openInvalid("db", "run.dat", Place::in_file);
  EXPECT_EQ(s.read<std::string>(*s.first("")), "written");
  // This change is what makes the next close leave a valid file; the case further down shows that
  // closing without a change does not.
  s.insertEnd("", std::string("completed"));
  sys.close("db");
  Store& clean = sys.open("db", "run.dat", Place::in_file);  // written and closed cleanly now
  EXPECT_EQ(clean.chainSize(""), 2u);
  sys.close("db");

  // Opening a file left invalid and closing it unchanged leaves it invalid.
  {
    StoreSystem crashed;
    crashed.create("db", "left.dat", Place::in_file).insertEnd("", std::uint32_t{1});
  }
  sys.openInvalid("db", "left.dat", Place::in_file);
  sys.close("db");
  EXPECT_THROW(sys.open("db", "left.dat", Place::in_file), StoreError);

  // Read-only opens neither mark nor change the file.
  Store& ro = sys.openReadOnly("db", "run.dat", Place::in_file);
  EXPECT_THROW(ro.insertEnd("", std::uint32_t{1}), StoreError);
  EXPECT_THROW(ro.createIndex("i", 3, 1), StoreError);
  // A second system can read the file while the first has it open read-only, as neither leaves a
  // mark on it.
  StoreSystem other;
  EXPECT_NO_THROW(other.openReadOnly("x", "run.dat", Place::in_file));
  sys.close("db");
}

TEST(StoreFiles, AMemoryOpenOfAFileNameLoadsTheFile) {
  test::ScratchDir dir;
  StoreSystem sys;
  Store& s = sys.create("db", "f.dat", Place::in_file);
  s.insertEnd("", std::uint32_t{5});
  sys.close("db");
  // No image has this name, so the file is read into one. The image then stays after the close
  // like one created in memory.
  Store& m = sys.open("db", "f.dat", Place::in_ems);
  EXPECT_EQ(m.place(), Place::in_ems);
  EXPECT_EQ(m.read<std::uint32_t>(*m.first("")), 5u);
  sys.close("db");
  EXPECT_TRUE(sys.imageExists("f.dat"));
}

}  // namespace
}  // namespace brivel::store

namespace brivel::store {
namespace {

// The index against a plain model under a long random mix of inserts,
// deletes, searches and cursor moves, with small nodes so that leaves and
// branches split and empty often.
TEST(StoreIndex, AgreesWithAModelUnderRandomChanges) {
  StoreSystem sys;
  Store& s = sys.create("db", "mem", Place::in_ems);
  Index& idx = s.createIndex("i", 4, 1);
  // Sorted by key, with equal keys in insertion order, so an entry's position here is its rank in
  // the index.
  std::vector<std::pair<std::string, Ref>> model;  // in index order
  // The fixed seed makes each run do the same steps, so a step number in a failure can be reached
  // again.
  std::mt19937 rng(12345);
  auto randomKey = [&] {
    std::string k;
    // Lengths 1 to 5 over four letters give only 4 + 16 + 64 + 256 = 340 keys once cut to 4, so
    // equal keys come up often.
    int len = 1 + int(rng() % 5);  // sometimes longer than the key length
    for (int i = 0; i < len; ++i) k.push_back(char('a' + rng() % 4));
    return k;
  };
  auto cutKey = [](std::string k) { return k.substr(0, 4); };
  std::uint64_t nextRef = 1;
  constexpr std::size_t kNone = SIZE_MAX;
  std::size_t cursor = kNone;  // position in model
  for (int step = 0; step < 40000; ++step) {
    unsigned op = rng() % 10;
    // Four inserts for three deletes in ten steps let the index grow slowly, to some 4000 entries.
    // Inserting when the model is empty also keeps the modulo in the delete branch from dividing
    // by zero.
    if (op < 4 || model.empty()) {
      std::string k = cutKey(randomKey());
      Ref r{nextRef++};
      idx.insert(k, r);
      // upper_bound lands after the equal keys, which is where the index must put a new duplicate.
      auto at = std::upper_bound(model.begin(), model.end(), k,
                                 [](const std::string& a, const auto& e) { return a < e.first; });
      std::size_t pos = std::size_t(at - model.begin());
      model.insert(at, {k, r});
      // The cursor follows its entry, not its position: with the cursor at 5, an insert at 5 moves
      // it to 6.
      if (cursor != kNone && cursor >= pos) ++cursor;
    } else if (op < 7) {
      std::size_t pos = rng() % model.size();
      auto [k, r] = model[pos];
      // Only a key of full length may be lengthened: "abcdzz" is cut back to "abcd", but "abzz"
      // would be a different key from "ab".
      ASSERT_TRUE(idx.erase(k.size() == 4 ? k + "zz" : k, r));  // a long key is cut
      model.erase(model.begin() + std::ptrdiff_t(pos));
      if (cursor != kNone) {
        // When the entry under the cursor goes, the next one slides into its position and the
        // number stays right. If it was the last, say position 4 of 5, nothing follows and the
        // cursor is on no entry.
        if (cursor == pos) {
          if (pos >= model.size()) cursor = kNone;
        } else if (cursor > pos) {
          --cursor;
        }
      }
    } else if (op == 7) {
      std::string k = cutKey(randomKey());
      // lower_bound gives the first of the equal keys, the one search must return. When the key is
      // absent the model's cursor is left alone, so a failed search must not move the index's
      // cursor either.
      auto at = std::lower_bound(model.begin(), model.end(), k,
                                 [](const auto& e, const std::string& a) { return e.first < a; });
      auto got = idx.search(k);
      if (at != model.end() && at->first == k) {
        ASSERT_EQ(got, at->second);
        cursor = std::size_t(at - model.begin());
      } else {
        ASSERT_EQ(got, std::nullopt);
      }
    } else if (op == 8) {
      auto got = idx.next();
      // Without a cursor, or on the last entry, next gives nothing and the cursor stays; previous
      // does the same at the other end.
      if (cursor != kNone && cursor + 1 < model.size()) {
        ++cursor;
        ASSERT_EQ(got, model[cursor].second);
      } else {
        ASSERT_EQ(got, std::nullopt);
      }
    } else {
      auto got = idx.previous();
      if (cursor != kNone && cursor > 0) {
        --cursor;
        ASSERT_EQ(got, model[cursor].second);
      } else {
        ASSERT_EQ(got, std::nullopt);
      }
    }
    // Compared after every step, so a cursor put wrong by a split or a delete shows at the step
    // that caused it.
    if (cursor != kNone) {
      ASSERT_EQ(idx.current(), model[cursor]) << "step " << step;
    } else {
      ASSERT_EQ(idx.current(), std::nullopt) << "step " << step;
    }
    if (step % 10000 == 9999) {
      // This walk moves the index's cursor to its last entry, so the index and the model are both
      // put back on the first entry before going on.
      ASSERT_EQ(entries(idx), model);
      cursor = kNone;
      if (!model.empty()) {
        idx.first();
        cursor = 0;
      }
    }
  }
  // Emptying the index and filling it again.
  while (!model.empty()) {
    // Equal keys are told apart by the reference, so this takes the last entry each time.
    ASSERT_TRUE(idx.erase(model.back().first, model.back().second));
    model.pop_back();
  }
  EXPECT_EQ(idx.first(), std::nullopt);
  EXPECT_EQ(idx.size(), 0u);
  for (int i = 0; i < 1000; ++i) idx.insert(std::to_string(1000 + i), Ref{std::uint64_t(i + 1)});
  // Key "1500" was inserted at i = 500 with reference i + 1 = 501.
  EXPECT_EQ(idx.search("1500"), Ref{501});
  // Compacting must keep the Index reference usable and the cursor on its entry: next goes on from
  // "1500" to "1501", whose reference is 502.
  sys.compact("db");
  EXPECT_EQ(idx.current()->first, "1500");
  EXPECT_EQ(idx.next(), Ref{502});
  EXPECT_EQ(entries(idx).size(), 1000u);
}

}  // namespace
}  // namespace brivel::store
