#pragma once
// The board as the script driver reports it, and where a cell sits on the screen.
#include <string>

#include "engine/math.h"

namespace game {

// "null" when there is no board controller or no board; otherwise
// {"width":W,"height":H,"cells":[{"x":..,"y":..,"num":..,"color":..,"root":bool,
// "valid":bool,"next":[x,y],"pre":[x,y],"master":[x,y],"seniority":..,"hint":bool},...]}
// with the cells column by column (x-major), rows from the bottom.
std::string DumpBoardJson();

// Screen pixel centre of the cell (cx, cy); false off the board or with no board.
bool CellScreenCentre(int cx, int cy, engine::Vec2& outPx);

}  // namespace game
