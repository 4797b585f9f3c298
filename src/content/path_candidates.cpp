/*
 * Lists a root's paths by depth-first search: the walk is seeded with the root's cell, and each
 * call tries every free neighbour of the last cell until the path has its full count.
 */
#include "content/path_candidates.h"

#include <array>
#include <bit>

namespace levels {
namespace {

struct Walk {
    const std::vector<uint64_t>& nbr;
    uint64_t free;
    uint64_t rivals;
    int count;
    std::vector<Candidate>& out;
    std::vector<int>& seqs;
    std::array<int, kMaxPathCount> path{};

    void Extend(int len, uint64_t mask) {
        if (len == count) {
            uint64_t ring = 0;
            for (int i = 0; i < len; ++i) ring |= nbr[path[i]];
            ring &= ~mask;
            // Only the root can trip this test, since every later cell was checked before it
            // joined: a root beside a rival yields no path.
            if (ring & rivals) return;
            out.push_back({mask, ring, static_cast<uint32_t>(seqs.size())});
            seqs.insert(seqs.end(), path.begin(), path.begin() + len);
            return;
        }
        const int last = path[len - 1];
        for (uint64_t next = nbr[last] & free & ~mask; next; next &= next - 1) {
            const int v = std::countr_zero(next);
            // A path may touch itself only between consecutive cells.
            if ((nbr[v] & mask) != Bit(last)) continue;
            if (nbr[v] & rivals) continue;
            // Nothing needs undoing after the call: the mask is passed by value, and the next
            // neighbour overwrites this slot.
            path[len] = v;
            Extend(len + 1, mask | Bit(v));
        }
    }
};

}  // namespace

void AppendCandidates(const std::vector<uint64_t>& nbr, uint64_t free, const Root& root,
                      uint64_t rivals, std::vector<Candidate>& out, std::vector<int>& seqs) {
    if (root.count < 1 || root.count > kMaxPathCount) return;
    Walk w{nbr, free, rivals, root.count, out, seqs};
    w.path[0] = root.cell;
    w.Extend(1, Bit(root.cell));
}

}  // namespace levels
