#include "screens/init.h"

#include <string>

#include "engine/animator.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/services.h"
#include "engine/store.h"
#include "screens/keys.h"

namespace game {

Init::Init() {
    RegisterMethod("HideGameName", [this] { HideGameName(); });
    RegisterMethod("StartApp", [this] { StartApp(); });
}

void Init::Awake() {
    engine::Platform& platform = engine::Get().platform;
    // A value left by an earlier run must never open the analytics gate.
    keys::SetInt(keys::kIsLogEnable, -1);
    StartAnalytics();
    // The advert manager asks for its adverts on its own: nothing waits for this.
    if (platform.ads) platform.ads->Initialize([] {});
}

void Init::StartAnalytics() {
    engine::Platform& platform = engine::Get().platform;
    if (!platform.analytics) return;
    // The answer may come on the service's own thread, after this scene is gone: it
    // touches only the log and the store, which live as long as the app and take
    // writes from any thread.
    engine::Log* log = platform.log;
    engine::Store* store = platform.store;
    platform.analytics->CheckReadiness([log, store](engine::AnalyticsStatus status) {
        if (status == engine::AnalyticsStatus::Available) {
            if (log) log->Write("analytics: service ready");
            if (store) store->SetInt(keys::kIsLogEnable, 1);
        } else {
            if (log) {
                log->Write(std::string("analytics: error: readiness check failed with status ") +
                           engine::ToString(status));
                log->Write("analytics: service not ready");
            }
            if (store) store->SetInt(keys::kIsLogEnable, 0);
        }
    });
}

void Init::Start() {
    if (GameName && GameName->animator) GameName->animator->Play("GameNameShow");
    if (keys::GetInt(keys::kHasSeenTutorial, 0) != 0) {
        Invoke("StartApp", kReturningStartDelay);
    } else {
        Invoke("HideGameName", kFirstRunHideDelay);
        Invoke("StartApp", kFirstRunStartDelay);
    }
}

void Init::HideGameName() {
    if (GameName && GameName->animator) GameName->animator->Play("GameNameHide");
}

void Init::StartApp() {
    if (auto* log = engine::Get().platform.log) log->Write("StartApp");
    engine::Get().LoadScene(kGameSceneIndex);
}

}  // namespace game
