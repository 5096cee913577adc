#include "foundation/token.h"

#include <array>
#include <cassert>
#include <cstring>
#include <ostream>

namespace brivel {

namespace {

// Strings stored as one byte: the common attribute names and the usual
// spacing. Header h of a string: odd -> kCommon[h >> 1]; even -> h >> 1
// literal bytes follow. Header h of an item: odd -> the pair
// [kCommon[h >> 1], value], the value's string following; even -> h >> 1
// strings follow. The form is canonical: a pair whose attribute is common is
// always written the short way.
constexpr std::array<std::string_view, 11> kCommon = {
    " ", "orth", "esp", "id", "tag", "base", "ctag", "msd", "idNode", "pivot", "aaa"};

void putVarint(std::string& out, std::size_t v) {
  while (v >= 0x80) {
    out += static_cast<char>((v & 0x7F) | 0x80);
    v >>= 7;
  }
  out += static_cast<char>(v);
}

// Needs p on the first byte of a complete varint; it stops after the first byte whose high bit is
// clear and leaves p behind it.
std::size_t getVarint(const char*& p) {
  std::size_t v = 0;
  int shift = 0;
  for (;;) {
    auto b = static_cast<unsigned char>(*p++);
    v |= static_cast<std::size_t>(b & 0x7F) << shift;
    if (!(b & 0x80)) return v;
    shift += 7;
  }
}

// Every token string is looked up here: by length first, then by value.
constexpr int commonIndex(std::string_view s) {
  // The results are positions in kCommon, and -1 means the string is stored literally. Reordering
  // the table means changing these numbers as well.
  switch (s.size()) {
    case 1: return s[0] == ' ' ? 0 : -1;
    case 2: return s == "id" ? 3 : -1;
    case 3:
      if (s == "esp") return 2;
      if (s == "tag") return 4;
      if (s == "msd") return 7;
      return s == "aaa" ? 10 : -1;
    case 4:
      if (s == "orth") return 1;
      if (s == "base") return 5;
      return s == "ctag" ? 6 : -1;
    case 5: return s == "pivot" ? 9 : -1;
    case 6: return s == "idNode" ? 8 : -1;
    default: return -1;
  }
}

// Run at compile time: a string added to kCommon but not to the switch above stops the build
// instead of being stored the long way.
constexpr bool commonIndexFindsEveryCommonString() {
  for (std::size_t i = 0; i < kCommon.size(); ++i)
    if (commonIndex(kCommon[i]) != static_cast<int>(i)) return false;
  return true;
}
static_assert(commonIndexFindsEveryCommonString());

// The writers below put their bytes at p, in room sized beforehand, and
// give the place after them: a token is made for every word read, and
// appending byte by byte would cost more than the bytes.
char* writeVarint(char* p, std::size_t v) {
  while (v >= 0x80) {
    *p++ = static_cast<char>((v & 0x7F) | 0x80);
    v >>= 7;
  }
  *p++ = static_cast<char>(v);
  return p;
}

char* writeString(char* p, std::string_view s) {
  const int c = commonIndex(s);
  if (c >= 0) return writeVarint(p, 2 * static_cast<std::size_t>(c) + 1);
  p = writeVarint(p, 2 * s.size());
  if (!s.empty()) std::memcpy(p, s.data(), s.size());
  return p + s.size();
}

// A single blank has index 0 and becomes the byte 01; "Le" becomes 04 and its two letters; an
// empty string is the byte 00.
void putString(std::string& out, std::string_view s) {
  int c = commonIndex(s);
  if (c >= 0) {
    putVarint(out, 2 * static_cast<std::size_t>(c) + 1);
    return;
  }
  putVarint(out, 2 * s.size());
  out.append(s);
}

// A literal is returned as a view into the buffer, a common string as a view of static text.
std::string_view getString(const char*& p) {
  std::size_t h = getVarint(p);
  if (h & 1) return kCommon[h >> 1];
  std::size_t n = h >> 1;
  std::string_view s(p, n);
  p += n;
  return s;
}

void skipString(const char*& p) {
  std::size_t h = getVarint(p);
  // A common string has no bytes after its header.
  if (!(h & 1)) p += h >> 1;
}

// Must agree with putVarint: 127 takes one byte, 128 takes two.
std::size_t varintSize(std::size_t v) {
  std::size_t n = 1;
  for (; v >= 0x80; v >>= 7) ++n;
  return n;
}

std::size_t stringSize(std::string_view s) {
  // The highest common header is 2 * 10 + 1 = 21, so one byte is enough. A literal's header grows
  // to two bytes at 64 characters, since the length is doubled.
  return commonIndex(s) >= 0 ? 1 : varintSize(2 * s.size()) + s.size();
}

// The bytes putPair writes.
std::size_t pairSize(std::string_view a, std::string_view v) {
  // ["orth", "Le"] takes 1 + (1 + 2) = 4 bytes. An attribute that is not common costs one more
  // byte for the item header.
  return (commonIndex(a) >= 0 ? 1 : 1 + stringSize(a)) + stringSize(v);
}

char* writePair(char* p, std::string_view a, std::string_view v) {
  const int c = commonIndex(a);
  if (c >= 0) {
    p = writeVarint(p, 2 * static_cast<std::size_t>(c) + 1);
  } else {
    p = writeVarint(p, 4);
    p = writeString(p, a);
  }
  return writeString(p, v);
}

void putPair(std::string& out, std::string_view a, std::string_view v) {
  const std::size_t n = out.size();
  out.resize(n + pairSize(a, v));
  writePair(out.data() + n, a, v);
}

void putItem(std::string& out, std::span<const std::string_view> strings) {
  // Items of two strings must take this path, which picks the short form where it applies.
  // Otherwise equal tokens could have different bytes, and operator== compares the bytes.
  if (strings.size() == 2) return putPair(out, strings[0], strings[1]);
  putVarint(out, 2 * strings.size());
  for (std::string_view s : strings) putString(out, s);
}

// Reads an item header: its arity, and the implicit attribute of a short pair.
std::size_t getItemHeader(const char*& p, std::string_view& implicitAttr) {
  // A short pair reports arity 2 although only its value is stored. No entry of kCommon is empty,
  // so callers recognise the long form by an empty implicitAttr.
  std::size_t h = getVarint(p);
  if (h & 1) {
    implicitAttr = kCommon[h >> 1];
    return 2;
  }
  implicitAttr = {};
  return h >> 1;
}

// Folds ASCII letters only; bytes of accented letters must match exactly.
unsigned char fold(unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + 32 : c; }

bool equalsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (fold(static_cast<unsigned char>(a[i])) != fold(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

}  // namespace

std::string_view Token::Item::operator[](std::size_t i) const {
  assert(i < arity_);
  const char* p = p_;
  std::string_view implicitAttr;
  getItemHeader(p, implicitAttr);
  if (!implicitAttr.empty()) {
    if (i == 0) return implicitAttr;
    // The attribute of a short pair is not in the buffer, so string 1 is the first one stored.
    --i;
  }
  for (std::size_t k = 0; k < i; ++k) skipString(p);
  return getString(p);
}

std::vector<std::string> Token::Item::strings() const {
  std::vector<std::string> out;
  out.reserve(arity_);
  for (std::size_t k = 0; k < arity_; ++k) out.emplace_back((*this)[k]);
  return out;
}

std::pair<std::string_view, std::string_view> Token::Item::pair() const {
  assert(arity_ == 2);
  const char* p = p_;
  std::string_view a;
  getItemHeader(p, a);
  // In the long form the attribute is read here, which leaves p on the value in both cases.
  if (a.empty()) a = getString(p);
  return {a, getString(p)};
}

Token::Item Token::iterator::operator*() const {
  // Works on a copy, since dereferencing must not move the iterator; the Item keeps the address of
  // its header.
  const char* p = p_;
  std::string_view implicitAttr;
  std::size_t a = getItemHeader(p, implicitAttr);
  return Item(p_, a);
}

Token::iterator& Token::iterator::operator++() {
  std::string_view implicitAttr;
  std::size_t a = getItemHeader(p_, implicitAttr);
  // One string fewer to pass: the attribute of a short pair lies in the header.
  if (!implicitAttr.empty()) --a;
  for (std::size_t k = 0; k < a; ++k) skipString(p_);
  return *this;
}

Token::Token(std::initializer_list<std::pair<std::string_view, std::string_view>> pairs) {
  // Sized once: a word token with its id is often past the small-string
  // buffer, and would otherwise grow twice.
  std::size_t taille = 0;
  for (const auto& [a, v] : pairs) taille += pairSize(a, v);
  buf_.resize(taille);
  char* p = buf_.data();
  for (const auto& [a, v] : pairs) p = writePair(p, a, v);
}

void Token::append(std::string_view attr, std::string_view value) { putPair(buf_, attr, value); }

void Token::appendItem(std::span<const std::string_view> strings) { putItem(buf_, strings); }

std::size_t Token::size() const {
  std::size_t n = 0;
  for (auto it = begin(); it != end(); ++it) ++n;
  return n;
}

namespace {

// The bytes of a token's record when every count and length in it is below
// 128 (each then takes one byte): a list header, then per item a list header
// and per string a header and its bytes. Nothing when one is not.
std::optional<std::size_t> tailleTermeCourt(std::string_view buf) {
  std::size_t taille = 2, n = 0;
  for (const char *p = buf.data(), *fin = p + buf.size(); p != fin; ++n) {
    std::string_view implicitAttr;
    std::size_t a = getItemHeader(p, implicitAttr);
    if (a >= 0x80) return std::nullopt;
    taille += 2;
    if (!implicitAttr.empty()) {
      taille += 2 + implicitAttr.size();
      --a;
    }
    for (std::size_t k = 0; k < a; ++k) {
      const std::size_t l = getString(p).size();
      if (l >= 0x80) return std::nullopt;
      taille += 2 + l;
    }
  }
  if (n >= 0x80) return std::nullopt;
  return taille;
}

char* ecrireChaineTerme(char* q, std::string_view s) {
  *q++ = static_cast<char>(store::term::tag_str);
  *q++ = static_cast<char>(s.size());
  if (!s.empty()) std::memcpy(q, s.data(), s.size());
  return q + s.size();
}

}  // namespace

void Token::writeTerm(store::TermWriter& w) const {
  std::string& out = w.bytes();
  const std::size_t debut = out.size();
  // A word token's record is sized in a first walk and written in place.
  if (const std::optional<std::size_t> taille = tailleTermeCourt(buf_)) {
    out.resize(debut + *taille);
    char* q = out.data() + debut;
    *q++ = static_cast<char>(store::term::tag_list);
    char* compte = q++;
    std::size_t n = 0;
    for (const char *p = buf_.data(), *fin = p + buf_.size(); p != fin; ++n) {
      std::string_view implicitAttr;
      std::size_t a = getItemHeader(p, implicitAttr);
      *q++ = static_cast<char>(store::term::tag_list);
      *q++ = static_cast<char>(a);
      if (!implicitAttr.empty()) {
        q = ecrireChaineTerme(q, implicitAttr);
        --a;
      }
      for (std::size_t k = 0; k < a; ++k) q = ecrireChaineTerme(q, getString(p));
    }
    *compte = static_cast<char>(n);
    assert(q == out.data() + out.size());
    return;
  }
  // The list's header, of one byte of count below 128 items.
  out += static_cast<char>(store::term::tag_list);
  out += '\0';
  std::size_t n = 0;
  for (const char *p = buf_.data(), *fin = p + buf_.size(); p != fin; ++n) {
    std::string_view implicitAttr;
    std::size_t a = getItemHeader(p, implicitAttr);
    w.beginList(static_cast<std::uint32_t>(a));
    if (!implicitAttr.empty()) {
      w.str(implicitAttr);
      --a;
    }
    for (std::size_t k = 0; k < a; ++k) w.str(getString(p));
  }
  if (n < 0x80) {
    out[debut + 1] = static_cast<char>(n);
    return;
  }
  store::TermWriter entete;
  entete.beginList(static_cast<std::uint32_t>(n));
  out.replace(debut, 2, entete.bytes());
}

std::vector<std::vector<std::string>> Token::items() const {
  std::vector<std::vector<std::string>> out;
  for (Item it : *this) out.push_back(it.strings());
  return out;
}

Token Token::fromItems(const std::vector<std::vector<std::string>>& items) {
  Token t;
  // Reused for each item. The views point into the caller's strings only until appendItem has
  // copied them.
  std::vector<std::string_view> views;
  for (const auto& item : items) {
    views.assign(item.begin(), item.end());
    t.appendItem(views);
  }
  return t;
}

std::string toText(const Token& t) {
  std::string out = "[";
  bool firstItem = true;
  for (Token::Item it : t) {
    if (!firstItem) out += ',';
    firstItem = false;
    out += '[';
    for (std::size_t i = 0; i < it.arity(); ++i) {
      if (i) out += ',';
      out += '"';
      out += it[i];
      out += '"';
    }
    out += ']';
  }
  out += ']';
  return out;
}

void PrintTo(const Token& t, std::ostream* os) { *os << toText(t); }

std::string_view tag_valeur(const Token& t, std::string_view tag) {
  // A common attribute is told by its number: the common strings differ
  // otherwise than by case, so no other one equals it ignoring case.
  const int commun = commonIndex(tag);
  for (const char *p = t.buf_.data(), *fin = p + t.buf_.size(); p != fin;) {
    const std::size_t h = getVarint(p);
    if (h & 1) {
      const std::size_t c = h >> 1;
      if (commun >= 0 ? c == static_cast<std::size_t>(commun) : equalsIgnoreCase(kCommon[c], tag))
        return getString(p);
      skipString(p);
      continue;
    }
    const std::size_t arite = h >> 1;
    if (arite == 2) {
      const std::string_view a = getString(p);
      const std::string_view v = getString(p);
      if (equalsIgnoreCase(a, tag)) return v;
      continue;
    }
    for (std::size_t k = 0; k < arite; ++k) skipString(p);
  }
  if (tag == "esp") return kCommon[0];
  return {};
}

std::string_view tag_valeur2(const Token& t, std::string_view tag1, std::string_view tag2) {
  std::string_view v = tag_valeur(t, tag1);
  // A missing tag1 and an empty one are treated alike. An absent "esp" already yields a blank, so
  // tag2 is then not consulted.
  if (!v.empty()) return v;
  return tag_valeur(t, tag2);
}

std::optional<Token> majTag_valeur(const Token& t, std::string_view tag, std::string_view value) {
  const char* base = t.buf_.data();
  for (auto it = t.begin(); it != t.end(); ++it) {
    Token::Item item = *it;
    // Stops only on items before the match; one that is not a pair further on is copied with the
    // remaining bytes.
    if (!item.isPair()) return std::nullopt;
    if (item.attr() != tag) continue;
    // Rebuild: the bytes before this item, the new pair, the bytes after it.
    auto next = it;
    ++next;
    // The headers of this item and the next delimit the bytes to replace; the other items are
    // copied without being decoded.
    const char* start = it.p_;
    const char* stop = next.p_;
    Token out;
    out.buf_.reserve(t.buf_.size() + value.size());
    out.buf_.append(base, start);
    putPair(out.buf_, item.attr(), value);
    out.buf_.append(stop, base + t.buf_.size());
    return out;
  }
  Token out = t;
  out.append(tag, value);
  return out;
}

namespace {
// Elements of spaceChars longer than one byte never match here.
bool isSpaceChar(char c, const listechaine& spaceChars) {
  for (const auto& s : spaceChars)
    if (s.size() == 1 && s[0] == c) return true;
  return false;
}
}  // namespace

EspRest lireEsp(std::string_view text, const listechaine& spaceChars) {
  constexpr std::string_view nbsp = "&nbsp;";
  std::size_t i = 0;
  while (i < text.size()) {
    // Tried before the single bytes, so a whole entity is taken at once. With a blank in
    // spaceChars, "&nbsp; Le" moves i to 6, then 7, and leaves "Le".
    if (text.size() - i >= nbsp.size() && text.compare(i, nbsp.size(), nbsp) == 0) {
      i += nbsp.size();
    } else if (isSpaceChar(text[i], spaceChars)) {
      ++i;
    } else {
      break;
    }
  }
  return {text.substr(0, i), text.substr(i)};
}

std::optional<std::string_view> lireEsp(std::string_view text, const listechaine& spaceChars,
                                        std::string_view rest) {
  EspRest r = lireEsp(text, spaceChars);
  // Compares the text, not the position, so rest may be a string held elsewhere.
  if (r.rest != rest) return std::nullopt;
  return r.esp;
}

}  // namespace brivel
