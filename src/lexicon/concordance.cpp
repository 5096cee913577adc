/*
 * Splits a sentence's tokens around a matched run and formats one concordance line from the left
 * context, match and right context. The contexts are first cut by token count or by width,
 * depending on the mode, then laid out as an HTML cell, a tab-separated kwic line or a plain line
 * with the match between asterisks.
 */
#include <charconv>

#include "foundation/listetoken.h"
#include "foundation/tools.h"
#include "foundation/unicode.h"
#include "lexicon/regex.h"

namespace brivel {

bool listTok_GaucheReconnueDroite(const listetoken& tokens, const listetoken& matched,
                                  listetoken& left, listetoken& right) {
  // Only the first occurrence counts. On false, left and right keep what they held; they must be
  // other lists than tokens, which is still read after left is overwritten.
  if (matched.empty() || matched.size() > tokens.size()) return false;
  for (std::size_t p = 0; p + matched.size() <= tokens.size(); ++p) {
    if (!std::equal(matched.begin(), matched.end(), tokens.begin() + static_cast<std::ptrdiff_t>(p)))
      continue;
    left.assign(tokens.begin(), tokens.begin() + static_cast<std::ptrdiff_t>(p));
    right.assign(tokens.begin() + static_cast<std::ptrdiff_t>(p + matched.size()), tokens.end());
    return true;
  }
  return false;
}

namespace {

// The whole of s as a decimal integer.
std::optional<long long> decimal(std::string_view s) {
  long long v = 0;
  if (s.empty()) return std::nullopt;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // Trailing characters make the whole value invalid, so "12a" gives nothing rather than 12; a
  // number too large for long long fails too.
  if (ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
  return v;
}

std::optional<std::string> texte(const listetoken& l, std::string_view encoding) {
  return encoder("UTF-8", encoding, listeToken_concatForme(l));
}

}  // namespace

std::optional<std::string> ligneConcordance(std::string_view ref, const listetoken& left,
                                            const listetoken& match, const listetoken& right,
                                            std::string_view format, int mode,
                                            std::string_view size, std::string_view cls,
                                            std::string_view encoding) {
  constexpr std::size_t kLargeurMax = 121;
  std::optional<std::string> g, m, d;
  const auto n = decimal(size);
  // In mode 1 an unreadable or negative size is no error: the full contexts are kept.
  if (mode == 1 && n && *n >= 0) {
    // Token counts are 16-bit.
    const auto k = static_cast<std::size_t>(std::min<long long>(*n, 65535));
    const auto kl = std::min(k, left.size());
    const auto kr = std::min(k, right.size());
    g = texte(listetoken(left.end() - static_cast<std::ptrdiff_t>(kl), left.end()), encoding);
    d = texte(listetoken(right.begin(), right.begin() + static_cast<std::ptrdiff_t>(kr)), encoding);
  } else {
    g = texte(left, encoding);
    d = texte(right, encoding);
  }
  m = texte(match, encoding);
  if (!g || !m || !d) return std::nullopt;
  if (mode == 0 && n) {
    // In mode 0 a size of 121 still passes, while 122 or -1 gives no line at all.
    if (*n < 0 || static_cast<unsigned long long>(*n) > kLargeurMax) return std::nullopt;
    const auto w = static_cast<std::size_t>(*n);
    // Right-aligns the left context in w columns. With w = 5, "abc" becomes "  abc" and "abcdefgh"
    // keeps its end, "defgh".
    std::string padded = std::string(w, ' ') + *g;
    *g = padded.substr(padded.size() - w);
    if (d->size() > w) d->resize(w);
  }
  std::string line;
  if (format == "html") {
    // Document text goes into a page: it is escaped so that a "<" or "&" of
    // the text cannot change the page's markup.
    line = "<td><span class=\"num\">" + toHTML(ref) + "&nbsp;&nbsp;</span><span class=\"" +
           toHTML(cls) + "\">" + toHTML(*g) + "&nbsp;&nbsp;<b>" + toHTML(*m) +
           "</b>&nbsp;&nbsp;" + toHTML(*d) + "</span></td>";
  } else if (format == "kwic") {
    // Twelve added spaces ensure that even an empty reference fills its ten columns.
    line = (std::string(ref) + std::string(12, ' ')).substr(0, 10) + "\t" + *g + "  " + *m +
           "  " + *d;
  } else {
    line = std::string(ref) + "\t" + *g + " *" + ltrim(*m) + "* " + *d;
  }
  return line;
}

}  // namespace brivel
