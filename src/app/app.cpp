#include "app/app.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <system_error>

#include "app/deferred_audio.h"
#include "app/game_time_analytics.h"
#include "app/recording_services.h"
#include "board/game_manager.h"
#include "content/theme.h"
#include "engine/analytics_local.h"
#include "engine/clock.h"
#include "engine/display.h"
#include "engine/engine.h"
#include "engine/headless/headless_audio.h"
#include "engine/headless/headless_display.h"
#include "engine/headless/headless_services.h"
#include "engine/log.h"
#include "engine/recorder.h"
#include "engine/sdl/sdl_audio.h"
#include "engine/sdl/sdl_display.h"
#include "engine/sdl/sdl_services.h"
#include "engine/settings.h"
#include "engine/store.h"
#include "screens/game_scene.h"
#include "screens/init_scene.h"
#include "screens/keys.h"
#include "screens/ui_manager.h"
#include "services/house_ads.h"

namespace app {

namespace fs = std::filesystem;

namespace {

constexpr const char* kStoreFileName = "progress.txt";
constexpr const char* kSettingsFileName = "settings.txt";

fs::path DefaultDataDir() {
    if (char* pref = SDL_GetPrefPath("tessadot", "tessadot")) {
        fs::path p(pref);
        SDL_free(pref);
        return p;
    }
    // No home folder to speak of: keep progress beside the working directory.
    return fs::current_path() / "tessadot-data";
}

std::string FindAssetDir(const std::string& requested) {
    if (!requested.empty()) return requested;
    std::error_code ec;
    // Installed (cmake --install): <prefix>/bin/tessadot with <prefix>/share/tessadot/assets.
    if (char* base = SDL_GetBasePath()) {
        fs::path p = fs::path(base).parent_path().parent_path() / "share" / "tessadot" / "assets";
        SDL_free(base);
        if (fs::is_directory(p, ec)) return p.string();
    }
#ifdef TESSADOT_ASSET_DIR
    if (fs::is_directory(TESSADOT_ASSET_DIR, ec)) return TESSADOT_ASSET_DIR;
#endif
    if (char* base = SDL_GetBasePath()) {
        fs::path p = fs::path(base) / "assets";
        SDL_free(base);
        if (fs::is_directory(p, ec)) return p.string();
    }
    return "assets";
}

}  // namespace

App::App(const Options& options) : options_(options) {
    recorder_ = std::make_unique<engine::Recorder>();
    recording_ = options_.headless || !options_.scriptFile.empty();
    // A window run talks to the developer on stderr; a headless run keeps every line for
    // the script's dump and says nothing.
    log_ =
        std::make_unique<engine::Log>(!options_.headless, recording_ ? recorder_.get() : nullptr);
    dataDir_ = options_.dataDir.empty() ? DefaultDataDir() : fs::path(options_.dataDir);
    std::error_code ec;
    fs::create_directories(dataDir_, ec);
    if (ec) log_->Write("data folder " + dataDir_.string() + ": " + ec.message());
    assetDir_ = FindAssetDir(options_.assetDir);
    store_ = std::make_unique<engine::Store>(dataDir_ / kStoreFileName, *log_);
    settings_ = std::make_unique<engine::Settings>(dataDir_ / kSettingsFileName, *log_);
    StartBackend();
}

App::~App() {
    // The game goes first: its behaviours may still reach the services while they die.
    engine_.reset();
    display_.reset();
    // The service's worker may still be answering into the wrapper: stop it first.
    localAnalytics_.reset();
    timedAnalytics_.reset();
}

void App::StartBackend() {
    using engine::LocalAnalytics;
    const bool answers = options_.analytics != LocalAnalytics::Mode::Never;
    if (options_.headless) {
        // Before anything starts SDL's video: no window system, software rendering only.
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        auto vclock = std::make_unique<engine::VirtualClock>();
        virtualClock_ = vclock.get();
        clock_ = std::move(vclock);
        engine::Log* log = log_.get();
        audio_ = std::make_unique<engine::HeadlessAudio>(
            *recorder_, assetDir_, [log](std::string_view line) { log->Write(line); });
        vibration_ = std::make_unique<engine::HeadlessVibration>(*recorder_);
        url_ = std::make_unique<engine::HeadlessUrl>(*recorder_);
        localAnalytics_ = std::make_unique<LocalAnalytics>(dataDir_, options_.analytics, *log_, 0.0,
                                                           recorder_.get(), clock_.get());
        timedAnalytics_ = std::make_unique<GameTimeAnalytics>(*localAnalytics_, *log_,
                                                              kAnalyticsAnswerSeconds, answers);
        auto surface = std::make_unique<engine::HeadlessDisplay>(
            options_.width, options_.height, assetDir_, content::theme::Look(), *log_);
        if (!surface->ok()) {
            error_ = "cannot start the headless display: " + surface->error();
            return;
        }
        display_ = std::move(surface);
    } else {
        clock_ = std::make_unique<engine::SystemClock>();
        auto window = std::make_unique<engine::SdlDisplay>(
            options_.width, options_.height, assetDir_, content::theme::Look(), *log_);
        if (!window->ok()) {
            error_ = "cannot open a window: " + window->error();
            return;
        }
        display_ = std::move(window);
        engine::Log* log = log_.get();
        const std::string assets = assetDir_;
        auto deferred = std::make_unique<DeferredAudio>(
            [assets, log]() -> std::unique_ptr<engine::AudioService> {
                return std::make_unique<engine::SdlAudio>(
                    assets, [log](std::string_view line) { log->Write(line); });
            },
            assetDir_);
        deferredAudio_ = deferred.get();
        audio_ = std::make_unique<RecordingAudio>(std::move(deferred), *recorder_, recording_);
        vibration_ = std::make_unique<RecordingVibration>(
            std::make_unique<engine::SdlVibration>(*log_), *recorder_, recording_);
        url_ = std::make_unique<RecordingUrl>(std::make_unique<engine::SdlUrl>(*log_), *recorder_,
                                              recording_);
        localAnalytics_ = std::make_unique<LocalAnalytics>(
            dataDir_, options_.analytics, *log_,
            options_.analyticsAnswerSeconds >= 0 ? options_.analyticsAnswerSeconds
                                                 : kAnalyticsAnswerSeconds,
            recording_ ? recorder_.get() : nullptr, clock_.get());
    }

    // An event line never takes the disk before the save of the action that sent it.
    localAnalytics_->WriteAfterSavesOf(store_.get());
    // Our own house adverts, in both kinds of run, behind the advertising interfaces.
    game::HouseAdConfig adConfig = game::HouseAdConfig::FromSettings(settings_.get());
    if (!options_.adFill.empty()) game::HouseAdConfig::ParseFill(options_.adFill, adConfig);
    if (options_.seed >= 0) adConfig.seed = static_cast<uint32_t>(options_.seed);
    if (options_.adLoadSeconds >= 0) adConfig.loadSeconds = options_.adLoadSeconds;
    ads_ = std::make_unique<RecordingAds>(std::make_unique<game::HouseAdService>(adConfig),
                                          *recorder_, recording_);

    engine_ = std::make_unique<engine::Engine>();
    engine::Platform& p = engine_->platform;
    p.log = log_.get();
    p.store = store_.get();
    p.settings = settings_.get();
    p.clock = clock_.get();
    p.audio = audio_.get();
    p.vibration = vibration_.get();
    p.url = url_.get();
    p.analytics = timedAnalytics_ ? static_cast<engine::AnalyticsService*>(timedAnalytics_.get())
                                  : localAnalytics_.get();
    p.ads = ads_.get();
    if (recording_) engine_->animationObserver = engine::RecordAnimations(*recorder_);
    engine_->SetScreenSize(display_->PixelWidth(), display_->PixelHeight());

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

    engine_->RegisterScene(0, game::BuildInitScene);
    engine_->RegisterScene(1, game::BuildGameScene);
    engine_->LoadScene(0);
    lastCounter_ = SDL_GetPerformanceCounter();
}

double App::GameSeconds() const {
    return options_.headless ? static_cast<double>(frames_) * kHeadlessFrameSeconds
                             : windowSeconds_;
}

bool App::Frame() {
    if (!ok() || quitting_) return false;
    double dt = kHeadlessFrameSeconds;
    if (!options_.headless) {
        engine::DisplayEvents ev = display_->Pump(*engine_);
        if (ev.quit) {
            Quit();
            return false;
        }
        if (ev.focusChanged && audio_) audio_->SetFocused(ev.focused);
        if (ev.undoShortcut) PressKey(Key::Undo);
        if (ev.backKey) PressKey(Key::Back);
        uint64_t now = SDL_GetPerformanceCounter();
        double elapsed = static_cast<double>(now - lastCounter_) /
                         static_cast<double>(SDL_GetPerformanceFrequency());
        if (resting_) {
            // Nothing moves and nothing is waiting: no step, no draw, no present, until a
            // touch or another change arrives or a delayed call falls due.
            const bool due = engine_->NextCallDue() <= engine_->time() + elapsed + 1e-6;
            if (!engine_->HasPendingWork() && !due && !recording_) return true;
            // The time slept passed in game time too, with nothing happening in it; this
            // step is an ordinary frame, so whatever starts now starts as it would have.
            const double slept = std::max(0.0, elapsed - kRestingFrameSeconds);
            engine_->Rest(slept);
            windowSeconds_ += slept;
            elapsed -= slept;
            resting_ = false;
        }
        lastCounter_ = now;
        dt = std::clamp(elapsed, 0.0, kLongestFrameSeconds);
        windowSeconds_ += dt;
        engine_->dirty = false;
    }
    if (virtualClock_) virtualClock_->Advance(dt);
    engine_->Step(dt);
    ++frames_;
    if (timedAnalytics_) timedAnalytics_->Advance(dt);
    if (boardRequested_) OpenRequestedBoard();
    if (!options_.headless) {
        const bool shown = display_->Present(engine_->BuildDrawList());
        // Sound starts once the first frame is on screen.
        if (deferredAudio_) deferredAudio_->Start();
        // A step that marked nothing changed and drew the frame already on screen: rest.
        resting_ = !engine_->dirty && !shown && !engine_->HasPendingWork();
    }
    if (engine_->quitRequested()) {
        Quit();
        return false;
    }
    return true;
}

void App::IdleUntilNextFrame() {
    if (options_.headless || !ok()) return;
    const uint64_t freq = SDL_GetPerformanceFrequency();
    const double spent =
        static_cast<double>(SDL_GetPerformanceCounter() - lastCounter_) / static_cast<double>(freq);
    if (!resting_ || recording_) {
        const double frame = 1.0 / 60.0;
        if (spent < frame - 0.002) SDL_Delay(static_cast<Uint32>((frame - spent) * 1000.0));
        return;
    }
    // Asleep until the next event, or until the next delayed call is due (rounded up to
    // the millisecond, so it has fallen due when the frame runs).
    const double wait = engine_->NextCallDue() - engine_->time() - spent;
    if (!std::isfinite(wait)) {
        SDL_WaitEvent(nullptr);
    } else if (wait > 0) {
        const double ms = std::ceil(wait * 1000.0);
        SDL_WaitEventTimeout(nullptr, static_cast<int>(std::min(ms, 86400000.0)));
    }
    // Waiting leaves SDL's end-of-poll marker in the queue ahead of the event that woke
    // us, and the next poll would stop at it: the touch would wait a frame.
    SDL_FlushEvent(SDL_POLLSENTINEL);
}

void App::Quit() {
    if (quitting_ || !engine_) return;
    quitting_ = true;
    engine_->NotifyAppQuit();
}

bool App::Screenshot(const std::string& pngPath, std::string& error) {
    if (!ok()) {
        error = error_;
        return false;
    }
    if (!display_->Screenshot(engine_->BuildDrawList(), pngPath)) {
        error = "could not write " + Quoted(pngPath) + " (see the log)";
        return false;
    }
    return true;
}

void App::StopRecording() {
    if (!recording_ || options_.headless) return;
    recording_ = false;
    log_->SetRecorder(nullptr);
    if (localAnalytics_) localAnalytics_->SetRecorder(nullptr);
    if (engine_) engine_->animationObserver = nullptr;
    recorder_->TakeLog();
    recorder_->sounds.Take();
    recorder_->music.Take();
    recorder_->anims.Take();
    recorder_->vibrations.Take();
    recorder_->urls.Take();
    recorder_->ads.Take();
    recorder_->events.Take();
}

void App::PressKey(Key key) {
    if (!ok() || !engine_) return;
    if (key == Key::Undo) {
        PressFirstShownButton({"UndoBtn", "ClickUndoBtn"});
        return;
    }
    // A panel opened over the screen is what the player is looking at: back shuts it
    // and leaves the screen underneath where it is.
    if (auto* ui = game::UiManager::instance;
        ui && ui->IsSettingViewShow && ui->SettingView && ui->SettingView->ActiveInHierarchy()) {
        ui->SetSettingView(false);
        engine_->dirty = true;
        return;
    }
    if (auto* ui = game::UiManager::instance;
        ui && ui->FSettingView && ui->FSettingView->ActiveInHierarchy()) {
        ui->FSettingView->SetActive(false);
        engine_->dirty = true;
        return;
    }
    PressFirstShownButton({"BackBtn", "ClickBackBtn", "LevelsBackBtn", "ClickLevelsBackBtn"});
}

void App::PressFirstShownButton(const std::vector<std::string>& names) {
    // A key is a press on the screen: nothing beneath a modal cover (an advert, the
    // rating prompt, the advert's loading cover) takes it.
    if (engine_->FindShownMember("HouseAdView") || engine_->FindShownMember("RateDialogCover") ||
        engine_->FindShownMember("LoadingView"))
        return;
    for (const std::string& name : names) {
        engine::Node* n = engine_->FindShownMember(name);
        if (n && n->button && n->button->interactable && n->button->onClick) {
            n->button->onClick();
            engine_->dirty = true;
            return;
        }
    }
}

void App::OpenRequestedBoard() {
    // The board asked for on the command line opens once the game scene has started,
    // over whatever that scene chose to show first.
    if (engine_->sceneIndex() != 1) return;
    boardRequested_ = false;
    // The game screen comes up as after the first screen's continue button, minus the
    // player's analytics event: the menus step aside and the stored level is built.
    if (auto* ui = game::UiManager::instance) {
        for (engine::Node* cover : {ui->FirstBg, ui->MapsBg, ui->RuleBg})
            if (cover) cover->SetActive(false);
    }
    if (game::GameManager::instance) game::GameManager::instance->LoadTheGame(-1);
}

}  // namespace app
