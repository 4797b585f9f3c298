/*
 * Solves boards as an exact cover: each root must get one candidate path so that together they
 * fill every playable cell and same-coloured paths never touch. Solve hands the board to a Search,
 * which validates it, lists the candidates of each root once, then recurses, placing one candidate
 * at a time and narrowing the lists of the roots still open. The rest converts between top-down
 * grids and the bottom-up cell order, turns step codes into cells, and checks a finished solution
 * from the rules alone, without using the search.
 */
#include "content/solver.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>
#include <limits>

#include "content/path_candidates.h"

namespace levels {
namespace {

// One bit per cell in a uint64_t mask, so a larger board cannot be represented.
constexpr int kMaxCells = 64;
// Indexed directly by colour; Validate admits root colours 1 to 5 only, so every index fits.
constexpr int kColorSlots = 10;

// Expects two side neighbours; any pair that is not up, down or left is reported as right. Rows
// count from the bottom, so on a board 4 wide the step from 5 to 9 is up. The vertical tests come
// first because on a board one cell wide the next index is also the cell above.
int StepCode(const Board& b, int from, int to) {
    if (to == from + b.width) return kUp;
    if (to == from - b.width) return kDown;
    if (to == from - 1) return kLeft;
    return kRight;
}

// One search over one board. It keeps references to the board and the options, so both must
// outlive it, and its counters and lists are not reset, so Run is meant for a single call.
class Search {
  public:
    Search(const Board& board, const SolveOptions& options) : b_(board), opt_(options) {}

    SolveResult Run() {
        SolveResult res;
        res.error = b_.Validate();
        if (!res.error.empty()) return res;
        if (!Prepare(&res.error)) return res;
        // Conflicting roots are not an error: the result simply reports zero solutions.
        if (!impossible_) {
            std::vector<Span> lists(roots_.size());
            bool ok = true;
            for (size_t r = 0; r < roots_.size(); ++r) {
                // Each root starts with all its candidates open, written to the arena as indexes
                // into its own candidate list.
                lists[r] = {static_cast<uint32_t>(arena_.size()), 0};
                for (uint32_t k = 0; k < cands_[r].size(); ++k) arena_.push_back(k);
                work_ += cands_[r].size();
                lists[r].len = static_cast<uint32_t>(cands_[r].size());
                if (lists[r].len == 0) ok = false;
            }
            chosen_.assign(roots_.size(), -1);
            if (ok) Node(0, lists, 0);
        }
        res.solutions = found_;
        res.nodes = nodes_;
        res.guesses = guesses_;
        res.work = work_;
        res.first = ToPaths(first_);
        res.second = ToPaths(second_);
        return res;
    }

  private:
    // A stretch of the arena, held as an offset rather than a pointer because the arena may
    // reallocate while child lists are appended.
    struct Span {
        uint32_t begin;
        uint32_t len;
    };

    // Builds the masks, the roots and their candidates. Returns false only with a message in
    // error; a board that merely cannot be solved still returns true.
    bool Prepare(std::string* error) {
        const int n = b_.width * b_.height;
        nbr_ = b_.SideNeighbours();
        for (int i = 0; i < n; ++i) {
            if (b_.IsOutside(i)) continue;
            playable_ |= Bit(i);
            if (b_.nums[i] == 0) {
                free_ |= Bit(i);
            } else {
                if (b_.nums[i] > kMaxPathCount) {
                    *error = "root count " + std::to_string(b_.nums[i]) + " is too large";
                    return false;
                }
                roots_.push_back({i, b_.nums[i], b_.colors[i]});
            }
        }
        // This must be complete before any candidates are listed, because Enumerate takes the
        // rivals of a root from it.
        for (auto& r : roots_) rootsOfColor_[r.color] |= Bit(r.cell);
        // Two same-coloured roots side by side conflict whatever is drawn.
        for (auto& r : roots_) {
            if (nbr_[r.cell] & rootsOfColor_[r.color]) impossible_ = true;
        }
        cands_.resize(roots_.size());
        for (size_t r = 0; r < roots_.size(); ++r) Enumerate(static_cast<int>(r));
        // A fixed path narrows its root to that one candidate.
        for (const auto& f : opt_.fixed) {
            std::vector<int> cells = PathCells(b_, f);
            int root = -1;
            for (size_t r = 0; r < roots_.size(); ++r) {
                // The range test comes before Index, as an x equal to the width would otherwise
                // land on the first cell of the next row up.
                if (f.x >= 0 && f.x < b_.width && f.y >= 0 && f.y < b_.height &&
                    roots_[r].cell == b_.Index(f.x, f.y))
                    root = static_cast<int>(r);
            }
            if (root < 0) {
                *error = "fixed path does not start at a root";
                return false;
            }
            std::vector<Candidate> keep;
            for (const auto& c : cands_[root]) {
                // The length is compared first so that the cell comparison stays within this
                // candidate's stretch of the sequence list. A path that leaves the board has no
                // cells and matches nothing, which leaves the root without candidates and the
                // board without solutions.
                if (static_cast<int>(cells.size()) == roots_[root].count &&
                    std::equal(cells.begin(), cells.end(), seqs_.begin() + c.seq))
                    keep.push_back(c);
            }
            cands_[root] = keep;
        }
        return true;
    }

    void Enumerate(int r) {
        const Root& root = roots_[r];
        // The root's own bit is taken out, or the second cell of every path would count as
        // touching a rival.
        const uint64_t rivals = rootsOfColor_[root.color] & ~Bit(root.cell);
        AppendCandidates(nbr_, free_, root, rivals, cands_[r], seqs_);
    }

    // Returns true once the solution limit is reached.
    bool Node(uint64_t used, const std::vector<Span>& lists, uint64_t placed) {
        ++nodes_;
        const int nr = static_cast<int>(roots_.size());
        if (placed == AllRoots()) {
            // Placing every root is not enough: the paths may still leave free cells bare.
            // Candidates include their root, so a full cover equals the playable mask exactly.
            if (used != playable_) return false;
            ++found_;
            if (found_ == 1) first_ = chosen_;
            if (found_ == 2) second_ = chosen_;
            // The search stops here at the limit, so a count equal to the limit means at least
            // that many solutions.
            return found_ >= opt_.limit;
        }
        // Saturating per-cell counts of the candidates that could still cover each cell.
        const uint64_t open = free_ & ~used;
        // A cell's bit in c1, c2, c3 or c4 means at least one, two, three or four open candidates
        // cover it.
        uint64_t c1 = 0, c2 = 0, c3 = 0, c4 = 0;
        int bestRoot = -1;
        uint32_t bestLen = std::numeric_limits<uint32_t>::max();
        for (int r = 0; r < nr; ++r) {
            if (placed & Bit(r)) continue;
            const Span s = lists[r];
            if (s.len < bestLen) {
                bestLen = s.len;
                bestRoot = r;
            }
            for (uint32_t i = 0; i < s.len; ++i) {
                const uint64_t m = cands_[r][arena_[s.begin + i]].cells & open;
                // Updated from the highest count down, so that one candidate raises a cell by one
                // step only; setting c1 first would carry the same candidate straight on into c2.
                c4 |= c3 & m;
                c3 |= c2 & m;
                c2 |= c1 & m;
                c1 |= m;
            }
        }
        if (open & ~c1) return false;  // some cell can no longer be reached

        // Branch where the fewest alternatives are: a cell or a root.
        branch_.clear();
        // Branches on the lowest-numbered cell of the mask. Exactly one placed path covers that
        // cell in any solution, so the branches miss no solution and count none twice.
        auto pickCell = [&](uint64_t cellsWithCount) {
            const int cell = std::countr_zero(cellsWithCount);
            for (int r = 0; r < nr; ++r) {
                if (placed & Bit(r)) continue;
                const Span s = lists[r];
                for (uint32_t i = 0; i < s.len; ++i) {
                    const uint32_t k = arena_[s.begin + i];
                    if (cands_[r][k].cells & Bit(cell)) branch_.push_back({r, k});
                }
            }
        };
        auto pickRoot = [&]() {
            const Span s = lists[bestRoot];
            for (uint32_t i = 0; i < s.len; ++i) branch_.push_back({bestRoot, arena_[s.begin + i]});
        };
        // Exact counts come from neighbouring levels: covered at least once but not twice means
        // one candidate, and so on.
        const uint64_t once = open & c1 & ~c2, twice = open & c2 & ~c3, thrice = open & c3 & ~c4;
        // Forced moves go first, then two-way choices, then three-way cells. At equal counts a
        // cell beats a root, but a root with one candidate left goes before a cell with two.
        if (once) {
            pickCell(once);
        } else if (bestLen <= 1) {
            pickRoot();
        } else if (twice) {
            pickCell(twice);
        } else if (bestLen <= 2) {
            pickRoot();
        } else if (thrice) {
            pickCell(thrice);
        } else {
            pickRoot();
        }
        // A single option is a forced move, not a guess.
        if (branch_.size() > 1) ++guesses_;

        // Copied because the recursive calls clear and refill branch_ while this loop is still
        // running.
        const std::vector<std::pair<int, uint32_t>> options = branch_;
        std::vector<Span> child(nr);
        for (const auto& [r, k] : options) {
            const Candidate& c = cands_[r][k];
            const int color = roots_[r].color;
            // The arena works as a stack: lists for this option are pushed above the mark and
            // dropped together once the option has been tried.
            const size_t mark = arena_.size();
            bool alive = true;
            for (int q = 0; q < nr && alive; ++q) {
                // The entry for r itself may be stale in child, which is harmless because r is
                // marked as placed below and its list is no longer read.
                if ((placed & Bit(q)) || q == r) continue;
                // Other roots lose candidates that share a cell with this path; roots of the same
                // colour also lose those that use a cell beside it.
                const uint64_t block = c.cells | (roots_[q].color == color ? c.ring : 0);
                const Span s = lists[q];
                work_ += s.len;
                const uint32_t begin = static_cast<uint32_t>(arena_.size());
                for (uint32_t i = 0; i < s.len; ++i) {
                    const uint32_t kk = arena_[s.begin + i];
                    if ((cands_[q][kk].cells & block) == 0) arena_.push_back(kk);
                }
                child[q] = {begin, static_cast<uint32_t>(arena_.size() - begin)};
                // A root with nothing left ends this option at once, without filtering the
                // remaining roots.
                if (child[q].len == 0) alive = false;
            }
            if (alive) {
                chosen_[r] = static_cast<int>(k);
                const bool done = Node(used | c.cells, child, placed | Bit(r));
                chosen_[r] = -1;
                // Returning without trimming the arena is fine, as the whole search unwinds and
                // the solutions were copied when found.
                if (done) return true;
            }
            arena_.resize(mark);
        }
        return false;
    }

    // One bit per root: three roots give 8 - 1 = 7. Sixty-four roots need their own case because
    // shifting a 64-bit value by 64 is undefined.
    uint64_t AllRoots() const {
        return roots_.size() >= 64 ? ~uint64_t{0} : Bit(static_cast<int>(roots_.size())) - 1;
    }

    // Turns chosen candidate indexes back into step codes. An empty list means that solution was
    // never found and gives no paths; otherwise each root yields one code fewer than its count.
    std::vector<RootPath> ToPaths(const std::vector<int>& chosen) const {
        std::vector<RootPath> out;
        if (chosen.empty()) return out;
        for (size_t r = 0; r < roots_.size(); ++r) {
            const Candidate& c = cands_[r][chosen[r]];
            RootPath p;
            p.x = roots_[r].cell % b_.width;
            p.y = roots_[r].cell / b_.width;
            for (int i = 1; i < roots_[r].count; ++i)
                p.codes.push_back(StepCode(b_, seqs_[c.seq + i - 1], seqs_[c.seq + i]));
            out.push_back(std::move(p));
        }
        return out;
    }

    const Board& b_;
    const SolveOptions& opt_;
    std::vector<uint64_t> nbr_;
    uint64_t playable_ = 0;
    uint64_t free_ = 0;
    std::array<uint64_t, kColorSlots> rootsOfColor_{};
    bool impossible_ = false;
    std::vector<Root> roots_;
    // Fixed once Prepare returns, since the arena, the branches and the chosen lists all refer to
    // candidates by their index here.
    std::vector<std::vector<Candidate>> cands_;
    std::vector<int> seqs_;
    std::vector<uint32_t> arena_;
    std::vector<std::pair<int, uint32_t>> branch_;
    // The candidate index for each root, -1 while unplaced; the other two are snapshots of the
    // first two solutions.
    std::vector<int> chosen_, first_, second_;
    int found_ = 0;
    uint64_t nodes_ = 0;
    uint64_t guesses_ = 0;
    uint64_t work_ = 0;
};

}  // namespace

// Needs a board of at most 64 cells, as each neighbour becomes a bit. Cells outside the shape are
// included, so callers must mask them off.
std::vector<uint64_t> Board::SideNeighbours() const {
    std::vector<uint64_t> nbr(static_cast<size_t>(width * height), 0);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint64_t m = 0;
            if (y + 1 < height) m |= Bit(Index(x, y + 1));
            if (y > 0) m |= Bit(Index(x, y - 1));
            if (x > 0) m |= Bit(Index(x - 1, y));
            if (x + 1 < width) m |= Bit(Index(x + 1, y));
            nbr[static_cast<size_t>(Index(x, y))] = m;
        }
    }
    return nbr;
}

// Works on coordinates without a board, so nothing is checked against the edges: codes 1 and 4
// from (2, 0) give (2, 0), (2, 1), (3, 1).
std::vector<std::pair<int, int>> PathCells(const RootPath& path) {
    std::vector<std::pair<int, int>> cells{{path.x, path.y}};
    int x = path.x, y = path.y;
    for (int32_t code : path.codes) {
        x += code == 3 ? -1 : code == 4 ? 1 : 0;
        y += code == 1 ? 1 : code == 2 ? -1 : 0;
        cells.push_back({x, y});
    }
    return cells;
}

// The error pointer must not be null here, unlike in FromGrids. The search stops at the first
// solution, so success does not show that it is the only one.
std::vector<RootPath> SolveGrids(const Grid& nums, const Grid& colors, std::string* error) {
    Board board = Board::FromGrids(nums, colors, error);
    if (!error->empty()) return {};
    SolveOptions so;
    so.limit = 1;
    SolveResult r = Solve(board, so);
    if (r.solutions != 1) {
        *error = "no solution";
        return {};
    }
    return r.first;
}

// Checks every row's length before reading any cell. On failure the board comes back default-made
// with the reason in error, which is cleared on success and may be null.
Board Board::FromGrids(const Grid& nums, const Grid& colors, std::string* error) {
    Board b;
    std::string err;
    if (nums.empty() || nums[0].empty()) {
        err = "empty grid";
    } else if (colors.size() != nums.size()) {
        err = "number and colour grids have different row counts";
    } else {
        b.height = static_cast<int>(nums.size());
        b.width = static_cast<int>(nums[0].size());
        for (size_t r = 0; r < nums.size() && err.empty(); ++r) {
            if (nums[r].size() != nums[0].size() || colors[r].size() != nums[0].size())
                err = "row " + std::to_string(r) + " has a different length";
        }
    }
    if (err.empty()) {
        b.nums.assign(b.width * b.height, 0);
        b.colors.assign(b.width * b.height, 0);
        for (int y = 0; y < b.height; ++y) {
            for (int x = 0; x < b.width; ++x) {
                // Grids list the top row first while y counts from the bottom: with three rows, y
                // = 0 reads row 2.
                b.nums[b.Index(x, y)] = nums[b.height - 1 - y][x];
                b.colors[b.Index(x, y)] = colors[b.height - 1 - y][x];
            }
        }
    } else {
        b = Board{};
    }
    if (error) *error = err;
    return b;
}

// Undoes the row flip of FromGrids, so the result lists the top row first again.
Grid Board::NumGrid() const {
    Grid g(height, Row(width));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) g[height - 1 - y][x] = Num(x, y);
    return g;
}

Grid Board::ColorGrid() const {
    Grid g(height, Row(width));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) g[height - 1 - y][x] = Color(x, y);
    return g;
}

std::string Board::Validate() const {
    if (width <= 0 || height <= 0) return "empty board";
    // Checked before any mask is built, since a cell index of 64 or more has no bit.
    if (width * height > kMaxCells) return "board has more than 64 cells";
    if (static_cast<int>(nums.size()) != width * height ||
        static_cast<int>(colors.size()) != width * height)
        return "cell arrays do not match the board size";
    for (int i = 0; i < width * height; ++i) {
        const int n = nums[i], c = colors[i];
        // The three legal kinds of cell: free, outside the shape, and a root with a path colour.
        const bool ok = (n == 0 && c == 0) || (n == 1 && c == content::kOutsideColor) ||
                        (n >= 1 && c >= 1 && c <= 5);
        if (!ok) {
            return "cell (" + std::to_string(i % width) + ", " + std::to_string(i / width) +
                   ") has number " + std::to_string(n) + " and colour " + std::to_string(c);
        }
    }
    return "";
}

// Returns the cell indexes with the start first, or nothing at all if the start or any step is off
// the board or a code is unknown, so an empty result means failure.
std::vector<int> PathCells(const Board& board, const RootPath& path) {
    std::vector<int> cells;
    int x = path.x, y = path.y;
    if (x < 0 || y < 0 || x >= board.width || y >= board.height) return {};
    cells.push_back(board.Index(x, y));
    for (int32_t code : path.codes) {
        switch (code) {
            case kUp:
                ++y;
                break;
            case kDown:
                --y;
                break;
            case kLeft:
                --x;
                break;
            case kRight:
                ++x;
                break;
            default:
                return {};
        }
        if (x < 0 || y < 0 || x >= board.width || y >= board.height) return {};
        cells.push_back(board.Index(x, y));
    }
    return cells;
}

SolveResult Solve(const Board& board, const SolveOptions& options) {
    Search s(board, options);
    return s.Run();
}

// Returns an empty string for a valid solution, otherwise the first rule broken.
std::string CheckSolution(const Board& b, const std::vector<RootPath>& paths) {
    if (std::string e = b.Validate(); !e.empty()) return e;
    const int n = b.width * b.height;
    // For each cell, the path covering it and its position along that path; -1 means not covered.
    std::vector<int> owner(n, -1), order(n, -1), color(n, 0);
    for (int i = 0; i < n; ++i) color[i] = b.colors[i];
    std::vector<bool> rootUsed(n, false);
    for (size_t p = 0; p < paths.size(); ++p) {
        const RootPath& path = paths[p];
        std::vector<int> cells = PathCells(b, path);
        if (cells.empty()) return "path " + std::to_string(p) + " leaves the board";
        const int root = cells[0];
        if (!b.IsRoot(root)) return "path " + std::to_string(p) + " does not start at a root";
        if (rootUsed[root]) return "two paths start at one root";
        rootUsed[root] = true;
        if (static_cast<int>(cells.size()) != b.nums[root])
            return "path " + std::to_string(p) + " has the wrong length";
        for (size_t i = 0; i < cells.size(); ++i) {
            const int c = cells[i];
            if (i > 0 && b.nums[c] != 0)
                return "path " + std::to_string(p) + " enters a taken cell";
            // Catches a path crossing itself as well as two paths overlapping.
            if (owner[c] != -1) return "cell covered twice";
            owner[c] = static_cast<int>(p);
            order[c] = static_cast<int>(i);
            color[c] = b.colors[root];
        }
    }
    for (int i = 0; i < n; ++i) {
        // A root that was given no path is caught here too, since its own cell stays without an
        // owner.
        if (!b.IsOutside(i) && owner[i] == -1) return "a playable cell is left uncovered";
    }
    // Every side pair once: right and up neighbours.
    for (int y = 0; y < b.height; ++y) {
        for (int x = 0; x < b.width; ++x) {
            const int a = b.Index(x, y);
            for (int nb : {x + 1 < b.width ? a + 1 : -1, y + 1 < b.height ? a + b.width : -1}) {
                if (nb < 0 || color[a] == content::kOutsideColor ||
                    color[nb] == content::kOutsideColor || color[a] != color[nb])
                    continue;
                // Only consecutive cells of one path may touch. A path going up, right, down ends
                // beside its root with positions 3 and 0, so it is refused.
                const bool linked = owner[a] == owner[nb] && std::abs(order[a] - order[nb]) == 1;
                if (!linked) {
                    return "same-coloured cells touch at (" + std::to_string(x) + ", " +
                           std::to_string(y) + ")";
                }
            }
        }
    }
    return "";
}

}  // namespace levels
