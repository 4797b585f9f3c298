#pragma once
// Named animation states. Clips are data: tracks of offset, scale, alpha and rotation
// over time, each key easing into the next. Playing a state restarts it at time 0.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/math.h"

namespace engine {

class Node;
struct Clip;

// The reduced-motion form of a clip, for players who asked the system or the game for
// less motion. Fades keep their timing. Movement, scaling and turning do not play: a track
// that ends at rest (an arrival, a pop) is at rest from the start; one that ends away from
// rest (a leave, a shrink to nothing, a hand showing a drag) holds each key's pose until
// the next key's time and then takes it at once. A clip left with no fade at all (a
// celebration that was pure motion) gets a short soft dip of its owner's alpha instead, so
// the moment is still marked.
std::shared_ptr<const Clip> ReducedMotion(const Clip& clip);

enum class Ease { Linear, OutCubic, InCubic, InOutCubic, OutBack };
float ApplyEase(Ease ease, float t);

enum class Property { Offset, Scale, Alpha, Rotation };

struct Key {
    float time;                  // seconds from the clip's start
    Vec3 value;                  // Offset, Scale: xyz; Alpha, Rotation: x
    Ease ease = Ease::OutCubic;  // easing from the previous key into this one
};

struct Track {
    std::string target;  // child path below the animator's node; "" = the node itself
    Property property;
    std::vector<Key> keys;
};

struct Clip {
    float duration = 0;
    std::vector<Track> tracks;
    // When the clip ends, the pose goes back to rest (identity) instead of holding the
    // last key. Shine-like effects want this; entrances do not.
    bool resetAtEnd = true;
    // When the clip ends, its node leaves the drawing (inactive): a veil that has faded out
    // draws nothing over a resting screen.
    bool hideAtEnd = false;
};

class Animator {
  public:
    explicit Animator(Node* owner) : owner_(owner) {}

    void AddState(const std::string& name, std::shared_ptr<const Clip> clip);
    bool HasState(const std::string& name) const { return states_.count(name) != 0; }
    // Restarts `name` from time 0, even if it is already playing. Unknown names do nothing.
    void Play(const std::string& name);
    void Update(float dt);

    const std::string& current() const { return current_; }
    bool playing() const { return playing_; }
    float time() const { return time_; }

  private:
    void Apply(bool rest);
    const Clip* ClipOf(const std::string& name) const;
    // The reduced-motion form of each state, made on first play.
    std::map<std::string, std::shared_ptr<const Clip>> reduced_;
    Node* owner_;
    std::map<std::string, std::shared_ptr<const Clip>> states_;
    std::string current_;
    float time_ = 0;
    bool playing_ = false;
};

}  // namespace engine
