// The promotion of sibling games in a real window, as a player meets it: the sample configuration
// with its images served from this machine, the first launch's agreement, the exit dialog's two
// tiles, then on the next launch the main promotion dialog. The pictures are judged on F9
// screenshots (their colours, and their gradient the right way up), the clicks by the analytics
// log and the addresses the game would have opened (links are only logged in this test).

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/LoopbackServer.h"

#include "GameWindow.h"

namespace {

using namespace e2e;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr int W = 1280, H = 720;
constexpr double K = H / 768.0;  // pixels per UI unit: the UI is 768 units high, origin at the centre

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

int px(double uiX) {
    return static_cast<int>(W / 2 + uiX * K + 0.5);
}
int py(double uiY) {
    return static_cast<int>(H / 2 - uiY * K + 0.5);
}

// Where a picture lands on the screen: a widget's box in UI units (centre and size), with the
// picture fitted inside it keeping its proportions.
struct PictureBox {
    double x0, y0, w, h;  // pixels, rows from the top
    PictureBox(double cx, double cy, double boxW, double boxH, double aspect) {
        double fw = boxW, fh = boxW / aspect;
        if (fh > boxH) {
            fh = boxH;
            fw = boxH * aspect;
        }
        w = fw * K;
        h = fh * K;
        x0 = px(cx) - w / 2;
        y0 = py(cy) - h / 2;
    }
    // Statistics of the band between the fractions v0 and v1 of the picture's height, away from
    // its sides.
    Image::Stats band(const Image& img, double v0, double v1) const {
        return img.region(static_cast<int>(x0 + 0.15 * w), static_cast<int>(y0 + v0 * h),
                          static_cast<int>(x0 + 0.85 * w), static_cast<int>(y0 + v1 * h));
    }
};

double brightness(const Image::Stats& s) {
    return s.r + s.g + s.b;
}

// The sample images are gradient cards, lighter at the top, with the game's name across the
// middle: the bands above and below the name show the card's colour and which way up it is.
struct Card {
    Image::Stats top, bottom;
};
Card card(const Image& img, const PictureBox& box) {
    return {box.band(img, 0.10, 0.26), box.band(img, 0.74, 0.90)};
}
std::string describe(const Card& c) {
    std::ostringstream o;
    o << "top " << c.top.r << "," << c.top.g << "," << c.top.b << " bottom " << c.bottom.r << ","
      << c.bottom.g << "," << c.bottom.b;
    return o.str();
}
bool upright(const Card& c) {
    return brightness(c.top) > brightness(c.bottom) + 60;
}
bool purple(const Image::Stats& s) {  // Nimbo
    return s.r > s.g + 30 && s.b > s.g + 30;
}
bool teal(const Image::Stats& s) {  // Corvel
    return s.b > s.r + 40 && s.g > s.r + 30;
}
bool green(const Image::Stats& s) {  // Skelt
    return s.g > s.r + 40 && s.g > s.b + 15;
}
bool yellow(const Image::Stats& s) {  // Lumo
    return s.r > s.b + 80 && s.g > s.b + 50;
}

// How often the renderer uploaded a picture of that size in this launch.
int uploads(const std::string& log, const std::string& size) {
    const std::string line = "ui: picture of " + size + " pixels uploaded";
    int n = 0;
    for (auto at = log.find(line); at != std::string::npos; at = log.find(line, at + 1)) ++n;
    return n;
}

// The layout of the menu's dialogs, in UI units.
const PictureBox MAIN_PICTURE{0, -35, 780, 410, 512.0 / 256.0};
const PictureBox EXIT_TILE_1{-190, 0, 250, 250, 1.0};
const PictureBox EXIT_TILE_2{190, 0, 250, 250, 1.0};
const PictureBox ICON_BADGE{400 + 96, -245 + 46, 52, 52, 1.0};  // on the more-games button

class PromoWindow : public WindowTest {
  protected:
    // F9 until a screenshot satisfies the test, or the time is up; the last screenshot either way.
    Image shootUntil(Keyboard& keys, const std::function<bool(const Image&)>& good,
                     std::chrono::seconds timeout) {
        const auto until = std::chrono::steady_clock::now() + timeout;
        Image shot;
        while (std::chrono::steady_clock::now() < until) {
            while (fs::exists(dir.path / "data" / ("screenshot" + std::to_string(shots + 1) + ".png")))
                ++shots;
            keys.tap(XK_F9);
            ++shots;
            if (!waitForPng(dir.path / "data" / ("screenshot" + std::to_string(shots) + ".png"), shot, 120s))
                break;
            if (good(shot)) return shot;
            std::this_thread::sleep_for(500ms);
        }
        return shot;
    }
    // Waits until a file of the run contains a text.
    bool waitForText(const fs::path& p, const std::string& text, std::chrono::seconds timeout) {
        const auto until = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < until) {
            if (readFile(p).find(text) != std::string::npos) return true;
            std::this_thread::sleep_for(200ms);
        }
        return false;
    }
    int shots = 0;
};

TEST_F(PromoWindow, TheDialogAndTheExitTilesShowTheirPicturesAndReportTheirClicks) {
    Keyboard keys(xvfb.name());
    ASSERT_TRUE(keys.ok()) << "the virtual display has no XTEST";

    // The sample configuration whose images are downloaded, served from a free port here.
    const fs::path promo = fs::path(NM_SOURCE_ASSET_DIR) / "promo";
    nmtest::LoopbackServer server;
    std::atomic<int> nimboHits{0}, corvelHits{0};
    for (const char* name : {"nimbo_main.png", "corvel_exit.png"}) {
        const std::string body = readFile(promo / name);
        ASSERT_FALSE(body.empty()) << name;
        std::atomic<int>& hits = name[0] == 'n' ? nimboHits : corvelHits;
        server.server().Get(std::string("/") + name,
                            [body, &hits](const httplib::Request&, httplib::Response& res) {
                                ++hits;
                                res.set_content(body, "image/png");
                            });
    }
    server.start();
    std::string config = readFile(promo / "sample-remote-config-download.json");
    const std::string samplePort = "http://127.0.0.1:8765/";
    std::size_t replaced = 0;
    for (auto at = config.find(samplePort); at != std::string::npos; at = config.find(samplePort), ++replaced)
        config.replace(at, samplePort.size(), server.url("/"));
    ASSERT_EQ(replaced, 2u) << "the sample downloads two images from this machine";
    std::ofstream(dir.path / "promo.json") << config;
    std::ofstream(dir.path / "menu.script") << "wait 6\ndump\nwait 86400\n";

    const fs::path data = dir.path / "data";
    const std::vector<std::string> args{"--windowed",
                                        "--size",
                                        "1280x720",
                                        "--data-dir",
                                        data.string(),
                                        "--set",
                                        "promo.source=" + (dir.path / "promo.json").string(),
                                        "--set",
                                        "net.allowLoopbackHttp=true",
                                        "--set",
                                        "platform.openUrl=log",
                                        "--script",
                                        "menu.script"};
    const fs::path analytics = data / "analytics.jsonl";

    // First launch: the agreement, and no promotion dialog over it.
    {
        GameProcess game;
        game.start(xvfb.name(), dir.path, args);
        const std::string line = game.readLine(240s);
        ASSERT_FALSE(line.empty()) << "no dump; see " << (dir.path / "game.log");
        const auto dump = nlohmann::json::parse(line);
        ASSERT_EQ(dump["scene"], "menu") << line;
        EXPECT_TRUE(dump["menu"]["panels"]["Panel_Agreement"].get<bool>()) << line;
        EXPECT_FALSE(dump["menu"]["panels"]["Panel_Cross_Main"].get<bool>()) << "not on the first launch";

        keys.click(px(0), py(-180));  // the agreement's start button
        std::this_thread::sleep_for(1500ms);
        keys.tap(XK_Escape);  // the Back key on the main screen: the exit dialog
        const Image exitShot = shootUntil(
            keys,
            [](const Image& s) {
                // The whole picture, both tiles: a shot in the middle of the dialog's fade is retaken.
                const Card a = card(s, EXIT_TILE_1), b = card(s, EXIT_TILE_2);
                return teal(a.top) && teal(a.bottom) && green(b.top) && green(b.bottom) && upright(a) &&
                       upright(b);
            },
            180s);
        const Card first = card(exitShot, EXIT_TILE_1), second = card(exitShot, EXIT_TILE_2);
        EXPECT_TRUE(teal(first.top) && teal(first.bottom))
            << "tile 1 shows the downloaded Corvel picture: " << describe(first);
        EXPECT_TRUE(upright(first)) << "the picture the right way up: " << describe(first);
        EXPECT_TRUE(green(second.top) && green(second.bottom))
            << "tile 2 shows the carried Skelt picture: " << describe(second);
        EXPECT_TRUE(upright(second)) << describe(second);
        EXPECT_EQ(corvelHits.load(), 1) << "Corvel's picture was downloaded once";
        EXPECT_EQ(uploads(readFile(dir.path / "game.log"), "256x256"), 2)
            << "each tile's picture uploaded once, however many frames showed it";

        keys.click(px(-190),
                   py(0));  // the first tile opens its ad's page; only the main dialog counts clicks
        EXPECT_TRUE(
            waitForText(dir.path / "game.log", "would open https://store.nearmiss.example/corvel", 60s));
        EXPECT_EQ(readFile(analytics).find("cross_clicked"), std::string::npos) << readFile(analytics);

        keys.click(px(-160), py(-205));  // Yes: quit
        EXPECT_EQ(game.wait(120s), 0) << "the exit dialog's Yes quits";
    }
    ASSERT_FALSE(HasFailure());

    // Next launch: the agreement is kept, and the main promotion dialog shows Nimbo, from the cache.
    {
        GameProcess game;
        game.start(xvfb.name(), dir.path, args);
        const std::string line = game.readLine(240s);
        ASSERT_FALSE(line.empty()) << "no dump; see " << (dir.path / "game.log");
        const auto dump = nlohmann::json::parse(line);
        EXPECT_FALSE(dump["menu"]["panels"]["Panel_Agreement"].get<bool>()) << line;

        keys.pointAt(px(0), py(300));
        const Image mainShot = shootUntil(
            keys,
            [](const Image& s) {
                const Card c = card(s, MAIN_PICTURE);
                return purple(c.top) && purple(c.bottom) && upright(c);
            },
            180s);
        const Card nimbo = card(mainShot, MAIN_PICTURE);
        EXPECT_TRUE(purple(nimbo.top) && purple(nimbo.bottom)) << "the Nimbo picture: " << describe(nimbo);
        EXPECT_TRUE(upright(nimbo)) << describe(nimbo);
        EXPECT_EQ(nimboHits.load(), 1) << "shown from the cache, not downloaded again";
        EXPECT_TRUE(waitForText(analytics, R"("event":"display_cross","params":{"adId":"nimbo-main")", 30s));

        keys.click(px(0), py(-35));  // the picture
        EXPECT_TRUE(waitForText(analytics, R"("event":"cross_clicked","params":{"adId":"nimbo-main"})", 60s))
            << readFile(analytics);
        EXPECT_TRUE(
            waitForText(dir.path / "game.log", "would open https://store.nearmiss.example/nimbo", 30s));

        // The close button on the frame's corner takes the dialog away.
        keys.click(px(415), py(245));
        const Image closed = shootUntil(
            keys,
            [](const Image& s) {
                // Faded out entirely: the badge under the dialog's backdrop is at full brightness.
                const Card badge = card(s, ICON_BADGE);
                return !purple(card(s, MAIN_PICTURE).top) && yellow(badge.top) && upright(badge);
            },
            120s);
        EXPECT_FALSE(purple(card(closed, MAIN_PICTURE).top)) << "the dialog is still shown";
        const Card lumo = card(closed, ICON_BADGE);
        EXPECT_TRUE(yellow(lumo.top) && upright(lumo)) << "the icon badge shows Lumo: " << describe(lumo);
        const std::string log = readFile(dir.path / "game.log");
        EXPECT_EQ(uploads(log, "512x256"), 1) << log;
        EXPECT_EQ(uploads(log, "128x128"), 1) << log;

        game.signal(SIGTERM);
        EXPECT_EQ(game.wait(60s), 0);
    }
}

}  // namespace
