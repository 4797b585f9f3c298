// The stored level and hint catalogue against its invariants and per-map figures.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "content/dump.h"
#include "content/hint_data.h"
#include "content/map_data.h"

namespace {

using content::Grid;
using content::HintData;
using content::MapData;

// The figures a reviewer checks a level set against, one row per map.
struct MapFigures {
    // The rows in Figures() fill these fields by position, so a reordered or inserted field shifts
    // the values after it. Height comes before width: {4, 3, ...} is a board four rows high and
    // three cells wide.
    int rows, cols;
    // '1' marks a playable cell and any other character one outside the board, which the grids
    // store as number 1 with colour 9.
    std::vector<std::string> shape;  // top row first; empty means all playable
    int playable;
    std::vector<int> roots;  // per level index
    // Colours are counted per level, countMin and countMax bound a root's number, maxShare is the
    // most roots one colour may have in a level, hints is the exact number per level, and the
    // codes pair bounds a trail's length. Each min and max must also be reached by some level of
    // the map, so a changed level can require a changed figure even when it stays in range.
    int colorsMin, colorsMax, countMin, countMax, maxShare, hints, codesMin, codesMax;
};

// Expands (value, times) pairs in order: {{4, 16}, {5, 4}} becomes sixteen 4s followed by four 5s.
// The times have to add up to 20, because the result is indexed by level.
std::vector<int> Repeat(std::initializer_list<std::pair<int, int>> runs) {
    std::vector<int> v;
    for (auto [value, times] : runs) v.insert(v.end(), times, value);
    return v;
}

// The position in this list is the map index, the same one used for the combined tables. The list
// is built on the first call and shared afterwards, so callers can hold references to its rows.
const std::vector<MapFigures>& Figures() {
    static const std::vector<MapFigures> f = {
        {4, 3, {}, 12, Repeat({{3, 5}, {2, 5}, {3, 5}, {4, 5}}), 2, 4, 2, 9, 2, 1, 2, 5},
        {4, 4, {}, 16, Repeat({{3, 5}, {4, 5}, {5, 5}, {6, 5}}), 3, 5, 2, 8, 2, 1, 2, 5},
        {5, 5, {}, 25, Repeat({{5, 5}, {6, 5}, {7, 5}, {8, 5}}), 5, 5, 2, 7, 2, 1, 2, 6},
        {6, 6, {}, 36, Repeat({{7, 5}, {8, 5}, {9, 5}, {10, 5}}), 5, 5, 2, 8, 2, 1, 3, 7},
        {8,
         8,
         {},
         64,
         {13, 13, 13, 13, 15, 14, 14, 14, 14, 15, 15, 15, 15, 15, 16, 16, 16, 16, 16, 13},
         5,
         5,
         2,
         9,
         4,
         2,
         2,
         7},
        {4,
         4,
         {"0110", "1111", "1111", "0110"},
         12,
         Repeat({{4, 16}, {5, 4}}),
         3,
         5,
         2,
         6,
         2,
         1,
         1,
         5},
        {5,
         5,
         {"01110", "11111", "11111", "11111", "01110"},
         21,
         Repeat({{5, 15}, {6, 5}}),
         5,
         5,
         2,
         6,
         2,
         1,
         2,
         5},
        {6,
         6,
         {"001100", "011110", "111111", "111111", "011110", "001100"},
         24,
         Repeat({{6, 20}}),
         5,
         5,
         2,
         7,
         2,
         1,
         3,
         6},
        {7,
         7,
         {"0011100", "0111110", "1111111", "1111111", "1111111", "0111110", "0011100"},
         37,
         Repeat({{7, 20}}),
         5,
         5,
         3,
         8,
         2,
         1,
         4,
         7},
        {8,
         8,
         {"00111100", "01111110", "11111111", "11111111", "11111111", "11111111", "01111110",
          "00111100"},
         52,
         Repeat({{11, 10}, {10, 10}}),
         5,
         5,
         2,
         9,
         3,
         2,
         3,
         8},
    };
    return f;
}

// A board written as rows of "N/c" or "." (free), top row first.
std::pair<Grid, Grid> Parse(const std::vector<std::string>& rows) {
    // Both grids grow in step, one entry per token, so they end up with the same shape. "1/9 . 4/5
    // 1/9" gives numbers 1 0 4 1 and colours 9 0 5 9.
    Grid nums, colors;
    for (const auto& row : rows) {
        std::istringstream ss(row);
        content::Row n, c;
        for (std::string tok; ss >> tok;) {
            if (tok == ".") {
                n.push_back(0);
                c.push_back(0);
            } else {
                // Every token other than "." needs its slash, with an integer on either side;
                // std::stoi throws if it finds no number.
                const size_t slash = tok.find('/');
                n.push_back(std::stoi(tok.substr(0, slash)));
                c.push_back(std::stoi(tok.substr(slash + 1)));
            }
        }
        nums.push_back(n);
        colors.push_back(c);
    }
    return {nums, colors};
}

const Grid& Nums(int m, int l) {
    return MapData::BoardInitNums3[m][l];
}
const Grid& Colors(int m, int l) {
    return MapData::BoardInitColorTypes3[m][l];
}

// Cell of a grid at a board position (y from the bottom).
int At(const Grid& g, int x, int y) {
    // Row 0 is the top one, so y is flipped: on a board four rows high, y = 3 reads row 0 and y =
    // 0 reads row 3. Nothing is checked here, and a y past the top would wrap the unsigned index,
    // so callers test the range first.
    return g[g.size() - 1 - y][x];
}

TEST(CatalogueTables, CombinedTablesViewThePerMapArrays) {
    // These three lists must stay in the same map order as each other and as Figures(), since one
    // index m walks all of them.
    const std::vector<const std::vector<Grid>*> nums = {
        &MapData::BdNums_SQ_12, &MapData::BdNums_SQ_16, &MapData::BdNums_SQ_25,
        &MapData::BdNums_SQ_36, &MapData::BdNums_SQ_64, &MapData::BdNums_DM_12,
        &MapData::BdNums_DM_21, &MapData::BdNums_DM_24, &MapData::BdNums_DM_37,
        &MapData::BdNums_DM_52};
    const std::vector<const std::vector<Grid>*> colors = {
        &MapData::BdColors_SQ_12, &MapData::BdColors_SQ_16, &MapData::BdColors_SQ_25,
        &MapData::BdColors_SQ_36, &MapData::BdColors_SQ_64, &MapData::BdColors_DM_12,
        &MapData::BdColors_DM_21, &MapData::BdColors_DM_24, &MapData::BdColors_DM_37,
        &MapData::BdColors_DM_52};
    const std::vector<const std::vector<HintData::LevelHints>*> hints = {
        &HintData::Hint_SQ_12, &HintData::Hint_SQ_16, &HintData::Hint_SQ_25, &HintData::Hint_SQ_36,
        &HintData::Hint_SQ_64, &HintData::Hint_DM_12, &HintData::Hint_DM_21, &HintData::Hint_DM_24,
        &HintData::Hint_DM_37, &HintData::Hint_DM_52};
    ASSERT_EQ(MapData::BoardInitNums3.size(), 10u);
    ASSERT_EQ(MapData::BoardInitColorTypes3.size(), 10u);
    ASSERT_EQ(HintData::Hints.size(), 10u);
    for (int m = 0; m < 10; ++m) {
        // Comparing data() pointers rather than contents shows that the combined table refers to
        // the very same storage; an equal copy would fail.
        EXPECT_EQ(MapData::BoardInitNums3[m].data(), nums[m]->data()) << "map " << m;
        EXPECT_EQ(MapData::BoardInitColorTypes3[m].data(), colors[m]->data()) << "map " << m;
        EXPECT_EQ(HintData::Hints[m].data(), hints[m]->data()) << "map " << m;
        EXPECT_EQ(MapData::BoardInitNums3[m].size(), 20u);
        EXPECT_EQ(MapData::BoardInitColorTypes3[m].size(), 20u);
        EXPECT_EQ(HintData::Hints[m].size(), 20u);
        // Ties the order of Figures() to the tables by height only, and only through level 0. The
        // parameterised test below checks the size of each level.
        EXPECT_EQ(static_cast<int>(MapData::BoardInitNums3[m][0].size()), Figures()[m].rows);
    }
}

// The parameter is the map index, so a failure is reported for one map and the others still run.
class CatalogueMap : public ::testing::TestWithParam<int> {};

TEST_P(CatalogueMap, LevelsKeepTheInvariantsAndFigures) {
    const int m = GetParam();
    const MapFigures& f = Figures()[m];
    // The minima start above and the maxima below any expected figure, so the first level seen
    // replaces them. They gather over all 20 levels and are compared once after the loop.
    int minCount = 99, maxCount = 0, minColors = 99, maxColors = 0, widestShare = 0;
    for (int l = 0; l < 20; ++l) {
        SCOPED_TRACE("level " + std::to_string(l));
        const Grid& n = Nums(m, l);
        const Grid& c = Colors(m, l);
        // The size checks are ASSERTs because the loops below index by f.rows and f.cols; going on
        // with a smaller grid would read out of bounds.
        ASSERT_EQ(static_cast<int>(n.size()), f.rows);
        ASSERT_EQ(static_cast<int>(c.size()), f.rows);
        int sum = 0, roots = 0, playable = 0;
        // Number of roots per colour, started anew for each level. Its size is the level's colour
        // count.
        std::map<int, int> share;
        for (int r = 0; r < f.rows; ++r) {
            ASSERT_EQ(static_cast<int>(n[r].size()), f.cols);
            ASSERT_EQ(static_cast<int>(c[r].size()), f.cols);
            for (int x = 0; x < f.cols; ++x) {
                const int num = n[r][x], col = c[r][x];
                const bool inShape = f.shape.empty() || f.shape[r][x] == '1';
                // Added before the shape test on purpose: outside cells hold 1 each, and the total
                // check after the loops relies on them being included.
                sum += num;
                if (!inShape) {
                    EXPECT_TRUE(num == 1 && col == 9)
                        << "outside cell at row " << r << " col " << x;
                    continue;
                }
                ++playable;
                if (num == 0) {
                    EXPECT_EQ(col, 0) << "free cell with a colour at row " << r;
                    continue;
                }
                ++roots;
                EXPECT_GE(col, 1);
                EXPECT_LE(col, 5);
                ++share[col];
                EXPECT_GE(num, f.countMin);
                EXPECT_LE(num, f.countMax);
                minCount = std::min(minCount, num);
                maxCount = std::max(maxCount, num);
                // No two roots of one colour side by side.
                const int dr[] = {-1, 1, 0, 0}, dc[] = {0, 0, -1, 1};
                for (int k = 0; k < 4; ++k) {
                    const int rr = r + dr[k], cc = x + dc[k];
                    if (rr < 0 || cc < 0 || rr >= f.rows || cc >= f.cols) continue;
                    // Numbers of 2 and more are roots. This skips free cells (0) and outside cells
                    // (1).
                    if (n[rr][cc] >= 2) {
                        EXPECT_NE(c[rr][cc], col) << "row " << r << " col " << x;
                    }
                }
            }
        }
        // The root numbers must fill the playable cells exactly, with each outside cell adding its
        // own 1. Map 5 level 0 has roots 4 + 2 + 3 + 3 = 12 and four corners, which makes 16 = 4 *
        // 4.
        EXPECT_EQ(sum, f.rows * f.cols);
        EXPECT_EQ(playable, f.playable);
        EXPECT_EQ(roots, f.roots[l]);
        const int ncolors = static_cast<int>(share.size());
        EXPECT_GE(ncolors, f.colorsMin);
        EXPECT_LE(ncolors, f.colorsMax);
        minColors = std::min(minColors, ncolors);
        maxColors = std::max(maxColors, ncolors);
        for (auto [col, k] : share) {
            EXPECT_LE(k, f.maxShare) << "colour " << col;
            widestShare = std::max(widestShare, k);
        }
    }
    // The ranges of the figures are reached, not merely respected.
    EXPECT_EQ(minCount, f.countMin);
    EXPECT_EQ(maxCount, f.countMax);
    EXPECT_EQ(minColors, f.colorsMin);
    EXPECT_EQ(maxColors, f.colorsMax);
    EXPECT_EQ(widestShare, f.maxShare);
}

TEST_P(CatalogueMap, HintsCoverWholeRootPathsOverFreeCells) {
    const int m = GetParam();
    const MapFigures& f = Figures()[m];
    int minCodes = 99, maxCodes = 0;
    for (int l = 0; l < 20; ++l) {
        SCOPED_TRACE("level " + std::to_string(l));
        const Grid& n = Nums(m, l);
        const auto& hints = HintData::Hints[m][l];
        ASSERT_EQ(static_cast<int>(hints.size()), f.hints);
        // Shared by all hints of the level and holding their roots too, so it catches a trail
        // crossing itself as well as one running into another hint.
        std::set<std::pair<int, int>> covered;
        for (const auto& h : hints) {
            EXPECT_EQ(h.StartPos.z, 0.f);
            int x = static_cast<int>(h.StartPos.x), y = static_cast<int>(h.StartPos.y);
            // The cast drops any fraction, so comparing back shows that the stored coordinate was
            // a whole number.
            ASSERT_EQ(static_cast<float>(x), h.StartPos.x);
            ASSERT_TRUE(x >= 0 && y >= 0 && x < f.cols && y < f.rows);
            const int root = At(n, x, y);
            EXPECT_TRUE(root >= 2 && At(Colors(m, l), x, y) <= 5) << "start is not a root";
            // The root's own cell counts towards its number, so a root of 5 needs four steps.
            EXPECT_EQ(static_cast<int>(h.TrailArr.size()), root - 1);
            const int codes = static_cast<int>(h.TrailArr.size());
            EXPECT_GE(codes, f.codesMin);
            EXPECT_LE(codes, f.codesMax);
            minCodes = std::min(minCodes, codes);
            maxCodes = std::max(maxCodes, codes);
            EXPECT_TRUE(covered.insert({x, y}).second) << "cell shared by two hints";
            for (int code : h.TrailArr) {
                ASSERT_TRUE(code >= 1 && code <= 4) << code;
                // Codes move one cell: 1 up, 2 down, 3 left, 4 right, with y growing upwards. From
                // (1, 3), the trail 2 2 2 4 visits (1, 2), (1, 1), (1, 0) and (2, 0).
                x += code == 4 ? 1 : code == 3 ? -1 : 0;
                y += code == 1 ? 1 : code == 2 ? -1 : 0;
                // Has to come before At, which does not check its position.
                ASSERT_TRUE(x >= 0 && y >= 0 && x < f.cols && y < f.rows) << "trail leaves board";
                EXPECT_EQ(At(n, x, y), 0) << "trail enters a cell that is not free";
                EXPECT_TRUE(covered.insert({x, y}).second) << "cell reached twice";
            }
        }
    }
    EXPECT_EQ(minCodes, f.codesMin);
    EXPECT_EQ(maxCodes, f.codesMax);
}

// Range leaves out its end, so this runs maps 0 to 9.
INSTANTIATE_TEST_SUITE_P(AllMaps, CatalogueMap, ::testing::Range(0, 10));

TEST(CatalogueLevels, NoLevelRepeatsAnother) {
    std::set<std::pair<Grid, Grid>> seen;
    for (int m = 0; m < 10; ++m)
        for (int l = 0; l < 20; ++l)
            EXPECT_TRUE(seen.insert({Nums(m, l), Colors(m, l)}).second)
                << "map " << m << " level " << l;
    // Within a map not even the numbers repeat under other colours.
    for (int m = 0; m < 10; ++m) {
        // Stricter than the pair check above, which accepts equal numbers as long as the colours
        // differ. A new set per map still lets different maps share a number grid.
        std::set<Grid> numbers;
        for (int l = 0; l < 20; ++l)
            EXPECT_TRUE(numbers.insert(Nums(m, l)).second) << "map " << m << " level " << l;
    }
}

struct FixedBoard {
    const char* what;
    int map;  // -1: the tutorial board
    std::vector<std::string> rows;
};

TEST(CatalogueFixed, BoardsAreStoredExactlyAsDesigned) {
    const std::vector<FixedBoard> fixed = {
        {"tutorial", -1, {"3/1 . 4/5", "2/4 . .", ". . ."}},
        {"map 0", 0, {"4/4 5/3 3/5", ". . .", ". . .", ". . ."}},
        {"map 5", 5, {"1/9 . 4/5 1/9", ". . . 2/3", "3/2 . . 3/4", "1/9 . . 1/9"}},
        {"map 7",
         7,
         {"1/9 1/9 . . 1/9 1/9", "1/9 . . 3/2 . 1/9", ". 2/2 . . . 5/3", ". . 4/5 6/1 . .",
          "1/9 . . . . 1/9", "1/9 1/9 . 4/4 1/9 1/9"}},
        {"map 4",
         4,
         {". . 4/5 . . . . 6/1", ". . . . . . . .", ". . . . . . . .", ". . 4/5 7/4 . 5/2 . .",
          ". 5/2 . 5/3 . . . .", ". . . 6/4 . 5/2 . 3/5", ". 5/1 . . . 5/1 . 4/3",
          ". . . . . . . ."}},
    };
    for (const auto& f : fixed) {
        SCOPED_TRACE(f.what);
        const auto [nums, colors] = Parse(f.rows);
        // The tutorial has tables of its own with a single board; the other entries are compared
        // with level 0 of their map.
        if (f.map < 0) {
            ASSERT_EQ(MapData::TutorialBoard.size(), 1u);
            EXPECT_EQ(MapData::TutorialBoard[0], nums);
            EXPECT_EQ(MapData::TutorialBoardColorTypes[0], colors);
        } else {
            EXPECT_EQ(Nums(f.map, 0), nums);
            EXPECT_EQ(Colors(f.map, 0), colors);
        }
    }
}

TEST(CatalogueFixed, HintsAreStoredExactlyAsDesigned) {
    struct Expected {
        int map, x, y;
        std::vector<int32_t> codes;
    };
    // Each inner list holds all hints of one map's level 0 in stored order. The map is read from
    // the first entry only, so the entries of a list must agree on it.
    const std::vector<std::vector<Expected>> fixed = {
        {{0, 1, 3, {2, 2, 2, 4}}},
        {{5, 2, 3, {3, 2, 3}}},
        {{4, 3, 4, {1, 3, 1, 3, 1, 3}}, {4, 5, 1, {4, 1, 1, 3}}},
    };
    for (const auto& level : fixed) {
        const auto& stored = HintData::Hints[level[0].map][0];
        ASSERT_EQ(stored.size(), level.size()) << "map " << level[0].map;
        for (size_t i = 0; i < level.size(); ++i) {
            EXPECT_EQ(stored[i].StartPos, engine::Vec3(level[i].x, level[i].y, 0));
            EXPECT_EQ(stored[i].TrailArr, level[i].codes);
        }
    }
}

TEST(CatalogueFixed, BoardOrientationPutsRowZeroOnTop) {
    // Map 0 level 0: three wide, four high, roots along the top row.
    EXPECT_EQ(Nums(0, 0)[0].size(), 3u);
    EXPECT_EQ(Nums(0, 0).size(), 4u);
    // The 5 sits in the top row, so it is found at y = 3. With the rows stored bottom first, this
    // position would hold a free cell.
    EXPECT_EQ(At(Nums(0, 0), 1, 3), 5);
    EXPECT_EQ(At(Colors(0, 0), 1, 3), 3);
    // Map 5 level 0: the four corners are outside.
    for (auto [x, y] : {std::pair{0, 0}, {3, 0}, {0, 3}, {3, 3}}) {
        EXPECT_EQ(At(Nums(5, 0), x, y), 1);
        EXPECT_EQ(At(Colors(5, 0), x, y), 9);
    }
}

TEST(CatalogueDump, WritesOneJsonLinePerBoardInOrder) {
    std::ostringstream os;
    content::WriteLevelsJson(os);
    std::istringstream in(os.str());
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    // One tutorial line plus 10 maps of 20 levels. The ASSERT also guards the fixed indexes below.
    ASSERT_EQ(lines.size(), 201u);
    EXPECT_EQ(lines[0], R"({"map":-1,"level":0,"nums":[[3,0,4],[2,0,0],[0,0,0]],)"
                        R"("colors":[[1,0,5],[4,0,0],[0,0,0]],"hints":[]})");
    EXPECT_EQ(lines[1], R"({"map":0,"level":0,"nums":[[4,5,3],[0,0,0],[0,0,0],[0,0,0]],)"
                        R"("colors":[[4,3,5],[0,0,0],[0,0,0],[0,0,0]],)"
                        R"("hints":[{"x":1,"y":3,"codes":[2,2,2,4]}]})");
    EXPECT_NE(lines[1 + 4 * 20].find(R"("hints":[{"x":3,"y":4,"codes":[1,3,1,3,1,3]},)"
                                     R"({"x":5,"y":1,"codes":[4,1,1,3]}])"),
              std::string::npos);
    for (int m = 0; m < 10; ++m)
        for (int l = 0; l < 20; ++l) {
            // The closing comma matters: without it, the head for level 1 would also match levels
            // 10 to 19.
            const std::string head =
                "{\"map\":" + std::to_string(m) + ",\"level\":" + std::to_string(l) + ",";
            // rfind with position 0 can match only at the start of the line, which makes it a
            // prefix test.
            EXPECT_EQ(lines[1 + m * 20 + l].rfind(head, 0), 0u) << head;
        }
}

}  // namespace
