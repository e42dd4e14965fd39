#include "game/race/FirstRaceHint.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/ui/Widgets.h"
#include "game/input/Controls.h"
#include "game/race/GameStateManager.h"
#include "game/save/SaveGameManager.h"

namespace game {

void FirstRaceHint::start() {
    // The autopilot reads no hints, and a run of it must not use up the player's one showing.
    done = SaveGameManager::getFirstRaceHintSeen() || engine::Engine::get().find("Autopilot") != nullptr ||
           !panel;
    if (panel) panel->setActive(false);
}

bool FirstRaceHint::dismissInput() {
    using engine::Input;
    if (Controls::menu().pressed(MenuMove::Confirm) || Controls::menu().pressed(MenuMove::Back)) return true;
    // The pedals of the keyboard and the pads, as the touch pedals' fingers are taps.
    if (actionPressed(Action::Gas) || actionPressed(Action::Brake)) return true;
    for (int i = 0; i < Input::touchCount(); ++i)
        if (Input::getTouch(i).phase == engine::TouchPhase::Began) return true;
    return false;
}

void FirstRaceHint::update() {
    if (done) return;
    if (!showing) {
        if (GameStateManager::gameState != GameState::RUNNING) return;
        showing = true;
        shownSeconds = 0;
        panel->setActive(true);
        SaveGameManager::saveFirstRaceHintSeen(true);
        return;  // the touch that may have started the race is not a dismissal
    }
    shownSeconds += engine::Time::deltaTime();
    if (GameStateManager::gameState != GameState::RUNNING || shownSeconds >= SHOW_SECONDS || dismissInput())
        dismiss();
}

void FirstRaceHint::dismiss() {
    showing = false;
    done = true;
    if (panel) panel->setActive(false);
}

const engine::UILabel* FirstRaceHint::shownLabel() const {
    return showing && label ? label : nullptr;
}

}  // namespace game
