#pragma once
// A headless race in-process: boots the game with a fresh data folder, straight into a level,
// and exposes the car for inspection. Run-wide statics are reset so every test starts clean.

#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "app/Game.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/platform/Screen.h"
#include "game/race/GameStateManager.h"
#include "game/race/Globals.h"
#include "game/vehicle/CarMover.h"
#include "support/QuickRace.h"

struct TempDir {
    std::filesystem::path path;
    TempDir() {
        std::random_device rd;
        path = std::filesystem::temp_directory_path() /
               ("nearmiss-test-" + std::to_string(rd()) + std::to_string(rd()));
        std::filesystem::create_directories(path);
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

class RaceFixture : public ::testing::Test {
  protected:
    TempDir dir;
    std::unique_ptr<app::Game> game;

    // Races with the HUD-less controller unless hud is set (then the HUD and its countdown).
    void startRace(int car, const std::string& level = "JAPAN", bool traffic = false, bool hud = false) {
        game.reset();
        app::Options o = nmtest::quickRaceOptions(dir.path.string(), level, car);
        o.noTraffic = !traffic;
        o.hud = hud;
        game = std::make_unique<app::Game>(o);
        game->boot();
        game->runFrames(1);
    }
    void TearDown() override { game.reset(); }

    game::CarMover* car() {
        engine::GameObject* body = game->engine().findWithTag("body");
        return body ? body->getComponent<game::CarMover>() : nullptr;
    }
    // A finger on the gas zone (lower right) or the brake zone (lower left).
    static void holdGas(int finger = 1) {
        engine::Input::queueTouch(finger, engine::Screen::width() * 0.75f, engine::Screen::height() * 0.1f);
    }
    static void holdBrake(int finger = 2) {
        engine::Input::queueTouch(finger, engine::Screen::width() * 0.25f, engine::Screen::height() * 0.1f);
    }
    static void lift(int finger) { engine::Input::queueRelease(finger); }
    void frames(long long n) { game->runFrames(n); }
    void seconds(double s) { game->runSeconds(s); }
};
