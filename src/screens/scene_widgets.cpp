/*
 * Builds the node trees that the screen builders are composed of, in layers. Child places a named
 * node, Text, ButtonNode and Icon add a label, a face with a click handler or a picture to it, and
 * BarButton, Pill and Card combine those. A colour given at creation is the starting look; Styled
 * then ties the node to a role of the theme. New nodes hang under the parent passed in, which must
 * not be null, and are returned so that the caller can adjust them further.
 */
#include "screens/scene_widgets.h"

#include <algorithm>

#include "screens/ui_manager.h"

namespace game::scene {

Node* Child(Node* parent, const std::string& name, Vec2 anchor, Vec2 offset, Vec2 size) {
    Node* n = parent->NewChild(name);
    n->EditRect().anchor = anchor;
    n->EditRect().offset = offset;
    n->EditRect().size = size;
    return n;
}

Node* Filling(Node* parent, const std::string& name) {
    Node* n = parent->NewChild(name);
    n->EditRect() = engine::RectLayout::Fill();
    return n;
}

Vec2 CanvasSizeOf(const Node* n) {
    const engine::Engine* e = n ? n->engine() : nullptr;
    return e ? e->CanvasSize() : Vec2{0, 0};
}

// Hands back the same node, so the call can wrap a builder inside a single expression.
Node* Member(Node* n, const std::string& member) {
    n->member = member;
    return n;
}

Node* Text(Node* parent, const std::string& name, Vec2 anchor, Vec2 offset, Vec2 size,
           const std::string& text, float textSize, engine::FontStyle font, Color color) {
    Node* n = Child(parent, name, anchor, offset, size);
    n->AddLabel(text, textSize, font, color);
    return n;
}

void Styled(Node* n, engine::Role role, engine::Token token, engine::State state) {
    if (n) n->SetStyle({role, state, token});
}

Node* Text(Node* parent, const std::string& name, Vec2 anchor, Vec2 offset, Vec2 size,
           const std::string& text, float textSize, engine::FontStyle font, engine::Role role) {
    // kText is just the colour the label is created with; the role's text token is laid over it on
    // the next line.
    Node* n = Text(parent, name, anchor, offset, size, text, textSize, font, kText);
    Styled(n, role, engine::Token::Text);
    return n;
}

Node* FullScreen(Node* parent, const std::string& name, engine::Role fill) {
    Node* n = Filling(parent, name);
    n->AddSprite(Picture::MakeRoundRect(0), {1, 1}, kBackground, 0);
    Styled(n, fill, engine::Token::Fill);
    n->SetBlocksTouches(true);
    n->SetBackdrop(true);  // in a wide window the fill reaches past the column
    return n;
}

std::shared_ptr<engine::Clip> Clip(float duration, std::vector<engine::Track> tracks) {
    auto clip = std::make_shared<engine::Clip>();
    clip->duration = duration;
    // The values of the last keys remain once the clip ends, so a node that faded in stays
    // visible.
    clip->resetAtEnd = false;
    clip->tracks = std::move(tracks);
    return clip;
}

// The empty first field aims the track at the node that owns the animator; a child's name there
// would aim it at that child. Alpha uses the first of the three key values, the others stay zero.
engine::Track Fade(float from, float to, float seconds, engine::Ease ease) {
    return {"", engine::Property::Alpha, {{0, {from, 0, 0}, ease}, {seconds, {to, 0, 0}, ease}}};
}

// Offsets grow downwards, so a positive fromY starts the node low and moves it up: 14 runs from 14
// to 0.
engine::Track Rise(float fromY, float seconds, engine::Ease ease) {
    return {"", engine::Property::Offset, {{0, {0, fromY, 0}, ease}, {seconds, {0, 0, 0}, ease}}};
}

engine::Track Grow(float from, float seconds, engine::Ease ease) {
    return {"", engine::Property::Scale, {{0, {from, from, 1}, ease}, {seconds, {1, 1, 1}, ease}}};
}

Node* ButtonNode(Node* parent, const std::string& member, Vec2 anchor, Vec2 offset, Vec2 size,
                 engine::PictureRef face, Color faceColor, const std::string& handler,
                 std::function<void()> onClick) {
    // One string serves as both the node's name and its member, so a lookup by either finds the
    // button.
    Node* n = Member(Child(parent, member, anchor, offset, size), member);
    n->AddSprite(std::move(face), {1, 1}, faceColor, 0);
    n->AddButton(handler, std::move(onClick));
    return n;
}

Node* Icon(Node* button, const std::string& member, const std::string& icon, Color tint) {
    // The icon is kBarIcon square and centred, whatever the size of the button.
    Node* n = Member(Child(button, member, {0.5f, 0.5f}, {0, 0}, {kBarIcon, kBarIcon}), member);
    n->AddSprite(Picture::MakeIcon(icon), {1, 1}, tint, 0);
    return n;
}

Node* DiscEdge(Node* disc, float diameter) {
    Node* n = Child(disc, disc->name + "Edge", {0.5f, 0.5f}, {0, 0}, {diameter, diameter});
    // The ring's thickness is a share of the radius, so dividing by half the diameter keeps the
    // line one unit wide on any disc: 2 / 52 is about 0.038 for a bar button, 2 / 38 about 0.053
    // for a day disc.
    n->AddSprite(Picture::MakeRing(kSurfaceEdgeWidth * 2 / diameter), {1, 1}, kSurfaceEdge, 0);
    // The rim follows the role the disc wears at this moment, so the order of calls matters.
    // BarButton styles its disc first; the daily screen styles its day discs afterwards, and their
    // rims therefore get the round button's look.
    Styled(
        n,
        disc->style().role == engine::Role::None ? engine::Role::RoundButton : disc->style().role,
        engine::Token::Rim);
    return n;
}

Node* BarButton(Node* parent, const std::string& member, Vec2 anchor, Vec2 offset,
                const std::string& icon, const std::string& handler, std::function<void()> fn,
                Node** iconOut) {
    Node* n = ButtonNode(parent, member, anchor, offset, {kBarTouch, kBarTouch},
                         Picture::MakeCircle(), kPanel, handler, std::move(fn));
    // The disc is the drawn face; the node's rect is the touch target.
    n->EditSprite()->size = {kBarButton / kBarTouch, kBarButton / kBarTouch};
    Styled(n, engine::Role::RoundButton, engine::Token::Fill);
    DiscEdge(n, kBarButton);
    Node* i = Icon(n, member + "Icon", icon, UiManager::kIconWorking);
    Styled(i, engine::Role::RoundButton, engine::Token::Text);
    if (iconOut) *iconOut = i;
    return n;
}

Node* Pill(Node* parent, const std::string& member, Vec2 anchor, Vec2 offset,
           const std::string& text, Color fill, Color textColor, const std::string& handler,
           std::function<void()> fn, Node** textOut) {
    Node* n = ButtonNode(parent, member, anchor, offset, kPill, Picture::MakeRoundRect(0.5f), fill,
                         handler, std::move(fn));
    // The label's box is as large as the pill and centred on it, so the text sits in the middle
    // for any wording that fits.
    Node* t = Text(n, member + "Txt", {0.5f, 0.5f}, {0, 0}, kPill, text, 18,
                   engine::FontStyle::Bold, textColor);
    if (textOut) *textOut = t;
    // Arrives with a short ease-out: a little rise and growth.
    n->AddAnimator().AddState("NextBtnShow",
                              Clip(0.22f, {Fade(0, 1, 0.22f, engine::Ease::OutCubic),
                                           Rise(14, 0.22f, engine::Ease::OutCubic),
                                           Grow(0.9f, 0.22f, engine::Ease::OutCubic)}));
    return n;
}

Node* Pill(Node* parent, const std::string& member, Vec2 anchor, Vec2 offset,
           const std::string& text, engine::Role role, const std::string& handler,
           std::function<void()> fn, Node** textOut) {
    // A local pointer receives the label, because it has to be styled even when the caller passes
    // no textOut.
    Node* t = nullptr;
    Node* n = Pill(parent, member, anchor, offset, text, kPanel, kText, handler, std::move(fn), &t);
    Styled(n, role, engine::Token::Fill);
    Styled(t, role, engine::Token::Text);
    if (textOut) *textOut = t;
    return n;
}

// Corners of a fixed radius at any size.
Node* Card(Node* parent, const std::string& name, Vec2 anchor, Vec2 offset, Vec2 size) {
    // Pictures take a corner as a share of the shorter side, so fixed units are divided by it;
    // both sides must be above zero. A 200 by 80 card has corners of 16 / 80 = 0.2. Its shadow is
    // 212 by 92, with corners of 22 / 92, about 0.24, and a soft edge of 24 / 92, about 0.26.
    constexpr float kCorner = 16, kSpread = 12;
    const Vec2 shadowSize{size.x + kSpread, size.y + kSpread};
    Node* shadow = Child(parent, name + "Shadow", anchor, {offset.x, offset.y + 2}, shadowSize);
    const float shorter = std::min(shadowSize.x, shadowSize.y);
    shadow->AddSprite(
        Picture::MakeSoftRect((kCorner + kSpread * 0.5f) / shorter, 2.0f * kSpread / shorter),
        {1, 1}, kShadow, 0);
    Styled(shadow, engine::Role::Card, engine::Token::Shadow);
    // The card goes up by the 2 units the shadow was lowered, which puts its centre exactly at the
    // caller's offset.
    Node* card = Child(shadow, name, {0.5f, 0.5f}, {0, -2}, size);
    card->AddSprite(Picture::MakeRoundRect(kCorner / std::min(size.x, size.y)), {1, 1}, kPanel, 0);
    Styled(card, engine::Role::Card, engine::Token::Fill);
    // Moving, hiding or fading the returned shadow takes the card along; content belongs on its
    // child, the card.
    return shadow;
}

}  // namespace game::scene
