// Building a board from the catalogue, the coordinates, the single-instance rule, the
// scene start and the camera fit.
#include <gtest/gtest.h>

#include <algorithm>

#include "board/board_dump.h"
#include "board_fixture.h"
#include "content/map_data.h"
#include "screens/scene_widgets.h"

namespace board_test {
namespace {

using game::GameManager;

// Compares whole lines, so a log line that merely contains the text does not count as a match.
bool HasLine(const std::vector<std::string>& log, const std::string& line) {
    return std::find(log.begin(), log.end(), line) != log.end();
}

// The board is centred on the world origin: the start offsets are half of size minus one, here (3
// - 1) / 2 = 1 and (4 - 1) / 2 = 1.5. Cell (2, 3) therefore lands at (2 - 1, 3 - 1.5) = (1, 1.5).
TEST(BoardBuild, ThreeByFourLevelCoordinates) {
    BoardWorld w;
    w.LoadLevel(0, 0);
    GameManager& gm = w.gm();
    EXPECT_EQ(gm.BoardWidth, 3);
    EXPECT_EQ(gm.BoardHeight, 4);
    EXPECT_FLOAT_EQ(gm.StartX, 1.0f);
    EXPECT_FLOAT_EQ(gm.StartY, 1.5f);
    EXPECT_EQ(gm.GetAbsPos({0, 0}), Vec3(-1, -1.5f, 0));
    EXPECT_EQ(gm.GetAbsPos({2, 3}), Vec3(1, 1.5f, 0));
    // Every cell sits where GetAbsPos says, and BoardItemList is [x][y].
    ASSERT_EQ(gm.BoardItemList.size(), 3u);
    // The column is the outer index. On a board that is not square a transposed list fails on the
    // sizes alone.
    for (int x = 0; x < 3; ++x) {
        ASSERT_EQ(gm.BoardItemList[x].size(), 4u);
        for (int y = 0; y < 4; ++y) {
            auto* c = gm.BoardItemList[x][y];
            EXPECT_EQ(c->Pos, Vec2(x, y));
            EXPECT_EQ(c->node->position(), gm.GetAbsPos(Vec2(x, y)));
        }
    }
}

TEST(BoardBuild, TopGridRowIsTopBoardRow) {
    BoardWorld w;
    w.LoadLevel(0, 0);
    const auto& nums = content::MapData::BoardInitNums3[0][0];
    const auto& colors = content::MapData::BoardInitColorTypes3[0][0];
    GameManager& gm = w.gm();
    for (int x = 0; x < gm.BoardWidth; ++x)
        for (int y = 0; y < gm.BoardHeight; ++y) {
            auto& c = w.Cell(x, y);
            // The catalogue grids are indexed row first with the top row at 0, while board y grows
            // upwards. With 4 rows, y = 3 reads row 0 and y = 0 reads row 3.
            const int r = gm.BoardHeight - 1 - y;
            EXPECT_EQ(c.mNum, nums[r][x]);
            EXPECT_EQ(c.mColorType, colors[r][x]);
            EXPECT_EQ(c.IsRoot, nums[r][x] != 0);
            // A root is its own master at seniority 0. A free cell belongs to no path, which is
            // written as NoneVec2 and -1.
            EXPECT_EQ(c.MasterPos, c.IsRoot ? c.Pos : gm.NoneVec2);
            EXPECT_EQ(c.Seniority, c.IsRoot ? 0 : -1);
            EXPECT_TRUE(c.IsValid);
            EXPECT_EQ(c.NextPos, gm.NoneVec2);
            EXPECT_EQ(c.PrePos, gm.NoneVec2);
        }
    // The sample level: roots 4, 5 and 3 along the top row.
    EXPECT_EQ(w.Cell(0, 3).mNum, 4);
    EXPECT_EQ(w.Cell(1, 3).mNum, 5);
    EXPECT_EQ(w.Cell(2, 3).mNum, 3);
}

TEST(BoardBuild, DiamondCornersAreOutsideCells) {
    BoardWorld w;
    w.LoadLevel(5, 0);
    // Colour type 9 marks a cell outside the board's shape. Such a cell still exists in the list,
    // with the number 1 and the root flag, so code that looks for roots has to tell it apart by
    // its colour.
    for (auto [x, y] : {std::pair{0, 0}, {3, 0}, {0, 3}, {3, 3}}) {
        auto& c = w.Cell(x, y);
        EXPECT_EQ(c.mColorType, 9);
        EXPECT_EQ(c.mNum, 1);
        EXPECT_TRUE(c.IsRoot);
        EXPECT_FALSE(c.BoardColor->active());
    }
}

TEST(BoardBuild, WorldToBoardRoundsHalvesToEven) {
    BoardWorld w;
    w.LoadLevel(0, 0);  // 3 wide: StartX = 1
    GameManager& gm = w.gm();
    struct Case {
        float wx;
        // Kept as a float because the converted position is one. A result of -0 compares equal to
        // 0, so the sign of zero does not matter here.
        float col;
    } three[] = {{-2, -1}, {-1.4f, 0}, {-1.5f, 0}, {-0.5f, 0}, {0.5f, 2}, {1.5f, 2}, {1.6f, 3}};
    for (const Case& c : three) EXPECT_EQ(gm.AbsPosToBoardPos({c.wx, 0, 5}).x, c.col) << c.wx;
    // World x -2 is column -1, just off the left edge, and must give null instead of a clamped
    // cell. At -1.4 the sum is -0.4, which still rounds to column 0.
    EXPECT_EQ(gm.GetBoardItem(gm.AbsPosToBoardPos({-2, 0, 0})), nullptr);
    EXPECT_EQ(gm.GetBoardItem(gm.NoneVec2), nullptr);
    EXPECT_NE(gm.GetBoardItem(gm.AbsPosToBoardPos({-1.4f, 0, 0})), nullptr);

    w.LoadLevel(1, 0);  // 4 wide: StartX = 1.5
    // With the offset 1.5 the whole world numbers are the ones that fall on halves: 0 gives 1.5
    // and so 2, -1 gives 0.5 and so 0, 1 gives 2.5 and so 2, and -2 gives -0.5 and so 0. At -2.1
    // the sum is -0.6, which leaves the board.
    Case four[] = {{0, 2}, {-1, 0}, {1, 2}, {-2, 0}, {-2.1f, -1}};
    for (const Case& c : four) EXPECT_EQ(gm.AbsPosToBoardPos({c.wx, 0, 0}).x, c.col) << c.wx;
    EXPECT_EQ(game::RoundHalfEven(-0.5f), 0.0f);
    EXPECT_EQ(game::RoundHalfEven(2.5f), 2.0f);
    EXPECT_EQ(game::RoundHalfEven(3.5f), 4.0f);
}

// Counts the cells by walking the engine's nodes, not BoardItemList, because cells left behind by
// a rebuild would no longer be in the list. Any left from the 8 by 8 board would push the second
// count above 3 * 4 = 12.
TEST(BoardBuild, RebuildDestroysTheOldCells) {
    BoardWorld w;
    w.LoadLevel(4, 0);
    int before = 0;
    w.eng().ForEachNode(
        [&](engine::Node& n) { before += n.GetBehaviour<game::BoardItem>() != nullptr; });
    EXPECT_EQ(before, 64);
    w.LoadLevel(0, 0);
    int after = 0;
    w.eng().ForEachNode(
        [&](engine::Node& n) { after += n.GetBehaviour<game::BoardItem>() != nullptr; });
    EXPECT_EQ(after, 12);
}

TEST(BoardBuild, LoadResetsTheGestureAndHistory) {
    BoardWorld w;
    w.LoadLevel(0, 0);
    // One step down from the root at (0, 3) leaves one undo record, so the empty list after the
    // next load proves a reset and not a list that never had an entry.
    w.Gesture({0, 3}, {{0, 2}});
    ASSERT_EQ(w.gm().OldDataLists.size(), 1u);
    w.gm().IsGameEnable = false;
    w.gm().IsHintShow = true;
    w.LoadLevel(0, 1);
    EXPECT_TRUE(w.gm().OldDataLists.empty());
    EXPECT_TRUE(w.gm().IsGameEnable);
    EXPECT_FALSE(w.gm().IsHintShow);
    EXPECT_EQ(w.gm().NowPos, w.gm().NoneVec2);
    EXPECT_EQ(w.gm().MasterPos, w.gm().NoneVec2);
    EXPECT_EQ(w.gm().LevelNum, 1);
}

// Map and level are checked apart from each other: {10, 3} becomes map 0 but keeps level 3, and
// {2, 20} keeps map 2 but becomes level 0. Only {1000000, 1000000} loses both.
TEST(BoardBuild, DamagedStoredMapOrLevelReadsAsZero) {
    BoardWorld w;
    struct Case {
        int map, level;
    } cases[] = {{10, 3}, {-1, 3}, {2, 20}, {2, -5}, {1000000, 1000000}};
    for (const Case& c : cases) {
        w.store().SetInt("mapNum", c.map);
        w.store().SetInt("levelNum", c.level);
        // With -1 the map and level come from the two stored keys set above, not from a tutorial
        // board.
        w.gm().LoadTheGame(-1);
        const bool mapOk = c.map >= 0 && c.map < 10;
        const bool levelOk = c.level >= 0 && c.level < 20;
        EXPECT_EQ(w.gm().MapNum, mapOk ? c.map : 0);
        EXPECT_EQ(w.gm().LevelNum, levelOk ? c.level : 0);
        EXPECT_GT(w.gm().BoardWidth, 0);
        // The camera reads the same key and fits the board that was built.
        const int map = mapOk ? c.map : 0;
        EXPECT_EQ(game::CameraController::instance->MapNum, map);
        // The second argument is what comes back for a row count that has no width of its own.
        // With -1 there, a board of unexpected height could not pass for a real width.
        EXPECT_FLOAT_EQ(game::CameraController::instance->sceneWidth,
                        game::CameraController::SceneWidthForRows(
                            content::MapData::BoardInitNums3[map][0].size(), -1));
        w.Frame();
    }
}

TEST(BoardBuild, TutorialBoardAndItsCamera) {
    BoardWorld w;
    // The stored map would ask for 9 units, so the 7.8 at the end shows that the tutorial board
    // decides the camera and not the stored key.
    w.store().SetInt("mapNum", 4);  // an 8-row map: 9 units, unless on the tutorial
    w.LoadTutorial();
    EXPECT_EQ(w.gm().TutorialNum, 0);
    EXPECT_EQ(w.gm().BoardWidth, 3);
    EXPECT_EQ(w.gm().BoardHeight, 3);
    EXPECT_EQ(w.Cell(0, 2).mNum, 3);
    EXPECT_EQ(w.Cell(2, 2).mNum, 4);
    EXPECT_EQ(w.Cell(0, 1).mNum, 2);
    EXPECT_FLOAT_EQ(game::CameraController::instance->sceneWidth, 7.8f);
}

// Works out the expected pixels per world unit on its own and compares the camera with it. At 540
// pixels and 7.8 units the width allows about 69.2 pixels per unit, and the camera's half height
// is then 0.5 * 960 / 69.2, about 6.9 units.
TEST(BoardCamera, SceneWidthByRowsAndScreenFit) {
    struct Case {
        int map;
        float width;
    } cases[] = {{0, 7.8f}, {1, 7.8f}, {5, 7.8f}, {2, 8.0f}, {6, 8.0f},
                 {3, 8.2f}, {7, 8.2f}, {8, 8.6f}, {4, 9.0f}, {9, 9.0f}};
    for (auto [wpx, hpx] : {std::pair{540, 960}, {1080, 2340}, {768, 1024}}) {
        BoardWorldOptions o;
        o.width = wpx;
        o.height = hpx;
        BoardWorld w(o);
        for (const Case& c : cases) {
            w.LoadLevel(c.map, 3);
            SCOPED_TRACE("map " + std::to_string(c.map) + " at " + std::to_string(wpx));
            EXPECT_FLOAT_EQ(game::CameraController::instance->sceneWidth, c.width) << c.map;
            // Exactly sceneWidth units across the screen, unless the board would then be
            // taller than the band between the score and the message row: then it fills the
            // band's height.
            const float scale = w.eng().CanvasScale();
            // The band is given in canvas units from the top and bottom edges, so both parts are
            // scaled to this screen's pixels before they are compared with the board.
            const float bandTop = game::scene::kBoardBandTop * scale;
            const float bandBottom = hpx - game::scene::kBoardBandBottom * scale;
            const float rows = static_cast<float>(w.gm().BoardHeight);
            const float widthFit = wpx / c.width;
            // The smaller scale wins, because the board has to fit both ways. When the height
            // decides, more than sceneWidth units are visible across the screen.
            const float ppu = std::min(widthFit, (bandBottom - bandTop) / rows);
            EXPECT_FLOAT_EQ(w.eng().camera.orthographicSize, 0.5f * hpx / ppu);
            Vec3 left = w.eng().ScreenToWorld({0, hpx * 0.5f});
            Vec3 right = w.eng().ScreenToWorld({static_cast<float>(wpx), hpx * 0.5f});
            EXPECT_NEAR(right.x - left.x, wpx / ppu, 1e-3);
            if (rows * widthFit <= bandBottom - bandTop) {
                EXPECT_NEAR(right.x - left.x, c.width, 1e-3);
            }
            // Cell centres sit on whole numbers and cells are one unit tall, so the board's edges
            // lie half a unit beyond the first and last rows. Screen y grows downwards, which is
            // why the top edge must have the larger value than the band's top.
            const float top = w.eng().WorldToScreen(w.gm().GetAbsPos({0, rows - 0.5f})).y;
            const float bottom = w.eng().WorldToScreen(w.gm().GetAbsPos({0, -0.5f})).y;
            EXPECT_GE(top, bandTop - 0.01f);
            EXPECT_LE(bottom, bandBottom + 0.01f);
        }
    }
    // Nine rows have a width of their own, 9.4, so the second argument is ignored. Two and ten
    // rows have none and return that argument unchanged.
    EXPECT_FLOAT_EQ(game::CameraController::SceneWidthForRows(9, 1.0f), 9.4f);
    EXPECT_FLOAT_EQ(game::CameraController::SceneWidthForRows(2, 1.0f), 1.0f);
    EXPECT_FLOAT_EQ(game::CameraController::SceneWidthForRows(10, 8.5f), 8.5f);
}

// Both controllers are reached through a static instance pointer that other code relies on. A
// second one must remove its own node and leave the pointer on the first.
TEST(BoardScene, SecondControllersDestroyThemselves) {
    BoardWorld w;
    GameManager* first = GameManager::instance;
    game::CameraController* firstCam = game::CameraController::instance;
    engine::Node* n = w.eng().CreateWorld("GameManager2", {0, 0, 0});
    n->AddBehaviour<GameManager>();
    engine::Node* m = w.eng().CreateWorld("Camera2", {0, 0, 0});
    m->AddBehaviour<game::CameraController>();
    w.eng().AwakePending();
    auto log = w.Log();
    EXPECT_TRUE(HasLine(log, "GameManager instance destroy"));
    EXPECT_TRUE(HasLine(log, "CameraController instance destroy"));
    EXPECT_TRUE(n->destroyed());
    EXPECT_TRUE(m->destroyed());
    EXPECT_EQ(GameManager::instance, first);
    EXPECT_EQ(game::CameraController::instance, firstCam);
    // The pointer is checked again after a frame, since a doomed controller that cleared it on its
    // way out would show only then.
    w.Frame();
    EXPECT_EQ(GameManager::instance, first);
}

TEST(BoardScene, FirstRunOpensTheTutorialAndReadsTheSettings) {
    BoardWorldOptions o;
    // These keys leave out hasSeenTutorial, and that absence is what makes this a first run.
    o.keys = {{"isSoundOn", 0}, {"isMusicOn", 1}, {"gameTimes", 7}};
    BoardWorld w(o);
    GameManager& gm = w.gm();
    EXPECT_EQ(gm.TutorialNum, 0);
    EXPECT_EQ(gm.BoardWidth, 3);
    EXPECT_FALSE(gm.IsSoundOn);
    EXPECT_TRUE(gm.IsMusicOn);
    EXPECT_EQ(gm.GameTimes, 7);
    ASSERT_EQ(gm.NumSpriteList.size(), 10u);
    // Entry k carries the number k + 1, so a count n is looked up at n - 1.
    for (int k = 1; k < 10; ++k) EXPECT_EQ(gm.NumSpriteList[k]->text, std::to_string(k + 1));
    // The index is the colour type: 0 is the free cell's grey and 1 to 5 are the path colours.
    const engine::Color palette[6] = {{226, 226, 226}, {43, 177, 185}, {197, 175, 72},
                                      {46, 178, 79},   {204, 63, 186}, {61, 109, 200}};
    ASSERT_EQ(gm.ColorList.size(), 6u);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(gm.ColorList[i], palette[i]) << i;
}

// Without a loaded level the cell list is empty, and the two helpers must cope with that: the dump
// is the JSON word null and the screen lookup returns false.
TEST(BoardScene, ReturningPlayerGetsNoBoard) {
    BoardWorld w;  // hasSeenTutorial = 1
    EXPECT_TRUE(w.gm().BoardItemList.empty());
    EXPECT_EQ(game::DumpBoardJson(), "null");
    engine::Vec2 px;
    EXPECT_FALSE(game::CellScreenCentre(0, 0, px));
}

TEST(BoardDump, ListsCellsColumnByColumn) {
    BoardWorld w;
    w.LoadLevel(0, 0);
    w.Gesture({0, 3}, {{0, 2}});
    const std::string json = game::DumpBoardJson();
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(json.rfind("{\"width\":3,\"height\":4,\"cells\":[{\"x\":0,\"y\":0,", 0), 0u) << json;
    // The root 4 at (0, 3) was drawn one cell down, so this cell shows 3 in colour 4 at seniority
    // 1, and its previous cell and its master are both the root. The text stops at the screen
    // position, which depends on the window size.
    EXPECT_NE(json.find("{\"x\":0,\"y\":2,\"num\":3,\"color\":4,\"root\":false,\"valid\":true,"
                        "\"next\":[-1,-1],\"pre\":[0,3],\"master\":[0,3],\"seniority\":1,"
                        "\"hint\":false,\"screen\":["),
              std::string::npos)
        << json;
    engine::Vec2 px;
    ASSERT_TRUE(game::CellScreenCentre(2, 3, px));
    EXPECT_EQ(px, w.CellPx(2, 3));
    EXPECT_FALSE(game::CellScreenCentre(3, 0, px));
    EXPECT_FALSE(game::CellScreenCentre(0, -1, px));
}

}  // namespace
}  // namespace board_test
