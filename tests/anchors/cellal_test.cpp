/*
 * Stores anchor records in a memory store, reads them back by reference, and checks how an encoded
 * one prints.
 */
#include <gtest/gtest.h>

#include "foundation/cellal.h"
#include "foundation/store.h"

namespace brivel {
namespace {

TEST(Cellal, RoundTripsThroughAStoreAndPrintsAsAl) {
  store::StoreSystem sys;
  store::Store& s = sys.create("db", "links", store::Place::in_ems);
  // The default record goes in first, so its reference can fill both links of the second.
  const store::Ref a = s.insertEnd("", cellal{});
  const cellal rec{7, a, a, {12, 3}, {14, 15}, "conflit"};
  const store::Ref b = s.insertEnd("preal", rec);
  EXPECT_EQ(s.read<cellal>(b), rec);
  EXPECT_EQ(s.read<cellal>(a), cellal{});
  const std::string text = store::termToText(s.encoded(b));
  EXPECT_EQ(text.rfind("al(7, ", 0), 0u) << text;
  EXPECT_NE(text.find("[12, 3], [14, 15], \"conflit\")"), std::string::npos) << text;
}

}  // namespace
}  // namespace brivel
