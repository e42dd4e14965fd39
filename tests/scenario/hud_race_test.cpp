// The race as the player lives it, through the HUD: countdown, pause and resume, options, the end
// of a run with and without the continue offer, coins, near-miss scoring, the brake reminder, the
// steering layouts and the touch buttons.

#include <algorithm>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include <nlohmann/json.hpp>
#include "RaceFixture.h"
#include "engine/audio/Wav.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/platform/HeadlessPlatform.h"
#include "engine/platform/Platform.h"
#include "engine/prefs/PrefStore.h"
#include "engine/ui/UIRoot.h"
#include "engine/ui/Widgets.h"
#include "game/ads/LocalAdService.h"
#include "game/ads/MyVideoAdManager.h"
#include "game/input/Controls.h"
#include "game/menu/MenuFocus.h"
#include "game/race/HUDManager.h"
#include "game/save/SaveGameManager.h"
#include "game/save/SecureSaveGameManager.h"
#include "game/save/StorageUnit.h"
#include "game/save/qnStorage.h"
#include "game/sound/SoundManager.h"
#include "game/vehicle/SteeringController.h"
#include "support/AudioMeasure.h"

namespace {

using GSM = game::GameStateManager;
using game::HUDManager;
using game::SaveGameManager;

// Drives a real headless game and checks it from two sides: the widgets, found by name in the
// active scene, and the static run state of GameStateManager, HUDManager and Globals. The statics
// outlive a game object, so a test calls startHud before it relies on them. The data folder stays
// the same for the whole test, so what one race saves the next startHud in that test loads again.
class HudRace : public RaceFixture {
  protected:
    // Takes effect at the next startHud. The pixel positions in the wheel tests below are worked
    // out for this default of 1280 x 720.
    glm::ivec2 screen{1280, 720};  // the headless screen of the next race
    void TearDown() override {
        RaceFixture::TearDown();
        // The time scale is static and several tests end with the world frozen at 1e-8. Left like
        // that, the next test's timers would hardly move.
        engine::Time::setTimeScale(1.0f);
    }
    // A race with the HUD; preset runs after the run state is reset, before the level is built.
    // video is the local rewarded video's setting: none (the default here) never offers one.
    void startHud(int car, const std::function<void()>& preset = {}, bool traffic = false,
                  const std::string& video = "none", const std::function<void()>& beforeFirstFrame = {}) {
        // The old game goes first, so that nothing of it runs on after the run state is cleared,
        // and so that two games never hold the same data folder at once.
        game.reset();
        GSM::resetRunState();
        game::Globals::trafficWarmedUp = false;
        // No game exists at this point, so preset is the place for statics that the boot reads or
        // that resetRunState has just cleared. Values for the save store belong in
        // beforeFirstFrame instead, which runs once the new game has booted.
        if (preset) preset();
        app::Options o;
        o.headless = true;
        o.dataDir = dir.path.string();
        o.level = "JAPAN";
        o.car = car;
        o.noTraffic = !traffic;
        o.width = screen.x;
        o.height = screen.y;
        o.settings.emplace_back("ads.video", video);
        if (!audioOut.empty()) o.audioOut = audioOut;
        game = std::make_unique<app::Game>(o);
        game->boot();
        // The scene is built by now but has not run a frame, so a test can still take widgets away
        // from the HUD or write saved values before the HUD acts on them.
        if (beforeFirstFrame) beforeFirstFrame();
        frames(1);
    }
    // Looked up afresh on each call, because a restart, a return to the menu or another startHud
    // replaces the scene and the HUDManager in it. A pointer kept across one of these would
    // dangle.
    HUDManager* hud() { return game->engine().find("HUDManager")->getComponent<HUDManager>(); }
    nlohmann::json dump() { return nlohmann::json::parse(game->dumpJson()); }
    std::string audioOut;  // a WAV of what the player hears, when set before startHud
    // Searches inactive objects too, since many checks are about panels that are switched off. The
    // helpers below use the result without a check, so the name has to exist in the active scene.
    engine::GameObject* obj(const std::string& name) {
        return game->engine().activeScene().findIncludingInactive(name);
    }
    // Asks for the whole chain of parents: a widget that is itself active inside a hidden panel
    // counts as not shown. Position and transparency play no part, so a panel parked beside the
    // screen can still be shown.
    bool shown(const std::string& name) { return obj(name)->activeInHierarchy(); }
    std::string text(const std::string& name) { return obj(name)->getComponent<engine::UILabel>()->text; }
    // Presses the widget by object, not by pixel, then runs a frame so that the effects can be
    // checked straight away. A refused click fails the test with the reason, but the assertion
    // leaves only this helper and the test body goes on.
    void click(const std::string& name) {
        std::string error;
        ASSERT_TRUE(engine::UIRoot::click(obj(name), error)) << name << ": " << error;
        frames(1);
    }
    // Takes two frames, one with the key down and one with it up, so that two calls in a row are
    // two separate presses. Tests that count time after it start about 0.03 s late.
    void back() {
        engine::Input::queueKey(engine::Key::Escape, true);
        frames(1);
        engine::Input::queueKey(engine::Key::Escape, false);
        frames(1);
    }
    // Stops on the very frame the state changes, while the go label is still on screen. The limit
    // of 600 frames, ten seconds at 60 frames a second, makes a start that hangs a failure instead
    // of an endless loop.
    void untilRunning() {
        for (int i = 0; i < 600 && GSM::gameState != game::GameState::RUNNING; ++i) frames(1);
        ASSERT_EQ(GSM::gameState, game::GameState::RUNNING);
    }
    // What the collision detector does to the run state at a crash.
    static void crash() {
        // Only the state is set here. The HUD notices it when it next runs, so callers step some
        // frames before they look for the end of the run.
        GSM::carState = game::CarState::CRASHED;
        ++GSM::timesCrashed;
    }
    // A paused game runs at a scale of 1e-8, not 0, so a comparison with zero would miss it. The
    // threshold lies between that value and the normal 1.
    static bool frozen() { return engine::Time::timeScale() < 1e-6f; }
    float x(const std::string& name) { return obj(name)->transform()->localPosition.x; }
    // The whole of the button lies left of the screen.
    bool offTheLeftEdge(const std::string& name) {
        // Half the screen's width in UI units, with the origin in the middle. At 1280 x 720 and a
        // UI height of 768 that is 1280 * 768 / 720 / 2, about 683, so the left edge is at -683. A
        // wider screen moves the edge further out.
        const float halfWidth = 0.5f * static_cast<float>(engine::Screen::width()) *
                                engine::UIRoot::UI_HEIGHT / static_cast<float>(engine::Screen::height());
        // Uses the position in the scene and not the local one, because it is the panel around the
        // button that slides; the button's own offset in the panel stays as it was.
        const float right = obj(name)->transform()->position().x +
                            obj(name)->getComponent<engine::UIImageButton>()->size.x * 0.5f;
        return right < -halfWidth;
    }
    // The pause screens at rest: the buttons on screen (0) or waiting left of it, the options on
    // screen or waiting right of it; nothing in between.
    void expectPauseScreensAt(float buttons, float options, const std::string& when) {
        // The two panels trade places around the screen: the buttons wait at -1500, the options at
        // 1500, and the open one rests at 0. With the race running both are parked, which is -1500
        // and 1500.
        EXPECT_FLOAT_EQ(x("Panel_Buttons"), buttons) << when;
        EXPECT_FLOAT_EQ(x("Panel_Options"), options) << when;
    }
    static game::LocalAdService& ads() { return game::LocalAdService::instance(); }
    // The player watches the video on screen to the end; the ad layer reports it the next frame.
    void watchToTheEnd() {
        // finishVideo tells whether there was a video to finish, so a click that failed to open
        // one is caught here and not later as a missing reward.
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
        // Adds the label's text when its last character differs from the last one collected. So
        // "3" held for many frames is added once, then "2" and "1", and "GO!" once, because after
        // it both end in an exclamation mark. The result also proves the order.
        if (shown("Countdown") && (seen.empty() || seen.back() != l->text.back())) seen += l->text;
    }
    EXPECT_EQ(seen, "321GO!");
    EXPECT_EQ(text("Countdown"), "GO!");
    EXPECT_TRUE(shown("Panel_HUD_Left"));
    EXPECT_TRUE(shown("Panel_HUD_Right"));
    // The go label stays for 0.7 s, so this looks just after it has gone.
    seconds(0.75);
    EXPECT_FALSE(shown("Countdown"));
    EXPECT_FALSE(shown("Sprite_Black_Fader")) << "faded out and switched off";
}

TEST_F(HudRace, AHudWithoutItsOptionalWidgetsStartsNormally) {
    startHud(0, {}, false, "none", [this] {
        // As a builder that hands in no dirty lens, check mark or thunder flash.
        hud()->textureDirtyLens = hud()->spriteCheckFor500 = hud()->spriteWhiteThunder = nullptr;
    });
    // Still null after the first frame: the HUD works with what it was handed and does not search
    // the scene for the widgets itself.
    EXPECT_EQ(hud()->textureDirtyLens, nullptr);
    EXPECT_EQ(hud()->spriteWhiteThunder, nullptr);
    untilRunning();
    EXPECT_TRUE(shown("PanelHUD"));
    // The sprite is still in the scene as it was built. The HUD can hide it only through the
    // pointer that was taken away, so it stays on, and this shows the start really ran without it.
    EXPECT_TRUE(shown("Sprite_White_Thunder")) << "not ours to switch off any more";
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
    // The world keeps moving while the buttons slide in and freezes only once they have arrived,
    // 0.35 s after the press.
    EXPECT_FALSE(frozen());
    seconds(0.4);
    EXPECT_TRUE(hud()->paused);
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1e-8f);
    EXPECT_FLOAT_EQ(obj("Panel_Buttons")->transform()->localPosition.x, 0.0f) << "slid in by menuDiff";

    // Game time at the freeze, to be compared after more than a second of resume countdown. At a
    // scale of 1e-8 that second adds next to nothing, far below the 1e-4 allowed.
    const double gameTime = engine::Time::time();
    back();
    EXPECT_EQ(hud()->curMenu, -1);
    EXPECT_EQ(text("Countdown"), "3");
    back();  // during the resume countdown: ignored
    EXPECT_EQ(hud()->curMenu, -1);
    // The resume counts in steps of half a second: 3 at once, 2 at 0.5 s, 1 at 1.0 s and the go
    // label at 1.5 s. This look falls at about 1.15 s, and the next one, 0.5 s later, is past the
    // go.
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
    // The exit button is ready again only when the go label has gone, 0.7 s after the race
    // resumed, and not at the moment time starts to run.
    EXPECT_FALSE(hud()->exitButtonReady);
    seconds(0.75);
    EXPECT_TRUE(hud()->exitButtonReady);
    EXPECT_FALSE(shown("Countdown"));
    EXPECT_EQ(GSM::gameState, game::GameState::RUNNING) << "pausing never changes the phase";
}

// A tap while the pause screen is still sliding in (its first 0.35 s): whatever comes, the race
// ends up paused with its screens at their places, and leaves the pause playable.
TEST_F(HudRace, TapsDuringThePauseSlideInEndPausedWithThePanelsInPlace) {
    // One thing that can happen during the slide-in, with the screen that must be open afterwards:
    // 0 for the pause buttons, 1 for the options.
    struct Case {
        const char* what;
        std::function<void()> tap;
        int menu;  // the pause screen open once the slide would have arrived
    };
    const std::vector<Case> cases{
        {"Options", [this] { click("Button_Options"); }, 1},
        {"Resume", [this] { click("Button_Resume"); }, 0},
        {"Resume twice", [this] { click("Button_Resume"), seconds(0.05), click("Button_Resume"); }, 0},
        {"Pause again", [this] { hud()->pausePressed(); }, 0},
        {"the system", [this] { game->engine().applicationPause(true); }, 0},
    };
    // A new race for each case, so that timers or panel positions left by one tap cannot hide or
    // cause a failure in the next.
    for (const Case& c : cases) {
        startHud(0);
        untilRunning();
        click("Pause_Button");
        // Well inside the 0.35 s of the slide, which the assertion below confirms: a tap after the
        // arrival would test an ordinary pause.
        seconds(0.15);
        ASSERT_FALSE(hud()->paused) << c.what << ": still sliding in";
        c.tap();
        // Together with the 0.15 s before the tap this is beyond the arrival, so a slide that the
        // tap cut short or started twice has had time to show itself.
        seconds(0.5);
        EXPECT_TRUE(hud()->paused) << c.what;
        EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1e-8f) << c.what;
        EXPECT_EQ(hud()->curMenu, c.menu) << c.what;
        if (c.menu == 1) {
            expectPauseScreensAt(-1500, 0, c.what);
            // OK on the options leads straight back into the race through the countdown and not to
            // the pause buttons, so both branches are followed by the same wait.
            click("Button_OptionsOK");
        } else {
            expectPauseScreensAt(0, 1500, c.what);
            click("Button_Resume");
        }
        // Covers the 1.5 s of the resume countdown and the 0.7 s of its go label, 2.2 s together.
        seconds(2.5);
        EXPECT_FALSE(frozen()) << c.what;
        EXPECT_FALSE(hud()->paused) << c.what;
        EXPECT_TRUE(shown("PanelHUD")) << c.what;
        expectPauseScreensAt(-1500, 1500, c.what + std::string(", resumed"));

        // The next pause is a plain one.
        click("Pause_Button");
        seconds(0.4);
        EXPECT_TRUE(hud()->paused) << c.what;
        EXPECT_TRUE(shown("Button_Resume"));
        expectPauseScreensAt(0, 1500, c.what + std::string(", paused again"));
        click("Button_Resume");
        seconds(2.5);
        EXPECT_FALSE(frozen()) << c.what;
        expectPauseScreensAt(-1500, 1500, c.what + std::string(", resumed again"));
    }
}

TEST_F(HudRace, APauseDuringTheStartCountdownStartsTheRaceOnItsGoLabel) {
    // Paused at the scene's first frame (before the count shows; it would come on during the
    // slide-in) and on the count's "2".
    for (const char* at : {"", "2"}) {
        startHud(0);
        // For the empty string *at is the terminating zero, so the loop does not run and the pause
        // falls on the first frames of the scene. For "2" it steps until the start countdown shows
        // that number.
        for (int i = 0; i < 600 && *at && !(shown("Countdown") && text("Countdown") == at); ++i) frames(1);
        click("Pause_Button");
        seconds(0.4);
        ASSERT_TRUE(hud()->paused) << at << ": the pause button works from the scene's start";
        EXPECT_FALSE(shown("Countdown")) << at << ": the start's count waits out of sight";
        seconds(3);
        EXPECT_EQ(GSM::gameState, game::GameState::STARTING) << at << ": the start waits while paused";

        click("Button_Resume");
        std::string seen;
        for (int i = 0; i < 600 && GSM::gameState != game::GameState::RUNNING; ++i) {
            frames(1);
            // The same collecting as in the first countdown test. Were the start's own count to go
            // on beside the resume's, numbers would turn up twice or out of order and the text
            // would not be "321GO!".
            if (shown("Countdown") && (seen.empty() || seen.back() != text("Countdown").back()))
                seen += text("Countdown");
        }
        ASSERT_EQ(GSM::gameState, game::GameState::RUNNING) << at;
        EXPECT_EQ(seen, "321GO!") << at << ": one countdown from 3, ending on the start's go label";
        EXPECT_TRUE(shown("Countdown")) << at;
        EXPECT_FALSE(frozen()) << at;
        EXPECT_TRUE(shown("Panel_HUD_Left")) << at;
        seconds(0.75);
        EXPECT_FALSE(shown("Countdown")) << at;
        expectPauseScreensAt(-1500, 1500, std::string("started, paused at ") + at);
        EXPECT_FALSE(shown("Panel_Buttons")) << at;
    }

    // A pause on the go label, before the start hides it: that hiding does not cut the resume
    // countdown's own go label short.
    startHud(0);
    untilRunning();
    click("Pause_Button");
    seconds(0.4);
    click("Button_Resume");
    // 0.7 s after the resume, between the steps at 0.5 s and 1.0 s, hence the 2. The next look
    // comes at 1.55 s, just after the go at 1.5 s.
    seconds(0.7);
    EXPECT_EQ(text("Countdown"), "2");
    seconds(0.85);
    EXPECT_FALSE(frozen());
    EXPECT_EQ(text("Countdown"), "GO!");
    // Now about 2.05 s after the resume. The start's label had used roughly half of its 0.7 s
    // before the freeze, so a hide left over from it would fall near 1.85 s and show here. The
    // resume's own label lasts until 2.2 s, which the look at 2.35 s confirms.
    seconds(0.5);
    EXPECT_TRUE(shown("Countdown")) << "the go label stays its 0.7 s";
    seconds(0.3);
    EXPECT_FALSE(shown("Countdown"));
}

// The race's screens work from the keyboard (and a gamepad's d-pad, which arrives as the arrows):
// while one is open the arrows move a focus within it and Return presses; while driving they steer.
TEST_F(HudRace, TheArrowsMoveAFocusOnTheOpenRaceScreenAndSteerOtherwise) {
    startHud(0);
    untilRunning();
    auto* focus = game->engine().find("MenuFocus")->getComponent<game::MenuFocus>();
    // Down and up are queued on separate frames, so that each call is a full press with its own
    // edge and the focus moves by one step.
    auto press = [&](engine::Key k) {
        engine::Input::queueKey(k, true);
        frames(1);
        engine::Input::queueKey(k, false);
        frames(1);
    };
    // Gives a printable name even when nothing has the focus, so that a failed comparison says so
    // and does not read through a null pointer.
    auto focusedName = [&] { return focus->focused() ? focus->focused()->name() : std::string("(none)"); };

    press(engine::Key::Down);
    EXPECT_EQ(focus->focused(), nullptr) << "driving: the arrows are the steering";
    EXPECT_TRUE(game::Controls::drive().driving());

    back();
    seconds(0.4);
    ASSERT_EQ(hud()->curMenu, 0);
    EXPECT_FALSE(game::Controls::drive().driving()) << "paused: the keys belong to the pause screen";
    press(engine::Key::Down);
    EXPECT_EQ(focusedName(), "Button_Resume") << "the first button of the open screen, not the HUD's";
    press(engine::Key::Down);
    EXPECT_EQ(focusedName(), "Button_Options");
    press(engine::Key::Return);
    EXPECT_EQ(hud()->curMenu, 1) << "Return pressed the focused button";
    seconds(0.4);
    press(engine::Key::Down);
    ASSERT_NE(focus->focused(), nullptr);
    // Compares with the direct parent, so the focused widget has to sit immediately under the
    // options panel.
    EXPECT_TRUE(focus->focused()->transform()->parent() == obj("Panel_Options")->transform())
        << focusedName() << " is on the options screen";

    click("Button_OptionsOK");
    seconds(0.4);
    back();  // resume
    EXPECT_EQ(hud()->curMenu, -1);
    EXPECT_EQ(focus->focused(), nullptr);
    EXPECT_FALSE(focus->enabled());
    EXPECT_TRUE(game::Controls::drive().driving()) << "driving again";
}

TEST_F(HudRace, OptionsClosedWithOkSaveTheModesAndVolumesWhileResumingFromThePauseButtonsSavesNothing) {
    startHud(0);
    untilRunning();
    // The saved modes are deliberately different from what the HUD is switched to next. If
    // resuming from the buttons saved anything, TILT and MANUAL would be overwritten and the
    // checks after the resume would see it.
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
    // Sets a known starting point for the second half, since the mode buttons step on from the
    // current choice.
    hud()->SwitchSteeringPanelTo(game::ControllerMode::DIGITAL, game::AccelerationMode::MANUAL);

    click("Pause_Button");
    seconds(0.4);
    click("Button_Options");
    EXPECT_EQ(hud()->curMenu, 1);
    seconds(0.35);
    EXPECT_FLOAT_EQ(obj("Panel_Options")->transform()->localPosition.x, 0.0f);
    // The sliders carry the main menu's captions; the mode buttons name the current choice.
    EXPECT_EQ(text("Slider_Sound_Caption"), "SOUND");
    EXPECT_EQ(text("Slider_Music_Caption"), "MUSIC");
    EXPECT_EQ(text("Label_Steering_Mode"), "TOUCH");
    EXPECT_EQ(text("Label_Acceleration_Mode"), "MANUAL");
    // The steering button goes round ANALOG, DIGITAL, WHEEL and back to ANALOG; the acceleration
    // button switches between MANUAL and AUTO. One press of each is therefore enough to change
    // both saved values.
    click("Button_Steering");  // DIGITAL -> WHEEL
    click("Button_Acceleration");
    EXPECT_EQ(text("Label_Steering_Mode"), "WHEEL");
    EXPECT_EQ(text("Label_Acceleration_Mode"), "AUTO");
    // The volumes are set directly where the sound code keeps them, without moving the sliders.
    // What is under test is that OK saves the values in force at that moment.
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
    // A score at the crash, the coins it pays, and the best score before and after the run. The
    // halves show the rounding to the even neighbour: 2.5 pays 2 and 3.5 pays 4. The best score
    // takes the rounded value too, so 2.5 over a best of 1 leaves 2.
    struct Case {
        float score;
        int coins;
        float bestBefore;
        float bestAfter;
    };
    for (const Case c :
         {Case{2.5f, 2, 1, 2}, Case{3.5f, 4, 10, 10}, Case{0, 0, 0, 0}, Case{90, 90, 90, 90},
          // A damaged best score that no score compares greater than is beaten by the first run.
          Case{7, 7, std::numeric_limits<float>::quiet_NaN(), 7}}) {
        startHud(4);
        // Written after startHud, because the store belongs to the running game, and before the
        // crash, because the end of the run compares with it.
        SaveGameManager::saveBestSprintScoreNormal(c.bestBefore);
        untilRunning();
        // The cases share one data folder and the money adds up from one to the next, so each is
        // measured from its own starting figures.
        const int coins = game::Globals::totalCoins, money = SaveGameManager::getTotalMoney(),
                  played = SaveGameManager::getTimesPlayed();
        HUDManager::curScore = c.score;
        crash();
        frames(2);
        EXPECT_EQ(GSM::gameState, game::GameState::FINISHED);
        EXPECT_FALSE(shown("Pause_Button"));
        EXPECT_FALSE(shown("Panel_Daily_Continue")) << "no video, no offer";
        // The game-over screen comes 0.9 s after the crash and the coins are paid with it. At 0.8
        // s neither may have happened; 0.15 s later both must have.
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

// Cash, total money and the race count near the top of the int range: the pay stops at the top
// instead of wrapping to a negative cash that would be saved.
TEST_F(HudRace, TheRaceEndPayStopsAtTheTopOfTheCounters) {
    constexpr int top = std::numeric_limits<int>::max();
    startHud(4);
    untilRunning();
    // The run pays 60, more than is left in either counter: the cash has room for 47 and the total
    // money for 10. The races played are at the top already, so even adding one has to stop there.
    // The loaded cash and its saved copy are set alike, as after a normal start.
    game::Globals::totalCoins = top - 47;
    game::SecureSaveGameManager::saveTotalCoins(top - 47, true);
    SaveGameManager::saveTotalMoney(top - 10, true);
    game::qnStorage::persistent().Set(SaveGameManager::TIMES_PLAYED, top, true);
    HUDManager::curScore = 60;
    crash();
    seconds(1.5);
    ASSERT_TRUE(shown("Panel_GameOver"));
    EXPECT_EQ(game::Globals::totalCoins, top);
    EXPECT_EQ(game::SecureSaveGameManager::getTotalCoins(), top);
    EXPECT_EQ(SaveGameManager::getTotalMoney(), top);
    EXPECT_EQ(SaveGameManager::getTimesPlayed(), top);
}

TEST_F(HudRace, BackRightAfterACrashLeavesBeforeAnyCoinsArePaid) {
    startHud(0);
    untilRunning();
    const int coins = game::Globals::totalCoins, played = SaveGameManager::getTimesPlayed();
    HUDManager::curScore = 50;
    crash();
    // Long before the pay at 0.9 s, but late enough for the HUD to have seen the crash and moved
    // to FINISHED, where Back means leaving.
    seconds(0.3);
    back();  // FINISHED: the main menu
    frames(3);
    EXPECT_EQ(game->engine().activeScene().name(), "menu");
    EXPECT_EQ(GSM::menuToLoad, "menu");
    // Waits beyond the moment the coins would have been paid, to show that the pending end of the
    // run went away with its scene.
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
    // The panel sets off 0.5 s after the crash and arrives at 0.85 s. Its arrival freezes the
    // world and arms Back, so all three are checked together after that.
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
    // A new video is ready 3.5 s after the last one closed: a pause of 2.5 s and 1 s of loading.
    // With the second waited above, this makes 4 s.
    seconds(3);
    ASSERT_TRUE(game::MyVideoAdManager::IsVideoAvailable()) << "another video loads after the close";
    click("Button_Continue_Watch");
    watchToTheEnd();
    EXPECT_EQ(GSM::gameState, game::GameState::CONTINUE);
    EXPECT_FALSE(shown("Panel_Daily_Continue"));
    EXPECT_TRUE(HUDManager::closeDialogCallback.empty());
    // The watched video leads into the usual resume countdown, whose go comes at 1.5 s.
    seconds(1.6);
    EXPECT_FALSE(frozen());
    EXPECT_FALSE(hud()->paused);
    EXPECT_TRUE(shown("PanelHUD"));
    EXPECT_EQ(HUDManager::curScore, 40);

    // The car comes back (the collision side's revival); the next crash brings no offer.
    GSM::gameState = game::GameState::RUNNING;
    // crash() only set the state, without a collision, so the test also puts the car back by hand.
    // Otherwise the car would still count as crashed and the second crash could not be told from
    // the first.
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
    // Back declines the offer only once the panel has arrived, 0.85 s after the crash; a press
    // before that would not test the refusal.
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
    // Read after the game-over screen has opened, so the run's own pay is already in and the
    // differences below are the reward alone.
    const int money = SaveGameManager::getTotalMoney(), coins = game::Globals::totalCoins;
    seconds(2);  // the next video loads in real time behind the frozen screen
    ASSERT_TRUE(game::MyVideoAdManager::IsVideoAvailable());

    click("Vungle_Button_AfterGame");
    EXPECT_FALSE(obj("Vungle_Button_AfterGame")->getComponent<engine::UIImageButton>()->isEnabled);
    EXPECT_EQ(text("Label_Vungle_Button"), "Loading...");
    watchToTheEnd();
    EXPECT_TRUE(shown("Panel_Vungle_Reward"));
    EXPECT_EQ(text("Label_Vungle_Success"), "You earned 500 coins!");
    // What the dialog says is what the player has: the garage's cash, saved at once, and the
    // money label shows that same figure.
    EXPECT_EQ(game::Globals::totalCoins, coins + 500);
    EXPECT_EQ(game::SecureSaveGameManager::getTotalCoins(), coins + 500);
    EXPECT_EQ(SaveGameManager::getTotalMoney(), money + 500) << "the total-money counter as well";
    EXPECT_EQ(text("Label_Top_Right_Money"), std::to_string(coins + 500));
    EXPECT_TRUE(shown("Panel_Top_Right_Money"));
    auto* fader = obj("Sprite_Black_Fader")->getComponent<engine::UISprite>();
    // The dialog brings the black fader forward to depth 255 and switches its collider on, so that
    // the buttons behind it cannot be pressed. Closing the dialog puts the depth back to 50.
    EXPECT_EQ(fader->depth, 255);
    EXPECT_TRUE(obj("Sprite_Black_Fader")->getComponent<engine::UICollider>()->enabled())
        << "touches blocked";
    EXPECT_EQ(HUDManager::closeDialogCallback, "vungleRewardBackPressed");
    // Gives the slide time to finish. Both video buttons are checked, as both leave with the same
    // panel.
    seconds(0.4);
    EXPECT_TRUE(offTheLeftEdge("Vungle_Button_AfterGame")) << "the video panel slid away";
    EXPECT_TRUE(offTheLeftEdge("500_Button_AfterGame"));

    back();
    EXPECT_FALSE(shown("Panel_Vungle_Reward"));
    EXPECT_EQ(fader->depth, 50);
    EXPECT_TRUE(HUDManager::closeDialogCallback.empty());
    EXPECT_TRUE(shown("Panel_GameOver")) << "Back closed the dialog only";

    // The second button with no video loaded yet: disabled, and nothing else happens.
    click("500_Button_AfterGame");
    EXPECT_FALSE(obj("500_Button_AfterGame")->getComponent<engine::UIImageButton>()->isEnabled);
    EXPECT_FALSE(ads().videoOnScreen());

    // A new start of the game finds the reward in the cash it loads from the save.
    startHud(0, [] { game::Globals::totalCoins = 0; });
    // The cash in memory was set to 0 before this start, so the figure can only have come from the
    // save.
    EXPECT_EQ(game::Globals::totalCoins, coins + 500);
}

// The reward reaches the disk with the video, for a player whose total money lives under the key
// of older versions too (that key is otherwise written on the store's schedule).
TEST_F(HudRace, AVideoRewardOnTheGameOverScreenIsOnDiskAtOnceOnBothMoneyKeys) {
    // The new player has to come first: the mark of an older player is saved in the data folder
    // that both rounds share and would turn the second round into the same case as the first.
    for (const bool olderPlayer : {false, true}) {
        SCOPED_TRACE(olderPlayer ? "older player" : "new player");
        startHud(0, {}, false, "ok", [&] {
            if (olderPlayer)
                game::qnStorage::persistent().Set(SaveGameManager::WHATS_NEW_SHOWN_ONCE, true, true);
        });
        // Makes sure the mark had its effect, or both rounds would quietly test the same kind of
        // player.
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
        // Read right after the video's end, with a single frame in between, so a reward left to
        // the store's own schedule would still be waiting here.
        EXPECT_FALSE(engine::PrefStore::instance().hasPendingChanges()) << "the reward was written at once";
    }
}

// The video panel leaves the game-over screen after a reward, on narrow and wide screens alike,
// and a second reward leaves it where it went.
TEST_F(HudRace, AfterAVideoRewardTheVideoPanelIsOffScreensOfEveryShape) {
    // From 4:3 to ultra-wide. In UI units the left edge lies at -512, about -683 and about -910,
    // so a distance that clears the narrow screen may leave the buttons in view on the wide one.
    for (const glm::ivec2 size : {glm::ivec2{1024, 768}, glm::ivec2{1280, 720}, glm::ivec2{2560, 1080}}) {
        const std::string shape = std::to_string(size.x) + "x" + std::to_string(size.y);
        screen = size;
        startHud(0, {}, false, "ok");
        untilRunning();
        crash();
        seconds(1);
        click("Button_Continue_No");
        seconds(3);
        const int money = SaveGameManager::getTotalMoney();
        click("500_Button_AfterGame");
        watchToTheEnd();
        seconds(0.4);
        EXPECT_TRUE(offTheLeftEdge("500_Button_AfterGame")) << shape;
        EXPECT_TRUE(offTheLeftEdge("Vungle_Button_AfterGame")) << shape;
        // Remembered for the second reward. If the panel moved by a distance each time, and not to
        // a fixed place, it would end up twice as far out.
        const float away = x("Panel_Vungle");

        back();      // the reward dialog
        seconds(4);  // the next video loads 2.5 s after the close, in 1 s
        click("Vungle_Button_AfterGame");
        watchToTheEnd();
        seconds(0.4);
        EXPECT_EQ(SaveGameManager::getTotalMoney(), money + 1000) << shape << ": both videos paid";
        EXPECT_FLOAT_EQ(x("Panel_Vungle"), away) << shape << ": away is one place";
    }
}

TEST_F(HudRace, AContinueAcceptedBeforeTheOfferHasArrivedStillResumesTheGame) {
    startHud(0, {}, false, "ok");
    untilRunning();
    crash();
    seconds(0.3);  // the panel waits 0.5 s before it moves in
    click("Button_Continue_Watch");
    watchToTheEnd();
    // Runs past 0.5 s and 0.85 s, when the abandoned offer would have moved in and frozen the
    // game, and past the resume countdown as well.
    seconds(3);
    EXPECT_FALSE(frozen()) << "the late arrival of the panel must not freeze the resumed game";
    EXPECT_FALSE(hud()->paused);
    EXPECT_TRUE(HUDManager::closeDialogCallback.empty()) << "nor arm Back to decline a settled offer";
    EXPECT_EQ(GSM::gameState, game::GameState::CONTINUE);
}

TEST_F(HudRace, ARealCrashWithAVideoBringsTheCarBackWithTheScoreKept) {
    startHud(0, {}, true, "ok");
    holdGas();
    // At most 7200 frames, two minutes of race. The car keeps its lane with the gas held, so it is
    // the traffic and the real collision code that end the run, not crash().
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
    // Covers the 1.5 s of the resume countdown and leaves time for the revival, which here is the
    // collision side's own work: the state gets back to RUNNING without help from the test.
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
    // The pop-up's side depends on where the vehicle is relative to the car, so the positions sent
    // below are offsets from this one.
    const float carX = car()->getPosX();
    seconds(0.2);
    for (float x : {carX - 10, carX, carX + 10})
        eng.sendMessage(h, "playWow", engine::HandlerArg::ofFloat(x));
    // Three near misses at this car's 30 points each. The score counts at once, while its label
    // follows a moment later.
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
    // Half a second on, the first pop-up has risen from its start at -30 and begun to fade. The
    // checks after the next two passes need this, or a restart could not be told from a label that
    // never moved.
    EXPECT_GT(obj("WowText_1")->transform()->localPosition.y, -30.0f);
    EXPECT_LT(obj("WowText_1")->getComponent<engine::UILabel>()->alpha(), 1.0f);
    // The fourth and fifth near miss. Four labels are used in turn, so the fifth takes the first
    // again, now placed on the right at 120 where it was on the left before.
    eng.sendMessage(h, "playWow", engine::HandlerArg::ofFloat(carX + 5));
    eng.sendMessage(h, "playWow", engine::HandlerArg::ofFloat(carX + 5));
    // (A rise takes its first step as it starts.)
    EXPECT_NEAR(obj("WowText_1")->transform()->localPosition.y, -30.0f, 1.5f);
    EXPECT_FLOAT_EQ(obj("WowText_1")->transform()->localPosition.x, 120.0f);
    EXPECT_GT(obj("WowText_1")->getComponent<engine::UILabel>()->alpha(), 0.95f);
    seconds(3);
    for (const char* name : {"WowText_1", "WowText_2", "WowText_3", "WowText_4"})
        EXPECT_FLOAT_EQ(obj(name)->transform()->localPosition.x, HUDManager::WOW_PARK_X) << name;
    // Five near misses at 30 points.
    EXPECT_EQ(HUDManager::curScore, 150);
}

TEST_F(HudRace, TheBrakeReminderFollowsItsArithmetic) {
    // The counters as a race finds them, the panel it must show, and the frequency it must leave.
    // Four crashes at a frequency of 3 bring the reminder (remainder 1), two or three do not, and
    // neither do five at 4. One press of the brake silences it. A race that reminds raises the
    // frequency by one; the others leave it alone. AUTO acceleration picks the middle panel.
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
                // Set in the preset because resetRunState has just cleared the run state and the
                // HUD works out the reminder as the race starts.
                GSM::timesCrashed = c.crashes;
                GSM::BRAKE_REMINDER_FREQUENCY = c.frequency;
                GSM::timesBrakePressed = c.brakes;
            },
            false, "none", [&] { SaveGameManager::saveAccelerationMode(c.acceleration); });
        EXPECT_EQ(GSM::BRAKE_REMINDER_FREQUENCY, c.frequencyAfter) << c.crashes << " crashes";
        // Inside the first blink, which lasts from 0.5 s to 1.1 s. The next wait leads to 1.15 s,
        // in the gap that ends at 1.2 s.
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
    // A pair of modes and the controls that belong to it. Whatever is in the full list below but
    // not in visible has to be hidden.
    struct Case {
        game::ControllerMode mode;
        game::AccelerationMode acc;
        std::vector<std::string> visible;
    };
    using CM = game::ControllerMode;
    using AM = game::AccelerationMode;
    // Listing the whole set lets each layout be checked for what it hides as well, so a panel left
    // over from the layout before it is noticed.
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
    // Switches from MANUAL to AUTO. The gas stays pressed through this change, the brake does not.
    hud()->accelerationTypePressed();
    EXPECT_EQ(GSM::accelerationMode, AM::AUTO);
    EXPECT_TRUE(car()->gasPressed);
    EXPECT_FALSE(car()->brakePressed);
    // Three presses of the steering button come back to where they started.
    for (CM want : {CM::DIGITAL, CM::WHEEL, CM::ANALOG}) {
        // The steering was left at ANALOG above, so the round begins with DIGITAL and ends at
        // ANALOG. The acceleration is still AUTO, which is why the analog layout's brake button is
        // the one on show at the end.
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
        // Touches are queued in pixels while widgets are placed in UI units. Converting from the
        // button's real position keeps the test right if the layout moves.
        return engine::UIRoot::uiToPixels({p.x, p.y});
    };
    const glm::vec2 left = at("Button_LEFT"), right = at("Button_RIGHT"), gas = at("Button_GAS");
    engine::Input::queueTouch(1, left.x, left.y);
    frames(1);
    EXPECT_TRUE(car()->leftPressed);
    // The same finger id as before, so this is a finger that moved and not a second one. The left
    // button has to let go as the right one takes over, without a lift in between.
    engine::Input::queueTouch(1, right.x, right.y);
    frames(1);
    EXPECT_TRUE(car()->rightPressed);
    EXPECT_FALSE(car()->leftPressed);
    // The steering builds up over some frames and does not jump to its end value.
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
    // Goes through the widget's own press and release and not through a touch, and so checks the
    // button's handlers. A press counts once towards timesBrakePressed, the number the brake
    // reminder looks at.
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
    // 50 px from the left edge is 53.3 UI units, and half the screen is 682.7, so the sprite sits
    // at about -629.3 from the middle.
    EXPECT_NEAR(obj("Sprite_Wheel")->transform()->localPosition.x, 50 * k - 1280 * k * 0.5f, 1e-3f);
    hud()->SwitchSteeringPanelTo(game::ControllerMode::WHEEL, game::AccelerationMode::MANUAL);
    EXPECT_TRUE(shown("Sprite_Wheel"));
    const float R = 1.3f * 110;  // the size factor of a 720 px screen without density
    // R is 143 px here. The wheel's centre lies R to the right of its 50 px reference, at 193 px,
    // and the finger goes down at 336 px, another R further.
    engine::Input::queueTouch(3, 50 + 2 * R, 100);
    frames(3);
    EXPECT_FLOAT_EQ(car()->getHorizontal(), 1.0f) << "a finger R right of the centre is full lock";
    lift(3);
    seconds(0.35);
    EXPECT_LT(car()->getHorizontal(), 0.1f) << "released, the wheel returns to the centre";
}

// The car steers by the wheel as it stands this frame, whether a finger moves it or it returns to
// the centre on its own.
TEST_F(HudRace, TheCarUsesTheWheelsValueOfTheSameFrame) {
    startHud(0);
    untilRunning();
    hud()->SwitchSteeringPanelTo(game::ControllerMode::WHEEL, game::AccelerationMode::MANUAL);
    const auto* wheel = obj("SteeringController")->getComponent<game::SteeringController>();
    const float R = 1.3f * 110;
    for (const float dx : {0.5f, -0.25f, 1.0f, -1.0f, 0.1f}) {
        // Puts the finger a fraction dx of the radius from the centre: for 0.5 that is 193 + 71.5
        // = 264.5 px. The wheel's value is then that same fraction, from -1 to 1.
        engine::Input::queueTouch(3, 50 + R + dx * R, 100);
        // A single frame on purpose. If the car read the wheel before the wheel had read the
        // finger, it would still hold the value of the position before.
        frames(1);
        EXPECT_FLOAT_EQ(wheel->getHorizontal(), dx);
        EXPECT_FLOAT_EQ(car()->getHorizontal(), wheel->getHorizontal()) << "finger at " << dx;
    }
    lift(3);
    // The first frames of the return, while the value still changes from frame to frame, so that a
    // car one frame behind would show a difference.
    for (int i = 0; i < 5; ++i) {
        frames(1);
        EXPECT_FLOAT_EQ(car()->getHorizontal(), wheel->getHorizontal()) << "returning, frame " << i;
    }
}

// The system takes the game away (the window loses its focus, is minimised, the phone goes to
// its home screen) at any moment of a race on the road: the race pauses itself, stays paused while
// away and shows its pause screen on the return, from which the player resumes.
TEST_F(HudRace, TheSystemTakingTheGameAwayPausesTheRaceUntilThePlayerResumes) {
    // A moment of the race and the steps that lead to it from a fresh start; the checks in the
    // loop are the same for them all.
    struct Case {
        const char* when;
        std::function<void()> getThere;
    };
    const std::vector<Case> cases{
        {"running", [this] { untilRunning(); }},
        {"in the start countdown",
         [this] {
             for (int i = 0; i < 600 && !(shown("Countdown") && text("Countdown") == "1"); ++i) frames(1);
         }},
        {"in the resume countdown",
         [this] {
             untilRunning();
             click("Pause_Button");
             seconds(0.4);
             click("Button_Resume");
             // Shows the resume's second number, which lasts from 0.5 s to 1.0 s.
             seconds(0.6);
             ASSERT_EQ(text("Countdown"), "2");
         }},
        {"in the pause's slide-in",
         [this] {
             untilRunning();
             click("Pause_Button");
             seconds(0.1);
         }},
    };
    for (const Case& c : cases) {
        startHud(0);
        c.getThere();
        // Kept because the pause must not change the phase: a race taken away during the start
        // countdown is still STARTING when it comes back.
        const game::GameState state = GSM::gameState;
        // Casts to a reference, so a platform of another kind throws here and does not give a null
        // pointer.
        auto& system = dynamic_cast<engine::HeadlessPlatform&>(game->engine().platform());
        // Goes through the platform, as the system would, and reaches the HUD in the next frame.
        // No slide-in is waited for: a single frame has to be enough to pause and freeze.
        system.setApplicationPaused(true);
        frames(1);
        EXPECT_TRUE(hud()->paused) << c.when;
        EXPECT_TRUE(frozen()) << c.when;
        EXPECT_EQ(hud()->curMenu, 0) << c.when;
        // The go label may stay, because the running case begins on the very frame it appears. A
        // number would mean that a countdown is still going.
        EXPECT_TRUE(!shown("Countdown") || text("Countdown") == "GO!")
            << c.when << ": no count over the pause";
        EXPECT_FALSE(game->engine().platform().keepScreenOn()) << c.when;
        // Longer than the 1.5 s of a resume countdown, so one that was under way when the game was
        // taken would have let the race go by now.
        seconds(5);
        EXPECT_TRUE(frozen()) << c.when << ": no countdown resumed the race meanwhile";
        EXPECT_EQ(GSM::gameState, state) << c.when;

        system.setApplicationPaused(false);
        seconds(1);
        EXPECT_TRUE(hud()->paused) << c.when << ": back on the pause screen, not resumed by itself";
        EXPECT_TRUE(frozen()) << c.when;
        EXPECT_TRUE(shown("Button_Resume")) << c.when;
        expectPauseScreensAt(0, 1500, c.when);
        EXPECT_TRUE(shown("Sprite_Black_Fader")) << c.when;
        EXPECT_FLOAT_EQ(obj("Sprite_Black_Fader")->getComponent<engine::UISprite>()->color.w, 0.75f)
            << c.when;
        EXPECT_TRUE(game->engine().platform().keepScreenOn()) << c.when;

        click("Button_Resume");
        // Matters for the case caught in the start countdown, whose state is still STARTING. In
        // the other cases it is RUNNING already, the loop ends at once and the 1.6 s that follow
        // carry the resume countdown to its go.
        for (int i = 0; i < 600 && GSM::gameState != game::GameState::RUNNING; ++i) frames(1);
        seconds(1.6);
        EXPECT_FALSE(frozen()) << c.when;
        EXPECT_FALSE(hud()->paused) << c.when;
        EXPECT_EQ(GSM::gameState, game::GameState::RUNNING) << c.when;
        EXPECT_TRUE(shown("PanelHUD")) << c.when;
        expectPauseScreensAt(-1500, 1500, c.when);
    }
}

TEST_F(HudRace, RestartAndMainMenuReloadTheLevelAndTheSystemPauseOpensThePauseMenu) {
    startHud(0);
    untilRunning();
    game->engine().applicationPause(true);
    // No frame has run since the call: the pause is complete when applicationPause returns, with
    // the panel at its place and no slide, since the system may not grant another frame.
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
    // The scene is replaced in the frames after the click. Later calls of hud() and obj() find the
    // new scene's objects; the score of 20 set above would show if the old run's state came along.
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
    // Has to be set before startHud, which hands it to the game as the file to record into.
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
        // Turns the frame number into a place in the recording at 60 frames a second: frame 300 is
        // 5.0 s. Taken just before the near miss is sent, so it marks the start of its sting.
        stingAt.push_back(static_cast<double>(engine::Time::frameCount()) / 60.0);
        game->engine().sendMessage(h, "playWow", engine::HandlerArg::ofFloat(i == 1 ? carX - 10 : carX + 10));
        const auto now = dump();
        EXPECT_EQ(now["hud"]["streak"], i + 1);
        EXPECT_EQ(now["hud"]["nearMissCallout"], i == 0 ? std::string() : "×" + std::to_string(i + 1));
        // Within the three seconds that keep a streak alive. The sounds are then stopped, so that
        // the tail of one sting does not blur the pitch measured for the next.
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
    const auto* callout = obj("Label_Near_Miss")->getComponent<engine::UILabel>();
    // The size as drawn is the font size times the callout's scale, so the growth shows in the
    // product and not in the font size alone.
    EXPECT_GT(callout->fontSize * callout->drawScale, 40) << "grown with the streak";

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
    // Destroying the game closes the recording. It cannot be read in full before that.
    game.reset();  // the WAV is complete

    engine::WavData wav;
    ASSERT_TRUE(engine::readWav(audioOut, wav));
    const auto mono = nmtest::channelOf(wav.samples, wav.channels);
    auto pitchAt = [&](double t) {
        // Skips the first 30 ms of the sting, measures the next 170 ms and searches between 600
        // and 2600 Hz, a range that holds the expected pitches from 880 Hz to about 1109 Hz.
        return nmtest::pitchOf(nmtest::slice(mono, t + 0.03, t + 0.2, wav.sampleRate), wav.sampleRate, 600,
                               2600);
    };
    const float first = pitchAt(stingAt[0]), second = pitchAt(stingAt[1]), third = pitchAt(stingAt[2]);
    ASSERT_GT(first, 0) << "the sting is heard";
    EXPECT_NEAR(first, 880, 25) << "A5";
    // Ratios do not depend on the exact base pitch. Two semitones are a factor of about 1.122,
    // which takes 880 Hz to about 988 Hz; four are about 1.26.
    EXPECT_NEAR(second / first, std::exp2(2.0 / 12.0), 0.02) << "two semitones a step";
    EXPECT_NEAR(third / first, std::exp2(4.0 / 12.0), 0.02);
}

// In traffic, streaks come and go while every near miss still scores the car's value.
TEST_F(HudRace, AnAutopilotRaceScoresTheCarValueForEveryNearMissWhateverItsStreaks) {
    game.reset();
    app::Options o = nmtest::quickRaceOptions(dir.path.string(), "JAPAN", 4);
    o.autopilot = true;
    // A fixed seed gives the same traffic in each run of the test, which the demand for a race
    // without a crash and with more than 20 near misses relies on.
    o.seed = 7;
    game = std::make_unique<app::Game>(o);
    game->boot();
    int longest = 0;
    for (int second = 0; second < 90; ++second) {
        seconds(1);
        // Looks once a second, so a streak's peak between two looks can be missed. That is why the
        // best streak is later required to be at least this value and not equal to it.
        longest = std::max(longest, HUDManager::nearMissStreak);
        EXPECT_LE(HUDManager::nearMissStreak, HUDManager::bestNearMissStreak);
    }
    const auto d = dump();
    ASSERT_EQ(d["stats"]["timesCrashed"], 0) << "a clean run, so every reported near miss counts";
    const int nearMisses = d["stats"]["nearMisses"];
    EXPECT_GT(nearMisses, 20);
    // This car scores 30 a near miss. Any bonus for a streak would make the score larger than the
    // plain product.
    EXPECT_EQ(HUDManager::curScore, 30.0f * static_cast<float>(nearMisses));
    EXPECT_GE(longest, 2) << "some near misses came within three seconds of each other";
    EXPECT_EQ(d["hud"]["bestStreak"], HUDManager::bestNearMissStreak);
    EXPECT_GE(HUDManager::bestNearMissStreak, longest);
}

TEST_F(HudRace, TheStingClimbsUpToItsCapAndTheCalloutStopsGrowing) {
    EXPECT_FLOAT_EQ(game::SoundManager::stingPitch(1), 1.0f);
    // A count of 0 is treated like the first near miss and does not lower the pitch.
    EXPECT_FLOAT_EQ(game::SoundManager::stingPitch(0), 1.0f);
    // Eight in a row reaches the cap: 30 sounds the same as 8, while 8 is still higher than 7, so
    // the climb does not stop a step early.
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
        // A fader that is switched off counts as fully clear, whatever alpha its sprite still
        // carries.
        auto faderAlpha = [&] {
            return shown("Sprite_Black_Fader")
                       ? obj("Sprite_Black_Fader")->getComponent<engine::UISprite>()->color.w
                       : 0.0f;
        };
        // The last look before the dimming may start at 0.5 s, counting the one frame after the
        // crash.
        seconds(0.45);
        EXPECT_LT(faderAlpha(), 0.05f) << "the crash in clear view";
        if (video == "ok") {
            // The two looks stand on either side of the offer's arrival at 0.85 s: still moving at
            // 0.8 s, frozen at 0.9 s.
            seconds(0.35);  // 0.8 s
            EXPECT_FALSE(frozen());
            seconds(0.1);  // 0.9 s
            EXPECT_TRUE(frozen());
            EXPECT_NEAR(faderAlpha(), HUDManager::FADER_ALPHA, 0.01f);
            EXPECT_EQ(HUDManager::closeDialogCallback, "dailyContinueRejected");
        } else {
            // Without a video the looks stand on either side of 0.9 s instead, so a game-over
            // screen that comes 0.05 s early or late fails.
            seconds(0.4);  // 0.85 s
            EXPECT_FALSE(shown("Panel_GameOver"));
            seconds(0.1);  // 0.95 s
            EXPECT_TRUE(shown("Panel_GameOver"));
        }
    }
}

}  // namespace
