#pragma once
// The ways a root can lay its whole path, as bit masks over a board of up to 64 cells. The
// solver and the grader both start from this list, so they weigh the same candidates in the
// same order.
#include <cstdint>
#include <vector>

namespace levels {

constexpr int kMaxPathCount = 12;  // longer paths would make enumeration explode

inline uint64_t Bit(int i) {
    return uint64_t{1} << i;
}

struct Root {
    int cell;
    int count;
    int color;
};

// One way for a root to lay its whole path.
struct Candidate {
    uint64_t cells;  // the path, root included
    uint64_t ring;   // side neighbours of the path that are not on it
    uint32_t seq;    // offset of its cell sequence in the caller's sequence list
};

// Appends to `out` every simple path of `root.count` cells from the root through `free`
// cells that touches itself only between consecutive cells and never touches a cell of
// `rivals` (pass 0 to rule nothing else out); each path's cells go to the end of `seqs`.
// `nbr` holds each cell's side neighbours.
void AppendCandidates(const std::vector<uint64_t>& nbr, uint64_t free, const Root& root,
                      uint64_t rivals, std::vector<Candidate>& out, std::vector<int>& seqs);

}  // namespace levels
