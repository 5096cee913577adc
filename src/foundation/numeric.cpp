/*
 * Numeric helpers for binomial probabilities, and string helpers that shorten keys or join and
 * split pairs of them. binome multiplies a coefficient from combinaison by two powers from
 * PUISSANCE. The key functions depend on the code flag, which must be the same for joining and
 * splitting.
 */
#include <cmath>
#include <limits>

#include "foundation/etat.h"
#include "foundation/tools.h"

namespace brivel {

std::uint32_t combin(std::uint16_t n, std::uint16_t k) {
  if (k == 0) return 1;
  if (k > n) return 0;
  // From the innermost level (n - k + 1, 1) outwards.
  double c = n - k + 1;
  // Each level yields a whole binomial coefficient, so rounding removes the floating-point error
  // before the next. For n = 5 and k = 2, c starts at 4 and becomes 4 * 5/2 = 10.
  for (std::uint32_t level = 2; level <= k; ++level) {
    double nn = n - k + level;
    c = std::floor(c * (nn / level) + 0.5);
  }
  constexpr double top = std::numeric_limits<std::uint32_t>::max();
  // Too large a result is held at the 32-bit maximum, since converting it directly would be
  // undefined.
  return c >= top ? std::numeric_limits<std::uint32_t>::max() : static_cast<std::uint32_t>(c);
}

std::uint32_t combinaison(std::uint16_t n, std::uint16_t k) {
  if (n > k) return combin(n, static_cast<std::uint16_t>(n - k));
  return 1;
}

double PUISSANCE(double base, double exponent) {
  // Handled first because a base of 0 would otherwise give 0 times minus infinity, which is not a
  // number.
  if (exponent == 0.0) return 1.0;
  double t = exponent * std::log(base);
  if (t > -100.0) return std::exp(t);
  // About exp(-100), so small powers level off here instead of reaching zero; 0.5 to the power 200
  // has t near -138.6 and ends here.
  return 3.72e-44;
}

double binome(std::uint32_t k, std::uint32_t n, double p) {
  // Coefficient arguments are 16-bit, like the system's counts of trials.
  double c = combinaison(static_cast<std::uint16_t>(n), static_cast<std::uint16_t>(k));
  // The subtraction is signed and 64-bit, so it cannot wrap.
  double q = PUISSANCE(1.0 - p, static_cast<double>(static_cast<std::int64_t>(n) - k));
  double pk = PUISSANCE(p, k);
  return c * (pk * q);
}

std::uint32_t factorielle(std::uint32_t n) {
  std::uint32_t f = 1;
  // 12! is the last value that fits; from 13 on the product wraps modulo 2^32.
  for (std::uint32_t i = 2; i <= n; ++i) f *= i;
  return f;
}

std::uint16_t sommecar(std::string_view s) {
  std::uint16_t sum = 0;
  // Through unsigned char, bytes above 127 add the same amount whether or not char is signed.
  for (char c : s) sum = static_cast<std::uint16_t>(sum + static_cast<unsigned char>(c));
  return sum;
}

std::string chaine_keysynt(std::string_view s) {
  if (s.size() <= 30) return std::string(s);
  std::string key(s.substr(0, 25));
  // The sum covers the whole string and has at most five digits, so a shortened key never exceeds
  // 30 bytes.
  key += std::to_string(sommecar(s));
  return key;
}

std::string key1key2_key12(const EtatFondation& g, std::string_view key1, std::string_view key2) {
  return key1key2_key12(g.code, key1, key2);
}

std::string key1key2_key12(bool code, std::string_view key1, std::string_view key2) {
  std::string out;
  out.reserve(key1.size() + key2.size() + 1);
  out += key1;
  // With code on nothing marks the boundary, so key1 must be exactly three bytes to be split off
  // again.
  if (!code) out += ' ';
  out += key2;
  return out;
}

std::optional<Key1Key2> key12_key1key2(const EtatFondation& g, std::string_view key12) {
  return key12_key1key2(g.code, key12);
}

std::optional<Key1Key2> key12_key1key2(bool code, std::string_view key12) {
  if (code) {
    if (key12.size() < 3) return std::nullopt;
    return Key1Key2{std::string(key12.substr(0, 3)), std::string(key12.substr(3))};
  }
  // The first blank separates: "ab c d" gives "ab" and "c d", so key1 must not contain a blank.
  std::size_t p = key12.find(' ');
  if (p == std::string_view::npos) return std::nullopt;
  return Key1Key2{std::string(key12.substr(0, p)), std::string(key12.substr(p + 1))};
}

}  // namespace brivel
