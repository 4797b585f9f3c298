#pragma once
// How the catalogue writes a cell and a step, as the board, the hints and the level tools
// all read them.
#include <cstdint>

namespace content {

// The colour type of a cell outside the map's shape (its count is 1): never covered, never
// drawn, never in conflict.
inline constexpr int32_t kOutsideColor = 9;

// Direction codes of a step: the board's links, the hints' trails, the solver's paths.
enum : int32_t { kUp = 1, kDown = 2, kLeft = 3, kRight = 4 };

}  // namespace content
