#pragma once
// Grader for Tessadot boards: solves a board the way a careful player reasons, and says whether
// reasoning alone is enough or how deeply nested the trials (assume a path, find the
// contradiction, take it back) must go.
//
// Each root starts with its candidates: every simple path of exactly its count of cells through
// free cells that touches itself only between consecutive cells. Then, round after round, until
// a round removes nothing:
//   1. a cell that only one root's candidates can cover belongs to that root, so its candidates
//      that miss the cell go;
//   2. a cell that every remaining candidate of a root covers is that root's: the other roots'
//      candidates that cover it go, and so do the candidates of same-coloured roots that would
//      touch it;
//   3. a candidate of one root that overlaps, or (same colour) touches, every remaining candidate
//      of another root goes.
// Each round judges the state the previous round left, so `rounds` is the length of the longest
// chain of deductions, whatever order a player would take them in. The rules only ever remove
// candidates and every rule fires more readily on fewer candidates, so where they end does not
// depend on the order either.
#include <cstdint>
#include <string>
#include <vector>

#include "content/solver.h"

namespace levels {

enum class Grade {
    kFair,         // the rules alone leave one candidate for every root
    kNeedsTrials,  // solved with trials nested `trialDepth` deep
    kNoSolution,   // the rules find a contradiction: the board has no solution
    kUndecided,    // not settled within the trial depth allowed (several solutions, say)
};

struct GradeOptions {
    // Deepest nesting of trials tried before giving up; 0 grades by the rules alone.
    int maxTrialDepth = 2;
};

struct GradeResult {
    std::string error;  // non-empty when the board itself is malformed
    Grade grade = Grade::kUndecided;
    int trialDepth = 0;  // nested trials needed (0 when fair)
    // The work figure, for ordering levels by difficulty: over every round of rules applied
    // (inside trials too), how many rounds there were and how many candidates they weighed.
    // `work` is the second: a round weighs each candidate still open when it starts.
    uint64_t rounds = 0;
    uint64_t work = 0;
    uint64_t trials = 0;             // paths assumed, at every depth
    uint64_t candidates = 0;         // candidates before the first round, all roots together
    std::vector<RootPath> solution;  // when solved: the one path left per root, in index order
};

// Grades a board by the rules, then with ever deeper trials up to options.maxTrialDepth.
// Deterministic. The figures of the successful depth are reported (for a fair board: those of
// the rules alone).
GradeResult GradeBoard(const Board& board, const GradeOptions& options = {});

// "fair", "1 trial", "2 nested trials", "no solution", "undecided".
std::string GradeName(const GradeResult& result);

}  // namespace levels
