// The autoplayer over the whole catalogue: every level and the tutorial board finish
// through the touch path with the chord, the keys and the score; the chaos run keeps
// the board consistent through random gestures and undos; the menus run enters every
// level from the first screen, the map list, the level lists and the continue buttons.
#include "autoplay.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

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

TEST(Autoplay, SolvesEveryBoardOfTheCatalogueWithKeysAlone) {
    autoplay::Options o;
    o.keys = true;
    const autoplay::Summary s = autoplay::Run(o);
    EXPECT_EQ(s.boards.size(), 201u);
    EXPECT_EQ(s.failures, 0) << s.Text();
    int diagonals = 0;
    for (const auto& b : s.boards) diagonals += b.diagonals;
    EXPECT_GT(diagonals, 0) << "the diagonal chord was played";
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

TEST(Autoplay, EntersEveryLevelThroughTheMenus) {
    autoplay::Options o;
    o.tutorial = false;
    o.throughMenus = true;
    const autoplay::Summary s = autoplay::Run(o);
    EXPECT_EQ(s.boards.size(), 200u);
    EXPECT_EQ(s.failures, 0) << s.Text();
    // Every way in was taken, each many times, and one crossed into the next map.
    std::map<std::string, int> routes;
    for (const auto& b : s.boards) ++routes[b.route];
    for (const char* route :
         {"new game, map list, level list", "map button, map list, level list", "back, level list",
          "back, level list, maps back, map list, level list",
          "back, maps back twice, first screen continue", "map button, maps continue, next"})
        EXPECT_GT(routes[route], 0) << route;
    EXPECT_EQ(routes["new game, map list, level list"], 1);
    std::printf("%s", s.Text().c_str());
}

}  // namespace
