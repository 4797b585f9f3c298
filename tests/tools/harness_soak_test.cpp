// A short soak: two rounds over two maps with undos, restarts, hints and settings trips.
// Built with the address sanitizer, the test program's exit runs the leak check. The long
// run (three rounds over all 200 levels) is `scripts/harness soak`.
#include <gtest/gtest.h>

#include "soak.h"

namespace {

TEST(Soak, RoundsOverTheLevelsFinishEveryBoardWithMemoryFlat) {
    harness::SoakOptions o;
    o.rounds = 3;
    o.maps = 2;
    o.seed = 4;
    const harness::SoakReport r = harness::RunSoak(o);
    EXPECT_TRUE(r.failure.empty()) << r.Text();
    EXPECT_EQ(r.boards, 3 * 40) << r.Text();
    EXPECT_GT(r.undos + r.restarts, 0);
    EXPECT_GT(r.hints, 0);
    EXPECT_GT(r.settingsTrips, 0);
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    // The sanitizers hold freed memory back on purpose; only a plain build measures.
    EXPECT_LT(r.GrowthKiB(), 4096) << r.Text();
#endif
}

}  // namespace
