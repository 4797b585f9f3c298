/*
 * Reads the live board through GameManager::instance, either as JSON for every cell or as the
 * screen position of a single one. Both functions change nothing on the board, treat a missing
 * manager or an empty cell list as no board, and reach pixels the same way: GetAbsPos gives the
 * world position and the engine's WorldToScreen projects it.
 */
#include "board/board_dump.h"

#include <cmath>

#include "board/board_item.h"
#include "board/game_manager.h"
#include "engine/engine.h"

namespace game {

namespace {

// Cell positions are stored as floats, so they are rounded to whole numbers; a cell without a
// master prints [-1,-1].
std::string PosJson(engine::Vec2 v) {
    return "[" + std::to_string(std::lround(v.x)) + "," + std::to_string(std::lround(v.y)) + "]";
}

const char* Bool(bool b) {
    return b ? "true" : "false";
}

}  // namespace

std::string DumpBoardJson() {
    const GameManager* gm = GameManager::instance;
    if (!gm || gm->BoardItemList.empty()) return "null";
    const engine::Engine* eng = gm->engine();
    std::string out = "{\"width\":" + std::to_string(gm->BoardWidth) +
                      ",\"height\":" + std::to_string(gm->BoardHeight) + ",\"cells\":[";
    bool first = true;
    for (const auto& column : gm->BoardItemList) {
        for (const BoardItem* c : column) {
            // Empty slots are skipped, so a reader should find cells by their x and y and not by
            // counting entries.
            if (!c) continue;
            if (!first) out += ",";
            first = false;
            bool hint = c->BoardHint && c->BoardHint->active();
            out += "{\"x\":" + std::to_string(std::lround(c->Pos.x)) +
                   ",\"y\":" + std::to_string(std::lround(c->Pos.y)) +
                   ",\"num\":" + std::to_string(c->mNum) +
                   ",\"color\":" + std::to_string(c->mColorType) + ",\"root\":" + Bool(c->IsRoot) +
                   ",\"valid\":" + Bool(c->IsValid) + ",\"next\":" + PosJson(c->NextPos) +
                   ",\"pre\":" + PosJson(c->PrePos) + ",\"master\":" + PosJson(c->MasterPos) +
                   ",\"seniority\":" + std::to_string(c->Seniority) + ",\"hint\":" + Bool(hint);
            // Where a finger would press it: the cell's centre in screen pixels.
            engine::Vec2 px{0, 0};
            // With no engine the cell is still listed, with its screen position as [0,0].
            if (eng) px = eng->WorldToScreen(gm->GetAbsPos(c->Pos));
            out += ",\"screen\":[" + std::to_string(std::lround(px.x)) + "," +
                   std::to_string(std::lround(px.y)) + "]}";
        }
    }
    out += "]}";
    return out;
}

bool CellScreenCentre(int cx, int cy, engine::Vec2& outPx) {
    const GameManager* gm = GameManager::instance;
    const engine::Engine* eng = gm ? gm->engine() : nullptr;
    if (!gm || gm->BoardItemList.empty() || !eng) return false;
    engine::Vec2 pos{static_cast<float>(cx), static_cast<float>(cy)};
    // outPx is written only after this check, so on false the caller's value is unchanged.
    if (!gm->IsOnBoard(pos)) return false;
    outPx = eng->WorldToScreen(gm->GetAbsPos(pos));
    return true;
}

}  // namespace game
