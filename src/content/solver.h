#pragma once
// Exact solver for Tessadot boards.
//
// Rules it decides: a root of count N owns one path of exactly N cells that starts at the
// root and moves by side steps through free cells without revisiting; every playable cell is
// covered; two side-adjacent cells of one colour conflict unless they are consecutive cells of
// one path. Outside cells (1/9) are never covered and never conflict. A diagonal drag always
// fills a corner cell, so it adds nothing beyond side steps.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "content/cells.h"

namespace levels {

using Row = std::vector<int32_t>;
using Grid = std::vector<Row>;

// Direction codes shared with the board links and the hint trails.
using content::kDown;
using content::kLeft;
using content::kRight;
using content::kUp;

// A board in board coordinates: x from the left, y from the bottom; cell (x, y) is at
// index y * width + x.
struct Board {
    int width = 0;
    int height = 0;
    std::vector<int32_t> nums;
    std::vector<int32_t> colors;

    int Index(int x, int y) const { return y * width + x; }
    int Num(int x, int y) const { return nums[Index(x, y)]; }
    int Color(int x, int y) const { return colors[Index(x, y)]; }
    bool IsOutside(int i) const { return colors[i] == content::kOutsideColor; }
    bool IsRoot(int i) const { return nums[i] != 0 && colors[i] != content::kOutsideColor; }

    // For every cell, the bit mask of its side neighbours on the board (up, down, left,
    // right; bit i is cell i). Boards are at most 64 cells.
    std::vector<uint64_t> SideNeighbours() const;

    // Grids list their rows from the top. Returns an empty error on success.
    static Board FromGrids(const Grid& nums, const Grid& colors, std::string* error);
    Grid NumGrid() const;
    Grid ColorGrid() const;
    // Structural problems: shape, cell encoding, board larger than 64 cells.
    std::string Validate() const;
};

// One root's whole path: its position and the direction codes of its steps.
struct RootPath {
    int x = 0;
    int y = 0;
    std::vector<int32_t> codes;
    friend bool operator==(const RootPath&, const RootPath&) = default;
};

// The cells a path covers, from its root along its steps, as (x, y) board positions.
std::vector<std::pair<int, int>> PathCells(const RootPath& path);
// A solution (the first the search finds) of a board given as the catalogue's grids, or an
// empty list with `error` set (grids that do not read, or no solution).
std::vector<RootPath> SolveGrids(const Grid& nums, const Grid& colors, std::string* error);

struct SolveOptions {
    // Stop once this many solutions are found.
    int limit = 2;
    // Paths that every counted solution must contain (a hint, say).
    std::vector<RootPath> fixed;
};

struct SolveResult {
    std::string error;             // non-empty when the board itself is malformed
    int solutions = 0;             // capped at SolveOptions::limit
    std::vector<RootPath> first;   // the first solution found, roots in index order
    std::vector<RootPath> second;  // the second one, when found
    uint64_t nodes = 0;            // path placements tried by the search
    uint64_t guesses = 0;          // nodes that had more than one way on
    uint64_t work = 0;             // candidate paths weighed: enumerated plus re-tested in search
};

// Counts solutions up to options.limit. Deterministic: the same board always gives the same
// counts, and `work` of the full search is the catalogue's difficulty measure.
SolveResult Solve(const Board& board, const SolveOptions& options = {});

// Independent cell-by-cell check of a full solution against the rules, written plainly so it
// can cross-check the search. Returns an empty string when the solution is valid.
std::string CheckSolution(const Board& board, const std::vector<RootPath>& paths);

// Cells (board indices) that a path visits, the root first. Empty if it leaves the board.
std::vector<int> PathCells(const Board& board, const RootPath& path);

}  // namespace levels
