// The menu in a real window in German, Russian and Turkish, the languages whose texts run longest:
// every label the renderer draws fits its box and stays on the screen (the dump's
// "labelsNotFitting", filled from what was drawn), on the main screen, in the garage and in the
// options. And a dialog opened over another hides it: the controls help looks the same whether
// the options lie beneath it or not.

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "GameWindow.h"

namespace {

using namespace e2e;
using json = nlohmann::json;

constexpr int W = 1280, H = 720;

// Pixels of a region that differ at all between two pictures: through a panel of 0.9, the text
// beneath it shows as a difference of a few levels, and a solid panel leaves none.
int changedPixels(const Image& a, const Image& b, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const auto i = static_cast<std::size_t>((y * a.t.width + x) * 4);
            int d = 0;
            for (int c = 0; c < 3; ++c) d += std::abs(int(a.t.rgba[i + c]) - int(b.t.rgba[i + c]));
            if (d > 2) ++n;
        }
    return n;
}

class TextInTheWindow : public WindowTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(TextInTheWindow, EveryLabelFitsAndADialogHidesTheOneBeneath) {
    const std::string lang = GetParam();
    // Game time is exact: the boot is over after 6 s, a panel's fade after half a second.
    const std::vector<std::string> screens = {"main",           "cars",    "levels",
                                              "controls alone", "options", "controls over options"};
    {
        std::ofstream s(dir.path / "shots.script");
        auto shoot = [&s] { s << "dump\nkey f9 down\nframes 2\nkey f9 up\nframes 10\n"; };
        s << "wait 6\ncall MManager AgreeStartPressed\ncall MManager switchLanguageTo " << lang
          << "\nwait 1\n";
        shoot();
        s << "click Button_Play\nwait 1\n";
        shoot();
        s << "call MManager carPressed 0\nwait 1\n";
        shoot();
        s << "call MManager levelClosePressed\nwait 1\ncall MManager controlsPressed\nwait 1\n";
        shoot();
        s << "call MManager controlsBackPressed\nwait 1\nclick Button_Options\nwait 1\n";
        shoot();
        s << "click Button_Controls\nwait 1\n";
        shoot();
    }
    GameProcess game;
    game.start(xvfb.name(), dir.path,
               {"--data-dir", (dir.path / "data").string(), "--windowed", "--size", "1280x720", "--script",
                "shots.script"});
    std::vector<json> dumps;
    for (std::string line; (line = game.readLine(300s)) != "";) {
        json d = json::parse(line, nullptr, false);
        if (!d.is_discarded()) dumps.push_back(d);
    }
    ASSERT_EQ(game.wait(60s), 0) << "see " << (dir.path / "game.log");
    ASSERT_EQ(dumps.size(), screens.size());
    for (std::size_t i = 0; i < screens.size(); ++i) {
        SCOPED_TRACE(lang + ", " + screens[i]);
        EXPECT_EQ(dumps[i]["language"], lang);
        ASSERT_TRUE(dumps[i].contains("labelsNotFitting"));
        EXPECT_EQ(dumps[i]["labelsNotFitting"], json::array());
    }
    EXPECT_EQ(dumps[1]["menu"]["currentMenu"], 4) << "the cars panel";
    EXPECT_EQ(dumps[2]["menu"]["currentMenu"], 3) << "the levels panel";

    std::vector<Image> shots(screens.size());
    for (std::size_t i = 0; i < screens.size(); ++i)
        ASSERT_TRUE(
            waitForPng(dir.path / "data" / ("screenshot" + std::to_string(i + 1) + ".png"), shots[i], 30s))
            << screens[i];
    // Inside the controls help's back (1000 x 620 units, centred), well clear of its rim.
    const int halfW = 1000 * H / 768 / 2 - 24, halfH = 620 * H / 768 / 2 - 24;
    const int area = 4 * halfW * halfH;
    const int changed =
        changedPixels(shots[3], shots[5], W / 2 - halfW, H / 2 - halfH, W / 2 + halfW, H / 2 + halfH);
    EXPECT_LT(changed, area / 1000) << "the options show through the controls help: " << changed
                                    << " pixels differ";
}

INSTANTIATE_TEST_SUITE_P(LongestTexts, TextInTheWindow, ::testing::Values("German", "Russian", "Turkish"));

}  // namespace
