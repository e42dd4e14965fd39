#pragma once
// What the window tests share: the game as a child process on a private display, real key and
// mouse events through XTEST, decoded screenshots with region statistics, and a scratch folder.

#include <fcntl.h>
#include <poll.h>
#include <sys/types.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/net/Png.h"

// Xlib's macros (None, Bool, Status) clash with the test framework's names: X comes last.
#include "X11Session.h"

#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace e2e {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The game, started in its own working folder with its standard output piped back.
class GameProcess {
  public:
    ~GameProcess() { stop(); }

    void start(const std::string& display, const fs::path& dir, const std::vector<std::string>& args) {
        int out[2];
        ASSERT_EQ(pipe(out), 0);
        pid_ = fork();
        if (pid_ == 0) {
            dup2(out[1], 1);
            close(out[0]);
            const int log = open((dir / "game.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(log, 2);
            if (chdir(dir.c_str()) != 0) _exit(126);
            setenv("DISPLAY", display.c_str(), 1);
            setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);  // Mesa llvmpipe, two threads, as the speed goal says
            setenv("LP_NUM_THREADS", "2", 1);
            setenv("SDL_AUDIODRIVER", "dummy", 1);
            // In the sanitizer build, the GL driver's own allocations at exit are not ours to judge.
            setenv("ASAN_OPTIONS", "detect_leaks=0:abort_on_error=1", 1);
            std::vector<char*> argv{const_cast<char*>(NM_NEARMISS_EXE)};
            for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv(NM_NEARMISS_EXE, argv.data());
            _exit(127);
        }
        close(out[1]);
        out_ = out[0];
    }

    // The next line of standard output, or "" after the timeout or at its end.
    std::string readLine(std::chrono::seconds timeout) {
        const auto until = std::chrono::steady_clock::now() + timeout;
        while (true) {
            if (auto nl = buffer_.find('\n'); nl != std::string::npos) {
                std::string line = buffer_.substr(0, nl);
                buffer_.erase(0, nl + 1);
                return line;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                until - std::chrono::steady_clock::now());
            if (left.count() <= 0) return {};
            pollfd p{out_, POLLIN, 0};
            if (poll(&p, 1, static_cast<int>(left.count())) <= 0) return {};
            char chunk[4096];
            const ssize_t n = read(out_, chunk, sizeof chunk);
            if (n <= 0) return {};
            buffer_.append(chunk, static_cast<std::size_t>(n));
        }
    }

    // Waits for the exit; the exit code, or -1 after the timeout.
    int wait(std::chrono::seconds timeout) {
        const auto until = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < until) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(50ms);
        }
        return -1;
    }

    void signal(int sig) {
        if (pid_ > 0) kill(pid_, sig);
    }

    // Seconds of CPU the game has used so far, all its threads (user and system), from
    // /proc/PID/stat; -1 when it cannot be read.
    double cpuSeconds() const {
        std::ifstream f("/proc/" + std::to_string(pid_) + "/stat");
        std::string stat((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
        const auto close = stat.rfind(')');  // the command name may hold spaces
        if (pid_ <= 0 || close == std::string::npos) return -1;
        std::istringstream rest(stat.substr(close + 2));
        std::string field;
        for (int i = 3; i < 14 && rest >> field; ++i) {
        }  // state .. cmajflt: fields 3 to 13
        long long utime = 0, stime = 0;
        if (!(rest >> utime >> stime)) return -1;
        return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
    }

    void stop() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            int status = 0;
            waitpid(pid_, &status, 0);
            pid_ = -1;
        }
        if (out_ >= 0) close(out_);
        out_ = -1;
    }

  private:
    pid_t pid_ = -1;
    int out_ = -1;
    std::string buffer_;
};

// Real key presses, as the X server delivers them to the focused window.
class Keyboard {
  public:
    explicit Keyboard(const std::string& display) : dpy_(XOpenDisplay(display.c_str())) {}
    ~Keyboard() {
        if (dpy_) XCloseDisplay(dpy_);
    }
    bool ok() const {
        int ev, err, major, minor;
        return dpy_ && XTestQueryExtension(dpy_, &ev, &err, &major, &minor);
    }
    // Without a window manager, keys go to the window under the pointer.
    void pointAt(int x, int y) {
        XTestFakeMotionEvent(dpy_, 0, x, y, CurrentTime);
        XFlush(dpy_);
    }
    void key(KeySym sym, bool down) {
        XTestFakeKeyEvent(dpy_, XKeysymToKeycode(dpy_, sym), down ? True : False, CurrentTime);
        XFlush(dpy_);
    }
    void tap(KeySym sym) {
        key(sym, true);
        std::this_thread::sleep_for(150ms);
        key(sym, false);
    }
    // A left click at a point of the screen (the mouse is the game's single touch).
    void click(int x, int y) {
        pointAt(x, y);
        std::this_thread::sleep_for(50ms);
        XTestFakeButtonEvent(dpy_, 1, True, CurrentTime);
        XFlush(dpy_);
        std::this_thread::sleep_for(120ms);
        XTestFakeButtonEvent(dpy_, 1, False, CurrentTime);
        XFlush(dpy_);
    }

  private:
    Display* dpy_;
};

struct Image {
    engine::Texture t;
    struct Stats {
        double r = 0, g = 0, b = 0;
        int bright = 0;  // pixels near white
        int pixels = 0;
    };
    // Mean colour and bright-pixel count of a region (x0 <= x < x1, y0 <= y < y1, rows from the top).
    Stats region(int x0, int y0, int x1, int y1) const {
        Stats s;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const std::uint8_t* p = &t.rgba[static_cast<std::size_t>((y * t.width + x) * 4)];
                s.r += p[0];
                s.g += p[1];
                s.b += p[2];
                if (p[0] > 180 && p[1] > 180 && p[2] > 180) ++s.bright;
                ++s.pixels;
            }
        if (s.pixels) {
            s.r /= s.pixels;
            s.g /= s.pixels;
            s.b /= s.pixels;
        }
        return s;
    }
};

// Waits until the game has finished writing a PNG that decodes.
inline bool waitForPng(const fs::path& p, Image& img, std::chrono::seconds timeout) {
    const auto until = std::chrono::steady_clock::now() + timeout;
    std::string error;
    while (std::chrono::steady_clock::now() < until) {
        if (fs::exists(p) && engine::loadPngFile(p, {}, img.t, error)) return true;
        std::this_thread::sleep_for(100ms);
    }
    return false;
}

struct Scratch {
    fs::path path;
    Scratch() {
        std::random_device rd;
        path = fs::temp_directory_path() / ("nearmiss-e2e-" + std::to_string(rd()) + std::to_string(rd()));
        fs::create_directories(path);
    }
    ~Scratch() {
        if (::testing::Test::HasFailure()) return;  // kept for a look at game.log and the pictures
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

class WindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string error;
        if (!xvfb.start(1280, 720, error)) GTEST_SKIP() << "no virtual display: " << error;
    }
    XvfbDisplay xvfb;
    Scratch dir;
};

}  // namespace e2e
