#include "foundation/store_index.h"

#include <cstring>
#include <map>

#include "foundation/store_engine.h"

namespace brivel::store::detail {

// Entries are ordered by their composite key: the key padded with zero bytes
// to the key length, the key's own length (so "ab" < "ab\0" < "ab\1"), and the
// insertion number, big-endian. Comparing composites bytewise is then exactly
// key order with equal keys in insertion order.
class KeyTree {
 public:
  explicit KeyTree(int keyLength) : keyLength_(static_cast<std::size_t>(keyLength)) {}

  std::size_t width() const { return keyLength_ + 1 + 8; }

  std::string composite(std::string_view key, std::uint64_t seq) const {
    std::string c(width(), '\0');
    std::memcpy(c.data(), key.data(), key.size());
    c[keyLength_] = static_cast<char>(key.size());
    for (int i = 0; i < 8; ++i) c[keyLength_ + 1 + i] = static_cast<char>(seq >> (56 - 8 * i));
    return c;
  }
  std::string_view keyOf(std::string_view comp) const {
    return comp.substr(0, static_cast<unsigned char>(comp[keyLength_]));
  }
  bool sameKey(std::string_view a, std::string_view b) const {
    return a.substr(0, keyLength_ + 1) == b.substr(0, keyLength_ + 1);
  }

  using Entry = std::pair<const std::string*, Ref>;

  void insert(std::string comp, Ref ref) { map_.emplace(std::move(comp), ref); }
  void erase(const std::string& comp) { map_.erase(comp); }
  std::optional<Entry> find(const std::string& comp) const {
    auto it = map_.find(comp);
    if (it == map_.end()) return std::nullopt;
    return Entry{&it->first, it->second};
  }
  std::optional<Entry> lowerBound(const std::string& comp) const {
    auto it = map_.lower_bound(comp);
    if (it == map_.end()) return std::nullopt;
    return Entry{&it->first, it->second};
  }
  std::optional<Entry> above(const std::string& comp) const {
    auto it = map_.upper_bound(comp);
    if (it == map_.end()) return std::nullopt;
    return Entry{&it->first, it->second};
  }
  std::optional<Entry> below(const std::string& comp) const {
    auto it = map_.lower_bound(comp);
    if (it == map_.begin()) return std::nullopt;
    --it;
    return Entry{&it->first, it->second};
  }
  std::optional<Entry> front() const {
    if (map_.empty()) return std::nullopt;
    return Entry{&map_.begin()->first, map_.begin()->second};
  }
  std::optional<Entry> back() const {
    if (map_.empty()) return std::nullopt;
    return Entry{&map_.rbegin()->first, map_.rbegin()->second};
  }
  std::size_t size() const { return map_.size(); }
  template <class F>
  void forEach(F&& f) const {
    for (const auto& [c, r] : map_) f(std::string_view(c), r);
  }

 private:
  std::size_t keyLength_;
  std::map<std::string, Ref> map_;
};

IndexImpl::IndexImpl(StoreData& owner, std::string name, int keyLength, int nodeSize)
    : owner_(&owner),
      name_(std::move(name)),
      keyLength_(keyLength),
      nodeSize_(nodeSize),
      tree_(std::make_unique<KeyTree>(keyLength)) {}

IndexImpl::~IndexImpl() = default;

void IndexImpl::insert(std::string_view key, Ref ref) {
  owner_->mutating();
  tree_->insert(tree_->composite(cut(key), seq_++), ref);
}

bool IndexImpl::erase(std::string_view key, Ref ref) {
  std::string c = tree_->composite(cut(key), 0);
  for (auto e = tree_->lowerBound(c); e && tree_->sameKey(*e->first, c); e = tree_->above(*e->first)) {
    if (e->second != ref) continue;
    owner_->mutating();
    std::string victim = *e->first;
    if (cursor_ == victim) {
      auto n = tree_->above(victim);
      cursor_ = n ? *n->first : std::string();
    }
    tree_->erase(victim);
    return true;
  }
  return false;
}

std::optional<Ref> IndexImpl::search(std::string_view key) {
  std::string c = tree_->composite(cut(key), 0);
  auto e = tree_->lowerBound(c);
  if (!e || !tree_->sameKey(*e->first, c)) return std::nullopt;
  cursor_ = *e->first;
  return e->second;
}

bool IndexImpl::search(std::string_view key, Ref ref) {
  std::string c = tree_->composite(cut(key), 0);
  for (auto e = tree_->lowerBound(c); e && tree_->sameKey(*e->first, c); e = tree_->above(*e->first)) {
    if (e->second == ref) {
      cursor_ = *e->first;
      return true;
    }
  }
  return false;
}

std::optional<Ref> IndexImpl::first() {
  auto e = tree_->front();
  if (!e) return std::nullopt;
  cursor_ = *e->first;
  return e->second;
}

std::optional<Ref> IndexImpl::last() {
  auto e = tree_->back();
  if (!e) return std::nullopt;
  cursor_ = *e->first;
  return e->second;
}

std::optional<Ref> IndexImpl::next() {
  if (cursor_.empty()) return std::nullopt;
  auto e = tree_->above(cursor_);
  if (!e) return std::nullopt;
  cursor_ = *e->first;
  return e->second;
}

std::optional<Ref> IndexImpl::previous() {
  if (cursor_.empty()) return std::nullopt;
  auto e = tree_->below(cursor_);
  if (!e) return std::nullopt;
  cursor_ = *e->first;
  return e->second;
}

std::optional<std::pair<std::string, Ref>> IndexImpl::current() const {
  if (cursor_.empty()) return std::nullopt;
  auto e = tree_->find(cursor_);
  if (!e) return std::nullopt;
  return std::pair<std::string, Ref>(std::string(tree_->keyOf(*e->first)), e->second);
}

std::size_t IndexImpl::size() const { return tree_->size(); }

void IndexImpl::forEach(const std::function<void(std::string_view, Ref)>& f) const {
  tree_->forEach([&](std::string_view c, Ref r) { f(tree_->keyOf(c), r); });
}

void IndexImpl::appendInOrder(std::string_view key, Ref ref) {
  tree_->insert(tree_->composite(cut(key), seq_++), ref);
}

void IndexImpl::compact() {}

}  // namespace brivel::store::detail
