// The state as scripts and tests read it: one JSON object on one line. Fields exist only where the
// current scene has what they describe; names never change once printed.

#include <cmath>
#include <string>

#include <nlohmann/json.hpp>

#include "app/Game.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/JsonText.h"  // dumps survive texts that are not UTF-8
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/platform/Platform.h"
#include "engine/render/RenderComponents.h"
#include "engine/ui/Localization.h"
#include "engine/ui/UIRoot.h"
#include "engine/ui/Widgets.h"
#include "game/ads/MyVideoAdManager.h"
#include "game/gameservices/MyGameCenterManagerGlobal.h"
#include "game/input/GUIButton.h"
#include "game/menu/MManager.h"
#include "game/menu/MenuButton.h"
#include "game/menu/MenuFocus.h"
#include "game/race/Autopilot.h"
#include "game/race/GameStateManager.h"
#include "game/race/Globals.h"
#include "game/race/HUDManager.h"
#include "game/race/RaceResults.h"
#include "game/save/SaveGameManager.h"
#include "game/save/SecureSaveGameManager.h"
#include "game/sound/SoundManager.h"
#include "game/traffic/RandomCarSpawner.h"
#include "game/traffic/TrafficMover.h"
#include "game/vehicle/CarCollisionDetector.h"
#include "game/vehicle/CarMover.h"

namespace app {

namespace {

using json = nlohmann::ordered_json;
using GSM = game::GameStateManager;

// Six significant decimals keep dumps readable and stable.
double tidy(double v) {
    if (!std::isfinite(v)) return v;
    return std::round(v * 1e6) / 1e6;
}

std::string str(std::string_view s) {
    return std::string(s);
}

// The buttons and sliders a finger could press now (the topmost at their centre), each with its
// centre in pixels, origin bottom-left as touches are given: where a player, or a window test's
// mouse, would press them.
json reachableButtons() {
    json buttons = json::object();
    if (!engine::UIRoot::instance()) return buttons;
    for (const engine::UICollider* c : engine::UICollider::all()) {
        engine::GameObject* o = c->gameObject();
        if (!c->hitTestable() || o->name().empty()) continue;
        if (!o->getComponent<game::MenuButton>() && !o->getComponent<game::GUIButton>() &&
            !o->getComponent<engine::UISlider>())
            continue;
        const glm::vec3 at = o->transform()->position();
        if (engine::UIRoot::hitTest({at.x, at.y}) != o) continue;
        const glm::vec2 px = engine::UIRoot::uiToPixels({at.x, at.y});
        buttons[o->name()] = {tidy(px.x), tidy(px.y)};
    }
    return buttons;
}

}  // namespace

std::string Game::dumpJson() const {
    auto& eng = *engine_;
    json j;
    j["frame"] = engine::Time::frameCount();
    j["time"] = tidy(engine::Time::time());
    j["realTime"] = tidy(engine::Time::realtimeSinceStartup());
    j["timeScale"] = tidy(engine::Time::timeScale());
    j["scene"] = eng.activeScene().name();
    j["gameState"] = str(game::toString(GSM::gameState));
    j["carState"] = str(game::toString(GSM::carState));
    j["carHitState"] = str(game::toString(GSM::carHitState));
    j["controllerMode"] = str(game::toString(GSM::controllerMode));
    j["accelerationMode"] = str(game::toString(GSM::accelerationMode));

    if (engine::GameObject* body = eng.findWithTag("body")) {
        if (auto* car = body->getComponent<game::CarMover>()) {
            j["car"] = {{"speed", tidy(car->getSpeed())},
                        {"gear", car->curGear},
                        {"rpm", tidy(car->curRpm)},
                        {"horizontal", tidy(car->getHorizontal())},
                        {"x", tidy(car->getPosX())},
                        {"z", tidy(car->getPosZ())},
                        {"enabled", car->enabled()},
                        {"changingGear", car->changingGear},
                        {"maxSpeed", tidy(car->getMaxSpeed())},
                        {"gasPressed", car->gasPressed},
                        {"brakePressed", car->brakePressed},
                        {"spotlight", car->spotLight && car->spotLight->enabled()}};
        }
    }
    if (engine::GameObject* s = eng.find("RandomCarSpawner")) {
        if (auto* spawner = s->getComponent<game::RandomCarSpawner>()) {
            json active = json::array();
            for (const game::TrafficMover* tm : spawner->activeTrafficList)
                active.push_back({{"lane", tm->getLaneNo()},
                                  {"x", tidy(tm->getPosX())},
                                  {"z", tidy(tm->getPosZ())},
                                  {"speed", tidy(tm->getSpeed())},
                                  {"big", tm->isBig},
                                  {"speedy", tm->isSpeedy},
                                  {"ambulance", tm->isAmbulance}});
            j["traffic"] = {{"maxActive", spawner->maxActiveTrafficNo},
                            {"parked", spawner->passiveTrafficList.size()},
                            {"active", active}};
        }
    }
    json hasCar = json::array();
    for (bool b : game::Globals::hasCar) hasCar.push_back(b);
    j["globals"] = {{"totalCoins", game::Globals::totalCoins},
                    {"hasCar", hasCar},
                    {"hasLevel1", game::Globals::hasLevel1},
                    {"hasLevel2", game::Globals::hasLevel2},
                    {"hasLevel3", game::Globals::hasLevel3},
                    {"selectedCar", game::Globals::selectedCar},
                    {"selectedLevel", str(game::toString(GSM::selectedLevel))},
                    {"trafficWarmedUp", game::Globals::trafficWarmedUp}};
    // What the preference store holds for the player's progress and choices (in a fresh process:
    // what the last run confirmed to disk).
    using SGM = game::SaveGameManager;
    j["saved"] = {{"totalCoins", game::SecureSaveGameManager::getTotalCoins()},
                  {"bestScore", tidy(SGM::getBestSprintScoreNormal())},
                  {"steering", SGM::getSteeringMode()},
                  {"acceleration", SGM::getAccelerationMode()},
                  {"language", SGM::getLanguage()},
                  {"soundVolume", tidy(SGM::getSoundVolume())},
                  {"musicVolume", tidy(SGM::getMusicVolume())}};
    j["stats"] = {{"timesCrashed", GSM::timesCrashed},
                  {"timesBrakePressed", GSM::timesBrakePressed},
                  {"nearMisses", game::CarCollisionDetector::nearMisses}};
    if (engine::GameObject* s = eng.find("SoundManager")) {
        if (auto* sm = s->getComponent<game::SoundManager>()) {
            std::vector<std::string_view> names;
            sm->playingChannels(names);
            json playing = json::array();
            for (std::string_view n : names) playing.push_back(std::string(n));
            j["sound"] = {{"soundVolume", tidy(game::SoundManager::soundVolume)},
                          {"musicVolume", tidy(game::SoundManager::musicVolume)},
                          {"enginePitch", tidy(sm->carEnginePitch())},
                          {"playing", playing}};
        }
    }
    if (engine::GameObject* h = eng.find("HUDManager")) {
        if (auto* hud = h->getComponent<game::HUDManager>()) {
            auto text = [](const engine::UILabel* l) { return l ? l->text : std::string(); };
            json panels = json::object();
            for (const auto& p : hud->dumpedPanels())
                panels[str(p.name)] = *p.obj && (*p.obj)->activeInHierarchy();
            j["hud"] = {{"curScore", tidy(game::HUDManager::curScore)},
                        {"scoreText", text(hud->scoreText)},
                        {"speedText", text(hud->speedText)},
                        {"countdownText", hud->countdown && hud->countdown->gameObject()->activeInHierarchy()
                                              ? hud->countdown->text
                                              : std::string()},
                        {"paused", hud->paused},
                        {"curMenu", hud->curMenu},
                        {"finalizedScore", hud->finalizedScore},
                        {"closeDialogCallback", game::HUDManager::closeDialogCallback},
                        {"panels", panels}};
            // Once the run has ended: what the game-over screen shows, its numbers as they are.
            if (const game::RaceResults& r = hud->results; r.ended)
                j["results"] = {
                    {"score", r.score},           {"coins", r.coins},     {"distanceKm", r.distanceKm},
                    {"topSpeed", r.topSpeed},     {"seconds", r.seconds}, {"nearMisses", r.nearMisses},
                    {"bestStreak", r.bestStreak}, {"best", r.best},       {"newBest", r.newBest}};
        }
    }
    if (engine::GameObject* mo = eng.find("MManager")) {
        if (auto* m = mo->getComponent<game::MManager>()) {
            json panels = json::object();
            for (const engine::GameObject* p :
                 {m->carsDialog, m->levelsDialog, m->freeCoinsDialog, m->noVidDialog, m->congratsRewardDialog,
                  m->confirmExitDialog, m->optionsDialog, m->rateOnlyDialog, m->crossMainDialog,
                  m->agreementPanel})
                if (p) panels[p->name()] = p->activeInHierarchy();
            j["menu"] = {
                {"currentMenu", m->currentMenu},
                {"takesInput", m->menuTakesInput()},
                {"totalCoinsText", m->totalCoinsLabelMenu ? m->totalCoinsLabelMenu->text : std::string()},
                {"panels", panels}};
            if (engine::GameObject* f = eng.find("MenuFocus"))
                if (auto* focus = f->getComponent<game::MenuFocus>())
                    j["menu"]["focused"] = focus->focused() ? focus->focused()->name() : std::string();
        }
    }
    j["language"] = engine::Localization::language();
    j["videoAvailable"] = game::MyVideoAdManager::IsVideoAvailable();
    j["signedIn"] = game::MyGameCenterManagerGlobal::IsSignedIn();
    j["keepScreenOn"] = platform_->keepScreenOn();
    j["drivingControls"] = platform_->drivingControls();
    j["buttons"] = reachableButtons();
    return engine::jsonText(j);
}

std::string Game::summaryJson() const {
    json j;
    j["autopilot"] = true;
    j["level"] = str(game::toString(GSM::selectedLevel));
    j["car"] = game::Globals::selectedCar;
    j["frames"] = frames_;
    j["simulatedSeconds"] = tidy(static_cast<double>(frames_) * FRAME);
    if (engine::GameObject* a = engine_->find("Autopilot")) {
        if (auto* pilot = a->getComponent<game::Autopilot>()) {
            j["distance"] = tidy(pilot->distance);
            j["topSpeed"] = tidy(pilot->topSpeed);
            j["laneChanges"] = pilot->laneChanges;
            j["flashes"] = pilot->flashes;
        }
    }
    if (engine::GameObject* body = engine_->findWithTag("body"))
        if (auto* car = body->getComponent<game::CarMover>()) {
            j["finalSpeed"] = tidy(car->getSpeed());
            j["gear"] = car->curGear;
        }
    j["gameState"] = str(game::toString(GSM::gameState));
    if (engine_->find("HUDManager")) j["score"] = tidy(game::HUDManager::curScore);
    j["crashes"] = GSM::timesCrashed;
    j["nearMisses"] = game::CarCollisionDetector::nearMisses;
    return engine::jsonText(j);
}

}  // namespace app
