#pragma once

// The indexed record store: stores known by selector, holding named chains of
// typed records addressed by stable references, and named B+tree indexes with
// fixed-length byte-string keys (duplicates kept in insertion order).
//
// A store lives in a file (Place::in_file) or as a named memory image
// (Place::in_ems) that outlives closing until it is deleted. Records are
// values of a C++ type that has a RecordCodec (see below); a record reads back
// only as the type it was written with.
//
// Errors of the store itself (missing, damaged or busy file, wrong record type,
// unknown selector, dangling reference) throw StoreError. Lookups that may
// simply find nothing (first, next, search...) return std::optional or bool.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace brivel::store {

class StoreError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class Place { in_file, in_ems };

// Stable handle of a record while it lives; also stable across copy, save
// and reopen. The null reference (value 0) names no record.
struct Ref {
  std::uint64_t id = 0;
  constexpr explicit operator bool() const { return id != 0; }
  friend constexpr bool operator==(Ref, Ref) = default;
  friend constexpr auto operator<=>(Ref, Ref) = default;
};

// ---------------------------------------------------------------------------
// Record encoding. Every record is written as a self-describing term (so the
// dump tool can print any store): a compound has a name and typed fields.
// A C++ record type T is made storable by a specialisation of RecordCodec<T>
// with
//   static constexpr std::string_view name;      // compound name, e.g. "che"
//   static void write(TermWriter&, const T&);
//   static T read(TermReader&);                   // throws StoreError on mismatch
// The BRIVEL_RECORD macro below writes it for a plain struct.
// Built-in codecs exist for std::string, std::int32_t, std::uint32_t,
// std::uint8_t, std::uint16_t, double, Ref and std::vector of any of these
// (and of records), so a chain may hold bare values (a "nbbin" count, a
// "Debut" reference, a list of numbers).

// The encoding: one tag byte per value, then its payload (little-endian):
// u8, u16, u32, i32, real (8 bytes), ref (8 bytes), str (varint length and
// bytes), list (varint count, then the elements), compound (varint name
// length, name, varint arity, then the fields), and a packed array (element
// tag, varint count, raw fixed-size elements) that std::vector of a number
// type or of Ref uses. A reader sees a packed array as a list, so codecs need
// not care which form was written.
namespace term {
enum Tag : std::uint8_t {
  tag_u8 = 1,
  tag_u16 = 2,
  tag_u32 = 3,
  tag_i32 = 4,
  tag_real = 5,
  tag_str = 6,
  tag_ref = 7,
  tag_list = 8,
  tag_compound = 9,
  tag_array = 10,
};
}  // namespace term

class TermWriter {
 public:
  void u8(std::uint8_t v);
  void u16(std::uint16_t v);
  void u32(std::uint32_t v);
  void i32(std::int32_t v);
  void real(double v);
  // Every record writes its strings and lists here: a short one is written
  // inline, without a call.
  void str(std::string_view v) {
    if (v.size() < 0x80) {
      const char h[2] = {static_cast<char>(term::tag_str), static_cast<char>(v.size())};
      out_.append(h, 2);
      out_.append(v.data(), v.size());
      return;
    }
    strLong(v);
  }
  void ref(Ref v);
  void beginList(std::uint32_t count) {
    if (count < 0x80) {
      const char h[2] = {static_cast<char>(term::tag_list), static_cast<char>(count)};
      out_.append(h, 2);
      return;
    }
    beginListLong(count);
  }
  void beginCompound(std::string_view name, std::uint32_t arity);
  // Packed arrays of fixed-size values (read back as lists).
  void array(const std::vector<std::uint8_t>& v);
  void array(const std::vector<std::uint16_t>& v);
  void array(const std::vector<std::uint32_t>& v);
  void array(const std::vector<std::int32_t>& v);
  void array(const std::vector<double>& v);
  void array(const std::vector<Ref>& v);
  std::string& bytes() { return out_; }

 private:
  void packed(std::uint8_t tag, const void* data, std::size_t count, std::size_t width);
  void strLong(std::string_view v);
  void beginListLong(std::uint32_t count);
  std::string out_;
};

class TermReader {
 public:
  explicit TermReader(std::string_view bytes) : in_(bytes) {}
  std::uint8_t u8();
  std::uint16_t u16();
  std::uint32_t u32();
  std::int32_t i32();
  double real();
  std::string str();
  // The same string as a view into the bytes being read (no copy): valid as
  // long as those bytes are, that is while the record is not changed.
  std::string_view strView();
  Ref ref();
  // Passes over the next value, whatever it is (a whole list or compound).
  void skip();
  // A list or a packed array: its element count.
  std::uint32_t beginList();
  // Checks the compound's name and arity; throws StoreError when they differ.
  void beginCompound(std::string_view name, std::uint32_t arity);
  // Checks the compound's name only and gives its arity, for a record that
  // has been given a field since files were written without it.
  std::uint32_t beginCompound(std::string_view name);
  // A whole list of numbers or references (packed or not).
  void array(std::vector<std::uint8_t>& out);
  void array(std::vector<std::uint16_t>& out);
  void array(std::vector<std::uint32_t>& out);
  void array(std::vector<std::int32_t>& out);
  void array(std::vector<double>& out);
  void array(std::vector<Ref>& out);
  bool atEnd() const { return pos_ == in_.size() && packedLeft_ == 0; }

 private:
  template <class T>
  T fixed(std::uint8_t tag);
  template <class T>
  void arrayOf(std::uint8_t tag, std::vector<T>& out);
  std::uint8_t tagByte();
  std::uint32_t varint();
  // A compound's name and arity.
  std::pair<std::string_view, std::uint32_t> compoundHeader();
  void need(std::size_t n) const;
  [[noreturn]] void mismatch(const char* what) const;

  std::string_view in_;
  std::size_t pos_ = 0;
  std::uint8_t packedTag_ = 0;  // element tag while inside a packed array
  std::uint32_t packedLeft_ = 0;
  friend class TermPrinter;
};

// Prints an encoded record as text, e.g. che(1, 0, 5.1) or [3, 4]; strings
// are quoted, references written #N. Throws StoreError on malformed bytes.
std::string termToText(std::string_view bytes);
// Throws StoreError unless bytes hold exactly one well-formed term.
void checkTerm(std::string_view bytes);

template <class T>
struct RecordCodec;  // specialised per record type

template <>
struct RecordCodec<std::uint8_t> {
  static constexpr std::string_view name = "u8";
  static void write(TermWriter& w, std::uint8_t v) { w.u8(v); }
  static std::uint8_t read(TermReader& r) { return r.u8(); }
};
template <>
struct RecordCodec<std::uint16_t> {
  static constexpr std::string_view name = "u16";
  static void write(TermWriter& w, std::uint16_t v) { w.u16(v); }
  static std::uint16_t read(TermReader& r) { return r.u16(); }
};
template <>
struct RecordCodec<std::uint32_t> {
  static constexpr std::string_view name = "u32";
  static void write(TermWriter& w, std::uint32_t v) { w.u32(v); }
  static std::uint32_t read(TermReader& r) { return r.u32(); }
};
template <>
struct RecordCodec<std::int32_t> {
  static constexpr std::string_view name = "i32";
  static void write(TermWriter& w, std::int32_t v) { w.i32(v); }
  static std::int32_t read(TermReader& r) { return r.i32(); }
};
template <>
struct RecordCodec<double> {
  static constexpr std::string_view name = "real";
  static void write(TermWriter& w, double v) { w.real(v); }
  static double read(TermReader& r) { return r.real(); }
};
template <>
struct RecordCodec<std::string> {
  static constexpr std::string_view name = "str";
  static void write(TermWriter& w, const std::string& v) { w.str(v); }
  static std::string read(TermReader& r) { return r.str(); }
};
template <>
struct RecordCodec<Ref> {
  static constexpr std::string_view name = "ref";
  static void write(TermWriter& w, Ref v) { w.ref(v); }
  static Ref read(TermReader& r) { return r.ref(); }
};

namespace detail {
template <class T>
concept Packable = std::is_same_v<T, std::uint8_t> || std::is_same_v<T, std::uint16_t> ||
                   std::is_same_v<T, std::uint32_t> || std::is_same_v<T, std::int32_t> ||
                   std::is_same_v<T, double> || std::is_same_v<T, Ref>;
}  // namespace detail

template <class T>
struct RecordCodec<std::vector<T>> {
  static constexpr std::string_view name = "list";
  static void write(TermWriter& w, const std::vector<T>& v) {
    if constexpr (detail::Packable<T>) {
      w.array(v);
    } else {
      if (v.size() > UINT32_MAX) throw StoreError("list too long for a record");
      w.beginList(static_cast<std::uint32_t>(v.size()));
      for (const T& e : v) RecordCodec<T>::write(w, e);
    }
  }
  static std::vector<T> read(TermReader& r) {
    std::vector<T> v;
    if constexpr (detail::Packable<T>) {
      r.array(v);
    } else {
      std::uint32_t n = r.beginList();
      v.reserve(n);
      for (std::uint32_t i = 0; i < n; ++i) v.push_back(RecordCodec<T>::read(r));
    }
    return v;
  }
};

// A pair is a two-element list, e.g. a token attribute ["orth", "le"].
template <class A, class B>
struct RecordCodec<std::pair<A, B>> {
  static constexpr std::string_view name = "pair";
  static void write(TermWriter& w, const std::pair<A, B>& v) {
    w.beginList(2);
    RecordCodec<A>::write(w, v.first);
    RecordCodec<B>::write(w, v.second);
  }
  static std::pair<A, B> read(TermReader& r) {
    if (r.beginList() != 2) throw StoreError("record read as another type: expected a pair");
    A a = RecordCodec<A>::read(r);
    B b = RecordCodec<B>::read(r);
    return {std::move(a), std::move(b)};
  }
};

// Compound records of plain structs, written by BRIVEL_RECORD (below): the
// macro defines brivelRecordFields(const T*), found by argument-dependent
// lookup, giving the compound name and the member pointers in field order.
namespace detail {
template <class T>
concept HasRecordFields = requires { brivelRecordFields(static_cast<const T*>(nullptr)); };
}  // namespace detail

template <class T>
  requires detail::HasRecordFields<T>
struct RecordCodec<T> {
  static constexpr auto fields = brivelRecordFields(static_cast<const T*>(nullptr));
  static constexpr std::string_view name = std::get<0>(fields);
  static constexpr std::uint32_t arity = std::tuple_size_v<decltype(fields)> - 1;

  static void write(TermWriter& w, const T& v) {
    w.beginCompound(name, arity);
    writeFields(w, v, std::make_index_sequence<arity>{});
  }
  static T read(TermReader& r) {
    r.beginCompound(name, arity);
    T v{};
    readFields(r, v, std::make_index_sequence<arity>{});
    return v;
  }

 private:
  template <std::size_t... I>
  static void writeFields(TermWriter& w, const T& v, std::index_sequence<I...>) {
    (writeOne(w, v.*std::get<I + 1>(fields)), ...);
  }
  template <std::size_t... I>
  static void readFields(TermReader& r, T& v, std::index_sequence<I...>) {
    (readOne(r, v.*std::get<I + 1>(fields)), ...);
  }
  template <class F>
  static void writeOne(TermWriter& w, const F& f) {
    RecordCodec<F>::write(w, f);
  }
  template <class F>
  static void readOne(TermReader& r, F& f) {
    f = RecordCodec<F>::read(r);
  }
};

// ---------------------------------------------------------------------------

class Store;

// A named B+tree index of a store. Keys are byte strings cut to keyLength()
// bytes on insertion and on search. Each index has one cursor: a successful
// search or first/last/next puts it on the entry found; deleting the entry
// under the cursor moves it to the next entry.
class Index {
 public:
  virtual ~Index() = default;
  virtual const std::string& name() const = 0;
  virtual int keyLength() const = 0;
  virtual void insert(std::string_view key, Ref ref) = 0;
  // Removes the pair; false when absent.
  virtual bool erase(std::string_view key, Ref ref) = 0;
  // The first entry whose key equals key (after cutting).
  virtual std::optional<Ref> search(std::string_view key) = 0;
  // Whether the pair (key, ref) is present; moves the cursor onto it.
  virtual bool search(std::string_view key, Ref ref) = 0;
  virtual std::optional<Ref> first() = 0;
  virtual std::optional<Ref> last() = 0;
  virtual std::optional<Ref> next() = 0;
  virtual std::optional<Ref> previous() = 0;
  // Key and reference under the cursor.
  virtual std::optional<std::pair<std::string, Ref>> current() const = 0;
  virtual std::size_t size() const = 0;
};

// One open store.
class Store {
 public:
  virtual ~Store() = default;
  virtual const std::string& name() const = 0;
  virtual Place place() const = 0;

  // Records are encoded into a buffer the store keeps, so that writing one
  // costs no allocation once the buffer has grown to the records' size.
  template <class T>
  Ref insertEnd(std::string_view chain, const T& rec) {
    const Ref r = insertBytes(chain, encodeScratch(rec), /*atFront=*/false);
    trimScratch();
    return r;
  }
  template <class T>
  Ref insertFront(std::string_view chain, const T& rec) {
    const Ref r = insertBytes(chain, encodeScratch(rec), /*atFront=*/true);
    trimScratch();
    return r;
  }
  template <class T>
  T read(Ref ref) const {
    TermReader r(encoded(ref));
    T v = RecordCodec<T>::read(r);
    if (!r.atEnd()) throw StoreError("record read as another type");
    return v;
  }
  template <class T>
  void replace(Ref ref, const T& rec) {
    encodeScratch(rec);
    replaceBytes(ref, scratch_.bytes());
    trimScratch();
  }

  virtual std::optional<Ref> first(std::string_view chain) const = 0;
  virtual std::optional<Ref> last(std::string_view chain) const = 0;
  virtual std::optional<Ref> next(Ref ref) const = 0;
  virtual std::optional<Ref> previous(Ref ref) const = 0;
  virtual void erase(std::string_view chain, Ref ref) = 0;
  virtual bool contains(Ref ref) const = 0;
  virtual std::vector<std::string> chainNames() const = 0;

  // Indexes: create (keyLength 3..41, nodeSize 1..4), open an existing one,
  // delete. The returned index stays valid while the store is open.
  virtual Index& createIndex(std::string_view name, int keyLength, int nodeSize) = 0;
  virtual Index& openIndex(std::string_view name) = 0;
  virtual void deleteIndex(std::string_view name) = 0;
  virtual bool hasIndex(std::string_view name) const = 0;
  virtual std::vector<std::string> indexNames() const = 0;

  // Raw access, for the codecs and the dump tool.
  virtual Ref insertEncoded(std::string_view chain, std::string bytes, bool atFront) = 0;
  virtual std::string_view encoded(Ref ref) const = 0;
  virtual void replaceEncoded(Ref ref, std::string bytes) = 0;
  // The same without copies, for bytes that a RecordCodec has just written
  // (so they are not checked again): insertBytes copies the bytes in;
  // replaceBytes takes the bytes over, leaving in their place a buffer of no
  // meaning for the caller to reuse.
  virtual Ref insertBytes(std::string_view chain, std::string_view bytes, bool atFront) = 0;
  virtual void replaceBytes(Ref ref, std::string& bytes) = 0;
  // Chain holding the record.
  virtual std::string chainOf(Ref ref) const = 0;
  // Number of records of a chain (0 for an absent chain).
  virtual std::size_t chainSize(std::string_view chain) const = 0;
  // Whether the store was opened read-only (every change then throws).
  virtual bool readOnly() const = 0;

  template <class T>
  static std::string encode(const T& rec) {
    TermWriter w;
    RecordCodec<T>::write(w, rec);
    return std::move(w.bytes());
  }

 private:
  template <class T>
  std::string_view encodeScratch(const T& rec) {
    scratch_.bytes().clear();
    RecordCodec<T>::write(scratch_, rec);
    return scratch_.bytes();
  }
  // The buffer is kept for records of usual sizes only: one huge record (a
  // whole text on one line) would otherwise hold its size in memory for as
  // long as the store is open, beside the record itself.
  void trimScratch() {
    if (scratch_.bytes().capacity() > kScratchKept) std::string().swap(scratch_.bytes());
  }
  static constexpr std::size_t kScratchKept = std::size_t{1} << 20;
  TermWriter scratch_;
};

// What a store file is to hold, given without a store in memory, for a
// large store that would be built only to be written: chain "" holds the
// records in the order given, and one index holds entries given in key
// order (equal keys in the order a search is to find them), each naming a
// record by its rank (0 for the first). The file written is the one that a
// new store, given the records at the end of chain "" and the entries in
// that order, would leave when closed. Both walks are made twice: once to
// size the file, once to write it.
struct FileContent {
  // Gives each record's encoded bytes to its argument, which copies them.
  std::function<void(const std::function<void(std::string_view)>&)> forEachRecord;
  std::string indexName;
  int keyLength = 0;
  int nodeSize = 0;
  // Gives each entry to its argument: the key, and the rank of its record.
  std::function<void(const std::function<void(std::string_view, std::size_t)>&)> forEachEntry;
};

// All stores of one run: open stores by selector, and the memory images by
// name. Owned by the run's global state; tests make their own.
class StoreSystem {
 public:
  StoreSystem();
  ~StoreSystem();
  StoreSystem(const StoreSystem&) = delete;
  StoreSystem& operator=(const StoreSystem&) = delete;

  // create: a new empty store (an existing file or image of that name is
  // replaced). open: an existing one; a file not closed cleanly reads as
  // invalid and only openInvalid accepts it. All throw StoreError.
  Store& create(std::string_view selector, std::string_view name, Place place);
  Store& open(std::string_view selector, std::string_view name, Place place);
  Store& openInvalid(std::string_view selector, std::string_view name, Place place);
  // Opens for reading only: the file is neither marked nor rewritten, and
  // every change throws. acceptInvalid also takes a file not closed cleanly.
  Store& openReadOnly(std::string_view selector, std::string_view name, Place place,
                      bool acceptInvalid = false);
  // Closing writes a file store that changed (atomically: a new file renamed
  // over the old) and marks it clean; a store closed unchanged keeps the
  // state its file had. Closing a memory store keeps its image.
  void close(std::string_view selector);
  // Writes a changed file store to its file, still marked open. A store
  // flushed after every step of a long computation is written only once
  // the changes since its last write amount to half of what it then held
  // (small stores every time): the writes then cost a few times the store's
  // final size in all, not its size at every step. force writes regardless.
  // Stores still open when the system goes are written the same way.
  void flush(std::string_view selector, bool force = false);
  // Tightens the store in memory (full index nodes, no spare room in
  // records) and writes a file store.
  void compact(std::string_view selector);
  // A memory store opened by a name that has no image but names a store file
  // is loaded from that file into a new image of that name.
  // Deletes a closed store's file or image; false when there is none.
  bool remove(std::string_view name, Place place);
  // Copies the open store under selector to a new store name/place (same
  // chains, indexes and references); the copy is left closed.
  void copy(std::string_view selector, std::string_view newName, Place place);
  // Writes a closed memory image to a file.
  void saveImage(std::string_view imageName, std::string_view fileName);
  // Writes the store file `name` from its content, closed cleanly, as
  // closing a store that held it would (durable or not by the same rule);
  // the file may not be open. Throws StoreError, and leaves no file, when
  // the content does not make a store file (keys out of order or beyond
  // the key length, an entry naming no record).
  void writeFile(std::string_view name, const FileContent& content);

  // Store files whose name begins with prefix (the work stores of a run,
  // which the next run replaces) are written without waiting for the disk;
  // every other store file is on the disk before it replaces the former
  // one. Both are written through a temporary file renamed over the former
  // one, so that a crash leaves one or the other whole. An empty prefix
  // (the default) names no file.
  void setWorkPrefix(std::string_view prefix);
  // Whether a store file of that name is written as a work store.
  bool isWorkStore(std::string_view name) const;
  // The store open under selector is read again once written: when it is
  // next written to a file (closing a file store, copying it to a file),
  // what it holds is kept, so that the next read-only opening of that file,
  // unchanged since, takes it instead of reading and decoding the file. What
  // is kept goes with that opening, or when the file is written, removed or
  // opened for writing.
  void keepForReading(std::string_view selector);
  // Takes over what `other` keeps for the next reading of its files, as if
  // this system had written them (what it kept of the same files goes).
  void takeKeptFrom(StoreSystem& other);
  bool isOpen(std::string_view selector) const;
  bool imageExists(std::string_view imageName) const;
  Store& get(std::string_view selector);  // throws StoreError when not open
  const Store& get(std::string_view selector) const;
  std::vector<std::string> indexNames(std::string_view selector);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace brivel::store

// Makes a plain struct storable as a compound record, e.g.
//   struct Cell { std::uint8_t t; std::uint8_t tprev; double dist; };
//   BRIVEL_RECORD(Cell, "che", t, tprev, dist)
// writes che(T, Tprev, Dist). Place it in the namespace of the struct; the
// struct needs a default constructor and every field a codec (up to 16).
#define BRIVEL_RECORD(Type, Name, ...)                                        \
  [[maybe_unused]] constexpr auto brivelRecordFields(const Type*) {           \
    return std::make_tuple(std::string_view(Name)                             \
                               BRIVEL_RECORD_FIELDS_(Type, __VA_ARGS__));     \
  }

#define BRIVEL_RF_1(T, a) , &T::a
#define BRIVEL_RF_2(T, a, ...) , &T::a BRIVEL_RF_1(T, __VA_ARGS__)
#define BRIVEL_RF_3(T, a, ...) , &T::a BRIVEL_RF_2(T, __VA_ARGS__)
#define BRIVEL_RF_4(T, a, ...) , &T::a BRIVEL_RF_3(T, __VA_ARGS__)
#define BRIVEL_RF_5(T, a, ...) , &T::a BRIVEL_RF_4(T, __VA_ARGS__)
#define BRIVEL_RF_6(T, a, ...) , &T::a BRIVEL_RF_5(T, __VA_ARGS__)
#define BRIVEL_RF_7(T, a, ...) , &T::a BRIVEL_RF_6(T, __VA_ARGS__)
#define BRIVEL_RF_8(T, a, ...) , &T::a BRIVEL_RF_7(T, __VA_ARGS__)
#define BRIVEL_RF_9(T, a, ...) , &T::a BRIVEL_RF_8(T, __VA_ARGS__)
#define BRIVEL_RF_10(T, a, ...) , &T::a BRIVEL_RF_9(T, __VA_ARGS__)
#define BRIVEL_RF_11(T, a, ...) , &T::a BRIVEL_RF_10(T, __VA_ARGS__)
#define BRIVEL_RF_12(T, a, ...) , &T::a BRIVEL_RF_11(T, __VA_ARGS__)
#define BRIVEL_RF_13(T, a, ...) , &T::a BRIVEL_RF_12(T, __VA_ARGS__)
#define BRIVEL_RF_14(T, a, ...) , &T::a BRIVEL_RF_13(T, __VA_ARGS__)
#define BRIVEL_RF_15(T, a, ...) , &T::a BRIVEL_RF_14(T, __VA_ARGS__)
#define BRIVEL_RF_16(T, a, ...) , &T::a BRIVEL_RF_15(T, __VA_ARGS__)
#define BRIVEL_RF_PICK_(_1, _2, _3, _4, _5, _6, _7, _8, _9, _10, _11, _12, _13, _14, _15, _16, N, ...) N
#define BRIVEL_RECORD_FIELDS_(T, ...)                                                          \
  BRIVEL_RF_PICK_(__VA_ARGS__, BRIVEL_RF_16, BRIVEL_RF_15, BRIVEL_RF_14, BRIVEL_RF_13,         \
                  BRIVEL_RF_12, BRIVEL_RF_11, BRIVEL_RF_10, BRIVEL_RF_9, BRIVEL_RF_8, BRIVEL_RF_7, \
                  BRIVEL_RF_6, BRIVEL_RF_5, BRIVEL_RF_4, BRIVEL_RF_3, BRIVEL_RF_2, BRIVEL_RF_1)    \
  (T, __VA_ARGS__)
