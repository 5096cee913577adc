#pragma once

// Cognates: whether two word forms, one from each language, are written
// alike (the same number, the same word, or most of their letters shared),
// and the weight of a sentence pair by its cognate pairs. Everything here
// works on the bytes of the UTF-8 text: an accented letter of two bytes
// counts twice, and case matters.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/parametres.h"

namespace brivel {

// The weight of a cognate pair W1 / W2 of byte lengths L1 / L2, from the
// parameter Ponderations; nullopt when the words are not cognates (or a
// parameter the test needs is absent). Lengths are whole byte counts: a
// word of 65,540 bytes is no short word.
[[nodiscard]] std::optional<double> cognatCM(const ParametresAlignement& p, std::string_view w1, std::string_view w2,
                                             std::size_t l1, std::size_t l2);
[[nodiscard]] inline std::optional<double> cognatCM(const ParametresAlignement& p, std::string_view w1,
                                                    std::string_view w2) {
  return cognatCM(p, w1, w2, w1.size(), w2.size());
}

// A word as the pair test sees it, with what the test would otherwise work
// out again for every word of the other side.
struct MotCognat {
  std::string_view mot;  // the word itself: it must outlive the preparation
  std::size_t longueur = 0;
  bool chiffre = false;
  std::string octetsTries;  // its bytes in order, to bound the common chain
  void preparer(std::string_view w);
};
// The same test as cognatCM on two prepared words (their whole lengths).
[[nodiscard]] std::optional<double> cognatCM(const ParametresAlignement& p, const MotCognat& m1, const MotCognat& m2);

// The cognate pairs between two word lists: every pair is tested, so a word
// may be a cognate of several words of the other side.
struct PoidsCognats {
  std::int64_t count = 0;
  double weight = 0.0;
};
PoidsCognats poidsCognatsCM(const ParametresAlignement& p, const std::vector<std::string>& mots1,
                            const std::vector<std::string>& mots2);

// Whether W1 and W2 share a run of N consecutive bytes.
[[nodiscard]] bool cognat(std::string_view w1, std::string_view w2, std::size_t n);
// The common chain of A and B: the most equal byte pairs a left-to-right
// walk over both words can take, passing over a pair of unequal bytes, or
// skipping one byte of either word onto a pair of equal ones. Not the
// longest common subsequence: ("abxyc", "abc") gives 2. The search stops
// as soon as the chain is known to exceed `limite` and then gives limite + 1
// (the cognate test, for which a chain over 10 has no weight, asks no more).
std::uint8_t chainemaximale(std::string_view a, std::string_view b, std::uint8_t limite = 254);
// The weight of index K (1 to 10) in Ponderations.
[[nodiscard]] std::optional<double> pcm(const ParametresAlignement& p, unsigned k);

// Length of the longest common subsequence of the bytes of A and B.
std::uint32_t scm(std::string_view a, std::string_view b);
// The cognate class of a ratio of common subsequence to length: 2, 1 or 0.
std::uint32_t cascognat2(double r);
// The cognate class of a pair: 3 identical, 2 very close, 1 close, 0 not a
// cognate (and always 0 for different words of 15 bytes or more).
std::uint32_t casCognat(std::string_view w1, std::string_view w2);
// The common subsequence of a pair as a score, when its ratio to the longer
// length exceeds ProportionSCM and the longer word has more than 3 bytes.
[[nodiscard]] std::optional<double> candidatCognat(const ParametresAlignement& p, std::string_view w1,
                                                   std::string_view w2);

}  // namespace brivel
