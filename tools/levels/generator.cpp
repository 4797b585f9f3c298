#include "generator.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <chrono>
#include <cmath>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

#include "grader.h"

namespace levels {
namespace {

// ---------------------------------------------------------------------------------------------
// Figures and fixed boards.

std::array<int, kLevelsPerMap> Runs(std::initializer_list<std::pair<int, int>> runs) {
    std::array<int, kLevelsPerMap> out{};
    int i = 0;
    for (auto [value, times] : runs)
        for (int t = 0; t < times; ++t) out[i++] = value;
    return out;
}

// Every level of a map covers the map's dots (the game's map table).
std::array<MapRecipe, kMapCount> WithDots(std::array<MapRecipe, kMapCount> recipes) {
    for (int m = 0; m < kMapCount; ++m) recipes[m].playable = content::kMaps[m].dots;
    return recipes;
}

}  // namespace

const std::array<MapRecipe, kMapCount>& MapRecipes() {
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
    static const FixedLevel tutorial{
        -1, {{3, 0, 4}, {2, 0, 0}, {0, 0, 0}}, {{1, 0, 5}, {4, 0, 0}, {0, 0, 0}}, {}};
    return tutorial;
}

const std::vector<FixedLevel>& FixedLevels() {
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

// ---------------------------------------------------------------------------------------------
// A small portable random source, so that a seed means the same catalogue everywhere.

struct Rng {
    uint64_t s;
    explicit Rng(uint64_t seed) : s(seed) {}
    uint64_t Next() {
        uint64_t z = (s += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    int Below(int n) { return static_cast<int>(Next() % static_cast<uint64_t>(n)); }
    double Unit() { return static_cast<double>(Next() >> 11) * 0x1.0p-53; }
    template <typename T>
    void Shuffle(std::vector<T>& v) {
        for (int i = static_cast<int>(v.size()) - 1; i > 0; --i) std::swap(v[i], v[Below(i + 1)]);
    }
};

uint64_t JobSeed(uint64_t seed, int map, int level, int attempt) {
    Rng r(seed ^ (0x51ED270B27CB3A4Dull * static_cast<uint64_t>(map + 1)));
    r.s ^= 0xA24BAED4963EE407ull * static_cast<uint64_t>(level + 1);
    r.s ^= 0x9FB21C651E98DF25ull * static_cast<uint64_t>(attempt + 1);
    return r.Next();
}

uint64_t Bit(int i) {
    return uint64_t{1} << i;
}

// The playing shape of a map in board coordinates.
struct Shape {
    int w = 0, h = 0;
    uint64_t playable = 0;
    std::vector<uint64_t> nbr;
    explicit Shape(const MapRecipe& recipe) : w(recipe.cols), h(recipe.rows), nbr(w * h, 0) {
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const int i = y * w + x;
                const bool in = recipe.shape.empty() || recipe.shape[h - 1 - y][x] == '1';
                if (in) playable |= Bit(i);
                if (y + 1 < h) nbr[i] |= Bit(i + w);
                if (y > 0) nbr[i] |= Bit(i - w);
                if (x > 0) nbr[i] |= Bit(i - 1);
                if (x + 1 < w) nbr[i] |= Bit(i + 1);
            }
        }
        for (auto& m : nbr) m &= playable;
    }
};

// The intended solution of a level being made: paths (root first) and their colours.
struct Layout {
    std::vector<std::vector<int>> paths;
    std::vector<int> colors;
};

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
bool Composition(int total, int k, int lo, int hi, int need, Rng& rng, std::vector<int>& out) {
    if (k * lo > total || k * hi < total) return false;
    out.assign(k, lo);
    std::vector<bool> locked(k, false);
    int rem = total - k * lo;
    if (need > 0) {
        if (need - lo > rem || (total - need) > (k - 1) * hi || (total - need) < (k - 1) * lo)
            return false;
        out[0] = need;
        locked[0] = true;
        rem -= need - lo;
    }
    std::vector<double> weight(k);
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
            chosen = i;
            pick -= weight[i];
            if (pick <= 0) break;
        }
        ++out[chosen];
        --rem;
    }
    return true;
}

int ComponentMin(const Shape& s, uint64_t open) {
    int best = 1 << 20;
    while (open) {
        uint64_t comp = open & (~open + 1), frontier = comp;
        while (frontier) {
            uint64_t grow = 0;
            for (uint64_t f = frontier; f; f &= f - 1) grow |= s.nbr[std::countr_zero(f)];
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
bool RandomPartition(const Shape& s, std::vector<int> lens, int lo, int hi, Rng& rng,
                     std::vector<std::vector<int>>& out) {
    std::sort(lens.rbegin(), lens.rend());
    uint64_t open = s.playable;
    out.clear();
    std::vector<int> starts, all, options, tight;
    for (size_t piece = 0; piece < lens.size(); ++piece) {
        const bool last = piece + 1 == lens.size();
        int len = last ? std::popcount(open) : lens[piece];
        if (len < lo || len > hi) return false;
        std::vector<int> best;
        uint64_t bestMask = 0;
        for (int attempt = 0; attempt < 12 && static_cast<int>(best.size()) < len; ++attempt) {
            starts.clear();
            all.clear();
            int bestDeg = 99;
            for (uint64_t o = open; o; o &= o - 1) {
                const int c = std::countr_zero(o);
                all.push_back(c);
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
                const int firstEnd = rng.Below(2);
                for (int e = 0; e < 2 && !grown; ++e) {
                    const bool front = ((firstEnd + e) & 1) == 0;
                    const int end = front ? path.front() : path.back();
                    options.clear();
                    tight.clear();
                    int bestOnward = 99;
                    for (uint64_t n = s.nbr[end] & open & ~mask; n; n &= n - 1) {
                        const int v = std::countr_zero(n);
                        if ((s.nbr[v] & mask) != Bit(end)) continue;
                        options.push_back(v);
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
            if (rest && ComponentMin(s, rest) < lo) continue;
            if (path.size() > best.size()) {
                best = std::move(path);
                bestMask = mask;
            }
        }
        if (best.empty() || (last && static_cast<int>(best.size()) != len)) return false;
        // Pass the shortfall on to the next snake.
        if (!last) lens[piece + 1] += len - static_cast<int>(best.size());
        open &= ~bestMask;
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

uint64_t Ring(const Shape& s, uint64_t mask) {
    uint64_t r = 0;
    for (uint64_t m = mask; m; m &= m - 1) r |= s.nbr[std::countr_zero(m)];
    return r & ~mask;
}

// Colours the paths so that no two of one colour touch, using exactly the given palette and at
// most `share` paths per colour.
bool Colorize(const Shape& s, Layout& l, const std::vector<int>& palette, int share, Rng& rng) {
    const int n = static_cast<int>(l.paths.size());
    const std::vector<uint64_t> masks = PathMasks(l);
    std::vector<uint64_t> adj(n, 0);
    for (int i = 0; i < n; ++i) {
        const uint64_t ring = Ring(s, masks[i]);
        for (int j = 0; j < n; ++j)
            if (i != j && (ring & masks[j])) adj[i] |= Bit(j);
    }
    std::vector<int> order(n);
    for (int i = 0; i < n; ++i) order[i] = i;
    rng.Shuffle(order);
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return std::popcount(adj[a]) > std::popcount(adj[b]); });
    l.colors.assign(n, 0);
    std::map<int, int> used;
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
        for (int c : palette) missing += used[c] == 0;
        if (missing > n - idx) return false;
        const int p = order[idx];
        std::vector<int> tryColors = palette;
        rng.Shuffle(tryColors);
        for (int c : tryColors) {
            if (used[c] >= share) continue;
            bool clash = false;
            for (uint64_t a = adj[p]; a; a &= a - 1)
                if (l.colors[std::countr_zero(a)] == c) clash = true;
            if (clash) continue;
            l.colors[p] = c;
            ++used[c];
            if (place(idx + 1)) return true;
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
        if (len - 1 >= recipe.codesMin && len - 1 <= recipe.codesMax) ++hintable;
        ++share[l.colors[i]];
        const uint64_t ring = Ring(s, masks[i]);
        for (size_t j = 0; j < l.paths.size(); ++j)
            if (j != i && l.colors[j] == l.colors[i] && (ring & masks[j])) return false;
    }
    if (static_cast<int>(share.size()) != colorsWanted) return false;
    for (auto [c, k] : share)
        if (k > recipe.maxShare) return false;
    if (hintable < recipe.hintsPerLevel) return false;
    if (needLen > 0 && !HasLength(l, needLen)) return false;
    return true;
}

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
            const std::vector<int>& palette, Rng& rng) {
    const int n = static_cast<int>(l.paths.size());
    const int p = target >= 0 ? target : rng.Below(n);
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
        if (q == p || static_cast<int>(l.paths[q].size()) >= recipe.countMax) continue;
        if (s.nbr[e] & Bit(l.paths[q].front())) takers.push_back({q, true});
        if (l.paths[q].size() > 1 && (s.nbr[e] & Bit(l.paths[q].back())))
            takers.push_back({q, false});
    }
    if (takers.empty()) return false;
    auto [q, atFront] = takers[rng.Below(static_cast<int>(takers.size()))];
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

struct Job {
    int map;
    int level;
    int attempt;  // a fresh pool after all earlier candidates of the slot repeated others
    int candidate;
};

// Candidates made per level slot; the pick among them spreads the difficulty of a group.
constexpr int kPool = 8;

// Makes one level with exactly one solution: lay a random partition, colour it, then walk
// through small changes that keep it a solution while the count of solutions goes down. A
// level the grader's rules cannot solve alone is dropped and the search starts over.
Level MakeLevel(const MapRecipe& recipe, int levelIndex, uint64_t seed) {
    const Shape s(recipe);
    Rng rng(seed);
    const int k = recipe.roots[levelIndex];
    const int total = recipe.playable;
    const int lowColors = std::max(recipe.colorsMin, (k + recipe.maxShare - 1) / recipe.maxShare);
    const int highColors = std::min(recipe.colorsMax, k);
    const int colorsWanted = lowColors + levelIndex % (highColors - lowColors + 1);
    // Some levels must carry the longest or the shortest path the map allows.
    int needLen = 0;
    if (levelIndex % 5 == 1) needLen = recipe.countMax;
    if (levelIndex % 5 == 2) needLen = recipe.countMin;
    const bool big = recipe.playable > 40;
    const int cap = big ? 12 : 16;
    const int stepsPerRestart = big ? 1500 : 300;

    int unfair = 0;
    for (int restart = 0;; ++restart) {
        if (restart > 0 && restart % 400 == 0) needLen = 0;  // give up on an impossible extreme
        std::vector<int> lens;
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
        rng.Shuffle(palette);
        palette.resize(colorsWanted);
        std::sort(palette.begin(), palette.end());
        if (!Colorize(s, l, palette, recipe.maxShare, rng)) continue;
        if (!LayoutOk(s, recipe, l, colorsWanted, needLen)) continue;

        SolveOptions opt;
        opt.limit = cap;
        SolveResult cur = Solve(ToBoard(s, l), opt);
        for (int step = 0; step < stepsPerRestart && cur.solutions > 1; ++step) {
            std::vector<int> hot = DifferingPaths(s, l, cur);
            const int target = (!hot.empty() && rng.Unit() < 0.8)
                                   ? hot[rng.Below(static_cast<int>(hot.size()))]
                                   : -1;
            Layout next = l;
            if (!Mutate(s, recipe, next, target, palette, rng)) continue;
            if (!LayoutOk(s, recipe, next, colorsWanted, needLen)) continue;
            SolveResult r = Solve(ToBoard(s, next), opt);
            if (r.solutions == 0) continue;  // cannot happen while the layout is sound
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
            ++unfair;
            continue;
        }
        Level out;
        out.unfairDropped = unfair;
        out.nums = b.NumGrid();
        out.colors = b.ColorGrid();
        const SolveResult check = Solve(b);
        out.solutions = check.solutions;
        out.fair = true;
        out.effort = grade.work;
        out.rounds = grade.rounds;
        // Hints: the longest paths whose trails fit the map's range.
        std::vector<int> order(l.paths.size());
        for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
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

Level FixedToLevel(const MapRecipe& recipe, const FixedLevel& f) {
    Level out;
    out.nums = f.nums;
    out.colors = f.colors;
    out.fixed = true;
    const Board b = Board::FromGrids(f.nums, f.colors, nullptr);
    const SolveResult r = Solve(b);
    out.solutions = r.solutions;
    const GradeResult grade = GradeBoard(b);
    out.fair = grade.grade == Grade::kFair;
    out.effort = grade.work;
    out.rounds = grade.rounds;
    out.hints = f.hints;
    if (out.hints.empty() && !r.first.empty()) {
        // Hint on the first solution the solver finds: its longest paths that fit the range.
        std::vector<RootPath> sol = r.first;
        std::stable_sort(sol.begin(), sol.end(), [](const RootPath& a, const RootPath& c) {
            return a.codes.size() > c.codes.size();
        });
        for (const auto& p : sol) {
            const int codes = static_cast<int>(p.codes.size());
            if (codes >= recipe.codesMin && codes <= recipe.codesMax &&
                static_cast<int>(out.hints.size()) < recipe.hintsPerLevel)
                out.hints.push_back(p);
        }
    }
    return out;
}

// Makes sure the shortest and the longest trail the map allows both occur, by moving the hint
// of some generated level to another path of its solution.
void SpreadHints(const MapRecipe& recipe, std::vector<Level>& levels) {
    for (int want : {recipe.codesMin, recipe.codesMax}) {
        bool present = false;
        for (const auto& lv : levels)
            for (const auto& h : lv.hints)
                if (static_cast<int>(h.codes.size()) == want) present = true;
        if (present) continue;
        for (auto it = levels.rbegin(); it != levels.rend() && !present; ++it) {
            Level& lv = *it;
            if (lv.fixed) continue;
            const Board b = Board::FromGrids(lv.nums, lv.colors, nullptr);
            const SolveResult r = Solve(b);
            for (const auto& p : r.first) {
                if (static_cast<int>(p.codes.size()) != want) continue;
                if (std::find(lv.hints.begin(), lv.hints.end(), p) != lv.hints.end()) continue;
                // Replace the hint that is not the longest one.
                lv.hints.back() = p;
                present = true;
                break;
            }
        }
    }
}

void Log(const GenOptions& o, const std::string& s) {
    if (o.progress) o.progress(s);
}

}  // namespace

std::vector<std::vector<Level>> GenerateCatalogue(const GenOptions& options) {
    const auto& recipes = MapRecipes();
    std::vector<int> maps = options.maps;
    if (maps.empty())
        for (int m = 0; m < kMapCount; ++m) maps.push_back(m);
    std::vector<std::vector<Level>> out(kMapCount);
    std::vector<std::vector<bool>> fixedSlot(kMapCount, std::vector<bool>(kLevelsPerMap, false));
    for (int m : maps) {
        out[m].resize(kLevelsPerMap);
        for (const auto& f : FixedLevels()) {
            if (f.map == m) {
                out[m][0] = FixedToLevel(recipes[m], f);
                fixedSlot[m][0] = true;
            }
        }
    }
    // Which place a slot has within its group of equal root count, for the difficulty spread.
    std::vector<std::vector<double>> rankWanted(kMapCount, std::vector<double>(kLevelsPerMap, 0));
    for (int m : maps) {
        std::map<int, std::vector<int>> groups;
        for (int l = 0; l < kLevelsPerMap; ++l)
            if (!fixedSlot[m][l]) groups[recipes[m].roots[l]].push_back(l);
        for (auto& [roots, slots] : groups)
            for (size_t i = 0; i < slots.size(); ++i)
                rankWanted[m][slots[i]] =
                    slots.size() == 1 ? 0.5 : static_cast<double>(i) / (slots.size() - 1);
    }
    std::vector<Job> pending;
    for (int m : maps)
        for (int l = 0; l < kLevelsPerMap; ++l)
            if (!fixedSlot[m][l])
                for (int c = 0; c < kPool; ++c) pending.push_back({m, l, 0, c});
    const auto t0 = std::chrono::steady_clock::now();
    std::mutex logMutex;
    size_t doneCount = 0;
    int unfairCount = 0;
    size_t totalJobs = pending.size();
    while (!pending.empty()) {
        // Biggest boards first so that the long jobs overlap.
        std::stable_sort(pending.begin(), pending.end(), [&](const Job& a, const Job& b) {
            return recipes[a.map].playable * recipes[a.map].roots[a.level] >
                   recipes[b.map].playable * recipes[b.map].roots[b.level];
        });
        std::vector<Level> made(pending.size());
        std::atomic<size_t> next{0};
        auto worker = [&]() {
            for (size_t i; (i = next.fetch_add(1)) < pending.size();) {
                const Job& j = pending[i];
                made[i] = MakeLevel(
                    recipes[j.map], j.level,
                    JobSeed(options.seed, j.map, j.level, j.attempt * kPool + j.candidate));
                std::lock_guard<std::mutex> lock(logMutex);
                ++doneCount;
                unfairCount += made[i].unfairDropped;
                if (doneCount % 100 == 0 || doneCount == totalJobs) {
                    std::ostringstream msg;
                    msg << "[" << doneCount << "/" << totalJobs << "] candidates made, "
                        << std::chrono::duration<double>(std::chrono::steady_clock::now() - t0)
                               .count()
                        << " s";
                    Log(options, msg.str());
                }
            }
        };
        std::vector<std::thread> pool;
        for (int t = 0; t < std::max(1, options.threads); ++t) pool.emplace_back(worker);
        for (auto& t : pool) t.join();
        // Pick per slot in level order, so that repeats resolve the same way on every run: the
        // candidate whose difficulty rank is nearest the slot's place in its group, unless it
        // repeats a level already taken.
        std::map<std::pair<int, int>, std::vector<size_t>> bySlot;
        for (size_t i = 0; i < pending.size(); ++i)
            bySlot[{pending[i].map, pending[i].level}].push_back(i);
        std::vector<Job> retry;
        for (auto& [slot, cands] : bySlot) {
            const auto [m, l] = slot;
            std::sort(cands.begin(), cands.end(), [&](size_t a, size_t b) {
                return std::tie(made[a].effort, pending[a].candidate) <
                       std::tie(made[b].effort, pending[b].candidate);
            });
            const double want = rankWanted[m][l] * (cands.size() - 1);
            std::vector<size_t> byNearness = cands;
            std::stable_sort(byNearness.begin(), byNearness.end(), [&](size_t a, size_t b) {
                auto pos = [&](size_t x) {
                    return std::find(cands.begin(), cands.end(), x) - cands.begin();
                };
                return std::abs(pos(a) - want) < std::abs(pos(b) - want);
            });
            bool taken = false;
            for (size_t i : byNearness) {
                bool repeat = false;
                for (int other = 0; other < kLevelsPerMap; ++other)
                    if (other != l && out[m][other].nums == made[i].nums) repeat = true;
                if (!repeat) {
                    out[m][l] = std::move(made[i]);
                    taken = true;
                    break;
                }
            }
            if (!taken) {
                const int attempt = pending[cands[0]].attempt + 1;
                for (int c = 0; c < kPool; ++c) retry.push_back({m, l, attempt, c});
                totalJobs += kPool;
            }
        }
        pending = std::move(retry);
    }
    // Within each group of levels with the same number of roots, easier levels come first.
    for (int m : maps) {
        std::map<int, std::vector<int>> groups;
        for (int l = 0; l < kLevelsPerMap; ++l)
            if (!fixedSlot[m][l]) groups[recipes[m].roots[l]].push_back(l);
        for (auto& [roots, slots] : groups) {
            std::vector<Level> pool;
            for (int l : slots) pool.push_back(out[m][l]);
            std::stable_sort(pool.begin(), pool.end(),
                             [](const Level& a, const Level& b) { return a.effort < b.effort; });
            for (size_t i = 0; i < slots.size(); ++i) out[m][slots[i]] = std::move(pool[i]);
        }
        SpreadHints(recipes[m], out[m]);
    }
    std::ostringstream msg;
    msg << "generated " << totalJobs << " levels in "
        << std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count()
        << " s; dropped " << unfairCount << " on the way with one solution that needed a guess";
    Log(options, msg.str());
    return out;
}

namespace {

void WriteGrids(std::ostream& os, const char* name, const MapRecipe& recipe,
                const std::vector<Level>& levels, bool colors) {
    os << "constexpr int32_t " << name << recipe.tag << "[" << kLevelsPerMap << "][" << recipe.rows
       << "][" << recipe.cols << "] = {\n";
    for (size_t l = 0; l < levels.size(); ++l) {
        os << "    {  // level " << l;
        if (!colors) {
            os << ", effort " << levels[l].effort << " in " << levels[l].rounds
               << (levels[l].rounds == 1 ? " round" : " rounds");
            if (levels[l].fixed) os << ", fixed";
            if (levels[l].solutions != 1) os << ", several solutions";
            if (!levels[l].fair) os << ", not fair";
        }
        os << "\n";
        const Grid& g = colors ? levels[l].colors : levels[l].nums;
        for (const auto& row : g) {
            os << "        {";
            for (size_t c = 0; c < row.size(); ++c) os << (c ? ", " : "") << row[c];
            os << "},\n";
        }
        os << "    },\n";
    }
    os << "};\n\n";
}

}  // namespace

std::string WriteCatalogueSource(const std::vector<std::vector<Level>>& maps, uint64_t seed) {
    std::ostringstream os;
    os << "// Level and hint catalogue, written by tessadot-genlevels --seed " << seed << ".\n"
       << "// Do not edit by hand: change the generator and run it again (see tools/levels).\n"
       << "// Every level can be solved by reasoning alone. Effort: the candidate paths that the\n"
       << "// grader's rules weigh, round after round, until one is left for every root. Within a\n"
       << "// group of levels of equal root count it rises with the level.\n\n"
       << "namespace content::levels_data {\n\n";
    const auto& recipes = MapRecipes();
    for (int m = 0; m < kMapCount; ++m) {
        if (maps[m].empty()) continue;
        WriteGrids(os, "kNums_", recipes[m], maps[m], false);
        WriteGrids(os, "kColors_", recipes[m], maps[m], true);
        os << "constexpr HintLine kHints_" << recipes[m].tag << "[] = {\n";
        for (size_t l = 0; l < maps[m].size(); ++l) {
            for (const auto& h : maps[m][l].hints) {
                os << "    {" << l << ", " << h.x << ", " << h.y << ", {";
                for (size_t c = 0; c < h.codes.size(); ++c) os << (c ? ", " : "") << h.codes[c];
                os << "}},\n";
            }
        }
        os << "};\n\n";
    }
    os << "}  // namespace content::levels_data\n";
    return os.str();
}

LevelVerdict VerifyLevel(int map, int level, const Grid& nums, const Grid& colors,
                         const std::vector<RootPath>& hints) {
    LevelVerdict v;
    v.problems = CheckLevelFigures(map, level, nums, colors, hints);
    std::string err;
    const Board b = Board::FromGrids(nums, colors, &err);
    if (!err.empty()) return v;
    const SolveResult all = Solve(b);
    v.solutions = all.solutions;
    v.nodes = all.nodes;
    v.work = all.work;
    if (!all.error.empty()) v.problems.push_back(all.error);
    if (all.solutions > 0) {
        if (std::string e = CheckSolution(b, all.first); !e.empty())
            v.problems.push_back("solver answer fails the rules: " + e);
    }
    SolveOptions withHints;
    withHints.limit = 1;
    withHints.fixed = hints;
    v.hintsOnSolution = Solve(b, withHints).solutions == 1;
    return v;
}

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
            for (uint64_t n = s.nbr[i]; n; n &= n - 1) {
                const int j = std::countr_zero(n);
                if (b.IsRoot(j) && b.colors[j] == b.colors[i])
                    fail("same-coloured roots side by side");
            }
        }
    }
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
        if (codes != b.nums[root] - 1) fail("hint length differs from its root count");
        if (codes < recipe.codesMin || codes > recipe.codesMax) fail("hint length out of range");
        uint64_t mine = 0;
        for (size_t i = 0; i < cells.size(); ++i) {
            if (i > 0 && b.nums[cells[i]] != 0) fail("hint crosses a cell that is not free");
            if (mine & Bit(cells[i])) fail("hint visits a cell twice");
            mine |= Bit(cells[i]);
        }
        if (seen & mine) fail("two hints share a cell");
        seen |= mine;
    }
    return problems;
}

}  // namespace levels
