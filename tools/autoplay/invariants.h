#pragma once
// The invariants of a consistent board, checked from the outside: links agree in both
// directions, every path runs from its root with growing seniority and adds up to the
// root's number, free and outside cells hold nothing else, the looks match the state,
// and the validity marks match the conflicts on the board.
#include <string>

namespace game {
class GameManager;
}

namespace autoplay {

// Empty when every invariant holds; otherwise the first few broken ones, one a line.
std::string CheckBoardInvariants(const game::GameManager& gm);

}  // namespace autoplay
