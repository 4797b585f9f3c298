#pragma once
// The icon painter: a registry of named painters for Picture::Kind::Icon pictures. The
// engine knows no icon of its own; whoever builds the look registers its drawings by name
// (and picture kinds by a name test, such as the "dotgrid:" pictures). Each painter draws
// at the exact pixel size asked for, so icons are crisp at any density.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/raster/coverage.h"

namespace engine {

class IconPainter {
  public:
    // Draws the picture fitted into the inner width x height rect of `out`, which is
    // already sized (width + 2 pad by height + 2 pad) and clear. `name` is the name asked
    // for (a kind's painter reads its parameters from it).
    using Paint =
        std::function<void(std::string_view name, int width, int height, int pad, Coverage& out)>;
    // Whether a name belongs to a picture kind.
    using Match = std::function<bool(std::string_view name)>;

    // A painter for one name; a second one under the same name replaces the first.
    void Add(std::string name, Paint paint);
    // A painter for every name `match` accepts (names added with Add come first).
    void AddKind(Match match, Paint paint);

    bool Known(std::string_view name) const;
    // Paints `name` into a bitmap of width + 2 pad by height + 2 pad. False (and an empty
    // bitmap) for an unknown name or an empty size.
    bool PaintIcon(std::string_view name, int width, int height, int pad, Coverage& out) const;
    // The names added with Add, in the order they were first added.
    std::vector<std::string> Names() const;

  private:
    const Paint* Find(std::string_view name) const;
    struct Named {
        std::string name;
        Paint paint;
    };
    struct Kind {
        Match match;
        Paint paint;
    };
    std::vector<Named> named_;
    std::vector<Kind> kinds_;
};

// A painter for an icon drawn as a signed distance (negative inside) on a square grid of
// `gridUnits` units a side, y down: the grid is fitted into the centred square of the rect.
IconPainter::Paint DistanceIcon(std::function<float(Vec2)> distance, float gridUnits = 24.0f);

// Adds the "dotgrid:" picture kind (Picture::MakeDotGrid): round dots on a square pitch,
// the grid centred and fitted into the rect. A name with no dot is not one.
void AddDotGrid(IconPainter& painter);

// Adds the "outline:" picture kind (Picture::MakeOutline): a rounded rectangle's outline
// just inside the rect. A name whose numbers do not read is not one.
void AddOutline(IconPainter& painter);

}  // namespace engine
