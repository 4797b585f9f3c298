#include "board/board_item.h"

#include <string>

#include "board/board_templates.h"
#include "board/finger_line.h"
#include "board/game_manager.h"
#include "content/cells.h"
#include "engine/engine.h"
#include "screens/style_tables.h"
#include "screens/ui_manager.h"

namespace game {

namespace {

void Show(engine::Node* part, bool on) {
    if (part) part->SetActive(on);
}

void Tint(engine::Node* part, engine::Color c) {
    if (part && part->sprite()) part->EditSprite()->color = c;
}

// A free dot is the theme's empty dot; a coloured or hinted one wears its own colour.
void PaintDot(engine::Node* dot, engine::Color c, bool empty) {
    if (!dot) return;
    if (empty) {
        dot->SetStyle({engine::Role::EmptyDot, engine::State::Normal, engine::Token::Fill});
        if (!dot->engine() || !dot->engine()->styleTable()) Tint(dot, c);
        return;
    }
    dot->ClearStyle();
    Tint(dot, c);
}

// Callers may pass any index: one outside the palette gives the first theme colour, and with an
// empty palette or no manager it does so without a log line.
engine::Color PaletteEntry(int32_t index) {
    const GameManager* gm = GameManager::instance;
    if (gm && index >= 0 && static_cast<size_t>(index) < gm->ColorList.size())
        return gm->ColorList[static_cast<size_t>(index)];
    // Only a level grid with a colour the board does not have gets here: draw it as a
    // free cell rather than read past the palette.
    if (gm && !gm->ColorList.empty())
        BoardLog(gm->engine(), "no palette colour for the colour type " + std::to_string(index));
    return content::theme::kBoardColors[0];
}

}  // namespace

// Takes the count, colour, links and path positions only; validity, the root flag and hint state
// are not among them.
BoardItemData::BoardItemData(const BoardItem& item)
    : Num(item.mNum),
      ColotType(item.mColorType),
      ConnectFirst(item.ConnectFirst),
      ConnectSecond(item.ConnectSecond),
      Seniority(item.Seniority),
      Pos(item.Pos),
      NextPos(item.NextPos),
      PrePos(item.PrePos),
      MasterPos(item.MasterPos) {}

BoardItem::BoardItem() {
    // Stands for "no cell": a MasterPos equal to it means the cell belongs to no path.
    NoneVec2 = engine::Vec2{-1, -1};
}

void BoardItem::Start() {
    // One finger draws one path: a second finger would fight over the head.
    if (engine::Engine* e = engine()) e->multiTouchEnabled = false;
    mAnimator = node ? node->EditAnimator() : nullptr;
}

// ---- touches --------------------------------------------------------------------------

void BoardItem::OnPointerDown(const engine::TouchEvent& e) {
    GameManager* gm = GameManager::instance;
    const engine::Engine* eng = engine();
    if (!gm || !gm->IsGameEnable || !eng) return;
    if (UiManager::instance) UiManager::instance->SetSettingView(false);
    LastTouchPos = eng->ScreenToWorld(e.screen);
    // Decided once per press: a gesture that begins on a cell without a master is ignored by
    // OnDrag until the next press.
    IsUselessMove = MasterPos == NoneVec2;
    if (!IsUselessMove) gm->SetNowPosData(MasterPos, Pos, mColorType);
    if (mNum == 1) gm->FoldBack(Pos);
    // The press answers in this frame: the pressed root or head lifts and rings.
    if (!IsUselessMove) gm->MarkPress(true);
}

void BoardItem::OnDrag(const engine::TouchEvent& e) {
    GameManager* gm = GameManager::instance;
    const engine::Engine* eng = engine();
    if (!gm || !gm->IsGameEnable || IsUselessMove || !eng) return;
    TouchPos = eng->ScreenToWorld(e.screen);
    gm->FingerMove(TouchPos, TouchPos);
    LastTouchPos = TouchPos;
    // The flag is read again because play may have been switched off during FingerMove.
    if (gm->IsGameEnable) gm->MarkPress(false);  // the ring goes with the head
}

void BoardItem::OnPointerUp(const engine::TouchEvent&) {
    GameManager* gm = GameManager::instance;
    if (!gm) return;
    if (gm->mFingerLine) gm->mFingerLine->Hide();
    gm->ReleasePress();
    gm->SaveOldData();
    gm->CheckTutorialAtRelease();
}

// ---- setters --------------------------------------------------------------------------

void BoardItem::SetNum(int32_t n, bool WithAnim) {
    const int32_t oldNum = mNum;
    mNum = n;
    const GameManager* gm = GameManager::instance;
    if (n > 1 && BoardNum && BoardNum->sprite() && gm) {
        // A count past the number pictures shows no number rather than a stale one.
        engine::PictureRef picture;
        if (static_cast<size_t>(n - 1) < gm->NumSpriteList.size())
            picture = gm->NumSpriteList[static_cast<size_t>(n - 1)];
        else
            BoardLog(engine(), "no number picture for the count " + std::to_string(n));
        BoardNum->EditSprite()->picture = picture;
        // The number's shadow shows the same picture.
        for (auto& child : BoardNum->children())
            if (child->sprite()) child->EditSprite()->picture = picture;
    }
    Show(BoardNum, mNum > 1);
    if (n < 2) SetNumLayer(false);
    const float s = DotScale();
    if (BoardColor) BoardColor->SetScale(engine::Vec3{s, s, 1});
    Show(BoardRoot, n == 1 && IsRoot && mColorType != content::kOutsideColor);
    if (n == 0) {
        SetColorType(0);
        SetConnectType(0, 0);
    }
    if (oldNum == 0 && WithAnim && mNum > 0) PlayShineAnim();
    RefreshColorAid();
    RefreshFreeEdge();
}

void BoardItem::RefreshFreeEdge() {
    const bool free = mNum == 0 && mColorType == 0;
    if (BoardFreeEdge && BoardFreeEdge->active() != free) BoardFreeEdge->SetActive(free);
}

void BoardItem::SetNumLayer(bool IsHigh) {
    if (!BoardNum || !BoardNum->sprite()) return;
    const int order = IsHigh ? kNumLayerHigh : kNumLayerLow;
    BoardNum->EditSprite()->order = order;
    for (auto& child : BoardNum->children())
        if (child->sprite()) child->EditSprite()->order = order - 1;
}

void BoardItem::SetColorType(int32_t n) {
    mColorType = n;
    RefreshFreeEdge();
    if (n == content::kOutsideColor) {
        Show(BoardColor, false);
        Show(BoardRoot, false);
        Show(BoardShadow, false);
        return;
    }
    if (n == 0) {
        // A freed cell looks exactly as one never covered: no trace of the path it held.
        PaintDot(BoardColor, DefaultColor, HintColorType == 0);
        Tint(BoardShadow, look::kFreeShadowColor);
        RefreshColorAid();
        return;
    }
    const engine::Color c = PaletteEntry(n);
    PaintDot(BoardColor, c, false);
    Tint(ConnectUp, c);
    Tint(ConnectDown, c);
    Tint(ConnectLeft, c);
    Tint(ConnectRight, c);
    // The shadow is the dot's own colour, faint.
    Tint(
        BoardShadow,
        engine::Color{c.r, c.g, c.b,
                      BoardShadow && BoardShadow->sprite() ? BoardShadow->sprite()->color.a : c.a});
    RefreshColorAid();
}

// -1 leaves a side as it is and 0 clears it, so (-1, 4) keeps the first link and points the second
// to the right.
void BoardItem::SetConnectType(int32_t _first, int32_t _second) {
    if (_first != -1) ConnectFirst = _first;
    if (_second != -1) ConnectSecond = _second;
    RefreshLinkBars();
}

// Link codes are 1 up, 2 down, 3 left and 4 right, the same numbering that SetHintStep uses.
void BoardItem::RefreshLinkBars() {
    Show(ConnectUp, ConnectFirst == 1 || ConnectSecond == 1);
    Show(ConnectDown, ConnectFirst == 2 || ConnectSecond == 2);
    Show(ConnectLeft, ConnectFirst == 3 || ConnectSecond == 3);
    Show(ConnectRight, ConnectFirst == 4 || ConnectSecond == 4);
    RefreshHintArrow();
}

void BoardItem::SetIsValid(bool _isValid, bool _validUp, bool _validDown, bool _validLeft,
                           bool _validRight) {
    if (!_isValid) BoardLog(engine(), "SetIsValidFalse");
    IsValid = _isValid;
    ValidUp = _validUp;
    ValidDown = _validDown;
    ValidLeft = _validLeft;
    ValidRight = _validRight;
    RefreshLinkBars();
    // Only the up and right sides have an error mark here; the left and down flags are just
    // stored.
    Show(ErrorUp, !_validUp);
    Show(ErrorRight, !_validRight);
}

// Pos must be set before this call, since a root becomes its own master. The root mark is hidden
// even for a root, and it takes a later SetNum(1) to show it.
void BoardItem::SetIsRoot(bool _isRoot) {
    Show(BoardHint, false);
    DefaultColor = PaletteEntry(0);
    IsRoot = _isRoot;
    Show(BoardRoot, false);
    MasterPos = IsRoot ? Pos : NoneVec2;
    Seniority = IsRoot ? 0 : -1;
    HintColorType = 0;
    RefreshColorAid();
}

void BoardItem::PlayShineAnim() {
    if (mColorType == content::kOutsideColor || !mAnimator) return;
    mAnimator->Play("BoardItemShine");
}

void BoardItem::PlayFinishAnim() {
    if (mColorType == content::kOutsideColor || !mAnimator) return;
    SetPressed(false, false);
    if (BoardGlow && BoardGlow->sprite()) {
        const engine::Color c = PaletteEntry(mColorType);
        BoardGlow->EditSprite()->color = engine::Color{c.r, c.g, c.b, look::kGlowAlpha};
        BoardGlow->SetActive(true);
    }
    // Each cell has its own place in the wave, so its state carries its own delay.
    mAnimator->AddState("BoardItemFinish", FinishClipFor(FinishDelay));
    mAnimator->Play("BoardItemFinish");
}

void BoardItem::SetPressed(bool _isPressed, bool pop) {
    if (!BoardPress || mColorType == content::kOutsideColor) return;
    if (_isPressed && BoardPress->sprite()) {
        const engine::Color c = PaletteEntry(mColorType);
        BoardPress->EditSprite()->color = engine::Color{c.r, c.g, c.b, look::kPressRingAlpha};
    }
    BoardPress->SetActive(_isPressed);
    if (_isPressed && pop && mAnimator) mAnimator->Play("BoardItemPress");
}

// ---- hints ----------------------------------------------------------------------------

void BoardItem::ShowHint(int32_t _colorType) {
    if (_colorType == -1) _colorType = mColorType;
    HintColorType = _colorType;
    PaintHint();
    Show(BoardHint, true);
    RefreshColorAid();
}

void BoardItem::RepaintHint() {
    if (HintColorType != 0 && BoardHint && BoardHint->active()) PaintHint();
}

void BoardItem::PaintHint() {
    const engine::Color c = PaletteEntry(HintColorType);
    // On the dark surface a faint tint reads as a hole: the hinted dot is stronger there and
    // its marks lighter than the root instead of deeper.
    const bool dark = theme::IsDark(engine());
    Tint(BoardHint, engine::Color{c.r, c.g, c.b, static_cast<uint8_t>(0.12f * 255 + 0.5f)});
    DefaultColor =
        engine::Color{c.r, c.g, c.b, static_cast<uint8_t>((dark ? 0.5f : 0.24f) * 255 + 0.5f)};
    if (mNum == 0) PaintDot(BoardColor, DefaultColor, false);
    Tint(BoardHintArrow, HintMarkColor(c, dark));
    Tint(BoardHintRing, HintMarkColor(c, dark));
    MarkChanged();
}

engine::Color BoardItem::HintMarkColor(engine::Color c, bool dark) {
    auto shade = [dark](uint8_t v) {
        const float f = static_cast<float>(v);
        return static_cast<uint8_t>((dark ? f + (255.0f - f) * kHintMarkLift : f * kHintMarkShade) +
                                    0.5f);
    };
    return engine::Color{shade(c.r), shade(c.g), shade(c.b), 255};
}

void BoardItem::SetHintStep(int32_t code) {
    if (!BoardHintArrow) return;
    // The mark is a chevron pointing left (-x) at rotation 0.
    struct Step {
        float dx, dy, degrees;
    };
    static constexpr Step kSteps[5] = {
        {0, 0, 0}, {0, 1, -90}, {0, -1, 90}, {-1, 0, 0}, {1, 0, 180}};
    HintStep = code >= 1 && code <= 4 ? code : 0;
    if (HintStep != 0) {
        const Step& s = kSteps[HintStep];
        BoardHintArrow->SetPosition(engine::Vec3{s.dx * 0.5f, s.dy * 0.5f, 0});
        BoardHintArrow->SetRotation(s.degrees);
    }
    RefreshHintArrow();
}

void BoardItem::RefreshHintArrow() {
    // A step already laid needs no pointing, and the chevron would only peek out round
    // the link bar as clutter.
    const bool laid = HintStep != 0 && (ConnectFirst == HintStep || ConnectSecond == HintStep);
    Show(BoardHintArrow, HintStep != 0 && !laid);
}

void BoardItem::HideHint() {
    Show(BoardHint, false);
    DefaultColor = PaletteEntry(0);
    HintColorType = 0;
    if (mNum == 0) PaintDot(BoardColor, PaletteEntry(0), true);
    RefreshColorAid();
}

}  // namespace game
