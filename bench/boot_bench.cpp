// Boot to an interactive menu, in seconds, as a player starts the game: the real binary as a new
// process, its boot scene (saved data, services, the wait for the promotion service), the menu
// scene, up to the end of the first frame in which the main menu takes input. The clock starts
// just before the process is created. The terms were accepted on an earlier start: every case
// first starts the game once, untimed, and clicks "agree", which also warms the file cache.
//
// Headless: frames of 1/60 s as fast as they go, so the boot's own waits cost what their frames
// cost; the game dumps its state after every frame and the first dump whose menu takes input ends
// the clock. Windowed (1280x720 on a private Xvfb with Mesa's software renderer): the real clock,
// so the figure includes the boot's waits; the game's log line for that frame ends the clock.
// peak_rss_mb is the game process's peak resident memory up to the menu (the window's driver
// included).
// The boot waits for the promotion service between 1.5 s and 4 s, and only for a promotion on its
// way: the shipped settings have no promotion source, so the service knows at once that it has
// nothing to show and the menu opens at 1.5 s; with the sample configuration (carried images,
// nothing to download) the service is ready and the menu opens at 1.5 s too.

#include <fcntl.h>  // open: the child's unused stream goes to /dev/null
#include <poll.h>
#include <sys/resource.h>  // wait4's rusage: the game's peak resident memory
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>
#include "BenchMain.h"

// Xlib's macros come last.
#include "X11Session.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

XvfbDisplay& display() {
    static XvfbDisplay d;
    return d;
}

// The game as a child process, with its standard output or standard error read line by line.
class Child {
  public:
    Child(const std::vector<std::string>& args, bool readStderr, const std::string& x11) {
        int pipeFds[2];
        if (pipe(pipeFds) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            const int null = ::open("/dev/null", O_WRONLY);
            dup2(readStderr ? null : pipeFds[1], 1);
            dup2(readStderr ? pipeFds[1] : null, 2);
            close(pipeFds[0]);
            if (!x11.empty()) {
                setenv("DISPLAY", x11.c_str(), 1);
                setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
                setenv("LP_NUM_THREADS", "2", 1);
                setenv("SDL_AUDIODRIVER", "dummy", 1);
            }
            std::vector<char*> argv{const_cast<char*>(NM_NEARMISS_EXE)};
            for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv(NM_NEARMISS_EXE, argv.data());
            _exit(127);
        }
        close(pipeFds[1]);
        fd_ = pipeFds[0];
    }
    ~Child() {
        if (fd_ >= 0) close(fd_);
        stop();
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    // Reads lines until `done` accepts one (true) or the stream ends or the deadline passes.
    bool readUntil(const std::function<bool(const std::string&)>& done, Clock::time_point deadline) {
        std::string line;
        char buf[4096];
        while (fd_ >= 0 && Clock::now() < deadline) {
            pollfd p{fd_, POLLIN, 0};
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            if (poll(&p, 1, static_cast<int>(std::max<long long>(1, left.count()))) <= 0) continue;
            const ssize_t n = read(fd_, buf, sizeof buf);
            if (n <= 0) return false;
            for (ssize_t i = 0; i < n; ++i) {
                if (buf[i] != '\n') {
                    line.push_back(buf[i]);
                    continue;
                }
                if (done(line)) return true;
                line.clear();
            }
        }
        return false;
    }

    // Asks the game to quit (SIGTERM is the window's quit event), then insists.
    void stop() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        rusage usage{};
        for (int i = 0; i < 500; ++i) {
            if (wait4(pid_, nullptr, WNOHANG, &usage) == pid_) {
                pid_ = -1;
                peakKiB_ = usage.ru_maxrss;
                return;
            }
            usleep(10000);
        }
        kill(pid_, SIGKILL);
        wait4(pid_, nullptr, 0, &usage);
        peakKiB_ = usage.ru_maxrss;
        pid_ = -1;
    }
    // The game's peak resident memory, once it has ended.
    long peakKiB() const { return peakKiB_; }
    // Waits for the game to end by itself.
    int wait() {
        int status = 0;
        if (pid_ > 0 && waitpid(pid_, &status, 0) == pid_) pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    bool started() const { return pid_ > 0 && fd_ >= 0; }

  private:
    pid_t pid_ = -1;
    int fd_ = -1;
    long peakKiB_ = 0;
};

void writeText(const fs::path& file, const std::string& text) {
    std::ofstream(file) << text;
}

// The first start of a fresh data folder: the terms are accepted, as a player does once.
bool acceptTerms(const fs::path& dir) {
    writeText(dir / "agree.txt", "wait 5\nclick Button_Agree_Start\nframes 2\ndump\n");
    Child first({"--headless", "--data-dir", dir.string(), "--script", (dir / "agree.txt").string()}, false,
                {});
    bool accepted = false;
    first.readUntil(
        [&](const std::string& line) {
            const auto j = nlohmann::json::parse(line, nullptr, false);
            accepted = j.is_object() && j.value("/menu/takesInput"_json_pointer, false);
            return true;
        },
        Clock::now() + std::chrono::seconds(60));
    return first.wait() == 0 && accepted;
}

void BM_BootToMenu(benchmark::State& state) {
    const bool windowed = state.range(0) != 0;
    const bool promotion = state.range(1) != 0;
    std::string x11;
    if (windowed) {
        if (display().name().empty()) {
            std::string error;
            if (!display().start(1280, 720, error)) {
                state.SkipWithError(("no virtual display: " + error).c_str());
                return;
            }
        }
        x11 = display().name();
    }
    const fs::path dir = fs::temp_directory_path() / ("nearmiss-boot-bench-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    if (!acceptTerms(dir)) {
        state.SkipWithError("the first start did not reach the menu");
        return;
    }
    // Headless: a dump after every frame, for as long as a boot may take.
    std::string frames;
    for (int i = 0; i < 60 * 10; ++i) frames += "frames 1\ndump\n";
    writeText(dir / "boot.txt", frames);
    std::vector<std::string> args{"--data-dir", dir.string()};
    if (promotion) {
        args.emplace_back("--set");
        args.emplace_back("promo.source=" NM_SOURCE_ASSET_DIR "/promo/sample-remote-config.json");
    }
    if (windowed) {
        for (const char* a : {"--windowed", "--size", "1280x720"}) args.emplace_back(a);
    } else {
        for (const char* a : {"--headless", "--script"}) args.emplace_back(a);
        args.push_back((dir / "boot.txt").string());
    }
    double total = 0;
    long peakKiB = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        Child game(args, windowed, x11);
        const bool ready =
            game.started() && game.readUntil(
                                  [windowed](const std::string& line) {
                                      if (windowed)
                                          return line.find("boot: the menu takes input") != std::string::npos;
                                      const auto j = nlohmann::json::parse(line, nullptr, false);
                                      return j.is_object() && j.value("/menu/takesInput"_json_pointer, false);
                                  },
                                  t0 + std::chrono::seconds(60));
        const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
        if (!ready) {
            state.SkipWithError("the game never reached an interactive menu");
            break;
        }
        state.SetIterationTime(seconds);
        total += seconds;
        game.stop();
        peakKiB = std::max(peakKiB, game.peakKiB());
    }
    if (state.iterations() > 0) {
        state.counters["boot_to_menu_s"] = total / static_cast<double>(state.iterations());
        state.counters["peak_rss_mb"] = static_cast<double>(peakKiB) / 1024.0;
    }
    fs::remove_all(dir);
}
// {headless 0 / windowed 1, no promotion 0 / the sample promotion 1}
BENCHMARK(BM_BootToMenu)
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
    return runBenchmarks(argc, argv, [] { display().stop(); });
}
