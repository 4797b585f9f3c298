// bench_perf_game: the game's side of bench/run. Each mode sets up a board through the
// real App (window or headless), lays paths from the solver's solution through the touch
// path, then measures one thing and prints `key value` lines for bench/run to read.
//
//   frames  --size WxH [--headless] [--map M --level L --paths K] [--frames N]
//           CPU per drawn frame while a finger lays and folds back one cell per frame.
//           Under callgrind only the measured frames are collected.
//   table   [--frames N]   frame cost against board size and laid paths (window)
//   idle    [--seconds S]  CPU of S s doing nothing, then of S s of dragging (window)
//   latency                frames from reading a touch to the laid cell on screen (window)
//   finish  [--frames N] [--mute]  wall time of the frame that solves the board against
//                          typical ones (--mute: with the sound switch off)
//   session [--seconds S]  a window session of S s, dragging half the time (for peak RSS)
//   firstrun [--size WxH]  a new player's first run in real time: the tutorial's three steps,
//                          its next button and the first board; the wall time of every
//                          frame after the first presented one, and the peak RSS (window)
//   arrival [--size WxH]   the frames of opening a board (its restart button, three times)
//   repaint [--size WxH] [--frames N]  CPU per frame of whole-window repaints (a size-change
//                          event of the same size through SDL's queue before each frame)
//                          on a laid board
#include <SDL.h>
#include <sys/resource.h>
#include <unistd.h>
#include <valgrind/callgrind.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/cli.h"
#include "board/board_dump.h"
#include "board/game_manager.h"
#include "content/solver.h"
#include "engine/display.h"
#include "engine/engine.h"

namespace {

double CpuSeconds() {
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    return static_cast<double>(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) +
           static_cast<double>(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) * 1e-6;
}

double WallSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Set by the wake-up timer; the loop re-arms it when it fired early.
std::atomic<bool> gWoken{false};

struct Args {
    std::string mode;
    int width = 540, height = 960;
    bool headless = false;
    int map = 4, level = 0, paths = 6;
    int frames = 120;
    double seconds = 10;
    std::string shot;       // frames: a PNG of the board as measured
    std::string dataRoot;   // where the progress folder goes (default: the temp folder)
    bool firstRun = false;  // an empty progress folder: the tutorial comes first
    bool mute = false;      // the sound switch off: no effect is played (or loaded)
};

// The wall time of each frame of a real-time run.
struct FrameWatch {
    struct Frame {
        double at, ms;  // seconds since the watch started, duration
    };
    double start = 0;
    std::vector<Frame> frames;
    double Worst() const {
        double w = 0;
        for (const Frame& f : frames) w = std::max(w, f.ms);
        return w;
    }
    // When the slowest frame ran, on the monotonic clock (for `perf report --time`).
    std::string WorstSpan() const {
        const Frame* w = nullptr;
        for (const Frame& f : frames)
            if (!w || f.ms > w->ms) w = &f;
        if (!w) return "none";
        char span[64];
        std::snprintf(span, sizeof span, "%.6f,%.6f", start + w->at, start + w->at + w->ms / 1000);
        return span;
    }
    // The slowest few, slowest first, as "ms@s" words.
    std::string Slowest(size_t n) const {
        std::vector<Frame> v = frames;
        std::sort(v.begin(), v.end(), [](const Frame& a, const Frame& b) { return a.ms > b.ms; });
        std::string out;
        char word[64];
        for (size_t i = 0; i < std::min(n, v.size()); ++i) {
            std::snprintf(word, sizeof word, "%s%.1f@%.2f", i ? "," : "", v[i].ms, v[i].at);
            out += word;
        }
        return out;
    }
};

// CPU seconds of this process's threads whose name starts with `prefix` (SDL names its
// audio thread "SDLAudioP…"), from the scheduler's nanosecond count.
double ThreadCpuSeconds(const std::string& prefix) {
    double total = 0;
    std::error_code ec;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", ec)) {
        char comm[64] = {0};
        std::FILE* f = std::fopen((task.path() / "comm").c_str(), "r");
        if (!f) continue;
        const bool named = std::fgets(comm, sizeof comm, f) != nullptr;
        std::fclose(f);
        if (!named || std::string(comm).rfind(prefix, 0) != 0) continue;
        f = std::fopen((task.path() / "schedstat").c_str(), "r");
        if (!f) continue;
        unsigned long long ns = 0;
        if (std::fscanf(f, "%llu", &ns) == 1) total += static_cast<double>(ns) * 1e-9;
        std::fclose(f);
    }
    return total;
}

long PeakRssKib() {
    std::FILE* in = std::fopen("/proc/self/status", "r");
    if (!in) return -1;
    char line[256];
    long kib = -1;
    while (std::fgets(line, sizeof line, in))
        if (std::sscanf(line, "VmHWM: %ld", &kib) == 1) break;
    std::fclose(in);
    return kib;
}

// One board of the game, driven through the same touch path a player uses.
class Rig {
  public:
    Rig(const Args& a, int map, int level) : headless_(a.headless) {
        dir_ = (a.dataRoot.empty() ? std::filesystem::temp_directory_path()
                                   : std::filesystem::path(a.dataRoot)) /
               ("tessadot-perf-" + std::to_string(getpid()) + "-" + std::to_string(map));
        std::filesystem::remove_all(dir_);
        app::Options o;
        o.headless = a.headless;
        o.width = a.width;
        o.height = a.height;
        o.dataDir = dir_.string();
        o.assetDir = TESSADOT_SOURCE_DIR "/assets";
        if (!a.firstRun) {
            o.sets = {{"hasSeenTutorial", 1}};
            if (a.mute) o.sets.push_back({"isSoundOn", 0});
            o.map = map;
            o.level = level;
        }
        app_ = std::make_unique<app::App>(o);
        if (!app_->ok()) {
            std::fprintf(stderr, "bench_perf_game: %s\n", app_->error().c_str());
            std::exit(1);
        }
        if (a.firstRun) return;  // the caller plays the tutorial
        // Past the title and onto the board, and past the board's entrance animation.
        RunFor(2.0);
        auto* gm = game::GameManager::instance;
        if (!gm || gm->BoardWidth <= 0) {
            std::fprintf(stderr, "bench_perf_game: no board\n");
            std::exit(1);
        }
        std::string error;
        board_ = levels::Board::FromGrids(gm->BoardInitNums, gm->BoardInitColorTypes, &error);
        levels::SolveOptions so;
        so.limit = 1;
        solution_ = levels::Solve(board_, so).first;
        // The finger's own root: the last one that lays at least one cell.
        for (size_t i = solution_.size(); i-- > 0;)
            if (!solution_[i].codes.empty()) {
                dragRoot_ = static_cast<int>(i);
                break;
            }
    }
    ~Rig() {
        app_.reset();
        std::filesystem::remove_all(dir_);
    }

    app::App& app() { return *app_; }
    FrameWatch* watch = nullptr;  // times each frame of RunFor when set
    size_t roots() const { return solution_.size(); }

    void RunFor(double seconds) {
        if (headless_) {
            for (int i = 0; i < static_cast<int>(seconds * 60); ++i) app_->Frame();
            return;
        }
        // The loop of the game's main(); one timer wakes a sleeping loop when time is up
        // (again, should the timer fire a little before the clock here says so).
        double end = WallSeconds() + seconds;
        WakeAfter(seconds + 0.002);
        while (WallSeconds() < end) {
            const double t0 = WallSeconds();
            app_->Frame();
            if (watch) watch->frames.push_back({t0 - watch->start, (WallSeconds() - t0) * 1000});
            if (gWoken.exchange(false) && WallSeconds() < end)
                WakeAfter(end - WallSeconds() + 0.002);
            app_->IdleUntilNextFrame();
        }
        gWoken = false;
    }

    // A timer that wakes a sleeping main loop, so a bounded run ends on time.
    static void WakeAfter(double seconds) {
        SDL_AddTimer(
            static_cast<Uint32>(std::max(1.0, seconds * 1000)),
            [](Uint32, void*) -> Uint32 {
                gWoken = true;
                SDL_Event ev{};
                ev.type = SDL_USEREVENT;
                SDL_PushEvent(&ev);
                return 0;
            },
            nullptr);
    }

    engine::Vec2 CellPx(int cell) const {
        engine::Vec2 px{};
        game::CellScreenCentre(cell % board_.width, cell / board_.width, px);
        return px;
    }

    // Window: a real SDL mouse event, read by the display's pump. Headless: straight in.
    void Touch(engine::TouchPhase phase, engine::Vec2 px) {
        if (headless_) {
            app_->engine().PushInput({phase, px, 0});
            return;
        }
        PushMouse(phase, px);
    }
    // A finger's drag over board cells (column, row from the bottom) in real time.
    void DragCells(std::initializer_list<std::pair<int, int>> cells, double stepSeconds = 0.05) {
        engine::TouchPhase phase = engine::TouchPhase::Down;
        engine::Vec2 px{};
        for (const auto& [cx, cy] : cells) {
            game::CellScreenCentre(cx, cy, px);
            PushMouse(phase, px);
            RunFor(stepSeconds);
            phase = engine::TouchPhase::Move;
        }
        PushMouse(engine::TouchPhase::Up, px);
        RunFor(stepSeconds);
    }
    // A tap on a shown object by its member name, through SDL's queue. False if not shown.
    bool Tap(const char* name, double settleSeconds) {
        engine::Node* n = app_->engine().FindShownMember(name);
        if (!n) return false;
        const engine::Vec2 px = app_->engine().NodeScreenCentre(*n);
        PushMouse(engine::TouchPhase::Down, px);
        RunFor(0.05);
        PushMouse(engine::TouchPhase::Up, px);
        RunFor(settleSeconds);
        return true;
    }
    // Runs until `name` is shown, at most `seconds`.
    bool RunUntilShown(const char* name, double seconds) {
        for (double waited = 0; waited < seconds; waited += 0.05) {
            if (app_->engine().FindShownMember(name)) return true;
            RunFor(0.05);
        }
        return app_->engine().FindShownMember(name) != nullptr;
    }

    static void PushMouse(engine::TouchPhase phase, engine::Vec2 px) {
        SDL_Event ev{};
        if (phase == engine::TouchPhase::Move) {
            ev.type = SDL_MOUSEMOTION;
            ev.motion.which = 0;
            ev.motion.state = SDL_BUTTON_LMASK;
            ev.motion.x = static_cast<int>(px.x);
            ev.motion.y = static_cast<int>(px.y);
        } else {
            ev.type = phase == engine::TouchPhase::Down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
            ev.button.which = 0;
            ev.button.button = SDL_BUTTON_LEFT;
            ev.button.state = phase == engine::TouchPhase::Down ? SDL_PRESSED : SDL_RELEASED;
            ev.button.clicks = 1;
            ev.button.x = static_cast<int>(px.x);
            ev.button.y = static_cast<int>(px.y);
        }
        SDL_PushEvent(&ev);
    }

    // Lays whole paths of the solution, one frame per touch event, skipping the finger's.
    void LayPaths(int count) {
        int laid = 0;
        for (size_t i = 0; i < solution_.size() && laid < count; ++i) {
            if (static_cast<int>(i) == dragRoot_ || solution_[i].codes.empty()) continue;
            LayPath(i, solution_[i].codes.size());
            ++laid;
        }
        laidPaths_ += laid;
    }
    void LayPath(size_t root, size_t steps) {
        std::vector<int> cells = levels::PathCells(board_, solution_[root]);
        Touch(engine::TouchPhase::Down, CellPx(cells[0]));
        app_->Frame();
        for (size_t s = 1; s <= steps && s < cells.size(); ++s) {
            Touch(engine::TouchPhase::Move, CellPx(cells[s]));
            app_->Frame();
        }
        Touch(engine::TouchPhase::Up, CellPx(cells[std::min(steps, cells.size() - 1)]));
        app_->Frame();
    }
    // Every other path in full, the finger's root all but its last cell: one move from done.
    void LayAllButLastCell() {
        LayPaths(static_cast<int>(solution_.size()));
        std::vector<int> cells = levels::PathCells(board_, solution_[dragRoot_]);
        fingerCells_ = cells;
        Touch(engine::TouchPhase::Down, CellPx(cells[0]));
        app_->Frame();
        for (size_t s = 1; s + 1 < cells.size(); ++s) {
            Touch(engine::TouchPhase::Move, CellPx(cells[s]));
            app_->Frame();
        }
    }

    // The finger presses its root and stays down; each DragStep lays or folds one cell.
    void PressFinger() {
        fingerCells_ = levels::PathCells(board_, solution_[dragRoot_]);
        Touch(engine::TouchPhase::Down, CellPx(fingerCells_[0]));
        app_->Frame();
    }
    engine::Vec2 DragTarget(int step) const { return CellPx(fingerCells_[step % 2 == 0 ? 1 : 0]); }
    const std::vector<int>& fingerCells() const { return fingerCells_; }
    int laidPaths() const { return laidPaths_; }

    // Draws the current frame: a window frame draws itself; headless draws into its surface.
    void Draw() {
        if (headless_) app_->display().Present(app_->engine().BuildDrawList());
    }

  private:
    bool headless_;
    std::filesystem::path dir_;
    std::unique_ptr<app::App> app_;
    levels::Board board_;
    std::vector<levels::RootPath> solution_;
    int dragRoot_ = 0;
    int laidPaths_ = 0;
    std::vector<int> fingerCells_;
};

// CPU per frame of laying and folding back one cell, one touch event per frame.
double DragFrames(Rig& rig, int frames, bool collect) {
    rig.PressFinger();
    // Warm the caches: both looks of the finger's cell.
    for (int i = 0; i < 4; ++i) {
        rig.Touch(engine::TouchPhase::Move, rig.DragTarget(i));
        rig.app().Frame();
        rig.Draw();
    }
    if (collect) CALLGRIND_TOGGLE_COLLECT;
    double t0 = CpuSeconds();
    for (int i = 0; i < frames; ++i) {
        rig.Touch(engine::TouchPhase::Move, rig.DragTarget(i));
        rig.app().Frame();
        rig.Draw();
    }
    double t1 = CpuSeconds();
    if (collect) CALLGRIND_TOGGLE_COLLECT;
    rig.Touch(engine::TouchPhase::Up, rig.DragTarget(frames));
    rig.app().Frame();
    return (t1 - t0) / frames;
}

int Frames(const Args& a) {
    Rig rig(a, a.map, a.level);
    rig.LayPaths(a.paths);
    double cpu = DragFrames(rig, a.frames, true);
    std::string why;
    if (!a.shot.empty() && !rig.app().Screenshot(a.shot, why))
        std::fprintf(stderr, "%s\n", why.c_str());
    std::printf("frame_cpu_ms %.4f\nlaid_paths %d\n", cpu * 1000, rig.laidPaths());
    return 0;
}

int Table(const Args& a) {
    // Square maps 0-4 (3x4 to 8x8) and the largest diamond; level 1 of each.
    for (int map : {0, 1, 2, 3, 4, 9}) {
        Rig rig(a, map, 0);
        int all = static_cast<int>(rig.roots()) - 1;
        for (int want : {0, all / 2, all}) {
            rig.LayPaths(want - rig.laidPaths());
            double cpu = DragFrames(rig, a.frames, false);
            std::printf("table map=%d board=%dx%d laid_paths=%d frame_cpu_ms=%.4f\n", map,
                        game::GameManager::instance->BoardWidth,
                        game::GameManager::instance->BoardHeight, rig.laidPaths(), cpu * 1000);
            std::fflush(stdout);
        }
    }
    return 0;
}

std::atomic<int> gDragStep{0};
std::vector<engine::Vec2> gDragAt;

Uint32 PushDrag(Uint32 interval, void*) {
    int step = gDragStep++;
    Rig::PushMouse(engine::TouchPhase::Move, gDragAt[static_cast<size_t>(step % 2)]);
    return interval;
}

int Idle(const Args& a) {
    Rig rig(a, a.map, a.level);
    rig.LayPaths(a.paths);
    rig.RunFor(1.0);  // let every animation of the laying come to rest
    // Nothing happens: the board waits for the player.
    double c0 = CpuSeconds(), w0 = WallSeconds(), a0 = ThreadCpuSeconds("SDLAudio");
    rig.RunFor(a.seconds);
    double idleCpu = CpuSeconds() - c0, idleWall = WallSeconds() - w0;
    const double idleAudio = ThreadCpuSeconds("SDLAudio") - a0;
    // A finger drags back and forth at 60 motions a second.
    rig.PressFinger();
    gDragAt = {rig.DragTarget(0), rig.DragTarget(1)};
    SDL_TimerID timer = SDL_AddTimer(16, PushDrag, nullptr);
    c0 = CpuSeconds(), w0 = WallSeconds();
    rig.RunFor(a.seconds);
    double dragCpu = CpuSeconds() - c0, dragWall = WallSeconds() - w0;
    SDL_RemoveTimer(timer);
    std::printf("idle_cpu_s %.4f\nidle_wall_s %.3f\ndrag_cpu_s %.4f\ndrag_wall_s %.3f\n", idleCpu,
                idleWall, dragCpu, dragWall);
    std::printf("idle_cpu_percent %.3f\ndrag_cpu_percent %.3f\n", 100 * idleCpu / idleWall,
                100 * dragCpu / dragWall);
    std::printf("idle_audio_thread_ms_per_s %.3f\n", 1000 * idleAudio / idleWall);
    return 0;
}

// The pixels of the window's framebuffer in a box around a point: what is on screen.
std::vector<uint32_t> ScreenBox(engine::Vec2 at, int half) {
    std::vector<uint32_t> out;
    SDL_Window* w = SDL_GetWindowFromID(1);
    SDL_Surface* s = w ? SDL_GetWindowSurface(w) : nullptr;
    if (!s || s->format->BytesPerPixel != 4) return out;
    for (int y = static_cast<int>(at.y) - half; y <= static_cast<int>(at.y) + half; ++y)
        for (int x = static_cast<int>(at.x) - half; x <= static_cast<int>(at.x) + half; ++x) {
            if (x < 0 || y < 0 || x >= s->w || y >= s->h) continue;
            out.push_back(static_cast<const uint32_t*>(
                s->pixels)[static_cast<size_t>(y) * (s->pitch / 4) + static_cast<size_t>(x)]);
        }
    return out;
}

int Latency(const Args& a) {
    int worst = 0;
    for (int map = 0; map < 10; ++map) {
        Rig rig(a, map, 0);
        rig.PressFinger();
        rig.RunFor(0.3);
        engine::Vec2 cell = rig.DragTarget(0);
        std::vector<uint32_t> before = ScreenBox(cell, 6);
        rig.Touch(engine::TouchPhase::Move, cell);
        // Frame 0 reads the touch; count the frames after it until the cell shows.
        int frames = -1;
        for (int f = 0; f < 10; ++f) {
            rig.app().Frame();
            if (ScreenBox(cell, 6) != before) {
                frames = f;
                break;
            }
            Rig::WakeAfter(0.02);
            rig.app().IdleUntilNextFrame();
        }
        std::printf("latency map=%d board=%dx%d frames=%d\n", map,
                    game::GameManager::instance->BoardWidth,
                    game::GameManager::instance->BoardHeight, frames);
        worst = frames < 0 ? 99 : std::max(worst, frames);
    }
    std::printf("latency_frames %d\n", worst);
    return 0;
}

int Finish(const Args& a) {
    Rig rig(a, a.map, a.level);
    rig.LayAllButLastCell();
    const auto& cells = rig.fingerCells();
    const size_t n = cells.size();
    // Typical frames: the head folds back one cell and lays it again.
    std::vector<double> typical;
    for (int i = 0; i < a.frames; ++i) {
        rig.Touch(engine::TouchPhase::Move, rig.CellPx(cells[i % 2 == 0 ? n - 3 : n - 2]));
        double t0 = WallSeconds();
        rig.app().Frame();
        typical.push_back(WallSeconds() - t0);
    }
    if (a.frames % 2 == 1) {  // leave the head on the last-but-one cell
        rig.Touch(engine::TouchPhase::Move, rig.CellPx(cells[n - 2]));
        rig.app().Frame();
    }
    rig.Touch(engine::TouchPhase::Move, rig.CellPx(cells[n - 1]));
    CALLGRIND_TOGGLE_COLLECT;
    double t0 = WallSeconds();
    rig.app().Frame();
    double finish = WallSeconds() - t0;
    CALLGRIND_TOGGLE_COLLECT;
    bool solved = !game::GameManager::instance->IsGameEnable;
    std::printf("typical_frame_ms %.4f\nfinish_frame_ms %.4f\nsolved %d\n", Median(typical) * 1000,
                finish * 1000, solved ? 1 : 0);
    // On the monotonic clock, for `perf record -k CLOCK_MONOTONIC` and `perf report --time`.
    std::printf("finish_frame_span %.6f,%.6f\n", t0, t0 + finish);
    return 0;
}

int FirstRun(Args a) {
    a.firstRun = true;
    Rig rig(a, 0, 0);
    FrameWatch watch;
    watch.start = WallSeconds();
    // The first presented frame is start-up (the `startup` figure); every later one counts.
    rig.app().Frame();
    rig.watch = &watch;
    if (!rig.RunUntilShown("TutorialTxt", 6)) {
        std::fprintf(stderr, "bench_perf_game: no tutorial\n");
        return 1;
    }
    rig.RunFor(1.0);
    // The tutorial's three steps, each followed by its mask's fade to the next.
    rig.DragCells({{0, 1}, {0, 0}});
    rig.RunFor(1.5);
    rig.DragCells({{0, 2}, {1, 2}, {1, 1}});
    rig.RunFor(1.5);
    rig.DragCells({{2, 2}, {2, 1}, {2, 0}, {1, 0}});
    if (!rig.RunUntilShown("TutorialNextBtn", 3)) {
        std::fprintf(stderr, "bench_perf_game: the tutorial did not finish\n");
        return 1;
    }
    rig.RunFor(1.0);
    // On to the first board of the first map.
    rig.Tap("TutorialNextBtn", 2.0);
    std::printf(
        "max_frame_ms %.3f\nslowest_frames %s\nslowest_span %s\nframes %zu\npeak_rss_kib %ld\n",
        watch.Worst(), watch.Slowest(6).c_str(), watch.WorstSpan().c_str(), watch.frames.size(),
        PeakRssKib());
    return 0;
}

int Arrival(const Args& a) {
    Rig rig(a, a.map, a.level);
    rig.LayPaths(a.paths);
    rig.RunFor(1.0);
    FrameWatch watch;
    watch.start = WallSeconds();
    rig.watch = &watch;
    for (int i = 0; i < 3; ++i) {
        if (!rig.Tap("RestartBtn", 1.0)) {
            std::fprintf(stderr, "bench_perf_game: no restart button\n");
            return 1;
        }
        rig.LayPaths(a.paths);  // through the touch path: those frames count too
        rig.RunFor(0.5);
    }
    std::printf("max_frame_ms %.3f\nslowest_frames %s\nslowest_span %s\nframes %zu\n",
                watch.Worst(), watch.Slowest(6).c_str(), watch.WorstSpan().c_str(),
                watch.frames.size());
    return 0;
}

int Repaint(const Args& a) {
    Rig rig(a, a.map, a.level);
    rig.LayPaths(a.paths);
    rig.RunFor(1.0);
    auto resized = [] {
        SDL_Event ev{};
        ev.type = SDL_WINDOWEVENT;
        ev.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;  // same size: drawn anew
        ev.window.windowID = 1;
        SDL_PushEvent(&ev);
    };
    for (int i = 0; i < 4; ++i) resized(), rig.app().Frame();
    CALLGRIND_TOGGLE_COLLECT;
    const double t0 = CpuSeconds();
    for (int i = 0; i < a.frames; ++i) resized(), rig.app().Frame();
    const double cpu = CpuSeconds() - t0;
    CALLGRIND_TOGGLE_COLLECT;
    std::printf("frame_cpu_ms %.4f\n", cpu * 1000 / a.frames);
    return 0;
}

int Session(const Args& a) {
    Rig rig(a, a.map, a.level);
    rig.LayPaths(a.paths);
    rig.PressFinger();
    gDragAt = {rig.DragTarget(0), rig.DragTarget(1)};
    double end = WallSeconds() + a.seconds;
    while (WallSeconds() < end) {
        SDL_TimerID timer = SDL_AddTimer(16, PushDrag, nullptr);
        rig.RunFor(std::min(5.0, end - WallSeconds()));
        SDL_RemoveTimer(timer);
        rig.RunFor(std::min(5.0, end - WallSeconds()));
    }
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    std::printf("peak_rss_kib %ld\n", ru.ru_maxrss);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    Args a;
    if (argc < 2) {
        std::fprintf(stderr,
                     "usage: bench_perf_game frames|table|idle|latency|finish|session ...\n");
        return 2;
    }
    a.mode = argv[1];
    for (int i = 2; i < argc; ++i) {
        std::string k = argv[i];
        const char* v = i + 1 < argc ? argv[i + 1] : "";
        if (k == "--headless" || k == "--mute") {
            (k == "--mute" ? a.mute : a.headless) = true;
            continue;
        }
        ++i;
        if (k == "--size")
            std::sscanf(v, "%dx%d", &a.width, &a.height);
        else if (k == "--map")
            a.map = std::atoi(v);
        else if (k == "--level")
            a.level = std::atoi(v);
        else if (k == "--paths")
            a.paths = std::atoi(v);
        else if (k == "--frames")
            a.frames = std::atoi(v);
        else if (k == "--data-root")
            a.dataRoot = v;
        else if (k == "--shot")
            a.shot = v;
        else if (k == "--seconds")
            a.seconds = std::atof(v);
        else {
            std::fprintf(stderr, "bench_perf_game: unknown option %s\n", k.c_str());
            return 2;
        }
    }
    if (a.mode == "frames") return Frames(a);
    if (a.mode == "table") return Table(a);
    if (a.mode == "idle") return Idle(a);
    if (a.mode == "latency") return Latency(a);
    if (a.mode == "finish") return Finish(a);
    if (a.mode == "session") return Session(a);
    if (a.mode == "firstrun") return FirstRun(a);
    if (a.mode == "arrival") return Arrival(a);
    if (a.mode == "repaint") return Repaint(a);
    std::fprintf(stderr, "bench_perf_game: unknown mode %s\n", a.mode.c_str());
    return 2;
}
