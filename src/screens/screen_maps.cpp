// The maps screen: the map list, the level list of one map with the map's card above it,
// and the two button templates.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "keys/keys.h"
#include "screens/label_edge.h"
#include "screens/level_btn.h"
#include "screens/map_btn.h"
#include "screens/scene_screens.h"
#include "screens/scene_widgets.h"
#include "screens/ui_manager.h"

namespace game {

using namespace scene;

namespace {

// ---- layout, in design units ------------------------------------------------------------------
constexpr float kListWidth = 328;    // 16-unit margins on a phone
constexpr float kHeaderBottom = 80;  // below the top bar and its score line
constexpr float kListBottom = 96;    // above the continue button
constexpr float kListPad = 6;        // room for the entries' shadows at the list's ends
constexpr float kListMargin = 8;     // from the screen's bottom edge, with no button there

constexpr Vec2 kMapBtn{kListWidth - 8, 80};
constexpr float kMapPitch = 92;
constexpr float kMapBorder = 2;
// A rim and the face inside it are drawn side by side, never one over the other, so that
// a fading list shows each card as one piece rather than its rim through its face: the
// face reaches under the rim by this much, so no seam shows at rest.
constexpr float kRimOverlap = 0.5f;
constexpr float kMapPic = 52;
constexpr float kMapTextX = -kMapBtn.x * 0.5f + 16 + kMapPic + 16;  // left edge of the texts
constexpr float kMapRight = kMapBtn.x * 0.5f - 16;                  // right edge of the texts
constexpr float kBarHeight = 4;

constexpr Vec2 kInfoCard{kListWidth - 8, 88};
constexpr float kInfoPic = 60;
constexpr float kLevelsTop = kHeaderBottom + kInfoCard.y + 16;

// A row of the level grid is 80 units on a 9:16 phone; on a taller screen the rows grow
// (tiles taller, their number and caption larger) so the twenty levels fill the list.
constexpr float kLevelPitch = 80;
constexpr float kLevelPitchMax = 104;
constexpr float kCurrentMarkSpread = 10;  // the halo of the current level, in the 12-unit gap
constexpr float kLevelBtn = 68;
constexpr float kLevelBorder = 3;
// The number and "PLAY" on a tile: their em sizes and heights from its centre on an
// 80-unit row, and the most a taller row grows them to.
constexpr float kLevelNumSize = 24, kLevelNumSizeMax = 30, kLevelNumY = -7;
constexpr float kLevelPlaySize = 12, kLevelPlaySizeMax = 14, kLevelPlayY = 17;
constexpr int kLevelColumns = 4;

constexpr Color kTrack{232, 232, 230, 255};
// "PLAY" is small: on a passed level it sits on a chip in a deeper shade of the fill.
constexpr Vec2 kCaptionChip{44, 17};

Node* ScrollView(Node* parent, const std::string& member, float top, float contentHeight,
                 Node** contentOut) {
    // The list stretches between its top and the continue button (see `KeepListsAbove`)
    // at any window shape, and scrolls inside whatever height it gets.
    Node* list = Member(Child(parent, member, {0.5f, 0.5f}, {0, 0}, {0, 0}), member);
    list->EditRect() = engine::RectLayout::Between(top, kListBottom, kListWidth);
    list->AddScroll();
    *contentOut = list->NewChild(
        member.substr(0, member.size() - std::string("ScrollView").size()) + "Content");
    list->EditScroll()->content = *contentOut;
    list->EditScroll()->contentHeight = contentHeight;
    // Arrives with a short rise as the title changes.
    list->AddAnimator().AddState("ListShow", Clip(0.2f, {Fade(0, 1, 0.2f, engine::Ease::OutCubic),
                                                         Rise(12, 0.2f, engine::Ease::OutCubic)}));
    return list;
}

Node* MakeMapBtn(Node& content) {
    const int index = static_cast<int>(content.children().size());
    Node* n =
        Child(&content, "MapBtn" + std::to_string(index), {0.5f, 0.0f},
              {0, kListPad + kMapPitch * 0.5f + static_cast<float>(index) * kMapPitch}, kMapBtn);
    n->member = "MapBtnList:" + std::to_string(index);
    n->memberScope = true;
    auto* btn = n->AddBehaviour<MapBtn>();
    // The border is the button's own face, so a press darkens it; the card sits inside.
    n->AddSprite(Picture::MakeOutline(kMapBorder / kMapBtn.y, 14 / kMapBtn.y), {1, 1},
                 UiManager::kInterfaceColors[0], 0);
    btn->mColorBorder = n;
    const float inset = kMapBorder - kRimOverlap;
    const Vec2 inner{kMapBtn.x - 2 * inset, kMapBtn.y - 2 * inset};
    Node* card = Child(n, "Card", {0.5f, 0.5f}, {0, 0}, inner);
    card->AddSprite(Picture::MakeRoundRect((14 - inset) / inner.y), {1, 1}, kPanel, 0);
    Styled(card, engine::Role::Card, engine::Token::Fill);

    btn->mMapDotsImg =
        Member(Child(n, "mMapDotsImg", {0.5f, 0.5f}, {-kMapBtn.x * 0.5f + 16 + kMapPic * 0.5f, 0},
                     {kMapPic, kMapPic}),
               "mMapDotsImg");
    btn->mMapDotsImg->AddSprite(Picture::MakeCircle(), {1, 1}, UiManager::kInterfaceColors[0], 0);

    const float textWidth = kMapRight - kMapTextX;
    auto text = [&](const std::string& member, float x, float width, float y, float size,
                    engine::FontStyle font, engine::Role color, engine::Align align) {
        Node* t = Member(Text(n, member, {0.5f, 0.5f}, {x + width * 0.5f, y}, {width, size * 1.4f},
                              "", size, font, color),
                         member);
        t->EditLabel()->align = align;
        return t;
    };
    btn->mMapNameTxt = text("mMapNameTxt", kMapTextX, textWidth * 0.62f, -13, 19,
                            engine::FontStyle::Bold, engine::Role::Title, engine::Align::Left);
    btn->mDotsNumTxt = text("mDotsNumTxt", kMapTextX, textWidth * 0.6f, 9, 13,
                            engine::FontStyle::Regular, engine::Role::Caption, engine::Align::Left);
    btn->mLevelsNumTxt =
        text("mLevelsNumTxt", kMapRight - textWidth * 0.38f, textWidth * 0.38f, -13, 16,
             engine::FontStyle::Bold, engine::Role::Title, engine::Align::Right);
    btn->mRewardScoreTxt =
        text("mRewardScoreTxt", kMapRight - textWidth * 0.38f, textWidth * 0.38f, 9, 13,
             engine::FontStyle::Bold, engine::Role::Caption, engine::Align::Right);
    btn->mDoneIcon =
        Member(Child(n, "mDoneIcon", {0.5f, 0.5f}, {kMapRight - 9, 9}, {18, 18}), "mDoneIcon");
    btn->mDoneIcon->AddSprite(Picture::MakeIcon("check"), {1, 1}, UiManager::kInterfaceColors[0],
                              0);
    btn->mDoneIcon->SetActive(false);

    // How far the player has got, at a glance.
    Node* track = Child(n, "ProgressTrack", {0.5f, 0.5f}, {kMapTextX + textWidth * 0.5f, 26},
                        {textWidth, kBarHeight});
    track->AddSprite(Picture::MakeRoundRect(0.5f), {1, 1}, kTrack, 0);
    Styled(track, engine::Role::Track, engine::Token::Fill);
    btn->mProgressFill = Member(
        Child(track, "mProgressFill", {0.5f, 0.5f}, {0, 0}, {0, kBarHeight}), "mProgressFill");
    btn->mProgressFill->AddSprite(Picture::MakeRoundRect(0.5f), {1, 1},
                                  UiManager::kInterfaceColors[0], 0);
    btn->mProgressWidth = textWidth;

    n->AddButton("ClickMapBtn", [btn] { btn->ClickMapBtn(); });
    return n;
}

// Places and sizes tile `index` of the grid and its parts for rows `pitch` units apart.
void LayLevelTile(Node& n, int index, float pitch) {
    const int col = index % kLevelColumns, row = index / kLevelColumns;
    const float height = kLevelBtn + pitch - kLevelPitch;
    const float k = height / kLevelBtn;
    engine::RectLayout& r = n.EditRect();
    r.offset = {(static_cast<float>(col) - (kLevelColumns - 1) * 0.5f) * kLevelPitch,
                kListPad + pitch * 0.5f + static_cast<float>(row) * pitch};
    r.size = {kLevelBtn, height};
    if (Node* mark = n.Find("CurrentMark"))
        mark->EditRect().size = {kLevelBtn + kCurrentMarkSpread, height + kCurrentMarkSpread};
    const float inset = 2 * (kLevelBorder - kRimOverlap);
    if (Node* fill = n.Find("BtnColor"))
        fill->EditRect().size = {kLevelBtn - inset, height - inset};
    const float numSize = std::min(kLevelNumSize * k, kLevelNumSizeMax);
    const float playSize = std::min(kLevelPlaySize * k, kLevelPlaySizeMax);
    if (Node* num = n.Find("NumTxt")) {
        num->EditRect().offset.y = kLevelNumY * k;
        num->EditRect().size = {kLevelBtn, numSize * 1.25f};
        if (engine::Label* l = num->EditLabel()) l->size = numSize;
        if (auto* edge = num->GetBehaviour<LabelEdge>()) edge->Refresh();  // its copies too
    }
    if (Node* play = n.Find("DescTxt")) {
        play->EditRect().offset.y = kLevelPlayY * k;
        play->EditRect().size = {kLevelBtn, playSize * 1.34f};
        if (engine::Label* l = play->EditLabel()) l->size = playSize;
    }
    if (Node* chip = n.Find("CaptionChip")) {
        chip->EditRect().offset.y = kLevelPlayY * k;
        chip->EditRect().size = kCaptionChip * (playSize / kLevelPlaySize);
    }
}

Node* MakeLevelBtn(Node& content) {
    const int index = static_cast<int>(content.children().size());
    Node* n = Child(&content, "LevelBtn" + std::to_string(index), {0.5f, 0.0f}, {0, 0},
                    {kLevelBtn, kLevelBtn});
    n->member = "LevelBtnList:" + std::to_string(index);
    n->memberScope = true;
    auto* btn = n->AddBehaviour<LevelBtn>();
    // The stored level's halo: a faint band of the map's colour round the button, reaching
    // just under its border.
    constexpr float kMarkSide = kLevelBtn + kCurrentMarkSpread;
    Node* mark = Member(Child(n, "CurrentMark", {0.5f, 0.5f}, {0, 0}, {kMarkSide, kMarkSide}),
                        "CurrentMark");
    mark->AddSprite(
        Picture::MakeOutline((kCurrentMarkSpread * 0.5f + kRimOverlap * 2) / kMarkSide, 0.3f),
        {1, 1}, UiManager::kInterfaceColors[0], -1);
    mark->SetActive(false);
    btn->CurrentMark = mark;
    n->AddSprite(Picture::MakeOutline(kLevelBorder / kLevelBtn, 0.28f), {1, 1},
                 UiManager::kInterfaceColors[0], 0);
    btn->LevelBtnBorder = n;
    Node* fill = Member(Child(n, "BtnColor", {0.5f, 0.5f}, {0, 0}, {0, 0}), "BtnColor");
    fill->AddSprite(Picture::MakeRoundRect(0.26f), {1, 1}, LevelBtn::kWhite, 0);
    Styled(fill, engine::Role::Tile, engine::Token::Fill);
    btn->BtnColor = fill;
    btn->NumTxt = Member(Text(n, "NumTxt", {0.5f, 0.5f}, {0, 0}, {0, 0}, "", kLevelNumSize,
                              engine::FontStyle::Bold, LevelBtn::kDarkGrey),
                         "NumTxt");
    btn->CaptionChip = Child(n, "CaptionChip", {0.5f, 0.5f}, {0, 0}, kCaptionChip);
    btn->CaptionChip->AddSprite(Picture::MakeRoundRect(0.5f), {1, 1}, LevelBtn::kWhite, 0);
    btn->CaptionChip->SetActive(false);
    btn->DescTxt = Member(Text(n, "DescTxt", {0.5f, 0.5f}, {0, 0}, {0, 0}, "", kLevelPlaySize,
                               engine::FontStyle::Bold, LevelBtn::kDarkGrey),
                          "DescTxt");
    btn->NumEdge =
        btn->NumTxt->AddBehaviour<LabelEdge>(kLevelNumEdge, kLevelWhiteGroundShade, fill);
    LayLevelTile(*n, index, kLevelPitch);
    n->AddButton("ClickLevelBtn", [btn] { btn->ClickLevelBtn(); });
    return n;
}

}  // namespace

void FitLevelGrid(UiManager* ui) {
    Node* list = ui ? ui->LevelBtnsScrollView : nullptr;
    Node* content = ui ? ui->LevelBtnsContent : nullptr;
    if (!list || !list->scroll() || !content) return;
    const float height = list->FrameSize().y;  // the list stretches to its margins
    const int rows = (UiManager::kLevelButtons + kLevelColumns - 1) / kLevelColumns;
    const float pitch =
        std::clamp((height - 2 * kListPad) / static_cast<float>(rows), kLevelPitch, kLevelPitchMax);
    const auto& tiles = content->children();
    for (size_t i = 0; i < tiles.size(); ++i) LayLevelTile(*tiles[i], static_cast<int>(i), pitch);
    list->EditScroll()->contentHeight = 2 * kListPad + pitch * static_cast<float>(rows);
    list->MarkChanged();
}

void KeepListsAbove(UiManager* ui, bool button) {
    for (Node* list : {ui->MapBtnsScrollView, ui->LevelBtnsScrollView}) {
        if (!list) continue;
        list->EditRect().stretch.trail.y = button ? kListBottom : kListMargin;
    }
}

void BuildMapsScreen(UiManager* ui, Node* root) {
    ui->MapsBg = Member(FullScreen(root, "MapsBg", engine::Role::Surface), "MapsBg");
    BarButton(ui->MapsBg, "MapsBackBtn", {0.0f, 0.0f}, {kBarEdge, kTopBarY}, "back",
              "ClickLevelsBackBtn", [ui] { ui->ClickLevelsBackBtn(); });
    ui->MapBgTitle =
        Member(Text(ui->MapsBg, "MapBgTitle", {0.5f, 0.0f}, {0, kTopBarY - 2}, {200, 36}, "Maps",
                    28, engine::FontStyle::Bold, engine::Role::Title),
               "MapBgTitle");
    ui->MapScoreTxt =
        Member(Text(ui->MapsBg, "MapScoreTxt", {0.5f, 0.0f}, {0, kTopBarY + 24}, {200, 18}, "", 13,
                    engine::FontStyle::Bold, engine::Role::Caption),
               "MapScoreTxt");

    // ---- the map list
    // ----------------------------------------------------------------------------
    ui->MapBtnsScrollView = ScrollView(
        ui->MapsBg, "MapBtnsScrollView", kHeaderBottom,
        2 * kListPad + kMapPitch * static_cast<float>(keys::kMapCount), &ui->MapBtnsContent);
    ui->pMapBtn = MakeMapBtn;

    // ---- the level list, under the map's card ---------------------------------------------------
    ui->MapInfoView = Member(Card(ui->MapsBg, "MapInfoView", {0.5f, 0.0f},
                                  {0, kHeaderBottom + 4 + kInfoCard.y * 0.5f}, kInfoCard),
                             "MapInfoView");
    Node* info = ui->MapInfoView->children().front().get();
    ui->MapDotsView =
        Member(Child(info, "MapDotsView", {0.5f, 0.5f},
                     {-kInfoCard.x * 0.5f + 16 + kInfoPic * 0.5f, 0}, {kInfoPic, kInfoPic}),
               "MapDotsView");
    ui->MapDotsView->AddSprite(Picture::MakeCircle(), {1, 1}, UiManager::kInterfaceColors[0], 0);
    const float infoTextX = -kInfoCard.x * 0.5f + 16 + kInfoPic + 20;
    const float infoTextW = kInfoCard.x * 0.5f - 16 - infoTextX;
    ui->MapNameTxt =
        Member(Text(info, "MapNameTxt", {0.5f, 0.5f}, {infoTextX + infoTextW * 0.5f, -11},
                    {infoTextW, 30}, "", 22, engine::FontStyle::Bold, engine::Role::Title),
               "MapNameTxt");
    ui->MapNameTxt->EditLabel()->align = engine::Align::Left;
    ui->MapDotsNumTxt =
        Member(Text(info, "MapDotsNumTxt", {0.5f, 0.5f}, {infoTextX + infoTextW * 0.5f, 15},
                    {infoTextW, 20}, "", 15, engine::FontStyle::Regular, engine::Role::Caption),
               "MapDotsNumTxt");
    ui->MapDotsNumTxt->EditLabel()->align = engine::Align::Left;
    ui->MapInfoView->AddAnimator().AddState("ListShow",
                                            Clip(0.2f, {Fade(0, 1, 0.2f, engine::Ease::OutCubic),
                                                        Rise(8, 0.2f, engine::Ease::OutCubic)}));

    const int levelRows = (UiManager::kLevelButtons + kLevelColumns - 1) / kLevelColumns;
    ui->LevelBtnsScrollView = ScrollView(ui->MapsBg, "LevelBtnsScrollView", kLevelsTop,
                                         2 * kListPad + kLevelPitch * static_cast<float>(levelRows),
                                         &ui->LevelBtnsContent);
    ui->pLevelBtn = MakeLevelBtn;

    ui->ContinueBtn =
        Pill(ui->MapsBg, "ContinueBtn", {0.5f, 1.0f}, {0, -kBottomBarY}, "Continue",
             engine::Role::Primary, "ClickContinueBtn", [ui] { ui->ClickContinueBtn(); });
    // Every screen shares the background, and a cross-fade would lay one screen's contents
    // over the other's: the background is there at once and the contents rise into it,
    // the title first.
    std::vector<engine::Track> enter;
    auto rise = [&enter](const std::string& target, float delay) {
        constexpr float kTime = 0.2f;
        enter.push_back({target,
                         engine::Property::Alpha,
                         {{0, {0, 0, 0}, engine::Ease::Linear},
                          {delay, {0, 0, 0}, engine::Ease::Linear},
                          {delay + kTime, {1, 0, 0}, engine::Ease::OutCubic}}});
        enter.push_back({target,
                         engine::Property::Offset,
                         {{0, {0, 14, 0}, engine::Ease::Linear},
                          {delay, {0, 14, 0}, engine::Ease::Linear},
                          {delay + kTime, {0, 0, 0}, engine::Ease::OutCubic}}});
    };
    rise("MapBgTitle", 0);
    rise("MapScoreTxt", 0.02f);
    rise("MapBtnsScrollView", 0.05f);
    rise("MapInfoViewShadow", 0.05f);
    rise("LevelBtnsScrollView", 0.07f);
    rise("ContinueBtn", 0.08f);
    ui->MapsBg->AddAnimator().AddState("MapsBgShow", Clip(0.28f, std::move(enter)));
    ui->MapsBg->SetActive(false);
}

}  // namespace game
