#pragma once
// The level catalogue: the tutorial board and the twenty levels of each of the ten maps.
#include <cstdint>
#include <span>
#include <vector>

namespace content {

// A grid lists its rows from the top row down; each row runs from the leftmost column.
using Row = std::vector<int32_t>;
using Grid = std::vector<Row>;

// Cells: 0/0 free, N/c a root of count N in colour type c (1 to 5), 1/9 outside the shape.
class MapData {
  public:
    using Row = content::Row;
    using Grid = content::Grid;

    // Entry 0 is the tutorial board.
    static const std::vector<Grid> TutorialBoard;
    static const std::vector<Grid> TutorialBoardColorTypes;

    static const std::vector<Grid> BdNums_SQ_12, BdColors_SQ_12;
    static const std::vector<Grid> BdNums_SQ_16, BdColors_SQ_16;
    static const std::vector<Grid> BdNums_SQ_25, BdColors_SQ_25;
    static const std::vector<Grid> BdNums_SQ_36, BdColors_SQ_36;
    static const std::vector<Grid> BdNums_SQ_64, BdColors_SQ_64;
    static const std::vector<Grid> BdNums_DM_12, BdColors_DM_12;
    static const std::vector<Grid> BdNums_DM_21, BdColors_DM_21;
    static const std::vector<Grid> BdNums_DM_24, BdColors_DM_24;
    static const std::vector<Grid> BdNums_DM_37, BdColors_DM_37;
    static const std::vector<Grid> BdNums_DM_52, BdColors_DM_52;

    // Indexed [map][level]; each entry views the per-map array above, not a copy.
    static const std::vector<std::span<const Grid>> BoardInitNums3;
    static const std::vector<std::span<const Grid>> BoardInitColorTypes3;
};

}  // namespace content
