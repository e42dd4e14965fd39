// A fixed-seed headless race in full traffic with the autopilot at top speed: the cost of one
// frame (mean and 99th percentile) as a fraction of the 16.67 ms budget, simulated seconds per
// wall second, heap allocations per steady frame and the peak resident memory.

#include <sys/resource.h>  // getrusage: peak resident memory

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <vector>

#include <benchmark/benchmark.h>

#include <spdlog/spdlog.h>
#include "BenchMain.h"

#include "app/Game.h"
#include "game/race/GameStateManager.h"
#include "game/race/Globals.h"
#include "support/CountingNew.h"  // counts every allocation of this program
#include "support/QuickRace.h"

using nmtest::g_allocations;
using nmtest::g_counting;

namespace {

constexpr double kBudget = 1.0 / 60.0;
const char* kLevels[] = {"JAPAN", "SUBURB", "DESERT", "FOREST"};

void BM_RaceFrame(benchmark::State& state) {
    const auto dir = std::filesystem::temp_directory_path() / "nearmiss-bench";
    std::filesystem::remove_all(dir);
    app::Options o =
        nmtest::quickRaceOptions(dir.string(), kLevels[state.range(0)], static_cast<int>(state.range(1)));
    o.autopilot = true;
    o.seed = 20261223;
    std::vector<double> times;
    times.reserve(1 << 20);
    long long frames = 0;
    {
        app::Game game(o);
        game.boot();
        game.runSeconds(45);  // top speed, traffic cap ramped up
        g_allocations = 0;
        g_counting = true;
        const auto start = std::chrono::steady_clock::now();
        for (auto _ : state) {
            const auto t0 = std::chrono::steady_clock::now();
            game.runFrames(1);
            if (times.size() < times.capacity())
                times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
            ++frames;
        }
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        g_counting = false;
        std::sort(times.begin(), times.end());
        const double p99 = times.empty() ? 0 : times[times.size() * 99 / 100];
        state.counters["frame_budget_fraction"] = wall / static_cast<double>(frames) / kBudget;
        state.counters["p99_budget_fraction"] = p99 / kBudget;
        state.counters["simulated_per_wall"] = static_cast<double>(frames) * kBudget / wall;
        state.counters["allocs_per_frame"] =
            static_cast<double>(g_allocations.load()) / static_cast<double>(frames);
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_rss_mb"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_RaceFrame)->Args({0, 0})->Args({3, 6})->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    return runBenchmarks(argc, argv);
}
