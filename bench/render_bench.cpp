// A fixed-seed race in full traffic, drawn at 1280x720 in a window on Mesa's software renderer
// with two threads (a private Xvfb display): the 99th-percentile frame time and the mean as
// fractions of the 16.67 ms budget, and the share of frames over budget. The race is first run
// forward without drawing, so the traffic has ramped up to its cap when the timing starts.
// Also the heap allocations per drawn frame, with the whole C heap of the process counted
// (support/CountingMalloc.h): ours (the game, SDL, SDL_ttf and the rest, zero when all is well)
// apart from the GL driver's and the X libraries' own.

#include <sys/resource.h>  // getrusage: the CPU time of every thread, the software renderer's too

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include <spdlog/spdlog.h>
#include "BenchMain.h"

#include "app/Game.h"
#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/render/GlRenderer.h"
#include "game/race/GameStateManager.h"
#include "game/race/Globals.h"
#include "support/CountingMalloc.h"  // counts every allocation of this program

// Xlib's macros come last.
#include "X11Session.h"

namespace {

constexpr double kBudget = 1.0 / 60.0;
const char* kLevels[] = {"JAPAN", "SUBURB", "DESERT", "FOREST"};

XvfbDisplay& display() {
    static XvfbDisplay d;
    return d;
}

void BM_RenderRaceFrame(benchmark::State& state) {
    if (display().name().empty()) {
        std::string error;
        if (!display().start(1280, 720, error)) {
            state.SkipWithError(("no virtual display: " + error).c_str());
            return;
        }
    }
    setenv("DISPLAY", display().name().c_str(), 1);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    setenv("LP_NUM_THREADS", "2", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);

    const auto dir = std::filesystem::temp_directory_path() / "nearmiss-render-bench";
    std::filesystem::remove_all(dir);
    game::GameStateManager::resetRunState();
    game::Globals::trafficWarmedUp = false;
    app::Options o;
    o.dataDir = dir.string();
    o.level = kLevels[state.range(0)];
    o.car = static_cast<int>(state.range(1));
    o.autopilot = true;
    o.windowed = true;
    o.seed = 20261223;
    std::vector<double> times;
    times.reserve(1 << 16);
    {
        app::Game game(o);
        game.boot();
        engine::EngineSystem* renderer = game.renderer();
        if (!renderer) {
            state.SkipWithError("the game opened no renderer");
            return;
        }
        game.engine().removeSystem(renderer);
        game.runSeconds(45);  // top speed, traffic at its cap
        game.engine().addSystem(renderer);
        game.runFrames(30);  // every mesh of the view uploaded
        // The ad layer's first loads wait on the real clock, which the fast-forward hardly moved:
        // done before the frames are measured, which are the steady ones.
        while (engine::Time::realtimeSinceStartup() < 4.0) game.runFrames(1);
        auto* gl = dynamic_cast<engine::GlRenderer*>(renderer);
        double draws = 0, triangles = 0;
        rusage before{};
        getrusage(RUSAGE_SELF, &before);
        nmtest::startCounting();
        for (auto _ : state) {
            const auto t0 = std::chrono::steady_clock::now();
            game.runFrames(1);
            if (gl) {
                draws += gl->lastFrame().drawn;
                triangles += gl->lastFrame().triangles;
            }
            if (times.size() < times.capacity())
                times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        }
        nmtest::stopCounting();
        rusage after{};
        getrusage(RUSAGE_SELF, &after);
        auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
        const double cpu = seconds(after.ru_utime) + seconds(after.ru_stime) - seconds(before.ru_utime) -
                           seconds(before.ru_stime);
        // Work done per frame by all threads: steadier than wall time on a busy machine.
        if (!times.empty()) {
            const double n = static_cast<double>(times.size());
            state.counters["cpu_ms_per_frame"] = cpu * 1000.0 / n;
            // What the renderer was asked to draw: the figures that explain the timings.
            state.counters["draws_per_frame"] = draws / n;
            state.counters["triangles_per_frame"] = triangles / n;
            state.counters["allocs_per_frame"] = static_cast<double>(nmtest::g_ours.load()) / n;
            state.counters["driver_allocs_per_frame"] = static_cast<double>(nmtest::g_driver.load()) / n;
        }
    }
    std::sort(times.begin(), times.end());
    if (!times.empty()) {
        double sum = 0;
        for (double t : times) sum += t;
        const auto slow = std::count_if(times.begin(), times.end(), [](double t) { return t > kBudget; });
        state.counters["p99_budget_fraction"] = times[times.size() * 99 / 100] / kBudget;
        state.counters["mean_budget_fraction"] = sum / static_cast<double>(times.size()) / kBudget;
        state.counters["slow_frame_share"] = static_cast<double>(slow) / static_cast<double>(times.size());
    }
    std::filesystem::remove_all(dir);
}
// Every level with its fastest car; a fixed frame count, so a short run still has a percentile.
BENCHMARK(BM_RenderRaceFrame)
    ->Args({0, 6})
    ->Args({1, 6})
    ->Args({2, 6})
    ->Args({3, 6})
    ->Iterations(240)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return runBenchmarks(argc, argv, [] { display().stop(); });
}
