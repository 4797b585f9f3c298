/*
 * Makes puzzle boards with exactly one solution and checks finished boards against the same
 * recipes. MakeLevel draws path lengths, lays them as snakes, colours them, then alters the layout
 * step by step until the solver counts one solution; a layout that fails, there or at the grader,
 * is dropped for a new one. VerifyLevel and CheckLevelFigures take grids and hints and report what
 * breaks a recipe. Cell sets are 64-bit masks, so a board has at most 64 cells. One Random serves
 * a whole MakeLevel call, so adding, dropping or moving a draw changes what a seed gives.
 */
#include "content/generator.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <functional>
#include <map>
#include <set>

#include "content/cells.h"
#include "content/grader.h"
#include "content/random.h"

namespace levels {
namespace {

// ---------------------------------------------------------------------------------------------
// Figures and fixed boards.

std::array<int, kLevelsPerMap> Runs(std::initializer_list<std::pair<int, int>> runs) {
    // Expands (value, times) pairs into one value per level: {{3, 5}, {2, 5}, ...} gives 3 for
    // levels 0 to 4 and 2 for levels 5 to 9. The times must not add up to more than kLevelsPerMap;
    // levels left over stay 0.
    std::array<int, kLevelsPerMap> out{};
    int i = 0;
    for (auto [value, times] : runs)
        for (int t = 0; t < times; ++t) out[i++] = value;
    return out;
}

// Every level of a map covers the map's dots (the game's map table).
std::array<MapRecipe, kMapCount> WithDots(std::array<MapRecipe, kMapCount> recipes) {
    // The recipe table leaves the dot count out and takes it from kMaps here, so both tables must
    // list the maps in the same order.
    for (int m = 0; m < kMapCount; ++m) recipes[m].playable = content::kMaps[m].dots;
    return recipes;
}

}  // namespace

const std::array<MapRecipe, kMapCount>& MapRecipes() {
    // Built on the first call and shared from then on. Shape rows are written from the top, with
    // '1' for a playable cell; an empty shape means the full rectangle.
    static const std::array<MapRecipe, kMapCount> recipes = WithDots({{
        {"SQ_12", 4, 3, {}, Runs({{3, 5}, {2, 5}, {3, 5}, {4, 5}}), 2, 4, 2, 9, 2, 1, 2, 5},
        {"SQ_16", 4, 4, {}, Runs({{3, 5}, {4, 5}, {5, 5}, {6, 5}}), 3, 5, 2, 8, 2, 1, 2, 5},
        {"SQ_25", 5, 5, {}, Runs({{5, 5}, {6, 5}, {7, 5}, {8, 5}}), 5, 5, 2, 7, 2, 1, 2, 6},
        {"SQ_36", 6, 6, {}, Runs({{7, 5}, {8, 5}, {9, 5}, {10, 5}}), 5, 5, 2, 8, 2, 1, 3, 7},
        {"SQ_64",
         8,
         8,
         {},
         {13, 13, 13, 13, 15, 14, 14, 14, 14, 15, 15, 15, 15, 15, 16, 16, 16, 16, 16, 13},
         5,
         5,
         2,
         9,
         4,
         2,
         2,
         7},
        {"DM_12",
         4,
         4,
         {"0110", "1111", "1111", "0110"},
         Runs({{4, 16}, {5, 4}}),
         3,
         5,
         2,
         6,
         2,
         1,
         1,
         5},
        {"DM_21",
         5,
         5,
         {"01110", "11111", "11111", "11111", "01110"},
         Runs({{5, 15}, {6, 5}}),
         5,
         5,
         2,
         6,
         2,
         1,
         2,
         5},
        {"DM_24",
         6,
         6,
         {"001100", "011110", "111111", "111111", "011110", "001100"},
         Runs({{6, 20}}),
         5,
         5,
         2,
         7,
         2,
         1,
         3,
         6},
        {"DM_37",
         7,
         7,
         {"0011100", "0111110", "1111111", "1111111", "1111111", "0111110", "0011100"},
         Runs({{7, 20}}),
         5,
         5,
         3,
         8,
         2,
         1,
         4,
         7},
        {"DM_52",
         8,
         8,
         {"00111100", "01111110", "11111111", "11111111", "11111111", "11111111", "01111110",
          "00111100"},
         Runs({{11, 10}, {10, 10}}),
         5,
         5,
         2,
         9,
         3,
         2,
         3,
         8},
    }});
    return recipes;
}

const FixedLevel& TutorialLevel() {
    // Map -1 has no recipe, so it must not be used as an index into MapRecipes. The counts 3, 4
    // and 2 add up to the nine cells of the board.
    static const FixedLevel tutorial{
        -1, {{3, 0, 4}, {2, 0, 0}, {0, 0, 0}}, {{1, 0, 5}, {4, 0, 0}, {0, 0, 0}}, {}};
    return tutorial;
}

const std::vector<FixedLevel>& FixedLevels() {
    // Grid rows run from the top, but a hint's y counts from the bottom. In the first board the
    // hint at (1, 3) is the 5 in the top row, and its four steps cover the other four cells of
    // that path.
    static const std::vector<FixedLevel> fixed = {
        {0,
         {{4, 5, 3}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
         {{4, 3, 5}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
         {{1, 3, {kDown, kDown, kDown, kRight}}}},
        {4,
         {{0, 0, 4, 0, 0, 0, 0, 6},
          {0, 0, 0, 0, 0, 0, 0, 0},
          {0, 0, 0, 0, 0, 0, 0, 0},
          {0, 0, 4, 7, 0, 5, 0, 0},
          {0, 5, 0, 5, 0, 0, 0, 0},
          {0, 0, 0, 6, 0, 5, 0, 3},
          {0, 5, 0, 0, 0, 5, 0, 4},
          {0, 0, 0, 0, 0, 0, 0, 0}},
         {{0, 0, 5, 0, 0, 0, 0, 1},
          {0, 0, 0, 0, 0, 0, 0, 0},
          {0, 0, 0, 0, 0, 0, 0, 0},
          {0, 0, 5, 4, 0, 2, 0, 0},
          {0, 2, 0, 3, 0, 0, 0, 0},
          {0, 0, 0, 4, 0, 2, 0, 5},
          {0, 1, 0, 0, 0, 1, 0, 3},
          {0, 0, 0, 0, 0, 0, 0, 0}},
         {{3, 4, {kUp, kLeft, kUp, kLeft, kUp, kLeft}}, {5, 1, {kRight, kUp, kUp, kLeft}}}},
        {5,
         {{1, 0, 4, 1}, {0, 0, 0, 2}, {3, 0, 0, 3}, {1, 0, 0, 1}},
         {{9, 0, 5, 9}, {0, 0, 0, 3}, {2, 0, 0, 4}, {9, 0, 0, 9}},
         {{2, 3, {kLeft, kDown, kLeft}}}},
        {7,
         {{1, 1, 0, 0, 1, 1},
          {1, 0, 0, 3, 0, 1},
          {0, 2, 0, 0, 0, 5},
          {0, 0, 4, 6, 0, 0},
          {1, 0, 0, 0, 0, 1},
          {1, 1, 0, 4, 1, 1}},
         {{9, 9, 0, 0, 9, 9},
          {9, 0, 0, 2, 0, 9},
          {0, 2, 0, 0, 0, 3},
          {0, 0, 5, 1, 0, 0},
          {9, 0, 0, 0, 0, 9},
          {9, 9, 0, 4, 9, 9}},
         {}},
    };
    return fixed;
}

uint64_t Effort(const Board& board) {
    return GradeBoard(board).work;
}

namespace {

// The one must be 64 bits wide: an 8 x 8 board uses bits 0 to 63, which a shifted int could not
// reach.
uint64_t Bit(int i) {
    return uint64_t{1} << i;
}

// The playing shape of a map in board coordinates.
struct Shape {
    // Cell (x, y) has index y * w + x, with y = 0 at the bottom. w and h must stay declared before
    // nbr, because members are initialised in that order and nbr is sized from them.
    int w = 0, h = 0;
    uint64_t playable = 0;
    std::vector<uint64_t> nbr;
    explicit Shape(const MapRecipe& recipe) : w(recipe.cols), h(recipe.rows), nbr(w * h, 0) {
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const int i = y * w + x;
                // Recipe rows start at the top and board rows at the bottom, hence h - 1 - y.
                const bool in = recipe.shape.empty() || recipe.shape[h - 1 - y][x] == '1';
                if (in) playable |= Bit(i);
                if (y + 1 < h) nbr[i] |= Bit(i + w);
                if (y > 0) nbr[i] |= Bit(i - w);
                if (x > 0) nbr[i] |= Bit(i - 1);
                if (x + 1 < w) nbr[i] |= Bit(i + 1);
            }
        }
        // This has to wait until the loops have completed the playable mask. Afterwards no
        // neighbour set holds an outside cell, so walks over nbr cannot leave the shape.
        for (auto& m : nbr) m &= playable;
    }
};

// The intended solution of a level being made: paths (root first) and their colours.
struct Layout {
    // Each path lists cell indices in walking order, so neighbours in the list must be neighbours
    // on the board.
    std::vector<std::vector<int>> paths;
    // Parallel to paths: colors[p] belongs to paths[p].
    std::vector<int> colors;
};

// Writes only what a player sees: a root holds the length of its path and the path's colour, the
// rest of the path stays 0. Outside cells count as 1, which makes the numbers add up to width
// times height.
Board ToBoard(const Shape& s, const Layout& l) {
    Board b;
    b.width = s.w;
    b.height = s.h;
    b.nums.assign(s.w * s.h, 0);
    b.colors.assign(s.w * s.h, 0);
    for (int i = 0; i < s.w * s.h; ++i) {
        if (!(s.playable & Bit(i))) {
            b.nums[i] = 1;
            b.colors[i] = content::kOutsideColor;
        }
    }
    for (size_t p = 0; p < l.paths.size(); ++p) {
        b.nums[l.paths[p][0]] = static_cast<int>(l.paths[p].size());
        b.colors[l.paths[p][0]] = l.colors[p];
    }
    return b;
}

// Reads each step from the difference of two indices. With w = 3 the cells 10, 7, 4, 1, 2 start at
// (1, 3) and give down, down, down, right. Right is the fallback, so cells that do not touch would
// be coded wrongly without notice.
RootPath ToRootPath(const Shape& s, const std::vector<int>& cells) {
    RootPath p{cells[0] % s.w, cells[0] / s.w, {}};
    for (size_t i = 1; i < cells.size(); ++i) {
        const int a = cells[i - 1], b = cells[i];
        p.codes.push_back(b == a + s.w ? kUp : b == a - s.w ? kDown : b == a - 1 ? kLeft : kRight);
    }
    return p;
}

// Random composition of the playable cells into k lengths within [lo, hi]; `need` > 0 asks
// for one piece of exactly that length.
bool Composition(int total, int k, int lo, int hi, int need, Random& rng, std::vector<int>& out) {
    // k pieces between lo and hi can only add up to something from k * lo to k * hi. Each piece
    // then starts at lo, and rem is what is left to hand out.
    if (k * lo > total || k * hi < total) return false;
    out.assign(k, lo);
    std::vector<bool> locked(k, false);
    int rem = total - k * lo;
    // The other k - 1 pieces must still be able to make up the remainder. With total 12, k 3, lo 2
    // and need 9 there are 3 cells left for two pieces that want at least 4, so it fails.
    if (need > 0) {
        if (need - lo > rem || (total - need) > (k - 1) * hi || (total - need) < (k - 1) * lo)
            return false;
        out[0] = need;
        // Locked keeps the loops below from growing this piece past the length asked for.
        locked[0] = true;
        rem -= need - lo;
    }
    if (rng.draw() == Draw::kExact) {
        // Whole-number weights of about the same spread as the catalogue's exponential ones
        // (a geometric count of halvings plus a uniform part), with no library maths.
        std::vector<int> weight(k);
        // The bit set at 62 caps the count of trailing zeros, so a weight lies between 4 and 64 *
        // 62 + 63 + 4 = 4035. It is never zero, and the sum over the pieces stays well inside an
        // int.
        for (auto& w : weight)
            w = 64 * std::countr_zero(rng.Next() | (uint64_t{1} << 62)) + rng.Below(64) + 4;
        // Hands out the spare cells one at a time, each to a piece drawn in proportion to its
        // weight among those still below hi.
        while (rem > 0) {
            int sum = 0;
            for (int i = 0; i < k; ++i)
                if (!locked[i] && out[i] < hi) sum += weight[i];
            if (sum <= 0) return false;
            // Walks the weights until pick drops below zero. With weights 10 and 30, picks 0 to 9
            // choose the first piece and 10 to 39 the second, so the test has to be strict.
            int pick = rng.Below(sum);
            int chosen = -1;
            for (int i = 0; i < k; ++i) {
                if (locked[i] || out[i] >= hi) continue;
                chosen = i;
                pick -= weight[i];
                if (pick < 0) break;
            }
            ++out[chosen];
            --rem;
        }
        return true;
    }
    std::vector<double> weight(k);
    // Taking 1 - Unit() means a draw of 0 gives log 1 and not log 0. The added 0.05 keeps each
    // weight above zero.
    for (auto& w : weight) w = -std::log(1.0 - rng.Unit()) + 0.05;
    while (rem > 0) {
        double sum = 0;
        for (int i = 0; i < k; ++i)
            if (!locked[i] && out[i] < hi) sum += weight[i];
        if (sum <= 0) return false;
        double pick = rng.Unit() * sum;
        int chosen = -1;
        for (int i = 0; i < k; ++i) {
            if (locked[i] || out[i] >= hi) continue;
            // Set before the test on purpose: if rounding leaves pick slightly above zero after
            // the last weight, the last piece that can grow is still chosen.
            chosen = i;
            pick -= weight[i];
            if (pick <= 0) break;
        }
        ++out[chosen];
        --rem;
    }
    return true;
}

// Size of the smallest connected group of open cells, found by flood fill one group at a time.
// With no open cells it returns 1 << 20, which passes any minimum.
int ComponentMin(const Shape& s, uint64_t open) {
    int best = 1 << 20;
    while (open) {
        // open & (~open + 1) isolates the lowest set bit, for instance 0100 from 1100, as the seed
        // of the next group.
        uint64_t comp = open & (~open + 1), frontier = comp;
        while (frontier) {
            uint64_t grow = 0;
            for (uint64_t f = frontier; f; f &= f - 1) grow |= s.nbr[std::countr_zero(f)];
            // Only cells not yet in the group go on, so the frontier runs empty and the loop ends.
            grow &= open & ~comp;
            comp |= grow;
            frontier = grow;
        }
        best = std::min(best, std::popcount(comp));
        open &= ~comp;
    }
    return best;
}

// Lays snakes of about the given lengths over the shape, longest first, each grown from a cell
// with few open neighbours (so that no pocket is left behind) and steered towards tight spots.
// A snake that gets stuck short of its length (but long enough) hands the shortfall on to the
// snakes still to come, and the last one takes whatever is left.
bool RandomPartition(const Shape& s, std::vector<int> lens, int lo, int hi, Random& rng,
                     std::vector<std::vector<int>>& out) {
    // lens is a copy because shortfalls are added to it below. Long snakes go first, while there
    // is still room for them.
    std::sort(lens.rbegin(), lens.rend());
    uint64_t open = s.playable;
    out.clear();
    std::vector<int> starts, all, options, tight;
    for (size_t piece = 0; piece < lens.size(); ++piece) {
        const bool last = piece + 1 == lens.size();
        int len = last ? std::popcount(open) : lens[piece];
        // A shortfall handed on can push a length out of range: with hi 9, a snake meant to be 8
        // that inherits 2 would need 10, and the whole partition is given up.
        if (len < lo || len > hi) return false;
        std::vector<int> best;
        uint64_t bestMask = 0;
        // Up to 12 tries per snake, ending early once one reaches full length; otherwise the
        // longest acceptable try is kept.
        for (int attempt = 0; attempt < 12 && static_cast<int>(best.size()) < len; ++attempt) {
            starts.clear();
            all.clear();
            int bestDeg = 99;
            for (uint64_t o = open; o; o &= o - 1) {
                const int c = std::countr_zero(o);
                all.push_back(c);
                // Counts the open neighbours of each open cell; starts ends up with the cells that
                // have the fewest, such as corners and dead ends.
                const int d = std::popcount(s.nbr[c] & open);
                if (d < bestDeg) {
                    bestDeg = d;
                    starts.clear();
                }
                if (d == bestDeg) starts.push_back(c);
            }
            const std::vector<int>& from = rng.Unit() < 0.75 ? starts : all;
            const int start = from[rng.Below(static_cast<int>(from.size()))];
            std::vector<int> path{start};
            uint64_t mask = Bit(start);
            while (static_cast<int>(path.size()) < len) {
                bool grown = false;
                // Growth may happen at either end. A random end is tried first and the other only
                // if that one has no legal cell, so a snake is stuck only when both ends are.
                const int firstEnd = rng.Below(2);
                for (int e = 0; e < 2 && !grown; ++e) {
                    const bool front = ((firstEnd + e) & 1) == 0;
                    const int end = front ? path.front() : path.back();
                    options.clear();
                    tight.clear();
                    int bestOnward = 99;
                    for (uint64_t n = s.nbr[end] & open & ~mask; n; n &= n - 1) {
                        const int v = std::countr_zero(n);
                        // The new cell may touch the snake at the end it extends and nowhere else;
                        // otherwise the path would lie against itself and fail IsSnake.
                        if ((s.nbr[v] & mask) != Bit(end)) continue;
                        options.push_back(v);
                        // Open cells that would remain around v. The lowest count marks the tight
                        // spots, which are preferred six times in ten.
                        const int onward = std::popcount(s.nbr[v] & open & ~mask);
                        if (onward < bestOnward) {
                            bestOnward = onward;
                            tight.clear();
                        }
                        if (onward == bestOnward) tight.push_back(v);
                    }
                    if (options.empty()) continue;
                    const std::vector<int>& pick = rng.Unit() < 0.6 ? tight : options;
                    const int v = pick[rng.Below(static_cast<int>(pick.size()))];
                    if (front)
                        path.insert(path.begin(), v);
                    else
                        path.push_back(v);
                    mask |= Bit(v);
                    grown = true;
                }
                if (!grown) break;
            }
            if (static_cast<int>(path.size()) < lo) continue;
            const uint64_t rest = open & ~mask;
            // A pocket smaller than lo could never hold a path, so a try that cuts one off is
            // thrown away however long it is.
            if (rest && ComponentMin(s, rest) < lo) continue;
            if (path.size() > best.size()) {
                best = std::move(path);
                bestMask = mask;
            }
        }
        // The last snake has nobody to pass cells on to, so it must cover everything that is left.
        if (best.empty() || (last && static_cast<int>(best.size()) != len)) return false;
        // Pass the shortfall on to the next snake.
        if (!last) lens[piece + 1] += len - static_cast<int>(best.size());
        open &= ~bestMask;
        // A coin toss decides which end becomes the root, since the root is the first cell in the
        // list.
        if (rng.Below(2)) std::reverse(best.begin(), best.end());
        out.push_back(std::move(best));
    }
    return open == 0;
}

std::vector<uint64_t> PathMasks(const Layout& l) {
    std::vector<uint64_t> m;
    for (const auto& p : l.paths) {
        uint64_t x = 0;
        for (int c : p) x |= Bit(c);
        m.push_back(x);
    }
    return m;
}

// The playable cells that touch the mask from outside. Two paths touch exactly when the ring of
// one meets the mask of the other.
uint64_t Ring(const Shape& s, uint64_t mask) {
    uint64_t r = 0;
    for (uint64_t m = mask; m; m &= m - 1) r |= s.nbr[std::countr_zero(m)];
    return r & ~mask;
}

// Colours the paths so that no two of one colour touch, using exactly the given palette and at
// most `share` paths per colour.
bool Colorize(const Shape& s, Layout& l, const std::vector<int>& palette, int share, Random& rng) {
    const int n = static_cast<int>(l.paths.size());
    const std::vector<uint64_t> masks = PathMasks(l);
    // Here a bit stands for a path index, not a cell: adj[i] holds the paths that touch path i.
    std::vector<uint64_t> adj(n, 0);
    for (int i = 0; i < n; ++i) {
        const uint64_t ring = Ring(s, masks[i]);
        for (int j = 0; j < n; ++j)
            if (i != j && (ring & masks[j])) adj[i] |= Bit(j);
    }
    std::vector<int> order(n);
    for (int i = 0; i < n; ++i) order[i] = i;
    // Shuffling before a stable sort puts the paths with most neighbours first, where clashes show
    // early, and leaves ties in random order.
    rng.Shuffle(order);
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return std::popcount(adj[a]) > std::popcount(adj[b]); });
    l.colors.assign(n, 0);
    std::map<int, int> used;
    // Limits the calls to place, so that an awkward layout cannot tie up the backtracking. Once
    // spent, each further call fails at once and the search unwinds.
    int budget = 20000;
    std::function<bool(int)> place = [&](int idx) -> bool {
        if (--budget < 0) return false;
        if (idx == n) {
            for (int c : palette)
                if (used[c] == 0) return false;
            return true;
        }
        // Colours still missing must fit in the paths left.
        int missing = 0;
        // With three palette colours unused and two paths to go, no completion can use the whole
        // palette, so the branch is cut here.
        for (int c : palette) missing += used[c] == 0;
        if (missing > n - idx) return false;
        const int p = order[idx];
        std::vector<int> tryColors = palette;
        rng.Shuffle(tryColors);
        for (int c : tryColors) {
            if (used[c] >= share) continue;
            bool clash = false;
            // Neighbours not coloured yet hold 0, which must therefore not be in the palette.
            for (uint64_t a = adj[p]; a; a &= a - 1)
                if (l.colors[std::countr_zero(a)] == c) clash = true;
            if (clash) continue;
            l.colors[p] = c;
            ++used[c];
            if (place(idx + 1)) return true;
            // Undoes the choice before the next colour is tried; the counts and the colours have
            // to stay in step.
            --used[c];
            l.colors[p] = 0;
        }
        return false;
    };
    return place(0);
}

bool HasLength(const Layout& l, int len) {
    for (const auto& p : l.paths)
        if (static_cast<int>(p.size()) == len) return true;
    return false;
}

// Everything a level must keep besides uniqueness; checked after every change.
bool LayoutOk(const Shape& s, const MapRecipe& recipe, const Layout& l, int colorsWanted,
              int needLen) {
    const std::vector<uint64_t> masks = PathMasks(l);
    std::map<int, int> share;
    int hintable = 0;
    for (size_t i = 0; i < l.paths.size(); ++i) {
        const int len = static_cast<int>(l.paths[i].size());
        if (len < recipe.countMin || len > recipe.countMax) return false;
        // A path of len cells has len - 1 steps. Counting the paths that suit as hints here lets
        // MakeLevel rely on finding enough of them at the end.
        if (len - 1 >= recipe.codesMin && len - 1 <= recipe.codesMax) ++hintable;
        ++share[l.colors[i]];
        const uint64_t ring = Ring(s, masks[i]);
        for (size_t j = 0; j < l.paths.size(); ++j)
            if (j != i && l.colors[j] == l.colors[i] && (ring & masks[j])) return false;
    }
    // share gains an entry only for a colour in use, so its size is the number of different
    // colours. Recolouring can lose one or bring one back.
    if (static_cast<int>(share.size()) != colorsWanted) return false;
    for (auto [c, k] : share)
        if (k > recipe.maxShare) return false;
    if (hintable < recipe.hintsPerLevel) return false;
    // The wanted length may be gone although Composition granted it: RandomPartition moves
    // shortfalls between snakes and Mutate moves end cells.
    if (needLen > 0 && !HasLength(l, needLen)) return false;
    return true;
}

// Adds the cells in order and lets each touch only the one before it. On a board 3 wide, 0, 1, 4,
// 3 fails because 3 also touches 0, so a path may not fold into a 2 x 2 block.
bool IsSnake(const Shape& s, const std::vector<int>& p) {
    uint64_t mask = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        uint64_t allowed = 0;
        if (i > 0) allowed |= Bit(p[i - 1]);
        if (s.nbr[p[i]] & mask & ~allowed) return false;
        if (i > 0 && !(s.nbr[p[i]] & Bit(p[i - 1]))) return false;
        mask |= Bit(p[i]);
    }
    return true;
}

// One change that keeps the intended solution a solution: turn a path round (its root moves to
// the other end), give it another colour, or hand an end cell over to a touching path end.
bool Mutate(const Shape& s, const MapRecipe& recipe, Layout& l, int target,
            const std::vector<int>& palette, Random& rng) {
    // A negative target means a random path. False means the layout is unchanged; true does not
    // mean it is valid, so the caller has to run LayoutOk on the result.
    const int n = static_cast<int>(l.paths.size());
    const int p = target >= 0 ? target : rng.Below(n);
    // Of ten values, three turn the path round, three recolour it and four move an end cell.
    const int kind = rng.Below(10);
    if (kind < 3) {
        std::reverse(l.paths[p].begin(), l.paths[p].end());
        return true;
    }
    if (kind < 6) {
        std::vector<int> others;
        for (int c : palette)
            if (c != l.colors[p]) others.push_back(c);
        if (others.empty()) return false;
        l.colors[p] = others[rng.Below(static_cast<int>(others.size()))];
        return true;
    }
    // Hand one end cell of p to a neighbouring path whose end touches it.
    std::vector<int>& a = l.paths[p];
    if (static_cast<int>(a.size()) <= recipe.countMin) return false;
    const bool fromFront = rng.Below(2) == 0;
    const int e = fromFront ? a.front() : a.back();
    std::vector<std::pair<int, bool>> takers;
    for (int q = 0; q < n; ++q) {
        // The receiver must have room for one more cell, just as the giver above must stay at
        // countMin or more.
        if (q == p || static_cast<int>(l.paths[q].size()) >= recipe.countMax) continue;
        if (s.nbr[e] & Bit(l.paths[q].front())) takers.push_back({q, true});
        // A path of one cell has the same front and back; the size test keeps it from being listed
        // twice.
        if (l.paths[q].size() > 1 && (s.nbr[e] & Bit(l.paths[q].back())))
            takers.push_back({q, false});
    }
    if (takers.empty()) return false;
    auto [q, atFront] = takers[rng.Below(static_cast<int>(takers.size()))];
    // Works on a copy, so a refused move leaves the layout alone. Losing an end cell cannot spoil
    // path a, and so only b is tested.
    std::vector<int> b = l.paths[q];
    if (atFront)
        b.insert(b.begin(), e);
    else
        b.push_back(e);
    if (!IsSnake(s, b)) return false;
    if (fromFront)
        a.erase(a.begin());
    else
        a.pop_back();
    l.paths[q] = std::move(b);
    (void)recipe;
    return true;
}

// All roots in one row or one column looks like a pattern, not a puzzle (two roots always line
// up somehow, so they are let be).
bool RootsCollinear(const Layout& l, int w) {
    if (l.paths.size() < 3) return false;
    std::set<int> xs, ys;
    for (const auto& p : l.paths) {
        xs.insert(p[0] % w);
        ys.insert(p[0] / w);
    }
    return xs.size() == 1 || ys.size() == 1;
}

// Finds the paths that a rival solution does not share, as indices into l.paths; these are the
// ones worth changing. The result is empty when neither reported solution differs from the layout.
std::vector<int> DifferingPaths(const Shape& s, const Layout& l, const SolveResult& r) {
    // Roots are reported in index order; match them to the layout's paths by root cell.
    std::vector<int> hot;
    const std::vector<RootPath>* alt = nullptr;
    std::vector<RootPath> intended;
    for (const auto& p : l.paths) intended.push_back(ToRootPath(s, p));
    auto differs = [&](const std::vector<RootPath>& sol) {
        for (const auto& rp : sol)
            if (std::find(intended.begin(), intended.end(), rp) == intended.end()) return true;
        return false;
    };
    // Either of the two solutions may be the intended one, so the first that differs is taken as
    // the rival.
    if (!r.first.empty() && differs(r.first))
        alt = &r.first;
    else if (!r.second.empty() && differs(r.second))
        alt = &r.second;
    if (!alt) return hot;
    for (size_t i = 0; i < intended.size(); ++i)
        if (std::find(alt->begin(), alt->end(), intended[i]) == alt->end())
            hot.push_back(static_cast<int>(i));
    return hot;
}

}  // namespace

Level MakeLevel(const MapRecipe& recipe, int levelIndex, uint64_t seed,
                const MakeOptions& options) {
    const Shape s(recipe);
    Random rng(seed, options.draw);
    const int k = recipe.roots[levelIndex];
    const int total = recipe.playable;
    // The second term is k / maxShare rounded up, the fewest colours that can serve k roots: 11
    // roots at 3 per colour need (11 + 2) / 3 = 4.
    const int lowColors = std::max(recipe.colorsMin, (k + recipe.maxShare - 1) / recipe.maxShare);
    const int highColors = std::min(recipe.colorsMax, k);
    // Steps through the possible colour counts from level to level: a range of 3 to 5 gives 3, 4,
    // 5, 3 and so on. A recipe must keep highColors at or above lowColors for the remainder to
    // make sense.
    const int colorsWanted = lowColors + levelIndex % (highColors - lowColors + 1);
    // Some levels must carry the longest or the shortest path the map allows.
    int needLen = 0;
    if (options.extremes && levelIndex % 5 == 1) needLen = recipe.countMax;
    if (options.extremes && levelIndex % 5 == 2) needLen = recipe.countMin;
    const bool big = recipe.playable > 40;
    // Boards of more than 40 cells get a lower limit on counted solutions but five times as many
    // steps before a restart.
    const int cap = big ? 12 : 16;
    const int stepsPerRestart = big ? 1500 : 300;

    int unfair = 0;
    for (int restart = 0;; ++restart) {
        // With restarts at 0 the loop ends only on success. Otherwise the caller gets a level with
        // empty grids, which is how MakeBoard knows to move on to its next seed.
        if (options.restarts > 0 && restart >= options.restarts) {
            Level none;
            none.unfairDropped = unfair;
            return none;
        }
        if (restart > 0 && restart % 400 == 0) needLen = 0;  // give up on an impossible extreme
        std::vector<int> lens;
        // When the extreme length cannot be fitted in, it is dropped for good and the next restart
        // draws without it.
        if (!Composition(total, k, recipe.countMin, recipe.countMax, needLen, rng, lens)) {
            needLen = 0;
            continue;
        }
        Layout l;
        bool laid = false;
        for (int t = 0; t < 200 && !laid; ++t)
            laid = RandomPartition(s, lens, recipe.countMin, recipe.countMax, rng, l.paths);
        if (!laid) continue;
        std::vector<int> palette = {1, 2, 3, 4, 5};
        // Shuffling and then cutting to size picks a random subset of the five colours.
        rng.Shuffle(palette);
        palette.resize(colorsWanted);
        std::sort(palette.begin(), palette.end());
        if (!Colorize(s, l, palette, recipe.maxShare, rng)) continue;
        if (!LayoutOk(s, recipe, l, colorsWanted, needLen)) continue;

        SolveOptions opt;
        opt.limit = cap;
        SolveResult cur = Solve(ToBoard(s, l), opt);
        // Searches by small changes: each step alters a copy of the layout and counts its
        // solutions again, until one is left or the steps run out.
        for (int step = 0; step < stepsPerRestart && cur.solutions > 1; ++step) {
            std::vector<int> hot = DifferingPaths(s, l, cur);
            // Four times in five a path on which the solutions disagree is changed; otherwise any
            // path, so that its surroundings can shift too.
            const int target = (!hot.empty() && rng.Unit() < 0.8)
                                   ? hot[rng.Below(static_cast<int>(hot.size()))]
                                   : -1;
            Layout next = l;
            if (!Mutate(s, recipe, next, target, palette, rng)) continue;
            if (!LayoutOk(s, recipe, next, colorsWanted, needLen)) continue;
            SolveResult r = Solve(ToBoard(s, next), opt);
            if (r.solutions == 0) continue;  // cannot happen while the layout is sound
            // Equal counts are accepted, which lets the search move sideways, and about three in a
            // hundred worse ones, which lets it leave a dead end. The draw happens only when the
            // count rose, so the order of the two tests is part of the random sequence.
            if (r.solutions <= cur.solutions || rng.Unit() < 0.03) {
                l = std::move(next);
                cur = std::move(r);
            }
        }
        if (cur.solutions != 1) continue;
        if (RootsCollinear(l, s.w)) continue;
        const Board b = ToBoard(s, l);
        // One solution is not enough: a player must be able to reach it by reasoning, never
        // by trying a path to see whether it fails.
        GradeOptions rulesOnly;
        rulesOnly.maxTrialDepth = 0;
        const GradeResult grade = GradeBoard(b, rulesOnly);
        if (grade.grade != Grade::kFair) {
            // Unfair boards are counted across restarts and reported with the result, even when no
            // level is found.
            ++unfair;
            continue;
        }
        Level out;
        out.unfairDropped = unfair;
        out.nums = b.NumGrid();
        out.colors = b.ColorGrid();
        // Solves the finished board again without the search's limit, so the reported count does
        // not rest on the capped one.
        const SolveResult check = Solve(b);
        out.solutions = check.solutions;
        out.fair = true;
        out.effort = grade.work;
        out.rounds = grade.rounds;
        for (const auto& p : l.paths) out.solution.push_back(ToRootPath(s, p));
        // Hints: the longest paths whose trails fit the map's range.
        std::vector<int> order(l.paths.size());
        for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
        // Longest first, with ties in path order. LayoutOk has already made sure that enough of
        // these paths have a trail within the range, so the hint list fills up.
        std::stable_sort(order.begin(), order.end(),
                         [&](int a, int c) { return l.paths[a].size() > l.paths[c].size(); });
        for (int i : order) {
            const int codes = static_cast<int>(l.paths[i].size()) - 1;
            if (codes < recipe.codesMin || codes > recipe.codesMax) continue;
            if (static_cast<int>(out.hints.size()) < recipe.hintsPerLevel)
                out.hints.push_back(ToRootPath(s, l.paths[i]));
        }
        return out;
    }
}

LevelVerdict VerifyLevel(int map, int level, const Grid& nums, const Grid& colors,
                         const std::vector<RootPath>& hints) {
    LevelVerdict v;
    v.problems = CheckLevelFigures(map, level, nums, colors, hints);
    std::string err;
    const Board b = Board::FromGrids(nums, colors, &err);
    // CheckLevelFigures reads the same grids and has already listed this error, so returning here
    // loses nothing; the solver figures keep their defaults.
    if (!err.empty()) return v;
    const SolveResult all = Solve(b);
    v.solutions = all.solutions;
    v.nodes = all.nodes;
    v.work = all.work;
    if (!all.error.empty()) v.problems.push_back(all.error);
    if (all.solutions > 0) {
        // The solver's own answer is put through the rules separately, so a wrong solver shows up
        // as a problem of the level.
        if (std::string e = CheckSolution(b, all.first); !e.empty())
            v.problems.push_back("solver answer fails the rules: " + e);
    }
    SolveOptions withHints;
    withHints.limit = 1;
    withHints.fixed = hints;
    // With the hints fixed, finding one solution is enough to show that they all lie together on a
    // solution.
    v.hintsOnSolution = Solve(b, withHints).solutions == 1;
    return v;
}

// Gathers problems instead of stopping at the first, and does so without running the solver. map
// and level index the recipe tables directly, so both must be in range; the tutorial's -1 is not.
std::vector<std::string> CheckLevelFigures(int map, int level, const Grid& nums, const Grid& colors,
                                           const std::vector<RootPath>& hints) {
    std::vector<std::string> problems;
    auto fail = [&](const std::string& what) { problems.push_back(what); };
    const MapRecipe& recipe = MapRecipes()[map];
    std::string err;
    const Board b = Board::FromGrids(nums, colors, &err);
    if (!err.empty()) {
        fail(err);
        return problems;
    }
    if (std::string v = b.Validate(); !v.empty()) fail(v);
    if (b.height != recipe.rows || b.width != recipe.cols) fail("wrong size");
    // The checks below combine the board with masks made for the recipe's size, so a malformed or
    // wrongly sized board must not get past this point.
    if (!problems.empty()) return problems;
    const Shape s(recipe);
    int sum = 0, roots = 0, playable = 0;
    std::map<int, int> share;
    for (int i = 0; i < b.width * b.height; ++i) {
        sum += b.nums[i];
        const bool in = (s.playable & Bit(i)) != 0;
        if (in != !b.IsOutside(i)) fail("outside cells do not match the map shape");
        if (!b.IsOutside(i)) ++playable;
        if (b.IsRoot(i)) {
            ++roots;
            ++share[b.colors[i]];
            if (b.nums[i] < recipe.countMin || b.nums[i] > recipe.countMax)
                fail("root count out of range");
            // Only roots can be compared here, because the grids do not say which path covers a
            // free cell.
            for (uint64_t n = s.nbr[i]; n; n &= n - 1) {
                const int j = std::countr_zero(n);
                if (b.IsRoot(j) && b.colors[j] == b.colors[i])
                    fail("same-coloured roots side by side");
            }
        }
    }
    // Each root counts its whole path and each outside cell counts 1. In the fixed 4 x 4 diamond
    // the four corners give 4 and the roots 4 + 2 + 3 + 3 = 12, together 16.
    if (sum != b.width * b.height) fail("numbers do not add up to the cell count");
    if (playable != recipe.playable) fail("wrong playable cell count");
    if (roots != recipe.roots[level]) fail("wrong number of roots");
    const int ncolors = static_cast<int>(share.size());
    if (ncolors < recipe.colorsMin || ncolors > recipe.colorsMax) fail("wrong number of colours");
    for (auto [c, k] : share)
        if (k > recipe.maxShare) fail("too many roots share colour " + std::to_string(c));
    if (static_cast<int>(hints.size()) != recipe.hintsPerLevel) fail("wrong number of hints");
    uint64_t seen = 0;
    std::set<std::pair<int, int>> starts;
    for (const auto& h : hints) {
        const std::vector<int> cells = PathCells(b, h);
        if (cells.empty()) {
            fail("hint leaves the board");
            continue;
        }
        if (!starts.insert({h.x, h.y}).second) fail("two hints start at one root");
        const int root = cells[0];
        if (!b.IsRoot(root)) {
            fail("hint does not start at a root");
            continue;
        }
        const int codes = static_cast<int>(h.codes.size());
        // A root's count includes its own cell, so a count of 5 goes with 4 steps.
        if (codes != b.nums[root] - 1) fail("hint length differs from its root count");
        if (codes < recipe.codesMin || codes > recipe.codesMax) fail("hint length out of range");
        uint64_t mine = 0;
        for (size_t i = 0; i < cells.size(); ++i) {
            // The root itself is skipped because its number is never 0. Any later cell with a
            // number is another root or lies outside the shape.
            if (i > 0 && b.nums[cells[i]] != 0) fail("hint crosses a cell that is not free");
            if (mine & Bit(cells[i])) fail("hint visits a cell twice");
            mine |= Bit(cells[i]);
        }
        // mine covers one hint and seen the hints before it, so a hint that crosses itself is told
        // apart from two that overlap.
        if (seen & mine) fail("two hints share a cell");
        seen |= mine;
    }
    return problems;
}

}  // namespace levels
