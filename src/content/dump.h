#pragma once
#include <ostream>

namespace content {

// The catalogue as JSON lines, one level a line: the tutorial board first as map -1 level 0,
// then maps 0 to 9, levels 0 to 19, grids with their rows from the top as stored.
void WriteLevelsJson(std::ostream& os);

}  // namespace content
