// tessadot-solve: solves Tessadot boards with the catalogue's own rules.
//
//   tessadot-solve --all                 check every stored level: figures, hints, uniqueness,
//                                        and whether reasoning alone solves it (its grade)
//   tessadot-solve --map M --level L     solve one stored level and print its solution
//   tessadot-solve FILE                  solve a board written as rows of N/c, '.' or '#'
//                                        (free, outside), top row first
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>

#include "content/generator.h"
#include "content/grader.h"
#include "content/hint_data.h"
#include "content/map_data.h"
#include "content/solver.h"

namespace {

using levels::Board;
using levels::RootPath;

// Turns the game's hint records into the solver's path type, with the start position cast to whole
// cells, so that VerifyLevel can check them.
std::vector<RootPath> StoredHints(int map, int level) {
    std::vector<RootPath> out;
    for (const auto& h : content::HintData::Hints[map][level])
        out.push_back({static_cast<int>(h.StartPos.x), static_cast<int>(h.StartPos.y), h.TrailArr});
    return out;
}

// Works for solutions of either origin, since PathCells replays the codes on the board. The letter
// follows from the place in the list: path 0 is A and path 25 is Z. The same letters tie the grid
// to the code list below it.
void PrintSolution(const Board& b, const std::vector<RootPath>& sol) {
    // Paths as letters on the grid, then as codes.
    std::vector<char> owner(b.width * b.height, '.');
    // Outside cells become blanks, so a dot that remains in the print marks a playable cell that
    // no path covers.
    for (int i = 0; i < b.width * b.height; ++i)
        if (b.IsOutside(i)) owner[i] = ' ';
    for (size_t p = 0; p < sol.size(); ++p)
        for (int c : levels::PathCells(b, sol[p])) owner[c] = static_cast<char>('A' + p);
    // Board y grows upwards, so the highest row is printed first and the picture stands the same
    // way up as a board file.
    for (int y = b.height - 1; y >= 0; --y) {
        std::cout << "  ";
        for (int x = 0; x < b.width; ++x) std::cout << owner[b.Index(x, y)] << ' ';
        std::cout << "\n";
    }
    for (size_t p = 0; p < sol.size(); ++p) {
        // Number and colour are written as N/c, the form that ParseBoardFile reads.
        std::cout << "  " << static_cast<char>('A' + p) << " (" << sol[p].x << ", " << sol[p].y
                  << ") " << b.Num(sol[p].x, sol[p].y) << "/" << b.Color(sol[p].x, sol[p].y) << ":";
        for (int c : sol[p].codes) std::cout << ' ' << c;
        std::cout << "\n";
    }
}

// The exit status tells the outcome: 0 for exactly one solution, 1 for none or several, 2 when the
// solver rejects the board.
int SolveOne(const Board& b) {
    const levels::SolveResult r = levels::Solve(b);
    if (!r.error.empty()) {
        std::cerr << "tessadot-solve: " << r.error << "\n";
        return 2;
    }
    std::cout << (r.solutions == 0   ? "no solution"
                  : r.solutions == 1 ? "exactly one solution"
                                     : "two or more solutions")
              << " (nodes " << r.nodes << ", guesses " << r.guesses << ", work " << r.work << ")\n";
    const levels::GradeResult g = levels::GradeBoard(b);
    std::cout << "grade: " << levels::GradeName(g) << " (work " << g.work << ", rounds " << g.rounds
              << ", candidates " << g.candidates << ", paths assumed " << g.trials << ")\n";
    // Two independent methods must agree when there is one solution, so a difference means that
    // the grader or the search is wrong. With several solutions each could rightly find another
    // one, hence the test for 1.
    if (g.grade == levels::Grade::kFair || g.grade == levels::Grade::kNeedsTrials) {
        if (r.solutions == 1 && g.solution != r.first)
            std::cout << "the grader's solution differs from the search's\n";
    }
    if (r.solutions > 0) PrintSolution(b, r.first);
    if (r.solutions > 1) {
        std::cout << "another:\n";
        PrintSolution(b, r.second);
    }
    return r.solutions == 1 ? 0 : 1;
}

// Median of a sorted list (the lower middle of an even count, so it is a stored value).
uint64_t Median(const std::vector<uint64_t>& sorted) {
    // The list must not be empty, since size() - 1 would wrap round. Twenty values give index 9,
    // the tenth smallest.
    return sorted[(sorted.size() - 1) / 2];
}

// Workers fill in the results, and nothing is printed until they have finished, so the report
// comes in map and level order whatever the number of threads. Returns 0 or 1 as the exit status.
int CheckAll(int threads) {
    const auto t0 = std::chrono::steady_clock::now();
    // Holds a level's place in the catalogue together with its results. Only the worker that drew
    // the item writes to it, so the items need no lock.
    struct Item {
        int map, level;
        levels::LevelVerdict v;
        levels::GradeResult g;
    };
    // The list is complete before the threads start. It must not grow while they run, because they
    // hold references into it.
    std::vector<Item> items;
    for (int m = 0; m < levels::kMapCount; ++m)
        for (int l = 0; l < static_cast<int>(content::MapData::BoardInitNums3[m].size()); ++l)
            items.push_back({m, l, {}, {}});
    // Hands out the indexes one at a time, so a thread that gets a slow level does not hold up the
    // others.
    std::atomic<size_t> next{0};
    auto work = [&]() {
        // fetch_add returns the value before the addition, so no two workers get the same index.
        // Each worker stops at its first index past the end.
        for (size_t i; (i = next.fetch_add(1)) < items.size();) {
            Item& it = items[i];
            const auto& nums = content::MapData::BoardInitNums3[it.map][it.level];
            const auto& colors = content::MapData::BoardInitColorTypes3[it.map][it.level];
            it.v =
                levels::VerifyLevel(it.map, it.level, nums, colors, StoredHints(it.map, it.level));
            it.g = levels::GradeBoard(Board::FromGrids(nums, colors, nullptr));
        }
    };
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t) pool.emplace_back(work);
    // The results may be read only after this. A thread that is still joinable when destroyed
    // would also end the program.
    for (auto& t : pool) t.join();
    const double secs =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();

    int unique = 0, bad = 0, fair = 0;
    for (const auto& it : items) {
        unique += it.v.solutions == 1;
        fair += it.g.grade == levels::Grade::kFair;
        // Several solutions do not count as a problem here as long as the figures hold and the
        // hints lie on one solution. Such a level gets its own line below.
        const bool ok = it.v.problems.empty() && it.v.solutions >= 1 && it.v.hintsOnSolution;
        if (!ok) {
            ++bad;
            std::cout << "map " << it.map << " level " << it.level << ": " << it.v.solutions
                      << " solutions" << (it.v.hintsOnSolution ? "" : ", hints off the solution");
            for (const auto& p : it.v.problems) std::cout << ", " << p;
            std::cout << "\n";
        } else if (it.v.solutions != 1) {
            std::cout << "map " << it.map << " level " << it.level
                      << ": several solutions (hints lie on one of them)\n";
        }
        // Tested apart from the problems above, so one level can print two lines.
        if (it.g.grade != levels::Grade::kFair) {
            std::cout << "map " << it.map << " level " << it.level << ": not fair, needs "
                      << levels::GradeName(it.g) << " (work " << it.g.work << ", paths assumed "
                      << it.g.trials << ")\n";
        }
    }
    // The tutorial has tables of its own and is not among the items. It is left out of the totals
    // but still counts for the exit status.
    const Board tutBoard = Board::FromGrids(content::MapData::TutorialBoard[0],
                                            content::MapData::TutorialBoardColorTypes[0], nullptr);
    const levels::SolveResult tut = levels::Solve(tutBoard);
    const levels::GradeResult tutGrade = levels::GradeBoard(tutBoard);
    const bool tutFair = tutGrade.grade == levels::Grade::kFair;
    std::cout << "tutorial: " << tut.solutions << (tut.solutions == 1 ? " solution" : " solutions")
              << ", " << (tutFair ? 1 : 0) << " of 1 fair (" << levels::GradeName(tutGrade)
              << ", work " << tutGrade.work << ", " << tutGrade.rounds << " rounds)\n";
    // Per map: fair boards, then the grader's work and rounds and the exact search's effort,
    // each as min / median / max.
    auto spread = [](std::vector<uint64_t> v) {
        // The list came by value, so sorting leaves the caller's order alone. It must hold at
        // least one value for front and back. The values 5, 1, 9, 3 print as 1 / 3 / 9.
        std::sort(v.begin(), v.end());
        std::ostringstream os;
        os << v.front() << " / " << Median(v) << " / " << v.back();
        return os.str();
    };
    // std::left stays in force for the table rows, but setw holds only for the next item and so is
    // repeated for each column.
    std::cout << std::left << std::setw(5) << "map" << std::setw(10) << "fair" << std::setw(22)
              << "work" << std::setw(16) << "rounds"
              << "search effort\n";
    for (int m = 0; m < levels::kMapCount; ++m) {
        std::vector<uint64_t> w, r, e;
        int mapFair = 0, count = 0;
        for (const auto& it : items) {
            if (it.map != m) continue;
            ++count;
            mapFair += it.g.grade == levels::Grade::kFair;
            // Work and rounds come from the grader, while the third list takes the work that
            // VerifyLevel reports.
            w.push_back(it.g.work);
            r.push_back(it.g.rounds);
            e.push_back(it.v.work);
        }
        std::cout << std::setw(5) << m << std::setw(10)
                  << (std::to_string(mapFair) + " of " + std::to_string(count)) << std::setw(22)
                  << spread(w) << std::setw(16) << spread(r) << spread(e) << "\n";
    }
    std::cout << items.size() << " levels, " << unique << " with exactly one solution, " << fair
              << " fair, " << bad << " with problems; checked in " << secs << " s on " << threads
              << " threads\n";
    // Unfair levels are not counted in bad, so they are tested separately: success needs no
    // problems, a fair grade for each stored level and a fair tutorial.
    return bad == 0 && fair == static_cast<int>(items.size()) && tutFair ? 0 : 1;
}

// Splits each line at white space into cells and builds the two grids side by side, so both have
// the same shape. The result is read from *error at the end, so callers pass an empty string, as
// main does.
bool ParseBoardFile(const std::string& path, Board* out, std::string* error) {
    std::ifstream in(path);
    if (!in) {
        *error = "cannot read " + path;
        return false;
    }
    levels::Grid nums, colors;
    for (std::string line; std::getline(in, line);) {
        std::istringstream ss(line);
        levels::Row n, c;
        for (std::string tok; ss >> tok;) {
            if (tok == ".") {
                n.push_back(0);
                c.push_back(0);
            } else if (tok == "#") {
                // An outside cell is stored as number 1 with colour 9, so writing 1/9 in the file
                // gives the same cell.
                n.push_back(1);
                c.push_back(9);
            } else {
                const size_t slash = tok.find('/');
                char* e1 = nullptr;
                char* e2 = nullptr;
                const long num = std::strtol(tok.c_str(), &e1, 10);
                const long col =
                    slash == std::string::npos ? -1 : std::strtol(tok.c_str() + slash + 1, &e2, 10);
                // strtol must stop exactly at the slash, so 5/2 passes and 5x/2 does not. The
                // order of the tests matters: without a slash e2 is still null, and the first test
                // keeps it from being read.
                if (slash == std::string::npos || e1 != tok.c_str() + slash || *e2) {
                    *error = "bad cell '" + tok + "' (write N/c, . or #)";
                    return false;
                }
                n.push_back(static_cast<int32_t>(num));
                c.push_back(static_cast<int32_t>(col));
            }
        }
        // Blank lines add no row, so they may stand anywhere in the file.
        if (!n.empty()) {
            nums.push_back(n);
            colors.push_back(c);
        }
    }
    *out = Board::FromGrids(nums, colors, error);
    // Validate runs only when the grids made a board, so the earlier message is not overwritten.
    if (error->empty()) *error = out->Validate();
    return error->empty();
}

int Usage(const std::string& why) {
    std::cerr << "tessadot-solve: " << why << "\n"
              << "usage: tessadot-solve --all [--threads T] | --map M --level L | FILE\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    // -1 marks a map or level that was not given; the range test at the end of main then refuses
    // it.
    int map = -1, level = -1, threads = 2;
    bool all = false;
    std::string file;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--all") {
            all = true;
        } else if (a == "--map" || a == "--level" || a == "--threads") {
            if (i + 1 >= argc) return Usage("missing value after " + a);
            char* end = nullptr;
            const long v = std::strtol(argv[++i], &end, 10);
            if (*end) return Usage(a + " takes a number");
            (a == "--map" ? map : a == "--level" ? level : threads) = static_cast<int>(v);
        } else if (!a.empty() && a[0] == '-') {
            return Usage("unknown option " + a);
        } else {
            // When several files are named, the last one counts.
            file = a;
        }
    }
    // --all comes before a file and before --map. At least one thread is forced, because with none
    // no level would be checked and the results would keep their initial values.
    if (all) return CheckAll(std::max(1, threads));
    if (!file.empty()) {
        Board b;
        std::string err;
        // A board that cannot be read or is malformed ends with status 2, like a wrong option.
        if (!ParseBoardFile(file, &b, &err)) return Usage(err);
        return SolveOne(b);
    }
    // Tested before the tables are indexed. Both --map and --level are needed, since either one
    // left at -1 fails here.
    if (map < 0 || map >= levels::kMapCount || level < 0 || level >= levels::kLevelsPerMap)
        return Usage("give --all, a board file, or --map 0-9 and --level 0-19");
    return SolveOne(Board::FromGrids(content::MapData::BoardInitNums3[map][level],
                                     content::MapData::BoardInitColorTypes3[map][level], nullptr));
}
