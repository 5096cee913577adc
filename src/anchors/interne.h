#pragma once

// Helpers shared by the transfuge stages of the anchor extraction.

#include <charconv>
#include <cstdint>
#include <cstring>
#include <algorithm>
#include <string_view>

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

// Reads an anchor record into a, reusing the room its lists already have:
// the passes read every candidate several times, and a record decoded anew
// costs two lists each time.
inline void lireCellal(const store::Store& s, store::Ref ref, cellal& a) {
  store::TermReader r(s.encoded(ref));
  r.beginCompound(store::RecordCodec<cellal>::name, store::RecordCodec<cellal>::arity);
  a.num = r.u32();
  a.prev = r.ref();
  a.next = r.ref();
  r.array(a.segs1);
  r.array(a.segs2);
  a.status.assign(r.strView());
  if (!r.atEnd()) throw store::StoreError("record read as another type");
}

}  // namespace brivel::ancrages_detail
