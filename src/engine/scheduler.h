#pragma once
// Delayed calls by name: a behaviour's registered method, run once its game time is due.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Behaviour;
class Node;

class Scheduler {
  public:
    // Calls `target`'s method `method` at game time `due`.
    void Schedule(Behaviour* target, const std::string& method, double due);
    size_t pending() const { return calls_.size(); }
    // Game time at which the earliest waiting call falls due; infinity when none waits.
    double NextDue() const;
    // Runs the calls due by `now`, earliest first and, due together, in the order they
    // were scheduled. Calls scheduled meanwhile wait for the next pass; a call whose
    // object is gone is dropped. True when any call ran.
    bool RunDue(double now);
    void Clear() { calls_.clear(); }

  private:
    struct Call {
        double due;
        uint64_t seq;
        std::weak_ptr<Node> node;
        Behaviour* target;
        std::string method;
    };
    std::vector<Call> calls_;
    uint64_t seq_ = 0;
};

}  // namespace engine
