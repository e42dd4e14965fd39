// The sense of speed and the comfort option in a race: the field of view, the streaks and the
// cockpit's vibration against the speed, with the motion-effects switch on and off; the switch in
// both options screens, saved and applied after a restart; and the first race's hint.

#include <functional>
#include <string>

#include "RaceFixture.h"
#include "engine/core/Time.h"
#include "engine/render/RenderComponents.h"
#include "engine/ui/Localization.h"
#include "engine/ui/UIRoot.h"
#include "engine/ui/Widgets.h"
#include "game/race/FirstRaceHint.h"
#include "game/save/SaveGameManager.h"
#include "game/vehicle/CameraShakerMover.h"
#include "game/vehicle/SpeedFeel.h"
#include "game/vehicle/SpeedStreaks.h"
#include "menu_fixture.h"

namespace {

using game::SpeedFeel;
using GSM = game::GameStateManager;
using SGM = game::SaveGameManager;

class SpeedFeelRace : public RaceFixture {
  protected:
    void TearDown() override {
        RaceFixture::TearDown();
        game::Globals::motionEffects = true;
        engine::Time::setTimeScale(1.0f);
    }
    // A race with the HUD on the data folder at path (a new installation when it is new).
    void startHudIn(const std::filesystem::path& path, int car = 0) {
        game.reset();
        engine::Time::setTimeScale(1.0f);
        app::Options o = nmtest::quickRaceOptions(path.string(), "JAPAN", car);
        o.noTraffic = true;
        o.hud = true;
        game = std::make_unique<app::Game>(o);
        game->boot();
        frames(1);
    }
    engine::GameObject* obj(const std::string& name) {
        return game->engine().activeScene().findIncludingInactive(name);
    }
    template <class T>
    T* component(const std::string& name) {
        engine::GameObject* o = obj(name);
        return o ? o->getComponent<T>() : nullptr;
    }
    game::CameraShakerMover* follow() {
        return game->engine().findWithTag("MainCamera")->getComponent<game::CameraShakerMover>();
    }
    engine::Camera* camera() {
        return game->engine().findWithTag("MainCamera")->getComponent<engine::Camera>();
    }
    game::SpeedStreaks* streaks() { return component<game::SpeedStreaks>("SpeedStreaks"); }
    game::FirstRaceHint* hint() { return component<game::FirstRaceHint>("FirstRaceHint"); }
    void click(const std::string& name) {
        std::string error;
        ASSERT_TRUE(engine::UIRoot::click(obj(name), error)) << name << ": " << error;
        frames(1);
    }
    void untilRunning() {
        for (int i = 0; i < 900 && GSM::gameState != game::GameState::RUNNING; ++i) frames(1);
        ASSERT_EQ(GSM::gameState, game::GameState::RUNNING);
    }
    // Holds the gas until the car is at its top speed, checking every frame on the way that the
    // streaks and the vibration keep to their thresholds.
    void driveToTopSpeed() {
        holdGas();
        for (int i = 0; i < 90 * 60 && car()->getSpeed() < car()->getMaxSpeed() - 0.5f; ++i) {
            frames(1);
            const float v = car()->getSpeed();
            if (v <= SpeedFeel::STREAKS_FROM) {
                ASSERT_EQ(streaks()->strength, 0.0f) << "at " << v;
            }
            if (v <= SpeedFeel::VIBRATION_FROM) {
                ASSERT_EQ(follow()->vibration, glm::vec3(0.0f)) << "at " << v;
            }
            if (!game::Globals::motionEffects) {
                ASSERT_EQ(camera()->fieldOfView, SpeedFeel::BASE_FIELD_OF_VIEW) << "at " << v;
                ASSERT_EQ(streaks()->strength, 0.0f) << "at " << v;
                ASSERT_EQ(camera()->eyeOffset, glm::vec3(0.0f)) << "at " << v;
            }
        }
        ASSERT_GE(car()->getSpeed(), car()->getMaxSpeed() - 0.5f) << "the car reached its top speed";
        seconds(2);  // the field of view settles on its target
    }
    // The first race's hint is on screen now.
    bool hintShown() {
        return hint()->shownLabel() != nullptr && obj("Panel_Tutorial_Speed")->activeInHierarchy();
    }
};

TEST_F(SpeedFeelRace, AtTopSpeedTheViewWidensStreaksRunAndTheCockpitVibratesOnlyWithTheSwitchOn) {
    startRace(6, "JAPAN", false, true);
    EXPECT_FLOAT_EQ(camera()->fieldOfView, SpeedFeel::BASE_FIELD_OF_VIEW) << "at the launch";
    untilRunning();
    driveToTopSpeed();
    EXPECT_NEAR(camera()->fieldOfView, SpeedFeel::BASE_FIELD_OF_VIEW + SpeedFeel::FIELD_OF_VIEW_WIDENING,
                0.05f);
    EXPECT_FLOAT_EQ(streaks()->strength, 1.0f);
    int lit = 0;
    for (engine::UISprite* s : streaks()->streaks) lit += s->alpha() > 0.0f;
    EXPECT_GT(lit, game::SpeedStreaks::COUNT / 2) << "most bars show at any moment";
    glm::vec3 seen{0.0f};
    for (int i = 0; i < 30; ++i) {
        frames(1);
        EXPECT_EQ(camera()->eyeOffset, follow()->vibration) << "the camera shows the vibration";
        seen = glm::max(seen, glm::abs(camera()->eyeOffset));
    }
    EXPECT_GT(seen.y, SpeedFeel::VIBRATION_AMPLITUDE * 0.3f) << "the cockpit vibrates";

    // The same run with the switch off, from the options, in the middle of the race.
    game::Globals::motionEffects = false;
    frames(1);
    EXPECT_EQ(streaks()->strength, 0.0f);
    for (engine::UISprite* s : streaks()->streaks) EXPECT_EQ(s->alpha(), 0.0f);
    EXPECT_EQ(camera()->eyeOffset, glm::vec3(0.0f));
    EXPECT_EQ(camera()->fieldOfView, SpeedFeel::BASE_FIELD_OF_VIEW);

    // And from the launch to top speed with it off: nothing on the way either.
    startRace(6, "JAPAN", false, true);
    game::Globals::motionEffects = false;
    untilRunning();
    driveToTopSpeed();
    EXPECT_EQ(camera()->fieldOfView, SpeedFeel::BASE_FIELD_OF_VIEW);
}

TEST_F(SpeedFeelRace, TheRaceOptionsSwitchIsSavedAndAppliedAfterARestart) {
    startRace(6, "JAPAN", false, true);
    untilRunning();
    auto* state = component<engine::UILabel>("Label_Motion_Effects");
    EXPECT_EQ(state->text, "ON") << "on for a new player";
    click("Pause_Button");
    seconds(0.6);
    click("Button_Options");
    seconds(0.6);
    click("Button_Motion_Effects");
    EXPECT_FALSE(game::Globals::motionEffects);
    EXPECT_EQ(state->text, "OFF");
    EXPECT_FALSE(SGM::getMotionEffects()) << "saved at once";

    // A new start on the same data: the option is off from the first frame.
    game::Globals::motionEffects = true;
    startRace(6, "JAPAN", false, true);
    EXPECT_FALSE(game::Globals::motionEffects);
    EXPECT_EQ(component<engine::UILabel>("Label_Motion_Effects")->text, "OFF");
    untilRunning();
    driveToTopSpeed();
    EXPECT_EQ(camera()->fieldOfView, SpeedFeel::BASE_FIELD_OF_VIEW);
    EXPECT_EQ(streaks()->strength, 0.0f);
}

// The hint of the first race goes at each of its inputs; a later race never shows it again.
TEST_F(SpeedFeelRace, TheFirstRaceHintShowsOnceAndEachInputDismissesIt) {
    struct Case {
        const char* input;
        std::function<void()> act;
    };
    const Case cases[] = {
        {"a tap", [] { engine::Input::queueTouch(100, 640, 500); }},
        {"Return", [] { engine::Input::queueKey(engine::Key::Return, true); }},
        {"the Back key", [] { engine::Input::queueKey(engine::Key::Escape, true); }},
        // The gamepad's A drives in a race: it arrives as the gas pedal's finger.
        {"the pad's A", [] { engine::Input::queueTouch(1001, 1000, 60); }},
        {"nothing (time)", [] {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        TempDir install;  // a new installation each time
        startHudIn(install.path);
        EXPECT_FALSE(hintShown()) << "not before the race runs";
        untilRunning();
        frames(1);
        ASSERT_TRUE(hintShown());
        EXPECT_TRUE(SGM::getFirstRaceHintSeen()) << "seen once shown";
        EXPECT_EQ(hint()->shownLabel()->text, "Overtake closely at speed to score");
        frames(30);
        EXPECT_TRUE(hintShown()) << "it stays while nothing happens";
        c.act();
        frames(1);
        if (std::string(c.input) == "nothing (time)") {
            seconds(game::FirstRaceHint::SHOW_SECONDS);
        }
        EXPECT_FALSE(hintShown());
        engine::Input::queueKey(engine::Key::Return, false);
        engine::Input::queueKey(engine::Key::Escape, false);
        engine::Input::queueRelease(100);
        engine::Input::queueRelease(1001);
        frames(1);
        game.reset();
    }
    // Once seen, later races of the installation never show it, after a restart too.
    startHudIn(dir.path);
    untilRunning();
    frames(1);
    ASSERT_TRUE(hintShown());
    startHudIn(dir.path);
    untilRunning();
    for (int i = 0; i < 120; ++i) {
        frames(1);
        ASSERT_FALSE(hintShown());
    }
}

TEST_F(SpeedFeelRace, TheAutopilotNeitherSeesNorUsesUpTheHint) {
    app::Options o = nmtest::quickRaceOptions(dir.path.string(), "JAPAN", 0);
    o.noTraffic = true;
    o.hud = true;
    o.autopilot = true;
    game = std::make_unique<app::Game>(o);
    game->boot();
    untilRunning();
    seconds(2);
    EXPECT_FALSE(hintShown());
    EXPECT_FALSE(SGM::getFirstRaceHintSeen());
}

// The main menu's options: the switch reached by the keyboard's focus and by a click, saved.
class MenuMotionSwitch : public MenuFixture {};

TEST_F(MenuMotionSwitch, TheFocusReachesTheSwitchAndReturnAndClicksTurnItOver) {
    bootToMenu();
    acceptTerms();
    run("click Button_Options\nwait 0.6\n");
    auto* state = object("Label_Motion_Effects")->getComponent<engine::UILabel>();
    EXPECT_EQ(state->text, "ON");
    std::string focused;
    for (int i = 0; i < 12 && focused != "Button_Motion_Effects"; ++i)
        focused = run("key down down\nframes 1\nkey down up\nframes 1\ndump\n")["menu"]["focused"];
    ASSERT_EQ(focused, "Button_Motion_Effects");
    run("key return down\nframes 1\nkey return up\nframes 1\n");
    EXPECT_FALSE(game::Globals::motionEffects);
    EXPECT_EQ(state->text, "OFF");
    EXPECT_EQ(dump()["saved"]["motionEffects"], false);
    run("click Button_Motion_Effects\nclick Button_Motion_Effects\n");
    EXPECT_FALSE(game::Globals::motionEffects);
    run("call MManager switchLanguagePressed\n");  // the state's name follows the language
    EXPECT_EQ(state->text, engine::Localization::get("label_off"));
    restart();
    EXPECT_FALSE(game::Globals::motionEffects) << "applied after a restart";
    EXPECT_EQ(dump()["motionEffects"], false);
    game::Globals::motionEffects = true;
}

}  // namespace
