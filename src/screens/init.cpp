#include "screens/init.h"

#include <string>

#include "engine/animator.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/services.h"
#include "engine/store.h"
#include "keys/keys.h"

namespace game {

Init::Init() {
    RegisterMethod("HideGameName", [this] { HideGameName(); });
    RegisterMethod("StartApp", [this] { StartApp(); });
}

void Init::Awake() {
    engine::Engine* e = engine();
    if (!e) return;
    engine::Platform& platform = e->platform;
    // A value left by an earlier run must never open the analytics gate.
    keys::SetInt(e, keys::kIsLogEnable, -1);
    StartAnalytics();
    // The advert manager asks for its adverts on its own: nothing waits for this.
    if (platform.ads) platform.ads->Initialize([] {});
}

void Init::StartAnalytics() {
    engine::Engine* e = engine();
    if (!e || !e->platform.analytics) return;
    engine::Platform& platform = e->platform;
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
    if (GameName && GameName->animator()) GameName->EditAnimator()->Play("GameNameShow");
    if (keys::GetInt(engine(), keys::kHasSeenTutorial, 0) != 0) {
        Invoke("StartApp", kReturningStartDelay);
    } else {
        Invoke("HideGameName", kFirstRunHideDelay);
        Invoke("StartApp", kFirstRunStartDelay);
    }
}

void Init::HideGameName() {
    if (GameName && GameName->animator()) GameName->EditAnimator()->Play("GameNameHide");
}

void Init::StartApp() {
    engine::Engine* e = engine();
    if (!e) return;
    if (auto* log = e->platform.log) log->Write("StartApp");
    e->LoadScene(kGameSceneIndex);
}

}  // namespace game
