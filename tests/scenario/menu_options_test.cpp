// The main menu's own screens: the Back-key table, fades that swallow the Back key, the language
// button's cycle of thirteen, the steering button, the options' saved values and the race's
// options sliders.

#include <filesystem>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/render/Graphics.h"
#include "engine/ui/Localization.h"
#include "engine/ui/Widgets.h"
#include "game/menu/MenuFocus.h"
#include "game/save/SaveGameManager.h"
#include "game/save/SecureSaveGameManager.h"
#include "game/sound/SoundManager.h"
#include "menu_fixture.h"

using game::MManager;
using SGM = game::SaveGameManager;

namespace {

using MenuOptions = MenuFixture;

// Each panel's Back action, from the panel that has the focus.
TEST_F(MenuOptions, TheBackKeyClosesThePanelThatHasTheFocus) {
    struct Case {
        const char* name;
        const char* open;  // script that gives the panel the focus
        const char* panel;
        int focus;
        int afterBack;
    };
    const Case cases[] = {
        {"main screen", "", "Panel_Exit", MManager::PANEL_MAIN, MManager::PANEL_EXIT},
        {"exit", "click Button_Exit\nwait 0.6\n", "Panel_Exit", MManager::PANEL_EXIT, MManager::PANEL_MAIN},
        {"options", "click Button_Options\nwait 0.6\n", "Panel_Options", MManager::PANEL_OPTIONS,
         MManager::PANEL_MAIN},
        {"cars", "click Button_Play\nwait 0.6\n", "Panel_Cars", MManager::PANEL_CARS, MManager::PANEL_MAIN},
        {"levels go to the main screen", "click Button_Play\nwait 0.6\nclick Car_0\nwait 0.6\n",
         "Panel_Levels", MManager::PANEL_LEVELS, MManager::PANEL_MAIN},
        {"free cash", "click Button_FreeCoins\nwait 0.6\n", "Panel_FreeCoins", MManager::PANEL_FREE_COINS,
         MManager::PANEL_MAIN},
        {"rating", "click Button_Rate\nwait 0.6\n", "Panel_Rate", MManager::PANEL_RATE, MManager::PANEL_MAIN},
        {"the controls help goes back to the options",
         "click Button_Options\nwait 0.6\nclick Button_Controls\nwait 0.6\n", "Panel_Controls",
         MManager::PANEL_CONTROLS, MManager::PANEL_OPTIONS},
        {"the about panel goes back to the options",
         "click Button_Options\nwait 0.6\nclick Button_About\nwait 0.6\n", "Panel_About",
         MManager::PANEL_ABOUT, MManager::PANEL_OPTIONS},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bootToMenu();
        acceptTerms();
        run(c.open);
        ASSERT_EQ(currentMenu(), c.focus);
        back();
        EXPECT_EQ(currentMenu(), c.afterBack);
        EXPECT_EQ(shown(c.panel), c.afterBack == MManager::PANEL_EXIT) << c.panel;
    }
}

// The about panel names the folders this run really uses.
TEST_F(MenuOptions, TheAboutPanelShowsWhereTheGameKeepsItsFiles) {
    bootToMenu();
    acceptTerms();
    run("click Button_Options\nwait 0.6\nclick Button_About\nwait 0.6\n");
    ASSERT_TRUE(shown("Panel_About"));
    auto text = [&](const char* name) { return object(name)->getComponent<engine::UILabel>()->text; };
    EXPECT_EQ(text("Label_About_Saves_Path"), dir->path.string());
    EXPECT_EQ(text("Label_About_Settings_Path"), (dir->path / "settings.json").string());
    EXPECT_EQ(text("Label_About_Log_Path"), (dir->path / "nearmiss.log").string());
    EXPECT_EQ(text("Label_About_Screenshots_Path"), dir->path.string());
    EXPECT_EQ(text("Label_About_Version"), std::string("Nearmiss ") + NEARMISS_VERSION);
}

TEST_F(MenuOptions, TheBackKeyDismissesTheNotices) {
    bootToMenu({{"ads.video", "none"}});
    acceptTerms();
    run("click Button_FreeCoins\nwait 0.6\nclick Button_Watch_Video\n");
    ASSERT_EQ(currentMenu(), MManager::PANEL_NO_VIDEO);
    back();
    EXPECT_FALSE(shown("Panel_NoVideo"));
    EXPECT_EQ(currentMenu(), MManager::PANEL_FREE_COINS);

    menu()->displayRewardDialog(500);
    ASSERT_EQ(currentMenu(), MManager::PANEL_REWARD);
    back();
    EXPECT_FALSE(shown("Panel_Congrats"));
    EXPECT_EQ(currentMenu(), MManager::PANEL_FREE_COINS);
}

TEST_F(MenuOptions, TheBackKeyDoesNothingWhileAPanelFades) {
    bootToMenu();
    acceptTerms();
    run("click Button_Play\nframes 5\n");
    ASSERT_EQ(currentMenu(), MManager::PANEL_FADING);
    run("key escape down\nframes 1\nkey escape up\nwait 0.6\n");
    EXPECT_EQ(currentMenu(), MManager::PANEL_CARS) << "the fade ended normally";
    EXPECT_TRUE(shown("Panel_Cars"));
    EXPECT_FALSE(shown("Panel_Exit"));
    // A fade takes about half a second: 2 units of opacity per second.
    run("click Button_Cars_Close\nwait 0.4\n");
    EXPECT_EQ(currentMenu(), MManager::PANEL_FADING);
    run("wait 0.2\n");
    EXPECT_EQ(currentMenu(), MManager::PANEL_MAIN);
    EXPECT_FALSE(shown("Panel_Cars"));
}

TEST_F(MenuOptions, ThirteenLanguagePressesComeBackToEnglishSavingEachStep) {
    bootToMenu();
    acceptTerms();
    ASSERT_EQ(engine::Localization::language(), "English");
    auto* playCaption = object("Button_Play_Label")->getComponent<engine::UILabel>();
    EXPECT_EQ(playCaption->text, "PLAY");
    const char* expected[] = {
        "German",  "French",  "Italian",  "Russian", "Spanish", "Dutch",  "Brazilian_Portuguese",
        "Swedish", "Chinese", "Japanese", "Korean",  "Turkish", "English"};
    for (const char* lang : expected) {
        run("click Button_Language\n");
        EXPECT_EQ(engine::Localization::language(), lang);
        EXPECT_EQ(SGM::getLanguage(), lang);
        // Exactly the current language's flag shows.
        int flags = 0;
        for (std::string_view l : MManager::languageCycle())
            flags += shown(("Flag_" + std::string(l)).c_str()) ? 1 : 0;
        EXPECT_EQ(flags, 1);
        EXPECT_TRUE(shown(("Flag_" + std::string(lang)).c_str()));
        // Labels already on screen change at once.
        EXPECT_EQ(playCaption->text, engine::Localization::get("label_play"));
        if (std::string(lang) == "German") {
            EXPECT_EQ(playCaption->text, "SPIELEN");
        }
    }
}

TEST_F(MenuOptions, AnUnknownLanguageShowsNoFlagReadsInEnglishAndTheButtonLeadsBackIntoTheCycle) {
    bootToMenu();
    auto* playCaption = object("Button_Play_Label")->getComponent<engine::UILabel>();
    for (const char* unknown : {"Klingon", ""}) {
        menu()->switchLanguageTo(unknown);
        for (std::string_view l : MManager::languageCycle())
            EXPECT_FALSE(shown(("Flag_" + std::string(l)).c_str())) << l;
        EXPECT_EQ(playCaption->text, "PLAY") << "texts read in English rather than going blank";
        EXPECT_EQ(menu()->getNextLanguage(), "English");
    }
    menu()->switchLanguagePressed();
    EXPECT_EQ(engine::Localization::language(), "English");
    EXPECT_TRUE(shown("Flag_English"));
}

TEST_F(MenuOptions, SteeringCyclesAndLeavingTheOptionsSavesIt) {
    bootToMenu();
    acceptTerms();
    auto* label = object("Label_Control_Method")->getComponent<engine::UILabel>();
    run("click Button_Options\nwait 0.6\n");
    const char* labels[] = {"TOUCH", "ANALOG", "TILT"};
    const game::ControllerMode modes[] = {game::ControllerMode::DIGITAL, game::ControllerMode::WHEEL,
                                          game::ControllerMode::ANALOG};
    for (int i = 0; i < 3; ++i) {
        run("click Button_Control_Method\n");
        EXPECT_EQ(label->text, labels[i]);
        EXPECT_EQ(game::GameStateManager::controllerMode, modes[i]);
    }
    run("click Button_Control_Method\nclick Button_Control_Method\n");  // WHEEL
    auto* sound = object("Slider_Menu_Sound")->getComponent<engine::UISlider>();
    sound->setValue(0.25f);
    EXPECT_FLOAT_EQ(game::SoundManager::soundVolume, 0.25f) << "a slider changes the volume at once";
    EXPECT_NE(SGM::getSteeringMode(), "WHEEL") << "saved only when the options close";
    back();
    EXPECT_EQ(currentMenu(), MManager::PANEL_MAIN);
    EXPECT_EQ(SGM::getSteeringMode(), "WHEEL");
    EXPECT_FLOAT_EQ(SGM::getSoundVolume(), 0.25f);
    EXPECT_EQ(SGM::getAccelerationMode(), "MANUAL");
}

// GRAPHICS: in force at once, saved when the options close, put in force again by the next start;
// reachable from the keyboard like every other button of the panel.
TEST_F(MenuOptions, GraphicsCyclesIsSavedOnLeavingAndComesBackAfterARestart) {
    using engine::GraphicsQuality;
    using engine::GraphicsSettings;
    bootToMenu();
    acceptTerms();
    EXPECT_EQ(GraphicsSettings::quality(), GraphicsQuality::AUTO) << "nothing saved: auto";
    auto* label = object("Label_Graphics")->getComponent<engine::UILabel>();
    run("click Button_Options\nwait 0.6\n");
    EXPECT_EQ(label->text, "AUTO");
    const struct {
        GraphicsQuality quality;
        const char* text;
    } cycle[] = {{GraphicsQuality::LOW, "LOW"},
                 {GraphicsQuality::MEDIUM, "MEDIUM"},
                 {GraphicsQuality::HIGH, "HIGH"},
                 {GraphicsQuality::AUTO, "AUTO"},
                 {GraphicsQuality::LOW, "LOW"}};
    for (const auto& step : cycle) {
        run("click Button_Graphics\n");
        EXPECT_EQ(GraphicsSettings::quality(), step.quality) << step.text;
        EXPECT_EQ(label->text, step.text);
    }
    EXPECT_EQ(SGM::getGraphicsQuality(), "") << "saved only when the options close";

    // The focus reaches it from the steering button below with the arrow keys; Return presses it.
    auto* focus = game->engine().find("MenuFocus")->getComponent<game::MenuFocus>();
    auto tap = [&](const char* key) {
        run(std::string("key ") + key + " down\nframes 1\nkey " + key + " up\nframes 1\n");
    };
    for (int i = 0; i < 8 && (!focus->focused() || focus->focused()->name() != "Button_Graphics"); ++i)
        tap("down");
    ASSERT_NE(focus->focused(), nullptr);
    ASSERT_EQ(focus->focused()->name(), "Button_Graphics");
    tap("return");
    EXPECT_EQ(GraphicsSettings::quality(), GraphicsQuality::MEDIUM);

    run("call MManager switchLanguageTo German\n");
    EXPECT_EQ(label->text, "MITTEL") << "the name follows the language";
    back();
    EXPECT_EQ(SGM::getGraphicsQuality(), "MEDIUM");

    GraphicsSettings::setQuality(GraphicsQuality::HIGH);  // what the next process starts without
    restart();
    EXPECT_EQ(GraphicsSettings::quality(), GraphicsQuality::MEDIUM);
    run("click Button_Options\nwait 0.6\n");
    EXPECT_EQ(object("Label_Graphics")->getComponent<engine::UILabel>()->text, "MITTEL");

    // A saved text the game does not know (hand-edited, a later version's) reads as auto.
    SGM::saveGraphicsQuality("ULTRA");
    restart();
    EXPECT_EQ(GraphicsSettings::quality(), GraphicsQuality::AUTO);
}

TEST_F(MenuOptions, SigningOutStopsTheNextAutomaticSignIn) {
    bootToMenu();
    acceptTerms();
    run("click Button_SignOut\n");
    EXPECT_FALSE(game::SecureSaveGameManager::getWillAuthGoogle());
}

// The race's pause options: the sliders' own set-up in the first second changes nothing.
class RaceOptionsSliders : public RaceFixture {};

TEST_F(RaceOptionsSliders, ChangesCountOnlyAfterTheFirstSecond) {
    startRace(0, "JAPAN", false, true);
    auto* slider =
        game->engine().activeScene().findIncludingInactive("Slider_Sound")->getComponent<engine::UISlider>();
    const float before = game::SoundManager::soundVolume;
    slider->setValue(before > 0.5f ? 0.2f : 0.8f);
    EXPECT_FLOAT_EQ(game::SoundManager::soundVolume, before);
    seconds(1.1);
    slider->setValue(0.4f);
    EXPECT_FLOAT_EQ(game::SoundManager::soundVolume, 0.4f);
}

}  // namespace

namespace {

using MenuKeyboard = MenuFixture;

// Arrows move the focus among the buttons in reach, Return clicks, Esc is the Back key.
TEST_F(MenuKeyboard, TheMenusWorkFromTheKeyboard) {
    bootToMenu();
    auto* focus = game->engine().find("MenuFocus")->getComponent<game::MenuFocus>();
    auto tap = [&](const char* key) {
        run(std::string("key ") + key + " down\nframes 1\nkey " + key + " up\nframes 1\n");
    };

    tap("down");
    ASSERT_NE(focus->focused(), nullptr);
    EXPECT_EQ(focus->focused()->name(), "Button_Terms") << "only the agreement is in reach";
    tap("down");
    EXPECT_EQ(focus->focused()->name(), "Button_Agree_Start") << "the button below";
    tap("return");
    EXPECT_FALSE(shown("Panel_Agreement"));

    tap("up");  // the agreement's button is gone: the focus starts again on the screen's first
    EXPECT_EQ(focus->focused()->name(), "Button_Play");
    tap("return");
    run("wait 0.6\n");
    ASSERT_EQ(currentMenu(), MManager::PANEL_CARS);
    // The cars panel covers the main screen: the focus is on a tile now, and moves between tiles.
    tap("left");
    ASSERT_NE(focus->focused(), nullptr);
    const std::string first = focus->focused()->name();
    EXPECT_EQ(first.rfind("Car_", 0), 0u) << first;
    tap("right");
    EXPECT_NE(focus->focused()->name(), first);
    EXPECT_EQ(focus->focused()->name().rfind("Car_", 0), 0u);
    back();
    EXPECT_EQ(currentMenu(), MManager::PANEL_MAIN);

    // A focused slider moves by a tenth with Left and Right.
    run("click Button_Options\nwait 0.6\n");
    tap("up");
    for (int i = 0; i < 6 && focus->focused() && focus->focused()->name() != "Slider_Menu_Sound"; ++i)
        tap("up");
    ASSERT_NE(focus->focused(), nullptr);
    ASSERT_EQ(focus->focused()->name(), "Slider_Menu_Sound");
    const float before = game::SoundManager::soundVolume;
    tap("left");
    EXPECT_NEAR(game::SoundManager::soundVolume, std::max(0.0f, before - 0.1f), 1e-4f);
}

// A player who reaches for Return first is shown the screen's main button, and the next Return
// presses it: the agreement starts with two Returns, the main screen plays with two more.
TEST_F(MenuKeyboard, ReturnWithNothingFocusedFocusesTheMainButtonAndTheNextPressesIt) {
    bootToMenu();
    auto* focus = game->engine().find("MenuFocus")->getComponent<game::MenuFocus>();
    auto tap = [&](const char* key) {
        run(std::string("key ") + key + " down\nframes 1\nkey " + key + " up\nframes 1\n");
    };
    tap("return");
    ASSERT_NE(focus->focused(), nullptr);
    EXPECT_EQ(focus->focused()->name(), "Button_Agree_Start");
    EXPECT_TRUE(shown("Panel_Agreement")) << "the first Return only shows where it would press";
    tap("return");
    EXPECT_FALSE(shown("Panel_Agreement"));
    tap("return");
    ASSERT_NE(focus->focused(), nullptr);
    EXPECT_EQ(focus->focused()->name(), "Button_Play");
    tap("return");
    run("wait 0.6\n");
    EXPECT_EQ(currentMenu(), MManager::PANEL_CARS);
}

}  // namespace
