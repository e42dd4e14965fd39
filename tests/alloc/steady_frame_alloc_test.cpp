// A steady race frame allocates nothing: every global operator new is counted while frames run.

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <new>

#include <gtest/gtest.h>

#include "app/Game.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/platform/Screen.h"
#include "game/race/Autopilot.h"
#include "game/race/GameStateManager.h"
#include "game/race/Globals.h"
#include "game/race/HUDManager.h"
#include "game/vehicle/CrashEffects.h"
#include "support/CountingNew.h"  // counts every allocation of this program
#include "support/QuickRace.h"

using nmtest::g_allocations;
using nmtest::g_counting;

namespace {

TEST(SteadyFrame, ARaceFrameAllocatesNothing) {
    const auto dir = std::filesystem::temp_directory_path() / "nearmiss-alloc-test";
    std::filesystem::remove_all(dir);
    for (int car : {0, 6}) {
        app::Options o = nmtest::quickRaceOptions(dir.string(), "JAPAN", car);
        o.autopilot = true;
        app::Game game(o);
        game.boot();
        // Warm up: pools fill, the prefs schedule settles, every gear and routine has run once.
        game.runSeconds(40);
        g_allocations = 0;
        g_counting = true;
        game.runSeconds(20);
        g_counting = false;
        EXPECT_EQ(g_allocations.load(), 0) << "car " << car;
    }
    std::filesystem::remove_all(dir);
}

// Crashes and revivals in full traffic: a reckless driver holds its lane at full gas, and with the
// race controller switched off every crash is followed by the revival and its blinking.
TEST(SteadyFrame, CrashesAndRevivalsAllocateNothing) {
    const auto dir = std::filesystem::temp_directory_path() / "nearmiss-alloc-crash-test";
    std::filesystem::remove_all(dir);
    app::Options o = nmtest::quickRaceOptions(dir.string(), "FOREST", 6);  // the largest pool
    o.autopilot = true;
    app::Game game(o);
    game.boot();
    game.runFrames(1);
    auto& eng = game.engine();
    eng.find("Autopilot")->getComponent<game::Autopilot>()->avoidTraffic = false;
    for (int i = 0; i < 600 && game::GameStateManager::gameState != game::GameState::RUNNING; ++i)
        game.runFrames(1);
    ASSERT_EQ(game::GameStateManager::gameState, game::GameState::RUNNING);
    for (const char* name : {"HUDManager", "RaceController"})
        if (engine::GameObject* g = eng.find(name))
            for (const auto& c : g->components()) c->setEnabled(false);

    game.runSeconds(40);
    const int crashesBefore = game::GameStateManager::timesCrashed;
    ASSERT_GT(crashesBefore, 0) << "the warm-up has crashed and revived already";
    // The sparks, debris, flash and jolt of every crash come from storage made with the scene.
    auto* effects = eng.find("CrashEffects")->getComponent<game::CrashEffects>();
    const int effectsBefore = effects->crashes();
    g_allocations = 0;
    g_counting = true;
    game.runSeconds(60);  // long enough for several crashes whatever the traffic does
    g_counting = false;
    EXPECT_GT(game::GameStateManager::timesCrashed, crashesBefore) << "it crashed while counting";
    EXPECT_GT(effects->crashes(), effectsBefore) << "with its effects";
    EXPECT_EQ(g_allocations.load(), 0);
    std::filesystem::remove_all(dir);
}

// The HUD in a steady race: near-miss pop-ups, label refreshes and a pause with its resume
// countdown. One round warms the pools; the second is counted.
TEST(SteadyFrame, HudPopUpsAndAPauseAllocateNothing) {
    const auto dir = std::filesystem::temp_directory_path() / "nearmiss-alloc-hud-test";
    std::filesystem::remove_all(dir);
    app::Options o = nmtest::quickRaceOptions(dir.string(), "JAPAN", 4);
    o.autopilot = true;
    o.noTraffic = true;  // pop-ups come from the test; no crash may end the run
    app::Game game(o);
    game.boot();
    game.runFrames(1);
    auto& eng = game.engine();
    for (int i = 0; i < 600 && game::GameStateManager::gameState != game::GameState::RUNNING; ++i)
        game.runFrames(1);
    ASSERT_EQ(game::GameStateManager::gameState, game::GameState::RUNNING);
    engine::GameObject* hud = eng.find("HUDManager");
    ASSERT_NE(hud, nullptr);
    const auto round = [&] {
        for (int i = 0; i < 6; ++i) {
            eng.sendMessage(hud, "playWow", engine::HandlerArg::ofFloat(i % 2 ? -20.0 : 20.0));
            game.runSeconds(0.2);
        }
        for (int press = 0; press < 2; ++press) {  // pause, then resume once it has settled
            engine::Input::queueKey(engine::Key::Escape, true);
            game.runFrames(1);
            engine::Input::queueKey(engine::Key::Escape, false);
            game.runSeconds(1);
            if (press == 0) {
                EXPECT_LT(engine::Time::timeScale(), 1e-6f) << "paused";
            }
        }
        game.runSeconds(3);
        EXPECT_EQ(engine::Time::timeScale(), 1.0f) << "resumed";
    };
    round();
    g_allocations = 0;
    g_counting = true;
    round();
    g_counting = false;
    EXPECT_EQ(g_allocations.load(), 0);
    EXPECT_EQ(game::HUDManager::curScore, 12 * 30.0f) << "every pop-up scored";
    std::filesystem::remove_all(dir);
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
