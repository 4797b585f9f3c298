/*
 * Plays the game's own boards in a headless app, from the first press to the finish, and checks
 * what the game shows and stores. Each board is solved from its starting numbers, the resulting
 * paths become touches or key presses sent through the script driver, and the cells are compared
 * after each step. Run goes through the tutorial board and then the maps, while KeysThatSolve
 * plays one board and returns the keys it pressed. The code reaches the game through its static
 * instances, so the tutorial's app is gone before the one for the maps is made. A failed check
 * throws Failure, which ends that board and becomes the error in its report.
 */
#include "autoplay.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <sstream>

#include "app/app.h"
#include "app/script_driver.h"
#include "board/board_cursor.h"
#include "board/board_item.h"
#include "board/game_manager.h"
#include "content/cells.h"
#include "content/solver.h"
#include "engine/engine.h"
#include "engine/store.h"
#include "invariants.h"
#include "keys/keys.h"
#include "platform/backend/recorder.h"
#include "screens/key_input.h"
#include "screens/level_btn.h"
#include "screens/ui_manager.h"

namespace autoplay {

namespace {

using engine::Vec2;

// A negative map number marks the tutorial board, as PlayTutorial sets it in its report.
std::string Where(int map, int level) {
    if (map < 0) return "tutorial board 0";
    return "map " + std::to_string(map) + " level " + std::to_string(level);
}

// Thrown from any depth to give up the current board. The play functions catch it by this type and
// copy the text into a report; it does not derive from std::exception, so a handler for that would
// miss it.
struct Failure {
    std::string what;
};

// The hands of the autoplayer: it turns moves into script lines, counts them in the report and
// checks the board after each one. It keeps references to the app and the report, so both must
// outlive it. PlayMaps makes a new one per board, which gives each board its own counts.
class Player {
  public:
    Player(app::App& app, BoardReport& report, bool checkEveryEvent, bool keys = false)
        : app_(app), driver_(app), report_(report), check_(checkEveryEvent), keys_(keys) {}

    // Throws where there is no game, so callers can use the reference without a check of their
    // own.
    game::GameManager& Gm() {
        if (!game::GameManager::instance) throw Failure{"no GameManager"};
        return *game::GameManager::instance;
    }

    // Any result but kOk ends the board. Code that can live with a refused line calls the driver
    // directly, as Chaos does for the undo button.
    void Line(const std::string& line) {
        if (driver_.RunLine(line) != app::ScriptDriver::kOk)
            throw Failure{"script line \"" + line + "\" failed: " + driver_.lastError()};
    }

    // `phase` is down, drag or up, and x and y are board cells. The event is counted before the
    // check, so the number in a failure message is that of the event that broke the rule.
    void Touch(const char* phase, int x, int y) {
        Line(std::string(phase) + " cell:" + std::to_string(x) + "," + std::to_string(y));
        ++report_.events;
        Check();
    }
    // A touch anywhere on the screen (between cells, beside the board).
    void TouchPx(const char* phase, Vec2 px) {
        engine::Engine& e = app_.engine();
        // Keeps the point on the screen: at a width of 1080 the last valid x is 1079. Gestures
        // beside an edge cell would otherwise aim outside.
        px.x = std::clamp(px.x, 0.0f, static_cast<float>(e.screenWidth() - 1));
        px.y = std::clamp(px.y, 0.0f, static_cast<float>(e.screenHeight() - 1));
        char buf[96];
        std::snprintf(buf, sizeof buf, "%s %.2f %.2f", phase, px.x, px.y);
        Line(buf);
        ++report_.events;
        Check();
    }

    // Does nothing unless checking was asked for, so calls to it can stand after every event.
    void Check() {
        if (!check_) return;
        std::string broken = CheckBoardInvariants(Gm());
        if (!broken.empty())
            throw Failure{"after event " + std::to_string(report_.events) + ": " + broken};
    }

    // The script line carries milliseconds: 0.05 becomes "wait 0.050", and anything under half a
    // millisecond rounds to no wait.
    void Wait(double seconds) {
        char buf[48];
        std::snprintf(buf, sizeof buf, "wait %.3f", seconds);
        Line(buf);
    }

    // A place with no cell counts as taken, so the corner choice in PlayPath treats the edge of
    // the board like an occupied cell.
    bool Taken(int x, int y) {
        const game::BoardItem* c =
            Gm().GetBoardItem(Vec2(static_cast<float>(x), static_cast<float>(y)));
        return !c || c->mNum != 0;
    }

    const game::BoardItem& Cell(int x, int y) {
        const game::BoardItem* c =
            Gm().GetBoardItem(Vec2(static_cast<float>(x), static_cast<float>(y)));
        if (!c) throw Failure{"no cell " + std::to_string(x) + "," + std::to_string(y)};
        return *c;
    }

    // Lays one root's path as a player would: press the root, drag cell by cell, take a
    // corner with one diagonal drag where the path turns and the head has 3 or more (and
    // the game's corner choice is the path's own cell), release.
    void PlayPath(const levels::RootPath& path) {
        int x = path.x, y = path.y;
        const Vec2 root(static_cast<float>(x), static_cast<float>(y));
        if (keys_)
            KeyHold(x, y);
        else
            Touch("down", x, y);
        // The number at the path's head, which falls by one with each cell laid: a root of 4 has
        // heads of 3, 2 and 1. The Expect calls below compare the game with this running value.
        int left = Cell(x, y).mNum;
        auto step = [](int code, int& cx, int& cy) {
            switch (code) {
                case levels::kUp:
                    ++cy;
                    break;
                case levels::kDown:
                    --cy;
                    break;
                case levels::kLeft:
                    --cx;
                    break;
                case levels::kRight:
                    ++cx;
                    break;
                default:
                    break;
            }
        };
        const auto& codes = path.codes;
        for (size_t i = 0; i < codes.size();) {
            // Two different codes in a row mean a corner, because a valid path does not turn
            // straight back on itself.
            const bool turn = i + 1 < codes.size() && codes[i] != codes[i + 1];
            int cx = x, cy = y;
            step(codes[i], cx, cy);
            int tx = cx, ty = cy;
            if (turn) step(codes[i + 1], tx, ty);
            bool diagonal = false;
            // A diagonal lays two cells at once, so the head needs at least 3 to end at 1.
            if (turn && left >= 3) {
                const bool horizontalFirst =
                    codes[i] == levels::kLeft || codes[i] == levels::kRight;
                // The game takes the corner in the head's row when it is free.
                const int ax = x + (tx > x ? 1 : -1);
                // The corner must be the path's own cell. From (2, 2) going up then right, the
                // path wants (2, 3), but the game would take (3, 2) while that is free, so the
                // diagonal is used only when (3, 2) is taken. Going right first, the wanted corner
                // is (3, 2) itself.
                diagonal = horizontalFirst || Taken(ax, y);
            }
            if (diagonal) {
                // The chord names the two directions in the path's order, for example
                // "shift+up+right".
                if (keys_)
                    Key("shift+" + std::string(KeyName(codes[i])) + "+" + KeyName(codes[i + 1]));
                else
                    Touch("drag", tx, ty);
                ++report_.diagonals;
                // The path has already passed the corner, so it shows 1 and the new head carries
                // the rest: from a head of 5, the corner shows 1 and the target 3.
                Expect(cx, cy, root, 1);
                Expect(tx, ty, root, left - 2);
                left -= 2;
                x = tx;
                y = ty;
                i += 2;
            } else {
                if (keys_)
                    Key(KeyName(codes[i]));
                else
                    Touch("drag", cx, cy);
                Expect(cx, cy, root, left - 1);
                left -= 1;
                x = cx;
                y = cy;
                i += 1;
            }
        }
        // Enter both takes hold and lets go, so a missed release would make the next path's Enter
        // do the opposite of what is meant.
        if (keys_) {
            Key("enter");
            if (Cursor().holding()) throw Failure{"enter did not let go of the path"};
        } else {
            Touch("up", x, y);
        }
    }

    // Any code other than up, down and left comes out as "right", so callers must pass a real
    // direction.
    static const char* KeyName(int code) {
        switch (code) {
            case levels::kUp:
                return "up";
            case levels::kDown:
                return "down";
            case levels::kLeft:
                return "left";
            default:
                return "right";
        }
    }

    // Tab until the ring is on `control`, then Enter presses it.
    void TabTo(const std::string& control) {
        // The whole focus text is compared, so this string has to match FocusJson's output to the
        // letter.
        const std::string want = "{\"control\":\"" + control + "\"}";
        // Tab is sent before the first look, so a ring already on the control has to come round
        // again. Forty presses bound the search if the control is not in the ring.
        for (int i = 0; i < 40; ++i) {
            Key("tab");
            if (game::FocusJson(app_.engine()) == want) {
                Key("enter");
                return;
            }
        }
        throw Failure{"Tab never reached " + control};
    }

    void Key(const std::string& name) {
        // Logged before it is sent, so the log also holds a key that then fails.
        if (keyLog) keyLog->push_back(name);
        Line("key " + name);
        ++report_.events;
        Check();
        // The cursor stays on the board's shape, never on a gap of a diamond.
        if (game::BoardCursor* c = game::BoardCursor::Of(app_.engine(), false); c && c->shown()) {
            // The cursor may be missing or hidden, and then there is nothing to check. When it
            // shows, it must stand on an existing cell that is not marked as outside.
            const game::BoardItem* under = Gm().GetBoardItem(c->cell());
            if (!under || under->mColorType == content::kOutsideColor)
                throw Failure{"after \"" + name + "\" the cursor is off the board's shape at " +
                              std::to_string(int(c->cell().x)) + "," +
                              std::to_string(int(c->cell().y))};
        }
    }

    // For callers that cannot go on without a cursor; Key and KeyHold look it up themselves
    // because they accept its absence.
    game::BoardCursor& Cursor() {
        game::BoardCursor* c = game::BoardCursor::Of(app_.engine(), false);
        if (!c) throw Failure{"no board cursor"};
        return *c;
    }

    // Walks the cursor to (x, y) with the arrows, the way the cursor moves over the
    // board's shape, and takes hold there with Enter.
    void KeyHold(int x, int y) {
        game::BoardCursor* c = game::BoardCursor::Of(app_.engine(), false);
        // This has to come before the start cell is read below, since until then there may be no
        // cursor to ask.
        if (!c || !c->shown()) Key("right");  // the first key shows the cursor
        const Vec2 goal(static_cast<float>(x), static_cast<float>(y));
        const game::GameManager& gm = Gm();
        // Breadth first over the cursor's own moves.
        const int w = gm.BoardWidth, h = gm.BoardHeight;
        // `from` holds the index of the cell before, with -2 for not reached and -1 for the start;
        // `how` holds the step code that led there. Both are filled on the first visit, which in a
        // breadth first search is a shortest route.
        std::vector<int> from(static_cast<size_t>(w * h), -2);
        std::vector<int> how(static_cast<size_t>(w * h), -1);
        const int kDx[4] = {0, 0, -1, 1}, kDy[4] = {1, -1, 0, 0};
        const int codes[4] = {levels::kUp, levels::kDown, levels::kLeft, levels::kRight};
        // Cells are numbered column by column: on a board 5 high, (2, 3) is 2 * 5 + 3 = 13.
        auto index = [&](Vec2 p) { return static_cast<int>(p.x) * h + static_cast<int>(p.y); };
        const Vec2 start = Cursor().cell();
        std::vector<Vec2> queue{start};
        from[static_cast<size_t>(index(start))] = -1;
        for (size_t q = 0; q < queue.size(); ++q)
            for (int d = 0; d < 4; ++d) {
                // The game's own rule says where each arrow leads, so the route stays right where
                // a move jumps a gap. A move that ends on a cell already reached, the present one
                // included, is skipped.
                const Vec2 n = game::BoardCursor::NextCell(gm, queue[q], kDx[d], kDy[d]);
                if (from[static_cast<size_t>(index(n))] != -2) continue;
                from[static_cast<size_t>(index(n))] = index(queue[q]);
                how[static_cast<size_t>(index(n))] = codes[d];
                queue.push_back(n);
            }
        if (from[static_cast<size_t>(index(goal))] == -2)
            throw Failure{"the cursor cannot reach " + std::to_string(x) + "," + std::to_string(y)};
        // Collected from the goal back to the start and sent in reverse. If the cursor is already
        // on the goal the route is empty and Enter follows at once.
        std::vector<int> route;
        for (int at = index(goal); from[static_cast<size_t>(at)] != -1;
             at = from[static_cast<size_t>(at)])
            route.push_back(how[static_cast<size_t>(at)]);
        for (auto it = route.rbegin(); it != route.rend(); ++it) Key(KeyName(*it));
        // The route was computed, not observed, so the real cursor is compared before Enter;
        // otherwise a wrong cell could be taken hold of.
        if (Cursor().cell() != goal)
            throw Failure{"the cursor did not reach " + std::to_string(x) + "," +
                          std::to_string(y)};
        Key("enter");
        if (!Cursor().holding())
            throw Failure{"enter took no hold of " + std::to_string(x) + "," + std::to_string(y)};
    }

    // A cell is right when it belongs to the expected root and shows the expected number. Both are
    // compared, as a neighbouring path could show the same number.
    void Expect(int x, int y, Vec2 root, int count) {
        const game::BoardItem& c = Cell(x, y);
        if (c.MasterPos != root || c.mNum != count)
            throw Failure{
                "cell " + std::to_string(x) + "," + std::to_string(y) + " shows " +
                std::to_string(c.mNum) + " of root " + std::to_string(int(c.MasterPos.x)) + "," +
                std::to_string(int(c.MasterPos.y)) + ", expected " + std::to_string(count) +
                " of " + std::to_string(int(root.x)) + "," + std::to_string(int(root.y))};
    }

    // Random gestures that a restless player makes: presses anywhere (fold-backs, other
    // paths, free cells), drags to neighbours, diagonals, jumps and between cells, undos.
    void Chaos(std::mt19937& rng, int gestures) {
        // The gestures are touches even when the player is set to use keys, and so are those of
        // ClearBoard.
        game::GameManager& gm = Gm();
        const int w = gm.BoardWidth, h = gm.BoardHeight;
        std::uniform_int_distribution<int> cellX(0, w - 1), cellY(0, h - 1), pick(0, 99);
        // Random drags can solve the board by chance, and the game then stops taking moves, so
        // both loops here watch IsGameEnable.
        for (int g = 0; g < gestures && Gm().IsGameEnable; ++g) {
            // One roll from 0 to 99 picks the kind of gesture: below 12 an undo, 12 to 59 a press
            // that looks for a path first, and from 60 a press anywhere.
            const int what = pick(rng);
            if (what < 12) {
                // If the button cannot be tapped, the undo is called directly, so the gesture
                // still happens and the refused line does not fail the board.
                if (driver_.RunLine("tap UndoBtn") != app::ScriptDriver::kOk) Gm().Undo();
                ++report_.undos;
                Check();
                continue;
            }
            int x = cellX(rng), y = cellY(rng);
            if (what < 60) {
                // Mostly start on a path so that the drags do something.
                for (int tries = 0; tries < 8 && Cell(x, y).MasterPos == gm.NoneVec2; ++tries) {
                    // Up to eight new picks for a cell that belongs to a path; on an empty board
                    // the last pick is used as it is.
                    x = cellX(rng);
                    y = cellY(rng);
                }
            }
            Touch("down", x, y);
            std::uniform_int_distribution<int> drags(1, 7);
            const int n = drags(rng);
            for (int d = 0; d < n && Gm().IsGameEnable; ++d) {
                // Four neighbours, four diagonals and two jumps of two cells. The roll has 100
                // values, so the remainder by 10 picks each move equally often.
                static const int kMoves[][2] = {{0, 1},  {0, -1}, {-1, 0},  {1, 0}, {1, 1},
                                                {-1, 1}, {1, -1}, {-1, -1}, {2, 0}, {0, -2}};
                const auto& m = kMoves[pick(rng) % 10];
                // At the edge a move is cut back and may end on the cell it started from, which
                // makes a drag that goes nowhere.
                const int nx = std::clamp(x + m[0], 0, w - 1), ny = std::clamp(y + m[1], 0, h - 1);
                if (pick(rng) < 15) {
                    // Between cells: the finger line follows, nothing is laid twice.
                    Vec2 px;
                    // For a one-cell move, 0.45 stops just short of halfway: from x = 3 to the
                    // right it aims at 3.45. The tracked cell x, y is left alone, so the next drag
                    // starts from the last cell aimed at.
                    const float fx = static_cast<float>(x) + 0.45f * static_cast<float>(m[0]);
                    const float fy = static_cast<float>(y) + 0.45f * static_cast<float>(m[1]);
                    px = app_.engine().WorldToScreen(Gm().GetAbsPos(Vec2(fx, fy)));
                    TouchPx("drag", px);
                } else {
                    Touch("drag", nx, ny);
                    x = nx;
                    y = ny;
                }
            }
            // Sent even when the board finished during the drags, so no gesture leaves the finger
            // down for the next one.
            Touch("up", x, y);
        }
    }

    // Pulls every started path back into its root.
    void ClearBoard() {
        game::GameManager& gm = Gm();
        for (int x = 0; x < gm.BoardWidth; ++x)
            for (int y = 0; y < gm.BoardHeight; ++y) {
                const game::BoardItem& c = Cell(x, y);
                if (c.IsRoot && c.mColorType != content::kOutsideColor &&
                    c.NextPos != gm.NoneVec2) {
                    // Press and release on the root, without a drag between them, is what takes
                    // the path back. Roots with no next cell have nothing laid, and outside cells
                    // are passed over.
                    Touch("down", x, y);
                    Touch("up", x, y);
                }
            }
    }

    // The app and the report belong to the caller; the driver is the player's own.
    app::App& app_;
    app::ScriptDriver driver_;
    BoardReport& report_;
    bool check_;
    bool keys_;

  public:
    std::vector<std::string>* keyLog = nullptr;  // every key sent, when set
};

// Reads the board's starting numbers and not what the cells show now, so the answer is the same
// before and after random play. One solution is enough to play, hence the limit of 1, and a board
// without any is a failure.
std::vector<levels::RootPath> Solution(const game::GameManager& gm) {
    std::string error;
    levels::Board board =
        levels::Board::FromGrids(gm.BoardInitNums, gm.BoardInitColorTypes, &error);
    if (!error.empty()) throw Failure{"the board does not read: " + error};
    levels::SolveOptions so;
    so.limit = 1;
    levels::SolveResult r = levels::Solve(board, so);
    if (!r.error.empty()) throw Failure{"solver: " + r.error};
    if (r.solutions < 1) throw Failure{"the solver finds no solution"};
    return r.first;
}

// Reads a stored number, with `def` as the fallback passed to the store. It is unrelated to
// Player::Key, which presses a key.
int Key(app::App& app, const std::string& key, int def) {
    return app.store().GetInt(key, def);
}

// The four notes must follow one another with no other sound between them. Adding the chord's
// length to i, and not subtracting it from the size, keeps a list shorter than four from wrapping
// round to a huge bound.
bool HasChord(const std::vector<std::string>& sounds) {
    const std::vector<std::string> chord = {"C3", "E3", "G3", "C4"};
    for (size_t i = 0; i + chord.size() <= sounds.size(); ++i)
        if (std::equal(chord.begin(), chord.end(), sounds.begin() + static_cast<long>(i)))
            return true;
    return false;
}

// The process id keeps parallel runs apart and the counter keeps calls within one run apart. The
// folder is emptied first, because a process id can come round again and find an old folder of the
// same name. Removing it afterwards is up to the caller.
std::filesystem::path FreshDir() {
    static int counter = 0;
    auto dir = std::filesystem::temp_directory_path() /
               ("td-autoplay-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

// Looks first and then waits in steps of 0.05 seconds, so a condition that already holds costs no
// time. The last look after the loop counts a change made by the final step.
bool WaitFor(Player& p, const std::function<bool()>& ready, double seconds) {
    for (double t = 0; t < seconds; t += 0.05) {
        if (ready()) return true;
        p.Wait(0.05);
    }
    return ready();
}

// Controls appear after delays and animations, so a tap sent at once could miss; three seconds
// without the control fail the board.
void TapWhenShown(Player& p, app::App& app, const std::string& name) {
    if (!WaitFor(
            p, [&] { return app.engine().FindShownMember(name) != nullptr; }, 3))
        throw Failure{"\"" + name + "\" never showed"};
    p.Line("tap " + name);
}

// The level list marks the stored level, and only while it shows the stored map.
void CheckLevelListMark() {
    const game::UiManager* ui = game::UiManager::instance;
    if (!ui) throw Failure{"no UiManager"};
    // Read from the store and not from the game's fields, since the stored level is what the mark
    // should follow.
    const int storedMap = game::keys::ReadMapNum(ui->engine()),
              storedLevel = game::keys::ReadLevelNum(ui->engine());
    for (size_t i = 0; i < ui->LevelBtnList.size(); ++i) {
        const game::LevelBtn* b = ui->LevelBtnList[i];
        // With map 2 level 5 stored, a list showing map 2 must mark button 5 and no other, and a
        // list showing map 3 must mark none. Each button is tested both for a missing mark and for
        // one too many.
        const bool want = ui->TempMapNum == storedMap && static_cast<int>(i) == storedLevel;
        const bool marked = b && b->CurrentMark && b->CurrentMark->ActiveInHierarchy();
        if (marked != want)
            throw Failure{"the level list of map " + std::to_string(ui->TempMapNum) +
                          (marked ? " marks" : " does not mark") + " level " + std::to_string(i) +
                          " (stored: map " + std::to_string(storedMap) + " level " +
                          std::to_string(storedLevel) + ")"};
    }
}

// Opens map `map` level `level` through the menus. `start`: from the first screen of a
// fresh run; otherwise from a finished board, by the way back in chosen by `turn`.
void EnterThroughMenus(Player& p, app::App& app, int map, int level, bool start, int turn,
                       BoardReport& report) {
    auto tap = [&](const std::string& name) { TapWhenShown(p, app, name); };
    // Shared by the ways that pick the map by hand. It waits until the wanted level button shows
    // before it looks at the marks, because an unopened list has nothing to compare.
    auto fromMapList = [&] {
        tap("MapBtnList:" + std::to_string(map));
        if (!WaitFor(
                p,
                [&] {
                    return app.engine().FindShownMember("LevelBtnList:" + std::to_string(level));
                },
                3))
            throw Failure{"the level list of map " + std::to_string(map) + " never showed"};
        CheckLevelListMark();
        tap("LevelBtnList:" + std::to_string(level));
    };
    if (start) {
        // In each way in, the route is noted before the taps, so a tap that fails is reported with
        // the way it was on.
        report.route = "new game, map list, level list";
        tap("FNewGameBtn");
        fromMapList();
    } else {
        // Every way back in waits for the way on: the finish's chain of delayed calls
        // ends there, and nothing cancels it.
        if (!WaitFor(
                p, [&] { return app.engine().FindShownMember("NextBtn") != nullptr; }, 6))
            throw Failure{"the Next button never showed"};
        // The caller passes map + level, so level 5 comes in by way 1 on map 0 and by way 2 on map
        // 1.
        switch (turn % 4) {
            case 0:
                report.route = "map button, map list, level list";
                tap("MapBtn");
                fromMapList();
                break;
            case 1: {
                report.route = "back, level list";
                tap("BackBtn");
                const game::UiManager* ui = game::UiManager::instance;
                // These differ after the last level of a map, when the wanted board lies on the
                // next one.
                if (ui && ui->TempMapNum != map) {
                    // The list opens on the map just finished: over to the next one.
                    CheckLevelListMark();
                    report.route = "back, level list, maps back, map list, level list";
                    tap("MapsBackBtn");
                    fromMapList();
                } else {
                    if (!WaitFor(
                            p,
                            [&] {
                                return app.engine().FindShownMember("LevelBtnList:" +
                                                                    std::to_string(level));
                            },
                            3))
                        throw Failure{"back opened no level list"};
                    CheckLevelListMark();
                    tap("LevelBtnList:" + std::to_string(level));
                }
                break;
            }
            // This way and the next name neither map nor level, so they rely on the game's own
            // record of what comes next; the check at the end shows whether it led to the right
            // board.
            case 2:
                report.route = "back, maps back twice, first screen continue";
                tap("BackBtn");
                tap("MapsBackBtn");
                tap("MapsBackBtn");
                tap("FContinueBtn");
                break;
            default:
                report.route = "map button, maps continue, next";
                tap("MapBtn");
                tap("ContinueBtn");
                tap("NextBtn");
                break;
        }
    }
    const game::UiManager* ui = game::UiManager::instance;
    // The common end of all the ways: the right board has to take moves and neither menu may lie
    // over it. A board that loaded behind a menu still fails.
    if (!WaitFor(
            p,
            [&] {
                const game::GameManager* gm = game::GameManager::instance;
                return gm && gm->IsGameEnable && gm->MapNum == map && gm->LevelNum == level && ui &&
                       !ui->FirstBg->ActiveInHierarchy() && !ui->MapsBg->ActiveInHierarchy();
            },
            2))
        throw Failure{"\"" + report.route + "\" did not open the level on the game screen"};
}

// The tutorial gets a folder of its own and starts without any stored settings given, because it
// is meant to open by itself on a first run.
void PlayTutorial(const Options& options, Summary& summary) {
    BoardReport report;
    report.map = -1;
    const auto dir =
        options.dataDir.empty() ? FreshDir() : std::filesystem::path(options.dataDir) / "tutorial";
    std::filesystem::create_directories(dir);
    app::Options ao;
    ao.headless = true;
    ao.dataDir = dir.string();
    app::App app(ao);
    try {
        if (!app.ok()) throw Failure{"the app did not start: " + app.error()};
        Player p(app, report, options.checkEveryEvent, options.keys);
        if (!WaitFor(
                p,
                [] {
                    return game::GameManager::instance &&
                           !game::GameManager::instance->BoardItemList.empty();
                },
                5))
            throw Failure{"the first run opened no board"};
        if (p.Gm().TutorialNum != 0) throw Failure{"the first run did not open the tutorial"};
        // A copy of everything stored, compared after the finish: unlike the levels, the tutorial
        // must not leave a score, a passed level or a count behind.
        const auto keysBefore = app.store().All();
        auto paths = Solution(p.Gm());
        // Drops the sounds made while the board opened, so the chord looked for later belongs to
        // this play.
        app.recorder().sounds.Take();
        for (const auto& path : paths) {
            // Each step of the tutorial opens its cells after a short delay.
            p.Wait(1.5);
            p.PlayPath(path);
        }
        if (p.Gm().IsGameEnable) throw Failure{"the solved tutorial board did not finish"};
        if (p.Gm().TutorialNum != 3) throw Failure{"the tutorial did not reach step 3"};
        if (!HasChord(app.recorder().sounds.Take())) throw Failure{"no finish chord"};
        auto keysAfter = app.store().All();
        if (keysAfter != keysBefore) throw Failure{"finishing the tutorial changed stored keys"};
        report.ok = true;
    } catch (const Failure& f) {
        report.error = f.what;
    }
    // Reached with or without a failure, so the tutorial always has its line in the summary.
    summary.boards.push_back(report);
}

void PlayMaps(const Options& options, Summary& summary) {
    const auto dir =
        options.dataDir.empty() ? FreshDir() : std::filesystem::path(options.dataDir) / "maps";
    std::filesystem::create_directories(dir);
    app::Options ao;
    ao.headless = true;
    ao.dataDir = dir.string();
    // A player who has answered the rating prompt for good, with no advert ever filled:
    // both would be modal covers, and the autoplayer plays boards, not covers.
    ao.sets = {{"hasSeenTutorial", 1}, {"starNum", 6}};
    ao.adFill = "never";
    // Without the menus the app opens straight on level 0 of the first map; with them these stay
    // unset and the app starts on its first screen.
    if (!options.throughMenus) {
        ao.map = options.firstMap;
        ao.level = 0;
    }
    app::App app(ao);
    BoardReport setup;
    // Used for waits that belong to no board, with a report of its own, so they do not add to any
    // board's counts.
    Player boot(app, setup, false);
    // Through the menus the run starts on the first screen of a returning player.
    auto ready = [&] {
        if (options.throughMenus) return app.engine().FindShownMember("FNewGameBtn") != nullptr;
        return game::GameManager::instance && !game::GameManager::instance->BoardItemList.empty() &&
               game::GameManager::instance->MapNum == options.firstMap;
    };
    if (!app.ok() || !WaitFor(boot, ready, 5)) {
        // If the app or its first screen does not come up, no board can be played, so the run ends
        // with this one failed entry.
        setup.map = options.firstMap;
        setup.error = app.ok() ? (options.throughMenus ? "the first screen did not open"
                                                       : "the requested board did not open")
                               : app.error();
        summary.boards.push_back(setup);
        return;
    }
    bool enter = options.throughMenus;  // the next board still has to be opened
    bool fresh = true;                  // ... from the first screen
    for (int map = options.firstMap; map <= options.lastMap; ++map) {
        for (int level = 0; level < 20; ++level) {
            BoardReport report;
            report.map = map;
            report.level = level;
            Player p(app, report, options.checkEveryEvent, options.keys);
            try {
                // The way in turns with the level and shifts with the map, so that each
                // way also crosses from one map into the next.
                if (enter) EnterThroughMenus(p, app, map, level, fresh, map + level, report);
                enter = fresh = false;
                game::GameManager& gm = p.Gm();
                // Confirms that the way here, by menu, by Next button or by recovery from a
                // failure, led to the board whose number goes into the report.
                if (gm.MapNum != map || gm.LevelNum != level || !gm.IsGameEnable)
                    throw Failure{"the board open is map " + std::to_string(gm.MapNum) + " level " +
                                  std::to_string(gm.LevelNum)};
                // The stored values are read before play because the checks after the finish look
                // at the change. A data folder that was used before may hold this level as passed,
                // and then neither score nor passed count may rise.
                const bool firstPass = Key(app, game::keys::LevelPass(map, level), 0) != 1;
                const int total = Key(app, "totalScore", 0);
                const int passed = Key(app, game::keys::HasPassedNum(map), 0);
                const int times = Key(app, "gameTimes", 0);
                const int score =
                    game::UiManager::instance && static_cast<size_t>(map) <
                                                     game::UiManager::instance->MapScoreList.size()
                        ? game::UiManager::instance->MapScoreList[static_cast<size_t>(map)]
                        : -1;
                if (options.chaos) {
                    // Each board has its own sequence that depends on nothing but the seed and its
                    // place: map 2 level 3 adds 43. A failure therefore repeats without the
                    // gestures of the boards before it.
                    std::mt19937 rng(options.seed * 7919u +
                                     static_cast<uint32_t>(map * 20 + level));
                    p.Chaos(rng, options.chaosGestures);
                    if (p.Gm().IsGameEnable) p.ClearBoard();
                }
                app.recorder().sounds.Take();
                app.recorder().events.Take();
                if (p.Gm().IsGameEnable)
                    for (const auto& path : Solution(p.Gm())) p.PlayPath(path);
                if (p.Gm().IsGameEnable) throw Failure{"the solved board did not finish"};
                if (!HasChord(app.recorder().sounds.Take())) throw Failure{"no finish chord"};
                // The keys and the score.
                if (Key(app, game::keys::LevelPass(map, level), 0) != 1)
                    throw Failure{"levelPass not stored"};
                // With a total of 100 and a map score of 5, a first pass must give 105 and a
                // replay must leave 100.
                const int wantTotal = firstPass ? total + score : total;
                if (Key(app, "totalScore", 0) != wantTotal)
                    throw Failure{"totalScore " + std::to_string(Key(app, "totalScore", 0)) +
                                  ", expected " + std::to_string(wantTotal)};
                if (Key(app, game::keys::HasPassedNum(map), 0) != passed + (firstPass ? 1 : 0))
                    throw Failure{"hasPassedNum not raised"};
                // Unlike the score and the passed count, this one rises with each finish, replays
                // included.
                if (Key(app, "gameTimes", 0) != times + 1) throw Failure{"gameTimes not raised"};
                // After level 19 comes level 0 of the next map, and after map 9 comes map 0, so
                // finishing map 9 level 19 must store map 0 level 0.
                const int nextLevel = level == 19 ? 0 : level + 1;
                const int nextMap = level == 19 ? (map + 1) % 10 : map;
                if (Key(app, "levelNum", -1) != nextLevel || Key(app, "mapNum", -1) != nextMap)
                    throw Failure{"the stored next level is map " +
                                  std::to_string(Key(app, "mapNum", -1)) + " level " +
                                  std::to_string(Key(app, "levelNum", -1))};
                bool sent = false;
                // The event has to name this very finish: map 2 level 7, finished when the count
                // stood at 4, must carry "2 - 7_" and "5_". Other events in the list are ignored.
                for (const auto& ev : app.recorder().events.Take())
                    if (ev.name == "GameFinish" && ev.params.size() == 2 &&
                        ev.params[0].second ==
                            std::to_string(map) + " - " + std::to_string(level) + "_" &&
                        ev.params[1].second == std::to_string(times + 1) + "_")
                        sent = true;
                if (!sent) throw Failure{"no GameFinish event naming the level"};
                if (options.throughMenus) {
                    enter = true;  // the next board comes through the menus
                } else {
                    // On to the next board through the Next button, as a player would.
                    if (!WaitFor(
                            p, [&] { return app.engine().FindShownMember("NextBtn") != nullptr; },
                            6))
                        throw Failure{"the Next button never showed"};
                    // In a run with keys the Next button is pressed with keys as well, so the
                    // whole way between boards is covered without a touch.
                    if (options.keys)
                        p.TabTo("NextBtn");
                    else
                        p.Line("tap NextBtn");
                    // It is enough here that some board takes moves again; whether it is the right
                    // one is checked at the start of the next turn of the loop.
                    if (!WaitFor(
                            p, [&] { return p.Gm().IsGameEnable; }, 2))
                        throw Failure{"the Next button loaded no board"};
                }
                report.ok = true;
            } catch (const Failure& f) {
                report.error = f.what;
                // Go on with the next board regardless.
                if (auto* gm = game::GameManager::instance) {
                    const int nextLevel = level == 19 ? 0 : level + 1;
                    const int nextMap = level == 19 ? (map + 1) % 10 : map;
                    // Sets the next board directly, past the menus and the finish, so one failure
                    // does not make all the later boards fail with it.
                    gm->SetMapNum(nextMap);
                    gm->SetLevelNum(nextLevel);
                    gm->LoadTheGame(-1);
                    if (auto* ui = game::UiManager::instance) {
                        // The failure may have happened inside a menu, so the level list is
                        // brought in line with the new map and both covers are hidden to leave the
                        // board in front.
                        ui->TempMapNum = nextMap;
                        for (engine::Node* cover : {ui->FirstBg, ui->MapsBg})
                            if (cover) cover->SetActive(false);
                    }
                    boot.Wait(0.05);
                }
                enter = false;  // that board is open already
            }
            summary.boards.push_back(report);
        }
    }
}

}  // namespace

// One line for each failed board, with its way in if it had one, and then a line of totals. The
// events and the time are filled in by Run, so the text is complete only for a summary that Run
// returned.
std::string Summary::Text() const {
    std::ostringstream out;
    int ok = 0, diagonals = 0, undos = 0;
    for (const auto& b : boards) {
        ok += b.ok;
        diagonals += b.diagonals;
        undos += b.undos;
        if (!b.ok)
            out << "FAIL " << Where(b.map, b.level)
                << (b.route.empty() ? "" : " (entered by " + b.route + ")") << ": " << b.error
                << "\n";
    }
    char buf[200];
    std::snprintf(buf, sizeof buf,
                  "%d of %zu boards finished; %d %s (%d diagonal %s, %d undos) in %.2f s\n", ok,
                  boards.size(), events, keys ? "key presses" : "touch events", diagonals,
                  keys ? "chords" : "drags", undos, seconds);
    out << buf;
    return out.str();
}

// Plays the board once with keys and every check on, and returns the keys in the order they were
// pressed. On failure the list is empty and `error` says why; on success `error` is left as it
// was.
std::vector<std::string> KeysThatSolve(int map, int level, std::string& error) {
    std::vector<std::string> keys;
    app::Options ao;
    ao.headless = true;
    // A new folder, so no progress from an earlier run affects which board opens or how it plays.
    ao.dataDir = FreshDir().string();
    ao.sets = {{"hasSeenTutorial", 1}, {"starNum", 6}};
    ao.adFill = "never";
    ao.map = map;
    ao.level = level;
    app::App app(ao);
    BoardReport report;
    Player p(app, report, true, true);
    p.keyLog = &keys;
    try {
        if (!app.ok()) throw Failure{"the app did not start: " + app.error()};
        if (!WaitFor(
                p,
                [&] {
                    auto* gm = game::GameManager::instance;
                    return gm && gm->IsGameEnable && gm->MapNum == map && gm->LevelNum == level;
                },
                5))
            throw Failure{"the board did not open"};
        for (const auto& path : Solution(p.Gm())) p.PlayPath(path);
        if (p.Gm().IsGameEnable) throw Failure{"the keys did not finish the board"};
    } catch (const Failure& f) {
        error = f.what;
        // A partial list would look like a solution to the caller, so it is thrown away.
        keys.clear();
    }
    std::error_code ec;
    // With the error code argument a folder that cannot be removed raises no exception, and the
    // keys already found are still returned.
    std::filesystem::remove_all(ao.dataDir, ec);
    return keys;
}

// The tutorial comes first and the maps after it, each with its own app. A first map above the
// last one means no maps, which leaves a run of the tutorial alone. The totals are summed from the
// board reports at the end, so failed boards count with the events they got to.
Summary Run(const Options& options) {
    const auto start = std::chrono::steady_clock::now();
    Summary summary;
    summary.keys = options.keys;
    if (options.tutorial) PlayTutorial(options, summary);
    if (options.firstMap <= options.lastMap) PlayMaps(options, summary);
    for (const auto& b : summary.boards) {
        summary.failures += !b.ok;
        summary.events += b.events;
    }
    summary.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return summary;
}

}  // namespace autoplay
