// The autoplayer over the whole catalogue: every level and the tutorial board finish
// through the touch path with the chord, the keys and the score; the chaos run keeps
// the board consistent through random gestures and undos.
#include "autoplay.h"

#include <gtest/gtest.h>

namespace {

TEST(Autoplay, SolvesEveryBoardOfTheCatalogue) {
    autoplay::Options o;
    const autoplay::Summary s = autoplay::Run(o);
    EXPECT_EQ(s.boards.size(), 201u);
    EXPECT_EQ(s.failures, 0) << s.Text();
    int diagonals = 0;
    for (const auto& b : s.boards) diagonals += b.diagonals;
    EXPECT_GT(diagonals, 0);
    std::printf("%s", s.Text().c_str());
}

TEST(Autoplay, ChaosKeepsTheInvariants) {
    autoplay::Options o;
    o.tutorial = false;
    o.chaos = true;
    o.seed = 11;
    const autoplay::Summary s = autoplay::Run(o);
    EXPECT_EQ(s.boards.size(), 200u);
    EXPECT_EQ(s.failures, 0) << s.Text();
    int undos = 0;
    for (const auto& b : s.boards) undos += b.undos;
    EXPECT_GT(undos, 0);
    std::printf("%s", s.Text().c_str());
}

}  // namespace
