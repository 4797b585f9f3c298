// The level solver on tiny boards, cross-checked against brute force.
#include "content/solver.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using levels::Board;
using levels::RootPath;
using levels::Solve;
using levels::SolveOptions;

// Rows of "N/c" or "." (free), top row first.
Board Parse(const std::vector<std::string>& rows) {
    // Rows go in as written, so the first string is the top row while y counts upwards:
    // Parse({"2/1 .", ". 2/2"}) puts the colour 1 root at (0, 1) and the colour 2 root at (1, 0).
    levels::Grid nums, colors;
    for (const auto& row : rows) {
        std::istringstream ss(row);
        levels::Row n, c;
        for (std::string tok; ss >> tok;) {
            const size_t slash = tok.find('/');
            // A free cell is 0 in both grids. Any other token needs its slash and a number on each
            // side, because std::stoi throws on text it cannot read.
            n.push_back(tok == "." ? 0 : std::stoi(tok.substr(0, slash)));
            c.push_back(tok == "." ? 0 : std::stoi(tok.substr(slash + 1)));
        }
        nums.push_back(n);
        colors.push_back(c);
    }
    std::string err;
    Board b = Board::FromGrids(nums, colors, &err);
    // EXPECT and not ASSERT: an ASSERT returns without a value, which a function returning a Board
    // does not allow.
    EXPECT_EQ(err, "");
    return b;
}

// The expected count is exact as long as it stays below the limit the test passes to Solve; at the
// limit it would mean "this many or more".
struct Case {
    const char* what;
    std::vector<std::string> rows;
    int solutions;  // with the limit at 10
};

// Each board isolates one rule. In the first, root (0, 1) goes right and (1, 0) goes left, or the
// one goes down and the other up, which makes 2. The 5-cell hook must end in the top right cell,
// so it runs down, right, up, right and its fourth cell lies beside its own root, which makes 0.
TEST(SolverRules, CountsSolutionsOfTinyBoards) {
    const std::vector<Case> cases = {
        {"two colours can swap corners", {"2/1 .", ". 2/2"}, 2},
        {"same colour paths would touch either way", {"2/1 .", ". 2/1"}, 0},
        {"a straight path", {"4/1 . . ."}, 1},
        {"every 4-cell path in a square touches itself", {"4/1 .", ". ."}, 0},
        {"a 5-cell hook may not touch its own root", {"5/1 . .", ". . 1/9"}, 0},
        {"a free cell reached only diagonally stays uncovered", {"2/1 1/9", "1/9 ."}, 0},
        {"outside cells are never covered and never conflict", {"2/1 . 1/9", "1/9 2/2 ."}, 1},
        {"same colour roots side by side", {"2/1 2/1", ". ."}, 0},
        {"same colour paths kept apart by an outside cell", {"2/1 . 1/9 . 2/1"}, 1},
        {"same colour paths meeting beside outside cells", {"2/1 . 1/9", "1/9 . 2/1"}, 0},
        {"a root's own count may not fall short", {"2/1 . ."}, 0},
        {"different colours may touch", {"3/1 . .", "3/2 . ."}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Board b = Parse(c.rows);
        SolveOptions opt;
        opt.limit = 10;
        const auto r = Solve(b, opt);
        EXPECT_EQ(r.error, "");
        EXPECT_EQ(r.solutions, c.solutions);
        if (r.solutions > 0) {
            EXPECT_EQ(levels::CheckSolution(b, r.first), "");
        }
        if (r.solutions > 1) {
            // A second solution is there to check when at least two were found, and it has to
            // differ from the first, or one layout was counted twice.
            EXPECT_EQ(levels::CheckSolution(b, r.second), "");
            EXPECT_NE(r.first, r.second);
        }
    }
}

// The board has exactly two solutions, so the default limit of 2 finds both and a limit of 1 shows
// the search stopping early.
TEST(SolverRules, StopsAtTheLimitAndReturnsSolutionsAsCodes) {
    const Board b = Parse({"2/1 .", ". 2/2"});
    auto r = Solve(b);  // default limit 2
    EXPECT_EQ(r.solutions, 2);
    SolveOptions one;
    one.limit = 1;
    r = Solve(b, one);
    EXPECT_EQ(r.solutions, 1);
    // ASSERT here, since the lines below index both paths and would read past the end of a shorter
    // list.
    ASSERT_EQ(r.first.size(), 2u);
    // Roots come in board index order: (1, 0) first, then (0, 1).
    EXPECT_EQ(r.first[0].x, 1);
    EXPECT_EQ(r.first[0].y, 0);
    EXPECT_EQ(r.first[1].x, 0);
    EXPECT_EQ(r.first[1].y, 1);
    // The root counts as one of its own cells, so a root of 2 has a single step code.
    for (const auto& p : r.first) ASSERT_EQ(p.codes.size(), 1u);
}

// Fixing root (0, 1) to go right leaves (1, 0) just the step left, so two solutions become one. A
// fixed path that cannot be laid gives zero solutions, while a fixed path on a cell that is no
// root is an error.
TEST(SolverRules, FixedPathsNarrowTheSearch) {
    const Board b = Parse({"2/1 .", ". 2/2"});
    SolveOptions opt;
    opt.limit = 10;
    opt.fixed = {{0, 1, {levels::kRight}}};
    auto r = Solve(b, opt);
    EXPECT_EQ(r.solutions, 1);
    EXPECT_EQ(r.first[1], (RootPath{0, 1, {levels::kRight}}));
    opt.fixed = {{0, 1, {levels::kUp}}};  // off the board
    EXPECT_EQ(Solve(b, opt).solutions, 0);
    opt.fixed = {{0, 1, {levels::kRight, levels::kDown}}};  // too long for the root
    EXPECT_EQ(Solve(b, opt).solutions, 0);
    opt.fixed = {{1, 1, {levels::kLeft}}};  // not a root
    EXPECT_NE(Solve(b, opt).error, "");
}

// Two layers report: FromGrids refuses grids whose shapes do not match, and Solve refuses a
// well-shaped board whose contents make no sense.
TEST(SolverRules, MalformedBoardsAreReported) {
    std::string err;
    Board::FromGrids({{0, 0}, {0}}, {{0, 0}, {0}}, &err);
    EXPECT_NE(err, "");
    Board::FromGrids({{0, 0}}, {{0, 0}, {0, 0}}, &err);
    EXPECT_NE(err, "");
    Board b = Board::FromGrids({{2, 0}, {0, 3}}, {{1, 0}, {0, 0}}, &err);  // root with no colour
    EXPECT_EQ(err, "");
    EXPECT_NE(Solve(b).error, "");
    b = Board::FromGrids({{0, 0}}, {{4, 0}}, &err);  // colour on a free cell
    EXPECT_NE(Solve(b).error, "");
    b = Board::FromGrids({levels::Row(9, 0)}, {levels::Row(9, 0)}, &err);
    // The size is set by hand to reach Solve's own check. Both vectors are refilled to 9 * 8 = 72
    // entries so that they agree with the new width and height.
    b.width = 9;
    b.height = 8;  // 72 cells do not fit
    b.nums.assign(72, 0);
    b.colors.assign(72, 0);
    EXPECT_NE(Solve(b).error, "");
}

// The two roots of 3 can cover 6 of the 9 cells at most, so every list below also leaves cells
// uncovered. The test therefore asks for some message and not for a particular one.
TEST(SolverRules, CheckSolutionNamesBrokenRules) {
    const Board b = Parse({"3/1 . .", ". . .", "3/1 . ."});
    struct Bad {
        const char* what;
        std::vector<RootPath> paths;
    };
    using levels::kDown, levels::kLeft, levels::kRight, levels::kUp;
    const std::vector<Bad> bad = {
        {"a cell uncovered", {{0, 2, {kRight, kRight}}}},
        {"too short", {{0, 2, {kRight}}, {0, 0, {kRight, kRight}}}},
        {"same colour touching", {{0, 2, {kRight, kRight}}, {0, 0, {kUp, kRight}}}},
        {"leaves the board", {{0, 2, {kUp, kRight}}, {0, 0, {kRight, kRight}}}},
        {"crosses a root", {{0, 2, {kDown, kDown}}, {0, 0, {kRight, kRight}}}},
    };
    for (const auto& c : bad) EXPECT_NE(levels::CheckSolution(b, c.paths), "") << c.what;
    // The middle row can be covered by no path here, so even the best attempt fails.
    EXPECT_EQ(Solve(b).solutions, 0);
    // With a colour 2 root in the middle row, the colour 1 paths no longer touch and 3 + 3 + 3
    // covers all 9 cells.
    const Board ok = Parse({"3/1 . .", "3/2 . .", "3/1 . ."});
    EXPECT_EQ(
        levels::CheckSolution(
            ok, {{0, 2, {kRight, kRight}}, {0, 1, {kRight, kRight}}, {0, 0, {kRight, kRight}}}),
        "");
    // The last path steps right and then left, back onto its own root, and leaves (2, 0)
    // uncovered.
    EXPECT_NE(
        levels::CheckSolution(
            ok, {{0, 2, {kRight, kRight}}, {0, 1, {kRight, kRight}}, {0, 0, {kRight, kLeft}}}),
        "");
}

// All solutions the slow way: every self-avoiding walk of every root, combined, judged by the
// plain rule check.
int BruteForce(const Board& b) {
    std::vector<int> roots;
    for (int i = 0; i < b.width * b.height; ++i)
        if (b.IsRoot(i)) roots.push_back(i);
    std::vector<std::vector<RootPath>> walks(roots.size());
    for (size_t r = 0; r < roots.size(); ++r) {
        RootPath p{roots[r] % b.width, roots[r] / b.width, {}};
        std::vector<bool> seen(b.width * b.height, false);
        seen[roots[r]] = true;
        // Depth first with undo: `left` is the number of cells still to lay, and `seen` and `p`
        // are restored after each try. The root itself is already laid, so the walk starts at its
        // number less one, and a number of 1 yields the empty path.
        std::function<void(int, int, int)> walk = [&](int x, int y, int left) {
            if (left == 0) {
                walks[r].push_back(p);
                return;
            }
            // Indexed by step code: 1 up, 2 down, 3 left, 4 right. Entry 0 is filler, because the
            // codes start at 1.
            const int dx[] = {0, 0, 0, -1, 1}, dy[] = {0, 1, -1, 0, 0};
            for (int code = 1; code <= 4; ++code) {
                const int nx = x + dx[code], ny = y + dy[code];
                if (nx < 0 || ny < 0 || nx >= b.width || ny >= b.height) continue;
                const int i = b.Index(nx, ny);
                if (seen[i] || b.nums[i] != 0) continue;
                seen[i] = true;
                p.codes.push_back(code);
                walk(nx, ny, left - 1);
                p.codes.pop_back();
                seen[i] = false;
            }
        };
        walk(p.x, p.y, b.nums[roots[r]] - 1);
    }
    int count = 0;
    std::vector<RootPath> sol;
    // Picks one walk per root and judges complete picks. On the corner-swap board each root has 2
    // walks, so 4 combinations are checked and 2 pass. A root with no walk at all makes the count
    // 0.
    std::function<void(size_t)> combine = [&](size_t r) {
        if (r == roots.size()) {
            count += levels::CheckSolution(b, sol).empty();
            return;
        }
        for (const auto& w : walks[r]) {
            sol.push_back(w);
            combine(r + 1);
            sol.pop_back();
        }
    };
    combine(0);
    return count;
}

TEST(SolverCrossCheck, AgreesWithBruteForceOnRandomSmallBoards) {
    uint64_t state = 12345;
    // A fixed generator with a fixed start gives the same boards on each run, so a failing board
    // number can be replayed. The high bits are used because the low bits of such a generator
    // repeat quickly.
    auto rnd = [&](int n) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<int>((state >> 33) % static_cast<uint64_t>(n));
    };
    int withOne = 0, withMore = 0;
    for (int t = 0; t < 600; ++t) {
        Board b;
        // Sides of 2 to 4 give 4 to 16 cells, small enough to try every combination of walks.
        b.width = 2 + rnd(3);
        b.height = 2 + rnd(3);
        const int n = b.width * b.height;
        b.nums.assign(n, 0);
        b.colors.assign(n, 0);
        std::vector<int> cells(n);
        for (int i = 0; i < n; ++i) cells[i] = i;
        for (int i = n - 1; i > 0; --i) std::swap(cells[i], cells[rnd(i + 1)]);
        int left = n, k = 0;
        // About one board in four gets an outside cell. It comes from the end of the shuffled list
        // and the roots from the front, so the two cannot fall on the same cell.
        if (rnd(4) == 0) {
            b.nums[cells[n - 1]] = 1;
            b.colors[cells[n - 1]] = 9;
            --left;
        }
        // Numbers of 2 to 5 are dealt until fewer than two cells remain. With 6 cells and a first
        // number of 5, one cell is left over, and both solvers must then answer 0.
        while (left >= 2 && k < n - 1) {
            const int count = std::min(left, 2 + rnd(4));
            b.nums[cells[k]] = count;
            b.colors[cells[k]] = 1 + rnd(3);
            left -= count;
            ++k;
        }
        SolveOptions opt;
        // Must lie above the true count of any sample board: Solve stops at its limit and the
        // brute force does not.
        opt.limit = 1000;
        const auto r = Solve(b, opt);
        const int expected = BruteForce(b);
        ASSERT_EQ(r.solutions, expected) << "board " << t;
        if (r.solutions > 0) {
            ASSERT_EQ(levels::CheckSolution(b, r.first), "");
        }
        withOne += expected == 1;
        withMore += expected > 1;
    }
    // The sample must exercise both unique and ambiguous boards to mean anything.
    EXPECT_GT(withOne, 20);
    EXPECT_GT(withMore, 5);
}

}  // namespace
