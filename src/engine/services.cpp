/*
 * Turns an analytics readiness status into fixed text matching its enumerator, with "Unknown" for
 * a value outside the enum.
 */
#include "engine/services.h"

namespace engine {

const char* ToString(AnalyticsStatus status) {
    switch (status) {
        case AnalyticsStatus::Available:
            return "Available";
        case AnalyticsStatus::Unavailable:
            return "Unavailable";
        case AnalyticsStatus::NetworkError:
            return "NetworkError";
        case AnalyticsStatus::Timeout:
            return "Timeout";
    }
    return "Unknown";
}

}  // namespace engine
