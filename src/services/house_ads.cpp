/*
 * Runs adverts as small state machines that are stepped once a frame. A request only records a
 * state and a due time; Tick later decides whether it is filled and fires the events. Interstitial
 * objects and mediation units share the same Slot, which goes from Empty through Loading and
 * Loaded to Showing and back to Empty, with one poster on screen at a time. An engine has to be
 * attached before a driver node can be made, and without that node Tick is not called; most entry
 * points try again to make it.
 */
#include "services/house_ads.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "content/maps.h"
#include "engine/animator.h"
#include "engine/engine.h"
#include "engine/parse_number.h"
#include "engine/settings.h"
#include "services/game_settings.h"

namespace game {

using engine::Node;

namespace {

// Steps the service once a frame on the main thread; lives on a node kept across scenes.
class HouseAdsDriver : public engine::Behaviour {
  public:
    // A plain pointer to the service, which clears it in its destructor.
    HouseAdService* service = nullptr;
    const char* TypeName() const override { return "HouseAds"; }
    void Update(float) override {
        if (service) service->Tick();
    }
};

}  // namespace

// ---- configuration ----------------------------------------------------------------------

bool HouseAdConfig::ParseFill(const std::string& text, HouseAdConfig& out) {
    if (text == "always") {
        out.fill = Fill::Always;
        return true;
    }
    if (text == "never") {
        out.fill = Fill::Never;
        return true;
    }
    double f = 0;
    // The isfinite test matters for NaN, which would pass both range comparisons. Nothing is
    // written to out until the number is accepted: "0.25" gives a fraction of 0.25, while "2" is
    // refused.
    if (!engine::ParseWholeDouble(text, f) || !std::isfinite(f) || f < 0 || f > 1) return false;
    out.fill = Fill::Fraction;
    out.fraction = f;
    return true;
}

HouseAdConfig HouseAdConfig::FromSettings(const engine::Settings* s) {
    HouseAdConfig c;
    if (!s) return c;
    // A refused text leaves the configuration unchanged, so the default text is parsed in its
    // place.
    if (!ParseFill(s->GetString(settings::kHouseAdFill, settings::kHouseAdFillDefault), c))
        ParseFill(settings::kHouseAdFillDefault, c);
    const double seed = s->GetNumber(settings::kHouseAdSeed, 1);
    // The range is checked before the cast, because converting a double outside uint32_t is
    // undefined. A seed outside it keeps the value 1.
    if (seed >= 0 && seed <= 4294967295.0) c.seed = static_cast<uint32_t>(seed);
    const double load = s->GetNumber(settings::kHouseAdLoadSeconds, 1);
    // Zero is allowed and makes a load due at the next step; values outside 0 to 3600 keep the
    // default.
    if (load >= 0 && load <= 3600) c.loadSeconds = load;
    return c;
}

// ---- the interstitial object ------------------------------------------------------------

namespace {

// Joins one Slot to the interface's handlers. It owns the slot, while load_ and show_ call back
// into the service, which must therefore still exist whenever LoadAd or Show is called.
class HouseInterstitial final : public engine::InterstitialAd {
  public:
    HouseInterstitial(std::shared_ptr<HouseAdService::Slot> slot,
                      std::function<void(const std::shared_ptr<HouseAdService::Slot>&)> load,
                      std::function<void(const std::shared_ptr<HouseAdService::Slot>&)> show)
        : slot_(std::move(slot)), load_(std::move(load)), show_(std::move(show)) {
        // The slot reports to whatever handlers the owner has set by the time it fires.
        slot_->loaded = [this] {
            if (onAdLoaded) onAdLoaded();
        };
        slot_->failed = [this](const std::string& m) {
            if (onAdFailedToLoad) onAdFailedToLoad(m);
        };
        slot_->opening = [this] {
            if (onAdOpening) onAdOpening();
        };
        slot_->closed = [this] {
            if (onAdClosed) onAdClosed();
        };
    }
    ~HouseInterstitial() override {
        // The callbacks hold a plain pointer to this object, and Tick or Close may keep the slot
        // alive a little longer, so they are cut off here.
        slot_->loaded = nullptr;
        slot_->failed = nullptr;
        slot_->opening = nullptr;
        slot_->closed = nullptr;
    }
    void LoadAd() override { load_(slot_); }
    bool IsLoaded() const override { return slot_->state == HouseAdService::Slot::State::Loaded; }
    void Show() override { show_(slot_); }

  private:
    std::shared_ptr<HouseAdService::Slot> slot_;
    std::function<void(const std::shared_ptr<HouseAdService::Slot>&)> load_, show_;
};

}  // namespace

// ---- the service ------------------------------------------------------------------------

HouseAdService::HouseAdService(HouseAdConfig config) : config_(config), rng_(config.seed) {}

HouseAdService::~HouseAdService() {
    // The driver's node belongs to the engine and can outlive the service. Without this its next
    // Update would call into a destroyed object.
    if (auto d = driver_.lock())
        if (auto* b = d->GetBehaviour<HouseAdsDriver>()) b->service = nullptr;
}

// Game time, or 0 without an engine. A load requested before attachment is therefore due at
// loadSeconds on the engine's clock.
double HouseAdService::Now() const {
    const engine::Engine* e = engine();
    return e ? e->time() : 0.0;
}

void HouseAdService::EnsureDriver() {
    // Makes repeated calls cheap, and lets a driver be made anew if its node was destroyed.
    if (auto d = driver_.lock(); d && !d->destroyed()) return;
    engine::Engine* eng = engine();
    if (!eng) return;
    engine::Engine& e = *eng;
    Node* n = e.CreateWorld("HouseAds", {0, 0, 0});
    n->AddBehaviour<HouseAdsDriver>()->service = this;
    e.KeepAcrossScenes(n);
    e.AwakePending();
    driver_ = n->Weak();
}

bool HouseAdService::DrawFill() {
    switch (config_.fill) {
        case HouseAdConfig::Fill::Always:
            return true;
        case HouseAdConfig::Fill::Never:
            return false;
        // The shifted value runs from 0 to 16777215, so the quotient is at least 0 and below 1: a
        // fraction of 1 always fills and 0 never does. At 0.5, a draw of 8388607 fills and 8388608
        // does not.
        case HouseAdConfig::Fill::Fraction:
            // 24 bits of the generator: the same sequence on every standard library.
            return static_cast<double>(rng_() >> 8) / 16777216.0 < config_.fraction;
    }
    return false;
}

void HouseAdService::Initialize(std::function<void()> onComplete) {
    EnsureDriver();
    // Queued instead of called, so the callback runs in a later Tick and not inside the caller's
    // own call.
    if (onComplete) posted_.push_back(std::move(onComplete));
}

// The unit id is ignored, so every id draws on the same adverts.
std::unique_ptr<engine::InterstitialAd> HouseAdService::CreateInterstitial(const std::string&) {
    EnsureDriver();
    auto slot = std::make_shared<Slot>();
    // Only a weak reference is stored here. Once the returned object is gone the slot expires, and
    // Tick removes its entry.
    slots_.push_back(slot);
    return std::make_unique<HouseInterstitial>(
        slot, [this](const std::shared_ptr<Slot>& s) { Load(s); },
        [this](const std::shared_ptr<Slot>& s) { Show(s); });
}

void HouseAdService::Load(const std::shared_ptr<Slot>& slot) {
    EnsureDriver();
    // A shown advert keeps its slot until it closes; a load already running goes on.
    if (slot->state == Slot::State::Showing || slot->state == Slot::State::Loading) return;
    // A slot that was already Loaded starts over, and can't be shown until the new load has
    // finished.
    slot->state = Slot::State::Loading;
    slot->due = Now() + config_.loadSeconds;
}

void HouseAdService::Show(const std::shared_ptr<Slot>& slot) {
    engine::Engine* eng = engine();
    // A request that can't be met is dropped without an event: the slot is not loaded, another
    // poster is up, or there is no engine.
    if (slot->state != Slot::State::Loaded || showing() || !eng) return;
    engine::Engine& e = *eng;
    slot->state = Slot::State::Showing;
    // Recorded before the poster is made, because Close finds the slot through it, even when no
    // poster could be made.
    shownSlot_ = slot;
    shownAt_ = Now();
    const int32_t map = nextMap_;
    // Starting from 8 with ten maps, the order is 8, 5, 2, 9, 6, 3, 0, 7, 4, 1 and then 8 again. 7
    // and 10 share no factor, so no map is left out.
    nextMap_ = (nextMap_ + 7) % content::kMapCount;  // square and diamond maps by turns
    // Last under the canvas root, so it is drawn over everything and takes every touch.
    Node* poster = pictures_.poster ? pictures_.poster(
                                          e.canvasRoot(), map, [this] { Close(); }, &closeBtn_)
                                    : nullptr;
    if (!poster) {
        // Nothing to show it with: the advert opens and closes at once.
        if (slot->opening) slot->opening();
        Close();
        return;
    }
    e.KeepAcrossScenes(poster);
    poster_ = poster->Weak();
    e.MarkChanged();
    // Fired once the poster is recorded, so a handler that asks showing() gets the right answer.
    if (slot->opening) slot->opening();
}

void HouseAdService::Close() {
    // Locked before shownSlot_ is reset below, as the slot is still needed for its state and its
    // closed event.
    auto slot = shownSlot_.lock();
    engine::Engine* e = engine();
    if (auto p = poster_.lock(); p && e) e->Destroy(p.get());
    poster_.reset();
    closeBtn_ = nullptr;
    shownSlot_.reset();
    if (e) e->MarkChanged();
    // The advert's owner may have dropped it while it was on screen. The poster has been taken
    // down all the same, and there is nobody left to tell.
    if (!slot) return;
    slot->state = Slot::State::Empty;
    // Comes last, when the slot is Empty and the poster forgotten, so a handler may load the next
    // advert straight away.
    if (slot->closed) slot->closed();
}

bool HouseAdService::showing() const {
    auto p = poster_.lock();
    return p && !p->destroyed();
}

void HouseAdService::Tick() {
    const double now = Now();
    // The queue is emptied before its callbacks run, so anything they post waits for the next step
    // and doesn't disturb this loop.
    for (auto& fn : std::exchange(posted_, {})) fn();
    // Loads that fell due, in the order they were asked for.
    for (auto& weak : slots_) {
        auto slot = weak.lock();
        if (!slot || slot->state != Slot::State::Loading || now < slot->due) continue;
        if (DrawFill()) {
            // The state changes before the event, so a handler that calls IsLoaded sees true.
            slot->state = Slot::State::Loaded;
            if (slot->loaded) slot->loaded();
        } else {
            // Back to Empty, so that the owner can ask for another load.
            slot->state = Slot::State::Empty;
            if (slot->failed) slot->failed(kNoFill);
        }
    }
    // Expired entries are removed after the loop, since erasing inside it would upset the
    // iteration. Mediation slots stay, because mediationSlots_ owns them.
    slots_.erase(std::remove_if(slots_.begin(), slots_.end(),
                                [](const std::weak_ptr<Slot>& w) { return w.expired(); }),
                 slots_.end());
    for (auto& [unit, banner] : banners_) {
        if (!banner.requested || now < banner.due) continue;
        // Cleared before the events, so a handler may request the banner again. A refresh that
        // isn't filled leaves an earlier banner as it was.
        banner.requested = false;
        if (DrawFill()) {
            banner.loaded = true;
            engine::Engine* e = engine();
            // The node is made on the first filled request and reused by later ones, as long as it
            // still exists.
            if (e && banner.node.expired() && pictures_.banner) {
                if (Node* n = pictures_.banner(e->canvasRoot(), bannerMap_, kBannerHeight)) {
                    e->KeepAcrossScenes(n);
                    banner.node = n->Weak();
                }
            }
            // Applies a visibility that may have been chosen before the banner had loaded.
            if (auto n = banner.node.lock()) n->SetActive(banner.visible);
            if (bannerEvents.loaded) bannerEvents.loaded(unit, kBannerHeight);
        } else if (bannerEvents.failed) {
            bannerEvents.failed(unit, kNoFill);
        }
    }
    // The poster is tested first because closeBtn_ is a plain pointer handed back with it. For an
    // advert shown at 10, the button comes at 12; the tiny allowance accepts a difference that
    // rounding left just under 2. The active test keeps the animation from restarting each frame.
    if (!poster_.expired() && closeBtn_ && !closeBtn_->active() &&
        now - shownAt_ >= kCloseButtonDelay - 1e-9) {
        closeBtn_->SetActive(true);
        if (closeBtn_->animator()) closeBtn_->EditAnimator()->Play("AdCloseBtnShow");
    }
}

// ---- mediation --------------------------------------------------------------------------

void HouseAdService::LoadInterstitialPlugins(const std::vector<std::string>& units) {
    EnsureDriver();
    for (const std::string& unit : units) {
        // A unit that is already known keeps its slot, and with it any load in progress.
        if (mediationSlots_.count(unit)) continue;
        auto slot = std::make_shared<Slot>();
        slot->loaded = [this, unit] {
            if (interstitialEvents.loaded) interstitialEvents.loaded(unit);
        };
        slot->failed = [this, unit](const std::string& m) {
            if (interstitialEvents.failed) interstitialEvents.failed(unit, m);
        };
        slot->opening = [this, unit] {
            if (interstitialEvents.shown) interstitialEvents.shown(unit);
        };
        slot->closed = [this, unit] {
            if (interstitialEvents.dismissed) interstitialEvents.dismissed(unit);
        };
        // This is the owning reference; slots_ below gets a weak one so that Tick steps the slot.
        mediationSlots_[unit] = slot;
        slots_.push_back(slot);
    }
}

void HouseAdService::RequestInterstitial(const std::string& unit, const std::string&,
                                         const std::string&) {
    auto it = mediationSlots_.find(unit);
    if (it == mediationSlots_.end()) {
        // No adapter for this unit: the request fails at once (on the next step).
        posted_.push_back([this, unit] {
            if (interstitialEvents.failed) interstitialEvents.failed(unit, "No adapter");
        });
        return;
    }
    Load(it->second);
}

// An unknown unit is simply not ready, and find adds no entry for it.
bool HouseAdService::IsInterstitialReady(const std::string& unit) const {
    auto it = mediationSlots_.find(unit);
    return it != mediationSlots_.end() && it->second->state == Slot::State::Loaded;
}

void HouseAdService::ShowInterstitial(const std::string& unit) {
    auto it = mediationSlots_.find(unit);
    if (it != mediationSlots_.end()) Show(it->second);
}

void HouseAdService::LoadBannerPlugins(const std::vector<std::string>& units) {
    EnsureDriver();
    // try_emplace leaves the state of a known banner alone.
    for (const std::string& unit : units) banners_.try_emplace(unit);
}

// Position and maximum height are not used; the banner is made with kBannerHeight.
void HouseAdService::RequestBanner(const std::string& unit, engine::BannerPosition, float) {
    auto it = banners_.find(unit);
    if (it == banners_.end()) {
        posted_.push_back([this, unit] {
            if (bannerEvents.failed) bannerEvents.failed(unit, "No adapter");
        });
        return;
    }
    it->second.requested = true;
    // Unlike an interstitial load, a repeated request moves the due time: asked at 10 and again at
    // 10.5 with a load of 1 second, it is due at 11.5 and reports once.
    it->second.due = Now() + config_.loadSeconds;
}

void HouseAdService::SetBannerVisible(const std::string& unit, bool visible) {
    auto it = banners_.find(unit);
    if (it == banners_.end()) return;
    // Remembered even when there is no node yet, so that Tick can apply it when the banner loads.
    it->second.visible = visible;
    if (auto n = it->second.node.lock()) n->SetActive(visible && it->second.loaded);
    if (engine::Engine* e = engine()) e->MarkChanged();
}

}  // namespace game
