#include "board/board_cursor.h"

#include <cmath>

#include "board/board_dump.h"
#include "board/board_item.h"
#include "board/game_manager.h"
#include "content/cells.h"
#include "engine/engine.h"
#include "engine/key_press.h"
#include "screens/style_tables.h"

namespace game {

namespace {

// Above the cells and the tutorial's mask (20), under the tutorial's finger (40).
constexpr int kCursorOrder = 30;
// The ring sits just outside the cell's dot (a pressed dot lifts to 0.84 of a cell), with
// a thin halo of the background colour either side to keep it apart from link bars.
constexpr float kSide = 1.04f;
constexpr float kRadius = 0.3f;
constexpr float kRing = 0.065f;
constexpr float kHeldRing = 0.095f;  // a held path's cursor is bolder
constexpr float kHalo = 0.025f;      // the halo, each side of the ring

enum Phase { kDown, kMove, kUp };

int64_t BoardKey(const GameManager& gm) {
    return ((static_cast<int64_t>(gm.MapNum) * 1000 + gm.LevelNum) * 64 + gm.BoardWidth) * 64 +
           gm.BoardHeight + (gm.TutorialNum >= 0 ? (int64_t{1} << 40) : 0);
}

engine::Vec2 V(int x, int y) {
    return {static_cast<float>(x), static_cast<float>(y)};
}

// A cell of the board's shape: the gaps of a diamond are hidden outside cells.
const BoardItem* Playable(const GameManager& gm, engine::Vec2 p) {
    const BoardItem* c = gm.GetBoardItem(p);
    return c && c->mColorType != content::kOutsideColor ? c : nullptr;
}

}  // namespace

BoardCursor* BoardCursor::Of(engine::Engine& engine, bool make) {
    GameManager* gm = GameManager::instance;
    if (!gm || gm->engine() != &engine || gm->BoardItemList.empty()) return nullptr;
    if (engine::Node* n = engine.worldRoot().Find("BoardCursor"))
        if (auto* c = n->GetBehaviour<BoardCursor>(); c && !n->destroyed()) return c;
    if (!make) return nullptr;
    engine::Node* n = engine.CreateWorld("BoardCursor", {0, 0, 0});
    auto* c = n->AddBehaviour<BoardCursor>();
    c->halo_ = n->NewChild("BoardCursorHalo");
    c->ring_ = n->NewChild("BoardCursorRing");
    c->halo_->AddSprite(nullptr, {kSide + 2 * kHalo, kSide + 2 * kHalo}, {}, kCursorOrder);
    c->ring_->AddSprite(nullptr, {kSide, kSide}, {}, kCursorOrder + 1);
    n->SetActive(false);
    engine.AwakePending();
    return c;
}

bool BoardCursor::holding() const {
    const engine::Engine* e = engine();
    return held_ && e && e->keyFingerDown();
}

bool BoardCursor::BoardReachable(const engine::Engine& engine) {
    const GameManager* gm = GameManager::instance;
    if (!gm || gm->engine() != &engine || gm->BoardItemList.empty()) return false;
    // One cell is enough: a cover over the board takes every cell's press alike; the
    // tutorial's mask is in the board's own plane and keeps the board reachable.
    for (int x = 0; x < gm->BoardWidth; ++x)
        for (int y = 0; y < gm->BoardHeight; ++y) {
            if (!Playable(*gm, V(x, y))) continue;
            engine::Vec2 px;
            if (!CellScreenCentre(x, y, px)) return false;
            const engine::Node* hit = engine.TouchTargetAt(px);
            return hit && hit->space() == engine::Space::World;
        }
    return false;
}

engine::Vec2 BoardCursor::NextCell(const GameManager& gm, engine::Vec2 from, int dx, int dy) {
    if (dx == 0 && dy == 0) return from;
    for (engine::Vec2 p{from.x + static_cast<float>(dx), from.y + static_cast<float>(dy)};
         gm.IsOnBoard(p); p = {p.x + static_cast<float>(dx), p.y + static_cast<float>(dy)})
        if (Playable(gm, p)) return p;
    return from;
}

engine::Vec2 BoardCursor::StartCell(const GameManager& gm) {
    if (const BoardItem* head = Playable(gm, gm.NowPos); head && head->MasterPos != gm.NoneVec2)
        return gm.NowPos;
    engine::Vec2 first{-1, -1};
    for (int y = gm.BoardHeight - 1; y >= 0; --y)
        for (int x = 0; x < gm.BoardWidth; ++x) {
            const BoardItem* c = Playable(gm, V(x, y));
            if (!c) continue;
            if (first.x < 0) first = V(x, y);
            if (c->IsRoot) return V(x, y);
        }
    return first;
}

void BoardCursor::Show() {
    GameManager* gm = GameManager::instance;
    engine::Engine* e = engine();
    if (!gm || !e || !node) return;
    if (board_ != BoardKey(*gm) || !Playable(*gm, cell_)) {
        board_ = BoardKey(*gm);
        cell_ = StartCell(*gm);
    }
    if (!shown_) presses_ = e->fingerPresses();
    shown_ = true;
    Place();
}

void BoardCursor::Hide() {
    LetGo();
    shown_ = false;
    if (node && node->active()) {
        node->SetActive(false);
        MarkChanged();
    }
}

void BoardCursor::Place() {
    GameManager* gm = GameManager::instance;
    if (!gm || !node || !halo_ || !ring_) return;
    const bool bold = holding();
    dark_ = theme::IsDark(engine());
    const float ring = bold ? kHeldRing : kRing;
    ring_->EditSprite()->picture = engine::Picture::MakeOutline(ring / kSide, kRadius);
    // The ring in the theme's text colour over a halo of its surface, from the table.
    ring_->SetStyle({engine::Role::Title, engine::State::Normal, engine::Token::Text});
    halo_->EditSprite()->picture =
        engine::Picture::MakeOutline((ring + 2 * kHalo) / (kSide + 2 * kHalo), kRadius);
    halo_->SetStyle({engine::Role::Surface, engine::State::Normal, engine::Token::Fill});
    node->SetPosition(gm->GetAbsPos(cell_));
    node->SetActive(true);
    MarkChanged();
}

void BoardCursor::Dispatch(int phase, engine::Vec2 cell) {
    engine::Engine* e = engine();
    engine::Vec2 px;
    if (!e || !CellScreenCentre(static_cast<int>(cell.x), static_cast<int>(cell.y), px)) return;
    engine::InputEvent ev;
    ev.phase = phase == kDown   ? engine::TouchPhase::Down
               : phase == kMove ? engine::TouchPhase::Move
                                : engine::TouchPhase::Up;
    ev.screen = px;
    ev.fingerId = engine::kKeyFinger;
    e->DispatchInput(ev);
}

void BoardCursor::Step(int dx, int dy) {
    GameManager* gm = GameManager::instance;
    if (!gm) return;
    Show();
    if (!holding()) {
        held_ = false;
        cell_ = NextCell(*gm, cell_, dx, dy);
        Place();
        return;
    }
    // The finger goes onto the neighbour, exactly as a drag would reach it; a step the
    // board refuses brings it back over the head, so no pulled line is left pointing.
    const engine::Vec2 head = gm->NowPos;
    const engine::Vec2 to{head.x + static_cast<float>(dx), head.y + static_cast<float>(dy)};
    if (gm->IsOnBoard(to)) {
        Dispatch(kMove, to);
        if (gm->NowPos == head && gm->IsGameEnable) Dispatch(kMove, head);
    }
    if (gm->GetBoardItem(gm->NowPos)) cell_ = gm->NowPos;
    // The solving move ends the level: the finger lifts as a player's would.
    if (!gm->IsGameEnable) LetGo();
    Place();
}

void BoardCursor::Press() {
    GameManager* gm = GameManager::instance;
    if (!gm) return;
    if (!shown_) {
        Show();
        return;
    }
    if (holding()) {
        LetGo();
        Place();
        return;
    }
    held_ = false;
    const BoardItem* c = gm->GetBoardItem(cell_);
    if (!c) return;
    engine::Engine* e = engine();
    engine::Vec2 px;
    CellScreenCentre(static_cast<int>(cell_.x), static_cast<int>(cell_.y), px);
    // What a finger pressed on the cell would get: only a cell the press reaches, with a
    // path to hold, is held; any other press is a tap.
    const engine::Node* hit = e ? e->TouchTargetAt(px) : nullptr;
    const bool holdable = hit == c->node && c->MasterPos != gm->NoneVec2 && gm->IsGameEnable;
    Dispatch(kDown, cell_);
    if (holdable && e->keyFingerDown()) {
        held_ = true;
        if (gm->GetBoardItem(gm->NowPos)) cell_ = gm->NowPos;
    } else {
        Dispatch(kUp, cell_);
    }
    Place();
}

void BoardCursor::LetGo() {
    const bool down = holding();
    held_ = false;
    if (down) Dispatch(kUp, cell_);
}

void BoardCursor::Update(float) {
    engine::Engine* e = engine();
    GameManager* gm = GameManager::instance;
    if (!shown_ || !e) return;
    if (held_ && !e->keyFingerDown()) {
        held_ = false;
        Place();
    }
    // A real touch puts the keys away; so does a new board or anything covering it.
    if (e->fingerPresses() != presses_ || !gm || board_ != BoardKey(*gm) || !BoardReachable(*e)) {
        Hide();
        return;
    }
    if (dark_ != theme::IsDark(e)) Place();
}

}  // namespace game
