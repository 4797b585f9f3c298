#pragma once
// Every key the game keeps in the persistent store, with its default. Reads and writes
// go straight to the store of the caller's engine (a behaviour passes `engine()`) at the
// moment each caller needs them; with no engine or no store a read gives the default and
// a write goes nowhere.
#include <cstdint>
#include <string>

#include "content/maps.h"
#include "engine/store.h"

namespace engine {
class Engine;
}

namespace game::keys {

inline constexpr const char* kMapNum = "mapNum";                    // 0..9, default 0
inline constexpr const char* kLevelNum = "levelNum";                // 0..19, default 0
inline constexpr const char* kTotalScore = "totalScore";            // default 0
inline constexpr const char* kGameTimes = "gameTimes";              // default 0
inline constexpr const char* kHasSeenTutorial = "hasSeenTutorial";  // default 0
inline constexpr const char* kIsSoundOn = "isSoundOn";              // default 1
inline constexpr const char* kIsMusicOn = "isMusicOn";              // default 0
inline constexpr const char* kStarNum = "starNum";                  // default -1
inline constexpr const char* kIsLogEnable = "isLogEnable";          // default -1
inline constexpr const char* kIsDeveloper = "_IsDeveloper";         // default 0
inline constexpr const char* kInterstitialNotLoadedTimes = "InterstitialNotLoadedTimes";
// Playable by everyone: the settings panels' four extra switches.
inline constexpr const char* kIsColorAidOn = "isColorAidOn";  // default 0
inline constexpr const char* kIsDarkOn = "isDarkOn";          // default 0 (or the system's)
inline constexpr const char* kIsVibrateOn = "isVibrateOn";    // default 1
inline constexpr const char* kIsReducedMotionOn =
    "isReducedMotionOn";  // default 0 (or the system's)

inline constexpr int32_t kMapCount = content::kMapCount;
inline constexpr int32_t kLevelsPerMap = 20;

// Composed keys: prefix and plain decimal numbers ("levelPass312", "hasPassedNum3",
// "HintHasShow0_5").
std::string LevelPass(int32_t map, int32_t level);
std::string HasPassedNum(int32_t map);
std::string HintHasShow(int32_t map, int32_t level);

int32_t GetInt(const engine::Engine* engine, const std::string& key, int32_t defaultValue);
void SetInt(const engine::Engine* engine, const std::string& key, int32_t value);

// One player action that changes several keys reaches the disk as one write: open a
// Batch for the action's scope and make the SetInt calls inside it in their usual order.
// A kill at any moment then leaves all of the action's keys stored or none of them. Reads
// inside see the batch's values; a batch opened inside another joins it.
//
//     {
//         keys::Batch batch(engine());
//         keys::SetInt(engine(), keys::kMapNum, map);
//         keys::SetInt(engine(), keys::kLevelNum, level);
//     }
struct Batch : engine::Store::Batch {
    explicit Batch(const engine::Engine* engine);
};

// Counters kept in the store stop at the 32-bit limits instead of wrapping, whatever a
// damaged or hand-edited file holds.
int32_t AddSaturated(int32_t a, int32_t b);

// "mapNum" and "levelNum" index the catalogue: an edited or damaged file must not send
// the game outside it, so a stored value out of range reads as the default (0), with a
// diagnostic line.
int32_t ReadMapNum(const engine::Engine* engine);
int32_t ReadLevelNum(const engine::Engine* engine);
// Same care for any stored value used as an index: out of [0, count) reads as `def`.
int32_t ReadIndex(const engine::Engine* engine, const std::string& key, int32_t count, int32_t def);

}  // namespace game::keys
