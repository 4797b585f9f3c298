#pragma once
#include <ostream>
#include <string_view>

#include "content/daily.h"

namespace content {

// The catalogue as JSON lines, one level a line: the tutorial board first as map -1 level 0,
// then maps 0 to 9, levels 0 to 19, grids with their rows from the top as stored.
void WriteLevelsJson(std::ostream& os);

// One generated board as the catalogue's line: "map" is its shape's map, "level" the level
// whose figures it keeps, "hints" its whole solution (longest path first), then its "code"
// and, for a daily board, its "date".
void WriteBoardJson(std::ostream& os, const daily::Board& board, std::string_view date = {});

}  // namespace content
