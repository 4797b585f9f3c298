// A bounded monkey run: random presses, drags, releases and taps of every shown control,
// with every check after every event. The long run is `scripts/harness monkey`.
#include <gtest/gtest.h>

#include "monkey.h"

namespace {

TEST(Monkey, ABoundedSeededRunKeepsEveryCheck) {
    for (uint32_t seed : {1u, 2u}) {
        harness::MonkeyOptions o;
        o.seed = seed;
        o.events = 8000;
        o.restartEvery = 2500;
        const harness::MonkeyReport r = harness::RunMonkey(o);
        EXPECT_TRUE(r.failure.empty()) << r.Text();
        EXPECT_GE(r.events, o.events);
        // The run reached the menus and the board, not just one screen.
        EXPECT_GT(r.tapped.size(), 10u) << r.Text();
        EXPECT_GT(r.solves, 0u);
        EXPECT_GT(r.runs, 1u);
    }
}

}  // namespace
