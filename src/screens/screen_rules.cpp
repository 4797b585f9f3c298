// The four rules pages shown after the tutorial board. Each page is one rule: a small
// board drawn like the real one (dots, their shadows, link bars, root markers, counts,
// error marks, the tutorial's hand) over a short caption.
#include <string>
#include <vector>

#include "content/look.h"
#include "screens/scene_screens.h"
#include "screens/scene_widgets.h"
#include "screens/ui_manager.h"

namespace game {

using namespace scene;

namespace {

constexpr Vec2 kRuleCard{312, 420};
constexpr float kRuleTitleY = 40;
constexpr float kRulePictureY = 150;  // centre of the board picture, from the card's top
constexpr float kRuleCaptionY = 274;
constexpr Vec2 kRuleCaption{288, 72};

// The board's palette and proportions, so that the pictures read as the board itself.
constexpr float kPitch = 44;  // one cell
constexpr float kBigDot = 0.94f * 0.7f * kPitch;
constexpr float kSmallDot = 0.94f * 0.44f * kPitch;
constexpr float kLink = 0.18f * kPitch;
constexpr Color kErrorMark{224, 82, 74, 255};
constexpr Color kTrail{84, 86, 90, 110};
constexpr const Color (&kPalette)[6] = content::theme::kBoardColors;

// A board picture of `cols` x `rows` cells; cells are (column, row) with row 0 on top.
class BoardPicture {
  public:
    BoardPicture(Node* parent, int cols, int rows)
        : cols_(cols),
          rows_(rows),
          node_(Child(parent, "Board", {0.5f, 0.0f}, {0, kRulePictureY},
                      {static_cast<float>(cols) * kPitch, static_cast<float>(rows) * kPitch})) {}

    // A dot: free (colour 0, small), laid or a started root (small, a root with its
    // marker), or a count of 2 or more (big, with its number).
    void Dot(int c, int r, int colour, int count, bool root = false) {
        const bool big = count > 1;
        const float size = big ? kBigDot : kSmallDot;
        const Color fill = kPalette[colour];
        Color shade = colour == 0 ? Color{120, 120, 120, 70} : Color{fill.r, fill.g, fill.b, 70};
        Node* shadow = Child(node_, "Shadow", {0.5f, 0.5f}, At(c, r, 0, size * 0.09f),
                             {size * 1.3f, size * 1.3f});
        shadow->AddSprite(Picture::MakeSoftShadow(0.55f), {1, 1}, shade, 0);
        Node* dot = Child(node_, "Dot", {0.5f, 0.5f}, At(c, r), {size, size});
        dot->AddSprite(Picture::MakeCircle(), {1, 1}, fill, 0);
        if (root && !big) {
            const float marker = 0.3f * size;
            Child(node_, "Root", {0.5f, 0.5f}, At(c, r), {marker, marker})
                ->AddSprite(Picture::MakeCircle(), {1, 1}, {255, 255, 255, 240}, 0);
        }
        if (big)
            Text(node_, "Count", {0.5f, 0.5f}, At(c, r, 0, -1), {size, size}, std::to_string(count),
                 17, engine::FontStyle::Bold, {255, 255, 255, 255});
    }
    // The link bar between two side neighbours, drawn before their dots.
    void Link(int c0, int r0, int c1, int r1, int colour) {
        const bool across = r0 == r1;
        const Vec2 a = At(c0, r0), b = At(c1, r1);
        Node* bar = Child(node_, "Link", {0.5f, 0.5f}, {(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f},
                          across ? Vec2{kPitch, kLink} : Vec2{kLink, kPitch});
        bar->AddSprite(Picture::MakeRoundRect(0), {1, 1}, kPalette[colour], 0);
    }
    // The red mark on the edge two touching dots share.
    void ErrorMark(int c0, int r0, int c1, int r1) {
        const bool across = r0 == r1;
        const Vec2 a = At(c0, r0), b = At(c1, r1);
        Node* mark = Child(node_, "Error", {0.5f, 0.5f}, {(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f},
                           across ? Vec2{4, 0.5f * kPitch} : Vec2{0.5f * kPitch, 4});
        mark->AddSprite(Picture::MakeRoundRect(0.5f), {1, 1}, kErrorMark, 0);
    }
    // The way the finger went: a row of faint beads from one cell to another.
    void Trail(int c0, int r0, int c1, int r1) {
        const Vec2 a = At(c0, r0), b = At(c1, r1);
        constexpr int kBeads = 4;
        for (int i = 1; i < kBeads; ++i) {
            const float t = static_cast<float>(i) / kBeads;
            Child(node_, "Trail", {0.5f, 0.5f}, {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t},
                  {5, 5})
                ->AddSprite(Picture::MakeCircle(), {1, 1}, kTrail, 0);
        }
    }
    // The tutorial's hand, its fingertip on the lower edge of a dot, clear of its count.
    void Hand(int c, int r) {
        constexpr float kHand = 1.0f * kPitch;
        constexpr Vec2 kTip{0.1f * kPitch, 0.3f * kPitch};
        // The icon's fingertip is 1/24 left of and 10.5/24 above its centre.
        const Vec2 at = At(c, r, kTip.x + kHand / 24.0f, kTip.y + kHand * 10.5f / 24.0f);
        Child(node_, "Hand", {0.5f, 0.5f}, at, {kHand, kHand})
            ->AddSprite(Picture::MakeIcon("hand_fill"), {1, 1}, {255, 255, 255, 235}, 0);
        Child(node_, "HandLine", {0.5f, 0.5f}, at, {kHand, kHand})
            ->AddSprite(Picture::MakeIcon("hand_line"), {1, 1}, {84, 86, 90, 255}, 0);
    }

  private:
    Vec2 At(int c, int r, float dx = 0, float dy = 0) const {
        return {(static_cast<float>(c) - (cols_ - 1) * 0.5f) * kPitch + dx,
                (static_cast<float>(r) - (rows_ - 1) * 0.5f) * kPitch + dy};
    }
    int cols_, rows_;
    Node* node_;
};

// Page 0: press a numbered dot and drag; the first step has laid one dot.
void PressAndDrag(Node* page) {
    BoardPicture b(page, 4, 1);
    b.Link(0, 0, 1, 0, 5);
    b.Dot(0, 0, 5, 1, true);
    b.Dot(1, 0, 5, 2);
    b.Dot(2, 0, 0, 0);
    b.Dot(3, 0, 0, 0);
    b.Hand(1, 0);
}

// Page 1: the count travels with the head: a 4 before, and after two steps.
void CountTravels(Node* page) {
    BoardPicture b(page, 4, 2);
    b.Dot(0, 0, 1, 4);
    for (int c = 1; c < 4; ++c) b.Dot(c, 0, 0, 0);
    b.Link(0, 1, 1, 1, 1);
    b.Link(1, 1, 2, 1, 1);
    b.Dot(0, 1, 1, 1, true);
    b.Dot(1, 1, 1, 1);
    b.Dot(2, 1, 1, 2);
    b.Dot(3, 1, 0, 0);
    b.Hand(2, 1);
}

// Page 2: a diagonal pull fills the corner cell on its way.
void DiagonalCorner(Node* page) {
    BoardPicture b(page, 3, 2);
    b.Link(0, 0, 1, 0, 3);
    b.Link(1, 0, 1, 1, 3);
    b.Dot(0, 0, 3, 1, true);
    b.Dot(1, 0, 3, 1);
    b.Dot(1, 1, 3, 2);
    b.Dot(0, 1, 0, 0);
    b.Dot(2, 0, 0, 0);
    b.Dot(2, 1, 0, 0);
    b.Trail(0, 0, 1, 1);
    b.Hand(1, 1);
}

// Page 3: two dots of one colour that touch without following each other are marked.
void SameColourApart(Node* page) {
    BoardPicture b(page, 3, 2);
    b.Link(0, 0, 1, 0, 4);
    b.Link(1, 0, 2, 0, 4);
    b.Dot(0, 0, 4, 1, true);
    b.Dot(1, 0, 4, 1);
    b.Dot(2, 0, 4, 1);
    b.Dot(0, 1, 2, 2);
    b.Dot(1, 1, 4, 3);
    b.Dot(2, 1, 0, 0);
    b.ErrorMark(1, 0, 1, 1);
}

}  // namespace

void BuildRulesScreen(UiManager* ui, Node* root) {
    ui->RuleBg = Member(FullScreen(root, "RuleBg", engine::Role::Scrim), "RuleBg");
    Node* ruleCard =
        Card(ui->RuleBg, "RuleCard", {0.5f, 0.5f}, {0, 0}, kRuleCard)->children().front().get();
    ui->RuleTitle = Member(Text(ruleCard, "RuleTitle", {0.5f, 0.0f}, {0, kRuleTitleY}, {280, 32},
                                "Rules (1 / 4)", 22, engine::FontStyle::Bold, engine::Role::Title),
                           "RuleTitle");
    struct Page {
        void (*draw)(Node*);
        const char* caption;
    };
    const Page pages[4] = {
        {PressAndDrag,
         "Press a numbered dot and drag it\nonto a free cell beside it: each\nstep "
         "lays one more dot."},
        {CountTravels,
         "The number travels with the head\nof the path, one less at each step:\na 4 "
         "fills exactly four cells."},
        {DiagonalCorner, "Drag across a corner and the\ncorner cell fills as well."},
        {SameColourApart,
         "Dots of one colour must not touch,\nunless they follow each other\non "
         "one path."},
    };
    for (int i = 0; i < 4; ++i) {
        const std::string name = "RuleImg" + std::to_string(i);
        Node* page = Member(Child(ruleCard, name, {0.5f, 0.5f}, {0, 0}, kRuleCard), name);
        pages[i].draw(page);
        Text(page, name + "Txt", {0.5f, 0.0f}, {0, kRuleCaptionY}, kRuleCaption, pages[i].caption,
             15, engine::FontStyle::Regular, engine::Role::Body);
        ui->RuleImgs.push_back(page);
    }
    ui->RuleOkBtn = Pill(ruleCard, "RuleOkBtn", {0.5f, 1.0f}, {0, -48}, "OK", engine::Role::Primary,
                         "ClickRuleOkBtn", [ui] { ui->ClickRuleOkBtn(); });
    ui->RuleBg->SetActive(false);
}

}  // namespace game
