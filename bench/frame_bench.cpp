// One frame of a headless race with the car at full speed, as a fraction of the 16.67 ms budget.

#include <chrono>
#include <filesystem>

#include <benchmark/benchmark.h>

#include "app/Game.h"
#include "game/race/GameStateManager.h"
#include "game/race/Globals.h"

namespace {

void BM_RaceFrame(benchmark::State& state) {
    const auto dir = std::filesystem::temp_directory_path() / "nearmiss-bench";
    std::filesystem::remove_all(dir);
    game::GameStateManager::resetRunState();
    game::Globals::trafficWarmedUp = false;
    app::Options o;
    o.headless = true;
    o.dataDir = dir.string();
    o.level = "JAPAN";
    o.car = static_cast<int>(state.range(0));
    o.autopilot = true;
    {
        app::Game game(o);
        game.boot();
        game.runSeconds(30);  // at top speed
        const auto t0 = std::chrono::steady_clock::now();
        for (auto _ : state) game.runFrames(1);
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        const double perFrame = wall / static_cast<double>(state.iterations());
        state.counters["frame_budget_fraction"] = perFrame / (1.0 / 60.0);
        state.counters["simulated_per_wall"] = (1.0 / 60.0) / perFrame;
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_RaceFrame)->Arg(0)->Arg(6)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
