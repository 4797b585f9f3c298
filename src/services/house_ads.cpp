#include "services/house_ads.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "content/map_data.h"
#include "content/theme.h"
#include "engine/engine.h"
#include "engine/parse_number.h"
#include "engine/settings.h"
#include "screens/scene_widgets.h"
#include "screens/ui_manager.h"
#include "services/game_settings.h"

namespace game {

using namespace scene;

namespace {

// Steps the service once a frame on the main thread; lives on a node kept across scenes.
class HouseAdsDriver : public engine::Behaviour {
  public:
    HouseAdService* service = nullptr;
    const char* TypeName() const override { return "HouseAds"; }
    void Update(float) override {
        if (service) service->Tick();
    }
};

constexpr const char* kMapNames[10] = {"Classic 12", "Classic 16", "Classic 25", "Classic 36",
                                       "Classic 64", "Diamond 12", "Diamond 21", "Diamond 24",
                                       "Diamond 37", "Diamond 52"};
constexpr int32_t kMapDots[10] = {12, 16, 25, 36, 64, 12, 21, 24, 37, 52};
using content::theme::kBoardColors;

Color MapTint(int32_t map) {
    return UiManager::kInterfaceColors[((map % 5) + 5) % 5];
}

// Level 1 of the map as the board shows it before the first move: roots as big dots
// with their counts, free cells as small grey dots, nothing outside the shape.
void MiniBoard(Node* parent, int32_t map, float side) {
    const auto& nums = content::MapData::BoardInitNums3[static_cast<size_t>(map)][0];
    const auto& colors = content::MapData::BoardInitColorTypes3[static_cast<size_t>(map)][0];
    const size_t rows = nums.size();
    size_t cols = 0;
    for (const auto& r : nums) cols = std::max(cols, r.size());
    if (rows == 0 || cols == 0) return;
    const float pitch = side / static_cast<float>(std::max(rows, cols));
    for (size_t y = 0; y < rows; ++y) {
        for (size_t x = 0; x < nums[y].size(); ++x) {
            const int32_t c = y < colors.size() && x < colors[y].size() ? colors[y][x] : 0;
            if (c == 9) continue;
            const int32_t n = nums[y][x];
            const Vec2 at{(static_cast<float>(x) - (static_cast<float>(cols) - 1) * 0.5f) * pitch,
                          (static_cast<float>(y) - (static_cast<float>(rows) - 1) * 0.5f) * pitch};
            const bool root = n > 1 && c >= 1 && c <= 5;
            const float d = pitch * (root ? 0.74f : 0.34f);
            Node* dot = Child(parent, "Dot", {0.5f, 0.5f}, at, {d, d});
            dot->AddSprite(Picture::MakeCircle(), {1, 1}, root ? kBoardColors[c] : kBoardColors[0],
                           0);
            if (!root) Styled(dot, engine::Role::EmptyDot, engine::Token::Fill);
            if (root)
                Text(dot, "Count", {0.5f, 0.5f}, {0, 0}, {d, d * 0.6f}, std::to_string(n), d * 0.5f,
                     engine::FontStyle::Bold, Color{255, 255, 255, 255});
        }
    }
}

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
    if (!engine::ParseWholeDouble(text, f) || !std::isfinite(f) || f < 0 || f > 1) return false;
    out.fill = Fill::Fraction;
    out.fraction = f;
    return true;
}

HouseAdConfig HouseAdConfig::FromSettings(const engine::Settings* s) {
    HouseAdConfig c;
    if (!s) return c;
    if (!ParseFill(s->GetString(settings::kHouseAdFill, settings::kHouseAdFillDefault), c))
        ParseFill(settings::kHouseAdFillDefault, c);
    const double seed = s->GetNumber(settings::kHouseAdSeed, 1);
    if (seed >= 0 && seed <= 4294967295.0) c.seed = static_cast<uint32_t>(seed);
    const double load = s->GetNumber(settings::kHouseAdLoadSeconds, 1);
    if (load >= 0 && load <= 3600) c.loadSeconds = load;
    return c;
}

// ---- the interstitial object ------------------------------------------------------------

namespace {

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
    if (auto d = driver_.lock())
        if (auto* b = d->GetBehaviour<HouseAdsDriver>()) b->service = nullptr;
}

double HouseAdService::Now() const {
    const engine::Engine* e = engine();
    return e ? e->time() : 0.0;
}

void HouseAdService::EnsureDriver() {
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
        case HouseAdConfig::Fill::Fraction:
            // 24 bits of the generator: the same sequence on every standard library.
            return static_cast<double>(rng_() >> 8) / 16777216.0 < config_.fraction;
    }
    return false;
}

void HouseAdService::Initialize(std::function<void()> onComplete) {
    EnsureDriver();
    if (onComplete) posted_.push_back(std::move(onComplete));
}

std::unique_ptr<engine::InterstitialAd> HouseAdService::CreateInterstitial(const std::string&) {
    EnsureDriver();
    auto slot = std::make_shared<Slot>();
    slots_.push_back(slot);
    return std::make_unique<HouseInterstitial>(
        slot, [this](const std::shared_ptr<Slot>& s) { Load(s); },
        [this](const std::shared_ptr<Slot>& s) { Show(s); });
}

void HouseAdService::Load(const std::shared_ptr<Slot>& slot) {
    EnsureDriver();
    // A shown advert keeps its slot until it closes; a load already running goes on.
    if (slot->state == Slot::State::Showing || slot->state == Slot::State::Loading) return;
    slot->state = Slot::State::Loading;
    slot->due = Now() + config_.loadSeconds;
}

void HouseAdService::Show(const std::shared_ptr<Slot>& slot) {
    engine::Engine* eng = engine();
    if (slot->state != Slot::State::Loaded || showing() || !eng) return;
    engine::Engine& e = *eng;
    slot->state = Slot::State::Showing;
    shownSlot_ = slot;
    shownAt_ = Now();
    const int32_t map = nextMap_;
    nextMap_ = (nextMap_ + 7) % 10;  // square and diamond maps by turns
    // Last under the canvas root, so it is drawn over everything and takes every touch.
    Node* poster = BuildHouseAdPoster(
        e.canvasRoot(), map, [this] { Close(); }, &closeBtn_);
    e.KeepAcrossScenes(poster);
    // Fades in over 0.2 s rather than cutting in; it takes every touch from the start.
    poster->AddAnimator().AddState("HouseAdShow",
                                   Clip(0.2f, {Fade(0, 1, 0.2f, engine::Ease::OutCubic)}));
    poster->animator->Play("HouseAdShow");
    poster_ = poster->Weak();
    e.dirty = true;
    if (slot->opening) slot->opening();
}

void HouseAdService::Close() {
    auto slot = shownSlot_.lock();
    engine::Engine* e = engine();
    if (auto p = poster_.lock(); p && e) e->Destroy(p.get());
    poster_.reset();
    closeBtn_ = nullptr;
    shownSlot_.reset();
    if (e) e->dirty = true;
    if (!slot) return;
    slot->state = Slot::State::Empty;
    if (slot->closed) slot->closed();
}

bool HouseAdService::showing() const {
    auto p = poster_.lock();
    return p && !p->destroyed();
}

void HouseAdService::Tick() {
    const double now = Now();
    for (auto& fn : std::exchange(posted_, {})) fn();
    // Loads that fell due, in the order they were asked for.
    for (auto& weak : slots_) {
        auto slot = weak.lock();
        if (!slot || slot->state != Slot::State::Loading || now < slot->due) continue;
        if (DrawFill()) {
            slot->state = Slot::State::Loaded;
            if (slot->loaded) slot->loaded();
        } else {
            slot->state = Slot::State::Empty;
            if (slot->failed) slot->failed(kNoFill);
        }
    }
    slots_.erase(std::remove_if(slots_.begin(), slots_.end(),
                                [](const std::weak_ptr<Slot>& w) { return w.expired(); }),
                 slots_.end());
    for (auto& [unit, banner] : banners_) {
        if (!banner.requested || now < banner.due) continue;
        banner.requested = false;
        if (DrawFill()) {
            banner.loaded = true;
            if (engine::Engine* e = engine(); e && banner.node.expired()) {
                Node* n = BuildHouseBanner(e->canvasRoot(), bannerMap_, kBannerHeight);
                e->KeepAcrossScenes(n);
                banner.node = n->Weak();
            }
            if (auto n = banner.node.lock()) n->SetActive(banner.visible);
            if (bannerEvents.loaded) bannerEvents.loaded(unit, kBannerHeight);
        } else if (bannerEvents.failed) {
            bannerEvents.failed(unit, kNoFill);
        }
    }
    engine::Engine* eng = engine();
    if (!eng) return;
    engine::Engine& e = *eng;
    if (auto p = poster_.lock()) {
        if (!(p->rect.size == e.CanvasSize())) {
            p->rect.size = e.CanvasSize();
            e.dirty = true;
        }
        if (closeBtn_ && !closeBtn_->active() && now - shownAt_ >= kCloseButtonDelay - 1e-9) {
            closeBtn_->SetActive(true);
            if (closeBtn_->animator) closeBtn_->animator->Play("AdCloseBtnShow");
            e.dirty = true;
        }
    }
    for (auto& [unit, banner] : banners_)
        if (auto n = banner.node.lock()) n->rect.size.x = e.CanvasSize().x;
}

// ---- mediation --------------------------------------------------------------------------

void HouseAdService::LoadInterstitialPlugins(const std::vector<std::string>& units) {
    EnsureDriver();
    for (const std::string& unit : units) {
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
    for (const std::string& unit : units) banners_.try_emplace(unit);
}

void HouseAdService::RequestBanner(const std::string& unit, engine::BannerPosition, float) {
    auto it = banners_.find(unit);
    if (it == banners_.end()) {
        posted_.push_back([this, unit] {
            if (bannerEvents.failed) bannerEvents.failed(unit, "No adapter");
        });
        return;
    }
    it->second.requested = true;
    it->second.due = Now() + config_.loadSeconds;
}

void HouseAdService::SetBannerVisible(const std::string& unit, bool visible) {
    auto it = banners_.find(unit);
    if (it == banners_.end()) return;
    it->second.visible = visible;
    if (auto n = it->second.node.lock()) n->SetActive(visible && it->second.loaded);
    if (engine::Engine* e = engine()) e->dirty = true;
}

// ---- pictures ---------------------------------------------------------------------------

Node* BuildHouseAdPoster(Node& parent, int32_t map, std::function<void()> onClose,
                         Node** closeBtn) {
    map = ((map % 10) + 10) % 10;
    const Color tint = MapTint(map);
    Node* poster = Member(
        Child(&parent, "HouseAdView", {0.5f, 0.5f}, {0, 0}, CanvasSizeOf(&parent)), "HouseAdView");
    poster->AddSprite(Picture::MakeRoundRect(0), {1, 1}, tint, 0);
    poster->blocksTouches = true;

    // The card with the map: its first board, its name and its size.
    constexpr Vec2 kCard{312, 420};
    Node* card = Card(poster, "HouseAdCard", {0.5f, 0.5f}, {0, 12}, kCard);
    Node* face = card->children().front().get();
    Text(face, "HouseAdKicker", {0.5f, 0.0f}, {0, 36}, {280, 18}, "TRY THIS MAP", 13,
         engine::FontStyle::Bold, engine::Role::Caption);
    Node* board = Child(face, "HouseAdBoard", {0.5f, 0.0f}, {0, 186}, {240, 240});
    MiniBoard(board, map, 240);
    Member(Text(face, "HouseAdTitle", {0.5f, 1.0f}, {0, -84}, {280, 34}, kMapNames[map], 28,
                engine::FontStyle::Bold, engine::Role::Title),
           "HouseAdTitle");
    Text(face, "HouseAdCaption", {0.5f, 1.0f}, {0, -52}, {280, 20},
         std::to_string(kMapDots[map]) + " dots \xC2\xB7 20 levels \xC2\xB7 free to play", 16,
         engine::FontStyle::Regular, engine::Role::Caption);
    // A bar in the map's colour closes the card, so the card belongs to its poster.
    Node* bar = Child(face, "HouseAdBar", {0.5f, 1.0f}, {0, -22}, {120, 6});
    bar->AddSprite(Picture::MakeRoundRect(0.5f), {1, 1}, tint, 0);

    // Says what it is, top left: a small white label.
    Node* badge = Child(poster, "HouseAdBadge", {0.0f, 0.0f}, {16 + 22, 44}, {44, 24});
    badge->AddSprite(Picture::MakeRoundRect(0.5f), {1, 1}, kPanel, 0);
    Styled(badge, engine::Role::Card, engine::Token::Fill);
    Text(badge, "HouseAdBadgeTxt", {0.5f, 0.5f}, {0, 0}, {44, 24}, "Ad", 13,
         engine::FontStyle::Bold, engine::Role::Title);

    Node* close = BarButton(poster, "AdCloseBtn", {1.0f, 0.0f}, {-kBarEdge, kTopBarY}, "close",
                            "AdCloseBtn", std::move(onClose));
    close->AddAnimator().AddState("AdCloseBtnShow",
                                  Clip(0.2f, {Fade(0, 1, 0.2f, engine::Ease::OutCubic),
                                              Grow(0.8f, 0.2f, engine::Ease::OutCubic)}));
    close->SetActive(false);
    if (closeBtn) *closeBtn = close;
    return poster;
}

Node* BuildHouseBanner(Node& parent, int32_t map, float height) {
    map = ((map % 10) + 10) % 10;
    const float width = CanvasSizeOf(&parent).x;
    Node* banner =
        Member(Child(&parent, "HouseBanner", {0.5f, 0.0f}, {0, height * 0.5f}, {width, height}),
               "HouseBanner");
    banner->AddSprite(Picture::MakeRoundRect(0), {1, 1}, kPanel, 0);
    Styled(banner, engine::Role::Card, engine::Token::Fill);
    banner->blocksTouches = true;
    Node* edge = Child(banner, "HouseBannerEdge", {0.5f, 1.0f}, {0, 0}, {width, 1});
    edge->AddSprite(Picture::MakeRoundRect(0), {1, 1}, Color{0, 0, 0, 30}, 0);
    Node* chip = Child(banner, "HouseBannerMap", {0.0f, 0.5f}, {16 + 20, 0}, {40, 40});
    chip->AddSprite(Picture::MakeRoundRect(0.25f), {1, 1}, MapTint(map), 0);
    MiniBoard(chip, map, 32);
    Text(banner, "HouseBannerTitle", {0.0f, 0.5f}, {16 + 48 + 100, -9}, {200, 20},
         std::string("Try ") + kMapNames[map], 16, engine::FontStyle::Bold, engine::Role::Title)
        ->label->align = engine::Align::Left;
    Text(banner, "HouseBannerCaption", {0.0f, 0.5f}, {16 + 48 + 100, 10}, {200, 16},
         std::to_string(kMapDots[map]) + " dots, twenty levels", 13, engine::FontStyle::Regular,
         engine::Role::Caption)
        ->label->align = engine::Align::Left;
    Node* badge = Child(banner, "HouseBannerBadge", {1.0f, 0.5f}, {-16 - 18, 0}, {36, 20});
    badge->AddSprite(Picture::MakeRoundRect(0.5f), {1, 1}, kBackground, 0);
    Styled(badge, engine::Role::Surface, engine::Token::Fill);
    Text(badge, "HouseBannerBadgeTxt", {0.5f, 0.5f}, {0, 0}, {36, 20}, "Ad", 13,
         engine::FontStyle::Bold, engine::Role::Caption);
    banner->SetActive(false);
    return banner;
}

}  // namespace game
