// The game in a real window, as a player meets it: under Xvfb with Mesa's software renderer, a
// race is driven with key presses sent through XTEST, screenshots taken with F9 are checked for
// what the player should see (sky, road with its markings, the cockpit), and Escape pauses. Pixel statistics
// over regions, not exact images: the picture moves with the car.

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "GameWindow.h"

namespace {

using namespace e2e;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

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
    ASSERT_TRUE(waitForPng(dir.path / "data" / "screenshot1.png", shot, 120s))
        << "F9 wrote no screenshot1.png";
    keys.key(XK_Up, false);
    keys.tap(XK_F9);
    Image next;
    EXPECT_TRUE(waitForPng(dir.path / "data" / "screenshot2.png", next, 120s))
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

// Another window takes the keyboard focus (a player switching programs): the running race pauses
// itself, and getting the focus back shows the pause screen rather than resuming.
TEST_F(WindowTest, LosingTheFocusPausesARunningRaceAndGettingItBackLeavesItPaused) {
    Display* dpy = XOpenDisplay(xvfb.name().c_str());
    ASSERT_NE(dpy, nullptr);
    struct Closer {
        Display* d;
        ~Closer() { XCloseDisplay(d); }
    } closer{dpy};
    {
        std::ofstream s(dir.path / "focus.script");
        s << "wait 4\ndump\nwait 20\ndump\nwait 10\ndump\nwait 1000\n";
    }
    GameProcess game;
    game.start(xvfb.name(), dir.path,
               {"--level", "JAPAN", "--car", "0", "--data-dir", (dir.path / "data").string(), "--no-traffic",
                "--windowed", "--size", "1280x720", "--script", "focus.script"});
    const std::string first = game.readLine(240s);
    ASSERT_FALSE(first.empty()) << "no first dump; see " << (dir.path / "game.log");
    const auto running = nlohmann::json::parse(first);
    ASSERT_EQ(running["gameState"], "RUNNING") << first;
    ASSERT_FALSE(running["hud"]["paused"].get<bool>());

    // The game's window: the one top-level window that the display shows.
    const Window root = DefaultRootWindow(dpy);
    Window gameWindow = 0;
    {
        Window r = 0, parent = 0, *children = nullptr;
        unsigned n = 0;
        XQueryTree(dpy, root, &r, &parent, &children, &n);
        for (unsigned i = 0; i < n; ++i) {
            XWindowAttributes a;
            if (XGetWindowAttributes(dpy, children[i], &a) && a.map_state == IsViewable)
                gameWindow = children[i];
        }
        if (children) XFree(children);
    }
    ASSERT_NE(gameWindow, 0u) << "no game window on the display";
    // With no window manager the focus is wherever a client puts it: first on the game, then on a
    // window of our own.
    XSetInputFocus(dpy, gameWindow, RevertToParent, CurrentTime);
    XSync(dpy, False);
    std::this_thread::sleep_for(500ms);
    const Window other = XCreateSimpleWindow(dpy, root, 0, 0, 64, 64, 0, 0, 0);
    XMapWindow(dpy, other);
    XSync(dpy, False);
    for (int i = 0; i < 50; ++i) {
        XWindowAttributes a;
        if (XGetWindowAttributes(dpy, other, &a) && a.map_state == IsViewable) break;
        std::this_thread::sleep_for(20ms);
    }
    XSetInputFocus(dpy, other, RevertToParent, CurrentTime);
    XSync(dpy, False);

    const std::string second = game.readLine(300s);
    ASSERT_FALSE(second.empty()) << "no second dump";
    const auto away = nlohmann::json::parse(second);
    EXPECT_TRUE(away["hud"]["paused"].get<bool>()) << second;
    EXPECT_EQ(away["hud"]["curMenu"].get<int>(), 0) << "the pause screen is open";
    EXPECT_LT(away["timeScale"].get<double>(), 1e-6) << second;
    EXPECT_TRUE(away["hud"]["panels"]["Panel_Buttons"].get<bool>());

    XSetInputFocus(dpy, gameWindow, RevertToParent, CurrentTime);
    XSync(dpy, False);
    const std::string third = game.readLine(300s);
    ASSERT_FALSE(third.empty()) << "no third dump";
    const auto back = nlohmann::json::parse(third);
    EXPECT_TRUE(back["hud"]["paused"].get<bool>()) << "the return does not resume by itself: " << third;
    EXPECT_EQ(back["hud"]["curMenu"].get<int>(), 0);
    EXPECT_LT(back["timeScale"].get<double>(), 1e-6);
    EXPECT_TRUE(back["keepScreenOn"].get<bool>());
    std::ifstream log(dir.path / "game.log");
    const std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("the game is away (focus)"), std::string::npos) << "see " << (dir.path / "game.log");
    XDestroyWindow(dpy, other);
}

// A window out of view (hidden, as a minimised window is under a window manager) is not drawn and
// the game sleeps between its frames, so it costs next to nothing. Shown again, it draws at once,
// since its events are still read.
TEST_F(WindowTest, AHiddenWindowSleepsUndrawnAndDrawsAgainWhenShown) {
    Display* dpy = XOpenDisplay(xvfb.name().c_str());
    ASSERT_NE(dpy, nullptr);
    struct Closer {
        Display* d;
        ~Closer() { XCloseDisplay(d); }
    } closer{dpy};
    {
        std::ofstream s(dir.path / "hidden.script");
        s << "wait 3\ndump\nwait 86400\n";
    }
    GameProcess game;
    game.start(xvfb.name(), dir.path,
               {"--level", "JAPAN", "--car", "0", "--data-dir", (dir.path / "data").string(), "--windowed",
                "--size", "1280x720", "--script", "hidden.script"});
    ASSERT_FALSE(game.readLine(240s).empty()) << "no dump; see " << (dir.path / "game.log");
    const Window root = DefaultRootWindow(dpy);
    Window gameWindow = 0;
    {
        Window r = 0, parent = 0, *children = nullptr;
        unsigned n = 0;
        XQueryTree(dpy, root, &r, &parent, &children, &n);
        for (unsigned i = 0; i < n; ++i) {
            XWindowAttributes a;
            if (XGetWindowAttributes(dpy, children[i], &a) && a.map_state == IsViewable)
                gameWindow = children[i];
        }
        if (children) XFree(children);
    }
    ASSERT_NE(gameWindow, 0u) << "no game window on the display";
    const auto logText = [&] {
        std::ifstream log(dir.path / "game.log");
        return std::string((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    };

    std::this_thread::sleep_for(1s);
    const double cpuShown = game.cpuSeconds();
    std::this_thread::sleep_for(2s);
    XUnmapWindow(dpy, gameWindow);
    XSync(dpy, False);
    const double cpuHidden = game.cpuSeconds();
    std::this_thread::sleep_for(4s);
    // Reported, not judged: CPU time moves with whatever else the machine runs.
    std::printf("window: CPU seconds per second shown %.3f, out of view %.3f\n", (cpuHidden - cpuShown) / 2,
                (game.cpuSeconds() - cpuHidden) / 4);
    EXPECT_NE(logText().find("nothing is drawn until it is back"), std::string::npos)
        << "see " << (dir.path / "game.log");
    XMapWindow(dpy, gameWindow);
    XSync(dpy, False);
    for (int i = 0; i < 300 && logText().find("in view, drawing again") == std::string::npos; ++i)
        std::this_thread::sleep_for(100ms);
    // The loop counts what it did while out of view. Drawing, it runs at the display's rate (or
    // as fast as llvmpipe allows); out of view it sleeps a tenth of a second a frame, so a busy
    // machine can only make the count smaller, never larger.
    const std::string log = logText();
    static const std::regex back(
        R"(in view, drawing again \(out of view ([0-9.]+) s: ([0-9]+) frames, none drawn\))");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(log, m, back)) << "see " << (dir.path / "game.log");
    const double away = std::stod(m[1].str());
    const long long frames = std::stoll(m[2].str());
    std::printf("window: out of view %.1f s, %lld frames undrawn\n", away, frames);
    EXPECT_GE(away, 2.0) << "the window was out of view four seconds";
    EXPECT_GE(frames, 1) << "the clock and routines go on while out of view";
    EXPECT_LE(static_cast<double>(frames) / away, 15.0) << "out of view, the loop sleeps instead of spinning";

    // Back in view, frames are drawn again: F9 saves what the window shows.
    Keyboard keys(xvfb.name());
    ASSERT_TRUE(keys.ok()) << "the virtual display has no XTEST";
    // Unmapping took the keyboard focus away with the window; no window manager gives it back.
    XSetInputFocus(dpy, gameWindow, RevertToPointerRoot, CurrentTime);
    XSync(dpy, False);
    keys.pointAt(640, 360);
    keys.tap(XK_F9);
    Image shot;
    EXPECT_TRUE(waitForPng(dir.path / "data" / "screenshot1.png", shot, 120s)) << "drawing again once shown";
    game.stop();
}

}  // namespace
