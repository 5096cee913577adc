#pragma once

// The selector of the two lexicon stores, which are never open together: the
// anchor lexicon that the anchor extraction reads (a form of text 1 leading
// to its translation), and the word-pair lexicon that a word-list import
// writes (a pair leading to its count).

#include <string_view>

namespace brivel {

inline constexpr std::string_view kDbLexique = "dblexique";

}  // namespace brivel
