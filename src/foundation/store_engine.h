#pragma once

// Inner parts of the record store, shared by its source files, its tests and
// the dump tool: the in-memory store data, and the file format.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/store.h"
#include "foundation/store_index.h"

namespace brivel::store::detail {

// One record slot. Slots are addressed by the low 32 bits of a reference;
// the high 32 bits hold the slot's generation, bumped when a deleted slot is
// reused, so a reference to a deleted record never reaches its successor.
//
// A record of up to 32 bytes (a best-path cell, a count, a short list) lives
// inside its slot; a longer one in a string the slot owns, which a replace
// can swap in without copying.
struct Slot {
  static constexpr std::uint32_t kInline = 32;
  static constexpr std::uint32_t kFree = UINT32_MAX;

  union {
    char inl[kInline];
    std::string big;
  };
  std::uint32_t size = 0;  // of an inline record
  std::uint32_t prev = 0;  // slot numbers within the chain, 0 = none
  std::uint32_t next = 0;
  std::uint32_t chain = kFree;
  std::uint32_t gen = 0;
  bool onHeap = false;

  Slot() : inl{} {}
  ~Slot() { release(); }
  Slot(const Slot&) = delete;
  Slot& operator=(const Slot&) = delete;

  std::string_view bytes() const { return onHeap ? std::string_view(big) : std::string_view(inl, size); }
  void assign(std::string_view b);
  // Takes b over; b is left holding the slot's former buffer.
  void adopt(std::string& b);
  void shrink() {
    if (onHeap) big.shrink_to_fit();
  }
  void release();
};

struct Chain {
  std::string name;
  std::uint32_t head = 0, tail = 0;
  std::size_t count = 0;
};

// The content of one store: what a file holds, and what a memory image is.
class StoreData {
 public:
  StoreData();
  ~StoreData();
  StoreData(const StoreData&) = delete;
  StoreData& operator=(const StoreData&) = delete;

  // Records. Bytes from outside are checked to hold one well-formed term;
  // bytes that a record codec has just written are well-formed by
  // construction, and checked only in builds with assertions.
  enum class Check { outside, encoded };
  Ref insert(std::string_view chain, std::string_view bytes, bool atFront, Check check = Check::outside);
  std::string_view bytes(Ref ref) const;
  void replace(Ref ref, std::string_view bytes, Check check = Check::outside);
  void replace(Ref ref, std::string& bytes, Check check = Check::outside);  // takes the bytes over
  void erase(std::string_view chain, Ref ref);
  bool contains(Ref ref) const;
  std::optional<Ref> first(std::string_view chain) const;
  std::optional<Ref> last(std::string_view chain) const;
  std::optional<Ref> next(Ref ref) const;
  std::optional<Ref> previous(Ref ref) const;
  const std::string& chainOf(Ref ref) const;
  std::size_t chainSize(std::string_view chain) const;
  std::vector<std::string> chainNames() const;
  // Records and index entries held.
  std::size_t itemCount() const;

  // Indexes.
  IndexImpl& createIndex(std::string_view name, int keyLength, int nodeSize);
  IndexImpl& openIndex(std::string_view name);
  void deleteIndex(std::string_view name);
  bool hasIndex(std::string_view name) const;
  std::vector<std::string> indexNames() const;
  void compact();

  // File image (see store_file.cpp). serializeTo gives the same bytes in
  // pieces, in order (records of some size as views of their slots), so that
  // a large store is written without a second copy of it in memory.
  std::string serialize() const;
  void serializeTo(const std::function<void(std::string_view)>& out) const;
  static std::unique_ptr<StoreData> deserialize(std::string_view payload);

  // Makes the store as a load of its file would give it: the free slots
  // reused in the order a load lists them, no index cursor, no change
  // counted. A store just written can then stand for its file.
  void asLoaded();

  // Changes since creation or load; a store whose count has not moved since
  // its last write need not be written again.
  std::uint64_t changes = 0;
  bool readOnly = false;
  void mutating() {
    if (readOnly) throw StoreError("store opened read-only");
    ++changes;
  }

 private:
  static constexpr std::uint32_t kChunkBits = 12;
  static constexpr std::uint32_t kChunk = 1u << kChunkBits;

  static void verify(std::string_view bytes, Check check);
  Slot& slot(std::uint32_t n) { return chunks_[n >> kChunkBits][n & (kChunk - 1)]; }
  const Slot& slot(std::uint32_t n) const { return chunks_[n >> kChunkBits][n & (kChunk - 1)]; }
  // The live slot a reference names; throws StoreError on a dangling one.
  std::uint32_t live(Ref ref) const;
  std::uint32_t newSlot();
  std::uint32_t chainId(std::string_view name, bool create);
  // The chain of that name, or Slot::kFree when there is none.
  std::uint32_t findChain(std::string_view name) const;
  void link(std::uint32_t chain, std::uint32_t s, bool atFront);
  Ref refOf(std::uint32_t s) const {
    return Ref{(static_cast<std::uint64_t>(slot(s).gen) << 32) | s};
  }

  std::vector<std::unique_ptr<Slot[]>> chunks_;
  std::uint32_t slotCount_ = 1;  // slot 0 is never used: reference 0 is null
  std::vector<std::uint32_t> free_;
  std::vector<Chain> chains_;
  std::map<std::string, std::uint32_t, std::less<>> chainIds_;
  // The chain found last, tried before the map: a store's records mostly go
  // to (and are taken from) one chain at a time. Like the rest of a store,
  // it is for one thread at a time.
  mutable std::uint32_t lastChain_ = 0;
  std::map<std::string, std::unique_ptr<IndexImpl>, std::less<>> indexes_;
};

// --- File format -------------------------------------------------------------
// A store file is a 32-byte header followed by the payload:
//   0  magic "BRIVELDB"
//   8  u32 format version
//   12 u32 state: 1 closed cleanly, 2 open for writing (or left so by a crash)
//   16 u64 payload length (the rest of the file)
//   24 u64 checksum of the payload
constexpr char kMagic[8] = {'B', 'R', 'I', 'V', 'E', 'L', 'D', 'B'};
constexpr std::uint32_t kVersion = 1;
constexpr std::uint32_t kStateClean = 1;
constexpr std::uint32_t kStateOpen = 2;
constexpr std::size_t kHeaderSize = 32;
constexpr std::size_t kStateOffset = 12;

std::uint64_t checksum(std::string_view bytes);

struct LoadedFile {
  std::unique_ptr<StoreData> data;
  bool clean = false;
};
// Reads and checks a store file; throws StoreError when it is missing,
// foreign, damaged or (unless acceptInvalid) not closed cleanly.
LoadedFile loadFile(const std::string& path, bool acceptInvalid);
// Checks and decodes a whole file image held in memory.
LoadedFile decodeFile(std::string_view file, bool acceptInvalid);
// How a store file is written. Both go through a temporary file renamed over
// the former one, so that a crash leaves one or the other whole; a durable
// file is also on the disk before it replaces the former one, a work file
// (rewritten by the next run anyway) is left to the system's cache.
enum class Durability { durable, work };
// Writes the store to path; gives the size written.
std::size_t writeFile(const std::string& path, const StoreData& data, std::uint32_t state,
                      Durability durability = Durability::durable);
// Writes a store file straight from its content (see FileContent).
std::size_t writeContent(const std::string& path, const FileContent& content, std::uint32_t state,
                         Durability durability = Durability::durable);
// Rewrites the state word of an existing store file in place; false when
// the file cannot be written.
[[nodiscard]] bool markFile(const std::string& path, std::uint32_t state);

}  // namespace brivel::store::detail
