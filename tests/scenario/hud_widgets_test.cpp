// The race HUD's widgets are handed to its controller by the scene builder, and each keeps the
// name by which scripts click it and dumps report it: the object a field holds is the one its
// name finds. A builder that leaves out a widget the HUD cannot do without stops the race at its
// start, naming the widget.

#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "RaceFixture.h"
#include "engine/core/Scene.h"
#include "engine/ui/Widgets.h"
#include "game/race/HUDManager.h"

namespace {

// Boots a real race and compares the HUD controller's fields with the scene's objects. Both tests
// get the controller from bootHud, which starts a new game up to the point before its first frame.
// The first test then runs a frame and gathers name and object pairs into one list to check in a
// single loop. The second empties one field between boot and that first frame, and expects the
// frame to throw.
class HudWidgets : public RaceFixture {
  protected:
    // The returned controller belongs to the game held by the fixture, so the next call leaves it
    // dangling.
    game::HUDManager* bootHud() {
        // Destroys the previous game first; assigning over it would build the new one while the
        // old still existed.
        game.reset();
        app::Options o = nmtest::quickRaceOptions(dir.path.string(), "JAPAN", 0);
        o.noTraffic = true;
        game = std::make_unique<app::Game>(o);
        game->boot();
        return game->engine().find("HUDManager")->getComponent<game::HUDManager>();
    }
};

TEST_F(HudWidgets, EachWidgetHandedInIsTheObjectItsNameFinds) {
    game::HUDManager* hud = bootHud();
    frames(1);
    // Turns a null component into a null object, so a missing widget is reported by name below
    // instead of crashing here.
    auto objectOf = [](const engine::Component* c) { return c ? c->gameObject() : nullptr; };
    std::vector<std::pair<std::string, const engine::GameObject*>> handed;
    // p.obj points at the place holding the object, so the extra dereference reads what it holds
    // now, after the frame.
    for (const auto& p : hud->dumpedPanels()) handed.emplace_back(std::string(p.name), *p.obj);
    // Names count from 1 and indices from 0: wowTexts[2] is WowText_3.
    for (std::size_t i = 0; i < hud->wowTexts.size(); ++i)
        handed.emplace_back(fmt::format("WowText_{}", i + 1), objectOf(hud->wowTexts[i]));
    const game::ResultsPanel& results = hud->resultsPanel;
    for (std::size_t i = 0; i < results.bars.size(); ++i)
        handed.emplace_back(fmt::format("Sprite_Chart_Bar_{}", i + 1), objectOf(results.bars[i]));
    const std::pair<std::string, const engine::GameObject*> named[] = {
        {"Value_Score", objectOf(hud->scoreText)},
        {"Value_Speed", objectOf(hud->speedText)},
        {"Countdown", objectOf(hud->countdown)},
        {"Label_FINAL_SCORE", objectOf(hud->labelFinalScore)},
        {"Label_value_coins_earned", objectOf(hud->labelCoinsEarned)},
        {"Label_Top_Right_Money", objectOf(hud->labelTopRightMoney)},
        {"Vungle_Button_AfterGame", objectOf(hud->vungleButtonAfterGame)},
        {"500_Button_AfterGame", objectOf(hud->button500AfterGame)},
        {"Label_Vungle_Success", objectOf(hud->labelVungleSuccess)},
        {"Sprite_Black_Fader", objectOf(hud->blackFader)},
        {"Label_Steering_Mode", objectOf(hud->labelSteeringMode)},
        {"Label_Acceleration_Mode", objectOf(hud->labelAccelerationMode)},
        {"Panel_Near_Miss", hud->nearMissCallout},
        {"Label_Near_Miss", objectOf(hud->nearMissLabel)},
        {"Label_Near_Miss_Streak", objectOf(hud->nearMissStreakLabel)},
        {"Panel_Results", results.panel},
        {"Value_Best_Score", objectOf(results.best)},
        {"Value_Distance", objectOf(results.distance)},
        {"Value_Top_Speed", objectOf(results.topSpeed)},
        {"Value_Time_Driven", objectOf(results.timeDriven)},
        {"Value_Near_Misses", objectOf(results.nearMisses)},
        {"Value_Best_Streak", objectOf(results.bestStreak)},
        {"Label_New_Best", results.newBest},
        {"Value_Chart_Top", objectOf(results.chartTop)},
    };
    handed.insert(handed.end(), std::begin(named), std::end(named));
    for (const auto& [name, obj] : handed) {
        // Ends the test at the first null, since the next line dereferences obj.
        ASSERT_NE(obj, nullptr) << name << " was handed in";
        EXPECT_EQ(obj->name(), name);
        // Comparing pointers also catches a second object of the same name, which the name check
        // alone would let pass.
        EXPECT_EQ(game->engine().activeScene().findIncludingInactive(name), obj) << name;
    }
}

TEST_F(HudWidgets, AMissingWidgetStopsTheRaceAtItsStartNamingIt) {
    struct Case {
        const char* name;
        void (*leaveOut)(game::HUDManager&);
    };
    // The lambdas capture nothing, so they convert to the plain function pointer in Case.
    for (const Case c : {Case{"Panel_Options", [](game::HUDManager& h) { h.panelOptions = nullptr; }},
                         Case{"Countdown", [](game::HUDManager& h) { h.countdown = nullptr; }},
                         Case{"WowText_3", [](game::HUDManager& h) { h.wowTexts[2] = nullptr; }}}) {
        const char* name = c.name;
        // Each case boots afresh, so one case's emptied field can't affect the next.
        c.leaveOut(*bootHud());
        try {
            frames(1);
            ADD_FAILURE() << "the race started without " << name;
        } catch (const engine::FatalError& e) {
            // Only a FatalError is caught; another exception type would fail the test.
            EXPECT_NE(std::string(e.what()).find(name), std::string::npos) << e.what();
        }
    }
}

}  // namespace
