#pragma once
// The ten maps as every part of the game and its tools names them: the menus, the house
// advert's poster and the level generator read this one table.
#include <array>
#include <cstdint>
#include <string_view>

namespace content {

enum class MapShape { Classic, Diamond };

struct MapEntry {
    std::string_view name;  // as the menus show it
    MapShape shape;
    int32_t dots;   // playable cells of every level
    int32_t score;  // added to the total for each level passed
    int32_t color;  // entry of the interface colours the map wears
};

inline constexpr int32_t kMapCount = 10;

inline constexpr std::array<MapEntry, kMapCount> kMaps = {{
    {"Classic 12", MapShape::Classic, 12, 40, 0},
    {"Classic 16", MapShape::Classic, 16, 90, 1},
    {"Classic 25", MapShape::Classic, 25, 160, 2},
    {"Classic 36", MapShape::Classic, 36, 250, 3},
    {"Classic 64", MapShape::Classic, 64, 500, 4},
    {"Diamond 12", MapShape::Diamond, 12, 40, 0},
    {"Diamond 21", MapShape::Diamond, 21, 120, 1},
    {"Diamond 24", MapShape::Diamond, 24, 140, 2},
    {"Diamond 37", MapShape::Diamond, 37, 270, 3},
    {"Diamond 52", MapShape::Diamond, 52, 450, 4},
}};

}  // namespace content
