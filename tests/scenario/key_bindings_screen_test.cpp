// OPTIONS → CONTROLS rebinds the race's keys: a key button listens for the next key, a conflict
// or a key with a fixed meaning is refused and the screen says why, Esc or the pad's B cancel,
// the default keys come back with one button, and what was bound is saved: after a restart the
// new gas key drives the car. The line at the bottom shows the keys' or the pad's hints, by the
// device used last.

#include <string>

#include <gtest/gtest.h>

#include "engine/input/Input.h"
#include "engine/ui/Localization.h"
#include "engine/ui/Widgets.h"
#include "game/input/Controls.h"
#include "game/menu/KeyBindingScreen.h"
#include "game/race/HUDManager.h"
#include "game/save/SaveGameManager.h"
#include "menu_fixture.h"
#include "support/QuickRace.h"

namespace {

using engine::Key;
using game::Action;
using game::Controls;
using game::MManager;

class KeyBindingsScreen : public MenuFixture {
  protected:
    void openControls() {
        bootToMenu();
        acceptTerms();
        run("click Button_Options\nwait 0.6\nclick Button_Controls\nwait 0.6\n");
        ASSERT_EQ(currentMenu(), MManager::PANEL_CONTROLS);
    }
    std::string text(const std::string& name) {
        return object(name.c_str())->getComponent<engine::UILabel>()->text;
    }
    std::string prompt() { return text("Label_Controls_Prompt"); }
    game::KeyBindingScreen* screen() {
        return object("Panel_Controls")->getComponent<game::KeyBindingScreen>();
    }
    // Clicks a key button, then presses a key (a script key name).
    void bind(const std::string& button, const std::string& key) {
        run("click " + button + "\nframes 2\nkey " + key + " down\nframes 1\nkey " + key + " up\nframes 1\n");
    }
};

TEST_F(KeyBindingsScreen, RefusesConflictsAndFixedKeysSayingWhyAndCancelsWithEscOrB) {
    openControls();
    EXPECT_EQ(prompt(), engine::Localization::get("label_ctl_hint_keys"));
    EXPECT_EQ(text("Button_Bind_Gas_1_Label"), "\u2191");
    EXPECT_EQ(text("Button_Bind_Gas_2_Label"), "W");
    EXPECT_EQ(text("Label_Controls_Gas_Pad"), "RT   A");

    struct Case {
        const char* what;
        const char* button;
        const char* key;
        const char* label;      // the button's caption afterwards
        const char* saysKey;    // the bottom line's message
        const char* saysValue;  // and what it names, "" for nothing
    } cases[] = {
        {"another action's key", "Button_Bind_Brake_2", "w", "S", "label_ctl_taken", "W"},
        {"Return", "Button_Bind_Flash_2", "return", "", "label_ctl_reserved", "Return"},
        {"F9", "Button_Bind_Camera_1", "f9", "C", "label_ctl_reserved", "F9"},
        {"the only key of an action cleared", "Button_Bind_Flash_1", "backspace", "Space",
         "label_ctl_last_key", ""},
        {"Esc cancels", "Button_Bind_Camera_1", "escape", "C", "label_ctl_hint_keys", ""},
        {"the arrow keys bind, not move", "Button_Bind_Camera_2", "right", "", "label_ctl_taken", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bind(c.button, c.key);
        EXPECT_EQ(text(std::string(c.button) + "_Label"), c.label);
        EXPECT_EQ(screen()->listening(), -1);
        EXPECT_EQ(currentMenu(), MManager::PANEL_CONTROLS) << "the panel stays open";
        const std::string said = engine::Localization::get(c.saysKey);
        const std::string before = said.substr(0, said.find('%'));
        EXPECT_EQ(prompt().substr(0, before.size()), before) << prompt();
        if (*c.saysValue) {
            EXPECT_NE(prompt().find(c.saysValue), std::string::npos) << prompt();
        }
    }
    EXPECT_TRUE(Controls::keys().isDefault()) << "nothing was bound";
    EXPECT_EQ(game::SaveGameManager::getKeyBindings(), "");

    // The pad: B cancels a listening key; its use turns the hints to its buttons.
    run("click Button_Bind_Gas_1\nframes 2\n");
    ASSERT_EQ(screen()->listening(), static_cast<int>(Action::Gas) * 2);
    engine::Input::queuePadButton(engine::PadButton::B, true);
    run("frames 1\n");
    engine::Input::queuePadButton(engine::PadButton::B, false);
    run("frames 1\n");
    EXPECT_EQ(screen()->listening(), -1);
    EXPECT_EQ(currentMenu(), MManager::PANEL_CONTROLS);
    EXPECT_EQ(prompt(), engine::Localization::get("label_ctl_hint_pad"));
    run("key down down\nframes 1\nkey down up\nframes 1\n");
    EXPECT_EQ(prompt(), engine::Localization::get("label_ctl_hint_keys")) << "back to the keys";
    back();
    EXPECT_EQ(currentMenu(), MManager::PANEL_OPTIONS) << "not listening, Esc closes the screen";
}

TEST_F(KeyBindingsScreen, ANewGasKeyIsSavedAndDrivesTheCarAfterARestart) {
    openControls();
    bind("Button_Bind_Gas_1", "g");
    EXPECT_EQ(text("Button_Bind_Gas_1_Label"), "G");
    bind("Button_Bind_Brake_2", "backspace");  // the brake keeps only the down arrow
    EXPECT_EQ(text("Button_Bind_Brake_2_Label"), "");
    bind("Button_Bind_Pause_2", "p");  // the developer's freeze key, now the player's pause
    EXPECT_NE(game::SaveGameManager::getKeyBindings().find("gas=g,w;"), std::string::npos);

    // A new start of the game, straight into a race.
    game.reset();
    Controls::reset();
    engine::Input::reset();
    app::Options o = nmtest::quickRaceOptions(dir->path.string(), "JAPAN", 0);
    o.noTraffic = true;
    game = std::make_unique<app::Game>(o);
    game->boot();
    for (int i = 0; i < 600 && game::GameStateManager::gameState != game::GameState::RUNNING; ++i)
        game->runFrames(1);  // the countdown
    ASSERT_EQ(game::GameStateManager::gameState, game::GameState::RUNNING);
    EXPECT_EQ(Controls::keys().key(Action::Gas, 0), Key::G);
    EXPECT_EQ(Controls::keys().key(Action::Brake, 1), Key::Unknown);
    auto* car = game->engine().findWithTag("body")->getComponent<game::CarMover>();
    ASSERT_NE(car, nullptr);

    auto hold = [&](Key k, double seconds) {
        const float before = car->getSpeed();
        engine::Input::queueKey(k, true);
        game->runSeconds(seconds);
        engine::Input::queueKey(k, false);
        game->runFrames(1);
        return car->getSpeed() - before;
    };
    EXPECT_GT(hold(Key::G, 1.5), 10.0f) << "G is the gas now";
    EXPECT_LE(hold(Key::Up, 1.0), 0.0f) << "the up arrow is not any more";
    EXPECT_LT(hold(Key::Down, 0.5), -5.0f) << "the brake's first key stays";
    EXPECT_GT(hold(Key::W, 1.0), 5.0f) << "the gas's second key stays";

    // P pauses the race (its pause screen), rather than freezing it as the developer's key would.
    engine::Input::queueKey(Key::P, true);
    game->runFrames(1);
    engine::Input::queueKey(Key::P, false);
    game->runSeconds(0.6);
    auto* hud = game->engine().find("HUDManager")->getComponent<game::HUDManager>();
    EXPECT_EQ(hud->curMenu, 0) << "the pause screen is open";
    EXPECT_TRUE(hud->paused);
}

TEST_F(KeyBindingsScreen, TheDefaultKeysComeBackAndADamagedSavedSetIsNotUsed) {
    openControls();
    bind("Button_Bind_Camera_1", "v");
    ASSERT_EQ(Controls::keys().key(Action::Camera, 0), Key::V);
    run("click Button_Controls_Reset\nframes 1\n");
    EXPECT_TRUE(Controls::keys().isDefault());
    EXPECT_EQ(text("Button_Bind_Camera_1_Label"), "C");
    EXPECT_EQ(prompt(), engine::Localization::get("label_ctl_reset_done"));
    EXPECT_EQ(game::SaveGameManager::getKeyBindings(), "");

    // A hand-edited store that binds one key twice: the game starts with the default keys.
    game::SaveGameManager::saveKeyBindings("gas=s,;");
    restart();
    EXPECT_TRUE(Controls::keys().isDefault());
    EXPECT_EQ(Controls::keys().key(Action::Brake, 1), Key::S);
}

}  // namespace
