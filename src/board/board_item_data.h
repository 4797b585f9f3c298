#pragma once
// A detached copy of one cell's puzzle state, as the undo history keeps it. It points at
// no cell: the cell is found again by its position.
#include <cstdint>

#include "engine/math.h"

namespace game {

class BoardItem;

struct BoardItemData {
    int32_t Num = 0;
    int32_t ColotType = 0;
    int32_t ConnectFirst = 0;
    int32_t ConnectSecond = 0;
    int32_t Seniority = -1;
    engine::Vec2 Pos{-1, -1};
    engine::Vec2 NextPos{-1, -1};
    engine::Vec2 PrePos{-1, -1};
    engine::Vec2 MasterPos{-1, -1};

    explicit BoardItemData(const BoardItem& item);
    BoardItemData(int32_t num, int32_t colorType, int32_t connectFirst, int32_t connectSecond,
                  int32_t seniority, engine::Vec2 pos, engine::Vec2 nextPos, engine::Vec2 prePos,
                  engine::Vec2 masterPos)
        : Num(num),
          ColotType(colorType),
          ConnectFirst(connectFirst),
          ConnectSecond(connectSecond),
          Seniority(seniority),
          Pos(pos),
          NextPos(nextPos),
          PrePos(prePos),
          MasterPos(masterPos) {}
};

}  // namespace game
