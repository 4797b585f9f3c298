#include "engine/animator.h"

#include <algorithm>
#include <cmath>

#include "engine/engine.h"
#include "engine/node.h"

namespace engine {

float ApplyEase(Ease ease, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::OutCubic:
            return 1 - std::pow(1 - t, 3.0f);
        case Ease::InCubic:
            return t * t * t;
        case Ease::InOutCubic:
            return t < 0.5f ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3.0f) / 2;
        case Ease::OutBack: {
            const float c1 = 1.70158f, c3 = c1 + 1;
            return 1 + c3 * std::pow(t - 1, 3.0f) + c1 * std::pow(t - 1, 2.0f);
        }
    }
    return t;
}

void Animator::AddState(const std::string& name, std::shared_ptr<const Clip> clip) {
    states_[name] = std::move(clip);
}

void Animator::Play(const std::string& name) {
    auto it = states_.find(name);
    if (it == states_.end()) return;
    if (playing_ && current_ != name) Apply(true);  // the old state lets go of its targets
    current_ = name;
    time_ = 0;
    playing_ = true;
    Apply(false);
    if (HasEngine()) {
        Get().OnAnimationPlayed(*owner_, name);
        Get().dirty = true;
    }
}

void Animator::Update(float dt) {
    if (!playing_) return;
    time_ += dt;
    const Clip& clip = *states_[current_];
    if (time_ >= clip.duration) {
        time_ = clip.duration;
        playing_ = false;
        Apply(clip.resetAtEnd);
    } else {
        Apply(false);
    }
    if (HasEngine()) Get().dirty = true;
}

namespace {
Vec3 Sample(const std::vector<Key>& keys, float t) {
    if (keys.empty()) return {};
    if (t <= keys.front().time) return keys.front().value;
    for (size_t i = 1; i < keys.size(); ++i) {
        if (t <= keys[i].time) {
            const Key& a = keys[i - 1];
            const Key& b = keys[i];
            float span = b.time - a.time;
            float u = span > 0 ? (t - a.time) / span : 1.0f;
            float e = ApplyEase(b.ease, u);
            return a.value + (b.value - a.value) * e;
        }
    }
    return keys.back().value;
}
}  // namespace

void Animator::Apply(bool rest) {
    auto it = states_.find(current_);
    if (it == states_.end()) return;
    for (const Track& track : it->second->tracks) {
        Node* target = track.target.empty() ? owner_ : owner_->Find(track.target);
        if (!target) continue;
        Vec3 v = rest ? Vec3{} : Sample(track.keys, time_);
        switch (track.property) {
            case Property::Offset:
                target->anim.offset = rest ? Vec3{} : v;
                break;
            case Property::Scale:
                target->anim.scale = rest ? Vec3{1, 1, 1} : v;
                break;
            case Property::Alpha:
                target->anim.alpha = rest ? 1.0f : v.x;
                break;
            case Property::Rotation:
                target->anim.rotation = rest ? 0.0f : v.x;
                break;
        }
    }
}

}  // namespace engine
