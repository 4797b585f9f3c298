/*
 * Keeps delayed calls in an unsorted list; RunDue takes out the due ones, sorts them by time and
 * then sequence number, and runs them.
 */
#include "engine/scheduler.h"

#include <algorithm>
#include <limits>

#include "engine/node.h"

namespace engine {

namespace {
// Absorbs rounding in summed game time: at 1.0 a call due at 1.0000005 still runs.
constexpr double kTimeEpsilon = 1e-6;
}

void Scheduler::Schedule(Behaviour* target, const std::string& method, double due) {
    if (!target || !target->node) return;
    calls_.push_back(Call{due, seq_++, target->node->Weak(), target, method});
}

double Scheduler::NextDue() const {
    double due = std::numeric_limits<double>::infinity();
    for (const Call& c : calls_) due = std::min(due, c.due);
    return due;
}

bool Scheduler::RunDue(double now) {
    std::vector<Call> due;
    std::vector<Call> later;
    // The list is split before anything runs, so a method that calls Schedule appends to calls_
    // without disturbing this pass.
    for (auto& c : calls_) (c.due <= now + kTimeEpsilon ? due : later).push_back(std::move(c));
    calls_ = std::move(later);
    std::sort(due.begin(), due.end(), [](const Call& a, const Call& b) {
        return a.due != b.due ? a.due < b.due : a.seq < b.seq;
    });
    bool ran = false;
    for (auto& c : due) {
        auto n = c.node.lock();
        if (!n || n->destroyed()) continue;  // never run on a dead object
        bool alive = false;
        // The raw target may have been removed while its node lives on, so it is only compared
        // here, and used once found.
        for (auto& b : n->behaviours())
            if (b.get() == c.target) alive = true;
        if (!alive) continue;
        if (c.target->CallMethod(c.method)) ran = true;
    }
    return ran;
}

}  // namespace engine
