// The race as the player lives it, through the HUD: countdown, pause and resume, options, the end
// of a run with and without the continue offer, coins, near-miss scoring, the brake reminder, the
// steering layouts and the touch buttons.

#include <algorithm>
#include <functional>
#include <string>

#include <nlohmann/json.hpp>
#include "RaceFixture.h"
#include "engine/audio/Wav.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/platform/Platform.h"
#include "engine/prefs/PrefStore.h"
#include "engine/ui/UIRoot.h"
#include "engine/ui/Widgets.h"
#include "game/ads/LocalAdService.h"
#include "game/ads/MyVideoAdManager.h"
#include "game/menu/MenuFocus.h"
#include "game/race/HUDManager.h"
#include "game/save/SaveGameManager.h"
#include "game/save/SecureSaveGameManager.h"
#include "game/save/StorageUnit.h"
#include "game/save/qnStorage.h"
#include "game/sound/SoundManager.h"
#include "support/AudioMeasure.h"

namespace {

using GSM = game::GameStateManager;
using game::HUDManager;
using game::SaveGameManager;

class HudRace : public RaceFixture {
  protected:
    void TearDown() override {
        RaceFixture::TearDown();
        engine::Time::setTimeScale(1.0f);
    }
    // A race with the HUD; preset runs after the run state is reset, before the level is built.
    // video is the local rewarded video's setting: none (the default here) never offers one.
    void startHud(int car, const std::function<void()>& preset = {}, bool traffic = false,
                  const std::string& video = "none", const std::function<void()>& beforeFirstFrame = {}) {
        game.reset();
        GSM::resetRunState();
        game::Globals::trafficWarmedUp = false;
        if (preset) preset();
        app::Options o;
        o.headless = true;
        o.dataDir = dir.path.string();
        o.level = "JAPAN";
        o.car = car;
        o.noTraffic = !traffic;
        o.settings.emplace_back("ads.video", video);
        if (!audioOut.empty()) o.audioOut = audioOut;
        game = std::make_unique<app::Game>(o);
        game->boot();
        if (beforeFirstFrame) beforeFirstFrame();
        frames(1);
    }
    HUDManager* hud() { return game->engine().find("HUDManager")->getComponent<HUDManager>(); }
    nlohmann::json dump() { return nlohmann::json::parse(game->dumpJson()); }
    std::string audioOut;  // a WAV of what the player hears, when set before startHud
    engine::GameObject* obj(const std::string& name) {
        return game->engine().activeScene().findIncludingInactive(name);
    }
    bool shown(const std::string& name) { return obj(name)->activeInHierarchy(); }
    std::string text(const std::string& name) { return obj(name)->getComponent<engine::UILabel>()->text; }
    void click(const std::string& name) {
        std::string error;
        ASSERT_TRUE(engine::UIRoot::click(obj(name), error)) << name << ": " << error;
        frames(1);
    }
    void back() {
        engine::Input::queueKey(engine::Key::Escape, true);
        frames(1);
        engine::Input::queueKey(engine::Key::Escape, false);
        frames(1);
    }
    void untilRunning() {
        for (int i = 0; i < 600 && GSM::gameState != game::GameState::RUNNING; ++i) frames(1);
        ASSERT_EQ(GSM::gameState, game::GameState::RUNNING);
    }
    // What the collision detector does to the run state at a crash.
    static void crash() {
        GSM::carState = game::CarState::CRASHED;
        ++GSM::timesCrashed;
    }
    static bool frozen() { return engine::Time::timeScale() < 1e-6f; }
    static game::LocalAdService& ads() { return game::LocalAdService::instance(); }
    // The player watches the video on screen to the end; the ad layer reports it the next frame.
    void watchToTheEnd() {
        ASSERT_TRUE(ads().finishVideo()) << "a video is on screen";
        frames(1);
    }
};

TEST_F(HudRace, TheCountdownGoesToRunningAtTheGoLabelAndBackIsIgnoredUntilThen) {
    startHud(0);
    EXPECT_EQ(GSM::gameState, game::GameState::STARTING);
    EXPECT_FALSE(shown("Panel_HUD_Left"));
    back();
    EXPECT_EQ(hud()->curMenu, -1) << "Back during the countdown does nothing";
    EXPECT_FALSE(hud()->paused);

    std::string seen;
    for (int i = 0; i < 600 && GSM::gameState != game::GameState::RUNNING; ++i) {
        frames(1);
        const auto* l = obj("Countdown")->getComponent<engine::UILabel>();
        if (shown("Countdown") && (seen.empty() || seen.back() != l->text.back())) seen += l->text;
    }
    EXPECT_EQ(seen, "321GO!");
    EXPECT_EQ(text("Countdown"), "GO!");
    EXPECT_TRUE(shown("Panel_HUD_Left"));
    EXPECT_TRUE(shown("Panel_HUD_Right"));
    seconds(0.75);
    EXPECT_FALSE(shown("Countdown"));
    EXPECT_FALSE(shown("Sprite_Black_Fader")) << "faded out and switched off";
}

TEST_F(HudRace, AHudWithoutItsOptionalWidgetsStartsNormally) {
    startHud(0, {}, false, "none", [this] {
        for (const char* name : {"Texture_Dirty_Lens", "Sprite_check_for_500", "Sprite_White_Thunder"})
            obj(name)->setName(std::string("removed_") + name);
    });
    EXPECT_EQ(hud()->textureDirtyLens, nullptr);
    EXPECT_EQ(hud()->spriteWhiteThunder, nullptr);
    untilRunning();
    EXPECT_TRUE(shown("PanelHUD"));
    EXPECT_TRUE(shown("removed_Sprite_White_Thunder")) << "not ours to switch off any more";
}

TEST_F(HudRace, BackPausesAfterTheSettleAndResumesThroughTheCountdown) {
    startHud(0);
    untilRunning();
    back();
    EXPECT_EQ(hud()->curMenu, 0);
    EXPECT_TRUE(shown("Panel_Buttons"));
    EXPECT_FALSE(shown("PanelHUD"));
    back();  // before the slide has arrived: ignored
    EXPECT_EQ(hud()->curMenu, 0);
    EXPECT_FALSE(frozen());
    seconds(0.4);
    EXPECT_TRUE(hud()->paused);
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1e-8f);
    EXPECT_FLOAT_EQ(obj("Panel_Buttons")->transform()->localPosition.x, 0.0f) << "slid in by menuDiff";

    const double gameTime = engine::Time::time();
    back();
    EXPECT_EQ(hud()->curMenu, -1);
    EXPECT_EQ(text("Countdown"), "3");
    back();  // during the resume countdown: ignored
    EXPECT_EQ(hud()->curMenu, -1);
    seconds(1.1);
    EXPECT_EQ(text("Countdown"), "1");
    EXPECT_TRUE(frozen()) << "the resume countdown runs in real time";
    EXPECT_NEAR(engine::Time::time(), gameTime, 1e-4);
    EXPECT_FALSE(shown("Panel_Buttons"));
    seconds(0.5);
    EXPECT_EQ(text("Countdown"), "GO!");
    EXPECT_FALSE(hud()->paused);
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.0f);
    EXPECT_TRUE(shown("PanelHUD"));
    EXPECT_FALSE(hud()->exitButtonReady);
    seconds(0.75);
    EXPECT_TRUE(hud()->exitButtonReady);
    EXPECT_FALSE(shown("Countdown"));
    EXPECT_EQ(GSM::gameState, game::GameState::RUNNING) << "pausing never changes the phase";
}

// The race's screens work from the keyboard (and a gamepad's d-pad, which arrives as the arrows):
// while one is open the arrows move a focus within it and Return presses; while driving they steer.
TEST_F(HudRace, TheArrowsMoveAFocusOnTheOpenRaceScreenAndSteerOtherwise) {
    startHud(0);
    untilRunning();
    auto* focus = game->engine().find("MenuFocus")->getComponent<game::MenuFocus>();
    const engine::Platform& platform = game->engine().platform();
    auto press = [&](engine::Key k) {
        engine::Input::queueKey(k, true);
        frames(1);
        engine::Input::queueKey(k, false);
        frames(1);
    };
    auto focusedName = [&] { return focus->focused() ? focus->focused()->name() : std::string("(none)"); };

    press(engine::Key::Down);
    EXPECT_EQ(focus->focused(), nullptr) << "driving: the arrows are the steering";
    EXPECT_TRUE(platform.drivingControls());

    back();
    seconds(0.4);
    ASSERT_EQ(hud()->curMenu, 0);
    EXPECT_FALSE(platform.drivingControls()) << "paused: the keys belong to the pause screen";
    press(engine::Key::Down);
    EXPECT_EQ(focusedName(), "Button_Resume") << "the first button of the open screen, not the HUD's";
    press(engine::Key::Down);
    EXPECT_EQ(focusedName(), "Button_Options");
    press(engine::Key::Return);
    EXPECT_EQ(hud()->curMenu, 1) << "Return pressed the focused button";
    seconds(0.4);
    press(engine::Key::Down);
    ASSERT_NE(focus->focused(), nullptr);
    EXPECT_TRUE(focus->focused()->transform()->parent() == obj("Panel_Options")->transform())
        << focusedName() << " is on the options screen";

    click("Button_OptionsOK");
    seconds(0.4);
    back();  // resume
    EXPECT_EQ(hud()->curMenu, -1);
    EXPECT_EQ(focus->focused(), nullptr);
    EXPECT_FALSE(focus->enabled());
    EXPECT_TRUE(platform.drivingControls()) << "driving again";
}

TEST_F(HudRace, OptionsClosedWithOkSaveTheModesAndVolumesWhileResumingFromThePauseButtonsSavesNothing) {
    startHud(0);
    untilRunning();
    SaveGameManager::saveSteeringMode("TILT");
    SaveGameManager::saveAccelerationMode("MANUAL");
    // Changed outside the options screen.
    hud()->SwitchSteeringPanelTo(game::ControllerMode::DIGITAL, game::AccelerationMode::AUTO);
    click("Pause_Button");
    seconds(0.4);
    click("Button_Resume");
    seconds(2.5);
    EXPECT_EQ(SaveGameManager::getSteeringMode(), "TILT");
    EXPECT_EQ(SaveGameManager::getAccelerationMode(), "MANUAL");
    hud()->SwitchSteeringPanelTo(game::ControllerMode::DIGITAL, game::AccelerationMode::MANUAL);

    click("Pause_Button");
    seconds(0.4);
    click("Button_Options");
    EXPECT_EQ(hud()->curMenu, 1);
    seconds(0.35);
    EXPECT_FLOAT_EQ(obj("Panel_Options")->transform()->localPosition.x, 0.0f);
    click("Button_Steering");  // DIGITAL -> WHEEL
    click("Button_Acceleration");
    game::SoundManager::soundVolume = 0.4f;
    game::SoundManager::musicVolume = 0.3f;
    click("Button_OptionsOK");
    EXPECT_EQ(hud()->curMenu, -1);
    EXPECT_EQ(SaveGameManager::getSteeringMode(), "WHEEL");
    EXPECT_EQ(SaveGameManager::getAccelerationMode(), "AUTO");
    EXPECT_FLOAT_EQ(SaveGameManager::getSoundVolume(), 0.4f);
    EXPECT_FLOAT_EQ(SaveGameManager::getMusicVolume(), 0.3f);
    seconds(2.5);
    EXPECT_FALSE(frozen());
    EXPECT_TRUE(shown("Panel_WheelSteer")) << "the resumed HUD shows the chosen layout";
}

TEST_F(HudRace, ACrashWithoutVideoEndsInGameOverThatPaysRoundHalfEvenCoins) {
    struct Case {
        float score;
        int coins;
        float bestBefore;
        float bestAfter;
    };
    for (const Case c :
         {Case{2.5f, 2, 1, 2}, Case{3.5f, 4, 10, 10}, Case{0, 0, 0, 0}, Case{90, 90, 90, 90}}) {
        startHud(4);
        SaveGameManager::saveBestSprintScoreNormal(c.bestBefore);
        untilRunning();
        const int coins = game::Globals::totalCoins, money = SaveGameManager::getTotalMoney(),
                  played = SaveGameManager::getTimesPlayed();
        HUDManager::curScore = c.score;
        crash();
        frames(2);
        EXPECT_EQ(GSM::gameState, game::GameState::FINISHED);
        EXPECT_FALSE(shown("Pause_Button"));
        EXPECT_FALSE(shown("Panel_Daily_Continue")) << "no video, no offer";
        seconds(0.8);
        EXPECT_FALSE(shown("Panel_GameOver"));
        EXPECT_EQ(game::Globals::totalCoins, coins);
        seconds(0.15);
        ASSERT_TRUE(shown("Panel_GameOver")) << c.score;
        EXPECT_EQ(game::Globals::totalCoins, coins + c.coins) << c.score;
        EXPECT_EQ(game::SecureSaveGameManager::getTotalCoins(), coins + c.coins);
        EXPECT_EQ(SaveGameManager::getTotalMoney(), money + c.coins);
        EXPECT_EQ(SaveGameManager::getTimesPlayed(), played + 1) << "a score of 0 still counts a play";
        EXPECT_EQ(text("Label_FINAL_SCORE"), std::to_string(c.coins));
        EXPECT_EQ(text("Label_value_coins_earned"), std::to_string(c.coins));
        EXPECT_FALSE(shown("WatchAndShare_Button"));
        seconds(0.5);
        EXPECT_FLOAT_EQ(SaveGameManager::getBestSprintScoreNormal(), c.bestAfter) << c.score;
        EXPECT_TRUE(frozen()) << "the world freezes behind the game-over screen";
    }
}

TEST_F(HudRace, BackRightAfterACrashLeavesBeforeAnyCoinsArePaid) {
    startHud(0);
    untilRunning();
    const int coins = game::Globals::totalCoins, played = SaveGameManager::getTimesPlayed();
    HUDManager::curScore = 50;
    crash();
    seconds(0.3);
    back();  // FINISHED: the main menu
    frames(3);
    EXPECT_EQ(game->engine().activeScene().name(), "menu");
    EXPECT_EQ(GSM::menuToLoad, "menu");
    seconds(1);
    EXPECT_EQ(game::Globals::totalCoins, coins);
    EXPECT_EQ(SaveGameManager::getTimesPlayed(), played);
}

TEST_F(HudRace, TheContinueIsOfferedOnceAndAWatchedVideoResumesTheRunWithItsScore) {
    startHud(0, {}, false, "ok");
    untilRunning();
    ASSERT_TRUE(game::MyVideoAdManager::IsVideoAvailable());
    HUDManager::curScore = 40;
    crash();
    frames(2);
    EXPECT_EQ(GSM::gameState, game::GameState::FINISHED);
    EXPECT_TRUE(shown("Panel_Daily_Continue"));
    EXPECT_FALSE(shown("PanelHUD"));
    EXPECT_TRUE(HUDManager::closeDialogCallback.empty()) << "Back is armed only once the panel has arrived";
    seconds(0.9);
    EXPECT_FLOAT_EQ(obj("Panel_Daily_Continue")->transform()->localPosition.y, 15.0f);
    EXPECT_TRUE(frozen());
    EXPECT_EQ(HUDManager::closeDialogCallback, "dailyContinueRejected");

    click("Button_Continue_Watch");
    EXPECT_TRUE(ads().videoOnScreen());
    ASSERT_TRUE(ads().closeVideo()) << "closed early";
    seconds(1);
    EXPECT_TRUE(shown("Panel_Daily_Continue")) << "a video closed early pays nothing";
    EXPECT_EQ(GSM::gameState, game::GameState::FINISHED);
    seconds(3);
    ASSERT_TRUE(game::MyVideoAdManager::IsVideoAvailable()) << "another video loads after the close";
    click("Button_Continue_Watch");
    watchToTheEnd();
    EXPECT_EQ(GSM::gameState, game::GameState::CONTINUE);
    EXPECT_FALSE(shown("Panel_Daily_Continue"));
    EXPECT_TRUE(HUDManager::closeDialogCallback.empty());
    seconds(1.6);
    EXPECT_FALSE(frozen());
    EXPECT_FALSE(hud()->paused);
    EXPECT_TRUE(shown("PanelHUD"));
    EXPECT_EQ(HUDManager::curScore, 40);

    // The car comes back (the collision side's revival); the next crash brings no offer.
    GSM::gameState = game::GameState::RUNNING;
    GSM::carState = game::CarState::GOING;
    seconds(1);
    crash();
    frames(2);
    EXPECT_FALSE(shown("Panel_Daily_Continue"));
    seconds(1);
    EXPECT_TRUE(shown("Panel_GameOver"));
    EXPECT_EQ(hud()->finalizedScore, 40);
}

TEST_F(HudRace, DecliningTheContinueWithBackEndsTheRun) {
    startHud(0, {}, false, "ok");
    untilRunning();
    const int coins = game::Globals::totalCoins;
    HUDManager::curScore = 30;
    crash();
    seconds(1);
    back();
    EXPECT_TRUE(shown("Panel_GameOver"));
    EXPECT_FALSE(shown("Panel_Daily_Continue"));
    EXPECT_EQ(game::Globals::totalCoins, coins + 30);
    EXPECT_FALSE(ads().videoOnScreen());
    EXPECT_TRUE(HUDManager::closeDialogCallback.empty());
}

TEST_F(HudRace, AVideoOnTheGameOverScreenPaysFiveHundredThroughTheRewardDialog) {
    startHud(0, {}, false, "ok");
    untilRunning();
    crash();
    seconds(1);
    click("Button_Continue_No");
    seconds(1);
    ASSERT_TRUE(shown("Panel_GameOver"));
    const int money = SaveGameManager::getTotalMoney(), coins = game::Globals::totalCoins;
    seconds(2);  // the next video loads in real time behind the frozen screen
    ASSERT_TRUE(game::MyVideoAdManager::IsVideoAvailable());

    click("Vungle_Button_AfterGame");
    EXPECT_FALSE(obj("Vungle_Button_AfterGame")->getComponent<engine::UIImageButton>()->isEnabled);
    EXPECT_EQ(text("Label_Vungle_Button"), "Loading...");
    watchToTheEnd();
    EXPECT_TRUE(shown("Panel_Vungle_Reward"));
    EXPECT_EQ(text("Label_Vungle_Success"), "You earned 500 coins!");
    EXPECT_EQ(SaveGameManager::getTotalMoney(), money + 500) << "the total-money counter";
    EXPECT_EQ(game::Globals::totalCoins, coins) << "not the cash that the garage spends";
    EXPECT_EQ(text("Label_Top_Right_Money"), std::to_string(money + 500));
    auto* fader = obj("Sprite_Black_Fader")->getComponent<engine::UISprite>();
    EXPECT_EQ(fader->depth, 255);
    EXPECT_TRUE(obj("Sprite_Black_Fader")->getComponent<engine::UICollider>()->enabled())
        << "touches blocked";
    EXPECT_EQ(HUDManager::closeDialogCallback, "vungleRewardBackPressed");
    seconds(0.4);
    EXPECT_FLOAT_EQ(obj("Panel_Vungle")->transform()->localPosition.x, -800.0f)
        << "the video panel slid away";

    back();
    EXPECT_FALSE(shown("Panel_Vungle_Reward"));
    EXPECT_EQ(fader->depth, 50);
    EXPECT_TRUE(HUDManager::closeDialogCallback.empty());
    EXPECT_TRUE(shown("Panel_GameOver")) << "Back closed the dialog only";

    // The second button with no video loaded yet: disabled, and nothing else happens.
    click("500_Button_AfterGame");
    EXPECT_FALSE(obj("500_Button_AfterGame")->getComponent<engine::UIImageButton>()->isEnabled);
    EXPECT_FALSE(ads().videoOnScreen());
}

// The reward reaches the disk with the video, for a player whose total money lives under the key
// of older versions too (that key is otherwise written on the store's schedule).
TEST_F(HudRace, AVideoRewardOnTheGameOverScreenIsOnDiskAtOnceOnBothMoneyKeys) {
    for (const bool olderPlayer : {false, true}) {
        SCOPED_TRACE(olderPlayer ? "older player" : "new player");
        startHud(0, {}, false, "ok", [&] {
            if (olderPlayer)
                game::qnStorage::persistent().Set(SaveGameManager::WHATS_NEW_SHOWN_ONCE, true, true);
        });
        ASSERT_EQ(SaveGameManager::playedBefore16(), olderPlayer);
        untilRunning();
        crash();
        seconds(1);
        click("Button_Continue_No");
        seconds(3);
        const int money = SaveGameManager::getTotalMoney();
        ASSERT_TRUE(game::MyVideoAdManager::IsVideoAvailable());
        click("Vungle_Button_AfterGame");
        watchToTheEnd();
        EXPECT_EQ(SaveGameManager::getTotalMoney(), money + 500);
        EXPECT_FALSE(engine::PrefStore::instance().hasPendingChanges()) << "the reward was written at once";
    }
}

TEST_F(HudRace, AContinueAcceptedBeforeTheOfferHasArrivedStillResumesTheGame) {
    startHud(0, {}, false, "ok");
    untilRunning();
    crash();
    seconds(0.3);  // the panel waits 0.5 s before it moves in
    click("Button_Continue_Watch");
    watchToTheEnd();
    seconds(3);
    EXPECT_FALSE(frozen()) << "the late arrival of the panel must not freeze the resumed game";
    EXPECT_FALSE(hud()->paused);
    EXPECT_TRUE(HUDManager::closeDialogCallback.empty()) << "nor arm Back to decline a settled offer";
    EXPECT_EQ(GSM::gameState, game::GameState::CONTINUE);
}

TEST_F(HudRace, ARealCrashWithAVideoBringsTheCarBackWithTheScoreKept) {
    startHud(0, {}, true, "ok");
    holdGas();
    for (int i = 0; i < 60 * 120 && GSM::gameState != game::GameState::FINISHED; ++i) frames(1);
    ASSERT_EQ(GSM::gameState, game::GameState::FINISHED) << "full gas in one lane meets traffic";
    const float score = HUDManager::curScore;
    EXPECT_TRUE(shown("Sprite_Impact_Flash")) << "the impact flashes over the screen";
    EXPECT_GT(dump()["effects"]["jolt"], 0.3);
    seconds(1);
    EXPECT_FALSE(shown("Sprite_Impact_Flash"));
    ASSERT_TRUE(shown("Panel_Daily_Continue"));
    click("Button_Continue_Watch");
    watchToTheEnd();
    seconds(2);
    EXPECT_EQ(GSM::gameState, game::GameState::RUNNING);
    EXPECT_NE(GSM::carState, game::CarState::CRASHED);
    EXPECT_EQ(HUDManager::curScore, score);
}

TEST_F(HudRace, NearMissesScoreTheCarValueWithPopUpsOnTheSideOfTheVehicle) {
    startHud(4);
    untilRunning();
    engine::GameObject* h = obj("HUDManager");
    auto& eng = game->engine();
    const float carX = car()->getPosX();
    seconds(0.2);
    for (float x : {carX - 10, carX, carX + 10})
        eng.sendMessage(h, "playWow", engine::HandlerArg::ofFloat(x));
    EXPECT_EQ(HUDManager::curScore, 90);
    EXPECT_EQ(text("WowText_1"), "+30");
    EXPECT_FLOAT_EQ(obj("WowText_1")->transform()->localPosition.x, -120.0f) << "vehicle on the left";
    EXPECT_FLOAT_EQ(obj("WowText_2")->transform()->localPosition.x, 120.0f)
        << "level with the car counts as right";
    EXPECT_FLOAT_EQ(obj("WowText_3")->transform()->localPosition.x, 120.0f);
    EXPECT_NE(text("Value_Score"), "90") << "the label refreshes on its own beat";
    seconds(0.17);
    EXPECT_EQ(text("Value_Score"), "90");

    // The fifth pass reuses the first label and restarts it from the bottom.
    seconds(0.5);
    EXPECT_GT(obj("WowText_1")->transform()->localPosition.y, -30.0f);
    EXPECT_LT(obj("WowText_1")->getComponent<engine::UILabel>()->alpha(), 1.0f);
    eng.sendMessage(h, "playWow", engine::HandlerArg::ofFloat(carX + 5));
    eng.sendMessage(h, "playWow", engine::HandlerArg::ofFloat(carX + 5));
    // (A rise takes its first step as it starts.)
    EXPECT_NEAR(obj("WowText_1")->transform()->localPosition.y, -30.0f, 1.5f);
    EXPECT_FLOAT_EQ(obj("WowText_1")->transform()->localPosition.x, 120.0f);
    EXPECT_GT(obj("WowText_1")->getComponent<engine::UILabel>()->alpha(), 0.95f);
    seconds(3);
    for (const char* name : {"WowText_1", "WowText_2", "WowText_3", "WowText_4"})
        EXPECT_FLOAT_EQ(obj(name)->transform()->localPosition.x, HUDManager::WOW_PARK_X) << name;
    EXPECT_EQ(HUDManager::curScore, 150);
}

TEST_F(HudRace, TheBrakeReminderFollowsItsArithmetic) {
    struct Case {
        int crashes, frequency, brakes;
        const char* acceleration;
        const char* panel;  // nullptr: no reminder
        int frequencyAfter;
    };
    for (const Case c : {Case{1, 2, 0, "", "panel_dont_forget_brakes_left", 3}, Case{2, 3, 0, "", nullptr, 3},
                         Case{3, 3, 0, "", nullptr, 3}, Case{4, 3, 0, "", "panel_dont_forget_brakes_left", 4},
                         Case{1, 4, 0, "AUTO", "panel_dont_forget_brakes_middle", 5},
                         Case{5, 4, 0, "", nullptr, 4}, Case{1, 2, 1, "", nullptr, 2}}) {
        // Saved values go into the store the race opens, before its first frame.
        startHud(
            0,
            [&] {
                GSM::timesCrashed = c.crashes;
                GSM::BRAKE_REMINDER_FREQUENCY = c.frequency;
                GSM::timesBrakePressed = c.brakes;
            },
            false, "none", [&] { SaveGameManager::saveAccelerationMode(c.acceleration); });
        EXPECT_EQ(GSM::BRAKE_REMINDER_FREQUENCY, c.frequencyAfter) << c.crashes << " crashes";
        seconds(0.7);
        for (const char* p : {"panel_dont_forget_brakes_left", "panel_dont_forget_brakes_middle"})
            EXPECT_EQ(shown(p), c.panel && std::string(c.panel) == p) << c.crashes << " crashes, " << p;
        seconds(0.45);  // shown from 0.5 s for 0.6 s, then the first gap of 0.1 s
        if (c.panel) {
            EXPECT_FALSE(shown(c.panel));
        }
        seconds(4.5);
        if (c.panel) {
            EXPECT_FALSE(shown(c.panel)) << "the blink ends hidden";
        }
    }
}

TEST_F(HudRace, SteeringLayoutsShowTheirPanelsAndReleaseThePedals) {
    startHud(0);
    untilRunning();
    struct Case {
        game::ControllerMode mode;
        game::AccelerationMode acc;
        std::vector<std::string> visible;
    };
    using CM = game::ControllerMode;
    using AM = game::AccelerationMode;
    const std::vector<std::string> all{"Panel_AnalogSteer",
                                       "Panel_DigitalSteer",
                                       "Panel_DigitalGasBrake",
                                       "Panel_DigitalSteerAutoAcc",
                                       "Panel_WheelSteer",
                                       "Button_BrakeForAutoAccAnalog",
                                       "Button_BrakeForAutoAccDigital"};
    for (const Case& c :
         {Case{CM::ANALOG, AM::MANUAL, {"Panel_AnalogSteer"}},
          Case{CM::ANALOG, AM::AUTO, {"Button_BrakeForAutoAccAnalog"}},
          Case{CM::DIGITAL, AM::MANUAL, {"Panel_DigitalSteer", "Panel_DigitalGasBrake"}},
          Case{CM::DIGITAL, AM::AUTO, {"Panel_DigitalSteerAutoAcc", "Button_BrakeForAutoAccDigital"}},
          Case{CM::WHEEL, AM::MANUAL, {"Panel_WheelSteer", "Panel_DigitalGasBrake"}},
          Case{CM::WHEEL, AM::AUTO, {"Panel_WheelSteer", "Button_BrakeForAutoAccDigital"}}}) {
        hud()->SwitchSteeringPanelTo(c.mode, c.acc);
        EXPECT_EQ(GSM::controllerMode, c.mode);
        EXPECT_EQ(GSM::accelerationMode, c.acc);
        for (const std::string& name : all) {
            const bool want = std::find(c.visible.begin(), c.visible.end(), name) != c.visible.end();
            EXPECT_EQ(shown(name), want)
                << name << " for " << game::toString(c.mode) << "/" << game::toString(c.acc);
        }
    }
    // To MANUAL releases gas and brake; to AUTO only the brake.
    car()->setGasPressed(true);
    car()->setBrakePressed(true);
    hud()->SwitchSteeringPanelTo(CM::ANALOG, AM::MANUAL);
    EXPECT_FALSE(car()->gasPressed);
    EXPECT_FALSE(car()->brakePressed);
    car()->setGasPressed(true);
    car()->setBrakePressed(true);
    hud()->accelerationTypePressed();
    EXPECT_EQ(GSM::accelerationMode, AM::AUTO);
    EXPECT_TRUE(car()->gasPressed);
    EXPECT_FALSE(car()->brakePressed);
    // Three presses of the steering button come back to where they started.
    for (CM want : {CM::DIGITAL, CM::WHEEL, CM::ANALOG}) {
        hud()->steeringTypePressed();
        EXPECT_EQ(GSM::controllerMode, want);
    }
    EXPECT_TRUE(shown("Button_BrakeForAutoAccAnalog"));
}

TEST_F(HudRace, TouchButtonsDriveTheCarAndAFingerSlidesFromLeftToRight) {
    startHud(0);
    untilRunning();
    hud()->SwitchSteeringPanelTo(game::ControllerMode::DIGITAL, game::AccelerationMode::MANUAL);
    frames(1);
    auto at = [&](const char* name) {
        const glm::vec3 p = obj(name)->transform()->position();
        return engine::UIRoot::uiToPixels({p.x, p.y});
    };
    const glm::vec2 left = at("Button_LEFT"), right = at("Button_RIGHT"), gas = at("Button_GAS");
    engine::Input::queueTouch(1, left.x, left.y);
    frames(1);
    EXPECT_TRUE(car()->leftPressed);
    engine::Input::queueTouch(1, right.x, right.y);
    frames(1);
    EXPECT_TRUE(car()->rightPressed);
    EXPECT_FALSE(car()->leftPressed);
    seconds(0.3);
    EXPECT_GT(car()->getHorizontal(), 0.9f) << "steering right without lifting the finger";
    lift(1);
    frames(1);
    EXPECT_FALSE(car()->rightPressed);
    EXPECT_FALSE(car()->leftPressed);

    engine::Input::queueTouch(2, gas.x, gas.y);
    frames(1);
    EXPECT_TRUE(car()->gasPressed);
    const float v = car()->getSpeed();
    seconds(1);
    EXPECT_GT(car()->getSpeed(), v);
    lift(2);
    frames(1);
    EXPECT_FALSE(car()->gasPressed);

    std::string error;
    ASSERT_TRUE(engine::UIRoot::press(obj("Button_BRAKE"), true, error)) << error;
    EXPECT_TRUE(car()->brakePressed);
    EXPECT_EQ(GSM::timesBrakePressed, 1);
    ASSERT_TRUE(engine::UIRoot::press(obj("Button_BRAKE"), false, error));
    EXPECT_FALSE(car()->brakePressed);
}

TEST_F(HudRace, TheWheelLayoutPlacesTheWheelSpriteAndSteersFromTheLowerLeft) {
    startHud(0);
    untilRunning();
    // 1280 x 720 headless: 768 / 720 UI units per pixel; the wheel's reference is 50 px from the left.
    const float k = 768.0f / 720.0f;
    EXPECT_NEAR(obj("Sprite_Wheel")->transform()->localPosition.x, 50 * k - 1280 * k * 0.5f, 1e-3f);
    hud()->SwitchSteeringPanelTo(game::ControllerMode::WHEEL, game::AccelerationMode::MANUAL);
    EXPECT_TRUE(shown("Sprite_Wheel"));
    const float R = 1.3f * 110;  // the size factor of a 720 px screen without density
    engine::Input::queueTouch(3, 50 + 2 * R, 100);
    frames(3);
    EXPECT_FLOAT_EQ(car()->getHorizontal(), 1.0f) << "a finger R right of the centre is full lock";
    lift(3);
    seconds(0.35);
    EXPECT_LT(car()->getHorizontal(), 0.1f) << "released, the wheel returns to the centre";
}

TEST_F(HudRace, RestartAndMainMenuReloadTheLevelAndTheSystemPauseOpensThePauseMenu) {
    startHud(0);
    untilRunning();
    game->engine().applicationPause(true);
    EXPECT_TRUE(hud()->paused);
    EXPECT_EQ(hud()->curMenu, 0);
    EXPECT_TRUE(frozen());
    EXPECT_FALSE(game->engine().platform().keepScreenOn());
    EXPECT_FLOAT_EQ(obj("Panel_Buttons")->transform()->localPosition.x, 0.0f) << "placed at once";
    game->engine().applicationPause(false);
    EXPECT_TRUE(game->engine().platform().keepScreenOn());
    EXPECT_TRUE(hud()->paused) << "resuming the application leaves the pause menu open";

    HUDManager::curScore = 20;
    click("Button_Restart");
    frames(2);
    EXPECT_FALSE(frozen());
    EXPECT_EQ(game->engine().activeScene().name(), "lvl_son5");
    EXPECT_EQ(GSM::gameState, game::GameState::STARTING);
    EXPECT_EQ(HUDManager::curScore, 0);
    EXPECT_EQ(hud()->curMenu, -1);

    untilRunning();
    click("Pause_Button");
    seconds(0.4);
    click("Button_MainMenu");
    frames(3);
    EXPECT_EQ(game->engine().activeScene().name(), "menu");
    EXPECT_FALSE(frozen());
}

}  // namespace

namespace {

TEST_F(HudRace, NearMissesWithinThreeSecondsBuildAStreakWhoseStingClimbsWhileThePointsStay) {
    audioOut = (dir.path / "race.wav").string();
    startHud(4);
    untilRunning();
    auto* sm = game->engine().find("SoundManager")->getComponent<game::SoundManager>();
    // Only the stings are heard: no music, no engine.
    sm->setMusicVolume(0);
    sm->stopMusic();
    sm->stopAllSounds();
    seconds(0.5);
    engine::GameObject* h = obj("HUDManager");
    const float carX = car()->getPosX();
    std::vector<double> stingAt;  // seconds into the WAV
    for (int i = 0; i < 3; ++i) {
        stingAt.push_back(static_cast<double>(engine::Time::frameCount()) / 60.0);
        game->engine().sendMessage(h, "playWow", engine::HandlerArg::ofFloat(i == 1 ? carX - 10 : carX + 10));
        const auto now = dump();
        EXPECT_EQ(now["hud"]["streak"], i + 1);
        EXPECT_EQ(now["hud"]["nearMissCallout"], i == 0 ? std::string() : "×" + std::to_string(i + 1));
        seconds(1.2);
        sm->stopAllSounds();
    }
    const auto d = dump();
    EXPECT_EQ(d["hud"]["streak"], 3);
    EXPECT_EQ(d["hud"]["bestStreak"], 3);
    EXPECT_EQ(HUDManager::curScore, 90) << "a streak adds no points: 30 a near miss, as ever";
    EXPECT_EQ(text("WowText_3"), "+30");
    EXPECT_EQ(text("Label_Near_Miss"), "NEAR MISS");
    EXPECT_EQ(text("Label_Near_Miss_Streak"), "×3");
    EXPECT_GT(obj("Panel_Near_Miss")->transform()->localPosition.x, 0)
        << "the third vehicle was on the right";
    EXPECT_GT(obj("Label_Near_Miss")->getComponent<engine::UILabel>()->fontSize, 40)
        << "grown with the streak";

    // More than three seconds without one: the streak is over, the best one kept.
    seconds(2.0);
    EXPECT_EQ(dump()["hud"]["streak"], 0);
    EXPECT_FALSE(shown("Panel_Near_Miss"));
    game->engine().sendMessage(h, "playWow", engine::HandlerArg::ofFloat(carX - 10));
    EXPECT_EQ(dump()["hud"]["streak"], 1);
    EXPECT_EQ(dump()["hud"]["bestStreak"], 3);
    EXPECT_EQ(text("Label_Near_Miss_Streak"), "") << "a single near miss shows no count";
    EXPECT_LT(obj("Panel_Near_Miss")->transform()->localPosition.x, 0);
    EXPECT_EQ(HUDManager::curScore, 120);
    seconds(0.5);
    game.reset();  // the WAV is complete

    engine::WavData wav;
    ASSERT_TRUE(engine::readWav(audioOut, wav));
    const auto mono = nmtest::channelOf(wav.samples, wav.channels);
    auto pitchAt = [&](double t) {
        return nmtest::pitchOf(nmtest::slice(mono, t + 0.03, t + 0.2, wav.sampleRate), wav.sampleRate, 600,
                               2600);
    };
    const float first = pitchAt(stingAt[0]), second = pitchAt(stingAt[1]), third = pitchAt(stingAt[2]);
    ASSERT_GT(first, 0) << "the sting is heard";
    EXPECT_NEAR(first, 880, 25) << "A5";
    EXPECT_NEAR(second / first, std::exp2(2.0 / 12.0), 0.02) << "two semitones a step";
    EXPECT_NEAR(third / first, std::exp2(4.0 / 12.0), 0.02);
}

// In traffic, streaks come and go while every near miss still scores the car's value.
TEST_F(HudRace, AnAutopilotRaceScoresTheCarValueForEveryNearMissWhateverItsStreaks) {
    game.reset();
    app::Options o = nmtest::quickRaceOptions(dir.path.string(), "JAPAN", 4);
    o.autopilot = true;
    o.seed = 7;
    game = std::make_unique<app::Game>(o);
    game->boot();
    int longest = 0;
    for (int second = 0; second < 90; ++second) {
        seconds(1);
        longest = std::max(longest, HUDManager::nearMissStreak);
        EXPECT_LE(HUDManager::nearMissStreak, HUDManager::bestNearMissStreak);
    }
    const auto d = dump();
    ASSERT_EQ(d["stats"]["timesCrashed"], 0) << "a clean run, so every reported near miss counts";
    const int nearMisses = d["stats"]["nearMisses"];
    EXPECT_GT(nearMisses, 20);
    EXPECT_EQ(HUDManager::curScore, 30.0f * static_cast<float>(nearMisses));
    EXPECT_GE(longest, 2) << "some near misses came within three seconds of each other";
    EXPECT_EQ(d["hud"]["bestStreak"], HUDManager::bestNearMissStreak);
    EXPECT_GE(HUDManager::bestNearMissStreak, longest);
}

TEST_F(HudRace, TheStingClimbsUpToItsCapAndTheCalloutStopsGrowing) {
    EXPECT_FLOAT_EQ(game::SoundManager::stingPitch(1), 1.0f);
    EXPECT_FLOAT_EQ(game::SoundManager::stingPitch(0), 1.0f);
    EXPECT_FLOAT_EQ(game::SoundManager::stingPitch(8), game::SoundManager::stingPitch(30));
    EXPECT_GT(game::SoundManager::stingPitch(8), game::SoundManager::stingPitch(7));
    EXPECT_FLOAT_EQ(HUDManager::calloutScale(1), 1.0f);
    EXPECT_FLOAT_EQ(HUDManager::calloutScale(40), HUDManager::calloutScale(100));
}

// The crash's look changes none of the end of a run's times: the continue offer freezes the game
// 0.85 s after the crash, and without a video the game-over screen comes 0.9 s after it. Until
// then the world stays clear: the offer's dimming starts with the panel's move, at 0.5 s.
TEST_F(HudRace, TheEndOfARunKeepsItsTimesAndTheWorldStaysClearUntilTheDialog) {
    for (const std::string video : {"ok", "none"}) {
        SCOPED_TRACE(video);
        startHud(0, {}, false, video);
        untilRunning();
        seconds(0.5);
        crash();
        frames(1);
        auto faderAlpha = [&] {
            return shown("Sprite_Black_Fader")
                       ? obj("Sprite_Black_Fader")->getComponent<engine::UISprite>()->color.w
                       : 0.0f;
        };
        seconds(0.45);
        EXPECT_LT(faderAlpha(), 0.05f) << "the crash in clear view";
        if (video == "ok") {
            seconds(0.35);  // 0.8 s
            EXPECT_FALSE(frozen());
            seconds(0.1);  // 0.9 s
            EXPECT_TRUE(frozen());
            EXPECT_NEAR(faderAlpha(), HUDManager::FADER_ALPHA, 0.01f);
            EXPECT_EQ(HUDManager::closeDialogCallback, "dailyContinueRejected");
        } else {
            seconds(0.4);  // 0.85 s
            EXPECT_FALSE(shown("Panel_GameOver"));
            seconds(0.1);  // 0.95 s
            EXPECT_TRUE(shown("Panel_GameOver"));
        }
    }
}

}  // namespace
