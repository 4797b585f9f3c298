/*
 * Builds the two house advert pictures, a full-screen poster and a top banner, as trees of nodes
 * under a parent the caller supplies. Both first wrap the map number, then take the name, dot
 * count and tint from the map's entry and let MiniBoard draw its first level. The caller gets
 * plain pointers into the tree: the poster starts its fade at once, while its close button and the
 * banner stay inactive until they are switched on from outside.
 */
#include "screens/house_ad_pictures.h"

#include <algorithm>
#include <string>

#include "content/cells.h"
#include "content/look.h"
#include "content/map_data.h"
#include "content/maps.h"
#include "screens/scene_widgets.h"
#include "screens/ui_manager.h"

namespace game {

using namespace scene;
using content::theme::kBoardColors;

namespace {

// The double remainder keeps the index in range for negative numbers too: -1 gives -1 + n, the
// last map.
const content::MapEntry& Entry(int32_t map) {
    constexpr int32_t n = content::kMapCount;
    return content::kMaps[static_cast<size_t>(((map % n) + n) % n)];
}

Color MapTint(int32_t map) {
    return UiManager::kInterfaceColors[Entry(map).color];
}

// Level 1 of the map as the board shows it before the first move: roots as big dots
// with their counts, free cells as small grey dots, nothing outside the shape.
void MiniBoard(Node* parent, int32_t map, float side) {
    // `map` indexes the tables directly here, unlike in Entry, so callers must wrap it first.
    const auto& nums = content::MapData::BoardInitNums3[static_cast<size_t>(map)][0];
    const auto& colors = content::MapData::BoardInitColorTypes3[static_cast<size_t>(map)][0];
    const size_t rows = nums.size();
    size_t cols = 0;
    for (const auto& r : nums) cols = std::max(cols, r.size());
    // Leaves before the division below when there is no cell to draw.
    if (rows == 0 || cols == 0) return;
    // The longer side sets the pitch, so the cells stay square and the board fits. Five rows and
    // columns in 240 units give a pitch of 48, with centres from -96 to 96.
    const float pitch = side / static_cast<float>(std::max(rows, cols));
    for (size_t y = 0; y < rows; ++y) {
        for (size_t x = 0; x < nums[y].size(); ++x) {
            // A cell the colour table does not reach counts as colour 0 and is drawn as a free
            // cell.
            const int32_t c = y < colors.size() && x < colors[y].size() ? colors[y][x] : 0;
            if (c == content::kOutsideColor) continue;
            const int32_t n = nums[y][x];
            const Vec2 at{(static_cast<float>(x) - (static_cast<float>(cols) - 1) * 0.5f) * pitch,
                          (static_cast<float>(y) - (static_cast<float>(rows) - 1) * 0.5f) * pitch};
            // A count of 1 or less, or a colour outside 1 to 5, gives a small free dot. The range
            // check also guards the kBoardColors[c] lookup below.
            const bool root = n > 1 && c >= 1 && c <= 5;
            const float d = pitch * (root ? 0.74f : 0.34f);
            Node* dot = Child(parent, "Dot", {0.5f, 0.5f}, at, {d, d});
            dot->AddSprite(Picture::MakeCircle(), {1, 1}, root ? kBoardColors[c] : kBoardColors[0],
                           0);
            // Only free dots take a style role; roots keep the fixed colour of their path.
            if (!root) Styled(dot, engine::Role::EmptyDot, engine::Token::Fill);
            if (root)
                Text(dot, "Count", {0.5f, 0.5f}, {0, 0}, {d, d * 0.6f}, std::to_string(n), d * 0.5f,
                     engine::FontStyle::Bold, Color{255, 255, 255, 255});
        }
    }
}

}  // namespace

Node* BuildHouseAdPoster(Node& parent, int32_t map, std::function<void()> onClose,
                         Node** closeBtn) {
    // Wrapped to 0..9 before any table is read: 13 becomes 3 and -1 becomes 9.
    map = ((map % 10) + 10) % 10;
    const Color tint = MapTint(map);
    Node* poster = Member(Filling(&parent, "HouseAdView"), "HouseAdView");
    poster->AddSprite(Picture::MakeRoundRect(0), {1, 1}, tint, 0);
    poster->SetBlocksTouches(true);

    // The card with the map: its first board, its name and its size.
    constexpr Vec2 kCard{312, 420};
    Node* card = Card(poster, "HouseAdCard", {0.5f, 0.5f}, {0, 12}, kCard);
    // The contents hang on the card's first child, so Card must have created one by now.
    Node* face = card->children().front().get();
    Text(face, "HouseAdKicker", {0.5f, 0.0f}, {0, 36}, {280, 18}, "TRY THIS MAP", 13,
         engine::FontStyle::Bold, engine::Role::Caption);
    // Offsets are to centres, so the 240-unit board runs from 66 to 306 below the face's top,
    // clear of the kicker line, which ends at 45.
    Node* board = Child(face, "HouseAdBoard", {0.5f, 0.0f}, {0, 186}, {240, 240});
    MiniBoard(board, map, 240);
    Member(Text(face, "HouseAdTitle", {0.5f, 1.0f}, {0, -84}, {280, 34},
                std::string(Entry(map).name), 28, engine::FontStyle::Bold, engine::Role::Title),
           "HouseAdTitle");
    // \xC2\xB7 is the middle dot in UTF-8. The space after it also ends the escape, which would
    // otherwise take in any hex digits that followed.
    Text(face, "HouseAdCaption", {0.5f, 1.0f}, {0, -52}, {280, 20},
         std::to_string(Entry(map).dots) + " dots \xC2\xB7 20 levels \xC2\xB7 free to play", 16,
         engine::FontStyle::Regular, engine::Role::Caption);
    // A bar in the map's colour closes the card, so the card belongs to its poster.
    Node* bar = Child(face, "HouseAdBar", {0.5f, 1.0f}, {0, -22}, {120, 6});
    bar->AddSprite(Picture::MakeRoundRect(0.5f), {1, 1}, tint, 0);

    // Says what it is, top left: a small white label.
    Node* badge = Child(poster, "HouseAdBadge", {0.0f, 0.0f}, {16 + 22, 44}, {44, 24});
    badge->AddSprite(Picture::MakeRoundRect(0.5f), {1, 1}, kPanel, 0);
    Styled(badge, engine::Role::Card, engine::Token::Fill);
    Text(badge, "HouseAdBadgeTxt", {0.5f, 0.5f}, {0, 0}, {44, 24}, "Ad", 13,
         engine::FontStyle::Bold, engine::Role::Title);

    // Top centre, over the level's labels: the game screen has no control there, so a
    // second tap of a double tap on close presses nothing (the corners hold back and
    // settings).
    Node* close = BarButton(poster, "AdCloseBtn", {0.5f, 0.0f}, {0, kTopBarY}, "close",
                            "AdCloseBtn", std::move(onClose));
    close->AddAnimator().AddState("AdCloseBtnShow",
                                  Clip(0.2f, {Fade(0, 1, 0.2f, engine::Ease::OutCubic),
                                              Grow(0.8f, 0.2f, engine::Ease::OutCubic)}));
    // Only the state is registered above; whoever shows the button must make it active, and can
    // reach it through `closeBtn` when that is not null.
    close->SetActive(false);
    if (closeBtn) *closeBtn = close;
    // Fades in over 0.2 s rather than cutting in; it takes every touch from the start.
    poster->AddAnimator().AddState("HouseAdShow",
                                   Clip(0.2f, {Fade(0, 1, 0.2f, engine::Ease::OutCubic)}));
    poster->EditAnimator()->Play("HouseAdShow");
    return poster;
}

Node* BuildHouseBanner(Node& parent, int32_t map, float height) {
    // The same wrap as in the poster, needed because MiniBoard does not check its index.
    map = ((map % 10) + 10) % 10;
    // The screen's width at any shape.
    Node* banner =
        Member(Child(&parent, "HouseBanner", {0.5f, 0.0f}, {0, height * 0.5f}, {0, height}),
               "HouseBanner");
    banner->EditRect().stretch.x = true;
    banner->AddSprite(Picture::MakeRoundRect(0), {1, 1}, kPanel, 0);
    Styled(banner, engine::Role::Card, engine::Token::Fill);
    banner->SetBlocksTouches(true);
    // A hairline on the banner's bottom edge, black at 30 of 255, about 12 percent.
    Node* edge = Child(banner, "HouseBannerEdge", {0.5f, 1.0f}, {0, 0}, {0, 1});
    edge->EditRect().stretch.x = true;
    edge->AddSprite(Picture::MakeRoundRect(0), {1, 1}, Color{0, 0, 0, 30}, 0);
    // The chip spans 16 to 56 units from the left edge; its 32-unit board leaves a margin of 4 on
    // each side.
    Node* chip = Child(banner, "HouseBannerMap", {0.0f, 0.5f}, {16 + 20, 0}, {40, 40});
    chip->AddSprite(Picture::MakeRoundRect(0.25f), {1, 1}, MapTint(map), 0);
    MiniBoard(chip, map, 32);
    // The centre at 164 less half the width of 200 puts the text's left edge at 64, 8 units after
    // the chip. Left alignment makes title and caption start there whatever their length.
    Text(banner, "HouseBannerTitle", {0.0f, 0.5f}, {16 + 48 + 100, -9}, {200, 20},
         "Try " + std::string(Entry(map).name), 16, engine::FontStyle::Bold, engine::Role::Title)
        ->EditLabel()
        ->align = engine::Align::Left;
    // The caption's box starts 2 units below the banner's middle and the title's ends 1 below it,
    // so the two lines do not overlap.
    Text(banner, "HouseBannerCaption", {0.0f, 0.5f}, {16 + 48 + 100, 10}, {200, 16},
         std::to_string(Entry(map).dots) + " dots, twenty levels", 13, engine::FontStyle::Regular,
         engine::Role::Caption)
        ->EditLabel()
        ->align = engine::Align::Left;
    // Anchored to the right edge, so it keeps its 16-unit margin at any screen width.
    Node* badge = Child(banner, "HouseBannerBadge", {1.0f, 0.5f}, {-16 - 18, 0}, {36, 20});
    badge->AddSprite(Picture::MakeRoundRect(0.5f), {1, 1}, kBackground, 0);
    Styled(badge, engine::Role::Surface, engine::Token::Fill);
    Text(badge, "HouseBannerBadgeTxt", {0.5f, 0.5f}, {0, 0}, {36, 20}, "Ad", 13,
         engine::FontStyle::Bold, engine::Role::Caption);
    banner->SetActive(false);
    return banner;
}

}  // namespace game
