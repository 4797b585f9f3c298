/*
 * Plays named clips by sampling their tracks at the elapsed time and writing the values into the
 * animation pose of the owner node and the nodes below it. Play shows time 0 at once, then Update
 * advances the time until the clip ends and its last pose is held or put back to rest. Clips are
 * looked up by name on every step through ClipOf, which picks the still form that Play prepared
 * when the engine asks for reduced motion.
 */
#include "engine/animator.h"

#include <algorithm>
#include <cmath>

#include "engine/engine.h"
#include "engine/node.h"

namespace engine {

// Input is clamped to 0..1, and every curve maps 0 to 0 and 1 to 1. InOutCubic, for example, gives
// 0.0625 at 0.25 and 0.9375 at 0.75.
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
        // Overshoots before settling: at t = 0.5 the result is about 1.09, so eased values can
        // pass their target.
        case Ease::OutBack: {
            const float c1 = 1.70158f, c3 = c1 + 1;
            return 1 + c3 * std::pow(t - 1, 3.0f) + c1 * std::pow(t - 1, 2.0f);
        }
    }
    return t;
}

void Animator::AddState(const std::string& name, std::shared_ptr<const Clip> clip) {
    states_[name] = std::move(clip);
    // Drops the still form made from the replaced clip; the next Play under reduced motion builds
    // a new one.
    reduced_.erase(name);
}

std::shared_ptr<const Clip> ReducedMotion(const Clip& clip) {
    auto out = std::make_shared<Clip>();
    out->duration = clip.duration;
    out->resetAtEnd = clip.resetAtEnd;
    out->hideAtEnd = clip.hideAtEnd;
    bool fades = false;
    for (const Track& track : clip.tracks) {
        // Tracks without keys are copied as they are, since front() and back() below need at least
        // one key.
        if (track.property == Property::Alpha || track.keys.empty()) {
            fades = fades || track.property == Property::Alpha;
            out->tracks.push_back(track);
            continue;
        }
        // Rest must match what Apply writes for it: 1 on each axis for scale, 0 for offset and
        // rotation.
        const Vec3 rest = track.property == Property::Scale ? Vec3{1, 1, 1} : Vec3{};
        const Key& first = track.keys.front();
        const Key& last = track.keys.back();
        const Vec3 d = last.value - rest;
        const bool endsAtRest = std::abs(d.x) + std::abs(d.y) + std::abs(d.z) < 1e-4f;
        Track held{track.target, track.property, {}};
        if (endsAtRest) {
            held.keys = {{0, rest, Ease::Linear}};
        } else {
            // Each key's pose holds until the next key's time and is then taken at once: a
            // leave keeps its place until it is gone, a guiding hand hops from cell to cell.
            held.keys = {{first.time, first.value, Ease::Linear}};
            for (size_t i = 1; i < track.keys.size(); ++i) {
                const Key& k = track.keys[i];
                // Keys A at 0 s and B at 0.5 s become A at 0, A at 0.4999 and B at 0.5, so the
                // change takes 0.0001 s. The max keeps times from running backwards when two keys
                // lie closer together than that.
                const float before = std::max(held.keys.back().time, k.time - 1e-4f);
                held.keys.push_back({before, track.keys[i - 1].value, Ease::Linear});
                held.keys.push_back({k.time, k.value, Ease::Linear});
            }
        }
        out->tracks.push_back(std::move(held));
    }
    if (!fades && clip.duration > 0) {
        // A clip of 1 s dips to alpha 0.6 at 0.1 s and is back at 1 by 0.25 s; shorter clips
        // squeeze the dip into their own length.
        const float t = std::min(clip.duration, 0.25f);
        out->tracks.push_back({"",
                               Property::Alpha,
                               {{0, {1, 0, 0}, Ease::Linear},
                                {t * 0.4f, {0.6f, 0, 0}, Ease::OutCubic},
                                {t, {1, 0, 0}, Ease::InOutCubic}}});
    }
    return out;
}

// Falls back to the full clip when no still form exists yet, as when the setting is turned on
// while a state is playing.
const Clip* Animator::ClipOf(const std::string& name) const {
    auto it = states_.find(name);
    if (it == states_.end()) return nullptr;
    const Engine* e = owner_ ? owner_->engine() : nullptr;
    if (e && e->reducedMotion) {
        auto r = reduced_.find(name);
        if (r != reduced_.end()) return r->second.get();
    }
    return it->second.get();
}

void Animator::Play(const std::string& name) {
    auto it = states_.find(name);
    if (it == states_.end()) return;
    Engine* e = owner_ ? owner_->engine() : nullptr;
    if (e && e->reducedMotion && !reduced_.count(name)) reduced_[name] = ReducedMotion(*it->second);
    // Must run before current_ changes, because Apply finds its tracks through current_. A state
    // that has already ended is not reset here, so a pose it holds stays.
    if (playing_ && current_ != name) Apply(true);  // the old state lets go of its targets
    current_ = name;
    time_ = 0;
    playing_ = true;
    // Poses the targets right away, so nothing is drawn in the old pose before the first Update.
    Apply(false);
    if (e) {
        e->OnAnimationPlayed(*owner_, name);
        e->MarkChanged();
    }
}

void Animator::Update(float dt) {
    if (!playing_) return;
    time_ += dt;
    const Clip* found = ClipOf(current_);
    if (!found) return;
    const Clip& clip = *found;
    if (time_ >= clip.duration) {
        // Clamped so that a held pose is sampled exactly at the clip's end, however long the last
        // frame was.
        time_ = clip.duration;
        playing_ = false;
        Apply(clip.resetAtEnd);
        if (clip.hideAtEnd && owner_) owner_->SetActive(false);
    } else {
        Apply(false);
    }
    if (owner_) owner_->MarkChanged();
}

namespace {
// Keys must be in ascending time order. Before the first key its value holds, after the last key
// that one's. Between two keys the later one's ease applies: linear from 0 at 0 s to 10 at 1 s
// gives 2.5 at 0.25 s.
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
    const Clip* clip = ClipOf(current_);
    if (!clip) return;
    for (const Track& track : clip->tracks) {
        // Looked up on each call, so a child that is missing now is skipped and is picked up once
        // it exists.
        Node* target = track.target.empty() ? owner_ : owner_->Find(track.target);
        if (!target) continue;
        // At rest the keys are ignored and each property gets its neutral value. Alpha and
        // rotation read only x.
        Vec3 v = rest ? Vec3{} : Sample(track.keys, time_);
        switch (track.property) {
            case Property::Offset:
                target->anim_.offset = rest ? Vec3{} : v;
                break;
            case Property::Scale:
                target->anim_.scale = rest ? Vec3{1, 1, 1} : v;
                break;
            case Property::Alpha:
                target->anim_.alpha = rest ? 1.0f : v.x;
                break;
            case Property::Rotation:
                target->anim_.rotation = rest ? 0.0f : v.x;
                break;
        }
    }
}

}  // namespace engine
