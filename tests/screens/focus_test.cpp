// The focus ring: Tab and Shift+Tab through the top screen's shown, enabled controls in
// reading order on every screen at a phone's and a landscape window's shape; covers keep
// the focus inside; Enter presses through the touch path; the rating prompt's stars by
// the arrows.
#include <string>
#include <vector>

#include "screens/key_input.h"
#include "screens/rate_dialog.h"
#include "scripted_game.h"
#include "services/log_manager.h"

namespace {

using scripted::Launch;

class Focus : public scripted::ScriptedGame {
  protected:
    std::string Now() { return game::FocusJson(eng()); }
    static std::string Control(const std::string& name) { return "{\"control\":\"" + name + "\"}"; }

    // The stops one full round of Tab visits (or Shift+Tab), checking each as it comes:
    // the ring's control is shown, enabled, wholly in view and is what a finger on its
    // centre would press, so nothing beneath a cover or a panel is ever focused.
    std::vector<std::string> Round(const char* key = "key tab") {
        std::vector<std::string> stops;
        for (int i = 0; i < 80; ++i) {
            Run(key);
            const std::string at = Now();
            if (!stops.empty() && at == stops.front()) return stops;
            stops.push_back(at);
            EXPECT_NE(at, "null") << "after " << stops.size() << " presses";
            const std::string prefix = "{\"control\":\"";
            if (at.rfind(prefix, 0) != 0) continue;  // the board
            const std::string name = at.substr(prefix.size(), at.size() - prefix.size() - 2);
            engine::Node* n = eng().FindShownMember(name);
            if (!n) {
                // An unnamed button goes by its click handler.
                eng().ForEachNode([&](engine::Node& c) {
                    if (!n && c.button() && c.button()->handlerName == name &&
                        c.ActiveInHierarchy())
                        n = &c;
                });
            }
            EXPECT_NE(n, nullptr) << name;
            if (!n) continue;
            EXPECT_EQ(eng().TouchTargetAt(eng().NodeScreenCentre(*n)), n) << name;
            if (const engine::Node* cover = eng().TopCover()) {
                EXPECT_FALSE(eng().IsBeneath(*n, *cover)) << name << " beneath " << cover->name;
            }
        }
        ADD_FAILURE() << "Tab never came round";
        return stops;
    }

    // One round forward, then the same round backward from the same place.
    std::vector<std::string> CheckedRound() {
        std::vector<std::string> fwd = Round();
        std::vector<std::string> back = Round("key shift+tab");
        if (!fwd.empty() && !back.empty()) {
            // Backward from the first stop: the last, ..., the second, then the first.
            std::vector<std::string> want(fwd.rbegin(), fwd.rend() - 1);
            want.push_back(fwd.front());
            std::rotate(back.begin(), back.end() - 1, back.end());
            std::rotate(want.begin(), want.end() - 1, want.end());
            EXPECT_EQ(back, want) << "Shift+Tab is Tab backwards";
        }
        return fwd;
    }

    int w_ = 540, h_ = 960;

    bool Inside(const std::string& stop, const engine::Node* cover) {
        const std::string prefix = "{\"control\":\"";
        if (stop.rfind(prefix, 0) != 0) return false;
        engine::Node* n =
            eng().FindShownMember(stop.substr(prefix.size(), stop.size() - prefix.size() - 2));
        for (const engine::Node* p = n; p; p = p->parent())
            if (p == cover) return true;
        return false;
    }
};

const std::pair<int, int> kShapes[] = {{540, 960}, {1920, 1080}};

TEST_F(Focus, TheGameScreenInReadingOrderWithTheBoardBetweenTheBars) {
    for (auto [w, h] : kShapes) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        Open(0, 0, {}, w, h);
        EXPECT_EQ(Now(), "null");
        // Undo and restart are off on an untouched board.
        EXPECT_EQ(CheckedRound(),
                  (std::vector<std::string>{Control("BackBtn"), Control("SettingBtn"),
                                            "{\"cell\":[0,3]}", Control("HintBtn")}));
        Lines({"down cell:0,3", "drag cell:0,2", "up cell:0,2"});
        EXPECT_EQ(Now(), "null") << "a touch puts the ring away";
        EXPECT_EQ(CheckedRound(),
                  (std::vector<std::string>{Control("BackBtn"), Control("SettingBtn"),
                                            "{\"cell\":[0,3]}", Control("UndoBtn"),
                                            Control("RestartBtn"), Control("HintBtn")}));
        // Enter presses the ring's control as a tap does.
        while (Now() != Control("UndoBtn")) Run("key tab");
        Run("key enter");
        EXPECT_EQ(gm().BoardItemList[0][2]->mNum, 0);
        EXPECT_EQ(gm().BoardItemList[0][3]->mNum, 4);
    }
}

TEST_F(Focus, EveryScreenTabsThroughItsOwnControlsOnly) {
    struct Case {
        const char* screen;
        std::function<void()> open;
        const char* cover;  // the full-screen cover that holds the focus, if any
        std::vector<const char*> includes;
    };
    const std::vector<Case> cases = {
        {"the first screen",
         [this] {
             Start({{{"hasSeenTutorial", 1}}, w_, h_});
             WaitUntil([&] { return Shown("FNewGameBtn"); });
         },
         "FirstBg",
         {"FContinueBtn", "FNewGameBtn", "FTutorialBtn", "FSettingBtn"}},
        {"the first screen's settings panel",
         [this] {
             Start({{{"hasSeenTutorial", 1}}, w_, h_});
             WaitUntil([&] { return Shown("FSettingBtn"); });
             Lines({"tap FSettingBtn", "wait 0.5"});
         },
         nullptr,
         {"FSoundBtn", "FMusicBtn"}},
        {"the map list",
         [this] {
             Start({{{"hasSeenTutorial", 1}}, w_, h_});
             WaitUntil([&] { return Shown("FNewGameBtn"); });
             Lines({"tap FNewGameBtn", "wait 0.5"});
         },
         "MapsBg",
         {"MapBtnList:0", "MapBtnList:9"}},
        {"a level list",
         [this] {
             Open(0, 0, {}, w_, h_);
             Lines({"tap BackBtn", "wait 0.5"});
         },
         "MapsBg",
         {"MapsBackBtn", "LevelBtnList:0", "LevelBtnList:19"}},
        {"the rules pages",
         [this] {
             Open(0, 0, {}, w_, h_);
             ui().ShowRulesBg();
             Wait(0.7);
         },
         "RuleBg",
         {"RuleOkBtn"}},
        {"the rating prompt", [this] { Open(0, 7, {}, w_, h_); }, "RateDialogCover", {"StarRow"}},
        {"an advert",
         [this] {
             adFill_ = "always";
             Open(0, 0, {}, w_, h_);
             Lines({"wait 1", "tap HintBtn", "wait 2.8"});
         },
         "HouseAdView",
         {"AdCloseBtn"}},
        {"the tutorial",
         [this] {
             Start({{}, w_, h_});
             WaitUntil([&] {
                 return game::GameManager::instance &&
                        game::GameManager::instance->TutorialNum == 0;
             });
             Wait(1.5);
         },
         nullptr,
         {}},
    };
    for (auto [w, h] : kShapes) {
        w_ = w;
        h_ = h;
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.screen) + " at " + std::to_string(w) + "x" +
                         std::to_string(h));
            // The developer flag is cached per run, and a developer device gets no advert.
            driver_.reset();
            app_.reset();
            game::LogManager::ResetForTests();
            c.open();
            if (HasFatalFailure()) return;
            const std::vector<std::string> stops = CheckedRound();
            EXPECT_FALSE(stops.empty());
            std::string all;
            for (const std::string& s : stops) all += s + " ";
            SCOPED_TRACE(all);
            for (const char* name : c.includes)
                EXPECT_NE(std::find(stops.begin(), stops.end(), Control(name)), stops.end())
                    << name;
            if (c.cover) {
                engine::Node* cover = eng().FindShownMember(c.cover);
                ASSERT_NE(cover, nullptr) << c.cover;
                for (const std::string& s : stops)
                    EXPECT_TRUE(Inside(s, cover)) << s << " lies outside " << c.cover;
            }
        }
    }
}

TEST_F(Focus, TheStarRowTakesTheArrowsAndEnterAnswersAsAReleaseOnTheStarDoes) {
    struct Case {
        std::vector<const char*> arrows;
        int stars;
        const char* url;
    };
    const std::vector<Case> cases = {
        {{"right", "right", "right", "right", "right", "right"},
         5,
         "https://tessadot.example.org/rate"},
        {{"right", "right", "right", "left"}, 2, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stars);
        Open(0, 7);
        ASSERT_TRUE(Shown("RateDialogCover"));
        auto& r = *ui().RateDialogCover->GetBehaviour<game::RateDialog>();
        while (Now() != Control("StarRow")) Run("key tab");
        for (const char* a : c.arrows) Run(std::string("key ") + a);
        EXPECT_EQ(r.StarNum, c.stars);
        EXPECT_EQ(Key("starNum", -1), -1) << "nothing is answered before Enter";
        app_->recorder().urls.Take();
        Run("key enter");
        EXPECT_EQ(Key("starNum", -1), c.stars);
        const auto urls = app_->recorder().urls.Take();
        if (c.url) {
            EXPECT_EQ(urls, std::vector<std::string>{c.url});
            EXPECT_FALSE(Shown("RateDialogCover"));
        } else {
            EXPECT_TRUE(urls.empty());
            EXPECT_TRUE(Shown("CloseBtn"));
            // The answered prompt keeps the focus: only its Close button is left.
            EXPECT_EQ(Round(), std::vector<std::string>{Control("CloseBtn")});
            Run("key space");
            EXPECT_FALSE(Shown("RateDialogCover"));
        }
    }
}

}  // namespace
