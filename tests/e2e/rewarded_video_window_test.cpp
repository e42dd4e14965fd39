// Rewarded videos in a real window, as a player meets them: on the free-cash panel a video closed
// early with Escape pays nothing and leaves the menu where it was; a second one watched to the
// end and collected with Return pays 500 cash; in a race, the game-over screen's +500 video is
// watched to the end and collected with the gamepad's A button (a virtual controller that SDL
// reports as a real one), and the cash before and after, and after a restart of the game, is
// what the dialogs said.
//
// As in the menu play-through, the test waits on the game's own reports (a dump every quarter of
// a game second) and presses real keys, mouse buttons and controller buttons.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "GameWindow.h"

namespace {

using namespace e2e;
using json = nlohmann::json;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr int W = 1280, H = 720;

bool hasButton(const json& d, const std::string& name) {
    return d.contains("buttons") && d["buttons"].contains(name);
}
int currentMenu(const json& d) {
    return d.contains("menu") ? d["menu"].value("currentMenu", -99) : -99;
}
bool menuPanel(const json& d, const char* name) {
    return d.contains("menu") && d["menu"]["panels"].value(name, false);
}
bool videoOnScreen(const json& d) {
    return d.contains("video") && d["video"].value("onScreen", false);
}
bool videoEnded(const json& d) {
    return d.contains("video") && d["video"].value("ended", false);
}
int cash(const json& d) {
    return d["globals"]["totalCoins"].get<int>();
}

class RewardedVideoWindow : public WindowTest {
  protected:
    void TearDown() override {
        if (game_) game_->stop();
        if (!HasFailure()) return;
        std::cerr << "last report: " << last_.dump().substr(0, 4000) << "\n";
        std::ifstream log(dir.path / "game.log");
        for (std::string line; std::getline(log, line);)
            if (line.find("warn") != std::string::npos || line.find("error") != std::string::npos ||
                line.find("Rewarded") != std::string::npos)
                std::cerr << "game: " << line << "\n";
    }

    void startGame(std::vector<std::string> extra = {}) {
        {
            std::ofstream s(dir.path / "report.script");
            for (int i = 0; i < 20000; ++i) s << "wait 0.25\ndump\n";
        }
        game_ = std::make_unique<GameProcess>();
        std::vector<std::string> args{"--data-dir",
                                      (dir.path / "data").string(),
                                      "--windowed",
                                      "--size",
                                      "1280x720",
                                      "--script",
                                      "report.script",
                                      "--set",
                                      "input.virtualPad=" + (dir.path / "pad.txt").string()};
        args.insert(args.end(), extra.begin(), extra.end());
        game_->start(xvfb.name(), dir.path, args);
    }

    // Reports until one is `done` (a failure after `timeout`, unless `required` is false: then
    // only the null result says so).
    json waitFor(const std::string& what, const std::function<bool(const json&)>& done,
                 std::chrono::seconds timeout = 180s, bool required = true) {
        const auto until = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < until) {
            const auto left =
                std::chrono::duration_cast<std::chrono::seconds>(until - std::chrono::steady_clock::now());
            const std::string line = game_->readLine(std::max(left, 1s));
            if (line.empty()) break;
            json d = json::parse(line, nullptr, false);
            if (d.is_discarded()) continue;
            last_ = d;
            if (done(d)) return d;
        }
        if (required) ADD_FAILURE() << "waited in vain for " << what << "; see " << (dir.path / "game.log");
        return json();
    }

    // Full gas, steering at the nearest vehicle ahead, until the car crashes: the last report.
    json driveIntoTraffic() {
        keys_->pointAt(W / 2, H / 2);
        keys_->key(XK_Up, true);
        KeySym steering = 0;
        auto steer = [&](KeySym want) {
            if (want == steering) return;
            if (steering) keys_->key(steering, false);
            if (want) keys_->key(want, true);
            steering = want;
        };
        json d = waitFor(
            "a crash",
            [&](const json& j) {
                if (j["carState"] == "CRASHED" || j["gameState"] == "FINISHED") return true;
                if (!j.contains("car") || !j.contains("traffic")) return false;
                const double cx = j["car"]["x"], cz = j["car"]["z"];
                double best = 1e9, tx = cx;
                for (const auto& t : j["traffic"]["active"]) {
                    const double dz = t["z"].get<double>() - cz;
                    if (dz > 5 && dz < best) {
                        best = dz;
                        tx = t["x"];
                    }
                }
                steer(tx > cx + 0.6 ? XK_Right : tx < cx - 0.6 ? XK_Left : 0);
                return false;
            },
            400s);
        steer(0);
        keys_->key(XK_Up, false);
        return d;
    }

    // A left click at a button's centre once two reports in a row put it in the same place.
    json click(const std::string& name) {
        json before;
        json d = waitFor(name + " in reach and still", [&](const json& j) {
            if (!hasButton(j, name)) return false;
            const bool still = !before.is_null() && before == j["buttons"][name];
            before = j["buttons"][name];
            return still;
        });
        if (d.is_null()) return d;
        const auto& at = d["buttons"][name];
        keys_->click(static_cast<int>(std::lround(at[0].get<double>())),
                     H - static_cast<int>(std::lround(at[1].get<double>())));
        return d;
    }

    // A press and release of the virtual controller's button, as SDL would see a real pad's.
    void pad(const std::string& button) {
        std::ofstream f(dir.path / "pad.txt", std::ios::app);
        f << button << " down\n" << std::flush;
        std::this_thread::sleep_for(200ms);
        f << button << " up\n" << std::flush;
    }

    bool screenshot(Image& img) {
        keys_->tap(XK_F9);
        ++shots_;
        return waitForPng(dir.path / "data" / ("screenshot" + std::to_string(shots_) + ".png"), img, 120s);
    }

    std::unique_ptr<GameProcess> game_;
    std::unique_ptr<Keyboard> keys_;
    json last_;
    int shots_ = 0;
};

TEST_F(RewardedVideoWindow, FreeCashAndTheGameOverRewardPayWhatTheySayAndAnEarlyCloseNothing) {
    keys_ = std::make_unique<Keyboard>(xvfb.name());
    ASSERT_TRUE(keys_->ok()) << "the virtual display has no XTEST";
    startGame();
    json d = waitFor(
        "the agreement panel",
        [](const json& j) { return j["scene"] == "menu" && menuPanel(j, "Panel_Agreement"); }, 300s);
    ASSERT_FALSE(d.is_null());
    EXPECT_EQ(cash(d), 500);
    ASSERT_FALSE(click("Button_Agree_Start").is_null());

    // --- free cash: a video closed early with Escape pays nothing ---
    ASSERT_FALSE(click("Button_FreeCoins").is_null());
    ASSERT_FALSE(waitFor("the free-cash panel and a video", [](const json& j) {
                     return currentMenu(j) == 5 && j["videoAvailable"];
                 }).is_null());
    ASSERT_FALSE(click("Button_Watch_Video").is_null());
    d = waitFor("the video on screen",
                [](const json& j) { return videoOnScreen(j) && hasButton(j, "Button_Video_Close"); });
    ASSERT_FALSE(d.is_null());
    EXPECT_FALSE(hasButton(d, "Button_Watch_Video")) << "the video covers the menu";
    keys_->pointAt(W / 2, H / 2);
    keys_->tap(XK_Escape);
    d = waitFor("the video closed", [](const json& j) { return !videoOnScreen(j); });
    ASSERT_FALSE(d.is_null());
    EXPECT_EQ(cash(d), 500) << "closed early: no reward";
    EXPECT_FALSE(menuPanel(d, "Panel_Congrats"));
    EXPECT_EQ(currentMenu(d), 5) << "Escape closed the video only, not the free-cash panel";

    // --- watched to the end and collected with Return: 500 cash ---
    ASSERT_FALSE(
        waitFor("the next video", [](const json& j) { return j["videoAvailable"].get<bool>(); }).is_null());
    ASSERT_FALSE(click("Button_Watch_Video").is_null());
    ASSERT_FALSE(waitFor("the video on screen", [](const json& j) { return videoOnScreen(j); }).is_null());
    keys_->pointAt(W / 2, H / 2);
    keys_->tap(XK_Return);  // before the end, Return collects nothing and does not close it
    d = waitFor(
        "the end of the video", [](const json& j) { return videoEnded(j); }, 120s);
    ASSERT_FALSE(d.is_null());
    EXPECT_EQ(cash(d), 500) << "nothing is paid before the player collects";
    ASSERT_TRUE(hasButton(d, "Button_Video_Close")) << "the collect button is in reach";
    Image ended;
    ASSERT_TRUE(screenshot(ended));
    {
        // The collect button is drawn: gold, at the place the game reports.
        const auto& at = d["buttons"]["Button_Video_Close"];
        const int cx = static_cast<int>(at[0].get<double>()), cy = H - static_cast<int>(at[1].get<double>());
        const Image::Stats s = ended.region(cx - 150, cy - 20, cx + 150, cy + 20);
        EXPECT_GT(s.r, 120) << "the collect button's face";
        EXPECT_GT(s.r, s.b + 40) << "gold, not grey";
    }
    keys_->tap(XK_Return);
    d = waitFor("the reward notice",
                [](const json& j) { return !videoOnScreen(j) && menuPanel(j, "Panel_Congrats"); });
    ASSERT_FALSE(d.is_null());
    EXPECT_EQ(cash(d), 1000);
    EXPECT_EQ(d["menu"]["totalCoinsText"], "1000");
    // The gamepad's B closes the notice and then the panel, as the Back key does.
    pad("b");
    ASSERT_FALSE(waitFor("the free-cash panel again", [](const json& j) {
                     return !menuPanel(j, "Panel_Congrats") && currentMenu(j) == 5;
                 }).is_null());
    pad("b");
    ASSERT_FALSE(waitFor("the main screen", [](const json& j) { return currentMenu(j) == 0; }).is_null());

    // --- a race to its end, and the game-over screen's +500 video ---
    ASSERT_FALSE(click("Button_Play").is_null());
    ASSERT_FALSE(waitFor("the cars panel", [](const json& j) { return currentMenu(j) == 4; }).is_null());
    ASSERT_FALSE(click("Car_0").is_null());
    ASSERT_FALSE(waitFor("the levels panel", [](const json& j) { return currentMenu(j) == 3; }).is_null());
    ASSERT_FALSE(click("Level_0").is_null());
    d = waitFor(
        "the race running",
        [](const json& j) { return j["scene"] == "lvl_son5" && j["gameState"] == "RUNNING"; }, 300s);
    ASSERT_FALSE(d.is_null());
    d = driveIntoTraffic();
    ASSERT_FALSE(d.is_null());
    d = waitFor("the continue offer", [](const json& j) {
        return j.contains("hud") && j["hud"].value("closeDialogCallback", "") == "dailyContinueRejected";
    });
    ASSERT_FALSE(d.is_null());
    keys_->tap(XK_Escape);  // declined: the game-over screen pays the score
    d = waitFor("the game-over screen's +500 button", [](const json& j) {
        return hasButton(j, "500_Button_AfterGame") && j["videoAvailable"].get<bool>();
    });
    ASSERT_FALSE(d.is_null());
    const int beforeVideo = cash(d);
    EXPECT_EQ(beforeVideo, 1000 + d["hud"]["finalizedScore"].get<int>()) << "the score paid as cash";
    ASSERT_FALSE(click("500_Button_AfterGame").is_null());
    d = waitFor(
        "the end of the video", [](const json& j) { return videoEnded(j); }, 120s);
    ASSERT_FALSE(d.is_null());
    EXPECT_EQ(cash(d), beforeVideo);
    pad("a");  // collected with the gamepad
    d = waitFor("the reward dialog", [](const json& j) {
        return !videoOnScreen(j) && j.contains("hud") &&
               j["hud"]["panels"].value("Panel_Vungle_Reward", false);
    });
    ASSERT_FALSE(d.is_null());
    EXPECT_EQ(cash(d), beforeVideo + 500) << "the dialog's 500 coins are cash the garage spends";
    EXPECT_EQ(d["saved"]["totalCoins"].get<int>(), beforeVideo + 500) << "saved at once";

    // --- a new start of the game finds the same cash ---
    game_->signal(SIGTERM);
    ASSERT_EQ(game_->wait(60s), 0);
    startGame();
    d = waitFor(
        "the menu after the restart",
        [](const json& j) { return j["scene"] == "menu" && currentMenu(j) == 0; }, 300s);
    ASSERT_FALSE(d.is_null());
    EXPECT_EQ(cash(d), beforeVideo + 500);
    EXPECT_EQ(d["menu"]["totalCoinsText"], std::to_string(beforeVideo + 500));
    game_->signal(SIGTERM);
    EXPECT_EQ(game_->wait(60s), 0);
}

// The other two videos, in the window: the locked SUBURB tile's video unlocks the level, for good;
// the continue's video, collected with Return, brings the crashed run back with its score.
TEST_F(RewardedVideoWindow, TheSuburbUnlockAndTheContinueGiveWhatTheySay) {
    keys_ = std::make_unique<Keyboard>(xvfb.name());
    ASSERT_TRUE(keys_->ok()) << "the virtual display has no XTEST";
    const std::vector<std::string> shortVideos{"--set", "ads.videoSeconds=3"};
    startGame(shortVideos);
    json d = waitFor(
        "the agreement panel",
        [](const json& j) { return j["scene"] == "menu" && menuPanel(j, "Panel_Agreement"); }, 300s);
    ASSERT_FALSE(d.is_null());
    ASSERT_FALSE(click("Button_Agree_Start").is_null());
    ASSERT_FALSE(click("Button_Play").is_null());
    ASSERT_FALSE(waitFor("the cars panel", [](const json& j) { return currentMenu(j) == 4; }).is_null());
    ASSERT_FALSE(click("Car_0").is_null());
    ASSERT_FALSE(waitFor("the levels panel", [](const json& j) { return currentMenu(j) == 3; }).is_null());
    ASSERT_FALSE(
        waitFor("a video to offer", [](const json& j) { return j["videoAvailable"].get<bool>(); }).is_null());
    EXPECT_FALSE(last_["globals"]["hasLevel1"].get<bool>());

    // --- the locked SUBURB: its video, watched and collected, unlocks it and costs nothing ---
    ASSERT_FALSE(click("Level_1").is_null());
    d = waitFor(
        "the end of the unlock video", [](const json& j) { return videoEnded(j); }, 120s);
    ASSERT_FALSE(d.is_null());
    EXPECT_FALSE(d["globals"]["hasLevel1"].get<bool>()) << "nothing before the collect";
    keys_->tap(XK_Return);
    d = waitFor("SUBURB unlocked",
                [](const json& j) { return !videoOnScreen(j) && j["globals"]["hasLevel1"].get<bool>(); });
    ASSERT_FALSE(d.is_null());
    EXPECT_EQ(cash(d), 500) << "an unlock pays no cash and takes none";

    // --- SUBURB raced into traffic; the continue's video brings the run back ---
    ASSERT_FALSE(click("Level_1").is_null());
    d = waitFor(
        "the SUBURB race running",
        [](const json& j) { return j["scene"] == "lvl_son2" && j["gameState"] == "RUNNING"; }, 300s);
    ASSERT_FALSE(d.is_null());
    d = driveIntoTraffic();
    ASSERT_FALSE(d.is_null());
    const int scoreAtTheCrash = static_cast<int>(d["hud"]["curScore"].get<double>());
    ASSERT_FALSE(click("Button_Continue_Watch").is_null());
    // Once in three runs of the sanitizer build on a loaded machine this click went by unseen (the
    // offer stayed, no video started). A player presses again; so does the test, once, and says so.
    if (waitFor(
            "the continue video", [](const json& j) { return videoOnScreen(j); }, 15s, false)
            .is_null()) {
        std::cerr << "the first click on Button_Continue_Watch started no video; clicking again\n";
        ASSERT_FALSE(click("Button_Continue_Watch").is_null());
    }
    d = waitFor(
        "the end of the continue video", [](const json& j) { return videoEnded(j); }, 120s);
    ASSERT_FALSE(d.is_null());
    EXPECT_EQ(d["gameState"], "FINISHED") << "the run waits for the collect";
    keys_->tap(XK_Return);
    d = waitFor(
        "the run going on", [](const json& j) { return !videoOnScreen(j) && j["gameState"] == "RUNNING"; },
        120s);
    ASSERT_FALSE(d.is_null());
    EXPECT_EQ(static_cast<int>(d["hud"]["curScore"].get<double>()), scoreAtTheCrash)
        << "the continue keeps the score";

    // --- a new start of the game still has SUBURB ---
    game_->signal(SIGTERM);
    ASSERT_EQ(game_->wait(60s), 0);
    startGame(shortVideos);
    d = waitFor(
        "the menu after the restart", [](const json& j) { return j["scene"] == "menu"; }, 300s);
    ASSERT_FALSE(d.is_null());
    EXPECT_TRUE(d["globals"]["hasLevel1"].get<bool>()) << "the unlock was saved";
    game_->signal(SIGTERM);
    EXPECT_EQ(game_->wait(60s), 0);
}

}  // namespace
