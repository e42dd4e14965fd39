/*
 * Flashes two lamps in turn from a routine that runs while sirenOn is set; setSirenOn sets that
 * flag and darkens both lamps on switching off.
 */
#include "game/traffic/AmbulanceController.h"

#include "engine/core/GameObject.h"

namespace game {

engine::Routine AmbulanceController::runSiren() {
    if (isRunning) co_return;
    while (sirenOn) {
        isRunning = true;
        isLeftOn = !isLeftOn;
        if (leftSiren) leftSiren->setActive(isLeftOn);
        if (rightSiren) rightSiren->setActive(!isLeftOn);
        // Switching off is noticed after this wait, so switching back on within it lets the same
        // routine carry on, and a second runSiren returns at the isRunning check.
        co_await engine::waitSeconds(FLASH_PERIOD);
    }
    isRunning = false;
}

void AmbulanceController::setSirenOn(bool turnOn) {
    sirenOn = turnOn;
    if (turnOn) return;  // the lamps start with runSiren
    if (leftSiren) leftSiren->setActive(false);
    if (rightSiren) rightSiren->setActive(false);
}

void AmbulanceController::blinkStarted() {
    for (engine::GameObject* g : {left_siren_obj, left_siren_obj_alt, right_siren_obj})
        if (g) g->setActive(false);
}

void AmbulanceController::blinkFinished() {
    for (engine::GameObject* g : {left_siren_obj, left_siren_obj_alt, right_siren_obj})
        if (g) g->setActive(true);
}

}  // namespace game
