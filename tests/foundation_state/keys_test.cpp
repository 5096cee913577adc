/*
 * Checks the fixed-width decimal keys, whose purpose is that sorting them as strings gives the
 * order of their numbers. The cell key joins two such keys of eight digits, row first, so that it
 * inherits this order. The remaining tests pin the edges of small helpers for decrementing and for
 * classing single bytes.
 */
#include "foundation/keys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace brivel {
namespace {

TEST(NumKey, ExactZeroPaddedDigits) {
  struct Case {
    std::uint64_t n;
    int len;
    const char* key;
  };
  // A number too long for its width loses its leading digits: 1234 in three digits gives "234",
  // the same key as 234. Callers that need distinct keys must ask num_key_fits first.
  const Case cases[] = {
      {0, 8, "00000000"},          {42, 8, "00000042"},         {999999, 8, "00999999"},
      {1000000, 8, "01000000"},    {12345678, 8, "12345678"},   {99999999, 8, "99999999"},
      {1234, 3, "234"},            {7, 12, "000000000007"},     {4294967295u, 10, "4294967295"},
      {1000000, 10, "0001000000"}, {5, 1, "5"},
  };
  for (const auto& c : cases) EXPECT_EQ(num_key(c.n, c.len), c.key) << c.n << "/" << c.len;
  EXPECT_TRUE(num_key_fits(99999999, 8));
  EXPECT_FALSE(num_key_fits(100000000, 8));
  EXPECT_TRUE(num_key_fits(0, 1));
}

TEST(NumKey, ByteOrderIsNumericOrderPastAMillion) {
  // The values straddle changes of length, where unpadded text would sort wrongly: "1000000" comes
  // before "999999".
  std::vector<std::uint32_t> numbers = {12345678, 1000000, 999999, 0, 1000001, 9999999, 10000000, 1, 999998};
  std::vector<std::string> keys;
  for (auto n : numbers) keys.push_back(num_key(n, 8));
  std::sort(keys.begin(), keys.end());
  std::sort(numbers.begin(), numbers.end());
  for (std::size_t i = 0; i < numbers.size(); ++i) EXPECT_EQ(keys[i], num_key(numbers[i], 8));
  EXPECT_LT(num_key(999999, 8), num_key(1000000, 8));
  EXPECT_LT(num_key(1000000, 8), num_key(12345678, 8));
}

TEST(NumKey, CellKeysOrderByRowThenColumn) {
  EXPECT_EQ(numinumj_Keyij(12, 7), "0000001200000007");
  EXPECT_LT(numinumj_Keyij(999999, 2000000), numinumj_Keyij(1000000, 0));
  EXPECT_LT(numinumj_Keyij(1000000, 999999), numinumj_Keyij(1000000, 1000000));
}

TEST(SmallHelpers, DecAndByteClasses) {
  // The result stays at 0 instead of wrapping round to the largest unsigned value.
  EXPECT_EQ(dec(0), 0u);
  EXPECT_EQ(dec(1), 0u);
  EXPECT_EQ(dec(5), 4u);
  EXPECT_TRUE(chiffre('0'));
  EXPECT_TRUE(chiffre('9'));
  EXPECT_FALSE(chiffre(' '));
  EXPECT_FALSE(chiffre('a'));
  EXPECT_TRUE(majuscule('A'));
  EXPECT_TRUE(majuscule(0xC0));
  // D7 is the multiplication sign in Latin-1, yet it counts as upper case along with its
  // neighbours; DE does not.
  EXPECT_TRUE(majuscule(0xD7));
  EXPECT_TRUE(majuscule(0xDD));
  EXPECT_FALSE(majuscule(0xDE));
  EXPECT_FALSE(majuscule('a'));
  EXPECT_TRUE(minuscule('a'));
  EXPECT_TRUE(minuscule('z'));
  EXPECT_TRUE(minuscule(0xC3));  // UTF-8 lead byte
  EXPECT_TRUE(minuscule(0xA9));  // UTF-8 continuation byte
  EXPECT_TRUE(minuscule(0x80));
  EXPECT_TRUE(minuscule(0xFF));
  // These five bytes lie between 'z' and 0x80, a gap in the lower-case class, which takes in the
  // high bytes tested above.
  for (unsigned char c : {'{', '|', '}', '~', '\x7f'}) EXPECT_FALSE(minuscule(c));
  EXPECT_FALSE(minuscule('A'));
}

}  // namespace
}  // namespace brivel
