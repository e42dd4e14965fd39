// A fresh installation played through in a real window, as a player meets it: the agreement
// accepted from the keyboard, the language button pressed with the mouse through all thirteen
// languages (the menu photographed in several, CJK included, to see that their texts are drawn and
// fit their boxes),
// a car and a level chosen in the garage, a race driven with the arrow keys into traffic, the
// continue offer declined with the Back key and the game-over screen's main-menu button clicked,
// back to the menu.
//
// Every step waits on the game's own word: a script prints a dump every quarter of a game second,
// and the test reads them until the state it waits for shows. Frames run as fast as the software
// renderer draws them, so the waits are generous and no step sleeps for a fixed time to be safe.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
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

// The language button's cycle, as the menu steps through it.
const std::vector<std::string> LANGUAGES = {"Turkish", "English", "German",
                                            "French",  "Italian", "Russian",
                                            "Spanish", "Dutch",   "Brazilian_Portuguese",
                                            "Swedish", "Chinese", "Japanese",
                                            "Korean"};

std::string nextLanguage(const std::string& lang) {
    auto it = std::find(LANGUAGES.begin(), LANGUAGES.end(), lang);
    if (it == LANGUAGES.end()) return "";
    return ++it == LANGUAGES.end() ? LANGUAGES.front() : *it;
}

bool panelShown(const json& d, const char* name) {
    return d.contains("menu") && d["menu"]["panels"].value(name, false);
}

// The menu's panel number, or -99 outside the menu.
int currentMenu(const json& d) {
    return d.contains("menu") ? d["menu"].value("currentMenu", -99) : -99;
}

std::string focused(const json& d) {
    return d.contains("menu") ? d["menu"].value("focused", "") : "";
}

bool hasButton(const json& d, const std::string& name) {
    return d.contains("buttons") && d["buttons"].contains(name);
}

// Columns of a region in which the text's pixels form three or more separate runs: the stacked
// strokes of drawn glyphs. An empty box (a missing glyph) has at most two runs in any column.
int strokeColumns(const Image& img, int x0, int y0, int x1, int y1) {
    int columns = 0;
    for (int x = x0; x < x1; ++x) {
        int runs = 0;
        bool in = false;
        for (int y = y0; y < y1; ++y) {
            const std::uint8_t* p = &img.t.rgba[static_cast<std::size_t>((y * img.t.width + x) * 4)];
            const bool ink = p[0] > 140 && p[1] > 140 && p[2] > 140;
            if (ink && !in) ++runs;
            in = ink;
        }
        if (runs >= 3) ++columns;
    }
    return columns;
}

// Pixels of a region that differ clearly between two pictures.
int changedPixels(const Image& a, const Image& b, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const auto i = static_cast<std::size_t>((y * a.t.width + x) * 4);
            int d = 0;
            for (int c = 0; c < 3; ++c) d += std::abs(int(a.t.rgba[i + c]) - int(b.t.rgba[i + c]));
            if (d > 120) ++n;
        }
    return n;
}

class MenuPlaythrough : public WindowTest {
  protected:
    void TearDown() override {
        game_.stop();
        if (!HasFailure()) return;
        std::cerr << "last report: " << last_.dump().substr(0, 4000) << "\n";
        // The scratch folder may not outlive the test: the game's warnings go with the failure.
        std::istringstream log(gameLog());
        for (std::string line; std::getline(log, line);)
            if (line.find("warn") != std::string::npos || line.find("error") != std::string::npos)
                std::cerr << "game: " << line << "\n";
    }

    void startGame() {
        {
            // The script only reports; everything the player does comes from real key and mouse
            // events. 20000 reports outlast any run of this test.
            std::ofstream s(dir.path / "report.script");
            for (int i = 0; i < 20000; ++i) s << "wait 0.25\ndump\n";
        }
        game_.start(xvfb.name(), dir.path,
                    {"--data-dir", (dir.path / "data").string(), "--windowed", "--size", "1280x720",
                     "--script", "report.script"});
    }

    // Reads reports until one satisfies the condition; that report, or null (with a failure
    // naming what was awaited) after the timeout or when the game stops reporting.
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

    // A left click at the centre of a button, where the game reports it (pixels from the bottom),
    // once two reports in a row put it in the same place: panels that slide in have arrived.
    // The report it clicked on, or null.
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

    // F9, and the picture it saved.
    bool screenshot(Image& img) {
        keys_->tap(XK_F9);
        ++shots_;
        return waitForPng(dir.path / "data" / ("screenshot" + std::to_string(shots_) + ".png"), img, 120s);
    }

    std::string gameLog() const {
        std::ifstream log(dir.path / "game.log");
        return std::string((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    }

    GameProcess game_;
    std::unique_ptr<Keyboard> keys_;
    json last_;
    int shots_ = 0;
};

TEST_F(MenuPlaythrough, FromAFreshInstallThroughTheGarageAndARaceBackToTheMenu) {
    keys_ = std::make_unique<Keyboard>(xvfb.name());
    ASSERT_TRUE(keys_->ok()) << "the virtual display has no XTEST";
    startGame();

    // --- first start: the agreement over the menu, the fresh installation's holdings ---
    json d = waitFor(
        "the agreement panel",
        [](const json& j) { return j["scene"] == "menu" && panelShown(j, "Panel_Agreement"); }, 300s);
    ASSERT_FALSE(d.is_null());
    EXPECT_EQ(d["globals"]["totalCoins"], 500);
    EXPECT_EQ(d["globals"]["hasCar"], json::parse("[true,false,false,false,true,false,false]"));
    EXPECT_FALSE(d["drivingControls"].get<bool>()) << "the menu: no pedal fingers from the arrow keys";
    EXPECT_FALSE(hasButton(d, "Button_Play")) << "the agreement covers the main screen";

    // From the keyboard: the first Down focuses the terms link, the next one the start button.
    keys_->pointAt(W / 2, 40);  // keys go to the window under the pointer
    keys_->tap(XK_Down);
    ASSERT_FALSE(waitFor("the focus on the terms link", [](const json& j) {
                     return focused(j) == "Button_Terms";
                 }).is_null());
    keys_->tap(XK_Down);
    ASSERT_FALSE(waitFor("the focus on the start button", [](const json& j) {
                     return focused(j) == "Button_Agree_Start";
                 }).is_null());
    keys_->tap(XK_Return);
    d = waitFor("the main screen", [](const json& j) {
        return !panelShown(j, "Panel_Agreement") && currentMenu(j) == 0 && hasButton(j, "Button_Play");
    });
    ASSERT_FALSE(d.is_null());

    // --- languages: the button with the mouse, round all thirteen; pictures on the way ---
    std::string lang = d["language"];
    ASSERT_NE(nextLanguage(lang), "") << "a first start chooses one of the thirteen: " << lang;
    const json mainScreen = d;
    ASSERT_TRUE(hasButton(mainScreen, "Button_Options"));
    const auto& play = mainScreen["buttons"]["Button_Play"];
    const int px = static_cast<int>(play[0].get<double>()), py = H - static_cast<int>(play[1].get<double>());
    const auto& options = mainScreen["buttons"]["Button_Options"];
    const int ox = static_cast<int>(options[0].get<double>()),
              oy = H - static_cast<int>(options[1].get<double>());
    // The label regions: the middle of the play and options buttons.
    auto labelInk = [&](const Image& img) {
        return img.region(px - 150, py - 25, px + 150, py + 25).bright +
               img.region(ox - 130, oy - 22, ox + 130, oy + 22).bright;
    };
    std::map<std::string, Image> shots;
    const std::vector<std::string> photographed = {"English", "German",   "Russian", "Turkish",
                                                   "Chinese", "Japanese", "Korean"};
    auto photograph = [&] {
        if (std::find(photographed.begin(), photographed.end(), lang) == photographed.end()) return;
        ASSERT_TRUE(screenshot(shots[lang])) << "F9 saved no picture of the menu in " << lang;
        // What the window drew by then: every label inside its box and on the screen.
        const json after =
            waitFor("a report after the picture", [n = 0](const json&) mutable { return ++n >= 2; });
        ASSERT_FALSE(after.is_null());
        EXPECT_EQ(after["labelsNotFitting"], json::array()) << lang;
    };
    // A first start may have chosen another language from the system's: round to English first.
    for (int i = 0; i < 13 && lang != "English"; ++i) {
        ASSERT_FALSE(click("Button_Language").is_null());
        const std::string want = nextLanguage(lang);
        d = waitFor("the language " + want, [&](const json& j) { return j["language"] == want; });
        ASSERT_FALSE(d.is_null());
        lang = want;
    }
    photograph();
    for (int step = 1; step <= 13; ++step) {
        ASSERT_FALSE(click("Button_Language").is_null());
        const std::string want = nextLanguage(lang);
        d = waitFor("the language " + want, [&](const json& j) { return j["language"] == want; });
        ASSERT_FALSE(d.is_null()) << "step " << step;
        lang = want;
        photograph();
        if (HasFatalFailure()) return;
    }
    EXPECT_EQ(lang, "English") << "thirteen presses come back to the start";

    ASSERT_EQ(shots.size(), photographed.size());
    const Image& english = shots["English"];
    const int englishInk = labelInk(english);
    EXPECT_GT(englishInk, 150) << "the English labels are drawn";
    for (const std::string& l : photographed) {
        if (l == "English") continue;
        const Image& img = shots[l];
        ASSERT_EQ(img.t.width, W);
        ASSERT_EQ(img.t.height, H);
        const int ink = labelInk(img);
        EXPECT_GT(ink, englishInk / 4) << l << ": the labels carry text";
        EXPECT_GT(changedPixels(img, english, px - 150, py - 25, px + 150, py + 25), 60)
            << l << ": the play label is not the English one";
        // The options label's characters (設定, 设置, 설정) are built of stacked strokes.
        if (l == "Chinese" || l == "Japanese" || l == "Korean") {
            EXPECT_GT(strokeColumns(img, ox - 130, oy - 22, ox + 130, oy + 22), 12)
                << l << ": the options label shows glyphs, not empty boxes";
        }
    }
    EXPECT_EQ(gameLog().find("missing glyphs"), std::string::npos)
        << "a text was drawn with boxes for missing glyphs; see " << (dir.path / "game.log");

    // --- the garage: a car too dear is refused, an owned one chosen, then a level ---
    ASSERT_FALSE(click("Button_Play").is_null());
    d = waitFor("the cars panel", [](const json& j) { return currentMenu(j) == 4; });
    ASSERT_FALSE(d.is_null());
    EXPECT_EQ(d["labelsNotFitting"], json::array()) << "the car tiles' labels fit";
    ASSERT_TRUE(hasButton(d, "Car_1"));
    ASSERT_FALSE(click("Car_1").is_null());  // 7500 against 500: nothing happens
    d = waitFor("a few reports after the refused purchase",
                [n = 0](const json&) mutable { return ++n >= 8; });
    ASSERT_FALSE(d.is_null());
    EXPECT_EQ(currentMenu(d), 4) << "still in the cars panel";
    EXPECT_EQ(d["globals"]["totalCoins"], 500);
    EXPECT_FALSE(d["globals"]["hasCar"][1].get<bool>());
    ASSERT_FALSE(click("Car_0").is_null());
    d = waitFor("the levels panel", [](const json& j) { return currentMenu(j) == 3; });
    ASSERT_FALSE(d.is_null());
    EXPECT_EQ(d["labelsNotFitting"], json::array()) << "the level tiles' labels fit";
    EXPECT_EQ(d["globals"]["selectedCar"], 0);
    ASSERT_FALSE(click("Level_0").is_null());  // JAPAN

    // --- the race: gas held, steered into the traffic ahead until it crashes ---
    d = waitFor(
        "the race running",
        [](const json& j) { return j["scene"] == "lvl_son5" && j["gameState"] == "RUNNING"; }, 300s);
    ASSERT_FALSE(d.is_null());
    EXPECT_TRUE(d["drivingControls"].get<bool>()) << "the race: the pedal keys drive";
    EXPECT_EQ(d["globals"]["selectedLevel"], "JAPAN");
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
            if (j["carState"] == "CRASHED" || j["gameState"] == "FINISHED") return true;
            if (!j.contains("car") || !j.contains("traffic")) return false;
            // Line up with the nearest vehicle ahead.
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
    EXPECT_GE(d["stats"]["timesCrashed"].get<int>(), 1);

    // The continue offer (a rewarded video) declined with the Back key once it has arrived, then
    // the game-over screen's main-menu button with the mouse.
    d = waitFor("the continue offer", [](const json& j) {
        return hasButton(j, "Button_Continue_No") && j.contains("hud") &&
               j["hud"].value("closeDialogCallback", "") == "dailyContinueRejected";
    });
    ASSERT_FALSE(d.is_null());
    EXPECT_EQ(d["labelsNotFitting"], json::array()) << "the continue offer's labels fit";
    keys_->tap(XK_Escape);
    d = waitFor("the game-over screen",
                [](const json& j) { return hasButton(j, "Button_MainMenu_GameOver"); });
    ASSERT_FALSE(d.is_null());
    ASSERT_TRUE(d.contains("hud"));
    const int paid = d["hud"]["finalizedScore"].get<int>();  // the rounded score, paid as cash
    d = click("Button_MainMenu_GameOver");                   // once the screen has come to rest
    ASSERT_FALSE(d.is_null());
    EXPECT_EQ(d["labelsNotFitting"], json::array()) << "the game-over screen's labels fit";

    // --- back in the menu: no agreement again, the score paid out as cash ---
    d = waitFor("the menu again", [](const json& j) {
        return j["scene"] == "menu" && currentMenu(j) == 0 && hasButton(j, "Button_Play");
    });
    ASSERT_FALSE(d.is_null());
    EXPECT_FALSE(panelShown(d, "Panel_Agreement")) << "accepted once, never asked again";
    EXPECT_FALSE(d["drivingControls"].get<bool>());
    EXPECT_EQ(d["globals"]["totalCoins"].get<int>(), 500 + paid);
    EXPECT_EQ(d["language"], "English");
    Image back;
    ASSERT_TRUE(screenshot(back));
    EXPECT_GT(labelInk(back), englishInk / 2) << "the main screen is drawn again after the race";

    // Closing the window ends the game cleanly.
    game_.signal(SIGTERM);
    EXPECT_EQ(game_.wait(60s), 0);
}

}  // namespace
