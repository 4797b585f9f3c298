/*
 * Keeps the ids that the audio service returns for the effects and the music, and turns effect
 * names into plays of them. Start loads everything under the loaded_ flag, and OnAppQuit lowers
 * the flag and releases it all, so neither does its work twice in a row. Awake must run before
 * Start, which goes on only for the manager that holds the instance. Without an audio service the
 * playing calls do nothing.
 */
#include "sound/sound_manager.h"

#include <string_view>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/single_instance.h"
#include "keys/keys.h"

namespace game {

namespace {

void Diagnostic(const engine::Engine* engine, std::string_view line) {
    if (auto* log = engine ? engine->platform.log : nullptr) log->Write(line);
}

engine::AudioService* Audio(const engine::Engine* engine) {
    return engine ? engine->platform.audio : nullptr;
}

}  // namespace

SoundManager::~SoundManager() {
    if (instance == this) instance = nullptr;
}

void SoundManager::Awake() {
    if (engine::Engine* e = engine()) e->KeepAcrossScenes(node);
    // A second manager goes away; the first keeps playing, so nothing loads twice.
    engine::ClaimInstance(instance, this, "sound");
}

void SoundManager::Start() {
    // Stops both a second manager and a repeated Start, either of which would load the same files
    // again.
    if (instance != this || loaded_) return;
    engine::AudioService* audio = Audio(engine());
    // Returning here leaves loaded_ false, so OnAppQuit later finds nothing to release.
    if (!audio) {
        Diagnostic(engine(), "sound: no audio service; effects and music stay silent");
        return;
    }
    const std::string folder = kFolder;
    audio->CreatePool(kMaxStreams);
    HasErrorSoundId = audio->LoadEffect(folder + "HasError.mp3");
    SetBoardItemSoundId = audio->LoadEffect(folder + "SetBoardItem.mp3");
    C3SoundId = audio->LoadEffect(folder + "C3.wav");
    E3SoundId = audio->LoadEffect(folder + "E3.wav");
    G3SoundId = audio->LoadEffect(folder + "G3.wav");
    C4SoundId = audio->LoadEffect(folder + "C4.wav");
    E4SoundId = audio->LoadEffect(folder + "E4.wav");
    G4SoundId = audio->LoadEffect(folder + "G4.wav");
    AddScoreId = audio->LoadEffect(folder + "AddScore.mp3");
    BgmID = audio->LoadMusic(folder + "Bgm1.wav");
    loaded_ = true;
    // A missing key reads as 0, so the music stays silent until the setting has been stored as 1.
    // The track is loaded either way, which lets BgmStart work later.
    if (keys::GetInt(engine(), keys::kIsMusicOn, 0) == 1) BgmStart();
}

void SoundManager::OnAppQuit() {
    if (!loaded_) return;
    // Lowered before the service is looked up, so a second quit call returns early even if the
    // service was gone the first time.
    loaded_ = false;
    engine::AudioService* audio = Audio(engine());
    if (!audio) return;
    for (int32_t id : {HasErrorSoundId, SetBoardItemSoundId, C3SoundId, E3SoundId, G3SoundId,
                       C4SoundId, E4SoundId, G4SoundId, AddScoreId})
        audio->UnloadEffect(id);
    audio->ReleasePool();
    audio->ReleaseMusic(BgmID);
}

void SoundManager::OnDestroy() {
    if (instance == this) instance = nullptr;
}

// The match is exact: "G3" gives G3SoundId, while "g3" falls through every test to 0.
int32_t SoundManager::IdOf(const std::string& type) const {
    if (type == "C3") return C3SoundId;
    if (type == "E3") return E3SoundId;
    if (type == "G3") return G3SoundId;
    if (type == "C4") return C4SoundId;
    if (type == "E4") return E4SoundId;
    if (type == "G4") return G4SoundId;
    if (type == "SetBoardItem") return SetBoardItemSoundId;
    if (type == "HasError") return HasErrorSoundId;
    if (type == "AddScore") return AddScoreId;
    return 0;  // never handed out by the pool: nothing is heard
}

void SoundManager::Play(const std::string& type) {
    if (engine::AudioService* audio = Audio(engine()))
        audio->PlayEffect(IdOf(type), 1.0f, -1.0f, 1, 0, 1.0f);
}

void SoundManager::BgmStart() {
    Diagnostic(engine(), "BgmStart");
    if (engine::AudioService* audio = Audio(engine())) {
        // Set at each start, before playing, so the looping does not depend on an earlier call.
        audio->SetLooping(BgmID, true);
        audio->PlayMusic(BgmID);
    }
}

void SoundManager::BgmPause() {
    Diagnostic(engine(), "BgmPause");
    if (engine::AudioService* audio = Audio(engine())) audio->PauseMusic(BgmID);
}

}  // namespace game
