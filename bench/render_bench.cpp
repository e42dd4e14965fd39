// A fixed-seed race in full traffic, drawn at 1280x720 in a window on Mesa's software renderer
// with two threads (a private Xvfb display): the 99th-percentile frame time and the mean as
// fractions of the 16.67 ms budget, and the share of frames over budget. The race is first run
// forward without drawing, so the traffic has ramped up to its cap when the timing starts.
// Also the heap allocations per drawn frame, with the whole C heap of the process counted
// (support/CountingMalloc.h): ours (the game, SDL, SDL_ttf and the rest, zero when all is well)
// apart from the GL driver's and the X libraries' own. And the CPU time a frame costs the main
// thread (which transforms and sets up every triangle) and the rasterizer's threads (which fill
// the pixels): work that a machine busy with other processes moves far less than the wall time.
//
// The conditions: a quiet machine at full scale (the figures of earlier versions; also with the
// cockpit's live mirror off, for the mirror's cost), and a machine busy with other work (a
// spinning process on all cores but three, or but one, while the frames are timed) at full scale
// and with the graphics setting on auto, whose steps (the scale, then the detail) should keep the
// frames in budget, and on LOW; the busy runs also report auto's mean scale and detail.

#include <signal.h>
#include <sys/prctl.h>     // the busy processes die with the benchmark, however it ends
#include <sys/resource.h>  // getrusage: the CPU time of every thread, the software renderer's too
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>  // the main thread's own CPU clock
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include <spdlog/spdlog.h>
#include "BenchMain.h"

#include "app/Game.h"
#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/render/GlRenderer.h"
#include "engine/render/Graphics.h"
#include "game/race/GameStateManager.h"
#include "game/race/Globals.h"
#include "support/CountingMalloc.h"  // counts every allocation of this program

// Xlib's macros come last.
#include "X11Session.h"

namespace {

constexpr double kBudget = 1.0 / 60.0;
constexpr double kSettleSeconds = 3.0;  // of a busy run, before its settled share is counted
const char* kLevels[] = {"JAPAN", "SUBURB", "DESERT", "FOREST"};

XvfbDisplay& display() {
    static XvfbDisplay d;
    return d;
}

// QUIET_NO_MIRROR is QUIET_FULL with the cockpit's live mirror switched off: the two side by side
// are the mirror's cost (its own draws and triangles are counted apart in every case). The busy
// machine leaves one core free (BUSY_*) or three (LOADED_*): the game's main thread, the
// rasterizer's two and the X server then find a core each, or crowd onto one.
enum Condition {
    QUIET_FULL = 0,
    BUSY_FULL = 1,
    BUSY_AUTO = 2,
    BUSY_LOW = 3,
    QUIET_NO_MIRROR = 4,
    LOADED_FULL = 5,
    LOADED_AUTO = 6
};

bool quietCondition(Condition c) {
    return c == QUIET_FULL || c == QUIET_NO_MIRROR;
}
bool autoCondition(Condition c) {
    return c == BUSY_AUTO || c == LOADED_AUTO;
}
unsigned freeCores(Condition c) {
    return c == LOADED_FULL || c == LOADED_AUTO ? 3 : 1;
}

// CPU seconds of this process's threads named llvmpipe-N (the software renderer's raster
// threads), read from /proc: with the main thread's own clock, the work a frame costs, which a
// busy machine hardly moves (unlike wall time).
double rasterCpuSeconds() {
    double sum = 0;
    const double tick = static_cast<double>(sysconf(_SC_CLK_TCK));
    std::error_code ec;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", ec)) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        if (!std::getline(comm, name) || name.rfind("llvmpipe", 0) != 0) continue;
        std::ifstream stat(task.path() / "stat");
        std::string line;
        if (!std::getline(stat, line)) continue;
        // Fields after the name in parentheses: state is field 3, utime 14, stime 15.
        const auto close = line.rfind(')');
        if (close == std::string::npos) continue;
        std::istringstream rest(line.substr(close + 2));
        std::string field;
        double utime = 0, stime = 0;
        for (int i = 3; i <= 15 && rest >> field; ++i) {
            if (i == 14) utime = std::stod(field);
            if (i == 15) stime = std::stod(field);
        }
        sum += (utime + stime) / tick;
    }
    return sum;
}

double mainThreadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// Other processes taking every core but `free`, as long as it lives: each spins on arithmetic.
class BusyMachine {
  public:
    explicit BusyMachine(unsigned free) {
        const unsigned cores = std::max(free + 1, std::thread::hardware_concurrency());
        for (unsigned i = 0; i + free < cores; ++i) {
            const pid_t pid = fork();
            if (pid == 0) {
                prctl(PR_SET_PDEATHSIG, SIGKILL);
                volatile double x = 1.0;
                for (;;) x = x * 1.0000001 + 1e-9;
            }
            if (pid > 0) pids_.push_back(pid);
        }
    }
    ~BusyMachine() {
        for (pid_t pid : pids_) kill(pid, SIGKILL);
        for (pid_t pid : pids_) waitpid(pid, nullptr, 0);
    }
    BusyMachine(const BusyMachine&) = delete;
    BusyMachine& operator=(const BusyMachine&) = delete;

  private:
    std::vector<pid_t> pids_;
};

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

    // Of this process: two benchmarks at once must not share (and delete) one folder.
    const auto dir =
        std::filesystem::temp_directory_path() / ("nearmiss-render-bench-" + std::to_string(getpid()));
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
    const auto condition = static_cast<Condition>(state.range(2));
    const bool quiet = quietCondition(condition);
    // Full scale pinned, or the graphics setting of a fresh installation: auto.
    o.settings.emplace_back("render.scale", autoCondition(condition) || condition == BUSY_LOW ? "" : "1");
    std::vector<double> times;
    times.reserve(1 << 16);
    {
        app::Game game(o);
        game.boot();
        // Auto as a fresh installation has it; LOW as the options would set it.
        engine::GraphicsSettings::setQuality(condition == BUSY_LOW ? engine::GraphicsQuality::LOW
                                                                   : engine::GraphicsQuality::AUTO);
        engine::GraphicsSettings::setMirror(condition != QUIET_NO_MIRROR);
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
        double draws = 0, triangles = 0, scale = 0, mirrorViews = 0, mirrorDraws = 0, mirrorTriangles = 0,
               reach = 0, particles = 0;
        std::unique_ptr<BusyMachine> busy;
        if (!quiet) busy = std::make_unique<BusyMachine>(freeCores(condition));
        rusage before{};  // this process's threads only: the busy ones are children
        getrusage(RUSAGE_SELF, &before);
        const double rasterBefore = rasterCpuSeconds(), mainBefore = mainThreadCpuSeconds();
        nmtest::startCounting();
        for (auto _ : state) {
            const auto t0 = std::chrono::steady_clock::now();
            game.runFrames(1);
            if (gl) {
                draws += gl->lastFrame().drawn;
                triangles += gl->lastFrame().triangles;
                scale += static_cast<double>(gl->lastFrame().viewWidth) / 1280.0;
                reach += gl->lastFrame().sceneryReach;
                particles += gl->lastFrame().particleDensity;
                mirrorViews += gl->lastFrame().targetViews;
                mirrorDraws += gl->lastFrame().targetDrawn;
                mirrorTriangles += gl->lastFrame().targetTriangles;
            }
            if (times.size() < times.capacity())
                times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        }
        nmtest::stopCounting();
        const double rasterCpu = rasterCpuSeconds() - rasterBefore,
                     mainCpu = mainThreadCpuSeconds() - mainBefore;
        rusage after{};
        getrusage(RUSAGE_SELF, &after);
        busy.reset();
        auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
        const double cpu = seconds(after.ru_utime) + seconds(after.ru_stime) - seconds(before.ru_utime) -
                           seconds(before.ru_stime);
        // Work done per frame by all threads: steadier than wall time on a busy machine.
        if (!times.empty()) {
            const double n = static_cast<double>(times.size());
            state.counters["cpu_ms_per_frame"] = cpu * 1000.0 / n;
            state.counters["main_cpu_ms"] = mainCpu * 1000.0 / n;
            state.counters["raster_cpu_ms"] = rasterCpu * 1000.0 / n;
            // What the renderer was asked to draw: the figures that explain the timings.
            state.counters["draws_per_frame"] = draws / n;
            state.counters["triangles_per_frame"] = triangles / n;
            // The mirror's view, drawn before the screen's: 1 view a frame while it is on.
            state.counters["mirror_views_per_frame"] = mirrorViews / n;
            state.counters["mirror_draws_per_frame"] = mirrorDraws / n;
            state.counters["mirror_triangles_per_frame"] = mirrorTriangles / n;
            state.counters["allocs_per_frame"] = static_cast<double>(nmtest::g_ours.load()) / n;
            state.counters["driver_allocs_per_frame"] = static_cast<double>(nmtest::g_driver.load()) / n;
            if (!quiet) {
                // Auto's step, on average: the 3D view's scale, then its detail at half scale.
                state.counters["mean_scale"] = scale / n;
                state.counters["mean_scenery_reach"] = reach / n;
                state.counters["mean_particle_density"] = particles / n;
            }
        }
    }
    // On a busy machine, the share of slow frames after auto's first three seconds: by then it has
    // had the time to step down all the way (a step at most every half second), so what is slow
    // after that is what its lowest steps could not help.
    if (!quiet && times.size() > 1) {
        double clock = 0;
        std::size_t settled = 0, slow = 0;
        for (double t : times) {
            clock += t;
            if (clock <= kSettleSeconds) continue;
            ++settled;
            if (t > kBudget) ++slow;
        }
        if (settled)
            state.counters["settled_slow_frame_share"] =
                static_cast<double>(slow) / static_cast<double>(settled);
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
    engine::GraphicsSettings::setMirror(true);
    std::filesystem::remove_all(dir);
}
// Every level with its fastest car; a fixed frame count, so a short run still has a percentile.
// Arguments: level, car, condition.
BENCHMARK(BM_RenderRaceFrame)
    ->Args({0, 6, QUIET_FULL})
    ->Args({1, 6, QUIET_FULL})
    ->Args({2, 6, QUIET_FULL})
    ->Args({3, 6, QUIET_FULL})
    ->Args({0, 6, QUIET_NO_MIRROR})
    ->Args({3, 6, QUIET_NO_MIRROR})
    ->Iterations(240)
    ->Unit(benchmark::kMillisecond);
// The busy machine at full scale, on auto and on LOW, and the loaded one at full scale and on
// auto: ten seconds of frames each, so the auto
// scale's first steps down (it starts at full scale) weigh as they would in a short stretch of a race.
BENCHMARK(BM_RenderRaceFrame)
    ->Args({0, 6, BUSY_FULL})
    ->Args({0, 6, BUSY_AUTO})
    ->Args({0, 6, BUSY_LOW})
    ->Args({1, 6, BUSY_FULL})
    ->Args({1, 6, BUSY_AUTO})
    ->Args({1, 6, BUSY_LOW})
    ->Args({2, 6, BUSY_FULL})
    ->Args({2, 6, BUSY_AUTO})
    ->Args({2, 6, BUSY_LOW})
    ->Args({3, 6, BUSY_FULL})
    ->Args({3, 6, BUSY_AUTO})
    ->Args({3, 6, BUSY_LOW})
    ->Args({0, 6, LOADED_FULL})
    ->Args({0, 6, LOADED_AUTO})
    ->Args({1, 6, LOADED_FULL})
    ->Args({1, 6, LOADED_AUTO})
    ->Args({2, 6, LOADED_FULL})
    ->Args({2, 6, LOADED_AUTO})
    ->Args({3, 6, LOADED_FULL})
    ->Args({3, 6, LOADED_AUTO})
    ->Iterations(600)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return runBenchmarks(argc, argv, [] { display().stop(); });
}
