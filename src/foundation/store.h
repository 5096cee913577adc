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
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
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

class TermWriter {
 public:
  void u8(std::uint8_t v);
  void u16(std::uint16_t v);
  void u32(std::uint32_t v);
  void i32(std::int32_t v);
  void real(double v);
  void str(std::string_view v);
  void ref(Ref v);
  void beginList(std::uint32_t count);
  void beginCompound(std::string_view name, std::uint32_t arity);
  std::string& bytes() { return out_; }

 private:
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
  Ref ref();
  std::uint32_t beginList();
  // Checks the compound's name and arity; throws StoreError when they differ.
  void beginCompound(std::string_view name, std::uint32_t arity);
  bool atEnd() const { return pos_ == in_.size(); }

 private:
  std::string_view in_;
  std::size_t pos_ = 0;
  friend class TermPrinter;
};

// Prints an encoded record as text, e.g. che(1, 0, 5.1) or [3, 4].
std::string termToText(std::string_view bytes);

template <class T>
struct RecordCodec;  // specialised per record type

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

  template <class T>
  Ref insertEnd(std::string_view chain, const T& rec) {
    return insertEncoded(chain, encode(rec), /*atFront=*/false);
  }
  template <class T>
  Ref insertFront(std::string_view chain, const T& rec) {
    return insertEncoded(chain, encode(rec), /*atFront=*/true);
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
    replaceEncoded(ref, encode(rec));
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
  // Chain holding the record.
  virtual std::string chainOf(Ref ref) const = 0;

  template <class T>
  static std::string encode(const T& rec) {
    TermWriter w;
    RecordCodec<T>::write(w, rec);
    return std::move(w.bytes());
  }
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
  // Closing writes a file store (atomically: a new file renamed over the old)
  // and marks it clean; closing a memory store keeps its image.
  void close(std::string_view selector);
  void flush(std::string_view selector);
  void compact(std::string_view selector);
  // Deletes a closed store's file or image; false when there is none.
  bool remove(std::string_view name, Place place);
  // Copies the open store under selector to a new store name/place (same
  // chains, indexes and references); the copy is left closed.
  void copy(std::string_view selector, std::string_view newName, Place place);
  // Writes a closed memory image to a file.
  void saveImage(std::string_view imageName, std::string_view fileName);
  bool isOpen(std::string_view selector) const;
  bool imageExists(std::string_view imageName) const;
  Store& get(std::string_view selector);  // throws StoreError when not open
  std::vector<std::string> indexNames(std::string_view selector);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace brivel::store
