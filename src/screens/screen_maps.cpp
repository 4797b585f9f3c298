// The maps screen: a map's level list, and the level button template.
#include <string>
#include <vector>

#include "screens/level_btn.h"
#include "screens/scene_screens.h"
#include "screens/scene_widgets.h"
#include "screens/ui_manager.h"

namespace game {

using namespace scene;

namespace {

constexpr float kLevelPitch = 76;
constexpr float kLevelBtn = 64;
constexpr int kLevelColumns = 4;

Node* MakeLevelBtn(Node& content) {
    const int index = static_cast<int>(content.children().size());
    const int col = index % kLevelColumns, row = index / kLevelColumns;
    Node* n = Child(&content, "LevelBtn" + std::to_string(index), {0.5f, 0.0f},
                    {(static_cast<float>(col) - (kLevelColumns - 1) * 0.5f) * kLevelPitch,
                     kLevelPitch * 0.5f + static_cast<float>(row) * kLevelPitch},
                    {kLevelBtn, kLevelBtn});
    n->member = "LevelBtnList:" + std::to_string(index);
    n->memberScope = true;
    auto* btn = n->AddBehaviour<LevelBtn>();
    n->AddSprite(Picture::MakeRoundRect(0.28f), {1, 1}, UiManager::kInterfaceColors[0], 0);
    btn->LevelBtnBorder = n;
    Node* fill = Member(Child(n, "BtnColor", {0.5f, 0.5f}, {0, 0}, {kLevelBtn - 6, kLevelBtn - 6}),
                        "BtnColor");
    fill->AddSprite(Picture::MakeRoundRect(0.26f), {1, 1}, LevelBtn::kWhite, 0);
    btn->BtnColor = fill;
    btn->NumTxt = Member(Text(n, "NumTxt", {0.5f, 0.5f}, {0, -6}, {kLevelBtn, 28}, "", 22,
                              engine::FontStyle::Bold, LevelBtn::kDarkGrey),
                         "NumTxt");
    btn->DescTxt = Member(Text(n, "DescTxt", {0.5f, 0.5f}, {0, 17}, {kLevelBtn, 14}, "", 10,
                               engine::FontStyle::Bold, LevelBtn::kDarkGrey),
                          "DescTxt");
    n->AddButton("ClickLevelBtn", [btn] { btn->ClickLevelBtn(); });
    return n;
}

}  // namespace

void BuildMapsScreen(UiManager* ui, Node* root, std::vector<Node*>& panels) {
    // ---- maps screen: the level list of one map ------------------------------------------------
    ui->MapsBg = Member(FullScreen(root, "MapsBg", kBackground, panels), "MapsBg");
    ui->MapBgTitle = Member(Text(ui->MapsBg, "MapBgTitle", {0.5f, 0.0f}, {0, 48}, {300, 36},
                                 "Levels", 28, engine::FontStyle::Bold, kText),
                            "MapBgTitle");
    ui->MapNameTxt = Member(Text(ui->MapsBg, "MapNameTxt", {0.5f, 0.0f}, {0, 88}, {300, 24}, "", 18,
                                 engine::FontStyle::Bold, kText),
                            "MapNameTxt");
    ui->MapDotsNumTxt = Member(Text(ui->MapsBg, "MapDotsNumTxt", {0.5f, 0.0f}, {0, 110}, {300, 18},
                                    "", 13, engine::FontStyle::Regular, kCaption),
                               "MapDotsNumTxt");
    ui->MapScoreTxt = Member(Text(ui->MapsBg, "MapScoreTxt", {0.5f, 0.0f}, {0, 130}, {300, 18}, "",
                                  13, engine::FontStyle::Regular, kCaption),
                             "MapScoreTxt");
    constexpr float kListTop = 146;
    const float listHeight = kLevelPitch * 5 + 8;
    ui->LevelBtnsScrollView =
        Member(Child(ui->MapsBg, "LevelBtnsScrollView", {0.5f, 0.0f},
                     {0, kListTop + listHeight * 0.5f}, {kColumn - 32, listHeight}),
               "LevelBtnsScrollView");
    ui->LevelBtnsScrollView->scroll = std::make_unique<engine::ScrollList>();
    ui->LevelBtnsScrollView->scroll->node = ui->LevelBtnsScrollView;
    ui->LevelBtnsContent = ui->LevelBtnsScrollView->NewChild("LevelBtnsContent");
    ui->LevelBtnsScrollView->scroll->content = ui->LevelBtnsContent;
    ui->LevelBtnsScrollView->scroll->contentHeight = listHeight;
    ui->pLevelBtn = MakeLevelBtn;
    ui->ContinueBtn =
        Pill(ui->MapsBg, "ContinueBtn", {0.5f, 1.0f}, {0, -kBottomBarY}, "Continue", kChromePill,
             kOnChrome, "ClickContinueBtn", [ui] { ui->ClickContinueBtn(); });
    ui->MapsBg->SetActive(false);
}

}  // namespace game
