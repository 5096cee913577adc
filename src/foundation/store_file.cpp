// The store file: writing it atomically, and reading it back with every
// length, count and reference checked before it is used. Store files come
// from outside (input documents in the "dat" format, anchor files, defaults
// and parameter stores), so a damaged or foreign file must end in a
// StoreError, never in a crash, a hang or a huge allocation.

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>

#include "foundation/platform.h"
#include "foundation/store_engine.h"

namespace brivel::store::detail {

namespace {

template <class T>
void put(std::string& out, T v) {
  char buf[sizeof(T)];
  std::memcpy(buf, &v, sizeof(T));
  out.append(buf, sizeof(T));
}

void putStr(std::string& out, std::string_view s) {
  put<std::uint32_t>(out, static_cast<std::uint32_t>(s.size()));
  out.append(s);
}

[[noreturn]] void damaged(const std::string& what) { throw StoreError("damaged store file: " + what); }

struct In {
  std::string_view in;
  std::size_t pos = 0;

  std::size_t left() const { return in.size() - pos; }
  void need(std::size_t n) const {
    if (n > left()) damaged("truncated");
  }
  template <class T>
  T get() {
    need(sizeof(T));
    T v;
    std::memcpy(&v, in.data() + pos, sizeof(T));
    pos += sizeof(T);
    return v;
  }
  std::string_view take(std::size_t n) {
    need(n);
    std::string_view s = in.substr(pos, n);
    pos += n;
    return s;
  }
  std::string_view str() { return take(get<std::uint32_t>()); }
  // A count of items taking at least minSize bytes each, checked against what
  // is left before anything is allocated for them.
  std::uint64_t count(std::uint64_t n, std::size_t minSize) const {
    if (n > left() / minSize) damaged("count beyond the end of the file");
    return n;
  }
};

std::uint64_t rotl(std::uint64_t x, int r) { return (x << r) | (x >> (64 - r)); }

// The steps of the checksum, shared by bytes held whole and bytes given in
// pieces.
constexpr std::uint64_t kP1 = 0x9E3779B185EBCA87ull, kP2 = 0xC2B2AE3D27D4EB4Full;
std::uint64_t sumStart(std::uint64_t size) { return 0x27D4EB2F165667C5ull ^ (size * kP1); }
std::uint64_t sumWord(std::uint64_t h, const char* p) {
  std::uint64_t w;
  std::memcpy(&w, p, 8);
  h ^= rotl(w * kP2, 31) * kP1;
  return rotl(h, 27) * kP1 + 0x85EBCA77C2B2AE63ull;
}
std::uint64_t sumByte(std::uint64_t h, char c) {
  h ^= static_cast<unsigned char>(c) * 0x165667B19E3779F9ull;
  return rotl(h, 11) * kP1;
}
std::uint64_t sumEnd(std::uint64_t h) {
  h ^= h >> 33;
  h *= kP2;
  h ^= h >> 29;
  h *= 0x165667B19E3779F9ull;
  h ^= h >> 32;
  return h;
}

// The checksum of a payload of known size given in pieces of any size.
class RunningChecksum {
 public:
  explicit RunningChecksum(std::uint64_t size) : h_(sumStart(size)) {}
  void add(std::string_view b) {
    std::size_t i = 0;
    if (n_ > 0) {
      while (n_ < 8 && i < b.size()) carry_[n_++] = b[i++];
      if (n_ < 8) return;
      h_ = sumWord(h_, carry_);
      n_ = 0;
    }
    for (; i + 8 <= b.size(); i += 8) h_ = sumWord(h_, b.data() + i);
    while (i < b.size()) carry_[n_++] = b[i++];
  }
  std::uint64_t end() {
    for (std::size_t i = 0; i < n_; ++i) h_ = sumByte(h_, carry_[i]);
    return sumEnd(h_);
  }

 private:
  std::uint64_t h_;
  char carry_[8] = {};
  std::size_t n_ = 0;
};

std::string header(std::uint32_t state, std::uint64_t length, std::uint64_t sum) {
  std::string h(kMagic, sizeof kMagic);
  put<std::uint32_t>(h, kVersion);
  put<std::uint32_t>(h, state);
  put<std::uint64_t>(h, length);
  put<std::uint64_t>(h, sum);
  return h;
}

// Writes path through a temporary file renamed over it once `write` has
// filled it (and, for a durable file, once it is on the disk, its folder
// entry made durable after the rename).
void writeReplacing(const std::string& path, Durability durability, const std::function<bool(std::FILE*)>& write) {
  std::string tmp = path + ".tmp" + std::to_string(::getpid());
  std::FILE* fp = std::fopen(tmp.c_str(), "wb");
  if (!fp) throw StoreError("cannot write store file " + path + ": " + std::strerror(errno));
  bool ok = false;
  try {
    ok = write(fp) && std::fflush(fp) == 0 && (durability == Durability::work || ::fsync(::fileno(fp)) == 0);
  } catch (...) {
    std::fclose(fp);
    std::remove(tmp.c_str());
    throw;
  }
  ok = (std::fclose(fp) == 0) && ok;
  if (!ok || std::rename(tmp.c_str(), path.c_str()) != 0) {
    std::string why = std::strerror(errno);
    std::remove(tmp.c_str());
    throw StoreError("cannot write store file " + path + ": " + why);
  }
  // A durable file that a crash could take back to the one it replaced would
  // not be durable: its new folder entry goes to the disk too. The file is
  // whole in its place either way, so a folder that cannot be synced is no
  // failure of the save.
  if (durability == Durability::durable) (void)platform::syncFolderOf(path);
}

}  // namespace

std::uint64_t checksum(std::string_view bytes) {
  std::uint64_t h = sumStart(bytes.size());
  std::size_t i = 0;
  for (; i + 8 <= bytes.size(); i += 8) h = sumWord(h, bytes.data() + i);
  for (; i < bytes.size(); ++i) h = sumByte(h, bytes[i]);
  return sumEnd(h);
}

namespace {

// Gathers the small fields of a payload and hands them on in large pieces;
// bytes of some size go on as they are, uncopied.
class Pieces {
 public:
  explicit Pieces(const std::function<void(std::string_view)>& out) : out_(out) {}
  std::string& buf() { return buf_; }
  void bytes(std::string_view b) {
    if (b.size() < kDirect) {
      buf_.append(b);
      more();
      return;
    }
    drain();
    out_(b);
  }
  void more() {
    if (buf_.size() >= kPiece) drain();
  }
  void drain() {
    if (buf_.empty()) return;
    out_(buf_);
    buf_.clear();
  }

 private:
  static constexpr std::size_t kPiece = std::size_t{1} << 20;
  static constexpr std::size_t kDirect = std::size_t{1} << 16;
  const std::function<void(std::string_view)>& out_;
  std::string buf_;
};

}  // namespace

// Payload layout (little-endian):
//   u32 slot count N (slot 0 unused), then for slots 1..N-1:
//     u32 generation, u8 live; a live slot: u32 size and the record bytes
//   u32 chain count, then per chain: name (u32 length, bytes), u64 record
//     count, and the slot numbers in chain order (u32 each)
//   u32 index count, then per index: name, u8 key length, u8 node size,
//     u64 entry count, and the entries in order: u8 key size, key, u64 ref
void StoreData::serializeTo(const std::function<void(std::string_view)>& to) const {
  Pieces w(to);
  std::string& out = w.buf();
  put<std::uint32_t>(out, slotCount_);
  for (std::uint32_t s = 1; s < slotCount_; ++s) {
    const Slot& sl = slot(s);
    put<std::uint32_t>(out, sl.gen);
    bool isLive = sl.chain != Slot::kFree;
    put<std::uint8_t>(out, isLive ? 1 : 0);
    if (isLive) {
      put<std::uint32_t>(out, static_cast<std::uint32_t>(sl.bytes().size()));
      w.bytes(sl.bytes());
    }
  }
  put<std::uint32_t>(out, static_cast<std::uint32_t>(chains_.size()));
  for (const Chain& c : chains_) {
    putStr(out, c.name);
    put<std::uint64_t>(out, c.count);
    for (std::uint32_t s = c.head; s; s = slot(s).next) {
      put<std::uint32_t>(out, s);
      w.more();
    }
  }
  put<std::uint32_t>(out, static_cast<std::uint32_t>(indexes_.size()));
  for (const auto& [name, idx] : indexes_) {
    putStr(out, name);
    put<std::uint8_t>(out, static_cast<std::uint8_t>(idx->keyLength()));
    put<std::uint8_t>(out, static_cast<std::uint8_t>(idx->nodeSize()));
    put<std::uint64_t>(out, idx->size());
    idx->forEach([&](std::string_view key, Ref ref) {
      put<std::uint8_t>(out, static_cast<std::uint8_t>(key.size()));
      out.append(key);
      put<std::uint64_t>(out, ref.id);
      w.more();
    });
  }
  w.drain();
}

std::string StoreData::serialize() const {
  std::string out;
  serializeTo([&](std::string_view b) { out.append(b); });
  return out;
}

std::unique_ptr<StoreData> StoreData::deserialize(std::string_view payload) {
  In in{payload};
  auto d = std::make_unique<StoreData>();
  d->chains_.clear();
  d->chainIds_.clear();

  // Records. Live slots are first marked as belonging to no chain yet.
  constexpr std::uint32_t kUnchained = Slot::kFree - 1;
  std::uint32_t n = in.get<std::uint32_t>();
  if (n == 0) damaged("bad record count");
  in.count(n - 1, 5);
  std::size_t liveCount = 0;
  for (std::uint32_t s = 1; s < n; ++s) {
    std::uint32_t slotNo = d->newSlot();
    Slot& sl = d->slot(slotNo);
    sl.gen = in.get<std::uint32_t>();
    std::uint8_t isLive = in.get<std::uint8_t>();
    if (isLive > 1) damaged("bad record flag");
    if (isLive) {
      std::string_view b = in.take(in.get<std::uint32_t>());
      try {
        checkTerm(b);
      } catch (const StoreError& e) {
        damaged(std::string("record ") + std::to_string(s) + ": " + e.what());
      }
      sl.assign(b);
      sl.chain = kUnchained;
      ++liveCount;
    }
  }

  // Chains: each live record in exactly one of them, once.
  std::uint32_t nc = in.get<std::uint32_t>();
  in.count(nc, 12);
  std::size_t chained = 0;
  for (std::uint32_t c = 0; c < nc; ++c) {
    std::string_view name = in.str();
    if (d->chainIds_.count(name)) damaged("chain listed twice");
    std::uint32_t id = d->chainId(name, true);
    std::uint64_t count = in.count(in.get<std::uint64_t>(), 4);
    for (std::uint64_t k = 0; k < count; ++k) {
      std::uint32_t s = in.get<std::uint32_t>();
      if (s == 0 || s >= n || d->slot(s).chain != kUnchained) damaged("bad record reference in a chain");
      d->link(id, s, false);
      ++chained;
    }
  }
  if (chained != liveCount) damaged("record outside every chain");
  if (!d->chainIds_.count("")) d->chainId("", true);
  for (std::uint32_t s = n - 1; s >= 1; --s) {
    const Slot& sl = d->slot(s);
    if (sl.chain == Slot::kFree && sl.gen != UINT32_MAX) d->free_.push_back(s);
  }
  // newSlot() above took slots in order; nothing may stay on the free list
  // from it.

  // Indexes: sane parameters, keys within their length, in order.
  std::uint32_t ni = in.get<std::uint32_t>();
  in.count(ni, 14);
  for (std::uint32_t i = 0; i < ni; ++i) {
    std::string_view name = in.str();
    if (d->indexes_.count(name)) damaged("index listed twice");
    int keyLength = in.get<std::uint8_t>();
    int nodeSize = in.get<std::uint8_t>();
    if (keyLength < 3 || keyLength > 41 || nodeSize < 1 || nodeSize > 4) damaged("bad index parameters");
    auto idx = std::make_unique<IndexImpl>(*d, std::string(name), keyLength, nodeSize);
    std::uint64_t entries = in.count(in.get<std::uint64_t>(), 9);
    std::string_view prev;
    for (std::uint64_t e = 0; e < entries; ++e) {
      std::size_t ks = in.get<std::uint8_t>();
      if (ks > static_cast<std::size_t>(keyLength)) damaged("index key longer than its key length");
      std::string_view key = in.take(ks);
      Ref ref{in.get<std::uint64_t>()};
      if (e > 0 && key < prev) damaged("index keys out of order");
      idx->appendInOrder(key, ref);
      prev = key;
    }
    d->indexes_.emplace(std::string(name), std::move(idx));
  }
  if (in.left() != 0) damaged("trailing bytes");
  d->changes = 0;
  return d;
}

LoadedFile decodeFile(std::string_view file, bool acceptInvalid) {
  if (file.size() < kHeaderSize || std::memcmp(file.data(), kMagic, sizeof kMagic) != 0) {
    throw StoreError("not a store file");
  }
  In h{file.substr(0, kHeaderSize), sizeof kMagic};
  std::uint32_t version = h.get<std::uint32_t>();
  std::uint32_t state = h.get<std::uint32_t>();
  std::uint64_t length = h.get<std::uint64_t>();
  std::uint64_t sum = h.get<std::uint64_t>();
  if (version != kVersion) throw StoreError("store file of unknown version " + std::to_string(version));
  if (state != kStateClean && state != kStateOpen) damaged("bad state");
  if (length != file.size() - kHeaderSize) damaged("length does not match the file size");
  std::string_view payload = file.substr(kHeaderSize);
  if (checksum(payload) != sum) damaged("checksum mismatch");
  if (state != kStateClean && !acceptInvalid) {
    throw StoreError("store file invalid: it was not closed cleanly");
  }
  LoadedFile f;
  f.data = StoreData::deserialize(payload);
  f.clean = state == kStateClean;
  return f;
}

LoadedFile loadFile(const std::string& path, bool acceptInvalid) {
  std::FILE* fp = std::fopen(path.c_str(), "rb");
  if (!fp) throw StoreError("cannot open store file " + path + ": " + std::strerror(errno));
  std::string bytes;
  char buf[1 << 16];
  std::size_t got;
  while ((got = std::fread(buf, 1, sizeof buf, fp)) > 0) bytes.append(buf, got);
  bool failed = std::ferror(fp) != 0;
  std::fclose(fp);
  if (failed) throw StoreError("cannot read store file " + path);
  try {
    return decodeFile(bytes, acceptInvalid);
  } catch (const StoreError& e) {
    throw StoreError(path + ": " + e.what());
  }
}

std::size_t writeFile(const std::string& path, const StoreData& data, std::uint32_t state, Durability durability) {
  // The payload is walked twice, for its length (which its header and
  // checksum begin with) and to write it, rather than held whole: a store
  // of a long text would otherwise be in memory twice.
  std::uint64_t length = 0;
  data.serializeTo([&](std::string_view b) { length += b.size(); });
  writeReplacing(path, durability, [&](std::FILE* fp) {
    std::string h = header(state, length, 0);
    if (std::fwrite(h.data(), 1, h.size(), fp) != h.size()) return false;
    RunningChecksum sum(length);
    std::uint64_t written = 0;
    bool ok = true;
    data.serializeTo([&](std::string_view b) {
      sum.add(b);
      ok = ok && std::fwrite(b.data(), 1, b.size(), fp) == b.size();
      written += b.size();
    });
    if (written != length) throw StoreError("store changed while written: " + path);
    if (!ok) return false;
    h = header(state, length, sum.end());
    return std::fseek(fp, 0, SEEK_SET) == 0 && std::fwrite(h.data(), 1, h.size(), fp) == h.size();
  });
  return kHeaderSize + length;
}

std::size_t writeContent(const std::string& path, const FileContent& content, std::uint32_t state,
                         Durability durability) {
  const std::size_t keyLength = static_cast<std::size_t>(content.keyLength);
  if (content.keyLength < 3 || content.keyLength > 41 || content.nodeSize < 1 || content.nodeSize > 4)
    throw StoreError("bad index parameters for " + path);
  // First the size of the payload, which its header and checksum begin
  // with, and the checks of what is to be written.
  std::uint64_t records = 0;
  std::uint64_t length = 4;
  content.forEachRecord([&](std::string_view b) {
    if (b.size() > UINT32_MAX) throw StoreError("record too long for " + path);
    length += 9 + b.size();
    ++records;
  });
  if (records >= UINT32_MAX) throw StoreError("store full: " + path);
  length += 4 + 4 + 8 + 4 * records;  // chain "" and its slots
  length += 4 + 4 + content.indexName.size() + 1 + 1 + 8;
  std::uint64_t entries = 0;
  std::string previous;
  content.forEachEntry([&](std::string_view key, std::size_t rank) {
    if (key.size() > keyLength || rank >= records || (entries > 0 && key < previous))
      throw StoreError("index entry out of place for " + path);
    previous.assign(key);
    length += 1 + key.size() + 8;
    ++entries;
  });

  writeReplacing(path, durability, [&](std::FILE* fp) {
    // The header, its checksum written once the payload is.
    std::string h = header(state, length, 0);
    if (std::fwrite(h.data(), 1, h.size(), fp) != h.size()) return false;
    RunningChecksum sum(length);
    std::string out;
    std::uint64_t written = 0;
    bool ok = true;
    auto drain = [&] {
      sum.add(out);
      ok = ok && std::fwrite(out.data(), 1, out.size(), fp) == out.size();
      written += out.size();
      out.clear();
    };
    auto more = [&] {
      if (out.size() >= (1u << 20)) drain();
    };
    put<std::uint32_t>(out, static_cast<std::uint32_t>(records + 1));
    content.forEachRecord([&](std::string_view b) {
      put<std::uint32_t>(out, 0);  // generation
      put<std::uint8_t>(out, 1);
      put<std::uint32_t>(out, static_cast<std::uint32_t>(b.size()));
      out.append(b);
      more();
    });
    put<std::uint32_t>(out, 1);
    putStr(out, "");
    put<std::uint64_t>(out, records);
    for (std::uint64_t s = 1; s <= records; ++s) {
      put<std::uint32_t>(out, static_cast<std::uint32_t>(s));
      more();
    }
    put<std::uint32_t>(out, 1);
    putStr(out, content.indexName);
    put<std::uint8_t>(out, static_cast<std::uint8_t>(content.keyLength));
    put<std::uint8_t>(out, static_cast<std::uint8_t>(content.nodeSize));
    put<std::uint64_t>(out, entries);
    content.forEachEntry([&](std::string_view key, std::size_t rank) {
      put<std::uint8_t>(out, static_cast<std::uint8_t>(key.size()));
      out.append(key);
      put<std::uint64_t>(out, rank + 1);  // the reference of slot rank + 1, never reused
      more();
    });
    drain();
    // The two walks must agree: a payload of another size than its header
    // says would not load.
    if (written != length) throw StoreError("store content changed while written: " + path);
    if (!ok) return false;
    h = header(state, length, sum.end());
    return std::fseek(fp, 0, SEEK_SET) == 0 && std::fwrite(h.data(), 1, h.size(), fp) == h.size();
  });
  return kHeaderSize + length;
}

bool markFile(const std::string& path, std::uint32_t state) {
  std::FILE* fp = std::fopen(path.c_str(), "r+b");
  if (!fp) return false;
  bool ok = std::fseek(fp, static_cast<long>(kStateOffset), SEEK_SET) == 0 &&
            std::fwrite(&state, sizeof state, 1, fp) == 1;
  ok = (std::fclose(fp) == 0) && ok;
  return ok;
}

}  // namespace brivel::store::detail
