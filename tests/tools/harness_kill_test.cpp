// A bounded kill-and-restart run: the player process is killed at random moments, the
// game restarted on the same folder and its progress checked. The long run is
// `scripts/harness kill`.
#include <gtest/gtest.h>

#include "kill.h"

namespace {

TEST(KillAndRestart, EveryKillLeavesEachActionAllOrNothingAndLosesNoCompletedWrite) {
    harness::KillOptions o;
    o.kills = 25;
    o.seed = 3;
    o.harnessBinary = TESSADOT_BINARY_DIR "/tessadot-harness";
    o.gameBinary = TESSADOT_BINARY_DIR "/tessadot";
    const harness::KillReport r = harness::RunKill(o);
    EXPECT_TRUE(r.failure.empty()) << r.Text();
    EXPECT_EQ(r.kills, o.kills);
    EXPECT_EQ(r.restarts, o.kills);
    // The kills hit actions in flight and completed ones alike.
    EXPECT_GT(r.finishes, 0) << r.Text();
    EXPECT_GT(r.inFlight, 0) << r.Text();
}

}  // namespace
