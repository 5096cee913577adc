/*
 * Decodes character entities in one left-to-right scan that copies plain text through. Each entity
 * found is looked up in the table first, then tried as a decimal reference, and otherwise kept as
 * written. Table keys include "&" and ";", so the slice cut by the scan serves directly as the
 * lookup key.
 */
#include "foundation/entitytable.h"

#include "foundation/unicode.h"

namespace brivel {

bool EntityTable::addLine(std::string_view line) {
  const std::size_t tab = line.find('\t');
  if (tab == std::string_view::npos || line.find('\t', tab + 1) != std::string_view::npos)
    return false;
  // An empty piece after the TAB is accepted, and that entity then decodes to nothing.
  texts_.try_emplace(std::string(line.substr(0, tab)), line.substr(tab + 1));
  return true;
}

const std::string* EntityTable::find(std::string_view entity) const {
  auto it = texts_.find(entity);
  return it == texts_.end() ? nullptr : &it->second;
}

namespace {

// Appends the decoded entity to out.
void appendEntity(std::string& out, const EntityTable* table, std::string_view entity) {
  if (table) {
    if (const std::string* text = table->find(entity)) {
      out += *text;
      return;
    }
  }
  // "&#" digits ";"
  if (entity.size() > 3 && entity[1] == '#') {
    // "&#233;" has size 6, so this takes three characters from index 2: "233".
    const std::string_view digits = entity.substr(2, entity.size() - 3);
    char32_t code = 0;
    bool valid = true;
    for (char c : digits) {
      if (c < '0' || c > '9') {
        valid = false;
        break;
      }
      code = code * 10 + static_cast<char32_t>(c - '0');
      // Testing after each digit keeps the next multiplication within 32 bits, however long the
      // reference is.
      if (code > kMaxCodePoint) {
        valid = false;
        break;
      }
    }
    if (valid && !(code >= 0xD800 && code <= 0xDFFF)) {
      appendUTF8(out, code);
      return;
    }
  }
  out += entity;
}

}  // namespace

std::string entity2utf8(const EntityTable* table, std::string_view entity) {
  std::string out;
  appendEntity(out, table, entity);
  return out;
}

std::string entities2utf8(const EntityTable* table, std::string_view text) {
  std::size_t amp = text.find('&');
  if (amp == std::string_view::npos) return std::string(text);
  std::string out;
  out.reserve(text.size());
  std::size_t done = 0;  // text[0, done) is in out
  while (amp != std::string_view::npos) {
    const std::size_t semi = text.find(';', amp + 1);
    if (semi == std::string_view::npos) break;
    // The entity starts at the last "&" before the semicolon.
    const std::size_t start = text.rfind('&', semi);
    // In "a & b &lt;" start is 6, so the lone "&" at 2 is copied with the plain text.
    out.append(text, done, start - done);
    appendEntity(out, table, text.substr(start, semi + 1 - start));
    done = semi + 1;
    amp = text.find('&', done);
  }
  out.append(text, done);
  return out;
}

}  // namespace brivel
