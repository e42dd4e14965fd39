// Race set-up, run state and the HUD-less race controller.

#include "RaceFixture.h"
#include "engine/core/Scene.h"
#include "engine/platform/Platform.h"
#include "game/race/HUDManagerNoUI.h"
#include "game/save/SaveGameManager.h"

namespace {

using GSM = game::GameStateManager;

// Checks how a race starts, ends and starts again, from the run state's static values up to scenes
// loaded by a running game. Run state lives in statics of the game state manager, so it outlasts
// both a scene and a test; the tests set it by hand, load a scene and read back what the load kept
// or reset. A scene load takes effect in the frames that follow the request, so frames are stepped
// before results are read.
TEST(RunState, DerivedStatsAndSceneNames) {
    GSM::resetRunState();
    EXPECT_FLOAT_EQ(GSM::getMaxSpeed(), 170.5f);
    EXPECT_FLOAT_EQ(GSM::getBaseStrafeSpeed(), 1005.0f);
    EXPECT_FLOAT_EQ(GSM::getBraking(), 107.5f);
    struct Case {
        game::Level level;
        const char* scene;
    };
    // JAPAN, SNOW and RAINY share lvl_son5, so the scene name alone does not tell which of the
    // three was chosen.
    for (const Case c : {Case{game::Level::JAPAN, "lvl_son5"}, Case{game::Level::SUBURB, "lvl_son2"},
                         Case{game::Level::DESERT, "lvl_son4"}, Case{game::Level::FOREST, "lvl_son6"},
                         Case{game::Level::SNOW, "lvl_son5"}, Case{game::Level::RAINY, "lvl_son5"}}) {
        GSM::selectedLevel = c.level;
        EXPECT_EQ(GSM::getSelectedLevelName(), c.scene);
    }
    // The loop leaves the last level selected in a static, which a later test in the same process
    // would otherwise start from.
    GSM::resetRunState();
}

TEST_F(RaceFixture, EachLevelLoadsItsSceneWithTheChosenCar) {
    struct Case {
        const char* level;
        const char* scene;
        int car;
    };
    for (const Case c : {Case{"JAPAN", "lvl_son5", 0}, Case{"SUBURB", "lvl_son2", 3},
                         Case{"DESERT", "lvl_son4", 5}, Case{"FOREST", "lvl_son6", 6}}) {
        startRace(c.car, c.level);
        EXPECT_EQ(game->engine().activeScene().name(), c.scene);
        EXPECT_NE(game->engine().find("car" + std::to_string(c.car)), nullptr) << "cars/car" << c.car;
        EXPECT_TRUE(car()->enabled());
        EXPECT_EQ(GSM::carState, game::CarState::GOING);
        EXPECT_EQ(GSM::gameState, game::GameState::RUNNING) << "no countdown without a HUD";
        // A car's top speed is its table entry times 1.7 plus 9: an entry of 95 would give 95 *
        // 1.7 + 9 = 170.5.
        EXPECT_FLOAT_EQ(car()->getMaxSpeed(),
                        game::Globals::carSpeeds[static_cast<std::size_t>(c.car)] * 1.7f + 9);
    }
}

TEST_F(RaceFixture, ACrashEndsTheRunAndCountsAPlayAfterAPause) {
    startRace(0);
    const int played = game::SaveGameManager::getTimesPlayed();
    GSM::carState = game::CarState::CRASHED;
    // One frame is enough for the controller to see the crash and finish the run; the play is
    // counted later.
    frames(1);
    EXPECT_EQ(GSM::gameState, game::GameState::FINISHED);
    seconds(0.8);
    EXPECT_EQ(game::SaveGameManager::getTimesPlayed(), played);
    // Brackets the pause: no play is counted 0.8 s after that first frame, and one is by 1.0 s.
    seconds(0.2);
    EXPECT_EQ(game::SaveGameManager::getTimesPlayed(), played + 1);
    seconds(2);
    EXPECT_EQ(game::SaveGameManager::getTimesPlayed(), played + 1) << "counted once";
}

TEST_F(RaceFixture, SavedModesApplyAndSwitchingReleasesPedals) {
    startRace(0);
    EXPECT_EQ(GSM::accelerationMode, game::AccelerationMode::MANUAL);
    EXPECT_EQ(GSM::controllerMode, game::ControllerMode::ANALOG);
    game::SaveGameManager::saveAccelerationMode("AUTO");
    game::SaveGameManager::saveSteeringMode("TOUCH");
    // The saved names are checked after a fresh load of the scene, which is where the new modes
    // have to show.
    game->engine().loadScene("lvl_son5");
    frames(2);
    EXPECT_EQ(GSM::accelerationMode, game::AccelerationMode::AUTO);
    EXPECT_EQ(GSM::controllerMode, game::ControllerMode::DIGITAL);
    seconds(2);
    EXPECT_GT(car()->getSpeed(), 50) << "AUTO holds the gas";
    using NoUI = game::HUDManagerNoUI;
    // MANUAL and TILT are matched by name, and an unknown word falls to the other mode: "anything"
    // gives AUTO and "WHEEL" gives DIGITAL.
    EXPECT_EQ(NoUI::accelerationModeFromSave(""), game::AccelerationMode::MANUAL);
    EXPECT_EQ(NoUI::accelerationModeFromSave("MANUAL"), game::AccelerationMode::MANUAL);
    EXPECT_EQ(NoUI::accelerationModeFromSave("anything"), game::AccelerationMode::AUTO);
    EXPECT_EQ(NoUI::steeringModeFromSave("TILT"), game::ControllerMode::ANALOG);
    EXPECT_EQ(NoUI::steeringModeFromSave("WHEEL"), game::ControllerMode::DIGITAL);
}

TEST_F(RaceFixture, BackKeyQuitsAHudlessRace) {
    startRace(0);
    engine::Input::queueKey(engine::Key::Escape, true);
    frames(1);
    EXPECT_TRUE(game->quitRequested());
}

TEST_F(RaceFixture, ASecondRaceKeepsTheCountersButResetsTheCar) {
    startRace(0);
    // Nonzero counts, so that a reset by the second load would show.
    GSM::timesBrakePressed = 4;
    GSM::timesCrashed = 2;
    GSM::carHitState = game::CarHitState::TINY_HIT_SIDE;
    GSM::carState = game::CarState::CRASHED;
    game->engine().loadScene("lvl_son5");
    frames(2);
    EXPECT_EQ(GSM::carState, game::CarState::GOING);
    EXPECT_EQ(GSM::carHitState, game::CarHitState::NONE);
    EXPECT_EQ(GSM::timesBrakePressed, 4);
    EXPECT_EQ(GSM::timesCrashed, 2);
}

}  // namespace

#include "game/menu/MenuLoader.h"

namespace {

TEST_F(RaceFixture, TheLoaderSceneOpensWhatMenuToLoadNames) {
    startRace(0, "FOREST");
    struct Case {
        const char* menuToLoad;
        const char* scene;
    };
    // "restart" and "game" both lead to the scene of the selected level, here FOREST; a scene name
    // is opened as it stands, whatever level is selected.
    for (const Case c :
         {Case{"restart", "lvl_son6"}, Case{"game", "lvl_son6"}, Case{"lvl_son4", "lvl_son4"}}) {
        GSM::menuToLoad = c.menuToLoad;
        game->engine().loadScene("menu_loader");
        // The loader is the active scene for one frame and the scene it opens replaces it in the
        // next, so the two are checked a frame apart.
        frames(1);
        EXPECT_EQ(game->engine().activeScene().name(), "menu_loader");
        frames(1);
        EXPECT_EQ(game->engine().activeScene().name(), c.scene) << c.menuToLoad;
        frames(1);
        EXPECT_LT(car()->getPosZ(), 5.0f) << "a fresh car at the start line";
    }
    GSM::menuToLoad = "nowhere";
    game->engine().loadScene("menu_loader");
    // This frame only brings up the loader; the unknown name is looked up in the next one, which
    // throws.
    frames(1);
    EXPECT_THROW(frames(1), engine::FatalError);
}

}  // namespace
