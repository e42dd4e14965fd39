// The 3D view's scale in a real window: the same frame of the same race at full scale and with
// `--set render.scale=0.5`. At half scale the view is drawn at half the pixels each way and
// stretched (the log names its size) and loses its fine detail; the HUD stays as sharp as before.

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "GameWindow.h"

namespace {

using namespace e2e;
using namespace std::chrono_literals;

// Mean squared difference between each pixel and its right and lower neighbours (over r, g and
// b): an edge stretched over two pixels counts half as much as a sharp one.
double detail(const Image& img, int x0, int y0, int x1, int y1) {
    double sum = 0;
    long n = 0;
    auto at = [&](int x, int y, int c) {
        return static_cast<double>(img.t.rgba[static_cast<std::size_t>((y * img.t.width + x) * 4 + c)]);
    };
    for (int y = y0; y < y1 - 1; ++y)
        for (int x = x0; x < x1 - 1; ++x)
            for (int c = 0; c < 3; ++c) {
                const double dx = at(x, y, c) - at(x + 1, y, c), dy = at(x, y, c) - at(x, y + 1, c);
                sum += dx * dx + dy * dy;
                n += 2;
            }
    return n ? sum / static_cast<double>(n) : 0;
}

double meanDifference(const Image& a, const Image& b, int x0, int y0, int x1, int y1) {
    double sum = 0;
    long n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            for (int c = 0; c < 3; ++c) {
                const std::size_t i = static_cast<std::size_t>((y * a.t.width + x) * 4 + c);
                sum += std::fabs(static_cast<double>(a.t.rgba[i]) - static_cast<double>(b.t.rgba[i]));
                ++n;
            }
    return n ? sum / static_cast<double>(n) : 0;
}

class RenderScaleWindow : public WindowTest {
  protected:
    // The race's frame at 3 s (a fixed seed and fixed frames), drawn at `scale`; its log in `log`.
    void shoot(const std::string& scale, Image& shot, std::string& log) {
        const fs::path run = dir.path / ("scale-" + scale);
        fs::create_directories(run);
        {
            std::ofstream s(run / "shot.script");
            s << "wait 3\nkey f9 down\nframes 2\nkey f9 up\nframes 3\n";
        }
        GameProcess game;
        game.start(xvfb.name(), run,
                   {"--windowed", "--size", "1280x720", "--seed", "7", "--level", "SUBURB", "--car", "2",
                    "--no-traffic", "--script", "shot.script", "--set", "render.scale=" + scale, "--data-dir",
                    (run / "data").string()});
        ASSERT_EQ(game.wait(300s), 0) << "see " << (run / "game.log");
        ASSERT_TRUE(waitForPng(run / "data" / "screenshot1.png", shot, 10s)) << "F9 wrote no screenshot";
        ASSERT_EQ(shot.t.width, 1280);
        ASSERT_EQ(shot.t.height, 720);
        std::ifstream in(run / "game.log");
        std::stringstream text;
        text << in.rdbuf();
        log = text.str();
    }
};

TEST_F(RenderScaleWindow, HalfScaleHalvesTheViewsPixelsAndKeepsTheHudSharp) {
    Image full, half;
    std::string fullLog, halfLog;
    shoot("1", full, fullLog);
    shoot("0.5", half, halfLog);
    if (HasFatalFailure()) return;

    EXPECT_NE(halfLog.find("render: 3D view at 640x360 of 1280x720"), std::string::npos)
        << "the half-scale run's log names no 640x360 view";
    EXPECT_EQ(fullLog.find("render: 3D view at"), std::string::npos) << "the full view is the window's";

    // The road ahead with its markings, fences and houses; the dials behind the wheel.
    struct Region {
        const char* name;
        int x0, y0, x1, y1;
    };
    for (const Region& r :
         {Region{"road and roadside", 0, 140, 1280, 330}, Region{"dials", 420, 350, 860, 520}}) {
        const double sharp = detail(full, r.x0, r.y0, r.x1, r.y1),
                     soft = detail(half, r.x0, r.y0, r.x1, r.y1);
        EXPECT_LT(soft, 0.6 * sharp) << r.name << ": " << soft << " against " << sharp;
        // Still the same picture, only softer.
        EXPECT_LT(meanDifference(full, half, r.x0, r.y0, r.x1, r.y1), 20.0) << r.name;
    }
    // The HUD's speed and score, drawn over the sky at full size in both.
    for (const Region& r : {Region{"speed", 190, 8, 300, 85}, Region{"score", 980, 8, 1090, 85}}) {
        const double sharp = detail(full, r.x0, r.y0, r.x1, r.y1),
                     soft = detail(half, r.x0, r.y0, r.x1, r.y1);
        EXPECT_GT(soft, 0.9 * sharp) << r.name << ": " << soft << " against " << sharp;
        EXPECT_LT(meanDifference(full, half, r.x0, r.y0, r.x1, r.y1), 3.0) << r.name;
    }
}

}  // namespace
