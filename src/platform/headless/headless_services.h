#pragma once
// Headless platform services: vibration and addresses are recorded for the script
// driver's dump instead of reaching a device.
#include <string>

#include "engine/services.h"

namespace engine {

class Recorder;

class HeadlessVibration final : public VibrationService {
  public:
    explicit HeadlessVibration(Recorder& recorder) : recorder_(recorder) {}
    void Vibrate(int milliseconds) override;

  private:
    Recorder& recorder_;
};

class HeadlessUrl final : public UrlService {
  public:
    explicit HeadlessUrl(Recorder& recorder) : recorder_(recorder) {}
    void Open(const std::string& url) override;

  private:
    Recorder& recorder_;
};

}  // namespace engine
