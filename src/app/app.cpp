#include "app/app.h"

#include <algorithm>
#include <cmath>
#include <system_error>

#include "app/game_time_analytics.h"
#include "content/daily.h"
#include "content/look.h"
#include "engine/clock.h"
#include "engine/display.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/settings.h"
#include "engine/store.h"
#include "keys/keys.h"
#include "platform/backend/analytics_local.h"
#include "platform/backend/backend.h"
#include "platform/backend/recorder.h"
#include "platform/backend/recording_services.h"
#include "platform/headless/headless_platform.h"
#include "platform/sdl/window_platform.h"
#include "screens/game_entry.h"
#include "services/house_ads.h"

namespace app {

namespace fs = std::filesystem;

namespace {

constexpr const char* kStoreFileName = "progress.txt";
constexpr const char* kSettingsFileName = "settings.txt";

// The bundle a desktop run asks for on its command line.
std::unique_ptr<engine::Backend> PickBackend(const Options& options) {
    if (options.headless) {
        return std::make_unique<engine::HeadlessPlatform>(options.width, options.height,
                                                          options.dataDir, options.assetDir);
    }
    // A window records what its services do only while a script drives it.
    return std::make_unique<engine::WindowPlatform>(options.width, options.height, options.dataDir,
                                                    options.assetDir, !options.scriptFile.empty());
}

}  // namespace

App::App(const Options& options) : App(options, PickBackend(options)) {}

App::App(const Options& options, std::unique_ptr<engine::Backend> backend)
    : options_(options), backend_(std::move(backend)) {
    const engine::RunOffers offers = backend_->offers();
    options_.headless = !offers.presents;  // what the options report follows the bundle
    engine::Recorder& rec = backend_->recorder();
    // With a console the log talks to the developer; without one it keeps every line for
    // the script's dump and says nothing.
    log_ = std::make_unique<engine::Log>(
        offers.console, backend_->recording() ? rec.LogSink() : engine::Log::Sink{});
    std::error_code ec;
    fs::create_directories(dataDir(), ec);
    if (ec) log_->Write("data folder " + dataDir().string() + ": " + ec.message());
    // A second copy on the same folder would rewrite the store from its own memory and
    // erase the first one's progress: it says so and does not start.
    if (!backend_->LockDataFolder(*log_, error_)) {
        folderBusy_ = true;
        return;
    }
    store_ = std::make_unique<engine::Store>(dataDir() / kStoreFileName, *log_);
    // Frames never wait for the disk where the store has a writer thread: a batch's
    // rewrite and syncs run there. Elsewhere every write is done in the step that made it.
    if (offers.writerThread) store_->StartWriter();
    settings_ = std::make_unique<engine::Settings>(dataDir() / kSettingsFileName, *log_);
    StartBackend();
}

App::~App() {
    // The game goes first: its behaviours may still reach the services while they die.
    engine_.reset();
    // The last batch's write and its event lines, before the analytics service goes.
    if (store_) store_->Flush();
    // The service's worker may still be answering into the wrapper: stop it first.
    localAnalytics_.reset();
    timedAnalytics_.reset();
    ads_.reset();
    backend_->Close();
}

engine::RunOffers App::offers() const {
    return backend_->offers();
}
const fs::path& App::dataDir() const {
    return backend_->dataDir();
}
const std::string& App::assetDir() const {
    return backend_->assetDir();
}
engine::Display& App::display() {
    return backend_->display();
}
engine::Recorder& App::recorder() {
    return backend_->recorder();
}

void App::StartBackend() {
    using engine::LocalAnalytics;
    const bool answers = options_.analytics != LocalAnalytics::Mode::Never;
    const bool recording = backend_->recording();
    engine::Recorder& rec = backend_->recorder();
    if (!backend_->Start(*log_, content::theme::Look(), error_)) {
        if (error_.empty()) error_ = "the platform could not start";
        return;
    }
    // On a stepped clock the analytics answer after game time, as everything else does.
    if (backend_->offers().clock == engine::RunOffers::Clock::Stepped) {
        localAnalytics_ = std::make_unique<LocalAnalytics>(
            dataDir(), options_.analytics, *log_, 0.0, rec.EventSink(), &backend_->clock());
        timedAnalytics_ = std::make_unique<GameTimeAnalytics>(*localAnalytics_, *log_,
                                                              kAnalyticsAnswerSeconds, answers);
    } else {
        localAnalytics_ = std::make_unique<LocalAnalytics>(
            dataDir(), options_.analytics, *log_,
            options_.analyticsAnswerSeconds >= 0 ? options_.analyticsAnswerSeconds
                                                 : kAnalyticsAnswerSeconds,
            recording ? rec.EventSink() : LocalAnalytics::EventSink{}, &backend_->clock());
    }

    // An event line never takes the disk before the save of the action that sent it.
    localAnalytics_->WriteAfterSavesOf(store_.get());
    // Our own house adverts, in both kinds of run, behind the advertising interfaces.
    game::HouseAdConfig adConfig = game::HouseAdConfig::FromSettings(settings_.get());
    if (!options_.adFill.empty()) game::HouseAdConfig::ParseFill(options_.adFill, adConfig);
    if (options_.seed >= 0) adConfig.seed = static_cast<uint32_t>(options_.seed);
    if (options_.adLoadSeconds >= 0) adConfig.loadSeconds = options_.adLoadSeconds;
    auto houseAds = std::make_unique<game::HouseAdService>(adConfig);
    game::HouseAdService& houseAdService = *houseAds;
    ads_ = std::make_unique<engine::RecordingAds>(std::move(houseAds), rec, backend_->recording());

    if (!options_.date.empty()) {
        // Scripts play a day of their choosing: the virtual clock starts at its noon.
        if (auto* virtualClock = dynamic_cast<engine::VirtualClock*>(&backend_->clock())) {
            const int64_t day =
                content::daily::DayNumber(*content::daily::ParseDate(options_.date));
            virtualClock->SetEpoch(day * 86400000 + 43200000);
        }
    }
    engine_ = std::make_unique<engine::Engine>();
    houseAdService.Attach(*engine_);
    game::DressHouseAds(houseAdService);
    engine::Platform& p = engine_->platform;
    p.log = log_.get();
    p.store = store_.get();
    p.settings = settings_.get();
    backend_->Fill(p);
    p.analytics = timedAnalytics_ ? static_cast<engine::AnalyticsService*>(timedAnalytics_.get())
                                  : localAnalytics_.get();
    p.ads = ads_.get();
    if (recording) engine_->animationObserver = engine::RecordAnimations(rec);
    engine_->SetScreenSize(display().PixelWidth(), display().PixelHeight());

    // Given progress goes in before the start-up scene runs; the scene then resets
    // "isLogEnable" as it does at every start.
    {
        // All of the given progress, or none of it if the start is cut short.
        engine::Store::Batch batch(store_.get());
        for (const auto& [key, value] : options_.sets) store_->SetInt(key, value);
        if (options_.map >= 0) {
            store_->SetInt(game::keys::kMapNum, options_.map);
            store_->SetInt(game::keys::kLevelNum, options_.level);
            boardRequested_ = true;
        }
    }
    if (!options_.boardCode.empty()) boardRequested_ = true;

    game::RegisterScenes(*engine_);
    engine_->LoadScene(0);
    lastTicks_ = backend_->Ticks();
}

double App::GameSeconds() const {
    return offers().clock == engine::RunOffers::Clock::Stepped
               ? static_cast<double>(frames_) * kHeadlessFrameSeconds
               : windowSeconds_;
}

bool App::Frame() {
    if (!ok() || quitting_) return false;
    double dt = kHeadlessFrameSeconds;
    const engine::RunOffers offers = backend_->offers();
    const bool recording = backend_->recording();
    if (offers.presents) {
        engine::DisplayEvents ev = display().Pump(*engine_);
        if (ev.quit) {
            Quit();
            return false;
        }
        if (ev.focusChanged && engine_->platform.audio)
            engine_->platform.audio->SetFocused(ev.focused);
        for (const engine::KeyPress& key : ev.keys) PressKey(key);
    }
    if (offers.clock == engine::RunOffers::Clock::Real) {
        uint64_t now = backend_->Ticks();
        double elapsed =
            static_cast<double>(now - lastTicks_) / static_cast<double>(backend_->TicksPerSecond());
        if (resting_) {
            // Nothing moves and nothing is waiting: no step, no draw, no present, until a
            // touch or another change arrives or a delayed call falls due.
            const bool due = engine_->NextCallDue() <= engine_->time() + elapsed + 1e-6;
            if (!engine_->HasPendingWork() && !due && !recording) return true;
            // The time slept passed in game time too, with nothing happening in it; this
            // step is an ordinary frame, so whatever starts now starts as it would have.
            const double slept = std::max(0.0, elapsed - kRestingFrameSeconds);
            engine_->Rest(slept);
            windowSeconds_ += slept;
            elapsed -= slept;
            resting_ = false;
        }
        lastTicks_ = now;
        dt = std::clamp(elapsed, 0.0, kLongestFrameSeconds);
        windowSeconds_ += dt;
        if (offers.idles) engine_->ClearChanged();
    }
    backend_->Stepped(dt);
    engine_->Step(dt);
    ++frames_;
    if (timedAnalytics_) timedAnalytics_->Advance(dt);
    if (boardRequested_) OpenRequestedBoard();
    bool shown = false;
    if (offers.presents) {
        shown = display().Present(engine_->BuildDrawList());
        backend_->Presented();
    }
    // A step that marked nothing changed and drew the frame already on screen: rest.
    if (offers.idles) resting_ = !engine_->changed() && !shown && !engine_->HasPendingWork();
    if (engine_->quitRequested()) {
        Quit();
        return false;
    }
    return true;
}

double App::SecondsSinceFrame() const {
    return static_cast<double>(backend_->Ticks() - lastTicks_) /
           static_cast<double>(backend_->TicksPerSecond());
}

double App::RestSeconds() const {
    return engine_->NextCallDue() - engine_->time() - SecondsSinceFrame();
}

void App::IdleUntilNextFrame() {
    // A stepped clock never waits for the wall's.
    if (offers().clock == engine::RunOffers::Clock::Stepped || !ok()) return;
    if (!resting_ || backend_->recording()) {
        const double spent = SecondsSinceFrame();
        const double frame = 1.0 / 60.0;
        if (spent < frame - 0.002) backend_->Sleep(frame - spent);
        return;
    }
    // Asleep until the next event, or until the next delayed call is due.
    backend_->WaitForEvent(RestSeconds());
}

void App::Quit() {
    if (quitting_ || !engine_) return;
    quitting_ = true;
    engine_->NotifyAppQuit();
    store_->Flush();  // quitting waits for the last write
}

bool App::Screenshot(const std::string& pngPath, std::string& error) {
    if (!ok()) {
        error = error_;
        return false;
    }
    if (!display().Screenshot(engine_->BuildDrawList(), pngPath)) {
        error = "could not write " + Quoted(pngPath) + " (see the log)";
        return false;
    }
    return true;
}

bool App::Resize(int widthPx, int heightPx, std::string& error) {
    if (!ok()) {
        error = error_;
        return false;
    }
    if (!display().Resize(widthPx, heightPx, error)) return false;
    // What a window's pump does when its size changes (a headless run has no pump).
    engine_->SetScreenSize(display().PixelWidth(), display().PixelHeight());
    return true;
}

void App::StopRecording() {
    // Without a display nobody is left to play: the recording is what the script reads.
    if (!backend_->recording() || !offers().presents) return;
    log_->SetSink(nullptr);
    if (localAnalytics_) localAnalytics_->SetEventSink(nullptr);
    if (engine_) engine_->animationObserver = nullptr;
    backend_->StopRecording();
}

void App::PressKey(const engine::KeyPress& key) {
    if (!ok() || !engine_) return;
    game::HandleKey(*engine_, key);
}

void App::OpenRequestedBoard() {
    // The board asked for on the command line opens once the game scene has started,
    // over whatever that scene chose to show first.
    std::string why;
    const game::BoardOpened opened = game::OpenStoredBoard(*engine_, options_.boardCode, why);
    if (opened == game::BoardOpened::NotYet) return;
    boardRequested_ = false;
    // Checked at start-up (main); a code that still fails leaves the game as it is.
    if (opened == game::BoardOpened::Refused)
        log_->Write("board code " + Quoted(options_.boardCode) + " refused: " + why);
}

}  // namespace app
