// A race driven with the keyboard in a real window, at whatever frame rate the software renderer
// gives it (it wavers from frame to frame), is recorded with every frame's time and replays
// headless to the same results.

#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include <sys/wait.h>  // WEXITSTATUS: the replay's verdict

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "GameWindow.h"

namespace {

using namespace e2e;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

TEST_F(WindowTest, AKeyboardRaceAtAWaveringFrameRateReplaysToItsResults) {
    Keyboard keys(xvfb.name());
    ASSERT_TRUE(keys.ok()) << "the virtual display has no XTEST";
    const fs::path data = dir.path / "data";
    GameProcess game;
    // No rewarded video: the first crash ends the run on its results, with nobody to answer an offer.
    game.start(xvfb.name(), dir.path,
               {"--level", "DESERT", "--car", "6", "--data-dir", data.string(), "--windowed", "--size",
                "1280x720", "--set", "ads.video=none"});
    const fs::path last = data / "replays" / "last.nmreplay";
    // The countdown, then full gas with a little steering and a pause, until a crash ends the run.
    std::this_thread::sleep_for(6s);
    keys.pointAt(640, 360);
    keys.key(XK_Up, true);
    std::this_thread::sleep_for(1500ms);
    keys.key(XK_Left, true);
    std::this_thread::sleep_for(150ms);
    keys.key(XK_Left, false);
    std::this_thread::sleep_for(1s);
    keys.tap(XK_Escape);  // pause
    std::this_thread::sleep_for(1500ms);
    keys.tap(XK_Escape);  // and on again, after the resume countdown
    const auto until = std::chrono::steady_clock::now() + 240s;
    while (!fs::exists(last) && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(500ms);
    keys.key(XK_Up, false);
    ASSERT_TRUE(fs::exists(last)) << "the run never reached its results; see " << (dir.path / "game.log");
    std::this_thread::sleep_for(1s);
    game.signal(SIGTERM);
    EXPECT_EQ(game.wait(60s), 0);

    const std::string cmd = std::string(NM_NEARMISS_EXE) + " --headless --replay '" + last.string() +
                            "' --data-dir '" + (dir.path / "watcher").string() + "' 2>/dev/null";
    std::string out;
    FILE* p = popen(cmd.c_str(), "r");
    std::array<char, 1 << 16> buf{};
    while (std::fgets(buf.data(), buf.size(), p)) out += buf.data();
    const int status = pclose(p);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << out;
    const auto r = nlohmann::json::parse(out);
    EXPECT_TRUE(r["verified"].get<bool>());
    EXPECT_TRUE(r["ended"].get<bool>());
    EXPECT_EQ(r["score"], r["recorded"]["score"]);
    EXPECT_EQ(r["distanceKm"], r["recorded"]["distanceKm"]);
    EXPECT_EQ(r["nearMisses"], r["recorded"]["nearMisses"]);
    EXPECT_GT(r["distanceKm"].get<double>(), 0.05) << "the car was driven";
    // The window's frames were not all of one length: the replay carried each one's own.
    EXPECT_GT(r["frameTimes"]["longest"].get<double>(), r["frameTimes"]["shortest"].get<double>() * 1.2)
        << out;
}

}  // namespace
