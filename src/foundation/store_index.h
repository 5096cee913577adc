#pragma once

// The index of a record store: a B+tree over (key, insertion number) pairs,
// so that equal keys stay in insertion order and every entry has an identity
// the cursor can hold across changes of the tree.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/store.h"

namespace brivel::store::detail {

class StoreData;
class KeyTree;

class IndexImpl final : public Index {
 public:
  IndexImpl(StoreData& owner, std::string name, int keyLength, int nodeSize);
  ~IndexImpl() override;

  const std::string& name() const override { return name_; }
  int keyLength() const override { return keyLength_; }
  int nodeSize() const { return nodeSize_; }
  void insert(std::string_view key, Ref ref) override;
  bool erase(std::string_view key, Ref ref) override;
  std::optional<Ref> search(std::string_view key) override;
  bool search(std::string_view key, Ref ref) override;
  std::optional<Ref> first() override;
  std::optional<Ref> last() override;
  std::optional<Ref> next() override;
  std::optional<Ref> previous() override;
  std::optional<std::pair<std::string, Ref>> current() const override;
  std::size_t size() const override;

  // Every entry in order.
  void forEach(const std::function<void(std::string_view key, Ref ref)>& f) const;
  // Appends an entry not smaller than every present one (loading a file).
  void appendInOrder(std::string_view key, Ref ref);
  // Rebuilds the tree with full nodes.
  void compact();
  void setOwner(StoreData& owner) { owner_ = &owner; }
  // Leaves the cursor on no entry, as on a freshly loaded index.
  void forgetCursor();

 private:
  std::string_view cut(std::string_view key) const {
    return key.substr(0, static_cast<std::size_t>(keyLength_));
  }

  StoreData* owner_;
  std::string name_;
  int keyLength_;
  int nodeSize_;
  void setCursor(const void* pos);

  struct CursorPos;
  struct HitCache;
  std::unique_ptr<HitCache> hits_;
  std::unique_ptr<KeyTree> tree_;
  std::unique_ptr<CursorPos> cache_;  // where the cursor's entry sits in the tree
  std::uint64_t seq_ = 0;             // insertion number of the next entry
  std::vector<std::uint64_t> cursor_;   // composite of the entry under the cursor, or empty
  std::vector<std::uint64_t> scratch_;  // composite being searched
};

}  // namespace brivel::store::detail
