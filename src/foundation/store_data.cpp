// Records and chains of one store, held in memory.

#include <cstring>

#include "foundation/store_engine.h"

namespace brivel::store::detail {

// Destroys the string by hand, since a union never does so for its members. Only the record goes:
// chain, links and generation are left for the caller to reset. A released slot reads as an empty
// inline record, and a second call does nothing.
void Slot::release() {
  if (onHeap) {
    big.~basic_string();
    onHeap = false;
  }
  size = 0;
}

void Slot::assign(std::string_view b) {
  if (b.size() > UINT32_MAX) throw StoreError("record too large");
  if (b.size() <= kInline) {
    // The string must be destroyed before the inline bytes are written, as both occupy the same
    // storage.
    release();
    if (!b.empty()) std::memmove(inl, b.data(), b.size());
    size = static_cast<std::uint32_t>(b.size());
  } else if (onHeap) {
    big.assign(b);
  } else {
    // Starts the string's lifetime over the inline bytes. The flag is set afterwards, so a failed
    // allocation never leaves release() destroying a string that was not built. size stays stale
    // here, as bytes() ignores it for a heap record.
    new (&big) std::string(b);
    onHeap = true;
  }
}

void Slot::adopt(std::string& b) {
  // A buffer much larger than its bytes is copied rather than kept, so that
  // swapped-in records do not hold on to room they do not use.
  if (b.size() <= kInline || b.capacity() > 2 * b.size() + 64) {
    assign(b);
  } else if (b.size() > UINT32_MAX) {
    throw StoreError("record too large");
  } else if (onHeap) {
    big.swap(b);
  } else {
    new (&big) std::string(std::move(b));
    onHeap = true;
  }
}

void StoreData::verify(std::string_view bytes, Check check) {
#ifdef NDEBUG
  if (check == Check::encoded) return;
#else
  (void)check;
#endif
  checkTerm(bytes);
}

StoreData::StoreData() {
  // Takes id 0. deserialize() clears the chains again before it reads those of the file.
  chainId("", true);
  changes = 0;
}

StoreData::~StoreData() = default;

// Splits a reference into slot and generation: id 0x200000005 means slot 5, generation 2. Slot 0
// is refused, which also catches the null reference.
std::uint32_t StoreData::live(Ref ref) const {
  auto s = static_cast<std::uint32_t>(ref.id & 0xFFFFFFFFu);
  auto g = static_cast<std::uint32_t>(ref.id >> 32);
  if (s == 0 || s >= slotCount_) throw StoreError("unknown record reference #" + std::to_string(ref.id));
  const Slot& sl = slot(s);
  if (sl.chain == Slot::kFree || sl.gen != g) {
    throw StoreError("reference #" + std::to_string(ref.id) + " names a deleted record");
  }
  return s;
}

bool StoreData::contains(Ref ref) const {
  auto s = static_cast<std::uint32_t>(ref.id & 0xFFFFFFFFu);
  auto g = static_cast<std::uint32_t>(ref.id >> 32);
  if (s == 0 || s >= slotCount_) return false;
  const Slot& sl = slot(s);
  return sl.chain != Slot::kFree && sl.gen == g;
}

// Gives a slot whose chain is still kFree, so it counts as deleted until link() puts it in a
// chain. The generation was already raised by erase().
std::uint32_t StoreData::newSlot() {
  if (!free_.empty()) {
    std::uint32_t s = free_.back();
    free_.pop_back();
    return s;
  }
  if (slotCount_ == UINT32_MAX) throw StoreError("store full");
  // Chunks hold 4096 slots, so slot 4096 opens the second one. Growing chunks_ moves only the
  // pointers, so a Slot& stays valid.
  if ((slotCount_ >> kChunkBits) >= chunks_.size()) chunks_.push_back(std::make_unique<Slot[]>(kChunk));
  return slotCount_++;
}

std::uint32_t StoreData::findChain(std::string_view name) const {
  // The bound matters while deserialize() has emptied chains_. The cached id cannot go stale
  // through erase(), which keeps a chain even when its last record goes.
  if (lastChain_ < chains_.size() && chains_[lastChain_].name == name) return lastChain_;
  auto it = chainIds_.find(name);
  if (it == chainIds_.end()) return Slot::kFree;
  lastChain_ = it->second;
  return it->second;
}

std::uint32_t StoreData::chainId(std::string_view name, bool create) {
  if (const std::uint32_t c = findChain(name); c != Slot::kFree) return c;
  if (!create) return Slot::kFree;
  auto id = static_cast<std::uint32_t>(chains_.size());
  chains_.push_back(Chain{std::string(name)});
  chainIds_.emplace(std::string(name), id);
  return id;
}

// Expects a slot that is in no chain. Putting 9 in front of 5, 7 makes 9 the head, sets 5's prev
// to 9 and leaves 7 as the tail; in an empty chain the slot becomes both head and tail.
void StoreData::link(std::uint32_t c, std::uint32_t s, bool atFront) {
  Chain& ch = chains_[c];
  Slot& sl = slot(s);
  sl.chain = c;
  if (atFront) {
    sl.prev = 0;
    sl.next = ch.head;
    if (ch.head) slot(ch.head).prev = s;
    ch.head = s;
    if (!ch.tail) ch.tail = s;
  } else {
    sl.next = 0;
    sl.prev = ch.tail;
    if (ch.tail) slot(ch.tail).next = s;
    ch.tail = s;
    if (!ch.head) ch.head = s;
  }
  ++ch.count;
}

Ref StoreData::insert(std::string_view chain, std::string_view bytes, bool atFront, Check check) {
  // Comes before any change, so a read-only store gains neither chain nor slot; malformed bytes
  // are likewise refused before either is made.
  mutating();
  verify(bytes, check);
  std::uint32_t c = chainId(chain, true);
  std::uint32_t s = newSlot();
  slot(s).assign(bytes);
  link(c, s, atFront);
  return refOf(s);
}

// The view points into the slot and holds only until the record is replaced or erased, or the
// store compacted.
std::string_view StoreData::bytes(Ref ref) const { return slot(live(ref)).bytes(); }

// The slot keeps its generation and its place in the chain, so existing references stay good.
void StoreData::replace(Ref ref, std::string_view bytes, Check check) {
  std::uint32_t s = live(ref);
  mutating();
  verify(bytes, check);
  slot(s).assign(bytes);
}

void StoreData::replace(Ref ref, std::string& bytes, Check check) {
  std::uint32_t s = live(ref);
  mutating();
  verify(bytes, check);
  slot(s).adopt(bytes);
}

void StoreData::erase(std::string_view chain, Ref ref) {
  std::uint32_t s = live(ref);
  std::uint32_t c = chainId(chain, false);
  Slot& sl = slot(s);
  // An unknown chain name gives kFree, which no live slot carries, so it is refused here too.
  if (sl.chain != c) {
    throw StoreError("record #" + std::to_string(ref.id) + " is not in chain \"" + std::string(chain) + "\"");
  }
  mutating();
  Chain& ch = chains_[c];
  if (sl.prev) slot(sl.prev).next = sl.next; else ch.head = sl.next;
  if (sl.next) slot(sl.next).prev = sl.prev; else ch.tail = sl.prev;
  --ch.count;
  sl.release();
  sl.prev = sl.next = 0;
  sl.chain = Slot::kFree;
  // A slot whose generations are used up is retired rather than reused.
  if (sl.gen != UINT32_MAX) {
    // Makes old references fail: slot 5 of generation 0 is reused as 0x100000005, and reference 5
    // no longer matches.
    ++sl.gen;
    free_.push_back(s);
  }
}

std::optional<Ref> StoreData::first(std::string_view chain) const {
  const std::uint32_t c = findChain(chain);
  if (c == Slot::kFree || !chains_[c].head) return std::nullopt;
  return refOf(chains_[c].head);
}

std::optional<Ref> StoreData::last(std::string_view chain) const {
  const std::uint32_t c = findChain(chain);
  if (c == Slot::kFree || !chains_[c].tail) return std::nullopt;
  return refOf(chains_[c].tail);
}

std::optional<Ref> StoreData::next(Ref ref) const {
  std::uint32_t n = slot(live(ref)).next;
  if (!n) return std::nullopt;
  return refOf(n);
}

std::optional<Ref> StoreData::previous(Ref ref) const {
  std::uint32_t p = slot(live(ref)).prev;
  if (!p) return std::nullopt;
  return refOf(p);
}

const std::string& StoreData::chainOf(Ref ref) const { return chains_[slot(live(ref)).chain].name; }

std::size_t StoreData::chainSize(std::string_view chain) const {
  const std::uint32_t c = findChain(chain);
  return c == Slot::kFree ? 0 : chains_[c].count;
}

// Names come in order of creation, without chains that hold no records.
std::vector<std::string> StoreData::chainNames() const {
  std::vector<std::string> names;
  for (const Chain& c : chains_) {
    if (c.count) names.push_back(c.name);
  }
  return names;
}

std::size_t StoreData::itemCount() const {
  std::size_t n = 0;
  for (const Chain& c : chains_) n += c.count;
  for (const auto& [name, i] : indexes_) n += i->size();
  return n;
}

IndexImpl& StoreData::createIndex(std::string_view name, int keyLength, int nodeSize) {
  // deserialize() enforces the same ranges, so an index accepted here can be loaded again.
  if (keyLength < 3 || keyLength > 41) {
    throw StoreError("index key length must be 3 to 41, not " + std::to_string(keyLength));
  }
  if (nodeSize < 1 || nodeSize > 4) {
    throw StoreError("index node size must be 1 to 4, not " + std::to_string(nodeSize));
  }
  if (indexes_.count(name)) throw StoreError("index \"" + std::string(name) + "\" already exists");
  mutating();
  auto idx = std::make_unique<IndexImpl>(*this, std::string(name), keyLength, nodeSize);
  // Moving the unique_ptr into the map leaves the index itself where it is, so this reference
  // lasts until deleteIndex().
  IndexImpl& ref = *idx;
  indexes_.emplace(std::string(name), std::move(idx));
  return ref;
}

IndexImpl& StoreData::openIndex(std::string_view name) {
  auto it = indexes_.find(name);
  if (it == indexes_.end()) throw StoreError("no index \"" + std::string(name) + "\"");
  return *it->second;
}

void StoreData::deleteIndex(std::string_view name) {
  auto it = indexes_.find(name);
  if (it == indexes_.end()) throw StoreError("no index \"" + std::string(name) + "\"");
  mutating();
  indexes_.erase(it);
}

bool StoreData::hasIndex(std::string_view name) const { return indexes_.count(name) != 0; }

std::vector<std::string> StoreData::indexNames() const {
  std::vector<std::string> names;
  for (const auto& [n, i] : indexes_) names.push_back(n);
  return names;
}

void StoreData::asLoaded() {
  free_.clear();
  // Counts down because newSlot() takes from the back: with 3 and 7 free the list is 7, 3 and slot
  // 3 goes first. A store without slots starts at 0 and skips the loop.
  for (std::uint32_t s = slotCount_ - 1; s >= 1; --s) {
    const Slot& sl = slot(s);
    if (sl.chain == Slot::kFree && sl.gen != UINT32_MAX) free_.push_back(s);
  }
  for (auto& [n, i] : indexes_) i->forgetCursor();
  changes = 0;
}

// Records keep their slots and generations, so references survive, but views of heap records may
// not.
void StoreData::compact() {
  for (auto& [n, i] : indexes_) i->compact();
  for (std::uint32_t s = 1; s < slotCount_; ++s) slot(s).shrink();
}

}  // namespace brivel::store::detail
