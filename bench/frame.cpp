// What one frame of play costs on the headless backend: a game step on the largest board,
// the draw list it produces, and a touch that lays and takes back a cell.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/app.h"
#include "app/cli.h"
#include "app/script_driver.h"
#include "engine/engine.h"

namespace {

struct BoardRun {
    std::filesystem::path dir;
    std::unique_ptr<app::App> app;
    std::unique_ptr<app::ScriptDriver> driver;

    BoardRun(int map, int level) {
        dir = std::filesystem::temp_directory_path() /
              ("tessadot-bench-" + std::to_string(getpid()));
        std::filesystem::remove_all(dir);
        app::Options o;
        o.headless = true;
        o.dataDir = dir.string();
        o.assetDir = TESSADOT_SOURCE_DIR "/assets";
        o.sets = {{"hasSeenTutorial", 1}};
        o.map = map;
        o.level = level;
        app = std::make_unique<app::App>(o);
        driver = std::make_unique<app::ScriptDriver>(*app);
        driver->RunLine("wait 2");  // past the title, onto the board
    }
    ~BoardRun() {
        driver.reset();
        app.reset();
        std::filesystem::remove_all(dir);
    }
};

void BM_GameStepOnLargestBoard(benchmark::State& state) {
    BoardRun run(4, 0);
    for (auto _ : state) run.app->Frame();
}
BENCHMARK(BM_GameStepOnLargestBoard);

void BM_DrawListOfLargestBoard(benchmark::State& state) {
    BoardRun run(4, 0);
    size_t items = 0;
    for (auto _ : state) {
        engine::DrawList list = run.app->engine().BuildDrawList();
        items = list.items.size();
        benchmark::DoNotOptimize(list);
    }
    state.counters["items"] = static_cast<double>(items);
}
BENCHMARK(BM_DrawListOfLargestBoard);

// Map 4 level 0 has the root 5 at (1, 1) with a free cell above it: each iteration lays
// that cell and folds it back, one frame per touch event, as a finger would.
void BM_LayAndFoldBackOneCell(benchmark::State& state) {
    BoardRun run(4, 0);
    for (auto _ : state) {
        run.driver->RunLine("down cell:1,1");
        run.driver->RunLine("drag cell:1,2");
        run.driver->RunLine("drag cell:1,1");
        run.driver->RunLine("up cell:1,1");
    }
    state.SetItemsProcessed(state.iterations() * 4);
}
BENCHMARK(BM_LayAndFoldBackOneCell);

}  // namespace
