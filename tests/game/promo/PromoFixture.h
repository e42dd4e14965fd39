#pragma once
// PromoFixture: the promotion service end to end on one machine. A loopback server hands out the
// images, the remote configuration is a file in a fresh data folder, the preference store and the
// analytics log live there too, the XDG data folders are fresh (so "installed" means what the test
// put there), and the wall clock stands still unless a test moves it.

#include <stdlib.h>  // setenv, unsetenv

#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/core/Settings.h"
#include "engine/core/Time.h"
#include "engine/net/WebClient.h"
#include "engine/platform/HeadlessPlatform.h"
#include "engine/prefs/PrefStore.h"
#include "game/ads/MyAdmobManager.h"
#include "game/gameservices/GPGSManager.h"
#include "game/menu/InitAndGoToMenu.h"
#include "game/promo/AServicesHandler.h"
#include "game/promo/CrossPromoManager.h"
#include "game/services/Services.h"
#include "game/services/WallClock.h"
#include "support/LoopbackServer.h"
#include "support/TempDir.h"
#include "support/TestPng.h"

namespace nmtest {

class PromoFixture : public ::testing::Test {
  protected:
    static constexpr const char* SELF = "com.example.self";

    void SetUp() override {
        std::filesystem::create_directories(assets_.path() / "promo");
        writeFile(assets_.path() / "promo" / "carried.png", makePng(6, 6, 42));
        std::filesystem::create_directories(xdg_.path() / "applications");
        setenv("XDG_DATA_HOME", xdg_.path().c_str(), 1);
        setenv("XDG_DATA_DIRS", (xdg_.path() / "none").c_str(), 1);

        auto& s = server.server();
        s.Get(R"(/img/(.+))", [this](const httplib::Request& req, httplib::Response& res) {
            count(req.path);
            res.set_content(makePng(4, 3, 1), "image/png");
        });
        s.Get("/notpng", [this](const httplib::Request& req, httplib::Response& res) {
            count(req.path);
            res.set_content("<html>sorry</html>", "text/html");
        });
        s.Get("/missing", [this](const httplib::Request& req, httplib::Response& res) {
            count(req.path);
            res.status = 404;
        });
        s.Get("/tofile", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("file:///etc/passwd");
        });
        s.Get("/huge", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(5u << 20, 'h'), "image/png");
        });
        // An image that takes its time: on its way for as long as a test runs.
        s.Get(R"(/slow/(.+))", [this](const httplib::Request& req, httplib::Response& res) {
            count(req.path);
            server.pause(10000);
            res.set_content(makePng(4, 3, 1), "image/png");
        });
        server.start();

        auto& settings = engine::Settings::instance();
        settings.clear();
        settings.set("net.allowLoopbackHttp", "true");
        settings.set("promo.source", (data_.path() / "remote.json").string());
        settings.set("promo.appBundleId", SELF);
        settings.set("promo.carriedImages", R"({"carried":"carried.png"})");
        settings.set("store.dravik", "https://store.example.com/dravik");
        settings.set("store.hulma", "https://store.example.com/hulma");
        settings.set("store.skelt", "https://store.example.com/skelt");
        engine::PrefStore::instance().open(data_.path());
        game::services::startLocal(data_.path(), assets_.path());
        game::setWallClockForTests([this] { return now; });
    }

    void TearDown() override {
        quit();
        game::services::stop();
        game::setWallClockForTests({});
        engine::PrefStore::instance().close();
        engine::Settings::instance().clear();
        unsetenv("XDG_DATA_HOME");
        unsetenv("XDG_DATA_DIRS");
    }

    // An ad record with the fields every displayable ad needs; callers change what they test.
    nlohmann::json ad(const std::string& id, const std::string& location) const {
        return {{"enabledAndroid", true},
                {"location", location},
                {"sourceMediaAndroid", server.url("/img/" + id + ".png")},
                {"localFile", id + ".png"},
                {"linkAndroid", "https://store.example.com/" + id},
                {"adDelay", 0},
                {"adDisplayCount", 100},
                {"adRepeatEachDay", false},
                {"adId", id},
                {"adType", "image"},
                {"appName", "Game " + id},
                {"appBundleIdAndroid", "com.example." + id}};
    }
    // Writes the remote configuration with these ads (the "ads" value as a JSON string, as the
    // remote service delivers it).
    void writeConfig(const nlohmann::json& ads) {
        writeFile(
            data_.path() / "remote.json",
            nlohmann::json{{"ads", nlohmann::json{{"ads", ads}}.dump()}, {"promo_enabled", "TRUE"}}.dump());
    }
    void installDesktopEntry(const std::string& packageId) {
        writeFile(xdg_.path() / "applications" / (packageId + ".desktop"), "[Desktop Entry]\nName=x\n");
    }

    // Boots the engine and the manager, as the boot scene does.
    game::CrossPromoManager* boot() {
        platform_ = std::make_unique<engine::HeadlessPlatform>();
        engine_ = std::make_unique<engine::Engine>(*platform_);
        engine_->addSystem(&pump_);
        engine_->registerScene("menu", [](engine::Scene&) {});
        engine_->loadSceneNow("menu");
        return game::CrossPromoManager::Instance();
    }
    // Boots as a plain start does: the boot scene (the promotion manager and the boot component,
    // as content builds it) until the boot opens "menu". Gives the game time at which the menu
    // scene was built, or -1 when it was not within 6 s.
    double bootUntilMenu() {
        platform_ = std::make_unique<engine::HeadlessPlatform>();
        engine_ = std::make_unique<engine::Engine>(*platform_);
        engine_->addSystem(&pump_);
        game::GPGSManager::Instance().reset();
        game::GPGSManager::Instance().setServices(std::make_unique<game::LocalGameServices>(data_.path()));
        menuAt_ = -1;
        engine_->registerScene("boot", [](engine::Scene& scene) {
            scene.createObject("CrossPromoManager")->addComponent<game::CrossPromoManager>();
            scene.createObject("InitAndGoToMenu")->addComponent<game::InitAndGoToMenu>();
        });
        engine_->registerScene("menu", [this](engine::Scene&) { menuAt_ = engine::Time::time(); });
        engine_->loadSceneNow("boot");
        for (int i = 0; i < 6 * 60 && menuAt_ < 0; ++i) engine_->frame(1.0 / 60.0);
        game::GPGSManager::Instance().reset();
        game::MyAdmobManager::reset();
        return menuAt_;
    }
    // Ends the process's engine and the service's run-wide state, as quitting the game does.
    void quit() {
        engine_.reset();
        engine::net::WebClient::instance().shutdown();
        game::CrossPromoManager::AServicesInitialized = false;
        game::CrossPromoManager::appBundleId.clear();
        game::AServices::AServicesHandler::LogDebug = false;
    }
    // Runs frames until the service is ready, bounded in frames and in real time.
    bool runUntilReady(int maxFrames = 3000) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        for (int i = 0; i < maxFrames && std::chrono::steady_clock::now() < deadline; ++i) {
            engine_->frame(1.0 / 60.0);
            if (game::CrossPromoManager::AServicesInitialized) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }
    void runSeconds(double s) {
        for (int i = 0; i < int(s * 60); ++i) engine_->frame(1.0 / 60.0);
    }

    int hits(const std::string& path) {
        std::lock_guard lock(hitsLock_);
        return hits_[path];
    }
    std::string analyticsLog() const { return readFile(data_.path() / "analytics.jsonl"); }
    std::filesystem::path cacheDir() const { return data_.path() / "AServices_AdCache"; }
    const std::filesystem::path& dataDir() const { return data_.path(); }
    const std::vector<std::string>& openedUrls() const { return platform_->openedUrls(); }
    std::vector<std::string> readyIds() const {
        std::vector<std::string> ids;
        for (const auto& m : game::AServices::AServicesHandler::Instance()->AdList())
            ids.push_back(m->GetAdId());
        return ids;
    }

    LoopbackServer server;
    game::WallTime now = std::chrono::sys_days{std::chrono::year{2026} / 12 / 23} + std::chrono::hours(9);

  private:
    void count(const std::string& path) {
        std::lock_guard lock(hitsLock_);
        ++hits_[path];
    }

    TempDir data_{"promo-data"};
    TempDir assets_{"promo-assets"};
    TempDir xdg_{"promo-xdg"};
    std::mutex hitsLock_;
    std::map<std::string, int> hits_;
    double menuAt_ = -1;
    engine::net::NetPump pump_;
    std::unique_ptr<engine::HeadlessPlatform> platform_;
    std::unique_ptr<engine::Engine> engine_;
};

}  // namespace nmtest
