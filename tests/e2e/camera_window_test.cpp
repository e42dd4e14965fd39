// The race's views in a real window (a fixed seed and fixed frames, an empty road ahead):
// - the door mirror in view is live: its glass shows the road behind, not its flat painted grey,
//   and a vehicle placed behind the car shows in it; with the mirror switched off in the options
//   the glass is the flat grey again;
// - the camera key's choice is saved: the next start races in the chase view, in which the car's
//   outside is drawn where the cockpit was, and no dashboard.

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "GameWindow.h"

namespace {

using namespace e2e;
using namespace std::chrono_literals;

struct Rect {
    int x0, y0, x1, y1;  // pixels, rows from the top, at 1280x720
};
// The part of the left door mirror's glass of car 0 that the door leaves in view, where a
// vehicle in the lane beside, close behind, shows.
constexpr Rect MIRROR{148, 250, 205, 302};
// Where the chase view puts car 0 (the paint under its rear window), and the road beside it.
constexpr Rect CAR{560, 525, 720, 575}, ROAD{360, 600, 460, 700};

// Mean colour and spread (each channel's standard deviation over the pixels, averaged) of a region.
struct Look {
    double r = 0, g = 0, b = 0, spread = 0;
};
Look look(const Image& img, const Rect& a) {
    double sum[3] = {0, 0, 0}, sum2[3] = {0, 0, 0};
    int n = 0;
    for (int y = a.y0; y < a.y1; ++y)
        for (int x = a.x0; x < a.x1; ++x) {
            const std::uint8_t* p = &img.t.rgba[static_cast<std::size_t>((y * img.t.width + x) * 4)];
            for (int c = 0; c < 3; ++c) {
                sum[c] += p[c];
                sum2[c] += static_cast<double>(p[c]) * p[c];
            }
            ++n;
        }
    Look l;
    l.r = sum[0] / n;
    l.g = sum[1] / n;
    l.b = sum[2] / n;
    for (int c = 0; c < 3; ++c) {
        const double m = sum[c] / n;
        l.spread += std::sqrt(std::max(0.0, sum2[c] / n - m * m)) / 3;
    }
    return l;
}

double difference(const Image& a, const Image& b, const Rect& r) {
    double sum = 0;
    int n = 0;
    for (int y = r.y0; y < r.y1; ++y)
        for (int x = r.x0; x < r.x1; ++x)
            for (int c = 0; c < 3; ++c) {
                const std::size_t i = static_cast<std::size_t>((y * a.t.width + x) * 4 + c);
                sum += std::fabs(static_cast<double>(a.t.rgba[i]) - static_cast<double>(b.t.rgba[i]));
                ++n;
            }
    return sum / n;
}

class CameraWindow : public WindowTest {
  protected:
    // Runs the game on `data` with the script, in a window or headless; the screenshots it took.
    void run(const std::string& name, const fs::path& data, const std::string& script,
             std::vector<Image>& shots, bool window = true, const std::vector<std::string>& extra = {}) {
        const fs::path folder = dir.path / name;
        fs::create_directories(folder);
        std::ofstream(folder / "run.script") << script;
        std::vector<std::string> args{"--seed", "7", "--script", "run.script", "--data-dir", data.string()};
        if (window)
            for (const char* a : {"--windowed", "--size", "1280x720", "--set", "render.scale=1"})
                args.emplace_back(a);
        else
            args.emplace_back("--headless");
        args.insert(args.end(), extra.begin(), extra.end());
        const int before = shotCount(data);
        GameProcess game;
        game.start(xvfb.name(), folder, args);
        ASSERT_EQ(game.wait(300s), 0) << name << ": see " << (folder / "game.log");
        for (int i = before + 1; i <= shotCount(data); ++i) {
            shots.emplace_back();
            ASSERT_TRUE(waitForPng(data / ("screenshot" + std::to_string(i) + ".png"), shots.back(), 10s));
            ASSERT_EQ(shots.back().t.width, 1280);
        }
    }
    static int shotCount(const fs::path& data) {
        int n = 0;
        while (fs::exists(data / ("screenshot" + std::to_string(n + 1) + ".png"))) ++n;
        return n;
    }
    static constexpr const char* SHOOT = "key f9 down\nframes 2\nkey f9 up\nframes 3\n";
};

TEST_F(CameraWindow, TheDoorMirrorShowsTheRoadBehindAndAVehiclePlacedThere) {
    const std::vector<std::string> race{"--level", "SUBURB", "--car", "0"};
    // Full gas for three seconds; then, or not, a vehicle 50 units behind in the lane beside.
    const std::string drive = "touch 1 1000 50\nwait 3\n";
    std::vector<Image> empty, behind, off;
    run("empty", dir.path / "empty", drive + "frames 12\n" + SHOOT, empty, true, race);
    run("behind", dir.path / "behind", drive + "call RandomCarSpawner placeBehind 50\nframes 12\n" + SHOOT,
        behind, true, race);
    // The mirror switched off in the options, then the same drive.
    std::vector<Image> none;
    run("options", dir.path / "off",
        "wait 2\nclick Button_Agree_Start\nwait 1\nclick Button_Options\nwait 1.5\n"
        "click Button_Mirror\nwait 0.5\nclick Button_Options_Back\nwait 1\n",
        none, false);
    run("off", dir.path / "off", drive + "frames 12\n" + SHOOT, off, true, race);
    if (HasFatalFailure()) return;
    ASSERT_EQ(empty.size(), 1u);
    ASSERT_EQ(behind.size(), 1u);
    ASSERT_EQ(off.size(), 1u);

    const Look flat = look(off[0], MIRROR), live = look(empty[0], MIRROR);
    EXPECT_LT(flat.spread, 6) << "switched off, the glass is its one painted colour";
    EXPECT_GT(live.spread, 4 * flat.spread + 12) << "live, the glass shows the road, the verge and the sky";
    EXPECT_GT(difference(empty[0], off[0], MIRROR), 15);
    // The vehicle behind changes the mirror, and next to nothing else of the picture.
    EXPECT_GT(difference(empty[0], behind[0], MIRROR), 8) << "the vehicle behind is not in the mirror";
    EXPECT_LT(difference(empty[0], behind[0], Rect{420, 120, 1280, 340}), 2) << "the road ahead is the same";
}

TEST_F(CameraWindow, TheChosenViewIsKeptAndTheChaseViewShowsTheCar) {
    const std::vector<std::string> race{"--level", "SUBURB", "--car", "0", "--no-traffic"};
    const fs::path data = dir.path / "data";
    std::vector<Image> cockpit, chase;
    // From the seat; then the camera key, and the game ends.
    run("first", data, std::string("wait 3\n") + SHOOT + "key c down\nframes 2\nkey c up\nframes 5\n",
        cockpit, true, race);
    // The next start races in the chase view at once.
    run("second", data, std::string("wait 3\n") + SHOOT, chase, true, race);
    if (HasFatalFailure()) return;
    ASSERT_EQ(cockpit.size(), 1u);
    ASSERT_EQ(chase.size(), 1u);

    // Car 0 is red: from behind, its paint fills the middle of the lower picture, where from the
    // seat the steering wheel and the dials are.
    const Look car = look(chase[0], CAR), seat = look(cockpit[0], CAR), road = look(chase[0], ROAD);
    EXPECT_GT(car.r, car.g + 60) << "no red car in the chase view's middle";
    EXPECT_GT(car.r, car.b + 60);
    EXPECT_LT(seat.r, seat.g + 30) << "the seat's view has no red there";
    // Beside the car, the road's grey, where the seat's view has its dashboard.
    EXPECT_LT(std::fabs(road.r - road.b), 20) << "grey road beside the car";
    EXPECT_GT(std::fabs(car.r - road.r) + std::fabs(car.g - road.g), 80)
        << "the car's place looks like the road";
    EXPECT_GT(difference(chase[0], cockpit[0], ROAD), 10) << "the dashboard still shows";
}

}  // namespace
