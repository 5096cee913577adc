#pragma once

// The table of named character entities that markup readers decode, and the
// decoding itself. The table is filled from a text file of lines
// "ENTITY<TAB>TEXT" (the entity as written in markup, "&" and ";" included;
// TEXT in UTF-8). Loading the file and keeping the table for the run sit in
// "foundation/entities.h".

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace brivel {

class EntityTable {
 public:
  // Takes one line of the table file. A line that does not split into
  // exactly two pieces at its TABs is skipped (false). When an entity is
  // listed twice, its first line holds.
  bool addLine(std::string_view line);
  // The text of an entity written "&name;"; nullptr when it is not listed.
  const std::string* find(std::string_view entity) const;
  std::size_t size() const { return texts_.size(); }
  bool empty() const { return texts_.empty(); }

 private:
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  std::unordered_map<std::string, std::string, Hash, std::equal_to<>> texts_;
};

// One entity E, written from "&" to ";" inclusive: its text in the table
// when there is one; else, for a decimal reference "&#N;" with N up to
// 0x10FFFF and not a surrogate, that character (N = 0 gives the empty text);
// else E unchanged (hexadecimal references, unknown names, invalid numbers).
std::string entity2utf8(const EntityTable* table, std::string_view entity);

// Every entity of text replaced by its text; a table of nullptr decodes the
// decimal references only. An entity runs from an "&" to the first ";"
// after it; an "&" with another "&" before that ";" is a plain ampersand.
// Replacement texts are not scanned again ("&amp;lt;" gives "&lt;").
std::string entities2utf8(const EntityTable* table, std::string_view text);

}  // namespace brivel
