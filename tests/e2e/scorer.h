#pragma once

// Scores a sentence alignment against a gold one, both read from cesAlign
// files: precision, recall and F1 over links (a link is correct when the gold
// holds exactly the same bead, null beads included) and over sentence pairs
// (every pair of ids that a bead puts together, so a 2-1 bead counts two).

#include <algorithm>
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace brivel::test {

struct Bead {
  std::vector<std::string> side1, side2;  // ids in the order the file gives them
};

struct Measure {
  std::size_t found = 0;      // in the alignment scored
  std::size_t reference = 0;  // in the gold
  std::size_t correct = 0;    // found and in the gold
  double precision() const { return found ? double(correct) / double(found) : 0.0; }
  double recall() const { return reference ? double(correct) / double(reference) : 0.0; }
  double f1() const {
    const double p = precision(), r = recall();
    return p + r > 0 ? 2 * p * r / (p + r) : 0.0;
  }
};

struct Scores {
  Measure links, pairs;
  Measure nulls;  // the same as links, over the links with an empty side (1-0, 0-1)
};

namespace detail {

inline bool blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

inline std::string decodeEntities(const std::string& v) {
  static const std::pair<const char*, char> entities[] = {
      {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
  std::string out;
  for (std::size_t i = 0; i < v.size();) {
    bool done = false;
    if (v[i] == '&')
      for (const auto& [name, c] : entities)
        if (v.compare(i, std::char_traits<char>::length(name), name) == 0) {
          out += c;
          i += std::char_traits<char>::length(name);
          done = true;
          break;
        }
    if (!done) out += v[i++];
  }
  return out;
}

inline std::vector<std::string> splitIds(const std::string& s) {
  std::vector<std::string> ids;
  std::size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && blank(s[i])) ++i;
    const std::size_t b = i;
    while (i < s.size() && !blank(s[i])) ++i;
    if (i > b) ids.push_back(s.substr(b, i - b));
  }
  return ids;
}

// The attributes of the tag whose name ends at pos; pos is left after the tag.
inline std::optional<std::map<std::string, std::string>> attributes(const std::string& x, std::size_t& pos,
                                                                    std::string& error) {
  std::map<std::string, std::string> attrs;
  for (;;) {
    while (pos < x.size() && blank(x[pos])) ++pos;
    if (pos >= x.size()) {
      error = "a tag is not closed";
      return std::nullopt;
    }
    if (x[pos] == '>') {
      ++pos;
      return attrs;
    }
    if (x.compare(pos, 2, "/>") == 0) {
      pos += 2;
      return attrs;
    }
    const std::size_t b = pos;
    while (pos < x.size() && !blank(x[pos]) && x[pos] != '=' && x[pos] != '>' && x[pos] != '/') ++pos;
    const std::string name = x.substr(b, pos - b);
    while (pos < x.size() && blank(x[pos])) ++pos;
    if (name.empty() || pos >= x.size() || x[pos] != '=') {
      error = "attribute without a value near byte " + std::to_string(b);
      return std::nullopt;
    }
    ++pos;
    while (pos < x.size() && blank(x[pos])) ++pos;
    if (pos >= x.size() || (x[pos] != '"' && x[pos] != '\'')) {
      error = "unquoted value of " + name;
      return std::nullopt;
    }
    const char quote = x[pos++];
    const std::size_t e = x.find(quote, pos);
    if (e == std::string::npos) {
      error = "value of " + name + " is not closed";
      return std::nullopt;
    }
    attrs[name] = decodeEntities(x.substr(pos, e - pos));
    pos = e + 1;
  }
}

}  // namespace detail

// The beads of a cesAlign text, one per <link> element, in file order; its
// xtargets value is "IDS1;IDS2", blanks around the ids being free. Fails,
// with the reason in error, on a link without xtargets, a value without
// exactly one ';', a link with no id at all, or markup cut short.
[[nodiscard]] inline std::optional<std::vector<Bead>> readCesAlign(const std::string& xml, std::string& error) {
  std::vector<Bead> beads;
  for (std::size_t pos = xml.find("<link"); pos != std::string::npos; pos = xml.find("<link", pos)) {
    pos += 5;
    // <linkList> and <linkGrp> are other elements.
    if (pos < xml.size() && !detail::blank(xml[pos]) && xml[pos] != '/' && xml[pos] != '>') continue;
    const std::size_t at = pos;
    auto attrs = detail::attributes(xml, pos, error);
    if (!attrs) return std::nullopt;
    const auto xt = attrs->find("xtargets");
    if (xt == attrs->end()) {
      error = "link without xtargets near byte " + std::to_string(at);
      return std::nullopt;
    }
    const std::string& v = xt->second;
    const std::size_t semi = v.find(';');
    if (semi == std::string::npos || v.find(';', semi + 1) != std::string::npos) {
      error = "xtargets \"" + v + "\" does not hold exactly one ';'";
      return std::nullopt;
    }
    Bead b{detail::splitIds(v.substr(0, semi)), detail::splitIds(v.substr(semi + 1))};
    if (b.side1.empty() && b.side2.empty()) {
      error = "link with no id near byte " + std::to_string(at);
      return std::nullopt;
    }
    beads.push_back(std::move(b));
  }
  return beads;
}

// Each bead or pair of the gold is matched at most once, so an alignment that
// repeats a bead gains nothing by it.
inline Scores score(const std::vector<Bead>& found, const std::vector<Bead>& gold) {
  auto key = [](const Bead& b) {
    auto s1 = b.side1, s2 = b.side2;
    std::sort(s1.begin(), s1.end());
    std::sort(s2.begin(), s2.end());
    return std::make_pair(s1, s2);
  };
  auto pairs = [](const Bead& b) {
    std::vector<std::pair<std::string, std::string>> ps;
    for (const auto& a : b.side1)
      for (const auto& c : b.side2) ps.emplace_back(a, c);
    return ps;
  };
  Scores s;
  std::map<std::pair<std::vector<std::string>, std::vector<std::string>>, std::size_t> goldBeads;
  std::map<std::pair<std::string, std::string>, std::size_t> goldPairs;
  auto nul = [](const Bead& b) { return b.side1.empty() || b.side2.empty(); };
  for (const Bead& b : gold) {
    ++goldBeads[key(b)];
    ++s.links.reference;
    s.nulls.reference += nul(b);
    for (auto& p : pairs(b)) {
      ++goldPairs[p];
      ++s.pairs.reference;
    }
  }
  for (const Bead& b : found) {
    ++s.links.found;
    s.nulls.found += nul(b);
    if (auto it = goldBeads.find(key(b)); it != goldBeads.end() && it->second > 0) {
      --it->second;
      ++s.links.correct;
      s.nulls.correct += nul(b);
    }
    for (auto& p : pairs(b)) {
      ++s.pairs.found;
      if (auto it = goldPairs.find(p); it != goldPairs.end() && it->second > 0) {
        --it->second;
        ++s.pairs.correct;
      }
    }
  }
  return s;
}

// The ids of one side (1 or 2) of an alignment, bead after bead.
inline std::vector<std::string> sideIds(const std::vector<Bead>& beads, int side) {
  std::vector<std::string> ids;
  for (const Bead& b : beads)
    for (const auto& id : side == 1 ? b.side1 : b.side2) ids.push_back(id);
  return ids;
}

}  // namespace brivel::test
