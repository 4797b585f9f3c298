/*
 * Prints boards as JSON text, one object per line, for the stored tables and for a generated board
 * alike. Both public writers go through WriteLevelFields, which leaves its object open so that the
 * caller can add fields of its own before the closing brace and line break. The paths of a
 * generated board are first turned into hints, so that one routine prints both.
 */
#include "content/dump.h"

#include "content/hint_data.h"
#include "content/map_data.h"

namespace content {
namespace {

// The comma goes before each item except the first, so none trails and an empty grid prints as [].
void WriteGrid(std::ostream& os, const Grid& g) {
    os << '[';
    for (size_t r = 0; r < g.size(); ++r) {
        os << (r ? ",[" : "[");
        for (size_t c = 0; c < g[r].size(); ++c) os << (c ? "," : "") << g[r][c];
        os << ']';
    }
    os << ']';
}

void WriteLevelFields(std::ostream& os, int map, int level, const Grid& nums, const Grid& colors,
                      const std::vector<Hint>* hints) {
    os << "{\"map\":" << map << ",\"level\":" << level << ",\"nums\":";
    WriteGrid(os, nums);
    os << ",\"colors\":";
    WriteGrid(os, colors);
    os << ",\"hints\":[";
    if (hints) {
        for (size_t i = 0; i < hints->size(); ++i) {
            const Hint& h = (*hints)[i];
            // The casts print the position as whole numbers, since hints hold it as floats.
            os << (i ? "," : "") << "{\"x\":" << static_cast<int>(h.StartPos.x)
               << ",\"y\":" << static_cast<int>(h.StartPos.y) << ",\"codes\":[";
            for (size_t c = 0; c < h.TrailArr.size(); ++c) os << (c ? "," : "") << h.TrailArr[c];
            os << "]}";
        }
    }
    os << "]";
}

void WriteLevel(std::ostream& os, int map, int level, const Grid& nums, const Grid& colors,
                const std::vector<Hint>* hints) {
    WriteLevelFields(os, map, level, nums, colors, hints);
    os << "}\n";
}

}  // namespace

void WriteLevelsJson(std::ostream& os) {
    WriteLevel(os, -1, 0, MapData::TutorialBoard[0], MapData::TutorialBoardColorTypes[0], nullptr);
    for (size_t m = 0; m < MapData::BoardInitNums3.size(); ++m) {
        for (size_t l = 0; l < MapData::BoardInitNums3[m].size(); ++l) {
            // The loop bounds come from the number table alone, so colours and hints need an entry
            // for the same m and l.
            WriteLevel(os, static_cast<int>(m), static_cast<int>(l), MapData::BoardInitNums3[m][l],
                       MapData::BoardInitColorTypes3[m][l], &HintData::Hints[m][l]);
        }
    }
}

void WriteBoardJson(std::ostream& os, const daily::Board& board, std::string_view date) {
    std::vector<Hint> trails;
    for (const auto& p : board.solution)
        trails.emplace_back(engine::Vec3{static_cast<float>(p.x), static_cast<float>(p.y), 0},
                            p.codes);
    WriteLevelFields(os, board.ref.map, board.level, board.nums, board.colors, &trails);
    os << ",\"code\":\"" << daily::EncodeCode(board.ref) << "\"";
    if (!date.empty()) os << ",\"date\":\"" << date << "\"";
    os << "}\n";
}

}  // namespace content
