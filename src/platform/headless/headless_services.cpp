/*
 * Turns each vibration and each opened address into an entry in the shared recorder.
 */
#include "platform/headless/headless_services.h"

#include "platform/backend/recorder.h"

namespace engine {

void HeadlessVibration::Vibrate(int milliseconds) {
    recorder_.vibrations.Add(milliseconds);
}

void HeadlessUrl::Open(const std::string& url) {
    recorder_.urls.Add(url);
}

}  // namespace engine
