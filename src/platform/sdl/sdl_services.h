#pragma once
// Window-run platform services on SDL2: vibration through SDL's haptic API, addresses
// through SDL_OpenURL.
#include <string>

#include "engine/services.h"

struct _SDL_Haptic;

namespace engine {

class Log;

class SdlVibration final : public VibrationService {
  public:
    // The haptic devices are looked for at the first vibration, not at start: the look
    // (SDL's haptic subsystem, udev) costs half a millisecond once, and a resident
    // library for the whole run where no device is ever asked for.
    explicit SdlVibration(Log& log) : log_(log) {}
    ~SdlVibration() override;
    SdlVibration(const SdlVibration&) = delete;
    SdlVibration& operator=(const SdlVibration&) = delete;

    // Without a device, writes a diagnostic line instead.
    void Vibrate(int milliseconds) override;
    // Looks for the device first if nothing has asked yet.
    bool HasDevice();

  private:
    // Opens the first haptic device that can rumble, if there is one; once.
    void Open();

    Log& log_;
    bool looked_ = false;
    bool subsystemStarted_ = false;
    _SDL_Haptic* haptic_ = nullptr;
};

// Hands the address to the desktop's opener. SDL cannot tell whether anything opened it,
// so the handover is written to the log for the developer.
class SdlUrl final : public UrlService {
  public:
    explicit SdlUrl(Log& log) : log_(log) {}
    void Open(const std::string& url) override;

  private:
    Log& log_;
};

// Puts the line on the desktop's clipboard.
class SdlShare final : public ShareService {
  public:
    explicit SdlShare(Log& log) : log_(log) {}
    bool Share(const std::string& text) override;

  private:
    Log& log_;
};

}  // namespace engine
