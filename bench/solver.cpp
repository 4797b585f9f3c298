// Solving the stored catalogue: the whole uniqueness check, and the hardest map on its own.
#include "content/solver.h"

#include <benchmark/benchmark.h>

#include "content/map_data.h"

namespace {

using content::MapData;

// Boards come out map by map, levels in stored order. A negative onlyMap switches the filter off;
// an index past the last map matches nothing and leaves the list empty.
std::vector<levels::Board> Boards(int onlyMap) {
    std::vector<levels::Board> out;
    for (int m = 0; m < static_cast<int>(MapData::BoardInitNums3.size()); ++m) {
        if (onlyMap >= 0 && m != onlyMap) continue;
        for (size_t l = 0; l < MapData::BoardInitNums3[m].size(); ++l)
            out.push_back(levels::Board::FromGrids(MapData::BoardInitNums3[m][l],
                                                   MapData::BoardInitColorTypes3[m][l], nullptr));
    }
    return out;
}

void SolveBoards(benchmark::State& state, int onlyMap) {
    // Built before the timed loop, so the measured time is solving alone.
    const std::vector<levels::Board> boards = Boards(onlyMap);
    uint64_t nodes = 0;
    for (auto _ : state) {
        // One iteration solves the whole list, so the reported time covers all its boards
        // together.
        for (const auto& b : boards) {
            const auto r = levels::Solve(b);
            nodes += r.nodes;
            // Without this the compiler could drop work whose result nobody reads.
            benchmark::DoNotOptimize(r.solutions);
        }
    }
    state.counters["boards"] = static_cast<double>(boards.size());
    // nodes adds up over all iterations, and kIsRate divides that total by the measured time.
    state.counters["nodes/s"] =
        benchmark::Counter(static_cast<double>(nodes), benchmark::Counter::kIsRate);
}

void BM_SolveWholeCatalogue(benchmark::State& state) {
    SolveBoards(state, -1);
}
void BM_SolveClassic64(benchmark::State& state) {
    SolveBoards(state, 4);
}
void BM_SolveDiamond52(benchmark::State& state) {
    SolveBoards(state, 9);
}

BENCHMARK(BM_SolveWholeCatalogue)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SolveClassic64)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SolveDiamond52)->Unit(benchmark::kMillisecond);

}  // namespace
