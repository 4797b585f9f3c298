// The grader on boards whose answer is known by hand, and against a plain second reading of
// its three rules on random small boards.
#include "content/grader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "content/solver.h"

namespace {

using levels::Board;
using levels::Grade;
using levels::GradeBoard;
using levels::GradeOptions;
using levels::GradeResult;
using levels::RootPath;

// Rows of "N/c", "." (free) or "#" (outside), top row first.
Board Parse(const std::vector<std::string>& rows) {
    levels::Grid nums, colors;
    for (const auto& row : rows) {
        std::istringstream ss(row);
        levels::Row n, c;
        for (std::string tok; ss >> tok;) {
            if (tok == "." || tok == "#") {
                n.push_back(tok == "#" ? 1 : 0);
                c.push_back(tok == "#" ? 9 : 0);
                continue;
            }
            const size_t slash = tok.find('/');
            n.push_back(std::stoi(tok.substr(0, slash)));
            c.push_back(std::stoi(tok.substr(slash + 1)));
        }
        nums.push_back(n);
        colors.push_back(c);
    }
    std::string err;
    Board b = Board::FromGrids(nums, colors, &err);
    EXPECT_EQ(err, "");
    return b;
}

struct Known {
    const char* what;
    std::vector<std::string> rows;
    Grade grade;
    int trialDepth;
};

TEST(GraderRules, GradesBoardsWhoseAnswerIsKnown) {
    const std::vector<Known> cases = {
        {"one way for every root from the start", {"4/1 . . ."}, Grade::kFair, 0},
        // The tutorial board: 3/1 has one path (right, down), whose cells every path of 4/5 but
        // the one down its own column and one of the two of 2/4 cover.
        {"the tutorial board", {"3/1 . 4/5", "2/4 . .", ". . ."}, Grade::kFair, 0},
        // Every free cell can be reached by two roots and no path shuts out a whole root, so
        // the rules find nothing. Assume 2/3 goes down: then 2/1 below must go right, 3/2 must
        // go up and right, 2/1 beside it down, and the two 2/1 paths touch at the bottom. So
        // 2/3 goes right, and the rest follows.
        {"needs one trial", {"2/3 . .", ". 3/2 2/1", "2/1 . ."}, Grade::kNeedsTrials, 1},
        // Map 2 level 6 of the first catalogue, which a player could only finish by guessing.
        {"a stored level that needed a trial",
         {". . . . .", ". 2/2 . . .", ". 2/1 . . 7/1", "7/5 2/3 . 5/4 .", ". . . . ."},
         Grade::kNeedsTrials,
         1},
        {"two colours can swap corners", {"2/1 .", ". 2/2"}, Grade::kUndecided, 0},
        {"same colour paths touch either way", {"2/1 .", ". 2/1"}, Grade::kNoSolution, 0},
        {"a cell no path reaches", {"2/1 # .", ". # ."}, Grade::kNoSolution, 0},
        {"outside cells are never covered", {"2/1 . #", "# 2/2 ."}, Grade::kFair, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Board b = Parse(c.rows);
        const GradeResult g = GradeBoard(b);
        ASSERT_EQ(g.error, "");
        EXPECT_EQ(g.grade, c.grade) << levels::GradeName(g);
        if (c.grade == Grade::kFair || c.grade == Grade::kNeedsTrials) {
            EXPECT_EQ(g.trialDepth, c.trialDepth);
            EXPECT_EQ(levels::CheckSolution(b, g.solution), "");
            const auto exact = levels::Solve(b);
            EXPECT_EQ(exact.solutions, 1);
            EXPECT_EQ(g.solution, exact.first);
        } else {
            EXPECT_TRUE(g.solution.empty());
        }
    }
}

TEST(GraderRules, WorkFigureCountsRoundsAndTheCandidatesTheyWeigh) {
    // Tutorial board: 3/1 has 1 path, 4/5 has 3 and 2/4 has 2. One round of rule 2 leaves one
    // each.
    GradeResult g = GradeBoard(Parse({"3/1 . 4/5", "2/4 . .", ". . ."}));
    EXPECT_EQ(g.candidates, 6u);
    EXPECT_EQ(g.rounds, 1u);
    EXPECT_EQ(g.work, 6u);
    EXPECT_EQ(g.trials, 0u);
    EXPECT_EQ(levels::GradeName(g), "fair");

    // The trial board: the rules alone give up after one round of its 8 candidates; allowed a
    // trial, the figures include the rounds inside it.
    const Board trial = Parse({"2/3 . .", ". 3/2 2/1", "2/1 . ."});
    GradeOptions rulesOnly;
    rulesOnly.maxTrialDepth = 0;
    g = GradeBoard(trial, rulesOnly);
    EXPECT_EQ(g.grade, Grade::kUndecided);
    EXPECT_EQ(g.candidates, 8u);
    EXPECT_EQ(g.rounds, 1u);
    EXPECT_EQ(g.work, 8u);
    EXPECT_TRUE(g.solution.empty());
    const GradeResult withTrial = GradeBoard(trial);
    EXPECT_EQ(levels::GradeName(withTrial), "1 trial");
    EXPECT_GE(withTrial.trials, 1u);
    EXPECT_GT(withTrial.rounds, g.rounds);
    EXPECT_GT(withTrial.work, g.work);
    // Same board, same figures.
    const GradeResult again = GradeBoard(trial);
    EXPECT_EQ(again.work, withTrial.work);
    EXPECT_EQ(again.rounds, withTrial.rounds);
    EXPECT_EQ(again.solution, withTrial.solution);
}

// Rounds judge the state the previous round left, so the figures of the rules alone cannot
// depend on the order the cells and roots are met in: a turned or mirrored board scores the same.
TEST(GraderRules, TurnedAndMirroredBoardsScoreTheSame) {
    const Board base =
        Parse({". . . . .", ". 2/2 . . .", ". 2/1 . . 7/1", "7/5 2/3 . 5/4 .", ". . . . ."});
    GradeOptions rulesOnly;
    rulesOnly.maxTrialDepth = 0;
    const GradeResult want = GradeBoard(base, rulesOnly);
    const GradeResult wantTrial = GradeBoard(base);
    for (int turn = 0; turn < 8; ++turn) {
        SCOPED_TRACE("orientation " + std::to_string(turn));
        Board b = base;
        for (int y = 0; y < base.height; ++y) {
            for (int x = 0; x < base.width; ++x) {
                int tx = turn & 1 ? base.width - 1 - x : x, ty = y;
                if (turn & 2) ty = base.height - 1 - ty;
                if (turn & 4) std::swap(tx, ty);  // the board is square
                b.nums[b.Index(tx, ty)] = base.Num(x, y);
                b.colors[b.Index(tx, ty)] = base.Color(x, y);
            }
        }
        const GradeResult g = GradeBoard(b, rulesOnly);
        EXPECT_EQ(g.grade, Grade::kUndecided);
        EXPECT_EQ(g.rounds, want.rounds);
        EXPECT_EQ(g.work, want.work);
        EXPECT_EQ(g.candidates, want.candidates);
        EXPECT_EQ(GradeBoard(b).grade, wantTrial.grade);
    }
}

TEST(GraderRules, MalformedBoardsAreReported) {
    Board b = Parse({"2/1 .", ". ."});
    b.colors[1] = 4;  // colour on a free cell
    EXPECT_NE(GradeBoard(b).error, "");
    b = Parse({"2/1 ."});
    b.nums.pop_back();
    EXPECT_NE(GradeBoard(b).error, "");
}

// ---------------------------------------------------------------------------------------------
// A second, plain reading of the rules: candidates as cell lists, one removal at a time in
// whatever order the loops meet them, trials nested the obvious way. The rules only remove, so
// it must end where the grader's rounds end.

struct Plain {
    const Board& b;
    std::vector<int> roots;
    std::vector<std::vector<std::vector<int>>> cands;  // per root, per candidate: its cells

    explicit Plain(const Board& board) : b(board) {
        for (int i = 0; i < b.width * b.height; ++i)
            if (b.IsRoot(i)) roots.push_back(i);
        for (int r : roots) {
            cands.emplace_back();
            std::vector<int> path{r};
            std::function<void()> walk = [&]() {
                if (static_cast<int>(path.size()) == b.nums[r]) {
                    cands.back().push_back(path);
                    return;
                }
                for (int n : Sides(path.back())) {
                    if (b.nums[n] != 0 || b.IsOutside(n)) continue;
                    if (std::count(path.begin(), path.end(), n)) continue;
                    bool touches = false;  // any path cell beside n but the last
                    for (size_t i = 0; i + 1 < path.size(); ++i)
                        if (Beside(path[i], n)) touches = true;
                    if (touches) continue;
                    path.push_back(n);
                    walk();
                    path.pop_back();
                }
            };
            walk();
        }
    }

    std::vector<int> Sides(int i) const {
        const int x = i % b.width, y = i / b.width;
        std::vector<int> out;
        if (y + 1 < b.height) out.push_back(i + b.width);
        if (y > 0) out.push_back(i - b.width);
        if (x > 0) out.push_back(i - 1);
        if (x + 1 < b.width) out.push_back(i + 1);
        return out;
    }
    bool Beside(int a, int c) const {
        const auto s = Sides(a);
        return std::find(s.begin(), s.end(), c) != s.end();
    }
    static bool Has(const std::vector<int>& p, int cell) {
        return std::find(p.begin(), p.end(), cell) != p.end();
    }
    bool Touches(const std::vector<int>& p, int cell) const {
        for (int c : p)
            if (Beside(c, cell)) return true;
        return false;
    }
    bool Clash(size_t ra, const std::vector<int>& a, size_t rb, const std::vector<int>& c) const {
        for (int x : a) {
            if (Has(c, x)) return true;
            if (b.colors[roots[ra]] == b.colors[roots[rb]] && Touches(c, x)) return true;
        }
        return false;
    }

    using Open = std::vector<std::vector<std::vector<int>>>;
    enum Result { kSolved, kStuck, kContradiction };

    Result Rules(Open& open) const {
        const size_t nr = roots.size();
        for (bool changed = true; changed;) {
            changed = false;
            for (const auto& o : open)
                if (o.empty()) return kContradiction;
            auto drop = [&](size_t q, const std::function<bool(const std::vector<int>&)>& goes) {
                const size_t before = open[q].size();
                std::erase_if(open[q], goes);
                if (open[q].size() != before) changed = true;
            };
            for (int cell = 0; cell < b.width * b.height; ++cell) {
                if (b.nums[cell] != 0 || b.IsOutside(cell)) continue;
                std::vector<size_t> who;
                for (size_t r = 0; r < nr; ++r)
                    for (const auto& p : open[r])
                        if (Has(p, cell)) {
                            who.push_back(r);
                            break;
                        }
                if (who.empty()) return kContradiction;
                if (who.size() == 1)  // rule 1
                    drop(who[0], [&](const std::vector<int>& p) { return !Has(p, cell); });
            }
            for (size_t r = 0; r < nr; ++r) {  // rule 2
                if (open[r].empty()) return kContradiction;
                for (int cell : open[r][0]) {
                    bool everyOne = true;
                    for (const auto& p : open[r]) everyOne = everyOne && Has(p, cell);
                    if (!everyOne) continue;
                    for (size_t q = 0; q < nr; ++q) {
                        if (q == r) continue;
                        const bool same = b.colors[roots[q]] == b.colors[roots[r]];
                        drop(q, [&](const std::vector<int>& p) {
                            return Has(p, cell) || (same && Touches(p, cell));
                        });
                    }
                }
            }
            for (size_t a = 0; a < nr; ++a)  // rule 3
                for (size_t c = 0; c < nr; ++c) {
                    if (a == c) continue;
                    drop(a, [&](const std::vector<int>& p) {
                        for (const auto& other : open[c])
                            if (!Clash(a, p, c, other)) return false;
                        return true;
                    });
                }
        }
        for (size_t r = 0; r < nr; ++r) {
            if (open[r].size() != 1) return kStuck;
            for (size_t q = r + 1; q < nr; ++q)
                if (Clash(r, open[r][0], q, open[q][0])) return kContradiction;
        }
        return kSolved;
    }

    Result WithTrials(Open& open, int depth) const {
        Result res = Rules(open);
        for (bool removed = true; res == kStuck && depth > 0 && removed;) {
            removed = false;
            for (size_t r = 0; r < roots.size() && !removed; ++r) {
                if (open[r].size() < 2) continue;
                for (size_t k = 0; k < open[r].size() && !removed; ++k) {
                    Open sub = open;
                    sub[r] = {open[r][k]};
                    if (WithTrials(sub, depth - 1) == kContradiction) {
                        open[r].erase(open[r].begin() + static_cast<long>(k));
                        removed = true;
                    }
                }
            }
            if (removed) res = Rules(open);
        }
        return res;
    }

    // Grade and depth, as the grader names them.
    std::pair<Grade, int> Judge(int maxDepth) const {
        for (int d = 0; d <= maxDepth; ++d) {
            Open open = cands;
            const Result r = WithTrials(open, d);
            if (r == kSolved) return {d == 0 ? Grade::kFair : Grade::kNeedsTrials, d};
            if (r == kContradiction) return {Grade::kNoSolution, d};
        }
        return {Grade::kUndecided, maxDepth};
    }
};

// Random boards of up to 4 x 4 cells. Most are made from a planted tiling by snakes, so that
// they have a solution (one or several); every eighth gets counts and colours at random and has
// none, mostly.
class RandomBoards {
  public:
    explicit RandomBoards(uint64_t seed) : state_(seed) {}

    Board Next() {
        const bool scatter = made_++ % 8 == 0;
        for (;;) {
            Board b;
            b.width = 2 + Below(3);
            b.height = 3 + Below(2);
            const int n = b.width * b.height;
            b.nums.assign(n, 0);
            b.colors.assign(n, 0);
            if (Below(5) == 0) {
                const int out = Below(n);
                b.nums[out] = 1;
                b.colors[out] = 9;
            }
            if (scatter ? Scatter(b) : Plant(b)) return b;
        }
    }

  private:
    int Below(int k) {
        state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<int>((state_ >> 33) % static_cast<uint64_t>(k));
    }

    bool Scatter(Board& b) {
        std::vector<int> cells;
        for (int i = 0; i < b.width * b.height; ++i)
            if (!b.IsOutside(i)) cells.push_back(i);
        for (int i = static_cast<int>(cells.size()) - 1; i > 0; --i)
            std::swap(cells[i], cells[Below(i + 1)]);
        int left = static_cast<int>(cells.size());
        for (size_t k = 0; left >= 2; ++k) {
            int count = std::min(left, 2 + Below(5));
            if (left - count == 1) ++count;
            b.nums[cells[k]] = count;
            b.colors[cells[k]] = 1 + Below(3);
            left -= count;
        }
        return left == 0;
    }

    // Snakes grown from random open cells; a snake that cannot reach two cells spoils the try.
    bool Plant(Board& b) {
        const int n = b.width * b.height;
        std::vector<int> owner(n, -1);
        colorOf.clear();
        auto sides = [&](int i) {
            const int x = i % b.width, y = i / b.width;
            std::vector<int> s;
            if (y + 1 < b.height) s.push_back(i + b.width);
            if (y > 0) s.push_back(i - b.width);
            if (x > 0) s.push_back(i - 1);
            if (x + 1 < b.width) s.push_back(i + 1);
            return s;
        };
        for (int snake = 0;; ++snake) {
            std::vector<int> open;
            for (int i = 0; i < n; ++i)
                if (!b.IsOutside(i) && owner[i] < 0) open.push_back(i);
            if (open.empty()) return true;
            std::vector<int> path{open[Below(static_cast<int>(open.size()))]};
            owner[path[0]] = snake;
            const int want = 2 + Below(5);
            while (static_cast<int>(path.size()) < want) {
                std::vector<int> next;
                for (int v : sides(path.back())) {
                    if (b.IsOutside(v) || owner[v] >= 0) continue;
                    int touching = 0;  // own cells beside v other than the head
                    for (int u : sides(v)) touching += owner[u] == snake && u != path.back();
                    if (touching == 0) next.push_back(v);
                }
                if (next.empty()) break;
                path.push_back(next[Below(static_cast<int>(next.size()))]);
                owner[path.back()] = snake;
            }
            if (path.size() < 2) return false;
            // A colour no touching snake has yet, when there is one, so the tiling stays a
            // solution.
            std::vector<int> free = {1, 2, 3, 4};
            for (int c : path)
                for (int u : sides(c))
                    if (owner[u] >= 0 && owner[u] != snake) std::erase(free, colorOf[owner[u]]);
            colorOf.push_back(free.empty() ? 1 + Below(4)
                                           : free[Below(static_cast<int>(free.size()))]);
            const int root = Below(2) ? path.front() : path.back();
            b.nums[root] = static_cast<int>(path.size());
            b.colors[root] = colorOf.back();
        }
    }
    std::vector<int> colorOf;

    uint64_t state_;
    int made_ = 0;
};

TEST(GraderCrossCheck, AgreesWithAPlainReadingOfTheRulesOnRandomSmallBoards) {
    RandomBoards boards(2024);
    std::map<Grade, int> seen;
    GradeOptions opt;
    opt.maxTrialDepth = 2;
    for (int t = 0; t < 3000; ++t) {
        const Board b = boards.Next();
        SCOPED_TRACE("board " + std::to_string(t));
        const GradeResult g = GradeBoard(b, opt);
        ASSERT_EQ(g.error, "");
        const auto [grade, depth] = Plain(b).Judge(opt.maxTrialDepth);
        ASSERT_EQ(g.grade, grade);
        if (grade == Grade::kFair || grade == Grade::kNeedsTrials) {
            ASSERT_EQ(g.trialDepth, depth);
            // Reasoning never takes a path that is on some solution, so a board it solves has
            // that one solution.
            const auto exact = levels::Solve(b);
            ASSERT_EQ(exact.solutions, 1);
            ASSERT_EQ(g.solution, exact.first);
        }
        if (levels::Solve(b).solutions == 0) {
            ASSERT_NE(g.grade, Grade::kFair);
            ASSERT_NE(g.grade, Grade::kNeedsTrials);
        }
        ++seen[grade];
    }
    // The sample has to reach every grade to mean anything.
    EXPECT_GT(seen[Grade::kFair], 300);
    EXPECT_GE(seen[Grade::kNeedsTrials], 3);
    EXPECT_GT(seen[Grade::kNoSolution], 30);
    EXPECT_GT(seen[Grade::kUndecided], 30);
}

}  // namespace
