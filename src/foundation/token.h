#pragma once

// Tokens: ordered lists of [attribute, value] string pairs ("orth" the form,
// "esp" the spacing before it, "id", "tag", "base", "ctag", "msd"...). A token
// is made for every word of every document, so it is stored compactly: all
// its strings live in one byte buffer, and the usual attribute names and the
// one-blank spacing take a single byte each. A typical word token
// (orth, esp " ", id) fits in the small-string buffer and costs no heap
// allocation at all; a larger one costs one.
//
// An item is normally a pair, but an item of any number of strings can be
// held (tokens read from outside may be malformed); lookups skip such items.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iosfwd>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "foundation/listtypes.h"
#include "foundation/store.h"

namespace brivel {

class Token {
 public:
  // One item of a token: a list of strings, normally [attribute, value].
  // Views into the token: valid while the token lives unchanged.
  class Item {
   public:
    std::size_t arity() const { return arity_; }
    bool isPair() const { return arity_ == 2; }
    std::string_view operator[](std::size_t i) const;
    std::string_view attr() const { return (*this)[0]; }
    std::string_view value() const { return (*this)[1]; }
    std::vector<std::string> strings() const;
    // attr() and value() of a pair (arity 2) in one walk.
    std::pair<std::string_view, std::string_view> pair() const;

   private:
    friend class Token;
    Item(const char* p, std::size_t arity) : p_(p), arity_(arity) {}
    const char* p_;  // item header
    std::size_t arity_;
  };

  class iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = Item;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = Item;
    iterator() = default;
    Item operator*() const;
    iterator& operator++();
    iterator operator++(int) {
      iterator t = *this;
      ++*this;
      return t;
    }
    friend bool operator==(const iterator& a, const iterator& b) { return a.p_ == b.p_; }

   private:
    friend class Token;
    friend std::optional<Token> majTag_valeur(const Token&, std::string_view, std::string_view);
    explicit iterator(const char* p) : p_(p) {}
    const char* p_ = nullptr;
  };

  Token() = default;
  Token(std::initializer_list<std::pair<std::string_view, std::string_view>> pairs);

  // Appends the pair [attr, value].
  void append(std::string_view attr, std::string_view value);
  // Appends an item of any arity (also one that is not a pair).
  void appendItem(std::span<const std::string_view> strings);
  void appendItem(std::initializer_list<std::string_view> strings) {
    appendItem(std::span<const std::string_view>(strings.begin(), strings.size()));
  }

  iterator begin() const { return iterator(buf_.data()); }
  iterator end() const { return iterator(buf_.data() + buf_.size()); }
  std::size_t size() const;  // number of items
  bool empty() const { return buf_.empty(); }

  // The items as plain string lists (for printing, storing, tests).
  std::vector<std::vector<std::string>> items() const;
  static Token fromItems(const std::vector<std::vector<std::string>>& items);

  // The encoding is canonical, so equal items give equal buffers.
  friend bool operator==(const Token& a, const Token& b) { return a.buf_ == b.buf_; }

  // Bytes of the encoded form (for measuring).
  std::size_t encodedSize() const { return buf_.size(); }

  // Writes the token as a store record: a list of its items, each a list of
  // its strings. One walk of the buffer, the item count set once known:
  // every token of every segment record is written so.
  void writeTerm(store::TermWriter& w) const;

 private:
  friend std::optional<Token> majTag_valeur(const Token&, std::string_view, std::string_view);
  friend std::string_view tag_valeur(const Token& t, std::string_view tag);
  std::string buf_;
};

using listetoken = std::vector<Token>;

// Readable form, e.g. [["orth","Le"],["esp"," "]].
std::string toText(const Token& t);
void PrintTo(const Token& t, std::ostream* os);  // for test messages

// Value of the first pair whose attribute equals tag ignoring ASCII case; when
// none: " " for exactly "esp", "" otherwise. Items that are not pairs are
// skipped. The view is into the token (or static), so the token must outlive it.
std::string_view tag_valeur(const Token& t, std::string_view tag);
std::string_view tag_valeur(const Token&& t, std::string_view tag) = delete;
// tag_valeur of tag1 unless that is empty, else tag_valeur of tag2.
std::string_view tag_valeur2(const Token& t, std::string_view tag1, std::string_view tag2);
std::string_view tag_valeur2(const Token&& t, std::string_view, std::string_view) = delete;

// t with the value of the first pair whose attribute is exactly tag (case
// significant) replaced, or with [tag, value] appended when there is none.
// Fails on an item that is not a pair met before the point of update.
[[nodiscard]] std::optional<Token> majTag_valeur(const Token& t, std::string_view tag,
                                                 std::string_view value);

// The spacing at the front of text: runs of "&nbsp;" and of single bytes that
// are elements of spaceChars, read greedily. Both results are views into text.
struct EspRest {
  std::string_view esp;
  std::string_view rest;
};
EspRest lireEsp(std::string_view text, const listechaine& spaceChars);
// Checking form: the spacing when what follows it is exactly rest.
[[nodiscard]] std::optional<std::string_view> lireEsp(std::string_view text,
                                                      const listechaine& spaceChars,
                                                      std::string_view rest);

namespace store {
// Stored as a list of string lists.
template <>
struct RecordCodec<Token> {
  static constexpr std::string_view name = "token";
  static void write(TermWriter& w, const Token& t) { t.writeTerm(w); }
  // The strings are taken as views of the record's bytes, which the token
  // copies: no string of its own per item.
  static Token read(TermReader& r) {
    Token t;
    std::uint32_t n = r.beginList();
    std::vector<std::string_view> views;
    for (std::uint32_t k = 0; k < n; ++k) {
      std::uint32_t a = r.beginList();
      if (a == 2) {
        const std::string_view attr = r.strView();
        t.append(attr, r.strView());
        continue;
      }
      views.clear();
      for (std::uint32_t i = 0; i < a; ++i) views.push_back(r.strView());
      t.appendItem(views);
    }
    return t;
  }
};
}  // namespace store

}  // namespace brivel
