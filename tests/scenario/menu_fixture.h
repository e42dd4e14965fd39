#pragma once
// The game booted in-process without --level, so it goes through the boot scene into the menu;
// scripts drive it as a player would and dumps are read back as JSON.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "RaceFixture.h"
#include "app/Game.h"
#include "app/Script.h"
#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "game/ads/AdOrganizer.h"
#include "game/gameservices/GPGSManager.h"
#include "game/menu/MManager.h"
#include "game/menu/PanelRotator.h"
#include "game/promo/CrossPromoManager.h"
#include "game/race/GameStateManager.h"
#include "game/race/Globals.h"

class MenuFixture : public ::testing::Test {
  protected:
    std::unique_ptr<TempDir> dir;
    std::unique_ptr<app::Game> game;
    // Optional: puts files into the fresh data folder before the game opens it.
    std::function<void(const std::filesystem::path&)> prepareDataDir;

    // Frames from the boot until the menu scene was loaded (it loads at the end of the last one).
    int framesToMenu = 0;

    // Boots a fresh installation as a plain start would and waits until the menu is up. With
    // keepData the data folder of the last boot is used again (a later launch); audioOut writes
    // what the player hears to that WAV file.
    void bootToMenu(std::vector<std::pair<std::string, std::string>> settings = {}, bool keepData = false,
                    std::optional<std::string> audioOut = std::nullopt) {
        game.reset();
        if (!keepData || !dir) {
            dir = std::make_unique<TempDir>();
            if (prepareDataDir) prepareDataDir(dir->path);
        }
        startInDir(std::move(settings), std::move(audioOut));
    }
    // A new start of the game on the same data folder, with nothing of the last run in memory.
    void restart() {
        game.reset();
        game::Globals::totalCoins = 0;
        game::Globals::hasLevel1 = false;
        startInDir({}, std::nullopt);
    }
    // Called after every frame of the boot scene while bootToMenu runs it (none when empty).
    std::function<void()> eachBootFrame;
    void startInDir(std::vector<std::pair<std::string, std::string>> settings,
                    std::optional<std::string> audioOut) {
        game::GameStateManager::resetRunState();
        game::Globals::trafficWarmedUp = false;
        game::Globals::openedMainMenu = false;
        game::PanelRotator::canShake = false;
        game::CrossPromoManager::AServicesInitialized = false;
        game::GPGSManager::Instance().reset();  // a fresh process signs in anew
        engine::Input::reset();
        app::Options o;
        o.headless = true;
        o.dataDir = dir->path.string();
        o.noTraffic = true;
        o.settings = std::move(settings);
        o.audioOut = std::move(audioOut);
        game = std::make_unique<app::Game>(o);
        game->boot();
        ASSERT_EQ(scene(), "boot");
        for (framesToMenu = 0; framesToMenu < 5 * 60 && scene() != "menu"; ++framesToMenu) {
            game->runFrames(1);
            if (eachBootFrame && scene() == "boot") eachBootFrame();
        }
        ASSERT_EQ(scene(), "menu");
        game->runFrames(1);  // the menu's components have started
    }
    void TearDown() override {
        game.reset();
        dir.reset();
    }

    std::string scene() { return game->engine().activeScene().name(); }

    // Runs a script; returns its last dump (null when it prints none).
    nlohmann::json run(const std::string& script) {
        std::istringstream in(script);
        std::vector<app::ScriptCommand> cmds;
        std::string error;
        EXPECT_TRUE(app::parseScript(in, cmds, error)) << error;
        std::ostringstream out, err;
        EXPECT_EQ(game->runScript(cmds, out, err), 0) << err.str();
        nlohmann::json last;
        std::istringstream lines(out.str());
        for (std::string line; std::getline(lines, line);)
            if (!line.empty()) last = nlohmann::json::parse(line);
        return last;
    }
    nlohmann::json dump() { return run("dump\n"); }
    int currentMenu() { return menu()->currentMenu; }
    // Presses and releases the Back key, then lets the resulting fade finish.
    void back(double settle = 0.7) {
        run("key escape down\nframes 1\nkey escape up\nwait " + std::to_string(settle) + "\n");
    }

    game::MManager* menu() {
        engine::GameObject* o = game->engine().find("MManager");
        return o ? o->getComponent<game::MManager>() : nullptr;
    }
    engine::GameObject* object(const char* name) {
        return game->engine().activeScene().findIncludingInactive(name);
    }
    // On screen: active with every parent.
    bool shown(const char* name) {
        engine::GameObject* o = object(name);
        return o && o->activeInHierarchy();
    }
    // Switched on itself, whether or not its panel is open (the overlays of the tiles).
    bool switchedOn(const char* name) {
        engine::GameObject* o = object(name);
        return o && o->activeSelf();
    }
    // Sets the cash as if it had been saved, in memory and on disk, and shows it.
    void setCash(int cash);
    void acceptTerms() { run("click Button_Agree_Start\n"); }
};
