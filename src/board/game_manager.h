#pragma once
// The board controller of the game scene: loads and builds levels, follows the finger,
// checks the board, finishes levels, keeps the undo history, and wraps analytics events.
#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "board/board_item_data.h"
#include "content/daily.h"
#include "engine/engine.h"
#include "engine/math.h"
#include "engine/picture.h"

namespace game {

class BoardItem;
class FingerLine;

using BoardGrid = std::vector<std::vector<int32_t>>;

// A diagnostic line in the developer log of `engine` (dropped when there is none).
void BoardLog(const engine::Engine* engine, std::string_view line);

// The whole number nearest to v; an exact half goes to the even neighbour.
inline float RoundHalfEven(float v) {
    float f = std::floor(v);
    float d = v - f;
    if (d > 0.5f) return f + 1;
    if (d < 0.5f) return f;
    return std::fmod(f, 2.0f) == 0 ? f : f + 1;
}

class GameManager : public engine::Behaviour {
  public:
    GameManager();
    ~GameManager() override;

    // Set in the scene.
    engine::Engine::Template pBoardItem;
    engine::PictureRef NumSprite0, NumSprite1, NumSprite2, NumSprite3, NumSprite4, NumSprite5,
        NumSprite6, NumSprite7, NumSprite8, NumSprite9;

    std::vector<engine::PictureRef> NumSpriteList;
    std::vector<engine::Color> ColorList;
    // BoardItemList[x][y]: one list per column, rows from the bottom.
    std::vector<std::vector<BoardItem*>> BoardItemList;
    FingerLine* mFingerLine = nullptr;  // set in the scene
    engine::Vec2 NoneVec2{-1, -1};
    int32_t LevelNum = 0;
    int32_t MapNum = 0;
    int32_t GameTimes = 0;
    int32_t BoardWidth = 0;
    int32_t BoardHeight = 0;
    float StartX = 0;
    float StartY = 0;
    engine::Vec2 MasterPos{-1, -1};
    engine::Vec2 NowPos{-1, -1};
    int32_t NowColorType = 0;
    bool IsGameEnable = true;
    bool IsSoundOn = true;
    bool IsMusicOn = false;
    bool IsHintShow = false;
    // The switches that make the game playable by everyone, read at scene start.
    bool IsColorAidOn = false;       // a symbol per colour type on every path
    bool IsDarkOn = false;           // the dark house palette
    bool IsVibrateOn = true;         // off: the vibration service is never called
    bool IsReducedMotionOn = false;  // transitions and celebrations become short fades
    int32_t TutorialNum = -1;
    static inline GameManager* instance = nullptr;
    BoardGrid BoardInitNums;
    BoardGrid BoardInitColorTypes;
    std::vector<std::vector<BoardItemData>> OldDataLists;
    std::vector<BoardItemData> LastOldDataList;
    std::map<std::string, bool> OldDataMap;
    int32_t BoardInvalidNum = 0;
    bool IsBoardAllOne = true;

    const char* TypeName() const override { return "GameManager"; }
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    // The daily board, or a board from a code, played beside the catalogue: no score, no
    // pass keys, no advert step, no rating prompt (game_manager_daily.cpp).
    bool IsDaily = false;
    content::daily::Board DailyBoard;
    int32_t DailyDay = -1;       // the day of a daily board; -1 for a board from a code
    double DailyStartTime = 0;   // game time when this board first arrived
    double DailySeconds = 0;     // time taken, once solved
    int32_t DailyHintPaths = 0;  // paths whose first cells the hints show
    static constexpr int32_t kDailyHintSteps = 3;  // cells shown per path, beyond the root
    void LoadDailyBoard(const content::daily::Board& board, int32_t day);
    void ShowDailyHint();

    // Construction and coordinates.
    void LoadTheGame(int32_t _tutorialNum);
    engine::Vec3 GetAbsPos(engine::Vec2 pos) const { return {pos.x - StartX, pos.y - StartY, 0}; }
    engine::Vec2 AbsPosToBoardPos(engine::Vec3 world) const {
        return {RoundHalfEven(world.x + StartX), RoundHalfEven(world.y + StartY)};
    }
    bool IsOnBoard(engine::Vec2 pos) const {
        return pos.x >= 0 && pos.x < static_cast<float>(BoardWidth) && pos.y >= 0 &&
               pos.y < static_cast<float>(BoardHeight);
    }
    BoardItem* GetBoardItem(engine::Vec2 pos) const;

    // Drawing paths.
    void SetNowPosData(engine::Vec2 _masterPos, engine::Vec2 _nowPos, int32_t _colorType);
    void FingerMove(engine::Vec3 _from, engine::Vec3 _to);
    void FoldBack(engine::Vec2 _pos);
    static int32_t DirectOf(engine::Vec2 _from, engine::Vec2 _to);
    static int32_t Opp(int32_t n);
    // The press look follows the finger: the cell it pressed, then the head it drags.
    // `PressPos` is the cell wearing it, or NoneVec2.
    void MarkPress(bool pop);
    void ReleasePress();
    engine::Vec2 PressPos{-1, -1};

    // Board check and level completion.
    bool CheckBoard(bool WithSound);
    bool CheckTwoBoardItem(engine::Vec2 aPos, engine::Vec2 bPos) const;
    void GameFinish();
    // At each release on the tutorial board: a counted step whose path no longer reaches
    // its watched cell is taken back, so its covers never close over an unfinished path.
    void CheckTutorialAtRelease();
    void NextLevel();
    void SetMapNum(int32_t n);
    void SetLevelNum(int32_t n);
    void LogLevelEvent(const std::string& eventName, const std::string& moreStr);
    void LogEvent(const std::string& eventName, const std::string& moreStr);

    // Undo history.
    bool HasOldData(engine::Vec2 v) const;
    void SetOldData(engine::Vec2 v);
    void TryToSetOldData(const BoardItem& item);
    void SaveOldData();
    void Undo();

    // Reads the four switches of the settings panels from the store (the system's own
    // preference where the platform reports one and nothing is stored yet) and hands the
    // engine its reduced-motion flag.
    void ReadAccessSettings();
    // Redraws the colour-blind aid's symbols on every cell after the switch changed.
    void RefreshColorAid();
    // Hands the engine the theme of `IsDarkOn`, and repaints what is tinted for a theme
    // rather than painted from its table (a hint shown).
    void ApplyTheme();

    // Hints.
    void SwitchHint();
    bool ShouldShowTryHard() const;

    // Builds the cells from BoardInitNums and BoardInitColorTypes, destroying the old ones:
    // the part of a board build that follows the catalogue lookup. Tests and tools use it
    // to lay out boards of their own.
    void BuildCells();

    // The key of a cell in OldDataMap: x then y in decimal, no separator.
    static std::string OldDataKey(engine::Vec2 v);

  private:
    void LoadBoard(int32_t _tutorialNum);
    void FinishDaily();
    void PlayFinishWave();
    void BuildTheBoard();
    // Whether tutorial step `step`'s path is complete: its watched cell shows 1.
    bool TutorialStepDone(int32_t step) const;
    void StepStraight(BoardItem& h, BoardItem& c, engine::Vec2 t);
    void StepDiagonal(BoardItem& h, BoardItem& c, engine::Vec2 t);
    void StepCommonEnd(BoardItem& h, engine::Vec2 t);
    void HideFingerLine();
};

}  // namespace game
