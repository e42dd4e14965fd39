// Reference pictures: a few scenes that repeat frame for frame (a fixed seed, a script that runs a
// fixed number of 1/60 s frames and presses F9, the built-in driver or an empty road) are drawn in
// the real window and compared with small pictures kept in tests/e2e/reference/. Both sides are
// shrunk to 160x90 and blurred before the comparison, so the few pixels that another version of
// Mesa's software renderer rasterizes differently do not count; a changed look does.
//
// After a deliberate change of the looks, write the pictures anew:
//     NM_UPDATE_REFERENCES=1 ./build/tests/nm_e2e_tests --gtest_filter='ReferencePictures*'
// and look at them (and at the diff) before committing. A failing comparison leaves the live
// picture, shrunk as compared ("<scene>.live.png") and whole ("data/screenshot1.png"), in the test's
// scratch folder, which the message names.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "GameWindow.h"
#include "engine/render/Screenshot.h"

namespace {

using namespace e2e;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr int SMALL_W = 160, SMALL_H = 90;
// Tolerances, in 0..255 per channel: the mean difference over the picture, and the share of
// pixels whose difference passes STRONG in any channel.
constexpr double MAX_MEAN_DIFFERENCE = 6.0, STRONG = 48.0, MAX_STRONG_SHARE = 0.02;

struct Small {
    std::vector<float> rgb;  // SMALL_W x SMALL_H, rows from the top
    float at(int x, int y, int c) const {
        x = std::clamp(x, 0, SMALL_W - 1);
        y = std::clamp(y, 0, SMALL_H - 1);
        return rgb[static_cast<std::size_t>((y * SMALL_W + x) * 3 + c)];
    }
};

// Box-filtered down to 160x90, then a 3x3 blur.
Small shrink(const engine::Texture& t) {
    Small box;
    box.rgb.assign(SMALL_W * SMALL_H * 3, 0.0f);
    std::vector<int> count(SMALL_W * SMALL_H, 0);
    for (int y = 0; y < t.height; ++y)
        for (int x = 0; x < t.width; ++x) {
            const int sx = x * SMALL_W / t.width, sy = y * SMALL_H / t.height;
            const std::uint8_t* p = &t.rgba[static_cast<std::size_t>((y * t.width + x) * 4)];
            const std::size_t i = static_cast<std::size_t>(sy * SMALL_W + sx);
            for (int c = 0; c < 3; ++c) box.rgb[i * 3 + static_cast<std::size_t>(c)] += p[c];
            ++count[i];
        }
    for (std::size_t i = 0; i < count.size(); ++i)
        for (int c = 0; c < 3; ++c)
            box.rgb[i * 3 + static_cast<std::size_t>(c)] /= static_cast<float>(std::max(count[i], 1));
    Small out = box;
    for (int y = 0; y < SMALL_H; ++y)
        for (int x = 0; x < SMALL_W; ++x)
            for (int c = 0; c < 3; ++c) {
                float sum = 0;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) sum += box.at(x + dx, y + dy, c);
                out.rgb[static_cast<std::size_t>((y * SMALL_W + x) * 3 + c)] = sum / 9.0f;
            }
    return out;
}

bool writeSmall(const fs::path& path, const Small& s) {
    // The PNG writer takes rows bottom to top, as GL reads them.
    std::vector<unsigned char> rgba(SMALL_W * SMALL_H * 4);
    for (int y = 0; y < SMALL_H; ++y)
        for (int x = 0; x < SMALL_W; ++x) {
            unsigned char* p = &rgba[static_cast<std::size_t>(((SMALL_H - 1 - y) * SMALL_W + x) * 4)];
            for (int c = 0; c < 3; ++c) p[c] = static_cast<unsigned char>(std::lround(s.at(x, y, c)));
            p[3] = 255;
        }
    return engine::Screenshot::writePng(path, SMALL_W, SMALL_H, rgba.data());
}

struct Scene {
    const char* name;
    std::vector<std::string> args;
    double seconds;           // of game time before the picture
    const char* before = "";  // script lines played first
};

void PrintTo(const Scene& s, std::ostream* os) {
    *os << s.name;
}

class ReferencePictures : public WindowTest, public ::testing::WithParamInterface<Scene> {};

TEST_P(ReferencePictures, TheLiveFrameMatchesItsReference) {
    const Scene& scene = GetParam();
    {
        std::ofstream s(dir.path / "shot.script");
        // Frames are exactly 1/60 s under a script, whatever the renderer's speed.
        s << scene.before << "wait " << scene.seconds << "\nkey f9 down\nframes 2\nkey f9 up\nframes 3\n";
    }
    std::vector<std::string> args = scene.args;
    // At full scale: the dynamic scale would follow this machine's load.
    for (const char* a : {"--windowed", "--size", "1280x720", "--seed", "7", "--script", "shot.script",
                          "--set", "render.scale=1"})
        args.emplace_back(a);
    args.push_back("--data-dir");
    args.push_back((dir.path / "data").string());
    GameProcess game;
    game.start(xvfb.name(), dir.path, args);
    ASSERT_EQ(game.wait(300s), 0) << "the game did not finish its script; see " << (dir.path / "game.log");
    Image shot;
    ASSERT_TRUE(waitForPng(dir.path / "data" / "screenshot1.png", shot, 10s)) << "F9 wrote no screenshot";
    const Small live = shrink(shot.t);

    const fs::path reference = fs::path(NM_E2E_REFERENCE_DIR) / (std::string(scene.name) + ".png");
    const char* update = std::getenv("NM_UPDATE_REFERENCES");
    if (update && *update && std::string(update) != "0") {
        fs::create_directories(reference.parent_path());
        ASSERT_TRUE(writeSmall(reference, live)) << reference;
        GTEST_SKIP() << "wrote " << reference;
    }
    const fs::path livePath = dir.path / (std::string(scene.name) + ".live.png");
    Image ref;
    std::string error;
    if (!engine::loadPngFile(reference, {}, ref.t, error)) {
        writeSmall(livePath, live);
        FAIL() << "no reference picture " << reference << " (" << error << "); the live one is " << livePath
               << "; NM_UPDATE_REFERENCES=1 writes it";
    }
    ASSERT_EQ(ref.t.width, SMALL_W);
    ASSERT_EQ(ref.t.height, SMALL_H);

    double sum = 0;
    int strong = 0;
    for (int y = 0; y < SMALL_H; ++y)
        for (int x = 0; x < SMALL_W; ++x) {
            double worst = 0;
            for (int c = 0; c < 3; ++c) {
                const double r = ref.t.rgba[static_cast<std::size_t>((y * SMALL_W + x) * 4 + c)];
                const double d = std::fabs(live.at(x, y, c) - r);
                sum += d;
                worst = std::max(worst, d);
            }
            if (worst > STRONG) ++strong;
        }
    const double mean = sum / (SMALL_W * SMALL_H * 3);
    const double strongShare = static_cast<double>(strong) / (SMALL_W * SMALL_H);
    if (mean > MAX_MEAN_DIFFERENCE || strongShare > MAX_STRONG_SHARE) writeSmall(livePath, live);
    EXPECT_LE(mean, MAX_MEAN_DIFFERENCE) << scene.name << ": the picture differs from " << reference << " by "
                                         << mean << " on average; the live picture is " << livePath
                                         << " (whole: " << (dir.path / "data" / "screenshot1.png") << ")";
    EXPECT_LE(strongShare, MAX_STRONG_SHARE)
        << scene.name << ": " << strongShare * 100 << "% of the pixels differ strongly from " << reference
        << "; the live picture is " << livePath;
}

// A night city in traffic with the fastest car, a snowy forest in traffic, a sunny suburb on an
// empty road: the three lights, the weather, the traffic and two cockpits; a near miss; a crash;
// and the results of a run on the game-over screen.
INSTANTIATE_TEST_SUITE_P(
    Scenes, ReferencePictures,
    ::testing::Values(
        Scene{"japan_traffic_car6", {"--level", "JAPAN", "--car", "6", "--autopilot"}, 6.0},
        Scene{"forest_traffic_car3", {"--level", "FOREST", "--car", "3", "--autopilot"}, 6.0},
        Scene{"suburb_empty_car2", {"--level", "SUBURB", "--car", "2", "--no-traffic"}, 3.0},
        // The second of two near misses in a row: the callout with its count.
        Scene{"japan_near_miss_car6", {"--level", "JAPAN", "--car", "6", "--autopilot"}, 23.2},
        // The same drive a tenth of a second after its crash: the flash fading, sparks and
        // debris in the air, and what was hit still in sight.
        Scene{"desert_crash_car4",
              {"--level", "DESERT", "--car", "4", "--set", "ads.video=none"},
              8.25,
              "touch 1 1000 50\nwait 4\ncall HUDManager playWow 12.5\ntilt 0.05\nframes 50\ntilt 0\n"},
        // Full gas and a drift to the right into the desert's traffic until the crash: the
        // game-over screen with the run's results and its bar in the chart.
        Scene{"desert_results_car4",
              {"--level", "DESERT", "--car", "4", "--set", "ads.video=none"},
              30.0,
              "touch 1 1000 50\nwait 4\ncall HUDManager playWow 12.5\ntilt 0.05\nframes 50\ntilt 0\n"}),
    [](const ::testing::TestParamInfo<Scene>& info) { return std::string(info.param.name); });

}  // namespace
