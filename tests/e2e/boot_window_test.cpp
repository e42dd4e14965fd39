// The boot in a real window: its first frames show the title card (the game's title where the menu
// has it, gold on the night's dark, and the loading bar's track), not an empty screen, while the
// menu's pictures and sounds are made behind it; the menu then opens at the usual moment.

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "GameWindow.h"

namespace {

using namespace e2e;
using namespace std::chrono_literals;

// Gold text pixels: strong red and green, little blue.
int goldPixels(const Image& img, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const std::uint8_t* p = &img.t.rgba[static_cast<std::size_t>((y * img.t.width + x) * 4)];
            if (p[0] > 190 && p[1] > 140 && p[2] < 120) ++n;
        }
    return n;
}

TEST_F(WindowTest, TheBootShowsTheTitleCardAtOnceAndTheMenuOpensOnTime) {
    {
        std::ofstream s(dir.path / "boot.script");
        // Frames of 1/60 s of game time: the shot is of the third frame; the menu opens after 1.5 s.
        s << "frames 2\nkey f9 down\nframes 1\nkey f9 up\nframes 1\ndump\nframes 100\ndump\n";
    }
    GameProcess game;
    game.start(xvfb.name(), dir.path,
               {"--data-dir", (dir.path / "data").string(), "--windowed", "--size", "1280x720", "--script",
                "boot.script"});
    const std::string booting = game.readLine(240s);
    ASSERT_FALSE(booting.empty()) << "no first dump; see " << (dir.path / "game.log");
    EXPECT_EQ(nlohmann::json::parse(booting)["scene"], "boot") << booting;
    const std::string menu = game.readLine(240s);
    ASSERT_FALSE(menu.empty()) << "no second dump; see " << (dir.path / "game.log");
    EXPECT_EQ(nlohmann::json::parse(menu)["scene"], "menu") << menu;

    Image shot;
    ASSERT_TRUE(waitForPng(dir.path / "data" / "screenshot1.png", shot, 120s))
        << "F9 wrote no screenshot1.png";
    ASSERT_EQ(shot.t.width, 1280);
    ASSERT_EQ(shot.t.height, 720);
    // The title, 290 units above the centre (y about 88 of 720), across the middle.
    EXPECT_GT(goldPixels(shot, 440, 55, 840, 125), 800) << "no gold title on the boot screen";
    // The night's dark around it, not the light sky of an empty scene.
    const Image::Stats corner = shot.region(0, 200, 300, 500);
    EXPECT_LT(corner.r + corner.g + corner.b, 90)
        << "the boot screen's backdrop is not dark: " << corner.r << "," << corner.g << "," << corner.b;
    // The loading bar's track, a panel 300 units below the centre (y about 641): lighter than the
    // backdrop at its rim, across the middle only.
    const Image::Stats track = shot.region(450, 632, 830, 650), beside = shot.region(100, 632, 300, 650);
    EXPECT_GT(track.r + track.g + track.b, beside.r + beside.g + beside.b + 15)
        << "no loading bar track under the title";
}

}  // namespace
