// Damaged saves and settings, a sample of the byte offsets: every case starts a game
// process on the damaged folder and plays a board. The full run (every offset) is
// `scripts/harness damage`.
#include <gtest/gtest.h>

#include "damage.h"

namespace {

TEST(DamagedFiles, EveryCaseStartsPlaysReportsOnceAndLeavesACleanFile) {
    harness::DamageOptions o;
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    o.offsetStride = 53;  // each case is a slower process here
#else
    o.offsetStride = 23;
#endif
    const harness::DamageReport r = harness::RunDamage(o);
    EXPECT_TRUE(r.failures.empty()) << r.Text();
    EXPECT_EQ(r.crashes, 0);
    EXPECT_GT(r.files, 70) << r.Text();
    EXPECT_GE(r.folders, 6) << r.Text();
}

}  // namespace
