#pragma once

// Helpers shared by the transfuge stages of the anchor extraction.

#include <charconv>
#include <cstdint>
#include <cstring>
#include <algorithm>
#include <string_view>
#include <utility>
#include <vector>

#include "foundation/cellal.h"
#include "foundation/etat.h"
#include "foundation/log.h"
#include "foundation/store.h"

namespace brivel::ancrages_detail {

// A progress line put together in a buffer of its own, without a string per
// piece: Ligne() << "Filtrage de : " << p1 << " " << p2. A line longer than
// the buffer is cut (the lines here are a few numbers and words).
class Ligne {
 public:
  Ligne& operator<<(std::string_view s) {
    const std::size_t k = std::min(s.size(), sizeof buf_ - n_);
    std::memcpy(buf_ + n_, s.data(), k);
    n_ += k;
    return *this;
  }
  Ligne& operator<<(std::uint32_t v) {
    const auto r = std::to_chars(buf_ + n_, buf_ + sizeof buf_, v);
    if (r.ec == std::errc()) n_ = static_cast<std::size_t>(r.ptr - buf_);
    return *this;
  }
  operator std::string_view() const { return {buf_, n_}; }

 private:
  char buf_[240];
  std::size_t n_ = 0;
};

// The records of the index in the order of its entries (the cursor is
// left past the last).
inline std::vector<store::Ref> refsIndex(store::Index& index) {
  std::vector<store::Ref> refs;
  refs.reserve(index.size());
  for (auto r = index.first(); r; r = index.next()) refs.push_back(*r);
  return refs;
}

// The records of a walk over an index in the order of its entries, noted
// before the walk so that each can be asked for a few records ahead: they
// lie all over memory, and a walk that waits for each in turn spends most
// of its time waiting. Only a hint: the walk may skip records, come back to
// some or delete them, and a record asked for that the walk never reads
// costs nothing but the asking.
class LectureEnAvance {
 public:
  LectureEnAvance(const store::Store& s, std::vector<store::Ref> refs) : s_(s), refs_(std::move(refs)) {}
  // The walk reads ref: the record kAvance places after it is asked for. A
  // record the walk reads anew (after a search back) moves nothing; every
  // record after the furthest one read is one the walk has not deleted.
  void lu(store::Ref ref) {
    const std::size_t fin = std::min(refs_.size(), p_ + kCherche);
    std::size_t q = p_;
    while (q < fin && refs_[q] != ref) ++q;
    if (q == fin) return;
    p_ = q + 1;
    if (q + kAvance < refs_.size() && s_.contains(refs_[q + kAvance]))
      __builtin_prefetch(s_.encoded(refs_[q + kAvance]).data());
  }

 private:
  static constexpr std::size_t kAvance = 8;   // records asked for ahead
  static constexpr std::size_t kCherche = 32;  // entries looked through for the one read
  const store::Store& s_;
  std::vector<store::Ref> refs_;
  std::size_t p_ = 0;  // after the furthest record read
};

}  // namespace brivel::ancrages_detail
