/*
 * Checks a board by working out what its cells should hold and show, and comparing that with what
 * they do. One pass looks at each cell alone: its state, its visible nodes and its conflict flags.
 * A second walks from each root along NextPos and records the cells it meets in a shared set. The
 * last pass uses that set to find counted cells that no walk reached, so it has to come after the
 * others. The result is text with one line per failure, cut off after six, and it is empty when
 * the rules hold.
 */
#include "invariants.h"

#include <cmath>
#include <cstdlib>
#include <set>
#include <sstream>
#include <utility>

#include "board/board_item.h"
#include "board/game_manager.h"
#include "content/cells.h"

namespace autoplay {

namespace {

using engine::Vec2;

std::string P(Vec2 v) {
    return "(" + std::to_string(std::lround(v.x)) + "," + std::to_string(std::lround(v.y)) + ")";
}

// A missing node counts as hidden, so a comparison with Shown also fails when a node that should
// be visible does not exist.
bool Shown(const engine::Node* n) {
    return n && n->active();
}

// Good for one run: the failure count, the text and the visited set build up and are not reset, so
// each check needs a new Checker.
class Checker {
  public:
    explicit Checker(const game::GameManager& gm) : gm_(gm) {}

    std::string Run() {
        // The later passes go by BoardWidth, so a wrong column count ends the check with this one
        // message.
        if (gm_.BoardItemList.size() != static_cast<size_t>(gm_.BoardWidth)) {
            Fail("BoardItemList has " + std::to_string(gm_.BoardItemList.size()) + " columns");
            return out_.str();
        }
        for (int x = 0; x < gm_.BoardWidth; ++x)
            for (int y = 0; y < gm_.BoardHeight; ++y) Cell(x, y);
        for (int x = 0; x < gm_.BoardWidth; ++x)
            for (int y = 0; y < gm_.BoardHeight; ++y) {
                const game::BoardItem* c = At({static_cast<float>(x), static_cast<float>(y)});
                // Outside cells are also marked as roots, so they are told apart by colour and get
                // no walk.
                if (c && c->IsRoot && c->mColorType != content::kOutsideColor) Path(*c);
            }
        for (int x = 0; x < gm_.BoardWidth; ++x)
            for (int y = 0; y < gm_.BoardHeight; ++y) {
                const game::BoardItem* c = At({static_cast<float>(x), static_cast<float>(y)});
                // Catches cells cut off from their root and closed loops without one, which the
                // walks cannot see. Outside cells hold a count of 1 and would be reported here if
                // they were not skipped.
                if (c && c->mNum > 0 && c->mColorType != content::kOutsideColor &&
                    !visited_.count({x, y}))
                    Fail(P(c->Pos) + " shows " + std::to_string(c->mNum) +
                         " but no path from a root reaches it");
            }
        return out_.str();
    }

  private:
    const game::BoardItem* At(Vec2 p) const { return gm_.GetBoardItem(p); }

    void Fail(const std::string& what) {
        if (++failures_ <= 6) out_ << what << "\n";
    }

    // Rows are stored from the top down while y grows upwards: on a board 5 high, y = 4 reads row
    // 0 and y = 0 reads row 4. A position without an entry gives -1.
    int InitNum(Vec2 p) const {
        const int r = gm_.BoardHeight - 1 - static_cast<int>(p.y);
        const int x = static_cast<int>(p.x);
        if (r < 0 || static_cast<size_t>(r) >= gm_.BoardInitNums.size()) return -1;
        const auto& row = gm_.BoardInitNums[static_cast<size_t>(r)];
        return static_cast<size_t>(x) < row.size() ? row[static_cast<size_t>(x)] : -1;
    }

    void Looks(const game::BoardItem& c) {
        const std::string at = P(c.Pos);
        if (c.mColorType == content::kOutsideColor) {
            if (Shown(c.BoardColor) || Shown(c.BoardNum))
                Fail(at + ": an outside cell shows its dot or number");
            return;
        }
        // A number is drawn only from 2 up. A count of 1 shows the root marker on a root and
        // neither of the two elsewhere.
        if (Shown(c.BoardNum) != (c.mNum > 1)) Fail(at + ": number shown does not match count");
        if (c.mNum > 1 && c.BoardNum && c.BoardNum->sprite() && c.BoardNum->sprite()->picture &&
            c.BoardNum->sprite()->picture->text != std::to_string(c.mNum))
            Fail(at + ": shows the picture " + c.BoardNum->sprite()->picture->text + " for " +
                 std::to_string(c.mNum));
        const float s = c.DotScale();
        if (c.BoardColor && std::abs(c.BoardColor->scale().x - s) > 1e-4f)
            Fail(at + ": dot size does not match count");
        if (Shown(c.BoardRoot) != (c.mNum == 1 && c.IsRoot))
            Fail(at + ": root marker does not match");
        if (c.mColorType > 0 && c.BoardColor && c.BoardColor->sprite() &&
            static_cast<size_t>(c.mColorType) < gm_.ColorList.size() &&
            c.BoardColor->sprite()->color != gm_.ColorList[static_cast<size_t>(c.mColorType)])
            Fail(at + ": dot is not in its path colour");
        if (c.mColorType == 0 && c.BoardColor && c.BoardColor->sprite()) {
            // An unhinted free dot is the theme's empty dot; a hinted one wears its tint.
            const engine::Engine* eng = c.BoardColor->engine();
            const bool themed = c.BoardColor->style().role == engine::Role::EmptyDot;
            const engine::Color want = themed && eng && eng->styleTable()
                                           ? eng->styleTable()->Get(c.BoardColor->style())
                                           : c.DefaultColor;
            // The two flags must differ: a free dot is either themed or hinted. Equal values mean
            // a hinted dot still in the theme's role, or an unhinted one that has lost it.
            if (themed == (c.HintColorType != 0) || c.BoardColor->sprite()->color != want)
                Fail(at + ": free dot is not in its default colour");
        }
        // The order matters, since link code 1 to 4 picks bar code - 1: up, down, left, right.
        // With ConnectFirst 3 and ConnectSecond 1, just the left and up bars may show.
        const engine::Node* bars[4] = {c.ConnectUp, c.ConnectDown, c.ConnectLeft, c.ConnectRight};
        for (int code = 1; code <= 4; ++code)
            if (Shown(bars[code - 1]) != (c.ConnectFirst == code || c.ConnectSecond == code))
                Fail(at + ": link bar " + std::to_string(code) + " does not match the links");
        if (Shown(c.ErrorUp) != !c.ValidUp) Fail(at + ": upper error mark does not match");
        if (Shown(c.ErrorRight) != !c.ValidRight) Fail(at + ": right error mark does not match");
    }

    // Works out the four flags afresh. A side is in conflict when the neighbour there has the same
    // colour but neither of its links names this cell. If (2,3) and (2,4) share a colour and (2,4)
    // links elsewhere, ValidUp of (2,3) must be false. Free and outside cells must have all four
    // flags true.
    void Validity(const game::BoardItem& c) {
        bool side[4] = {true, true, true, true};
        if (c.mNum != 0) {
            const Vec2 p = c.Pos;
            const Vec2 around[4] = {{p.x, p.y + 1}, {p.x, p.y - 1}, {p.x - 1, p.y}, {p.x + 1, p.y}};
            for (int s = 0; s < 4; ++s) {
                const game::BoardItem* n = At(around[s]);
                if (n && n->mColorType != content::kOutsideColor &&
                    c.mColorType != content::kOutsideColor && n->mColorType == c.mColorType &&
                    n->NextPos != c.Pos && n->PrePos != c.Pos)
                    side[s] = false;
            }
        }
        const bool valid = side[0] && side[1] && side[2] && side[3];
        if (c.IsValid != valid || c.ValidUp != side[0] || c.ValidDown != side[1] ||
            c.ValidLeft != side[2] || c.ValidRight != side[3])
            Fail(P(c.Pos) + ": validity flags do not match the conflicts around it");
    }

    void Cell(int x, int y) {
        const Vec2 p{static_cast<float>(x), static_cast<float>(y)};
        const game::BoardItem* c = At(p);
        if (!c) {
            Fail("no cell at " + P(p));
            return;
        }
        if (c->Pos != p) Fail("the cell at " + P(p) + " thinks it is at " + P(c->Pos));
        const Vec2 none = gm_.NoneVec2;
        // An outside cell is stored as a root of its own with a count of 1 and no links, and must
        // stay that way.
        if (c->mColorType == content::kOutsideColor) {
            if (c->mNum != 1 || !c->IsRoot || c->MasterPos != p || c->NextPos != none ||
                c->PrePos != none || c->ConnectFirst != 0 || c->ConnectSecond != 0)
                Fail(P(p) + ": outside cell changed");
        } else if (c->mNum == 0) {
            // A count of 0 means free, so colour, root, links and seniority must all be back at
            // their empty values. Empty seniority is -1, because 0 belongs to a root.
            if (c->mColorType != 0 || c->MasterPos != none || c->NextPos != none ||
                c->PrePos != none || c->Seniority != -1 || c->ConnectFirst != 0 ||
                c->ConnectSecond != 0)
                Fail(P(p) + ": free cell holds path state");
            if (c->IsRoot) Fail(P(p) + ": a root shows 0");
        } else if (!gm_.IsOnBoard(c->MasterPos)) {
            Fail(P(p) + ": path cell with no root");
        }
        Looks(*c);
        Validity(*c);
    }

    // Follows one path from root to head, checking each link from both ends and adding up the
    // counts for the comparison at the end.
    void Path(const game::BoardItem& root) {
        const std::string at = P(root.Pos);
        if (root.MasterPos != root.Pos) Fail(at + ": root's MasterPos is " + P(root.MasterPos));
        if (root.PrePos != gm_.NoneVec2 || root.ConnectFirst != 0)
            Fail(at + ": root has a previous cell");
        if (root.Seniority != 0)
            Fail(at + ": root's seniority is " + std::to_string(root.Seniority));
        const game::BoardItem* a = &root;
        int sum = a->mNum;
        visited_.insert({static_cast<int>(root.Pos.x), static_cast<int>(root.Pos.y)});
        const int limit = gm_.BoardWidth * gm_.BoardHeight;
        // A loop in NextPos would never reach NoneVec2, so the step limit, taken from the number
        // of cells, ends the walk. The head and sum checks are then skipped, as no head was found.
        for (int i = 0; a->NextPos != gm_.NoneVec2; ++i) {
            const game::BoardItem* b = At(a->NextPos);
            if (!b || i > limit) {
                Fail(at + ": path runs off at " + P(a->Pos));
                return;
            }
            const Vec2 d = b->Pos - a->Pos;
            if (std::abs(d.x) + std::abs(d.y) != 1) Fail(P(a->Pos) + " links to a non-neighbour");
            const int code = game::GameManager::DirectOf(a->Pos, b->Pos);
            if (a->ConnectSecond != code) Fail(P(a->Pos) + ": second link is not toward next");
            // The two ends of a link carry opposite codes: a step that leaves a to the right must
            // enter b from the left.
            if (b->ConnectFirst != game::GameManager::Opp(code))
                Fail(P(b->Pos) + ": first link is not toward previous");
            if (b->PrePos != a->Pos) Fail(P(b->Pos) + ": PrePos does not point back");
            if (b->MasterPos != root.Pos) Fail(P(b->Pos) + ": MasterPos is not its root " + at);
            if (b->mColorType != root.mColorType) Fail(P(b->Pos) + ": colour is not its root's");
            if (b->Seniority != a->Seniority + 1)
                Fail(P(b->Pos) + ": seniority does not grow by 1");
            // Cells before the head keep a count of 1 each, and the head holds the rest.
            if (a->mNum != 1)
                Fail(P(a->Pos) + ": inside a path but shows " + std::to_string(a->mNum));
            // The insert fails when the cell is already in the set, through another path or an
            // earlier step of this one.
            if (!visited_.insert({static_cast<int>(b->Pos.x), static_cast<int>(b->Pos.y)}).second)
                Fail(P(b->Pos) + ": on two paths");
            sum += b->mNum;
            a = b;
        }
        if (a->ConnectSecond != 0) Fail(P(a->Pos) + ": the head links onwards");
        if (a->mNum < 1) Fail(P(a->Pos) + ": the head shows 0");
        const int want = InitNum(root.Pos);
        // Drawing a path moves the root's starting number along without changing the total. A root
        // of 5 drawn over three cells reads 1, 1, 3, which adds up to 5. An undrawn root is its
        // own head and still shows the full 5.
        if (sum != want)
            Fail(at + ": path counts add up to " + std::to_string(sum) + ", not " +
                 std::to_string(want));
    }

    const game::GameManager& gm_;
    std::ostringstream out_;
    int failures_ = 0;
    std::set<std::pair<int, int>> visited_;
};

}  // namespace

std::string CheckBoardInvariants(const game::GameManager& gm) {
    return Checker(gm).Run();
}

}  // namespace autoplay
