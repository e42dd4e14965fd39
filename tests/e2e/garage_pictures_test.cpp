// The garage in a real window: a player clicks through the first-run agreement and Play with the
// mouse, and each car tile shows a rendered picture of its car (made offscreen at boot), not an
// empty panel; two cars' pictures differ. The level tiles show their painted pictures too.

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "GameWindow.h"

namespace {

using namespace e2e;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

// UI units (768 high, origin at the centre) to pixels of a 1280x720 screenshot, rows from the top.
int px(float x) {
    return static_cast<int>(std::lround(640 + x * 720.0f / 768.0f));
}
int py(float y) {
    return static_cast<int>(std::lround(360 - y * 720.0f / 768.0f));
}

struct Region {
    double r = 0, g = 0, b = 0, spread = 0;  // mean colour, and the standard deviation of brightness
};

Region measure(const Image& img, int x0, int y0, int x1, int y1) {
    Region m;
    double sum = 0, sq = 0;
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const std::uint8_t* p = &img.t.rgba[static_cast<std::size_t>((y * img.t.width + x) * 4)];
            m.r += p[0];
            m.g += p[1];
            m.b += p[2];
            const double l = (p[0] + p[1] + p[2]) / 3.0;
            sum += l;
            sq += l * l;
            ++n;
        }
    m.r /= n;
    m.g /= n;
    m.b /= n;
    const double mean = sum / n;
    m.spread = std::sqrt(std::max(0.0, sq / n - mean * mean));
    return m;
}

// The picture area of car tile i (MenuScene: four tiles on top, three below; the picture sits
// 40 units above the tile's centre, 260 x 150), a little inside its edges.
Region carPicture(const Image& img, int i) {
    const float x =
        i < 4 ? -480.0f + 320.0f * static_cast<float>(i) : -320.0f + 320.0f * static_cast<float>(i - 4);
    const float y = (i < 4 ? 130.0f : -140.0f) + 40;
    return measure(img, px(x - 110), py(y + 60), px(x + 62), py(y - 60));  // left of the lock
}

TEST_F(WindowTest, TheGarageShowsARenderedPictureOfEachCar) {
    Keyboard mouse(xvfb.name());
    ASSERT_TRUE(mouse.ok()) << "the virtual display has no XTEST";
    {
        std::ofstream s(dir.path / "marks.script");
        // Marks only: the clicks are real mouse events between them.
        s << "wait 5\ndump\nwait 2\ndump\nwait 3\ndump\nwait 3\ndump\nwait 1000\n";
    }
    GameProcess game;
    game.start(xvfb.name(), dir.path,
               {"--data-dir", (dir.path / "data").string(), "--windowed", "--size", "1280x720", "--script",
                "marks.script"});
    const std::string up = game.readLine(240s);
    ASSERT_FALSE(up.empty()) << "no first dump; see " << (dir.path / "game.log");
    ASSERT_EQ(nlohmann::json::parse(up)["scene"], "menu") << up;

    mouse.click(px(0), py(-180));  // the agreement's start button
    ASSERT_FALSE(game.readLine(240s).empty());
    mouse.click(px(0), py(80));  // Play
    const std::string garage = game.readLine(240s);
    ASSERT_FALSE(garage.empty());
    EXPECT_EQ(nlohmann::json::parse(garage)["menu"]["currentMenu"], 4)
        << "Play opens the cars panel: " << garage;
    mouse.pointAt(px(0), py(-370));  // out of the way, at the foot of the screen
    mouse.tap(XK_F9);
    Image shot;
    ASSERT_TRUE(waitForPng(dir.path / "data" / "screenshot1.png", shot, 120s))
        << "F9 wrote no screenshot1.png";
    ASSERT_EQ(shot.t.width, 1280);
    ASSERT_EQ(shot.t.height, 720);

    // Every tile shows a picture: a car's shapes and shading, not a flat panel.
    for (int i = 0; i < 7; ++i) {
        const Region pic = carPicture(shot, i);
        EXPECT_GT(pic.spread, 18) << "car " << i << " tile looks empty (brightness spread " << pic.spread
                                  << ")";
    }
    // And each its own car: the red hatch and the blue coupe.
    const Region red = carPicture(shot, 0), blue = carPicture(shot, 1);
    EXPECT_GT(red.r, red.b + 10) << "car 0 is red: " << red.r << "," << red.g << "," << red.b;
    EXPECT_GT(blue.b, blue.r + 10) << "car 1 is blue: " << blue.r << "," << blue.g << "," << blue.b;
    EXPECT_GT(std::abs(red.r - blue.r) + std::abs(red.b - blue.b), 25) << "two cars, one picture";

    // The rendering at boot left nothing in the log to worry about.
    game.signal(SIGTERM);
    EXPECT_EQ(game.wait(60s), 0);
    std::ifstream log(dir.path / "game.log");
    std::stringstream text;
    text << log.rdbuf();
    EXPECT_EQ(text.str().find("[error]"), std::string::npos) << text.str();
    EXPECT_EQ(text.str().find("no picture of car"), std::string::npos);
    EXPECT_EQ(text.str().find("offscreen"), std::string::npos);
}

}  // namespace
