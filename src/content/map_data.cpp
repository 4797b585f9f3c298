/*
 * Turns fixed-size level arrays into the vectors of MapData and HintData during static
 * initialisation. Grids copies the number and colour arrays, while HintsOf sorts flat hint lines
 * into one list per level. The combined tables then take spans over those vectors, and a map's
 * position in the list is its index.
 */
#include "content/map_data.h"

#include <cstddef>

#include "content/hint_data.h"

// Every static of both catalogues lives in this one translation unit: C++ builds them in the
// order they are defined here, so the combined tables always see finished per-map arrays.

namespace content {
namespace levels_data {

// One hint as stored: the level it belongs to, the root's board position and up to eight step
// codes (the unused tail stays 0, which is no step).
struct HintLine {
    // Counts from 0 within its map and is used directly as an index in HintsOf, so it must stay
    // within 0 to 19.
    int32_t level;
    int32_t x;
    int32_t y;
    int32_t codes[8];
};

}  // namespace levels_data
}  // namespace content

#include "content/levels_data.inc"

namespace content {
namespace {

// The sizes are deduced from the array reference, so maps can differ in board size, but all levels
// of one array share R rows and C columns.
template <size_t L, size_t R, size_t C>
std::vector<Grid> Grids(const int32_t (&levels)[L][R][C]) {
    std::vector<Grid> out;
    out.reserve(L);
    for (const auto& level : levels) {
        Grid g;
        g.reserve(R);
        // The row decays to a pointer, and row + C marks its end: with C = 3, cells 0 to 2 are
        // copied.
        for (const auto& row : level) g.emplace_back(row, row + C);
        out.push_back(std::move(g));
    }
    return out;
}

template <size_t N>
std::vector<HintData::LevelHints> HintsOf(const levels_data::HintLine (&lines)[N]) {
    // All twenty entries exist from the start, so a level without hint lines keeps an empty list
    // and later levels don't shift.
    std::vector<HintData::LevelHints> out(20);
    for (const auto& h : lines) {
        std::vector<int32_t> codes;
        // Drops the padding, so {4, 4, 2, 0, 0, 0, 0, 0} becomes a trail of three steps.
        for (int32_t c : h.codes)
            if (c != 0) codes.push_back(c);
        // Lines of the same level are appended in stored order, which is how a level gets more
        // than one hint.
        out[h.level].emplace_back(
            engine::Vec3(static_cast<float>(h.x), static_cast<float>(h.y), 0.f), std::move(codes));
    }
    return out;
}

}  // namespace

using namespace levels_data;

// The tutorial board: three roots on a 3 x 3 board.
const std::vector<Grid> MapData::TutorialBoard = {{{3, 0, 4}, {2, 0, 0}, {0, 0, 0}}};
// Matches the numbers cell by cell: the root of 3 at top left has colour 1, the 4 at top right
// colour 5 and the 2 below the first colour 4.
const std::vector<Grid> MapData::TutorialBoardColorTypes = {{{1, 0, 5}, {4, 0, 0}, {0, 0, 0}}};

const std::vector<Grid> MapData::BdNums_SQ_12 = Grids(kNums_SQ_12);
const std::vector<Grid> MapData::BdColors_SQ_12 = Grids(kColors_SQ_12);
const std::vector<Grid> MapData::BdNums_SQ_16 = Grids(kNums_SQ_16);
const std::vector<Grid> MapData::BdColors_SQ_16 = Grids(kColors_SQ_16);
const std::vector<Grid> MapData::BdNums_SQ_25 = Grids(kNums_SQ_25);
const std::vector<Grid> MapData::BdColors_SQ_25 = Grids(kColors_SQ_25);
const std::vector<Grid> MapData::BdNums_SQ_36 = Grids(kNums_SQ_36);
const std::vector<Grid> MapData::BdColors_SQ_36 = Grids(kColors_SQ_36);
const std::vector<Grid> MapData::BdNums_SQ_64 = Grids(kNums_SQ_64);
const std::vector<Grid> MapData::BdColors_SQ_64 = Grids(kColors_SQ_64);
const std::vector<Grid> MapData::BdNums_DM_12 = Grids(kNums_DM_12);
const std::vector<Grid> MapData::BdColors_DM_12 = Grids(kColors_DM_12);
const std::vector<Grid> MapData::BdNums_DM_21 = Grids(kNums_DM_21);
const std::vector<Grid> MapData::BdColors_DM_21 = Grids(kColors_DM_21);
const std::vector<Grid> MapData::BdNums_DM_24 = Grids(kNums_DM_24);
const std::vector<Grid> MapData::BdColors_DM_24 = Grids(kColors_DM_24);
const std::vector<Grid> MapData::BdNums_DM_37 = Grids(kNums_DM_37);
const std::vector<Grid> MapData::BdColors_DM_37 = Grids(kColors_DM_37);
const std::vector<Grid> MapData::BdNums_DM_52 = Grids(kNums_DM_52);
const std::vector<Grid> MapData::BdColors_DM_52 = Grids(kColors_DM_52);

// A span keeps the pointer and length it sees here, so it would not follow a vector filled later.
// The order defines the map index: BdNums_SQ_12 is 0 and BdNums_DM_12 is 5.
const std::vector<std::span<const Grid>> MapData::BoardInitNums3 = {
    BdNums_SQ_12, BdNums_SQ_16, BdNums_SQ_25, BdNums_SQ_36, BdNums_SQ_64,
    BdNums_DM_12, BdNums_DM_21, BdNums_DM_24, BdNums_DM_37, BdNums_DM_52};
// Must list the maps in the same order as the numbers, or a level would be paired with another
// map's colours.
const std::vector<std::span<const Grid>> MapData::BoardInitColorTypes3 = {
    BdColors_SQ_12, BdColors_SQ_16, BdColors_SQ_25, BdColors_SQ_36, BdColors_SQ_64,
    BdColors_DM_12, BdColors_DM_21, BdColors_DM_24, BdColors_DM_37, BdColors_DM_52};

const std::vector<HintData::LevelHints> HintData::Hint_SQ_12 = HintsOf(kHints_SQ_12);
const std::vector<HintData::LevelHints> HintData::Hint_SQ_16 = HintsOf(kHints_SQ_16);
const std::vector<HintData::LevelHints> HintData::Hint_SQ_25 = HintsOf(kHints_SQ_25);
const std::vector<HintData::LevelHints> HintData::Hint_SQ_36 = HintsOf(kHints_SQ_36);
const std::vector<HintData::LevelHints> HintData::Hint_SQ_64 = HintsOf(kHints_SQ_64);
const std::vector<HintData::LevelHints> HintData::Hint_DM_12 = HintsOf(kHints_DM_12);
const std::vector<HintData::LevelHints> HintData::Hint_DM_21 = HintsOf(kHints_DM_21);
const std::vector<HintData::LevelHints> HintData::Hint_DM_24 = HintsOf(kHints_DM_24);
const std::vector<HintData::LevelHints> HintData::Hint_DM_37 = HintsOf(kHints_DM_37);
const std::vector<HintData::LevelHints> HintData::Hint_DM_52 = HintsOf(kHints_DM_52);

// Same map order again; the viewed vectors are const and never resized, so the spans stay valid
// while the statics live.
const std::vector<std::span<const HintData::LevelHints>> HintData::Hints = {
    Hint_SQ_12, Hint_SQ_16, Hint_SQ_25, Hint_SQ_36, Hint_SQ_64,
    Hint_DM_12, Hint_DM_21, Hint_DM_24, Hint_DM_37, Hint_DM_52};

}  // namespace content
