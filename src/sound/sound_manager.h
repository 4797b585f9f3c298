#pragma once
// The game's one sound object: loads the nine effects and the music track once, plays
// an effect by name, starts and pauses the looping music, and releases it all when the
// app quits. It never looks at the sound setting; its callers do.
#include <cstdint>
#include <string>

#include "engine/node.h"

namespace game {

class SoundManager : public engine::Behaviour {
  public:
    static inline SoundManager* instance = nullptr;

    // Asset folder of the effects and the music, inside the packaged assets.
    static constexpr const char* kFolder = "sounds/";
    static constexpr int kMaxStreams = 16;

    int32_t BgmID = 0;
    int32_t HasErrorSoundId = 0;
    int32_t SetBoardItemSoundId = 0;
    int32_t C3SoundId = 0;
    int32_t E3SoundId = 0;
    int32_t G3SoundId = 0;
    int32_t C4SoundId = 0;
    int32_t E4SoundId = 0;
    int32_t G4SoundId = 0;
    int32_t AddScoreId = 0;

    SoundManager() = default;
    ~SoundManager() override;

    const char* TypeName() const override { return "SoundManager"; }
    // Keeps itself across scene changes and applies the single-instance rule.
    void Awake() override;
    // Creates the pool, loads everything, and starts the music when "isMusicOn" is 1.
    void Start() override;
    // Unloads the effects in load order, releases the pool, then the music.
    void OnAppQuit() override;
    void OnDestroy() override;

    // "C3", "E3", "G3", "C4", "E4", "G4", "SetBoardItem", "HasError", "AddScore"; any
    // other name (compared exactly) asks the pool for id 0, which plays nothing.
    void Play(const std::string& type);
    void BgmStart();
    void BgmPause();

  private:
    int32_t IdOf(const std::string& type) const;
    bool loaded_ = false;
};

}  // namespace game
