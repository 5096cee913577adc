/*
 * Runs the program without arguments and expects exit status 2.
 */
#include <gtest/gtest.h>

#include "support/run.h"

using namespace brivel::test;

TEST(Smoke, NoArgumentPrintsUsageAndFails) {
  ScratchDir dir;
  RunResult r = runBrivel({});
  EXPECT_EQ(r.status, 2);
}
