// The game in a real window, as a player meets it: under Xvfb with Mesa's software renderer, a
// race is driven with key presses sent through XTEST, screenshots taken with F9 are checked for
// what the player should see (sky, road with its markings, the cockpit), and Escape pauses. Pixel statistics
// over regions, not exact images: the picture moves with the car.

#include <poll.h>
#include <sys/types.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/net/Png.h"

// Xlib's macros (None, Bool, Status) clash with the test framework's names: X comes last.
#include "X11Session.h"

#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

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
bool waitForPng(const fs::path& p, Image& img, std::chrono::seconds timeout) {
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

TEST_F(WindowTest, ADrivenRaceShowsTheRoadFromTheDriversSeatAndF9SavesIt) {
    Keyboard keys(xvfb.name());
    ASSERT_TRUE(keys.ok()) << "the virtual display has no XTEST";
    {
        std::ofstream s(dir.path / "race.script");
        // The script only marks the moments; the driving comes from real key events between them.
        // Frames run as fast as the software renderer draws them (no vsync on Xvfb), so the waits
        // last many real seconds: time for the presses that fall inside them.
        s << "wait 3\ndump\nwait 8\ndump\nwait 15\ndump\nwait 1000\n";
    }
    GameProcess game;
    game.start(xvfb.name(), dir.path,
               {"--level", "SUBURB", "--car", "2", "--data-dir", (dir.path / "data").string(), "--no-traffic",
                "--windowed", "--size", "1280x720", "--script", "race.script"});
    const std::string first = game.readLine(240s);
    ASSERT_FALSE(first.empty()) << "no first dump; see " << (dir.path / "game.log");
    const auto before = nlohmann::json::parse(first);

    keys.pointAt(640, 360);
    keys.key(XK_Up, true);  // gas, held
    std::this_thread::sleep_for(300ms);
    keys.key(XK_Right, true);  // a short steer to the right
    std::this_thread::sleep_for(800ms);
    keys.key(XK_Right, false);
    const std::string second = game.readLine(300s);
    ASSERT_FALSE(second.empty()) << "no second dump";
    const auto after = nlohmann::json::parse(second);
    EXPECT_TRUE(after["car"]["gasPressed"].get<bool>()) << "Up holds the gas pedal";
    EXPECT_GT(after["car"]["speed"].get<double>(), before["car"]["speed"].get<double>() + 20) << second;
    EXPECT_GT(after["car"]["x"].get<double>(), before["car"]["x"].get<double>() + 0.5)
        << "Right steers right";

    keys.tap(XK_F9);
    Image shot;
    ASSERT_TRUE(waitForPng(dir.path / "screenshot1.png", shot, 120s)) << "F9 wrote no screenshot1.png";
    keys.key(XK_Up, false);
    keys.tap(XK_F9);
    Image next;
    EXPECT_TRUE(waitForPng(dir.path / "screenshot2.png", next, 120s))
        << "a second F9 takes the next free name";

    // Escape is the Back key: in a race it opens the pause screen.
    keys.tap(XK_Escape);
    const std::string third = game.readLine(300s);
    ASSERT_FALSE(third.empty()) << "no third dump";
    const auto paused = nlohmann::json::parse(third);
    ASSERT_TRUE(paused.contains("hud")) << third;
    EXPECT_TRUE(paused["hud"]["paused"].get<bool>()) << "Escape did not pause the race";

    ASSERT_EQ(shot.t.width, 1280);
    ASSERT_EQ(shot.t.height, 720);
    // The sky above the road, between the left pillar and the HUD's top-centre button: a day sky
    // is blue.
    const auto sky = shot.region(440, 5, 580, 60);
    EXPECT_GT(sky.b, sky.r + 25) << "sky " << sky.r << "," << sky.g << "," << sky.b;
    // The road ahead, seen over the dashboard: grey asphalt in the middle of the view. The car
    // pitches as it speeds up, so look for a run of asphalt rows rather than one fixed band.
    int asphaltRows = 0, markings = 0;
    for (int y = 150; y < 360; y += 3) {
        const auto row = shot.region(600, y, 680, y + 3);
        const double mx = std::max({row.r, row.g, row.b}), mn = std::min({row.r, row.g, row.b});
        if (mx - mn < 25 && mx > 25 && mx < 150) {
            ++asphaltRows;
            markings += shot.region(300, y, 1000, y + 3).bright;
        }
    }
    EXPECT_GE(asphaltRows, 8) << "no road in the middle of the view";
    EXPECT_GT(markings, 10) << "no lane markings on it";
    // The cockpit fills the bottom of the screen: dark, unlike the sunny world outside.
    const auto cabin = shot.region(500, 680, 780, 720);
    EXPECT_LT(cabin.r + cabin.g + cabin.b, 3 * 90.0);

    // Closing the window (SDL turns the terminate signal into a quit) ends the game cleanly.
    game.signal(SIGTERM);
    EXPECT_EQ(game.wait(60s), 0);
}

TEST(WindowlessStart, NoDisplayIsAClearErrorWithExitCodeFour) {
    Scratch dir;
    GameProcess game;
    {
        // A display name that cannot exist: the window cannot be opened.
        game.start(":9999", dir.path,
                   {"--level", "JAPAN", "--car", "0", "--data-dir", (dir.path / "data").string()});
    }
    EXPECT_EQ(game.wait(60s), 4);
    game.stop();
    std::ifstream log(dir.path / "game.log");
    const std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("--headless"), std::string::npos) << "the message names the way out: " << text;
}

}  // namespace
