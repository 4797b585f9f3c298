#include "content/hint_data.h"

#include <utility>

namespace content {

// The catalogue's statics are defined in map_data.cpp, next to the level grids, so that they
// are all built in one translation unit in a known order.
Hint::Hint(engine::Vec3 _startPos, std::vector<int32_t> _trailArr)
    : StartPos(_startPos), TrailArr(std::move(_trailArr)) {}

}  // namespace content
