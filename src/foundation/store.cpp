// Open stores by selector and memory images by name.

#include "foundation/store.h"

#include <sys/stat.h>

#include <filesystem>
#include <map>

#include "foundation/store_engine.h"

namespace brivel::store {

namespace fs = std::filesystem;
using detail::StoreData;

namespace {

class StoreImpl final : public Store {
 public:
  StoreImpl(std::string name, Place place, std::shared_ptr<StoreData> data)
      : name_(std::move(name)), place_(place), data_(std::move(data)) {}

  const std::string& name() const override { return name_; }
  Place place() const override { return place_; }

  std::optional<Ref> first(std::string_view chain) const override { return data_->first(chain); }
  std::optional<Ref> last(std::string_view chain) const override { return data_->last(chain); }
  std::optional<Ref> next(Ref ref) const override { return data_->next(ref); }
  std::optional<Ref> previous(Ref ref) const override { return data_->previous(ref); }
  void erase(std::string_view chain, Ref ref) override { data_->erase(chain, ref); }
  bool contains(Ref ref) const override { return data_->contains(ref); }
  std::vector<std::string> chainNames() const override { return data_->chainNames(); }

  Index& createIndex(std::string_view name, int keyLength, int nodeSize) override {
    return data_->createIndex(name, keyLength, nodeSize);
  }
  Index& openIndex(std::string_view name) override { return data_->openIndex(name); }
  void deleteIndex(std::string_view name) override { data_->deleteIndex(name); }
  bool hasIndex(std::string_view name) const override { return data_->hasIndex(name); }
  std::vector<std::string> indexNames() const override { return data_->indexNames(); }

  Ref insertEncoded(std::string_view chain, std::string bytes, bool atFront) override {
    return data_->insert(chain, bytes, atFront);
  }
  std::string_view encoded(Ref ref) const override { return data_->bytes(ref); }
  void replaceEncoded(Ref ref, std::string bytes) override { data_->replace(ref, bytes); }
  Ref insertBytes(std::string_view chain, std::string_view bytes, bool atFront) override {
    return data_->insert(chain, bytes, atFront, StoreData::Check::encoded);
  }
  void replaceBytes(Ref ref, std::string& bytes) override {
    data_->replace(ref, bytes, StoreData::Check::encoded);
  }
  std::string chainOf(Ref ref) const override { return data_->chainOf(ref); }
  std::size_t chainSize(std::string_view chain) const override { return data_->chainSize(chain); }
  bool readOnly() const override { return data_->readOnly; }

  StoreData& data() { return *data_; }
  const std::shared_ptr<StoreData>& shared() const { return data_; }

 private:
  std::string name_;
  Place place_;
  std::shared_ptr<StoreData> data_;
};

// The identity of a store file, so that one file is open under one selector
// at a time whatever path spells it.
std::string fileKey(std::string_view name) {
  std::error_code ec;
  fs::path p = fs::weakly_canonical(fs::absolute(fs::path(name)), ec);
  return ec ? std::string(name) : p.string();
}

bool fileExists(std::string_view name) {
  std::error_code ec;
  return fs::is_regular_file(fs::path(name), ec);
}

// What tells one version of a file from another: a file rewritten (renamed
// over, or written in place) differs in one of these.
struct FileVersion {
  dev_t dev = 0;
  ino_t ino = 0;
  off_t size = -1;
  std::int64_t mtimeNs = 0;
  std::int64_t ctimeNs = 0;
  friend bool operator==(const FileVersion&, const FileVersion&) = default;
};

std::optional<FileVersion> versionOf(const std::string& name) {
  struct stat st {};
  if (::stat(name.c_str(), &st) != 0) return std::nullopt;
  return FileVersion{st.st_dev, st.st_ino, st.st_size,
                     static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
                     static_cast<std::int64_t>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec};
}

}  // namespace

struct StoreSystem::Impl {
  struct Open {
    std::unique_ptr<StoreImpl> store;
    std::string key;             // file identity or image name
    bool marked = false;         // the file's state word says "open"
    bool readOnly = false;
    bool wasClean = true;        // the state the file had when opened
    std::uint64_t written = 0;   // change count when the file was last written
    std::size_t writtenBytes = 0;
    std::size_t writtenItems = 0;
    bool keep = false;           // what it holds is kept when it is written to a file
  };
  // A store written to a file and kept for its next reading: what it held,
  // its change count then, the state written, and the file as it was left.
  struct Kept {
    std::shared_ptr<StoreData> data;
    std::uint64_t changes = 0;
    bool clean = true;
    FileVersion version;
  };
  std::map<std::string, Open, std::less<>> open;
  std::map<std::string, std::shared_ptr<StoreData>, std::less<>> images;
  std::map<std::string, std::string, std::less<>> busy;  // file identity or "ems:" + image -> selector
  std::map<std::string, Kept, std::less<>> kept;         // by file identity
  std::string workPrefix;                                // as a file identity; "" = none

  static std::string imageKey(std::string_view name) { return "ems:" + std::string(name); }

  detail::Durability durability(const std::string& key) const {
    return !workPrefix.empty() && key.starts_with(workPrefix) ? detail::Durability::work
                                                              : detail::Durability::durable;
  }
  std::size_t writeTo(const std::string& name, const StoreData& d, std::uint32_t state) {
    std::string key = fileKey(name);
    kept.erase(key);
    return detail::writeFile(name, d, state, durability(key));
  }
  // After data was written to name: kept for the next reading of the file.
  void keepWritten(const std::string& name, std::shared_ptr<StoreData> data, std::uint32_t state) {
    std::optional<FileVersion> v = versionOf(name);
    if (!v) return;
    const std::uint64_t changes = data->changes;
    kept[fileKey(name)] = Kept{std::move(data), changes, state == detail::kStateClean, *v};
  }
  // What was kept of the file `key` when it may stand for the file: nothing
  // else holds it, it has not changed since, nor has the file.
  std::shared_ptr<StoreData> takeKept(const std::string& key, const std::string& name, bool acceptInvalid) {
    auto it = kept.find(key);
    if (it == kept.end()) return nullptr;
    Kept k = std::move(it->second);
    kept.erase(it);
    if (k.data.use_count() != 1 || k.data->changes != k.changes || (!k.clean && !acceptInvalid)) return nullptr;
    std::optional<FileVersion> v = versionOf(name);
    if (!v || *v != k.version) return nullptr;
    k.data->asLoaded();
    return std::move(k.data);
  }

  void checkFree(std::string_view selector, const std::string& key, std::string_view name) {
    if (open.count(selector)) throw StoreError("store selector already open: " + std::string(selector));
    auto b = busy.find(key);
    if (b != busy.end()) {
      throw StoreError("store " + std::string(name) + " is already open as " + b->second);
    }
  }

  Store& add(std::string_view selector, Open o) {
    busy.emplace(o.key, std::string(selector));
    auto [it, ok] = open.emplace(std::string(selector), std::move(o));
    return *it->second.store;
  }

  Store& openStore(std::string_view selector, std::string_view name, Place place, bool acceptInvalid,
                   bool readOnly) {
    if (place == Place::in_file) {
      std::string key = fileKey(name);
      checkFree(selector, key, name);
      detail::LoadedFile f;
      if (readOnly) {
        if (std::shared_ptr<StoreData> d = takeKept(key, std::string(name), acceptInvalid)) {
          Open o;
          o.key = key;
          o.readOnly = true;
          o.writtenItems = d->itemCount();
          o.writtenBytes = detail::kHeaderSize + 1;
          d->readOnly = true;
          o.written = d->changes;
          o.store = std::make_unique<StoreImpl>(std::string(name), place, std::move(d));
          return add(selector, std::move(o));
        }
      } else {
        kept.erase(key);  // the file is about to change
      }
      f = detail::loadFile(std::string(name), acceptInvalid);
      Open o;
      o.key = key;
      o.readOnly = readOnly;
      o.wasClean = f.clean;
      o.writtenItems = f.data->itemCount();
      o.writtenBytes = detail::kHeaderSize + 1;  // unknown until written: taken as small
      f.data->readOnly = readOnly;
      // A store opened for writing reads as invalid until it is closed, so
      // that a run that dies leaves no file passing for complete.
      if (!readOnly) o.marked = detail::markFile(std::string(name), detail::kStateOpen);
      o.written = f.data->changes;
      o.store = std::make_unique<StoreImpl>(std::string(name), place,
                                            std::shared_ptr<StoreData>(std::move(f.data)));
      return add(selector, std::move(o));
    }
    std::string key = imageKey(name);
    checkFree(selector, key, name);
    auto it = images.find(name);
    if (it == images.end()) {
      if (!fileExists(name)) throw StoreError("no store image " + std::string(name));
      detail::LoadedFile f = detail::loadFile(std::string(name), acceptInvalid);
      it = images.emplace(std::string(name), std::shared_ptr<StoreData>(std::move(f.data))).first;
    }
    it->second->readOnly = readOnly;
    Open o;
    o.key = key;
    o.readOnly = readOnly;
    o.store = std::make_unique<StoreImpl>(std::string(name), place, it->second);
    return add(selector, std::move(o));
  }

  Open& get(std::string_view selector) {
    auto it = open.find(selector);
    if (it == open.end()) throw StoreError("no open store " + std::string(selector));
    return it->second;
  }

  void writeBack(Open& o, std::uint32_t state) {
    StoreData& d = o.store->data();
    o.writtenBytes = writeTo(o.store->name(), d, state);
    o.written = d.changes;
    o.writtenItems = d.itemCount();
    o.marked = state == detail::kStateOpen;
    o.wasClean = true;  // what the file holds now is this writer's own
  }
};

StoreSystem::StoreSystem() : impl_(std::make_unique<Impl>()) {}

StoreSystem::~StoreSystem() {
  // Stores left open are written as they stand but keep their "open" state:
  // openInvalid can still read what they held, and nothing passes for a
  // store that was closed properly.
  for (auto& [sel, o] : impl_->open) {
    if (o.store->place() != Place::in_file || o.readOnly) continue;
    try {
      if (o.store->data().changes != o.written) impl_->writeBack(o, detail::kStateOpen);
    } catch (const StoreError&) {
    }
  }
}

Store& StoreSystem::create(std::string_view selector, std::string_view name, Place place) {
  Impl::Open o;
  auto data = std::make_shared<StoreData>();
  if (place == Place::in_file) {
    o.key = fileKey(name);
    impl_->checkFree(selector, o.key, name);
    impl_->writeTo(std::string(name), *data, detail::kStateOpen);
    o.marked = true;
  } else {
    o.key = Impl::imageKey(name);
    impl_->checkFree(selector, o.key, name);
    impl_->images[std::string(name)] = data;
  }
  o.written = data->changes;
  o.store = std::make_unique<StoreImpl>(std::string(name), place, data);
  return impl_->add(selector, std::move(o));
}

Store& StoreSystem::open(std::string_view selector, std::string_view name, Place place) {
  return impl_->openStore(selector, name, place, false, false);
}

Store& StoreSystem::openInvalid(std::string_view selector, std::string_view name, Place place) {
  return impl_->openStore(selector, name, place, true, false);
}

Store& StoreSystem::openReadOnly(std::string_view selector, std::string_view name, Place place,
                                 bool acceptInvalid) {
  return impl_->openStore(selector, name, place, acceptInvalid, true);
}

void StoreSystem::close(std::string_view selector) {
  auto it = impl_->open.find(selector);
  if (it == impl_->open.end()) throw StoreError("no open store " + std::string(selector));
  Impl::Open o = std::move(it->second);
  impl_->open.erase(it);
  impl_->busy.erase(o.key);
  StoreData& d = o.store->data();
  if (o.store->place() == Place::in_ems) {
    d.readOnly = false;
    return;
  }
  if (o.readOnly) return;
  // A store closed without a change is left as it was found: opening a
  // file left invalid by a crash and closing it does not make it pass for
  // complete.
  if (d.changes != o.written) {
    impl_->writeBack(o, detail::kStateClean);
    if (o.keep) impl_->keepWritten(o.store->name(), o.store->shared(), detail::kStateClean);
  } else if (o.marked &&
             !detail::markFile(o.store->name(), o.wasClean ? detail::kStateClean : detail::kStateOpen)) {
    throw StoreError("cannot close store file " + o.store->name());
  }
}

void StoreSystem::flush(std::string_view selector, bool force) {
  Impl::Open& o = impl_->get(selector);
  if (o.store->place() != Place::in_file || o.readOnly) return;
  StoreData& d = o.store->data();
  if (d.changes == o.written) return;
  constexpr std::size_t kSmall = 1 << 20;
  if (!force && o.writtenBytes >= kSmall && d.changes - o.written < o.writtenItems / 2) return;
  impl_->writeBack(o, detail::kStateOpen);
}

void StoreSystem::compact(std::string_view selector) {
  Impl::Open& o = impl_->get(selector);
  o.store->data().compact();
  flush(selector, /*force=*/true);
}

bool StoreSystem::remove(std::string_view name, Place place) {
  if (place == Place::in_file) {
    std::string key = fileKey(name);
    if (impl_->busy.count(key)) throw StoreError("store " + std::string(name) + " is open");
    impl_->kept.erase(key);
    std::error_code ec;
    return fs::remove(fs::path(name), ec);
  }
  if (impl_->busy.count(Impl::imageKey(name))) throw StoreError("store image " + std::string(name) + " is open");
  auto it = impl_->images.find(name);
  if (it == impl_->images.end()) return false;
  impl_->images.erase(it);
  return true;
}

void StoreSystem::copy(std::string_view selector, std::string_view newName, Place place) {
  Impl::Open& o = impl_->get(selector);
  if (place == Place::in_file) {
    const std::string key = fileKey(newName);
    if (impl_->busy.count(key)) throw StoreError("store " + std::string(newName) + " is open");
    impl_->kept.erase(key);
    detail::writeFile(std::string(newName), o.store->data(), detail::kStateClean, impl_->durability(key));
    if (o.keep) impl_->keepWritten(std::string(newName), o.store->shared(), detail::kStateClean);
  } else {
    if (impl_->busy.count(Impl::imageKey(newName))) {
      throw StoreError("store image " + std::string(newName) + " is open");
    }
    impl_->images[std::string(newName)] = StoreData::deserialize(o.store->data().serialize());
  }
}

void StoreSystem::saveImage(std::string_view imageName, std::string_view fileName) {
  auto it = impl_->images.find(imageName);
  if (it == impl_->images.end()) throw StoreError("no store image " + std::string(imageName));
  if (impl_->busy.count(fileKey(fileName))) throw StoreError("store " + std::string(fileName) + " is open");
  impl_->writeTo(std::string(fileName), *it->second, detail::kStateClean);
}

void StoreSystem::setWorkPrefix(std::string_view prefix) {
  // The prefix of a name, in the form of the identities of the files it
  // begins: the identity of a name made of it, less what was added.
  impl_->workPrefix = prefix.empty() ? std::string() : fileKey(std::string(prefix) + "x");
  if (!impl_->workPrefix.empty()) impl_->workPrefix.pop_back();
}

void StoreSystem::writeFile(std::string_view name, const FileContent& content) {
  const std::string key = fileKey(name);
  if (impl_->busy.count(key)) throw StoreError("store " + std::string(name) + " is open");
  impl_->kept.erase(key);
  detail::writeContent(std::string(name), content, detail::kStateClean, impl_->durability(key));
}

bool StoreSystem::isWorkStore(std::string_view name) const {
  return impl_->durability(fileKey(name)) == detail::Durability::work;
}

void StoreSystem::keepForReading(std::string_view selector) { impl_->get(selector).keep = true; }

void StoreSystem::takeKeptFrom(StoreSystem& other) {
  if (&other == this) return;
  for (auto& [key, k] : other.impl_->kept) impl_->kept.insert_or_assign(key, std::move(k));
  other.impl_->kept.clear();
}

bool StoreSystem::isOpen(std::string_view selector) const { return impl_->open.count(selector) != 0; }

bool StoreSystem::imageExists(std::string_view imageName) const {
  return impl_->images.count(imageName) != 0;
}

Store& StoreSystem::get(std::string_view selector) { return *impl_->get(selector).store; }

const Store& StoreSystem::get(std::string_view selector) const { return *impl_->get(selector).store; }

std::vector<std::string> StoreSystem::indexNames(std::string_view selector) {
  return get(selector).indexNames();
}

}  // namespace brivel::store
