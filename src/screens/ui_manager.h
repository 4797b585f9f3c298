#pragma once
// The screen controller: the first screen, the level list, the game screen around the
// board (labels, error message, undo/restart/hint, settings, score and the way on), and
// the tutorial prompt. The board controller calls in here after every board build,
// check, release and finish; the scene builder sets every member below.
#include <climits>
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "content/look.h"
#include "engine/engine.h"
#include "engine/node.h"
#include "engine/picture.h"

namespace game {

class LevelBtn;
class MapBtn;
class TutorialMask;

class UiManager : public engine::Behaviour {
  public:
    static inline UiManager* instance = nullptr;

    static constexpr const char* kErrorText =
        "Invalid move!\nDots colored the same should not touch!";
    static constexpr const char* kTutorialPrompt = "Try to press and pull the dot!";
    static constexpr engine::Color kIconWorking{113, 113, 113, 255};
    static constexpr engine::Color kIconNotWorking{204, 204, 204, 255};
    static constexpr int32_t kLevelButtons = 20;
    // The interface colours, in `ColorList` order: the five dot colours of the board, then
    // two of the interface's own.
    static constexpr engine::Color kInterfaceColors[7] = {
        content::theme::kBoardColors[1],
        content::theme::kBoardColors[2],
        content::theme::kBoardColors[3],
        content::theme::kBoardColors[4],
        content::theme::kBoardColors[5],
        {219, 80, 7, 255},
        {109, 212, 15, 255},
    };

    // Delays of the timed steps, in seconds.
    static constexpr float kFinishDelay = 0.6f;   // solved board -> score / advert step
    static constexpr float kCountUpDelay = 0.6f;  // score shown -> count-up starts
    static constexpr float kCountUpStepDelay = 0.05f;
    static constexpr float kAfterCountUpDelay = 0.2f;  // count-up done -> advert step
    static constexpr float kTutorialStepDelay = 1.0f;
    static constexpr float kTutorialTxtDelay = 0.2f;
    static constexpr float kRuleOkDelay = 0.5f;

    // ---- map table (filled at scene start) ----------------------------------------
    std::vector<std::string> MapNamesList;
    std::vector<int32_t> MapDotNumsList;
    std::vector<int32_t> MapScoreList;
    // The seven interface colours; a map's colour is entry (map % 5).
    std::vector<engine::Color> ColorList;

    // ---- first screen ------------------------------------------------------------------
    engine::Node* FirstBg = nullptr;
    engine::Node* FScoreTxt = nullptr;
    engine::Node* FSoundBtnIcon = nullptr;
    engine::Node* FMusicBtnIcon = nullptr;
    engine::Node* FSettingView = nullptr;  // the first screen's sound and music panel

    // ---- maps screen: the map list and the level list of one map ----------------------
    // The ten map pictures, in map order (Dot_C12 ... Dot_D52): each map's board shape as
    // a grid of dots, drawn at whatever size and density they are shown.
    std::vector<engine::PictureRef> DotsImgList;
    engine::Node* MapBtnsScrollView = nullptr;
    engine::Node* MapBtnsContent = nullptr;
    engine::Engine::Template pMapBtn;
    std::vector<game::MapBtn*> MapBtnList;  // qualified: MapBtn is also the game screen's button
    engine::Node* MapInfoView = nullptr;
    engine::Node* MapDotsView = nullptr;  // image: the map's picture
    engine::Node* MapsBg = nullptr;
    engine::Node* MapBgTitle = nullptr;
    engine::Node* MapScoreTxt = nullptr;
    engine::Node* ContinueBtn = nullptr;
    engine::Node* MapNameTxt = nullptr;
    engine::Node* MapDotsNumTxt = nullptr;
    engine::Node* LevelBtnsScrollView = nullptr;
    engine::Node* LevelBtnsContent = nullptr;
    engine::Engine::Template pLevelBtn;
    std::vector<LevelBtn*> LevelBtnList;
    bool IsSelectingMap = true;
    int32_t TempMapNum = 0;

    // ---- game screen -------------------------------------------------------------------
    engine::Node* GameLevelNumTxt = nullptr;
    engine::Node* GameMapNameTxt = nullptr;
    engine::Node* GameScoreTxt = nullptr;
    engine::Node* ErrorTxt = nullptr;
    engine::Node* BackBtn = nullptr;
    engine::Node* SettingBtn = nullptr;
    engine::Node* UndoBtn = nullptr;
    engine::Node* RestartBtn = nullptr;
    engine::Node* HintBtn = nullptr;
    engine::Node* UndoBtnIcon = nullptr;
    engine::Node* RestartBtnIcon = nullptr;
    engine::Node* HintBtnIcon = nullptr;
    engine::PictureRef HintOn, HintOff;
    engine::Node* SettingView = nullptr;
    bool IsSettingViewShow = false;
    engine::Node* SoundBtnIcon = nullptr;
    engine::Node* MusicBtnIcon = nullptr;
    engine::PictureRef spSoundOn, spSoundOff, spMusicOn, spMusicOff;
    engine::Node* NextBtn = nullptr;  // a pill in the map's colour; "NextBtnShow" eases it in
    engine::Node* NextBtnTxt = nullptr;
    engine::Node* MapBtn = nullptr;
    engine::Node* TutorialNextBtn = nullptr;
    engine::Node* LoadingView = nullptr;
    engine::Node* LoadingPill = nullptr;  // on the cover: an advert is on its way
    engine::Node* TryHardView = nullptr;  // the note that the next level is a step up
    // Where the player is in the map ("7 / 20"), beside the map name with a dot between.
    engine::Node* GameLevelPosTxt = nullptr;
    engine::Node* GameLevelPosDot = nullptr;
    engine::Node* SolvedView = nullptr;   // the "Solved!" badge of a finished level
    engine::Node* SolvedCheck = nullptr;  // its disc in the map's colour
    engine::Node* SolvedCheckIcon = nullptr;
    engine::Node* SolvedGainTxt = nullptr;  // "+N": what a first pass added to the total
    // A likeness of the bar's buttons that eases out when they go at a finish.
    engine::Node* BottomBarLeave = nullptr;
    int32_t OldTotalScore = 0;
    int32_t TotalScore = 0;
    int32_t AddScoreStep = 0;

    // ---- tutorial and rules -------------------------------------------------------------
    engine::Node* TutorialTxtBg = nullptr;
    engine::Node* TutorialTxt = nullptr;  // animation states "TutorialTxtHide"/"TutorialTxtShow"
    std::string TutorialTxtStr;
    engine::Node* FingerSprite = nullptr;  // animation states "FingerMove1", "FingerMove2"
    engine::Node* RuleBg = nullptr;
    std::vector<engine::Node*> RuleImgs;  // RuleImg0 .. RuleImg3
    engine::Node* RuleOkBtn = nullptr;
    engine::Node* RuleTitle = nullptr;
    int32_t RuleImgNum = 0;
    TutorialMask* mTutorialMask = nullptr;  // the covers over and around the tutorial board

    // The bar the error message and the try-hard note keep above; they keep below the board.
    engine::Node* BottomBar = nullptr;

    // ---- transitions between screens and boards -----------------------------------------
    // A cover in the background colour over the board and under the bars: it fades out as
    // a board arrives ("BoardVeilFade") and takes no touches, so play starts under it.
    engine::Node* BoardVeil = nullptr;
    engine::Node* TopBar = nullptr;  // "TopBarShow" eases in new level labels
    // BottomBar's "BottomBarShow" eases in the bar's buttons when they come back.
    void PlayBoardArrival(bool labelsChanged, bool barReturns);

    // ---- rating prompt and advert pacing ----------------------------------------------------
    engine::Node* RateDialogCover = nullptr;  // the rating prompt's cover
    // Local-clock milliseconds of the last advert attempt that found an advert ready;
    // kNeverTime until the first finished board of a run starts the clock.
    static constexpr int64_t kNeverTime = INT64_MIN;
    int64_t LastInterstitialTime = kNeverTime;
    // The pacing: more than this many seconds since the last advert makes one due.
    static constexpr double kInterstitialGapSeconds = 50.0;
    // The board index that brings the rating prompt while it is still wanted.
    static constexpr int32_t kRateLevelNum = 7;
    void ResetLastInterstitialTime();
    // Shows the rating prompt over a board of level index 7 while "starNum" is at most 3.
    void ShowRateDialogIfDue();

    // ---- playable by everyone: the panels' four extra switches -----------------------------
    // Icons on the game screen's panel and, with an F, on the first screen's.
    engine::Node* ColorAidBtnIcon = nullptr;
    engine::Node* DarkBtnIcon = nullptr;
    engine::Node* VibrateBtnIcon = nullptr;
    engine::Node* ReducedMotionBtnIcon = nullptr;
    engine::Node* FColorAidBtnIcon = nullptr;
    engine::Node* FDarkBtnIcon = nullptr;
    engine::Node* FVibrateBtnIcon = nullptr;
    engine::Node* FReducedMotionBtnIcon = nullptr;
    engine::PictureRef spColorAidOn, spColorAidOff, spDarkOn, spDarkOff, spVibrateOn, spVibrateOff,
        spReducedMotionOn, spReducedMotionOff;

    // ---- daily board (screen_daily.cpp, ui_manager_daily.cpp) -------------------------
    engine::Node* FDailyBtn = nullptr;  // the first screen's way to the daily screen
    engine::Node* DailyBg = nullptr;
    engine::Node* DailyStreakTxt = nullptr;
    engine::Node* DailyBestTxt = nullptr;
    engine::Node* DailyTodayTxt = nullptr;  // today's date and code
    // The last 30 days, today first: a disc each, filled once solved.
    std::vector<engine::Node*> DailyDayBtns;
    std::vector<engine::Node*> DailyDayTxts;
    engine::Node* DailyResultView = nullptr;  // the way back and Share after a daily finish
    engine::Node* ShareBtnTxt = nullptr;      // the Share pill's label
    std::string DailyShared;                  // the last result line handed to the share service
    // The local day the daily screen was last laid out for.
    int32_t DailyShownDay = -1;
    int32_t DailyToday() const;
    void FClickDailyBtn();
    void ShowDailyScreen();
    void RefreshDailyScreen();
    void ClickDailyBackBtn();
    void ClickDailyDay(int32_t daysAgo);
    // Opens the board of a code; false (with the reason in `error`) for a bad code.
    bool OpenBoardCode(const std::string& code, std::string* error);
    void DailyFinish();
    void ShowDailyResult();
    void ClickShareBtn();
    std::string DailyResultLine() const;
    // The game screen's labels over a daily board: "Daily" or "Board" and its day or code.
    void LoadDailyLabels();

    UiManager();
    ~UiManager() override;
    const char* TypeName() const override { return "UiManager"; }
    void Awake() override;  // the single-instance rule
    void Start() override;  // the map table and the level list, before GameManager starts
    void Update(float dt) override;
    void OnCanvasResized() override;  // the level grid is laid out for the new height
    void OnDestroy() override;

    // The map's interface colour (entry map % 5) and its name; safe for any number.
    engine::Color MapColor(int32_t map) const;
    std::string MapName(int32_t map) const;

    // ---- menus -------------------------------------------------------------------------
    // The ten map pictures, Dot_C12 ... Dot_D52, from the catalogue's board shapes.
    void FillDotsImgList();
    void InitMapBtnsScrollView();
    void InitLevelBtnsScrollView();
    void ResetMenu();
    void ResetLevelBtnsLooks();
    void SelectMap(int32_t n);
    void ShowMapSelectBg();
    // The maps screen's continue button, with the lists ending above it or not.
    void ShowContinueBtn(bool on);
    void ClickLevelsBackBtn();
    void ClickContinueBtn();
    void ClickBackBtn();
    void ClickMapBtn();
    void FClickContinueBtn();
    void FClickNewGameBtn();
    void FClickTutorialBtn();
    void FClickSettingBtn();
    void FClickMoreGameBtn();

    // ---- game screen -------------------------------------------------------------------
    void LoadTheGame();
    void GameError(bool _isTrue);
    void SetRestartAndUndoBtn(bool _isEnable);
    void GameFinish(int32_t _totalScore);
    void ShowTotalScore();
    void AddScore();
    void ResetScoreTxts(bool _withAnim);
    void CheckInterstitial();
    void ShowNextBtn();
    void SetSettingView(bool _isSettingViewShow);
    void ClickNextBtn();
    void ClickRestartBtn();
    void ClickUndoBtn();
    void ClickHintBtn();
    void ClickSettingBtn();
    void ClickSoundBtn();
    void ClickMusicBtn();
    // Lays the map name and the level's place in the map out as one centred caption row.
    void LayOutGameCaption(int32_t map, int32_t level);
    // Hides undo, restart and hint at a finish, while their likeness eases out.
    void HideBarForFinish();
    // Shows the "Solved!" badge with its disc in `disc`, and "+gain" beside it when the
    // finish added to the total (`gain` > 0).
    void ShowSolvedBadge(engine::Color disc, int64_t gain);

    // ---- playable by everyone (ui_manager_access.cpp) ----------------------------------
    void ClickColorAidBtn();
    void ClickDarkBtn();
    void ClickVibrateBtn();
    void ClickReducedMotionBtn();
    // Both panels' four icons from the board controller's switches.
    void ShowAccessIcons();

    // ---- tutorial and rules ------------------------------------------------------------
    void SetTutorialTxt(const std::string& txt);
    void TutorialTxtShow();
    void SetTutorialNumWithDelay();
    void SetTutorialNum();
    // The board took back the step it had counted: its path came apart before the finger
    // lifted. Shows that step's prompt, finger and covers again at once.
    void BackToTutorialStep();
    void ClickTutorialNextBtn();
    void ShowRulesBg();
    void ResetRuleBg();
    void RuleokBtnShow();
    void ClickRuleOkBtn();

    // Forwarders to the analytics wrappers of the board controller.
    void LogEvent(const std::string& eventName, const std::string& moreStr);
    void LogLevelEvent(const std::string& eventName, const std::string& moreStr);

  private:
    // Methods each screen schedules by name (delayed calls), one list per screen's file.
    void RegisterMenuMethods();
    void RegisterGameMethods();
    void RegisterTutorialMethods();
    void RegisterDailyMethods();
    bool ShouldShowInterstitial();  // ui_manager_ads.cpp
    void ShowSoundIcons(bool on);
    void ShowMusicIcons(bool on);

    // Timed steps that belong to one board (the finish chain, the tutorial's next step):
    // each named call carries the board, and the tutorial's step change, it was scheduled
    // for. Calls of one name come due in the order they were scheduled, so a queue per name
    // pairs each call with its stamp.
    struct Stamp {
        uint64_t board;
        uint64_t tutorialChange;
    };
    void InvokeForBoard(const std::string& method, float delaySeconds);
    // The stamp of the named call now running; the current board's when it carries none.
    Stamp TakeStamp(const std::string& method);
    bool ForThisBoard(const std::string& method) { return TakeStamp(method).board == boardLoads_; }
    std::map<std::string, std::deque<Stamp>> stamps_;
    uint64_t boardLoads_ = 0;       // boards built in this run (LoadTheGame)
    uint64_t tutorialChanges_ = 0;  // tutorial steps counted or taken back in this run
};

}  // namespace game
