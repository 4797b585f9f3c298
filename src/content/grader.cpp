/*
 * Grades a board by elimination: it lists the candidate paths of every root once, then strikes out
 * those that cannot belong to a solution until each root has one left, a contradiction shows or
 * nothing more goes. Round makes one pass of the three rules, Rules repeats it until it stalls,
 * and Propagate adds trials where a depth is allowed. Run raises that depth from 0, each time from
 * the full lists, so the grade names the shallowest reasoning that settles the board. Candidates
 * stay fixed after Prepare; only State shrinks, and trials work on copies of it.
 */
#include "content/grader.h"

#include <algorithm>
#include <bit>
#include <limits>

#include "content/path_candidates.h"

namespace levels {
namespace {

constexpr uint32_t kNoWitness = std::numeric_limits<uint32_t>::max();

// kChanged never leaves Rules; its callers see only the other three.
enum class Status { kChanged, kStuck, kSolved, kContradiction };

// Which candidates of each root are still open. The list gives the order they are weighed in;
// the flags answer "is it open" for the witnesses of rule 3.
struct State {
    // Indices into cands_[root], ascending. Both members describe the same set, so a removal must
    // update the two together.
    std::vector<std::vector<uint32_t>> open;
    std::vector<std::vector<uint8_t>> isOpen;
};

// Good for one Run, since Prepare appends to the members without clearing them. The board is held
// by reference and must outlive the grader.
class Grader {
  public:
    explicit Grader(const Board& board) : b_(board) {}

    GradeResult Run(const GradeOptions& options) {
        GradeResult res;
        res.error = b_.Validate();
        if (!res.error.empty()) return res;
        if (!Prepare(&res.error)) return res;
        for (const auto& c : cands_) res.candidates += c.size();
        for (int depth = 0; depth <= std::max(0, options.maxTrialDepth); ++depth) {
            // Counters restart at each depth, so the result reports the last depth alone, not the
            // sum of the attempts.
            rounds_ = work_ = trials_ = 0;
            State s = Initial();
            const Status st = Propagate(s, depth);
            res.rounds = rounds_;
            res.work = work_;
            res.trials = trials_;
            res.trialDepth = depth;
            if (st == Status::kSolved) {
                res.grade = depth == 0 ? Grade::kFair : Grade::kNeedsTrials;
                res.solution = ToPaths(s);
                return res;
            }
            // Rules and trials strike only paths that clash with every way to finish, so a
            // contradiction is final and a greater depth could not change it.
            if (st == Status::kContradiction) {
                res.grade = Grade::kNoSolution;
                return res;
            }
        }
        res.grade = Grade::kUndecided;
        return res;
    }

  private:
    bool Prepare(std::string* error) {
        const int n = b_.width * b_.height;
        nbr_ = b_.SideNeighbours();
        for (int i = 0; i < n; ++i) {
            if (b_.IsOutside(i)) continue;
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
        if (roots_.size() > 64) {
            *error = "more than 64 roots";
            return false;
        }
        cands_.resize(roots_.size());
        // All roots share seqs_; a candidate keeps an offset into it, which stays valid while the
        // vector grows.
        for (size_t r = 0; r < roots_.size(); ++r)
            AppendCandidates(nbr_, free_, roots_[r], 0, cands_[r], seqs_);
        witness_.resize(roots_.size());
        for (size_t r = 0; r < roots_.size(); ++r)
            witness_[r].assign(cands_[r].size() * roots_.size(), kNoWitness);
        return true;
    }

    State Initial() const {
        State s;
        s.open.resize(roots_.size());
        s.isOpen.resize(roots_.size());
        for (size_t r = 0; r < roots_.size(); ++r) {
            s.open[r].resize(cands_[r].size());
            for (uint32_t k = 0; k < cands_[r].size(); ++k) s.open[r][k] = k;
            s.isOpen[r].assign(cands_[r].size(), 1);
        }
        return s;
    }

    // Paths clash when they share a cell, or when their colours match and b enters the ring of a.
    // Different colours may lie side by side.
    bool Conflict(int ra, const Candidate& a, int rb, const Candidate& b) const {
        const bool same = roots_[ra].color == roots_[rb].color;
        return (a.cells & b.cells) || (same && (a.ring & b.cells));
    }

    // Rule 3 for one candidate against one other root: true when some open candidate of that
    // root can stand beside it. Whether two paths can stand side by side never changes, so the
    // last one found is tried first.
    bool HasPartner(const State& s, int ra, uint32_t ka, int rb, uint64_t unionB) {
        const Candidate& a = cands_[ra][ka];
        const bool same = roots_[ra].color == roots_[rb].color;
        const uint64_t block = a.cells | (same ? a.ring : 0);
        // No open path of rb meets the blocked cells, so any of them will do. This relies on rb
        // having at least one, which Round checks first.
        if ((block & unionB) == 0) return true;
        // The table is flat: with 5 roots, candidate 3 against root 2 is slot 3 * 5 + 2 = 17.
        // Trials share it with the state they were copied from, so a stored partner counts only
        // after isOpen of the state in hand confirms it.
        uint32_t& w = witness_[ra][ka * roots_.size() + rb];
        if (w != kNoWitness && s.isOpen[rb][w]) return true;
        for (uint32_t kb : s.open[rb]) {
            if ((cands_[rb][kb].cells & block) == 0) {
                w = kb;
                return true;
            }
        }
        return false;
    }

    // One round: every rule judged on the state as the round found it, then all its
    // removals made together.
    Status Round(State& s) {
        const int nr = static_cast<int>(roots_.size());
        std::vector<uint64_t> uni(nr, 0), all(nr, 0);
        uint64_t total = 0;
        bool allSingle = true;
        uint64_t c1 = 0, c2 = 0;
        for (int r = 0; r < nr; ++r) {
            if (s.open[r].empty()) return Status::kContradiction;
            // Starts with all bits set so that the first AND yields the first candidate's cells.
            uint64_t u = 0, a = ~uint64_t{0};
            for (uint32_t k : s.open[r]) {
                u |= cands_[r][k].cells;
                a &= cands_[r][k].cells;
            }
            uni[r] = u;
            all[r] = a;
            // c1 holds free cells that some root can reach, c2 those that two or more can. c2 must
            // be updated first, while c1 still covers earlier roots only: reaches 011 and then 110
            // give c2 = 010 and c1 = 111.
            c2 |= c1 & u & free_;
            c1 |= u & free_;
            total += s.open[r].size();
            allSingle = allSingle && s.open[r].size() == 1;
        }
        if (free_ & ~c1) return Status::kContradiction;  // a cell no path can reach
        // The rules have not yet judged this exact set, so the pairs are checked directly. This
        // pass is not counted: four roots with 10, then 6, then 4 open paths in total score 2
        // rounds and work 16.
        if (allSingle) {
            for (int r = 0; r < nr; ++r)
                for (int q = r + 1; q < nr; ++q)
                    if (Conflict(r, cands_[r][s.open[r][0]], q, cands_[q][s.open[q][0]]))
                        return Status::kContradiction;
            return Status::kSolved;
        }
        ++rounds_;
        work_ += total;

        // Cells that a single root can reach. That root must cover all of them, so a candidate
        // missing even one goes; if none covers them all, its list empties and the next round
        // reports the contradiction.
        const uint64_t once = c1 & ~c2;
        std::vector<std::vector<uint32_t>> next(nr);
        bool changed = false;
        for (int q = 0; q < nr; ++q) {
            // Rule 2 is a case of rule 3 (a path on a cell that every candidate of another
            // root covers clashes with all of them); it goes first because it costs two mask
            // tests where rule 3 may scan a list.
            const uint64_t mine = once & uni[q];  // rule 1
            uint64_t taken = 0, touchy = 0;       // rule 2
            for (int r = 0; r < nr; ++r) {
                if (r == q) continue;
                taken |= all[r];
                if (roots_[r].color == roots_[q].color) touchy |= all[r];
            }
            next[q].reserve(s.open[q].size());
            for (uint32_t k : s.open[q]) {
                const Candidate& c = cands_[q][k];
                bool keep =
                    (c.cells & mine) == mine && (c.cells & taken) == 0 && (c.ring & touchy) == 0;
                for (int r = 0; r < nr && keep; ++r)  // rule 3
                    if (r != q) keep = HasPartner(s, q, k, r, uni[r]);
                if (keep) next[q].push_back(k);
            }
            // next is a subsequence of the open list, so equal sizes mean equal contents.
            if (next[q].size() != s.open[q].size()) changed = true;
        }
        if (!changed) return Status::kStuck;
        for (int q = 0; q < nr; ++q) {
            if (next[q].size() == s.open[q].size()) continue;
            for (uint32_t k : s.open[q]) s.isOpen[q][k] = 0;
            for (uint32_t k : next[q]) s.isOpen[q][k] = 1;
            s.open[q] = std::move(next[q]);
        }
        return Status::kChanged;
    }

    // Ends because each kChanged removes at least one candidate.
    Status Rules(State& s) {
        Status st;
        while ((st = Round(s)) == Status::kChanged) {
        }
        return st;
    }

    // The rules, and where they stall, trials nested up to `depth`: a path whose assumption
    // leads the shallower reasoning into a contradiction goes, and the rules run again.
    Status Propagate(State& s, int depth) {
        Status st = Rules(s);
        if (st != Status::kStuck || depth == 0) return st;
        const int nr = static_cast<int>(roots_.size());
        for (;;) {
            std::vector<int> order;
            for (int r = 0; r < nr; ++r)
                if (s.open[r].size() > 1) order.push_back(r);
            // Short lists first: with two open paths, one refuted trial settles the root. The
            // stable sort keeps ties in root order, so the trial count is repeatable.
            std::stable_sort(order.begin(), order.end(),
                             [&](int a, int b) { return s.open[a].size() < s.open[b].size(); });
            bool removed = false;
            for (int r : order) {
                const std::vector<uint32_t> tries = s.open[r];
                for (uint32_t k : tries) {
                    State sub = s;
                    for (uint32_t other : sub.open[r]) sub.isOpen[r][other] = 0;
                    sub.open[r] = {k};
                    sub.isOpen[r][k] = 1;
                    ++trials_;
                    // Only a contradiction proves something. A trial that ends solved is passed
                    // over, because another path of this root might solve the board too.
                    if (Propagate(sub, depth - 1) != Status::kContradiction) continue;
                    s.open[r].erase(std::find(s.open[r].begin(), s.open[r].end(), k));
                    s.isOpen[r][k] = 0;
                    removed = true;
                    break;
                }
                if (removed) break;
            }
            if (!removed) return Status::kStuck;
            // One removal may let the cheap rules go on, so they run before further trials, and
            // the order is then rebuilt from the new list sizes.
            st = Rules(s);
            if (st != Status::kStuck) return st;
        }
    }

    // Needs a solved state, with exactly one open candidate per root. A root of count n yields n -
    // 1 codes, so count 1 gives none.
    std::vector<RootPath> ToPaths(const State& s) const {
        std::vector<RootPath> out;
        for (size_t r = 0; r < roots_.size(); ++r) {
            const Candidate& c = cands_[r][s.open[r][0]];
            RootPath p{roots_[r].cell % b_.width, roots_[r].cell / b_.width, {}};
            for (int i = 1; i < roots_[r].count; ++i) {
                const int from = seqs_[c.seq + i - 1], to = seqs_[c.seq + i];
                // Indices grow by one row upwards: at width 5, 7 to 12 is up and 7 to 2 is down.
                // Testing the vertical steps first keeps a board of width 1 right, where a step of
                // 1 is also a whole row.
                p.codes.push_back(to == from + b_.width   ? kUp
                                  : to == from - b_.width ? kDown
                                  : to == from - 1        ? kLeft
                                                          : kRight);
            }
            out.push_back(std::move(p));
        }
        return out;
    }

    const Board& b_;
    std::vector<uint64_t> nbr_;
    uint64_t free_ = 0;
    std::vector<Root> roots_;
    std::vector<std::vector<Candidate>> cands_;
    std::vector<int> seqs_;
    // [root][candidate * roots + other root]: an open-at-the-time partner found by rule 3.
    std::vector<std::vector<uint32_t>> witness_;
    // Work inside trials counts here too, nested ones included.
    uint64_t rounds_ = 0, work_ = 0, trials_ = 0;
};

}  // namespace

GradeResult GradeBoard(const Board& board, const GradeOptions& options) {
    Grader g(board);
    return g.Run(options);
}

std::string GradeName(const GradeResult& r) {
    switch (r.grade) {
        case Grade::kFair:
            return "fair";
        case Grade::kNeedsTrials:
            // trialDepth is the nesting allowed, not the number of trials run, so "1 trial" may
            // stand for many trials made one after another.
            return r.trialDepth == 1 ? "1 trial" : std::to_string(r.trialDepth) + " nested trials";
        case Grade::kNoSolution:
            return "no solution";
        case Grade::kUndecided:
            break;
    }
    return "undecided";
}

}  // namespace levels
