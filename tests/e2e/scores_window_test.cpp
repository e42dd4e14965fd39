// The scores and trophies played in a real window: a link pressed before there is any browser
// shows its address and copies it; the empty leaderboard opened from the menu and closed with the
// Back key; a race driven with the arrow keys into traffic; at the game over, the leaderboard and
// the trophies opened with the mouse show the score just made (and the trophies it reached), and
// close with the Back key and with the keyboard's focus; back in the menu, both screens again.
//
// As in the other window tests, a script only prints a report every quarter of a game second and
// every step waits on those reports. Gamepad buttons make the same menu moves as these keys
// (game/input/MenuInput, tested on its own).

#include <chrono>
#include <cmath>
#include <ctime>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "GameWindow.h"

namespace {

using namespace e2e;
using json = nlohmann::json;
using namespace std::chrono_literals;

constexpr int W = 1280, H = 720;

int currentMenu(const json& d) {
    return d.contains("menu") ? d["menu"].value("currentMenu", -99) : -99;
}
bool hasButton(const json& d, const std::string& name) {
    return d.contains("buttons") && d["buttons"].contains(name);
}
std::string screenOf(const json& d) {
    return d.contains("serviceScreen") && d["serviceScreen"].is_object()
               ? d["serviceScreen"].value("screen", "")
               : "";
}
std::string openPanel(const json& d) {
    return d.contains("hud") && d["hud"]["openPanel"].is_string() ? d["hud"]["openPanel"].get<std::string>()
                                                                  : "";
}
std::string today() {
    const std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &local);
    return text;
}

class ScoresWindow : public WindowTest {
  protected:
    void TearDown() override {
        game_.stop();
        if (!HasFailure()) return;
        std::cerr << "last report: " << last_.dump().substr(0, 4000) << "\n";
        std::ifstream log(dir.path / "game.log");
        for (std::string line; std::getline(log, line);)
            if (line.find("warn") != std::string::npos || line.find("error") != std::string::npos)
                std::cerr << "game: " << line << "\n";
    }

    json waitFor(const std::string& what, const std::function<bool(const json&)>& done,
                 std::chrono::seconds timeout = 180s) {
        const auto until = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < until) {
            const auto left =
                std::chrono::duration_cast<std::chrono::seconds>(until - std::chrono::steady_clock::now());
            const std::string line = game_.readLine(std::max(left, 1s));
            if (line.empty()) break;
            json d = json::parse(line, nullptr, false);
            if (d.is_discarded()) continue;
            last_ = d;
            if (done(d)) return d;
        }
        ADD_FAILURE() << "waited in vain for " << what << "; see " << (dir.path / "game.log");
        return json();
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

    bool screenshot(Image& img) {
        keys_->tap(XK_F9);
        ++shots_;
        return waitForPng(dir.path / "data" / ("screenshot" + std::to_string(shots_) + ".png"), img, 120s);
    }

    GameProcess game_;
    std::unique_ptr<Keyboard> keys_;
    json last_;
    int shots_ = 0;
};

TEST_F(ScoresWindow, TheScoreJustMadeShowsOnTheScoresAndTrophiesFromTheGameOverAndTheMenu) {
    keys_ = std::make_unique<Keyboard>(xvfb.name());
    ASSERT_TRUE(keys_->ok()) << "the virtual display has no XTEST";
    {
        std::ofstream s(dir.path / "report.script");
        for (int i = 0; i < 20000; ++i) s << "wait 0.25\ndump\n";
    }
    // No rewarded video: the crash goes straight to the game over. No browser: links log only.
    game_.start(xvfb.name(), dir.path,
                {"--data-dir", (dir.path / "data").string(), "--windowed", "--size", "1280x720", "--script",
                 "report.script", "--set", "ads.video=none", "--set", "platform.openUrl=log"});

    // --- a link with no browser: the notice shows the address, the clipboard holds it ---
    json d = waitFor(
        "the agreement panel",
        [](const json& j) { return j["scene"] == "menu" && hasButton(j, "Button_Terms"); }, 300s);
    ASSERT_FALSE(d.is_null());
    ASSERT_FALSE(click("Button_Terms").is_null());
    d = waitFor("the no-browser notice", [](const json& j) { return j["notice"].is_string(); });
    ASSERT_FALSE(d.is_null());
    EXPECT_EQ(d["notice"], "No browser could be opened. The address is copied:");
    const std::string address = d["noticeDetail"];
    EXPECT_TRUE(address.starts_with("https://")) << address;
    EXPECT_EQ(d["clipboard"], address);
    Image noticeShot;
    ASSERT_TRUE(screenshot(noticeShot));
    // The notice board sits at the foot of the screen (UI y -330 of 768): its text is drawn there.
    EXPECT_GT(noticeShot.region(W / 2 - 400, H - 95, W / 2 + 400, H - 20).bright, 200)
        << "the notice's text is on screen";

    // The agreement from the keyboard: Down to the terms link, Down to the start button, Return.
    keys_->pointAt(W / 2, 40);
    keys_->tap(XK_Down);
    ASSERT_FALSE(waitFor("the focus on the terms link", [](const json& j) {
                     return j.contains("menu") && j["menu"].value("focused", "") == "Button_Terms";
                 }).is_null());
    keys_->tap(XK_Down);
    d = waitFor("the focus on the start button", [](const json& j) {
        return j.contains("menu") && j["menu"].value("focused", "") == "Button_Agree_Start";
    });
    ASSERT_FALSE(d.is_null());
    keys_->tap(XK_Return);
    d = waitFor("the main screen",
                [](const json& j) { return currentMenu(j) == 0 && hasButton(j, "Button_Scores"); });
    ASSERT_FALSE(d.is_null());

    // --- the empty leaderboard from the menu, closed with the Back key ---
    ASSERT_FALSE(click("Button_Scores").is_null());
    d = waitFor("the leaderboard", [](const json& j) { return screenOf(j) == "leaderboard"; });
    ASSERT_FALSE(d.is_null());
    EXPECT_EQ(currentMenu(d), 15);
    EXPECT_TRUE(d["serviceScreen"]["empty"].get<bool>()) << "no scores yet";
    keys_->tap(XK_Escape);
    d = waitFor("the main screen again",
                [](const json& j) { return screenOf(j).empty() && currentMenu(j) == 0; });
    ASSERT_FALSE(d.is_null());

    // --- a race: JAPAN with car 0, driven with the arrow keys into the traffic ---
    ASSERT_FALSE(click("Button_Play").is_null());
    ASSERT_FALSE(waitFor("the cars panel", [](const json& j) { return currentMenu(j) == 4; }).is_null());
    ASSERT_FALSE(click("Car_0").is_null());
    ASSERT_FALSE(waitFor("the levels panel", [](const json& j) { return currentMenu(j) == 3; }).is_null());
    ASSERT_FALSE(click("Level_0").is_null());
    d = waitFor(
        "the race running",
        [](const json& j) { return j["scene"] == "lvl_son5" && j["gameState"] == "RUNNING"; }, 300s);
    ASSERT_FALSE(d.is_null());
    keys_->pointAt(W / 2, H / 2);
    keys_->key(XK_Up, true);
    KeySym steering = 0;
    auto steer = [&](KeySym want) {
        if (want == steering) return;
        if (steering) keys_->key(steering, false);
        if (want) keys_->key(want, true);
        steering = want;
    };
    d = waitFor(
        "a crash",
        [&](const json& j) {
            if (j["gameState"] == "FINISHED") return true;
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
    ASSERT_FALSE(d.is_null());

    // --- the game over: its leaderboard key with the mouse ---
    d = waitFor("the game over, its score posted", [](const json& j) {
        return hasButton(j, "Button_Leaderboards") && j["timeScale"].get<double>() < 1e-3;
    });
    ASSERT_FALSE(d.is_null());
    const int score = d["hud"]["finalizedScore"];
    ASSERT_FALSE(click("Button_Leaderboards").is_null());
    d = waitFor("the leaderboard over the game over",
                [](const json& j) { return screenOf(j) == "leaderboard"; });
    ASSERT_FALSE(d.is_null());
    EXPECT_EQ(openPanel(d), "Panel_Leaderboard");
    ASSERT_EQ(d["serviceScreen"]["rows"].size(), 1u);
    const json row = d["serviceScreen"]["rows"][0];
    EXPECT_EQ(row["rank"], "1");
    EXPECT_EQ(row["score"], std::to_string(score));
    EXPECT_EQ(row["car"], "SPARROW");
    EXPECT_EQ(row["level"], "JAPAN");
    EXPECT_EQ(row["date"], today());
    EXPECT_TRUE(row["highlighted"].get<bool>()) << "the best score stands out";
    Image board;
    ASSERT_TRUE(screenshot(board));
    // The first row (UI y 218: pixels 142..170 from the top) is drawn over its gold highlight.
    const Image::Stats firstRow = board.region(200, 142, W - 200, 170);
    EXPECT_GT(firstRow.bright, 100) << "the row's texts are drawn";
    EXPECT_GT(firstRow.r, firstRow.b + 10) << "on its gold highlight";
    keys_->tap(XK_Escape);
    d = waitFor("the game over again",
                [](const json& j) { return screenOf(j).empty() && openPanel(j) == "Panel_GameOver"; });
    ASSERT_FALSE(d.is_null());

    // The trophies: each unlocked today exactly when the score reached it. Closed from the
    // keyboard: the focus goes to the screen's Back button, Return presses it.
    ASSERT_FALSE(click("Button_Achievements").is_null());
    d = waitFor("the trophies over the game over",
                [](const json& j) { return screenOf(j) == "achievements"; });
    ASSERT_FALSE(d.is_null());
    const int thresholds[] = {250, 500, 1000, 2000, 5000};
    const json trophies = d["serviceScreen"]["rows"];
    ASSERT_EQ(trophies.size(), 5u);
    for (std::size_t i = 0; i < 5; ++i) {
        const bool reached = score >= thresholds[i];
        EXPECT_EQ(trophies[i]["name"], "Score " + std::to_string(thresholds[i]) + " points");
        EXPECT_EQ(trophies[i]["state"], reached ? "UNLOCKED" : "LOCKED") << score;
        EXPECT_EQ(trophies[i]["date"], reached ? today() : "") << score;
    }
    keys_->tap(XK_Down);
    ASSERT_FALSE(waitFor("the focus on the trophies' Back", [](const json& j) {
                     return j.contains("hud") && j["hud"].value("focused", "") == "Button_Achievements_Back";
                 }).is_null());
    keys_->tap(XK_Return);
    d = waitFor("the game over after the trophies",
                [](const json& j) { return screenOf(j).empty() && openPanel(j) == "Panel_GameOver"; });
    ASSERT_FALSE(d.is_null());

    // --- back in the menu: the best score on the main screen, both screens once more ---
    ASSERT_FALSE(click("Button_MainMenu_GameOver").is_null());
    d = waitFor("the menu", [](const json& j) {
        return j["scene"] == "menu" && currentMenu(j) == 0 && hasButton(j, "Button_Trophies");
    });
    ASSERT_FALSE(d.is_null());
    ASSERT_FALSE(click("Button_Trophies").is_null());
    d = waitFor("the trophies from the menu", [](const json& j) { return screenOf(j) == "achievements"; });
    ASSERT_FALSE(d.is_null());
    EXPECT_EQ(currentMenu(d), 16);
    EXPECT_EQ(d["serviceScreen"]["rows"], trophies);
    ASSERT_FALSE(click("Button_Achievements_Back").is_null());
    ASSERT_FALSE(waitFor("the main screen", [](const json& j) { return currentMenu(j) == 0; }).is_null());
    ASSERT_FALSE(click("Button_Scores").is_null());
    d = waitFor("the leaderboard from the menu", [](const json& j) { return screenOf(j) == "leaderboard"; });
    ASSERT_FALSE(d.is_null());
    ASSERT_EQ(d["serviceScreen"]["rows"].size(), 1u);
    EXPECT_EQ(d["serviceScreen"]["rows"][0], row);
    keys_->tap(XK_Escape);
    ASSERT_FALSE(
        waitFor("the main screen at last", [](const json& j) { return currentMenu(j) == 0; }).is_null());

    std::ifstream log(dir.path / "game.log");
    const std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text.find("missing glyphs"), std::string::npos);
    game_.signal(SIGTERM);
    EXPECT_EQ(game_.wait(60s), 0);
}

}  // namespace
