// The self-describing record encoding: writer, reader, checker and printer.

#include <bit>
#include <charconv>
#include <iterator>
#include <cstring>

#include "foundation/store.h"
#include "foundation/tools.h"

namespace brivel::store {

// Turns values into tagged bytes and back: a tag byte, then a fixed-width number, or a varint
// length or count followed by its contents. TermWriter appends to its buffer, and TermReader walks
// a view with one position plus a small state for packed arrays, whose elements carry no tags of
// their own. The reader expects the caller to ask for the types in the order they were written and
// throws StoreError otherwise. Checking and printing need no such knowledge: they follow the tags
// through Scan, recursing into nested values and refusing bytes left over at the end.
static_assert(std::endian::native == std::endian::little,
              "the record encoding copies little-endian numbers as they are");

namespace {

// Terms nest (lists of lists of pairs); beyond this depth a term is taken as
// garbage rather than followed, so damaged bytes cannot exhaust the stack.
constexpr int kMaxDepth = 64;

// Seven bits a byte, lowest first, with the high bit set on every byte but the last: 300 becomes
// AC 02, and anything below 128 takes one byte.
void putVarint(std::string& out, std::uint32_t v) {
  while (v >= 0x80) {
    out.push_back(static_cast<char>((v & 0x7F) | 0x80));
    v >>= 7;
  }
  out.push_back(static_cast<char>(v));
}

// Copies the number's memory as it stands, so the bytes on disk are little-endian only because of
// the assertion on the byte order above.
template <class T>
void putFixed(std::string& out, T v) {
  char buf[sizeof(T)];
  std::memcpy(buf, &v, sizeof(T));
  out.append(buf, sizeof(T));
}

// Zero means the tag is not a fixed-width scalar. Callers rely on this as a test: it tells scalars
// from nested values, and rejects strings, lists and compounds as element types of an array.
std::size_t widthOf(std::uint8_t tag) {
  switch (tag) {
    case term::tag_u8: return 1;
    case term::tag_u16: return 2;
    case term::tag_u32:
    case term::tag_i32: return 4;
    case term::tag_real:
    case term::tag_ref: return 8;
    default: return 0;
  }
}

// Names for error messages. A list and a packed array share one name because beginList accepts
// either.
const char* tagName(std::uint8_t tag) {
  switch (tag) {
    case term::tag_u8: return "u8";
    case term::tag_u16: return "u16";
    case term::tag_u32: return "u32";
    case term::tag_i32: return "i32";
    case term::tag_real: return "real";
    case term::tag_str: return "string";
    case term::tag_ref: return "reference";
    case term::tag_list:
    case term::tag_array: return "list";
    case term::tag_compound: return "compound";
    default: return "unknown";
  }
}

// A bounds-checked cursor over encoded bytes, shared by the checker and the
// printer.
struct Scan {
  // The position never passes the end of the input, since each advance is preceded by need; the
  // subtraction there therefore cannot wrap.
  std::string_view in;
  std::size_t pos = 0;

  // Compares with what remains instead of adding n to the position, so a huge damaged length
  // cannot overflow the test.
  void need(std::size_t n) const {
    if (n > in.size() - pos) throw StoreError("malformed record: truncated term");
  }
  std::uint8_t byte() {
    need(1);
    return static_cast<std::uint8_t>(in[pos++]);
  }
  // The reverse of putVarint: AC 02 gives 0x2C + (2 << 7) = 300. At most five bytes are read.
  std::uint32_t varint() {
    std::uint32_t v = 0;
    for (int shift = 0; shift < 35; shift += 7) {
      std::uint8_t b = byte();
      // The fifth byte has room for only the top four bits of a 32-bit number. A higher bit, or a
      // sign that more bytes follow, ends in the error below.
      if (shift == 28 && (b & 0xF0) != 0) break;
      v |= static_cast<std::uint32_t>(b & 0x7F) << shift;
      if ((b & 0x80) == 0) return v;
    }
    throw StoreError("malformed record: bad length");
  }
  // Goes through memcpy because a number may start at any byte, whatever its type's alignment.
  template <class T>
  T fixed() {
    need(sizeof(T));
    T v;
    std::memcpy(&v, in.data() + pos, sizeof(T));
    pos += sizeof(T);
    return v;
  }
  // The result is a view into the input, not a copy.
  std::string_view take(std::size_t n) {
    need(n);
    std::string_view s = in.substr(pos, n);
    pos += n;
    return s;
  }
};

// Passes over one value, of any type, and throws at the first byte that does not fit. The
// outermost value has depth 0 and each list or compound adds one, so values are accepted down to
// depth kMaxDepth.
void checkValue(Scan& s, int depth) {
  if (depth > kMaxDepth) throw StoreError("malformed record: nested too deeply");
  std::uint8_t tag = s.byte();
  switch (tag) {
    case term::tag_u8:
    case term::tag_u16:
    case term::tag_u32:
    case term::tag_i32:
    case term::tag_real:
    case term::tag_ref: s.need(widthOf(tag)); s.pos += widthOf(tag); return;
    case term::tag_str: s.take(s.varint()); return;
    case term::tag_list: {
      std::uint32_t n = s.varint();
      // Every element takes at least one byte: a count beyond the remaining
      // bytes is damage, found before looping over it.
      s.need(n);
      for (std::uint32_t i = 0; i < n; ++i) checkValue(s, depth + 1);
      return;
    }
    case term::tag_compound: {
      // The name comes first, then the number of arguments, then the arguments themselves as full
      // values.
      s.take(s.varint());
      std::uint32_t n = s.varint();
      s.need(n);
      for (std::uint32_t i = 0; i < n; ++i) checkValue(s, depth + 1);
      return;
    }
    case term::tag_array: {
      std::uint8_t et = s.byte();
      std::size_t w = widthOf(et);
      if (w == 0) throw StoreError("malformed record: bad array element type");
      std::uint32_t n = s.varint();
      // The whole block is checked at once, as packed elements have a known width and nothing
      // inside them to inspect: 3 elements of type u16 need 6 bytes.
      s.need(static_cast<std::size_t>(n) * w);
      s.pos += static_cast<std::size_t>(n) * w;
      return;
    }
    default: throw StoreError("malformed record: unknown value type");
  }
}

// Control bytes without a short escape are written in hexadecimal, so 0x1B becomes \x1b. Bytes
// from 0x80 up pass unchanged, which keeps UTF-8 text readable; the loop variable must be
// unsigned, or they would compare as below 0x20.
void appendQuoted(std::string& out, std::string_view v) {
  out.push_back('"');
  for (unsigned char c : octets(v)) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20 || c == 0x7F) {
          static const char* hex = "0123456789abcdef";
          out += "\\x";
          out.push_back(hex[c >> 4]);
          out.push_back(hex[c & 15]);
        } else {
          out.push_back(static_cast<char>(c));
        }
    }
  }
  out.push_back('"');
}

// Without a precision, to_chars gives the shortest text that reads back as the same double, well
// within 64 characters. It writes no terminator, hence the append up to res.ptr.
void appendReal(std::string& out, double v) {
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, res.ptr);
}

// Expects the tag to be consumed already: by printValue for a lone scalar, or taken once from the
// array header for all its elements.
void printScalar(std::string& out, Scan& s, std::uint8_t tag) {
  switch (tag) {
    case term::tag_u8: out += std::to_string(s.fixed<std::uint8_t>()); return;
    case term::tag_u16: out += std::to_string(s.fixed<std::uint16_t>()); return;
    case term::tag_u32: out += std::to_string(s.fixed<std::uint32_t>()); return;
    case term::tag_i32: out += std::to_string(s.fixed<std::int32_t>()); return;
    case term::tag_real: appendReal(out, s.fixed<double>()); return;
    case term::tag_ref: out += '#'; out += std::to_string(s.fixed<std::uint64_t>()); return;
    default: throw StoreError("malformed record: bad array element type");
  }
}

// Follows the same layout and limits as checkValue, but writes text on the way. A compound f
// holding the u8 value 1 and the string a gives f(1, "a"); a reference with id 7 gives #7. Lists
// and packed arrays look alike in the text.
void printValue(std::string& out, Scan& s, int depth) {
  if (depth > kMaxDepth) throw StoreError("malformed record: nested too deeply");
  std::uint8_t tag = s.byte();
  switch (tag) {
    case term::tag_str: appendQuoted(out, s.take(s.varint())); return;
    case term::tag_list: {
      std::uint32_t n = s.varint();
      s.need(n);
      out += '[';
      for (std::uint32_t i = 0; i < n; ++i) {
        if (i) out += ", ";
        printValue(out, s, depth + 1);
      }
      out += ']';
      return;
    }
    case term::tag_compound: {
      out += s.take(s.varint());
      std::uint32_t n = s.varint();
      s.need(n);
      out += '(';
      for (std::uint32_t i = 0; i < n; ++i) {
        if (i) out += ", ";
        printValue(out, s, depth + 1);
      }
      out += ')';
      return;
    }
    case term::tag_array: {
      std::uint8_t et = s.byte();
      std::size_t w = widthOf(et);
      if (w == 0) throw StoreError("malformed record: bad array element type");
      std::uint32_t n = s.varint();
      s.need(static_cast<std::size_t>(n) * w);
      out += '[';
      for (std::uint32_t i = 0; i < n; ++i) {
        if (i) out += ", ";
        printScalar(out, s, et);
      }
      out += ']';
      return;
    }
    default:
      // Scalars end up here, told from unknown tags by their non-zero width.
      if (widthOf(tag) == 0) throw StoreError("malformed record: unknown value type");
      printScalar(out, s, tag);
  }
}

}  // namespace

// --- writer ------------------------------------------------------------------

void TermWriter::u8(std::uint8_t v) {
  out_.push_back(static_cast<char>(term::tag_u8));
  out_.push_back(static_cast<char>(v));
}
void TermWriter::u16(std::uint16_t v) {
  out_.push_back(static_cast<char>(term::tag_u16));
  putFixed(out_, v);
}
void TermWriter::u32(std::uint32_t v) {
  out_.push_back(static_cast<char>(term::tag_u32));
  putFixed(out_, v);
}
void TermWriter::i32(std::int32_t v) {
  out_.push_back(static_cast<char>(term::tag_i32));
  putFixed(out_, v);
}
void TermWriter::real(double v) {
  out_.push_back(static_cast<char>(term::tag_real));
  putFixed(out_, v);
}
void TermWriter::strLong(std::string_view v) {
  // Checked before the cast, which would otherwise cut the length silently and leave the following
  // bytes to be read as new values.
  if (v.size() > UINT32_MAX) throw StoreError("string too long for a record");
  out_.push_back(static_cast<char>(term::tag_str));
  putVarint(out_, static_cast<std::uint32_t>(v.size()));
  out_.append(v);
}
void TermWriter::ref(Ref v) {
  out_.push_back(static_cast<char>(term::tag_ref));
  putFixed(out_, v.id);
}
// Writes the header only. The caller must follow it with exactly count values, since nothing marks
// the end of a list.
void TermWriter::beginListLong(std::uint32_t count) {
  out_.push_back(static_cast<char>(term::tag_list));
  putVarint(out_, count);
}
// As with a list, exactly arity values must follow. The name is stored raw, without a string tag.
void TermWriter::beginCompound(std::string_view name, std::uint32_t arity) {
  if (name.size() > 255) throw StoreError("compound name too long");
  out_.push_back(static_cast<char>(term::tag_compound));
  putVarint(out_, static_cast<std::uint32_t>(name.size()));
  out_.append(name);
  putVarint(out_, arity);
}
// Writes the element type once and then the elements as one block: three u16 values take 1 + 1 + 1
// + 6 = 9 bytes, the same as three tagged ones without their list header. The width must agree
// with widthOf(tag), because readers step through the block by that.
void TermWriter::packed(std::uint8_t tag, const void* data, std::size_t count, std::size_t width) {
  if (count > UINT32_MAX) throw StoreError("list too long for a record");
  out_.push_back(static_cast<char>(term::tag_array));
  out_.push_back(static_cast<char>(tag));
  putVarint(out_, static_cast<std::uint32_t>(count));
  // An empty vector may give a null pointer, so nothing is appended for it.
  if (count) out_.append(static_cast<const char*>(data), count * width);
}
void TermWriter::array(const std::vector<std::uint8_t>& v) { packed(term::tag_u8, v.data(), v.size(), 1); }
void TermWriter::array(const std::vector<std::uint16_t>& v) { packed(term::tag_u16, v.data(), v.size(), 2); }
void TermWriter::array(const std::vector<std::uint32_t>& v) { packed(term::tag_u32, v.data(), v.size(), 4); }
void TermWriter::array(const std::vector<std::int32_t>& v) { packed(term::tag_i32, v.data(), v.size(), 4); }
void TermWriter::array(const std::vector<double>& v) { packed(term::tag_real, v.data(), v.size(), 8); }
void TermWriter::array(const std::vector<Ref>& v) {
  // The vector's memory is appended whole, which matches the eight bytes per element of the
  // encoding only while Ref has this size.
  static_assert(sizeof(Ref) == 8);
  packed(term::tag_ref, v.data(), v.size(), 8);
}

// --- reader ------------------------------------------------------------------

namespace {
// Walks fixed-size values stored at any alignment.
template <class T>
struct Unaligned {
  using iterator_category = std::forward_iterator_tag;
  using value_type = T;
  using difference_type = std::ptrdiff_t;
  using pointer = const T*;
  using reference = T;
  // Points at raw bytes rather than at a T, since the encoding does not align its numbers.
  const char* p;
  // Returns by value: there is no T object in the buffer to refer to. As a forward iterator it
  // still lets vector::assign measure the range before filling it.
  T operator*() const {
    T v;
    std::memcpy(&v, p, sizeof(T));
    return v;
  }
  Unaligned& operator++() {
    p += sizeof(T);
    return *this;
  }
  Unaligned operator++(int) {
    Unaligned old = *this;
    p += sizeof(T);
    return old;
  }
  friend bool operator==(Unaligned a, Unaligned b) { return a.p == b.p; }
  // Counts elements, not bytes; both iterators must walk the same block.
  friend difference_type operator-(Unaligned a, Unaligned b) {
    return (a.p - b.p) / static_cast<difference_type>(sizeof(T));
  }
};
}  // namespace

// The position stays within the input, so the subtraction cannot wrap.
void TermReader::need(std::size_t n) const {
  if (n > in_.size() - pos_) throw StoreError("record read as another type: truncated");
}

// Never returns, and callers count on it: beginList, for one, ends on this call without a return
// value.
void TermReader::mismatch(const char* what) const {
  throw StoreError(std::string("record read as another type: expected ") + what);
}

// Moves past the tag. A caller that wants the reader to stay on a value it refuses has to step
// back itself.
std::uint8_t TermReader::tagByte() {
  need(1);
  return static_cast<std::uint8_t>(in_[pos_++]);
}

std::uint32_t TermReader::varint() {
  // Nearly every length and count is below 128: one byte.
  if (pos_ < in_.size() && (static_cast<std::uint8_t>(in_[pos_]) & 0x80) == 0)
    return static_cast<std::uint8_t>(in_[pos_++]);
  // Longer numbers, and the end of the input, go through Scan. The position is taken over only on
  // success, so a bad length leaves the reader where it was.
  Scan s{in_, pos_};
  std::uint32_t v = s.varint();
  pos_ = s.pos;
  return v;
}

// Reads one scalar in either of two states. Inside a packed array the type is compared with the
// one from the array header and no tag byte is read; elsewhere the value's own tag must match.
// There is no widening: a number written as u8 cannot be read as u32.
template <class T>
T TermReader::fixed(std::uint8_t tag) {
  if (packedLeft_ > 0) {
    if (packedTag_ != tag) mismatch(tagName(tag));
    --packedLeft_;
  } else if (tagByte() != tag) {
    // Back onto the tag, so the position still marks the refused value when the error is thrown.
    --pos_;
    mismatch(tagName(tag));
  }
  need(sizeof(T));
  T v;
  std::memcpy(&v, in_.data() + pos_, sizeof(T));
  pos_ += sizeof(T);
  return v;
}

std::uint8_t TermReader::u8() { return fixed<std::uint8_t>(term::tag_u8); }
std::uint16_t TermReader::u16() { return fixed<std::uint16_t>(term::tag_u16); }
std::uint32_t TermReader::u32() { return fixed<std::uint32_t>(term::tag_u32); }
std::int32_t TermReader::i32() { return fixed<std::int32_t>(term::tag_i32); }
double TermReader::real() { return fixed<double>(term::tag_real); }
Ref TermReader::ref() { return Ref{fixed<std::uint64_t>(term::tag_ref)}; }

std::string TermReader::str() { return std::string(strView()); }

// The view points into the reader's input and is valid only as long as those bytes; str gives a
// copy. Packed elements are always scalars, so inside an array this fails before a data byte could
// be taken for a tag.
std::string_view TermReader::strView() {
  if (packedLeft_ > 0 || tagByte() != term::tag_str) mismatch("string");
  std::uint32_t n = varint();
  need(n);
  std::string_view v = in_.substr(pos_, n);
  pos_ += n;
  return v;
}

// Passes one value whatever its type, or one element when inside a packed array.
void TermReader::skip() {
  if (packedLeft_ > 0) {
    std::size_t w = widthOf(packedTag_);
    need(w);
    pos_ += w;
    --packedLeft_;
    return;
  }
  // Without recursion, on the bytes themselves: the values still to pass at
  // each open level. The tokens of a segment record (a list of lists of
  // lists) are passed over by every reader that wants the fields after them.
  const auto* const debut = reinterpret_cast<const std::uint8_t*>(in_.data());
  const std::uint8_t* p = debut + pos_;
  const std::uint8_t* const fin = debut + in_.size();
  auto tronque = [] { throw StoreError("malformed record: truncated term"); };
  // The same decoding as Scan::varint, on the local pointer.
  auto longueur = [&]() -> std::uint32_t {
    if (p == fin) tronque();
    if ((*p & 0x80) == 0) return *p++;
    std::uint32_t v = 0;
    for (int shift = 0; shift < 35; shift += 7) {
      if (p == fin) tronque();
      const std::uint8_t b = *p++;
      if (shift == 28 && (b & 0xF0) != 0) break;
      v |= static_cast<std::uint32_t>(b & 0x7F) << shift;
      if ((b & 0x80) == 0) return v;
    }
    throw StoreError("malformed record: bad length");
  };
  auto passer = [&](std::size_t n) {
    if (n > static_cast<std::size_t>(fin - p)) tronque();
    p += n;
  };
  // Entry k holds the values left at level k; level 0 is the value being skipped, and the deepest
  // usable level is kMaxDepth.
  std::uint32_t reste[kMaxDepth + 1];
  int niveau = 0;
  reste[0] = 1;
  while (niveau >= 0) {
    // This level is done, so go back to its parent. Leaving level 0 gives -1 and ends the loop.
    if (reste[niveau] == 0) {
      --niveau;
      continue;
    }
    // Counted off before its contents are read, so on return from a nested level the parent's
    // count is already right.
    --reste[niveau];
    if (p == fin) tronque();
    const std::uint8_t tag = *p++;
    // A scalar: its fixed width.
    if (const std::size_t w = widthOf(tag)) {
      passer(w);
      continue;
    }
    std::uint32_t n = 0;
    switch (tag) {
      case term::tag_str:
        passer(longueur());
        continue;
      // After its name a compound has the same shape as a list: a count, then that many values.
      case term::tag_compound:
        passer(longueur());
        [[fallthrough]];
      case term::tag_list:
        n = longueur();
        // Every element takes at least one byte.
        if (n > static_cast<std::size_t>(fin - p)) tronque();
        if (n > 0 && niveau == kMaxDepth) throw StoreError("malformed record: nested too deeply");
        // Strings at the front of a list (a token's pairs are nothing
        // else) are passed here, without opening a level for them.
        while (n > 0 && p != fin && *p == term::tag_str) {
          ++p;
          passer(longueur());
          --n;
        }
        // So are pairs of short strings (a token's items), whole: a list of
        // two elements, each a string of one length byte.
        while (n > 0) {
          const auto avant = static_cast<std::size_t>(fin - p);
          // Six bytes is the smallest such pair: list tag, count 2, and twice a string tag with
          // length 0. Anything of another shape is left to the general loop, which also reports
          // the damage if there is any.
          if (avant < 6 || p[0] != term::tag_list || p[1] != 2 || p[2] != term::tag_str || p[3] >= 0x80) break;
          // From here k is the offset of the second string's tag, and later the size of the pair:
          // with strings of 2 and 3 bytes, 4 + 2 = 6, then 6 + 2 + 3 = 11.
          std::size_t k = 4 + std::size_t{p[3]};
          if (k + 2 > avant || p[k] != term::tag_str || p[k + 1] >= 0x80) break;
          k += 2 + std::size_t{p[k + 1]};
          if (k > avant) tronque();
          p += k;
          --n;
        }
        if (n == 0) continue;
        // Only the elements not passed by the two loops above are left for the new level.
        reste[++niveau] = n;
        continue;
      case term::tag_array: {
        if (p == fin) tronque();
        const std::size_t w = widthOf(*p++);
        if (w == 0) throw StoreError("malformed record: bad array element type");
        n = longueur();
        passer(static_cast<std::size_t>(n) * w);
        continue;
      }
      default: throw StoreError("malformed record: unknown value type");
    }
  }
  // Written only at the end, so an error on the way leaves the reader in front of the value.
  pos_ = static_cast<std::size_t>(p - debut);
}

// Opens a tagged list or a packed array and returns its element count, so a caller can loop with
// u16 and the like without knowing which was stored. The elements must all be read or skipped
// before whatever follows.
std::uint32_t TermReader::beginList() {
  if (packedLeft_ > 0) mismatch("list");
  std::uint8_t tag = tagByte();
  if (tag == term::tag_list) {
    std::uint32_t n = varint();
    need(n);
    return n;
  }
  if (tag == term::tag_array) {
    std::uint8_t et = tagByte();
    std::size_t w = widthOf(et);
    if (w == 0) mismatch("list");
    std::uint32_t n = varint();
    need(static_cast<std::size_t>(n) * w);
    // One tag and one counter are enough, as packed elements cannot nest. With n = 3, three reads
    // bring the counter to 0 and tags are expected again; an empty array leaves that state at
    // once.
    packedTag_ = et;
    packedLeft_ = n;
    return n;
  }
  --pos_;
  mismatch("list");
}

// Shared by both forms of beginCompound. The name is a view into the input, and the position ends
// on the first argument.
std::pair<std::string_view, std::uint32_t> TermReader::compoundHeader() {
  if (packedLeft_ > 0 || tagByte() != term::tag_compound) mismatch("compound");
  std::uint32_t n = varint();
  need(n);
  std::string_view got = in_.substr(pos_, n);
  pos_ += n;
  return {got, varint()};
}

// For a compound of fixed shape: name and arity must both match, and the message shows the two as
// name/arity.
void TermReader::beginCompound(std::string_view name, std::uint32_t arity) {
  const auto [got, a] = compoundHeader();
  if (got != name || a != arity) {
    throw StoreError("record read as another type: expected " + std::string(name) + "/" +
                     std::to_string(arity) + ", found " + std::string(got) + "/" + std::to_string(a));
  }
}

// For a compound whose arity varies: the caller gets it and must read that many values.
std::uint32_t TermReader::beginCompound(std::string_view name) {
  const auto [got, a] = compoundHeader();
  if (got != name)
    throw StoreError("record read as another type: expected " + std::string(name) + ", found " + std::string(got));
  return a;
}

// Replaces the contents of out. A packed array of exactly this element type is copied as a block;
// everything else goes through beginList and is read value by value, which also accepts a tagged
// list.
template <class T>
void TermReader::arrayOf(std::uint8_t tag, std::vector<T>& out) {
  // Two bytes are looked at without consuming them, so the slower way below still starts on the
  // tag.
  if (packedLeft_ == 0 && pos_ + 1 < in_.size() &&
      static_cast<std::uint8_t>(in_[pos_]) == term::tag_array &&
      static_cast<std::uint8_t>(in_[pos_ + 1]) == tag) {
    pos_ += 2;
    std::uint32_t n = varint();
    need(static_cast<std::size_t>(n) * sizeof(T));
    // Filled straight from the bytes (no zeroing first): long occurrence
    // lists are read at every occurrence of their word.
    const char* p = in_.data() + pos_;
    out.assign(Unaligned<T>{p}, Unaligned<T>{p + static_cast<std::size_t>(n) * sizeof(T)});
    pos_ += static_cast<std::size_t>(n) * sizeof(T);
    return;
  }
  // A packed array of another type also comes here: the first call of fixed refuses it, while an
  // empty one simply gives an empty vector.
  std::uint32_t n = beginList();
  out.clear();
  // The count was checked against the remaining bytes by beginList, so a damaged one cannot ask
  // for a huge allocation.
  out.reserve(n);
  for (std::uint32_t i = 0; i < n; ++i) out.push_back(fixed<T>(tag));
}

void TermReader::array(std::vector<std::uint8_t>& out) { arrayOf(term::tag_u8, out); }
void TermReader::array(std::vector<std::uint16_t>& out) { arrayOf(term::tag_u16, out); }
void TermReader::array(std::vector<std::uint32_t>& out) { arrayOf(term::tag_u32, out); }
void TermReader::array(std::vector<std::int32_t>& out) { arrayOf(term::tag_i32, out); }
void TermReader::array(std::vector<double>& out) { arrayOf(term::tag_real, out); }
// Same two ways as arrayOf, but written out because a Ref is read one by one through ref(), which
// wraps the stored number.
void TermReader::array(std::vector<Ref>& out) {
  if (packedLeft_ == 0 && pos_ + 1 < in_.size() &&
      static_cast<std::uint8_t>(in_[pos_]) == term::tag_array &&
      static_cast<std::uint8_t>(in_[pos_ + 1]) == term::tag_ref) {
    pos_ += 2;
    std::uint32_t n = varint();
    need(static_cast<std::size_t>(n) * 8);
    out.resize(n);
    // An empty vector may have a null data pointer, which memcpy must not be given.
    if (n) std::memcpy(static_cast<void*>(out.data()), in_.data() + pos_, static_cast<std::size_t>(n) * 8);
    pos_ += static_cast<std::size_t>(n) * 8;
    return;
  }
  std::uint32_t n = beginList();
  out.clear();
  out.reserve(n);
  for (std::uint32_t i = 0; i < n; ++i) out.push_back(ref());
}

// --- checker and printer -------------------------------------------------------

void checkTerm(std::string_view bytes) {
  Scan s{bytes};
  checkValue(s, 0);
  if (s.pos != bytes.size()) throw StoreError("malformed record: trailing bytes");
}

// Needs no checkTerm beforehand, since printing makes the same checks; on an error the text built
// so far is dropped with the exception.
std::string termToText(std::string_view bytes) {
  Scan s{bytes};
  std::string out;
  printValue(out, s, 0);
  if (s.pos != bytes.size()) throw StoreError("malformed record: trailing bytes");
  return out;
}

}  // namespace brivel::store
