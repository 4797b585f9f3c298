#pragma once
// Our own house adverts, served through the same interfaces a real advertising SDK would
// fill: full-screen interstitials that show a poster for one of our maps, and a top
// banner for the mediation side. Loading takes a set time of game time; whether a load
// is filled is decided by a setting (always, never, or a fraction drawn from a seeded
// source). Everything, events included, happens on the main thread: a small behaviour on
// a node kept across scenes steps the service every frame.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/node.h"
#include "engine/services.h"

namespace engine {
class Engine;
class Settings;
}  // namespace engine

namespace game {

struct HouseAdConfig {
    enum class Fill { Always, Never, Fraction };
    Fill fill = Fill::Always;
    double fraction = 1.0;  // Fraction: the chance that a load is filled, 0 to 1
    uint32_t seed = 1;
    double loadSeconds = 1.0;

    // "always", "never" or a number from 0 to 1. False (config unchanged) otherwise.
    static bool ParseFill(const std::string& text, HouseAdConfig& out);
    // From the game's settings, falling back to the committed defaults value by value.
    static HouseAdConfig FromSettings(const engine::Settings* settings);
};

class HouseAdService final : public engine::AdService, public engine::MediationAdService {
  public:
    // How long the close button of a shown advert stays away, in seconds of game time.
    static constexpr double kCloseButtonDelay = 2.0;
    static constexpr float kBannerHeight = 56;  // design units
    static constexpr const char* kNoFill = "No fill";

    explicit HouseAdService(HouseAdConfig config);
    ~HouseAdService() override;
    HouseAdService(const HouseAdService&) = delete;
    HouseAdService& operator=(const HouseAdService&) = delete;

    const HouseAdConfig& config() const { return config_; }
    // What the adverts look like is the screens' to say: the poster of map `map`, full
    // screen under `parent`, whose close button (hidden, handed back in `closeBtn`) calls
    // `onClose`; and the top banner, hidden. Without a poster an advert closes at once.
    struct Pictures {
        std::function<engine::Node*(engine::Node& parent, int32_t map,
                                    std::function<void()> onClose, engine::Node** closeBtn)>
            poster;
        std::function<engine::Node*(engine::Node& parent, int32_t map, float height)> banner;
    };
    void SetPictures(Pictures pictures) { pictures_ = std::move(pictures); }
    // The engine whose tree runs the service and shows its adverts; its owner attaches it
    // once the engine is made. Unattached, loads and shows wait with nothing to run them.
    void Attach(engine::Engine& engine) { engine_ = &engine; }

    // ---- interstitial service --------------------------------------------------------
    void Initialize(std::function<void()> onComplete) override;
    std::unique_ptr<engine::InterstitialAd> CreateInterstitial(
        const std::string& adUnitId) override;
    engine::MediationAdService* mediation() override { return this; }

    // ---- mediation service -----------------------------------------------------------
    void LoadInterstitialPlugins(const std::vector<std::string>& units) override;
    void RequestInterstitial(const std::string& unit, const std::string& keywords,
                             const std::string& userDataKeywords) override;
    bool IsInterstitialReady(const std::string& unit) const override;
    void ShowInterstitial(const std::string& unit) override;
    void LoadBannerPlugins(const std::vector<std::string>& units) override;
    void RequestBanner(const std::string& unit, engine::BannerPosition position,
                       float maxHeight) override;
    void SetBannerVisible(const std::string& unit, bool visible) override;

    // One step of the service on the main thread: finishes loads that fell due, brings
    // the close button, keeps the advert full screen. Called by the service's behaviour.
    void Tick();
    // Whether an advert is on screen now.
    bool showing() const;
    // Which of our maps the next advert shows (they take turns).
    int32_t nextPosterMap() const { return nextMap_; }

    // One advert slot: an interstitial object's, or a mediation unit's.
    struct Slot {
        enum class State { Empty, Loading, Loaded, Showing };
        State state = State::Empty;
        double due = 0;
        std::function<void()> loaded, opening, closed;
        std::function<void(const std::string&)> failed;
    };

  private:
    void EnsureDriver();
    void Load(const std::shared_ptr<Slot>& slot);
    void Show(const std::shared_ptr<Slot>& slot);
    void Close();
    bool DrawFill();
    double Now() const;
    // The attached engine (its driver is made in that engine's tree, so it has no other).
    engine::Engine* engine() const { return engine_; }

    HouseAdConfig config_;
    engine::Engine* engine_ = nullptr;
    std::mt19937 rng_;
    std::weak_ptr<engine::Node> driver_;
    std::vector<std::weak_ptr<Slot>> slots_;
    std::vector<std::function<void()>> posted_;  // run at the next step
    std::map<std::string, std::shared_ptr<Slot>> mediationSlots_;
    std::weak_ptr<Slot> shownSlot_;
    std::weak_ptr<engine::Node> poster_;
    engine::Node* closeBtn_ = nullptr;
    double shownAt_ = 0;
    int32_t nextMap_ = 8;  // the posters go round all ten maps

    struct Banner {
        bool requested = false;
        bool loaded = false;
        bool visible = false;
        double due = 0;
        std::weak_ptr<engine::Node> node;
    };
    std::map<std::string, Banner> banners_;
    int32_t bannerMap_ = 9;
    Pictures pictures_;
};

}  // namespace game
