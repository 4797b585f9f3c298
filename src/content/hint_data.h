#pragma once
// The hint catalogue: for every level of the ten maps, the whole path of one root (two in the
// two largest maps), parallel to MapData level for level.
#include <cstdint>
#include <span>
#include <vector>

#include "engine/math.h"

namespace content {

class Hint {
  public:
    // Board position of the root: x from the left, y from the bottom, z always 0.
    engine::Vec3 StartPos;
    // Direction codes of the steps from the root: 1 up, 2 down, 3 left, 4 right.
    std::vector<int32_t> TrailArr;

    Hint(engine::Vec3 _startPos, std::vector<int32_t> _trailArr);
};

class HintData {
  public:
    using LevelHints = std::vector<Hint>;

    static const std::vector<LevelHints> Hint_SQ_12, Hint_SQ_16, Hint_SQ_25, Hint_SQ_36, Hint_SQ_64;
    static const std::vector<LevelHints> Hint_DM_12, Hint_DM_21, Hint_DM_24, Hint_DM_37, Hint_DM_52;

    // Ten entries in map order, each viewing the per-map array above.
    static const std::vector<std::span<const LevelHints>> Hints;
};

}  // namespace content
