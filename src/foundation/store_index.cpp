#include "foundation/store_index.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <vector>

#include "foundation/store_engine.h"

namespace brivel::store::detail {

using Word = std::uint64_t;

// Entries are ordered by their composite key: the key padded with zero bytes
// to the key length, the key's own length (so "ab" < "ab\0" < "ab\1"), and the
// insertion number, big-endian. Comparing composites bytewise is then exactly
// key order with equal keys in insertion order, and no two entries compare
// equal.
//
// The tree keeps composites inline in its nodes. Deleting never merges
// nodes; a node left empty is unlinked, so the tree stays valid and compact()
// rebuilds it with full nodes.
class KeyTree {
 public:
  struct Node {
    bool leaf;
    std::uint16_t n = 0;  // entries of a leaf, children of a branch
    explicit Node(bool l) : leaf(l) {}
  };
  struct Leaf : Node {
    Leaf* prev = nullptr;
    Leaf* next = nullptr;
    std::unique_ptr<Word[]> keys;
    std::unique_ptr<std::uint64_t[]> refs;
    Leaf(std::size_t cap, std::size_t width)
        : Node(true), keys(new Word[cap * width]), refs(new std::uint64_t[cap]) {}
  };
  struct Branch : Node {
    std::unique_ptr<Word[]> keys;  // n - 1 separators: the least composite of child i+1
    std::unique_ptr<Node*[]> kids;
    Branch(std::size_t cap, std::size_t width)
        : Node(false), keys(new Word[cap * width]), kids(new Node*[cap]) {}
  };
  struct Pos {
    Leaf* leaf = nullptr;
    std::size_t i = 0;
    explicit operator bool() const { return leaf != nullptr; }
  };

  KeyTree(int keyLength, int nodeSize)
      : keyLength_(static_cast<std::size_t>(keyLength)),
        keyWords_((keyLength_ + 1 + 7) / 8),
        width_(keyWords_ + 1),
        // Nodes hold 32 entries per unit of node size; one slot more so that
        // an insertion can land before the node splits.
        cap_(32 * static_cast<std::size_t>(nodeSize)) {
    clear();
  }
  ~KeyTree() { destroy(root_); }
  KeyTree(const KeyTree&) = delete;
  KeyTree& operator=(const KeyTree&) = delete;

  std::size_t width() const { return width_; }
  std::size_t keyLength() const { return keyLength_; }
  std::size_t size() const { return size_; }
  std::uint64_t version() const { return version_; }

  // Composites are held as words compared as unsigned numbers: the key
  // bytes and length read big-endian, then the insertion number.
  void composite(std::vector<Word>& out, std::string_view key, std::uint64_t seq) const {
    unsigned char b[kMaxKeyWords * 8] = {};
    // An empty key may come as a view without storage: copying from it is undefined.
    if (!key.empty()) std::memcpy(b, key.data(), key.size());
    b[keyLength_] = static_cast<unsigned char>(key.size());
    out.resize(width_);
    for (std::size_t w = 0; w < keyWords_; ++w) {
      Word v = 0;
      for (std::size_t i = 0; i < 8; ++i) v = (v << 8) | b[w * 8 + i];
      out[w] = v;
    }
    out[keyWords_] = seq;
  }
  // The key of a composite, written into buf (kMaxKeyWords * 8 bytes).
  std::string_view keyOf(const Word* comp, char* buf) const {
    for (std::size_t w = 0; w < keyWords_; ++w) {
      for (std::size_t i = 0; i < 8; ++i) buf[w * 8 + i] = static_cast<char>(comp[w] >> (56 - 8 * i));
    }
    return {buf, static_cast<unsigned char>(buf[keyLength_])};
  }
  // Whether two composites hold the same key (insertion numbers aside).
  bool sameKey(const Word* a, const Word* b) const {
    for (std::size_t w = 0; w < keyWords_; ++w) {
      if (a[w] != b[w]) return false;
    }
    return true;
  }
  static constexpr std::size_t kMaxKeyWords = 6;  // 41 bytes and the length

  const Word* keyAt(Pos p) const { return p.leaf->keys.get() + p.i * width_; }
  Ref refAt(Pos p) const { return Ref{p.leaf->refs[p.i]}; }

  Pos front() const {
    Leaf* l = first_;
    while (l && l->n == 0) l = l->next;
    return l ? Pos{l, 0} : Pos{};
  }
  Pos back() const {
    Leaf* l = last_;
    while (l && l->n == 0) l = l->prev;
    return l ? Pos{l, static_cast<std::size_t>(l->n - 1)} : Pos{};
  }
  Pos after(Pos p) const {
    if (p.i + 1 < p.leaf->n) return {p.leaf, p.i + 1};
    for (Leaf* l = p.leaf->next; l; l = l->next) {
      if (l->n) return {l, 0};
    }
    return {};
  }
  Pos before(Pos p) const {
    if (p.i > 0) return {p.leaf, p.i - 1};
    for (Leaf* l = p.leaf->prev; l; l = l->prev) {
      if (l->n) return {l, static_cast<std::size_t>(l->n - 1)};
    }
    return {};
  }

  // The first entry not below comp.
  Pos lowerBound(const Word* comp) const {
    Node* node = root_;
    while (!node->leaf) {
      auto* b = static_cast<Branch*>(node);
      node = b->kids[upper(b->keys.get(), b->n - 1u, comp)];
    }
    auto* l = static_cast<Leaf*>(node);
    std::size_t i = lower(l->keys.get(), l->n, comp);
    if (i < l->n) return {l, i};
    for (l = l->next; l; l = l->next) {
      if (l->n) return {l, 0};
    }
    return {};
  }

  void insert(const Word* comp, Ref ref) {
    path_.clear();
    Node* node = root_;
    while (!node->leaf) {
      auto* b = static_cast<Branch*>(node);
      std::size_t k = upper(b->keys.get(), b->n - 1u, comp);
      path_.push_back({b, k});
      node = b->kids[k];
    }
    auto* l = static_cast<Leaf*>(node);
    std::size_t i = lower(l->keys.get(), l->n, comp);
    bool atEnd = i == l->n && l->next == nullptr;
    Word* base = l->keys.get();
    std::memmove(base + (i + 1) * width_, base + i * width_, (l->n - i) * width_ * sizeof(Word));
    std::memcpy(base + i * width_, comp, width_ * sizeof(Word));
    std::memmove(&l->refs[i + 1], &l->refs[i], (l->n - i) * sizeof(std::uint64_t));
    l->refs[i] = ref.id;
    ++l->n;
    ++size_;
    ++version_;
    if (l->n > cap_) splitLeaf(l, atEnd);
  }

  // Removes the entry at p (found by lowerBound of its exact composite).
  void erase(const Word* comp) {
    path_.clear();
    Node* node = root_;
    while (!node->leaf) {
      auto* b = static_cast<Branch*>(node);
      std::size_t k = upper(b->keys.get(), b->n - 1u, comp);
      path_.push_back({b, k});
      node = b->kids[k];
    }
    auto* l = static_cast<Leaf*>(node);
    std::size_t i = lower(l->keys.get(), l->n, comp);
    assert(i < l->n && std::memcmp(l->keys.get() + i * width_, comp, width_ * sizeof(Word)) == 0);
    Word* base = l->keys.get();
    std::memmove(base + i * width_, base + (i + 1) * width_, (l->n - i - 1) * width_ * sizeof(Word));
    std::memmove(&l->refs[i], &l->refs[i + 1], (l->n - i - 1) * sizeof(std::uint64_t));
    --l->n;
    --size_;
    ++version_;
    if (l->n == 0 && !path_.empty()) dropEmpty(l);
  }

  template <class F>
  void forEach(F&& f) const {
    for (Leaf* l = first_; l; l = l->next) {
      for (std::size_t i = 0; i < l->n; ++i) f(l->keys.get() + i * width_, Ref{l->refs[i]});
    }
  }

  void clear() {
    destroy(root_);
    auto* l = new Leaf(cap_ + 1, width_);
    root_ = first_ = last_ = l;
    size_ = 0;
    ++version_;
  }

 private:
  struct Step {
    Branch* node;
    std::size_t kid;
  };

  bool less(const Word* a, const Word* b) const {
    for (std::size_t w = 0; w < width_; ++w) {
      if (a[w] != b[w]) return a[w] < b[w];
    }
    return false;
  }
  std::size_t lower(const Word* keys, std::size_t n, const Word* comp) const {
    std::size_t lo = 0, hi = n;
    while (lo < hi) {
      std::size_t mid = (lo + hi) / 2;
      if (less(keys + mid * width_, comp)) lo = mid + 1; else hi = mid;
    }
    return lo;
  }
  std::size_t upper(const Word* keys, std::size_t n, const Word* comp) const {
    std::size_t lo = 0, hi = n;
    while (lo < hi) {
      std::size_t mid = (lo + hi) / 2;
      if (!less(comp, keys + mid * width_)) lo = mid + 1; else hi = mid;
    }
    return lo;
  }

  void splitLeaf(Leaf* l, bool atEnd) {
    // Keys arriving in ascending order (cells, segment numbers) fill each
    // leaf before the next is begun.
    std::size_t keep = atEnd ? cap_ : (l->n + 1u) / 2;
    auto* r = new Leaf(cap_ + 1, width_);
    std::size_t move = l->n - keep;
    std::memcpy(r->keys.get(), l->keys.get() + keep * width_, move * width_ * sizeof(Word));
    std::memcpy(r->refs.get(), l->refs.get() + keep, move * sizeof(std::uint64_t));
    r->n = static_cast<std::uint16_t>(move);
    l->n = static_cast<std::uint16_t>(keep);
    r->prev = l;
    r->next = l->next;
    if (l->next) l->next->prev = r; else last_ = r;
    l->next = r;
    addChild(l, r, r->keys.get());
  }

  // Puts right (whose least composite is sep) just after left in left's parent.
  void addChild(Node* left, Node* right, const Word* sep) {
    if (path_.empty()) {
      auto* b = new Branch(cap_ + 1, width_);
      b->kids[0] = left;
      b->kids[1] = right;
      std::memcpy(b->keys.get(), sep, width_ * sizeof(Word));
      b->n = 2;
      root_ = b;
      return;
    }
    auto [b, k] = path_.back();
    path_.pop_back();
    // Separator k goes between child k and the new child k+1.
    Word* keys = b->keys.get();
    std::size_t seps = b->n - 1u;
    std::memmove(keys + (k + 1) * width_, keys + k * width_, (seps - k) * width_ * sizeof(Word));
    std::memcpy(keys + k * width_, sep, width_ * sizeof(Word));
    std::memmove(&b->kids[k + 2], &b->kids[k + 1], (b->n - k - 1) * sizeof(Node*));
    b->kids[k + 1] = right;
    ++b->n;
    if (b->n <= cap_) return;
    // Split the branch: the left half keeps `keep` children, the separator
    // between the halves moves up.
    std::size_t keep = (b->n + 1u) / 2;
    auto* r = new Branch(cap_ + 1, width_);
    std::size_t moveKids = b->n - keep;
    std::memcpy(r->kids.get(), b->kids.get() + keep, moveKids * sizeof(Node*));
    std::memcpy(r->keys.get(), keys + keep * width_, (moveKids - 1) * width_ * sizeof(Word));
    r->n = static_cast<std::uint16_t>(moveKids);
    b->n = static_cast<std::uint16_t>(keep);
    std::vector<Word> up(keys + (keep - 1) * width_, keys + keep * width_);
    addChild(b, r, up.data());
  }

  void dropEmpty(Leaf* l) {
    if (l->prev) l->prev->next = l->next; else first_ = l->next;
    if (l->next) l->next->prev = l->prev; else last_ = l->prev;
    Node* gone = l;
    while (!path_.empty()) {
      auto [b, k] = path_.back();
      path_.pop_back();
      freeNode(gone);
      removeChild(b, k);
      if (b->n > 0) break;
      gone = b;
      if (path_.empty()) {
        // Everything went: start again from one empty leaf.
        freeNode(b);
        auto* fresh = new Leaf(cap_ + 1, width_);
        root_ = first_ = last_ = fresh;
        return;
      }
    }
    // A root branch with one child gives way to it.
    while (!root_->leaf && root_->n == 1) {
      auto* b = static_cast<Branch*>(root_);
      root_ = b->kids[0];
      freeNode(b);
    }
  }

  void removeChild(Branch* b, std::size_t k) {
    Word* keys = b->keys.get();
    std::size_t seps = b->n - 1u;
    // Child k goes with the separator before it (or, for child 0, the one
    // after it).
    if (seps > 0) {
      std::size_t s = k > 0 ? k - 1 : 0;
      std::memmove(keys + s * width_, keys + (s + 1) * width_, (seps - s - 1) * width_ * sizeof(Word));
    }
    std::memmove(&b->kids[k], &b->kids[k + 1], (b->n - k - 1) * sizeof(Node*));
    --b->n;
  }

  static void freeNode(Node* n) {
    if (n->leaf) delete static_cast<Leaf*>(n); else delete static_cast<Branch*>(n);
  }
  static void destroy(Node* n) {
    if (!n) return;
    if (!n->leaf) {
      auto* b = static_cast<Branch*>(n);
      for (std::size_t i = 0; i < b->n; ++i) destroy(b->kids[i]);
    }
    freeNode(n);
  }

  std::size_t keyLength_;
  std::size_t keyWords_;
  std::size_t width_;  // words per composite
  std::size_t cap_;
  Node* root_ = nullptr;
  Leaf* first_ = nullptr;
  Leaf* last_ = nullptr;
  std::size_t size_ = 0;
  std::uint64_t version_ = 0;
  std::vector<Step> path_;
};

namespace {
const Word* bytesOf(const std::vector<Word>& s) { return s.data(); }
}  // namespace

// The cursor is the composite of its entry, which stays valid whatever the
// tree does; its position in the tree is cached until the tree changes.
struct IndexImpl::CursorPos {
  KeyTree::Pos pos;
  std::uint64_t version = ~std::uint64_t{0};
};

// Searches by key repeat heavily (a memoised search asks again for the
// cells it has just stored), so the latest hits are remembered, per key, in
// a small direct-mapped table: the entry's composite and reference. New
// entries never change which entry comes first for a key (they come after
// their equals), so only deletes touch the table.
struct IndexImpl::HitCache {
  std::size_t words;       // composite words per line; a line is the composite and the ref
  std::size_t mask = 0;
  std::vector<Word> lines;  // seq word ~0: empty line
  explicit HitCache(std::size_t w) : words(w) {}
  std::size_t stride() const { return words + 1; }
  std::size_t slotOf(const Word* comp) const {
    Word h = 0x9E3779B97F4A7C15ull;
    for (std::size_t i = 0; i + 1 < words; ++i) h = (h ^ comp[i]) * 0xBF58476D1CE4E5B9ull;
    return static_cast<std::size_t>(h >> 40) & mask;
  }
  Word* line(std::size_t slot) { return lines.data() + slot * stride(); }
  void resize(std::size_t lineCount) {
    mask = lineCount - 1;
    lines.assign(lineCount * stride(), 0);
    for (std::size_t i = 0; i < lineCount; ++i) line(i)[words - 1] = ~Word{0};
  }
  void forget(const Word* comp) {
    if (lines.empty()) return;
    Word* l = line(slotOf(comp));
    if (std::equal(l, l + words - 1, comp)) l[words - 1] = ~Word{0};
  }
};

IndexImpl::IndexImpl(StoreData& owner, std::string name, int keyLength, int nodeSize)
    : owner_(&owner),
      name_(std::move(name)),
      keyLength_(keyLength),
      nodeSize_(nodeSize),
      tree_(std::make_unique<KeyTree>(keyLength, nodeSize)),
      cache_(std::make_unique<CursorPos>()) {}

IndexImpl::~IndexImpl() = default;


namespace {
KeyTree::Pos locate(const KeyTree& t, const std::vector<Word>& cursor, std::uint64_t& version, KeyTree::Pos& cached) {
  if (version != t.version()) {
    cached = t.lowerBound(bytesOf(cursor));
    version = t.version();
  }
  return cached;
}
}  // namespace

void IndexImpl::setCursor(const void* posp) {
  const auto& p = *static_cast<const KeyTree::Pos*>(posp);
  cursor_.assign(tree_->keyAt(p), tree_->keyAt(p) + tree_->width());
  cache_->pos = p;
  cache_->version = tree_->version();
}

void IndexImpl::insert(std::string_view key, Ref ref) {
  owner_->mutating();
  tree_->composite(scratch_, cut(key), seq_++);
  tree_->insert(bytesOf(scratch_), ref);
}

bool IndexImpl::erase(std::string_view key, Ref ref) {
  tree_->composite(scratch_, cut(key), 0);
  for (auto p = tree_->lowerBound(bytesOf(scratch_)); p && tree_->sameKey(tree_->keyAt(p), bytesOf(scratch_));
       p = tree_->after(p)) {
    if (tree_->refAt(p) != ref) continue;
    owner_->mutating();
    std::vector<Word> victim(tree_->keyAt(p), tree_->keyAt(p) + tree_->width());
    bool underCursor = !cursor_.empty() && cursor_ == victim;
    std::vector<Word> following;
    if (underCursor) {
      auto n = tree_->after(p);
      if (n) following.assign(tree_->keyAt(n), tree_->keyAt(n) + tree_->width());
    }
    if (hits_) hits_->forget(victim.data());
    tree_->erase(bytesOf(victim));
    if (underCursor) {
      cursor_ = std::move(following);
      cache_->version = ~std::uint64_t{0};
    }
    return true;
  }
  return false;
}

std::optional<Ref> IndexImpl::search(std::string_view key) {
  tree_->composite(scratch_, cut(key), 0);
  const Word* comp = bytesOf(scratch_);
  std::size_t w = tree_->width();
  if (!hits_) hits_ = std::make_unique<HitCache>(w);
  HitCache& hc = *hits_;
  if (!hc.lines.empty()) {
    Word* l = hc.line(hc.slotOf(comp));
    if (l[w - 1] != ~Word{0} && std::equal(l, l + w - 1, comp)) {
      cursor_.assign(l, l + w);
      cache_->version = ~std::uint64_t{0};
      return Ref{l[w]};
    }
  }
  auto p = tree_->lowerBound(comp);
  if (!p || !tree_->sameKey(tree_->keyAt(p), comp)) return std::nullopt;
  setCursor(&p);
  // The table grows with the index, up to 16384 lines.
  std::size_t want = 64;
  while (want < tree_->size() && want < 16384) want *= 2;
  if (hc.lines.size() < want * hc.stride()) hc.resize(want);
  Word* l = hc.line(hc.slotOf(comp));
  std::copy(tree_->keyAt(p), tree_->keyAt(p) + w, l);
  l[w] = tree_->refAt(p).id;
  return tree_->refAt(p);
}

bool IndexImpl::search(std::string_view key, Ref ref) {
  tree_->composite(scratch_, cut(key), 0);
  for (auto p = tree_->lowerBound(bytesOf(scratch_)); p && tree_->sameKey(tree_->keyAt(p), bytesOf(scratch_));
       p = tree_->after(p)) {
    if (tree_->refAt(p) == ref) {
      setCursor(&p);
      return true;
    }
  }
  return false;
}

std::optional<Ref> IndexImpl::first() {
  auto p = tree_->front();
  if (!p) return std::nullopt;
  setCursor(&p);
  return tree_->refAt(p);
}

std::optional<Ref> IndexImpl::last() {
  auto p = tree_->back();
  if (!p) return std::nullopt;
  setCursor(&p);
  return tree_->refAt(p);
}

std::optional<Ref> IndexImpl::next() {
  if (cursor_.empty()) return std::nullopt;
  auto p = tree_->after(locate(*tree_, cursor_, cache_->version, cache_->pos));
  if (!p) return std::nullopt;
  setCursor(&p);
  return tree_->refAt(p);
}

std::optional<Ref> IndexImpl::previous() {
  if (cursor_.empty()) return std::nullopt;
  auto p = tree_->before(locate(*tree_, cursor_, cache_->version, cache_->pos));
  if (!p) return std::nullopt;
  setCursor(&p);
  return tree_->refAt(p);
}

std::optional<std::pair<std::string, Ref>> IndexImpl::current() const {
  if (cursor_.empty()) return std::nullopt;
  auto p = locate(*tree_, cursor_, cache_->version, cache_->pos);
  if (!p) return std::nullopt;
  char buf[KeyTree::kMaxKeyWords * 8];
  return std::pair<std::string, Ref>(std::string(tree_->keyOf(tree_->keyAt(p), buf)), tree_->refAt(p));
}

std::size_t IndexImpl::size() const { return tree_->size(); }

void IndexImpl::forEach(const std::function<void(std::string_view, Ref)>& f) const {
  char buf[KeyTree::kMaxKeyWords * 8];
  tree_->forEach([&](const Word* c, Ref r) { f(tree_->keyOf(c, buf), r); });
}

void IndexImpl::appendInOrder(std::string_view key, Ref ref) {
  tree_->composite(scratch_, cut(key), seq_++);
  tree_->insert(bytesOf(scratch_), ref);
}

void IndexImpl::forgetCursor() {
  cursor_.clear();
  cache_->version = ~std::uint64_t{0};
}

void IndexImpl::compact() {
  std::vector<std::pair<std::vector<Word>, Ref>> all;
  all.reserve(tree_->size());
  tree_->forEach([&](const Word* c, Ref r) { all.emplace_back(std::vector<Word>(c, c + tree_->width()), r); });
  tree_->clear();
  // Composites are kept as they are, cursor included: inserted in order they
  // fill every node.
  for (const auto& [c, r] : all) tree_->insert(bytesOf(c), r);
  cache_->version = ~std::uint64_t{0};
}

}  // namespace brivel::store::detail
