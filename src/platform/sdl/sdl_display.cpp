/*
 * Opens the game window, turns SDL events into engine input and puts drawn frames on screen. The
 * constructor makes the window, the renderer and then Render2D, and stops at the first failure
 * with error_ set and the later pointers null, which Pump, Present and Screenshot test for. Pump
 * feeds touches to the engine and returns keys, focus and quit to its caller; Present draws a list
 * through render_, and Show sends the result out. When the window loses its picture, Pump calls
 * Invalidate or sets reshow_, and the next Present acts on it. Input is scaled by pixelW_ and
 * pixelH_, which UpdateSize keeps current.
 */
#include "platform/sdl/sdl_display.h"

#include <algorithm>

#include "engine/log.h"
#include "engine/raster/draw_kit.h"
#include "engine/raster/png.h"
#include "platform/sdl/app_icon.h"
#include "platform/sdl/render2d.h"

namespace engine {

namespace {

std::string DescribeRenderer(SDL_Renderer* renderer, bool fallback) {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) != 0) return "unknown";
    std::string name = info.name ? info.name : "unknown";
    if (fallback) return name + " (software fallback)";
    return name + ((info.flags & SDL_RENDERER_ACCELERATED) ? " (accelerated)" : " (software)");
}

}  // namespace

SdlDisplay::SdlDisplay(int width, int height, const std::string& assetDir, const Theme& theme,
                       Log& log)
    : log_(log) {
    width = std::max(1, width);
    height = std::max(1, height);
    // Alt-tabbing away from full screen should not minimise the game.
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error_ = std::string("no display available (") + SDL_GetError() + ")";
        log_.Write("display: " + error_);
        return;
    }
    // Set before the checks that follow, so the destructor shuts the subsystems down even when one
    // of those checks returns early.
    videoStarted_ = true;
    // With no desktop, SDL falls back to drivers that show nothing (offscreen, dummy).
    // A window nobody can see is no window: say so, unless the driver was asked for.
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    std::string name = driver ? driver : "";
    // An SDL_VIDEODRIVER that is set but empty counts as not asked for. With it set to dummy the
    // constructor goes on and makes its window, though nothing will show.
    if ((!asked || !*asked) &&
        (name.empty() || name == "offscreen" || name == "dummy" || name == "evdev")) {
        error_ =
            "no display available (no X11 or Wayland desktop found; DISPLAY and "
            "WAYLAND_DISPLAY are unset or unreachable)";
        log_.Write("display: " + error_);
        return;
    }
    window_ = SDL_CreateWindow("Tessadot", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                               height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window_) {
        error_ = std::string("cannot open a window (") + SDL_GetError() + ")";
        log_.Write("display: " + error_);
        return;
    }
    SDL_SetWindowMinimumSize(window_, 240, 400);
    if (theme.appIcon) SetAppIcon(window_, theme.appIcon);
    renderer_ =
        SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    bool fallback = false;
    if (!renderer_) {
        // Copied at once, because later SDL calls may replace the error text.
        std::string why = SDL_GetError();
        log_.Write("display: no hardware renderer (" + why + "), using the software renderer");
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
        fallback = true;
    }
    if (!renderer_) {
        error_ = std::string("cannot make a renderer (") + SDL_GetError() + ")";
        log_.Write("display: " + error_);
        return;
    }
    rendererName_ = DescribeRenderer(renderer_, fallback);
    // On a high-DPI screen the drawable can have more pixels than the window has points, so the
    // size comes from the renderer and not from width and height.
    SDL_GetRendererOutputSize(renderer_, &pixelW_, &pixelH_);
    log_.Write("display: renderer " + rendererName_ + ", window " + std::to_string(width) + "x" +
               std::to_string(height) + ", drawable " + std::to_string(pixelW_) + "x" +
               std::to_string(pixelH_));
    render_ = std::make_unique<Render2D>(renderer_, assetDir, theme, log_);
    // The software renderer draws into the window's surface: the frame is composed there
    // directly, and a present sends only the rectangles that changed.
    if (render_->retained() && Render2D::CanCompose(SDL_GetWindowSurface(window_))) {
        // SDL makes a new surface when the window is resized, so the function fetches it afresh; a
        // stored pointer would go stale.
        render_->DrawInto([this] { return SDL_GetWindowSurface(window_); });
        log_.Write("display: frames composed in the window's surface");
    }
}

SdlDisplay::~SdlDisplay() {
    // Taken down in the reverse order of making: Render2D works through the renderer, and the
    // renderer belongs to the window. The null checks cover a constructor that stopped halfway.
    render_.reset();
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

void SdlDisplay::SetFullscreen(bool on) {
    if (!window_) return;
    if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        log_.Write(std::string("display: cannot switch full screen: ") + SDL_GetError());
        return;
    }
    // Reached only when the switch succeeded, so a refused switch leaves the flag as it was and
    // the next F11 asks for the same mode again.
    fullscreen_ = on;
}

void SdlDisplay::UpdateSize(Engine& engine) {
    int w = 0, h = 0;
    // A window with no drawable area, such as a minimised one, keeps its last good size, so the
    // engine is never handed a zero width or height from here.
    if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0 || w <= 0 || h <= 0) return;
    pixelW_ = w;
    pixelH_ = h;
    // sizeKnown_ makes the first call go through even if the engine already holds the same
    // numbers; after that just real changes are passed on.
    if (!sizeKnown_ || engine.screenWidth() != w || engine.screenHeight() != h) {
        engine.SetScreenSize(w, h);
        sizeKnown_ = true;
    }
}

Vec2 SdlDisplay::MouseToPixels(int x, int y) const {
    // Mouse events are in window points; the engine works in drawable pixels.
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    // With a drawable 800 pixels wide in a window of 400 points, sx is 2 and a click at x 100
    // lands on pixel 200. A window size of zero falls back to a scale of 1.
    float sx = ww > 0 ? static_cast<float>(pixelW_) / static_cast<float>(ww) : 1.0f;
    float sy = wh > 0 ? static_cast<float>(pixelH_) / static_cast<float>(wh) : 1.0f;
    return {static_cast<float>(x) * sx, static_cast<float>(y) * sy};
}

int SdlDisplay::FingerSlot(SDL_FingerID id, bool allocate) {
    auto it = fingers_.find(id);
    if (it != fingers_.end()) return it->second;
    if (!allocate) return -1;
    // Takes the smallest number not in use, so slots stay low whatever ids SDL hands out. With
    // fingers in slots 0 and 1, lifting the first frees 0, and the next finger down gets it.
    int slot = 0;
    while (std::any_of(fingers_.begin(), fingers_.end(),
                       [&](const auto& entry) { return entry.second == slot; }))
        ++slot;
    fingers_[id] = slot;
    return slot;
}

DisplayEvents SdlDisplay::Pump(Engine& engine) {
    DisplayEvents out;
    // Without a renderer there is nothing to run, so the caller is told to quit on each call.
    if (!renderer_) {
        out.quit = true;
        return out;
    }
    // Comes before the events, so that their positions are scaled with the present drawable size.
    UpdateSize(engine);
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) {
        switch (ev.type) {
            case SDL_QUIT:
                out.quit = true;
                break;
            case SDL_MOUSEBUTTONDOWN:
                // SDL can also report a touch as a mouse event. Those copies are skipped here, as
                // the finger cases handle the touch itself; the finger cases skip touches made
                // from the mouse in turn.
                if (ev.button.which == SDL_TOUCH_MOUSEID || ev.button.button != SDL_BUTTON_LEFT)
                    break;
                mouseDown_ = true;
                engine.PushInput({TouchPhase::Down, MouseToPixels(ev.button.x, ev.button.y), 0});
                break;
            case SDL_MOUSEMOTION:
                if (ev.motion.which == SDL_TOUCH_MOUSEID || !mouseDown_) break;
                engine.PushInput({TouchPhase::Move, MouseToPixels(ev.motion.x, ev.motion.y), 0});
                break;
            case SDL_MOUSEBUTTONUP:
                // A release counts only after a press seen here, so one that follows a focus loss,
                // which clears mouseDown_, is dropped.
                if (ev.button.which == SDL_TOUCH_MOUSEID || ev.button.button != SDL_BUTTON_LEFT ||
                    !mouseDown_)
                    break;
                mouseDown_ = false;
                engine.PushInput({TouchPhase::Up, MouseToPixels(ev.button.x, ev.button.y), 0});
                break;
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: {
                if (ev.tfinger.touchId == SDL_MOUSE_TOUCHID) break;
                // Finger positions are normalised to the window.
                Vec2 at{ev.tfinger.x * static_cast<float>(pixelW_),
                        ev.tfinger.y * static_cast<float>(pixelH_)};
                // A slot is handed out on a finger's first contact alone; motion and release must
                // find one already there.
                int slot = FingerSlot(ev.tfinger.fingerId, ev.type == SDL_FINGERDOWN);
                if (slot < 0) break;  // a finger that went down before we were watching
                TouchPhase phase = ev.type == SDL_FINGERDOWN     ? TouchPhase::Down
                                   : ev.type == SDL_FINGERMOTION ? TouchPhase::Move
                                                                 : TouchPhase::Up;
                engine.PushInput({phase, at, slot});
                // The slot is freed after the Up has been pushed with it, so a later finger can
                // reuse the number.
                if (ev.type == SDL_FINGERUP) fingers_.erase(ev.tfinger.fingerId);
                break;
            }
            case SDL_KEYDOWN: {
                // A held key counts once: the repeats SDL sends for it are dropped.
                if (ev.key.repeat) break;
                SDL_Keycode key = ev.key.keysym.sym;
                Uint16 mod = ev.key.keysym.mod;
                const bool shift = (mod & KMOD_SHIFT) != 0;
                const bool command = (mod & (KMOD_CTRL | KMOD_GUI | KMOD_ALT)) != 0;
                // With Shift also held this test fails, and since Ctrl or GUI makes it a command
                // chord, nothing below takes it either.
                if (key == SDLK_z && (mod & (KMOD_CTRL | KMOD_GUI)) && !shift) {
                    out.undoShortcut = true;
                    out.keys.push_back({KeyCode::Undo, false});
                } else if (key == SDLK_ESCAPE || key == SDLK_AC_BACK) {
                    out.backKey = true;
                    out.keys.push_back({KeyCode::Escape, false});
                } else if (key == SDLK_F11) {
                    SetFullscreen(!fullscreen_);
                } else if (!command) {
                    // The cursor keys, Tab and the two pressing keys; Shift is kept for
                    // Shift+Tab and the diagonal chord.
                    const struct {
                        SDL_Keycode sym;
                        KeyCode code;
                    } kKeys[] = {{SDLK_UP, KeyCode::Up},        {SDLK_DOWN, KeyCode::Down},
                                 {SDLK_LEFT, KeyCode::Left},    {SDLK_RIGHT, KeyCode::Right},
                                 {SDLK_RETURN, KeyCode::Enter}, {SDLK_KP_ENTER, KeyCode::Enter},
                                 {SDLK_SPACE, KeyCode::Space},  {SDLK_TAB, KeyCode::Tab}};
                    for (const auto& k : kKeys)
                        if (key == k.sym) out.keys.push_back({k.code, shift});
                }
                if (!out.keys.empty()) engine.MarkChanged();
                break;
            }
            case SDL_WINDOWEVENT:
                switch (ev.window.event) {
                    case SDL_WINDOWEVENT_FOCUS_LOST:
                        out.focusChanged = true;
                        // When several focus events arrive in one pump, the last one decides what
                        // the caller sees.
                        out.focused = false;
                        // Contacts that end while we cannot see them are forgotten.
                        fingers_.clear();
                        mouseDown_ = false;
                        break;
                    case SDL_WINDOWEVENT_FOCUS_GAINED:
                        out.focusChanged = true;
                        out.focused = true;
                        break;
                    case SDL_WINDOWEVENT_SIZE_CHANGED:
                    case SDL_WINDOWEVENT_RESIZED:
                        // SDL can send both events for one resize; the second finds the size
                        // unchanged and does not set it on the engine again.
                        UpdateSize(engine);
                        if (render_) render_->Invalidate();
                        engine.MarkChanged();
                        break;
                    case SDL_WINDOWEVENT_EXPOSED:
                        // The desktop lost what the window showed. A software target still
                        // holds the frame: present it again; a GPU's is drawn again.
                        if (render_ && render_->retained())
                            reshow_ = true;
                        else if (render_)
                            render_->Invalidate();
                        engine.MarkChanged();
                        break;
                    default:
                        break;
                }
                break;
            case SDL_APP_WILLENTERBACKGROUND:
                // Going to the background is reported through the same two fields as losing window
                // focus, so the caller has one case to handle.
                out.focusChanged = true;
                out.focused = false;
                break;
            case SDL_APP_DIDENTERFOREGROUND:
                out.focusChanged = true;
                out.focused = true;
                break;
            case SDL_RENDER_TARGETS_RESET:
            case SDL_RENDER_DEVICE_RESET:
                // The device dropped our textures: rasterise afresh.
                if (render_) render_->ClearCaches();
                engine.MarkChanged();
                break;
            default:
                break;
        }
    }
    // The window manager may change full screen on its own.
    fullscreen_ = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    return out;
}

// Returns true when a frame was sent out. Draw runs even if reshow_ is set, so a changed list is
// drawn before the window is refreshed.
bool SdlDisplay::Present(const DrawList& list) {
    if (!render_) return false;
    // A frame equal to the one on screen is not presented again, unless it was lost.
    if (!render_->Draw(list) && !reshow_) return false;
    Show();
    return true;
}

void SdlDisplay::Show() {
    if (!render_->composing()) {
        SDL_RenderPresent(renderer_);
    } else {
        const std::vector<SDL_Rect>& rects = render_->lastRepainted();
        // Without rectangles to go by, or when the window lost its picture, the whole surface is
        // sent. If sending fails, the frame is invalidated, so clearing reshow_ below does not
        // lose it.
        const bool whole = reshow_ || rects.empty();
        if ((whole ? SDL_UpdateWindowSurface(window_)
                   : SDL_UpdateWindowSurfaceRects(window_, rects.data(),
                                                  static_cast<int>(rects.size()))) != 0)
            render_->Invalidate();  // shown next time in full
    }
    reshow_ = false;
}

bool SdlDisplay::Screenshot(const DrawList& list, const std::string& pngPath) {
    if (!render_) {
        log_.Write("screenshot: no window: " + error_);
        return false;
    }
    // A GPU's back buffer holds nothing after a present: draw the whole frame to read it.
    render_->Invalidate();
    render_->Draw(list);
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    // The pixels are read before Show, while the frame is still in the back buffer. If reading
    // fails, no file is written.
    bool ok = render_->ReadPixels(rgba, w, h) && WritePng(pngPath, w, h, rgba.data(), log_);
    // Runs even when reading or writing failed: the frame has been drawn by now, and showing it
    // keeps the window in step with what Draw compares against.
    Show();
    return ok;
}

}  // namespace engine
