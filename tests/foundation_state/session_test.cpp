/*
 * Checks that a Session keeps text values in order under repeatable keys: reading and single
 * removal act on the oldest value, and an absent key reads as empty text.
 */
#include "foundation/etat.h"

#include <gtest/gtest.h>

namespace brivel {
namespace {

TEST(Session, MissingKeyReadsEmptyAndOldestValueWins) {
  Session s;
  EXPECT_EQ(s.find("File1"), nullptr);
  EXPECT_EQ(s.value("File1"), "");
  s.append("File1", "old.en.txt");
  s.append("Suffixe1", ".en");
  s.append("File1", "new.en.txt");
  EXPECT_EQ(s.value("File1"), "old.en.txt");
  EXPECT_EQ(s.all("File1"), (std::vector<std::string>{"old.en.txt", "new.en.txt"}));
  // Takes out old.en.txt alone, so new.en.txt moves up to be the value read.
  EXPECT_TRUE(s.removeOne("File1"));
  EXPECT_EQ(s.value("File1"), "new.en.txt");
  s.removeAll("File1");
  EXPECT_FALSE(s.has("File1"));
  EXPECT_FALSE(s.removeOne("File1"));
  EXPECT_EQ(s.value("Suffixe1"), ".en");
  // A stored value is a copy: changing the caller's text changes nothing.
  std::string v = "x";
  s.append("K", v);
  v = "y";
  EXPECT_EQ(s.value("K"), "x");
}

}  // namespace
}  // namespace brivel
