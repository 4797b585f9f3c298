#include "catalogue.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>

#include "content/grader.h"
#include "content/random.h"

namespace levels {
namespace {

uint64_t JobSeed(uint64_t seed, int map, int level, int attempt) {
    Random r(seed ^ (0x51ED270B27CB3A4Dull * static_cast<uint64_t>(map + 1)));
    r.state() ^= 0xA24BAED4963EE407ull * static_cast<uint64_t>(level + 1);
    r.state() ^= 0x9FB21C651E98DF25ull * static_cast<uint64_t>(attempt + 1);
    return r.Next();
}

struct Job {
    int map;
    int level;
    int attempt;  // a fresh pool after all earlier candidates of the slot repeated others
    int candidate;
};

// Candidates made per level slot; the pick among them spreads the difficulty of a group.
constexpr int kPool = 8;

Level FixedToLevel(const MapRecipe& recipe, const FixedLevel& f) {
    Level out;
    out.nums = f.nums;
    out.colors = f.colors;
    out.fixed = true;
    const Board b = Board::FromGrids(f.nums, f.colors, nullptr);
    const SolveResult r = Solve(b);
    out.solutions = r.solutions;
    const GradeResult grade = GradeBoard(b);
    out.fair = grade.grade == Grade::kFair;
    out.effort = grade.work;
    out.rounds = grade.rounds;
    out.hints = f.hints;
    if (out.hints.empty() && !r.first.empty()) {
        // Hint on the first solution the solver finds: its longest paths that fit the range.
        std::vector<RootPath> sol = r.first;
        std::stable_sort(sol.begin(), sol.end(), [](const RootPath& a, const RootPath& c) {
            return a.codes.size() > c.codes.size();
        });
        for (const auto& p : sol) {
            const int codes = static_cast<int>(p.codes.size());
            if (codes >= recipe.codesMin && codes <= recipe.codesMax &&
                static_cast<int>(out.hints.size()) < recipe.hintsPerLevel)
                out.hints.push_back(p);
        }
    }
    return out;
}

// Makes sure the shortest and the longest trail the map allows both occur, by moving the hint
// of some generated level to another path of its solution.
void SpreadHints(const MapRecipe& recipe, std::vector<Level>& levels) {
    for (int want : {recipe.codesMin, recipe.codesMax}) {
        bool present = false;
        for (const auto& lv : levels)
            for (const auto& h : lv.hints)
                if (static_cast<int>(h.codes.size()) == want) present = true;
        if (present) continue;
        for (auto it = levels.rbegin(); it != levels.rend() && !present; ++it) {
            Level& lv = *it;
            if (lv.fixed) continue;
            const Board b = Board::FromGrids(lv.nums, lv.colors, nullptr);
            const SolveResult r = Solve(b);
            for (const auto& p : r.first) {
                if (static_cast<int>(p.codes.size()) != want) continue;
                if (std::find(lv.hints.begin(), lv.hints.end(), p) != lv.hints.end()) continue;
                // Replace the hint that is not the longest one.
                lv.hints.back() = p;
                present = true;
                break;
            }
        }
    }
}

void Log(const GenOptions& o, const std::string& s) {
    if (o.progress) o.progress(s);
}

}  // namespace

std::vector<std::vector<Level>> GenerateCatalogue(const GenOptions& options) {
    const auto& recipes = MapRecipes();
    std::vector<int> maps = options.maps;
    if (maps.empty())
        for (int m = 0; m < kMapCount; ++m) maps.push_back(m);
    std::vector<std::vector<Level>> out(kMapCount);
    std::vector<std::vector<bool>> fixedSlot(kMapCount, std::vector<bool>(kLevelsPerMap, false));
    for (int m : maps) {
        out[m].resize(kLevelsPerMap);
        for (const auto& f : FixedLevels()) {
            if (f.map == m) {
                out[m][0] = FixedToLevel(recipes[m], f);
                fixedSlot[m][0] = true;
            }
        }
    }
    // Which place a slot has within its group of equal root count, for the difficulty spread.
    std::vector<std::vector<double>> rankWanted(kMapCount, std::vector<double>(kLevelsPerMap, 0));
    for (int m : maps) {
        std::map<int, std::vector<int>> groups;
        for (int l = 0; l < kLevelsPerMap; ++l)
            if (!fixedSlot[m][l]) groups[recipes[m].roots[l]].push_back(l);
        for (auto& [roots, slots] : groups)
            for (size_t i = 0; i < slots.size(); ++i)
                rankWanted[m][slots[i]] =
                    slots.size() == 1 ? 0.5 : static_cast<double>(i) / (slots.size() - 1);
    }
    std::vector<Job> pending;
    for (int m : maps)
        for (int l = 0; l < kLevelsPerMap; ++l)
            if (!fixedSlot[m][l])
                for (int c = 0; c < kPool; ++c) pending.push_back({m, l, 0, c});
    const auto t0 = std::chrono::steady_clock::now();
    std::mutex logMutex;
    size_t doneCount = 0;
    int unfairCount = 0;
    size_t totalJobs = pending.size();
    while (!pending.empty()) {
        // Biggest boards first so that the long jobs overlap.
        std::stable_sort(pending.begin(), pending.end(), [&](const Job& a, const Job& b) {
            return recipes[a.map].playable * recipes[a.map].roots[a.level] >
                   recipes[b.map].playable * recipes[b.map].roots[b.level];
        });
        std::vector<Level> made(pending.size());
        std::atomic<size_t> next{0};
        auto worker = [&]() {
            for (size_t i; (i = next.fetch_add(1)) < pending.size();) {
                const Job& j = pending[i];
                made[i] = MakeLevel(
                    recipes[j.map], j.level,
                    JobSeed(options.seed, j.map, j.level, j.attempt * kPool + j.candidate));
                std::lock_guard<std::mutex> lock(logMutex);
                ++doneCount;
                unfairCount += made[i].unfairDropped;
                if (doneCount % 100 == 0 || doneCount == totalJobs) {
                    std::ostringstream msg;
                    msg << "[" << doneCount << "/" << totalJobs << "] candidates made, "
                        << std::chrono::duration<double>(std::chrono::steady_clock::now() - t0)
                               .count()
                        << " s";
                    Log(options, msg.str());
                }
            }
        };
        std::vector<std::thread> pool;
        for (int t = 0; t < std::max(1, options.threads); ++t) pool.emplace_back(worker);
        for (auto& t : pool) t.join();
        // Pick per slot in level order, so that repeats resolve the same way on every run: the
        // candidate whose difficulty rank is nearest the slot's place in its group, unless it
        // repeats a level already taken.
        std::map<std::pair<int, int>, std::vector<size_t>> bySlot;
        for (size_t i = 0; i < pending.size(); ++i)
            bySlot[{pending[i].map, pending[i].level}].push_back(i);
        std::vector<Job> retry;
        for (auto& [slot, cands] : bySlot) {
            const auto [m, l] = slot;
            std::sort(cands.begin(), cands.end(), [&](size_t a, size_t b) {
                return std::tie(made[a].effort, pending[a].candidate) <
                       std::tie(made[b].effort, pending[b].candidate);
            });
            const double want = rankWanted[m][l] * (cands.size() - 1);
            std::vector<size_t> byNearness = cands;
            std::stable_sort(byNearness.begin(), byNearness.end(), [&](size_t a, size_t b) {
                auto pos = [&](size_t x) {
                    return std::find(cands.begin(), cands.end(), x) - cands.begin();
                };
                return std::abs(pos(a) - want) < std::abs(pos(b) - want);
            });
            bool taken = false;
            for (size_t i : byNearness) {
                bool repeat = false;
                for (int other = 0; other < kLevelsPerMap; ++other)
                    if (other != l && out[m][other].nums == made[i].nums) repeat = true;
                if (!repeat) {
                    out[m][l] = std::move(made[i]);
                    taken = true;
                    break;
                }
            }
            if (!taken) {
                const int attempt = pending[cands[0]].attempt + 1;
                for (int c = 0; c < kPool; ++c) retry.push_back({m, l, attempt, c});
                totalJobs += kPool;
            }
        }
        pending = std::move(retry);
    }
    // Within each group of levels with the same number of roots, easier levels come first.
    for (int m : maps) {
        std::map<int, std::vector<int>> groups;
        for (int l = 0; l < kLevelsPerMap; ++l)
            if (!fixedSlot[m][l]) groups[recipes[m].roots[l]].push_back(l);
        for (auto& [roots, slots] : groups) {
            std::vector<Level> pool;
            for (int l : slots) pool.push_back(out[m][l]);
            std::stable_sort(pool.begin(), pool.end(),
                             [](const Level& a, const Level& b) { return a.effort < b.effort; });
            for (size_t i = 0; i < slots.size(); ++i) out[m][slots[i]] = std::move(pool[i]);
        }
        SpreadHints(recipes[m], out[m]);
    }
    std::ostringstream msg;
    msg << "generated " << totalJobs << " levels in "
        << std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count()
        << " s; dropped " << unfairCount << " on the way with one solution that needed a guess";
    Log(options, msg.str());
    return out;
}

namespace {

void WriteGrids(std::ostream& os, const char* name, const MapRecipe& recipe,
                const std::vector<Level>& levels, bool colors) {
    os << "constexpr int32_t " << name << recipe.tag << "[" << kLevelsPerMap << "][" << recipe.rows
       << "][" << recipe.cols << "] = {\n";
    for (size_t l = 0; l < levels.size(); ++l) {
        os << "    {  // level " << l;
        if (!colors) {
            os << ", effort " << levels[l].effort << " in " << levels[l].rounds
               << (levels[l].rounds == 1 ? " round" : " rounds");
            if (levels[l].fixed) os << ", fixed";
            if (levels[l].solutions != 1) os << ", several solutions";
            if (!levels[l].fair) os << ", not fair";
        }
        os << "\n";
        const Grid& g = colors ? levels[l].colors : levels[l].nums;
        for (const auto& row : g) {
            os << "        {";
            for (size_t c = 0; c < row.size(); ++c) os << (c ? ", " : "") << row[c];
            os << "},\n";
        }
        os << "    },\n";
    }
    os << "};\n\n";
}

}  // namespace

std::string WriteCatalogueSource(const std::vector<std::vector<Level>>& maps, uint64_t seed) {
    std::ostringstream os;
    os << "// Level and hint catalogue, written by tessadot-genlevels --seed " << seed << ".\n"
       << "// Do not edit by hand: change the generator and run it again (see tools/levels).\n"
       << "// Every level can be solved by reasoning alone. Effort: the candidate paths that the\n"
       << "// grader's rules weigh, round after round, until one is left for every root. Within a\n"
       << "// group of levels of equal root count it rises with the level.\n\n"
       << "namespace content::levels_data {\n\n";
    const auto& recipes = MapRecipes();
    for (int m = 0; m < kMapCount; ++m) {
        if (maps[m].empty()) continue;
        WriteGrids(os, "kNums_", recipes[m], maps[m], false);
        WriteGrids(os, "kColors_", recipes[m], maps[m], true);
        os << "constexpr HintLine kHints_" << recipes[m].tag << "[] = {\n";
        for (size_t l = 0; l < maps[m].size(); ++l) {
            for (const auto& h : maps[m][l].hints) {
                os << "    {" << l << ", " << h.x << ", " << h.y << ", {";
                for (size_t c = 0; c < h.codes.size(); ++c) os << (c ? ", " : "") << h.codes[c];
                os << "}},\n";
            }
        }
        os << "};\n\n";
    }
    os << "}  // namespace content::levels_data\n";
    return os.str();
}

}  // namespace levels
