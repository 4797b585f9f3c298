#include "screens/key_input.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "board/board_cursor.h"
#include "board/board_dump.h"
#include "board/board_item.h"
#include "board/game_manager.h"
#include "engine/engine.h"
#include "engine/json.h"
#include "screens/rate_dialog.h"
#include "screens/style_tables.h"
#include "screens/ui_manager.h"

namespace game {

namespace {

using engine::KeyCode;
using engine::Node;
using engine::ScreenRect;
using engine::Vec2;

// The ring round a focused control, in design units: a gap, the ring, and a halo of the
// panel colour either side of it, so that it reads on a card, the background, a dimmed
// cover or a poster alike.
constexpr float kGap = 3;
constexpr float kRing = 3;
constexpr float kHalo = 1.5f;
constexpr float kDefaultCorner = 10;
// Above everything else on the canvas.
constexpr int kRingOrder = 1000;

// One stop of the focus order: a control, or the board (node null).
struct Stop {
    Node* node = nullptr;
    ScreenRect rect;
};

Vec2 Centre(const ScreenRect& r) {
    return {r.x + r.w * 0.5f, r.y + r.h * 0.5f};
}

Node* ListOf(Node* n) {
    for (Node* p = n->parent(); p; p = p->parent())
        if (p->scroll()) return p;
    return nullptr;
}

bool IsInside(const Node* n, const Node* ancestor) {
    for (const Node* p = n; p; p = p->parent())
        if (p == ancestor) return true;
    return false;
}

// A control a finger could press now: shown, enabled, and what a press on its centre
// reaches (so nothing beneath a cover or a panel); a list's entry counts while the list
// itself is reachable, as it scrolls into view when focused.
bool Reachable(const engine::Engine& e, Node* n) {
    if (!n || n->space() != engine::Space::Canvas || !n->ActiveInHierarchy()) return false;
    const bool control = (n->button() && n->button()->interactable && n->button()->onClick) ||
                         (n->takesTouches() && !n->button() && !n->scroll());
    if (!control) return false;
    if (Node* list = ListOf(n)) {
        const Node* hit = e.TouchTargetAt(e.NodeScreenCentre(*list));
        return hit && IsInside(hit, list);
    }
    return e.TouchTargetAt(e.NodeScreenCentre(*n)) == n;
}

// Reading order: rows from the top, each from the left; a row is what overlaps the
// first item's middle half.
void SortReading(std::vector<Stop>& stops) {
    std::stable_sort(stops.begin(), stops.end(), [](const Stop& a, const Stop& b) {
        return Centre(a.rect).y < Centre(b.rect).y;
    });
    for (size_t i = 0; i < stops.size();) {
        const Vec2 c = Centre(stops[i].rect);
        const float reach = std::max(1.0f, stops[i].rect.h * 0.5f);
        size_t j = i + 1;
        while (j < stops.size() && Centre(stops[j].rect).y - c.y < reach) ++j;
        std::stable_sort(
            stops.begin() + static_cast<long>(i), stops.begin() + static_cast<long>(j),
            [](const Stop& a, const Stop& b) { return Centre(a.rect).x < Centre(b.rect).x; });
        i = j;
    }
}

ScreenRect BoardRect(const GameManager& gm) {
    Vec2 a, b;
    CellScreenCentre(0, 0, a);
    CellScreenCentre(gm.BoardWidth - 1, gm.BoardHeight - 1, b);
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x) + 1,
            std::abs(b.y - a.y) + 1};
}

// The shown, enabled controls of the top screen (and the board, while it can be played)
// in reading order; a scrolling list's entries keep together at the list's place.
std::vector<Stop> FocusOrder(engine::Engine& e) {
    std::vector<Stop> top;
    std::vector<std::pair<Node*, std::vector<Stop>>> lists;
    e.ForEachNode([&](Node& n) {
        if (!Reachable(e, &n)) return;
        Stop s{&n, e.NodeScreenRect(n)};
        if (Node* list = ListOf(&n)) {
            auto it = std::find_if(lists.begin(), lists.end(),
                                   [&](const auto& l) { return l.first == list; });
            if (it == lists.end()) {
                lists.push_back({list, {}});
                top.push_back({list, e.NodeScreenRect(*list)});
                it = lists.end() - 1;
            }
            it->second.push_back(s);
            return;
        }
        top.push_back(s);
    });
    if (BoardCursor::BoardReachable(e)) top.push_back({nullptr, BoardRect(*GameManager::instance)});
    SortReading(top);
    std::vector<Stop> out;
    for (const Stop& s : top) {
        auto it = std::find_if(lists.begin(), lists.end(),
                               [&](const auto& l) { return s.node && l.first == s.node; });
        if (it == lists.end()) {
            out.push_back(s);
            continue;
        }
        SortReading(it->second);
        out.insert(out.end(), it->second.begin(), it->second.end());
    }
    return out;
}

std::string ControlName(const Node& n) {
    if (!n.member.empty()) return n.MemberPath();
    if (n.button() && !n.button()->handlerName.empty()) return n.button()->handlerName;
    return n.name;
}

// The drawn face of a control: its rect in pixels and its corner radius in pixels.
void FaceOf(const engine::Engine& e, const Node& n, ScreenRect& rect, float& corner) {
    rect = e.NodeScreenRect(n);
    const float scale = e.CanvasScale();
    corner = kDefaultCorner * scale;
    const Node* face = n.sprite() ? &n : nullptr;
    if (!face)
        for (const auto& c : n.children())
            if (c->sprite() && c->sprite()->picture && c->active()) {
                face = c.get();
                break;
            }
    if (!face || !face->sprite()->picture) return;
    const ScreenRect fr = e.NodeScreenRect(*face);
    const Vec2 c = Centre(fr);
    const float w = fr.w * face->sprite()->size.x, h = fr.h * face->sprite()->size.y;
    // A face much larger than the control (a poster behind a close button) or much
    // smaller (one star of the row) is not the control's face.
    if (w > rect.w * 1.5f || h > rect.h * 1.5f || w < rect.w * 0.6f || h < rect.h * 0.6f) return;
    rect = {c.x - w * 0.5f, c.y - h * 0.5f, w, h};
    const engine::Picture& pic = *face->sprite()->picture;
    if (pic.kind == engine::Picture::Kind::Circle || pic.kind == engine::Picture::Kind::Ring)
        corner = std::min(w, h) * 0.5f;
    else if (pic.kind == engine::Picture::Kind::RoundRect)
        corner = pic.radius * std::min(w, h);
}

// The keys' focus on the top screen: the ring's control, the board's cursor, or none;
// and the chord's first arrow while Shift is held.
class KeyFocus : public engine::Behaviour {
  public:
    const char* TypeName() const override { return "KeyFocus"; }

    static KeyFocus* Of(engine::Engine& e) {
        if (Node* n = e.canvasRoot().Find("KeyFocusRing"))
            if (auto* f = n->GetBehaviour<KeyFocus>(); f && !n->destroyed()) return f;
        Node* n = e.canvasRoot().NewChild("KeyFocusRing");
        n->EditRect().anchor = {0, 0};
        auto* f = n->AddBehaviour<KeyFocus>();
        f->halo_ = n->NewChild("KeyFocusHalo");
        f->ring_ = n->NewChild("KeyFocusLine");
        for (Node* part : {f->halo_, f->ring_}) part->AddSprite(nullptr, {1, 1}, {}, kRingOrder);
        n->SetActive(false);
        e.AwakePending();
        return f;
    }

    Node* target() const {
        auto t = target_.lock();
        return t ? t.get() : nullptr;
    }

    void Focus(Node* n) {
        engine::Engine* e = engine();
        if (!e || !node) return;
        target_ = n ? n->Weak() : std::weak_ptr<Node>{};
        if (!n) {
            if (node->active()) node->SetActive(false);
            return;
        }
        if (BoardCursor* c = BoardCursor::Of(*e, false)) c->Hide();
        if (Node* list = ListOf(n)) {
            list->EditScroll()->ScrollIntoView(n);
            list->EditScroll()->velocity = 0;
        }
        presses_ = e->fingerPresses();
        // Drawn last: whatever came onto the canvas since goes beneath the ring.
        auto& kids = e->canvasRoot().mutableChildren();
        auto it = std::find_if(kids.begin(), kids.end(), [&](auto& k) { return k.get() == node; });
        if (it != kids.end()) std::rotate(it, it + 1, kids.end());
        node->SetActive(true);
        Follow();
    }

    void Update(float) override {
        engine::Engine* e = engine();
        Node* t = target();
        if (!node || !node->active() || !e) return;
        if (!t || e->fingerPresses() != presses_ || !Reachable(*e, t)) {
            Focus(nullptr);
            return;
        }
        Follow();
    }

    // The chord's first arrow (dx, dy), waiting for a second one at a right angle.
    int armX = 0, armY = 0;

  private:
    void Follow() {
        engine::Engine* e = engine();
        Node* t = target();
        if (!e || !t) return;
        ScreenRect face;
        float corner = 0;
        FaceOf(*e, *t, face, corner);
        const float s = e->CanvasScale();
        const ScreenRect col = e->Column();
        const Vec2 c = Centre(face);
        const Vec2 at{(c.x - col.x) / s, (c.y - col.y) / s};
        const Vec2 size{face.w / s, face.h / s};
        const float r = corner / s;
        const bool dark = theme::IsDark(e);
        if (at == at_ && size == size_ && r == corner_ && dark == dark_) return;
        at_ = at;
        size_ = size;
        corner_ = r;
        dark_ = dark;
        node->EditRect().offset = at;
        node->EditRect().size = size;
        auto shape = [&](Node* part, float inset, float width, engine::Style style) {
            const Vec2 outer{size.x + 2 * inset, size.y + 2 * inset};
            const float shorter = std::max(1.0f, std::min(outer.x, outer.y));
            part->EditRect().size = outer;
            part->EditSprite()->picture = engine::Picture::MakeOutline(
                std::min(0.5f, width / shorter), std::min(0.5f, (r + inset) / shorter));
            part->SetStyle(style);
        };
        // The ring in the theme's text colour over a halo of the card's fill.
        shape(halo_, kGap + kRing + kHalo, kRing + 2 * kHalo,
              {engine::Role::Card, engine::State::Normal, engine::Token::Fill});
        shape(ring_, kGap + kRing, kRing,
              {engine::Role::Title, engine::State::Normal, engine::Token::Text});
        MarkChanged();
    }

    std::weak_ptr<Node> target_;
    uint64_t presses_ = 0;
    Node* halo_ = nullptr;
    Node* ring_ = nullptr;
    Vec2 at_{-1, -1}, size_{0, 0};
    float corner_ = -1;
    bool dark_ = false;
};

// A press and release of the keys' finger on a control's centre: the click path a touch
// takes.
void Tap(engine::Engine& e, Vec2 px) {
    for (engine::TouchPhase phase : {engine::TouchPhase::Down, engine::TouchPhase::Up}) {
        engine::InputEvent ev;
        ev.phase = phase;
        ev.screen = px;
        ev.fingerId = engine::kKeyFinger;
        e.DispatchInput(ev);
    }
}

// A key is a press on the button: only a button that a finger on its centre would reach
// takes it, so nothing beneath a cover (an advert, a prompt, a loading cover) is pressed.
void PressFirstShownButton(engine::Engine& e, const std::vector<std::string>& names) {
    for (const std::string& name : names) {
        Node* n = e.FindShownMember(name);
        if (n && n->button() && n->button()->interactable && n->button()->onClick &&
            e.TouchTargetAt(e.NodeScreenCentre(*n)) == n) {
            n->button()->onClick();
            e.MarkChanged();
            return;
        }
    }
}

void Back(engine::Engine& e) {
    // A panel opened over the screen is what the player is looking at: back shuts it and
    // leaves the screen underneath where it is.
    if (auto* ui = UiManager::instance;
        ui && ui->IsSettingViewShow && ui->SettingView && ui->SettingView->ActiveInHierarchy()) {
        ui->SetSettingView(false);
        e.MarkChanged();
        return;
    }
    if (auto* ui = UiManager::instance;
        ui && ui->FSettingView && ui->FSettingView->ActiveInHierarchy()) {
        ui->FSettingView->SetActive(false);
        e.MarkChanged();
        return;
    }
    PressFirstShownButton(
        e, {"DailyBackBtn", "BackBtn", "ClickBackBtn", "LevelsBackBtn", "ClickLevelsBackBtn"});
}

void MoveFocus(engine::Engine& e, KeyFocus& focus, bool forward) {
    const std::vector<Stop> order = FocusOrder(e);
    if (order.empty()) return;
    BoardCursor* cursor = BoardCursor::Of(e, false);
    const bool onBoard = cursor && cursor->shown();
    Node* at = focus.target();
    long i = -1;
    for (size_t k = 0; k < order.size(); ++k)
        if ((onBoard && !order[k].node) || (!onBoard && at && order[k].node == at))
            i = static_cast<long>(k);
    const long n = static_cast<long>(order.size());
    const long next = i < 0 ? (forward ? 0 : n - 1) : ((i + (forward ? 1 : -1)) % n + n) % n;
    const Stop& s = order[static_cast<size_t>(next)];
    if (s.node) {
        focus.Focus(s.node);
        return;
    }
    focus.Focus(nullptr);
    if (BoardCursor* c = BoardCursor::Of(e, true)) c->Show();
}

// The rating prompt's stars take the arrows while its row has the focus.
RateDialog* StarsOf(Node* n) {
    if (!n) return nullptr;
    auto* row = n->GetBehaviour<StarImg>();
    return row ? row->mRateDialog : nullptr;
}

void SetStars(RateDialog& d, int n) {
    d.EnsureSetUp();
    const float pos[5] = {d.posX1, d.posX2, d.posX3, d.posX4, d.posX5};
    // A pointer on the n-th star's centre chooses n stars, by the row's own rule.
    d.SetFingerPos(n <= 0 ? pos[0] - RateDialog::kStarLead - 1 : pos[std::min(n, 5) - 1]);
}

void PressFocused(engine::Engine& e, Node* t) {
    if (RateDialog* d = StarsOf(t)) {
        // A release on the row chooses what the stars show; a tap on the chosen star is
        // that press and release.
        if (d->StarNum <= 0 || d->StarList.size() < 5) return;
        Node* star = d->StarList[static_cast<size_t>(d->StarNum - 1)];
        if (star) Tap(e, e.NodeScreenCentre(*star));
        return;
    }
    Tap(e, e.NodeScreenCentre(*t));
}

}  // namespace

void HandleKey(engine::Engine& engine, const engine::KeyPress& key) {
    engine.MarkChanged();
    KeyFocus& focus = *KeyFocus::Of(engine);
    BoardCursor* cursor = BoardCursor::Of(engine, false);
    const bool arrow = key.code == KeyCode::Up || key.code == KeyCode::Down ||
                       key.code == KeyCode::Left || key.code == KeyCode::Right;
    if (!(arrow && key.shift)) focus.armX = focus.armY = 0;

    switch (key.code) {
        case KeyCode::Escape:
            if (cursor && cursor->holding()) {
                cursor->LetGo();
                cursor->Show();
                return;
            }
            Back(engine);
            return;
        case KeyCode::Undo:
            if (cursor && cursor->holding()) cursor->LetGo();
            PressFirstShownButton(engine, {"UndoBtn", "ClickUndoBtn"});
            return;
        case KeyCode::Tab:
            if (cursor) cursor->LetGo();
            MoveFocus(engine, focus, !key.shift);
            return;
        case KeyCode::Enter:
        case KeyCode::Space:
            if (Node* t = focus.target(); t && Reachable(engine, t)) {
                PressFocused(engine, t);
                return;
            }
            if (BoardCursor::BoardReachable(engine)) {
                if (BoardCursor* c = BoardCursor::Of(engine, true)) c->Press();
                return;
            }
            MoveFocus(engine, focus, true);
            return;
        default:
            break;
    }

    // The arrows.
    const int dx = key.code == KeyCode::Left ? -1 : key.code == KeyCode::Right ? 1 : 0;
    const int dy = key.code == KeyCode::Down ? -1 : key.code == KeyCode::Up ? 1 : 0;
    Node* t = focus.target();
    if (RateDialog* d = t && Reachable(engine, t) ? StarsOf(t) : nullptr; d && dx != 0) {
        SetStars(*d, d->StarNum + dx);
        return;
    }
    if (BoardCursor::BoardReachable(engine)) {
        focus.Focus(nullptr);
        BoardCursor* c = BoardCursor::Of(engine, true);
        if (!c) return;
        if (key.shift) {
            // The chord: a second arrow at a right angle to the first makes the diagonal.
            if ((focus.armX != 0 && dy != 0) || (focus.armY != 0 && dx != 0)) {
                const int sx = focus.armX != 0 ? focus.armX : dx;
                const int sy = focus.armY != 0 ? focus.armY : dy;
                focus.armX = focus.armY = 0;
                c->Step(sx, sy);
            } else {
                focus.armX = dx;
                focus.armY = dy;
                c->Show();
            }
            return;
        }
        if (!c->shown()) {
            c->Show();  // the first key shows where the cursor is
            return;
        }
        c->Step(dx, dy);
        return;
    }
    MoveFocus(engine, focus, dx > 0 || dy < 0);
}

namespace {

// Icon buttons carry no text; these are what a screen reader calls them.
const std::pair<const char*, const char*> kIconNames[] = {
    {"BackBtn", "Back"},
    {"SettingBtn", "Settings"},
    {"UndoBtn", "Undo"},
    {"RestartBtn", "Restart"},
    {"HintBtn", "Hint"},
    {"FSettingBtn", "Settings"},
    {"FSoundBtn", "Sound"},
    {"FMusicBtn", "Music"},
    {"AdCloseBtn", "Close"},
    {"MapsBackBtn", "Back"},
    {"LevelsBackBtn", "Back"},
    {"SoundBtn", "Sound"},
    {"MusicBtn", "Music"},
    {"StarRow", "Stars"},
    {"FTutorialBtn", "How to play"},
    {"FMoreGameBtn", "More games"},
    {"FDailyBtn", "Daily"},
    {"DailyBackBtn", "Back"},
    {"DailyDoneBtn", "Daily"},
};

const char* const kColourNames[6] = {"empty", "teal", "yellow", "green", "pink", "blue"};

std::string OneLine(std::string t) {
    for (char& c : t)
        if (c == '\n') c = ' ';
    std::string out;
    for (char c : t)
        if (!(c == ' ' && (out.empty() || out.back() == ' '))) out.push_back(c);
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

// What a control says: its own texts, else its icon's name, else its name in words.
std::string LabelOf(const Node& n) {
    std::string text;
    std::function<void(const Node&)> collect = [&](const Node& c) {
        if (!c.active()) return;
        if (c.label() && !c.label()->text.empty())
            text += (text.empty() ? "" : " ") + c.label()->text;
        for (const auto& k : c.children()) collect(*k);
    };
    collect(n);
    if (!text.empty()) return OneLine(text);
    for (const auto& [member, name] : kIconNames)
        if (n.member == member) return name;
    std::string words;
    for (char c : n.member.empty() ? n.name : n.member) {
        if (std::isupper(static_cast<unsigned char>(c)) && !words.empty()) words += ' ';
        words += c;
    }
    return words;
}

std::string Colour(int32_t type) {
    return type >= 0 && type < 6 ? kColourNames[type] : "unknown";
}

bool ShownNode(const Node* n) {
    return n && n->ActiveInHierarchy();
}

std::string Text(const Node* n) {
    return ShownNode(n) && n->label() ? OneLine(n->label()->text) : "";
}

// The cell as words: "row 3, column 4, blue dot, 2 cells left".
std::string CellWords(const GameManager& gm, Vec2 pos) {
    const BoardItem* c = gm.GetBoardItem(pos);
    std::string out = "row " + std::to_string(gm.BoardHeight - static_cast<int>(pos.y)) +
                      ", column " + std::to_string(static_cast<int>(pos.x) + 1);
    if (!c) return out;
    if (c->mNum == 0) return out + ", empty";
    out += ", " + Colour(c->mColorType);
    if (c->mNum == 1) return out + (c->IsRoot ? " dot" : " path");
    const int left = c->mNum - 1;
    return out + " dot, " + std::to_string(left) + (left == 1 ? " cell left" : " cells left");
}

std::vector<std::string> Lines(engine::Engine& e) {
    std::vector<std::string> out;
    auto add = [&](const std::string& t) {
        if (!t.empty()) out.push_back(t);
    };
    UiManager* ui = UiManager::instance;
    GameManager* gm = GameManager::instance;
    if (ui) {
        add(Text(ui->TutorialTxt));
        if (ShownNode(ui->RuleBg)) add(Text(ui->RuleTitle));
        if (ShownNode(ui->RateDialogCover))
            if (auto* d = ui->RateDialogCover->GetBehaviour<RateDialog>()) {
                add(Text(d->Title));
                if (d->StarNum > 0 && ShownNode(d->Star1))
                    add(std::to_string(d->StarNum) + (d->StarNum == 1 ? " star" : " stars"));
            }
    }
    if (gm && !gm->BoardItemList.empty() && BoardCursor::BoardReachable(e)) {
        if (BoardCursor* c = BoardCursor::Of(e, false); c && c->shown())
            add(CellWords(*gm, c->cell()));
        if (const BoardItem* head = gm->GetBoardItem(gm->NowPos);
            head && head->MasterPos != gm->NoneVec2 && head->mNum > 0)
            add(Colour(head->mColorType) + " path, " + std::to_string(head->mNum - 1) + " to lay");
        for (int x = 0; x < gm->BoardWidth; ++x)
            for (int y = 0; y < gm->BoardHeight; ++y)
                if (const BoardItem* c =
                        gm->GetBoardItem(Vec2(static_cast<float>(x), static_cast<float>(y)));
                    c && !c->IsValid) {
                    const std::string t = "two " + Colour(c->mColorType) + " dots touch";
                    if (std::find(out.begin(), out.end(), t) == out.end()) add(t);
                }
    }
    if (ui) {
        add(Text(ui->ErrorTxt));
        if (ShownNode(ui->SolvedView)) add("Solved!");
        add(Text(ui->GameScoreTxt));
    }
    return out;
}

}  // namespace

std::string AccessJson(engine::Engine& engine) {
    std::string out = "{\"controls\":[";
    const std::vector<Stop> order = FocusOrder(engine);
    for (size_t i = 0; i < order.size(); ++i) {
        if (i) out += ",";
        out += engine::JsonString(order[i].node ? LabelOf(*order[i].node) : "Board");
    }
    out += "],\"lines\":[";
    const std::vector<std::string> lines = Lines(engine);
    for (size_t i = 0; i < lines.size(); ++i) out += (i ? "," : "") + engine::JsonString(lines[i]);
    return out + "]}";
}

bool PressStop(engine::Engine& engine, int index) {
    const std::vector<Stop> order = FocusOrder(engine);
    if (index < 0 || static_cast<size_t>(index) >= order.size()) return false;
    engine.MarkChanged();
    KeyFocus& focus = *KeyFocus::Of(engine);
    if (BoardCursor* c = BoardCursor::Of(engine, false)) c->LetGo();
    const Stop& s = order[static_cast<size_t>(index)];
    if (!s.node) {
        focus.Focus(nullptr);
        if (BoardCursor* c = BoardCursor::Of(engine, true)) c->Show();
        return true;
    }
    focus.Focus(s.node);
    PressFocused(engine, s.node);
    return true;
}

std::string FocusJson(engine::Engine& engine) {
    if (engine::Node* n = engine.canvasRoot().Find("KeyFocusRing"))
        if (auto* f = n->GetBehaviour<KeyFocus>(); f && n->ActiveInHierarchy() && f->target())
            return "{\"control\":" + engine::JsonString(ControlName(*f->target())) + "}";
    if (BoardCursor* c = BoardCursor::Of(engine, false); c && c->shown())
        return "{\"cell\":[" + std::to_string(static_cast<int>(c->cell().x)) + "," +
               std::to_string(static_cast<int>(c->cell().y)) + "]}";
    return "null";
}

}  // namespace game
