/*
 * Registers a builder for each of the four race levels; a builder fills an empty scene with
 * everything a race needs. The replay and daily-run set-up comes first, then cameras, sound,
 * traffic, steering, the HUD or its plain controller, and last the road and its looks. Some parts
 * find others by object name while they are built, so the order of creation matters.
 */
#include "content/LevelScenes.h"

#include <string>

#include "content/CarTemplates.h"
#include "content/CrashEffects.h"
#include "content/TrafficTemplates.h"
#include "content/hud/RaceHud.h"
#include "content/looks/Looks.h"
#include "content/sound/Sounds.h"
#include "content/world/Road.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/render/RenderComponents.h"
#include "game/race/DailyRun.h"
#include "game/race/GameStateManager.h"
#include "game/race/HUDManagerNoUI.h"
#include "game/race/RaceReplay.h"
#include "game/sound/SoundManager.h"
#include "game/traffic/RandomCarSpawner.h"
#include "game/vehicle/CameraShakerMover.h"
#include "game/vehicle/ChaseCamera.h"
#include "game/vehicle/SteeringController.h"

namespace content {

namespace {

void buildRace(engine::Scene& scene, game::Level level, const RaceOptions& options) {
    (void)level;  // level looks (road set, weather, sky) are chosen by the world's builders
    // Before anything draws a random number: the recording (or the replay) starts from here.
    game::DailyRun::raceSceneBuilding();
    game::RaceReplay::raceSceneBuilding();
    scene.createObject("GameStateManager")->addComponent<game::GameStateManager>();
    scene.createObject("Replay")->addComponent<game::ReplayDirector>();

    engine::GameObject* cam = scene.createObject("Main Camera");
    cam->setTag("MainCamera");
    // The mask has every bit set but one: for a layer 3 it would be 0xFFFFFFF7. The main camera
    // thus skips the outside layer, and the chase camera below skips the cockpit layer instead.
    cam->addComponent<engine::Camera>()->cullingMask = ~(1u << CAR_OUTSIDE_LAYER);
    cam->addComponent<game::CameraShakerMover>();
    buildCrashEffects(scene, cam);
    // The chase view: switched on in place of the main camera by the camera switch.
    engine::GameObject* chase = scene.createObject("Chase Camera");
    auto* chaseCam = chase->addComponent<engine::Camera>();
    chaseCam->cullingMask = ~(1u << CAR_COCKPIT_LAYER);
    chaseCam->setEnabled(false);
    chase->addComponent<game::ChaseCamera>();
    // Must exist before buildRaceHud runs: that looks up "CameraSwitch" by name and leaves out the
    // view button when it finds none.
    scene.createObject("CameraSwitch")->addComponent<game::CameraSwitch>();

    buildSoundManager(scene, false, roadConfig().levels[game::raceLevelSlot(level)].rain);

    auto* spawner = scene.createObject("RandomCarSpawner")->addComponent<game::RandomCarSpawner>();
    spawner->lanes = trafficLanesFor(level);
    if (options.noTraffic)
        spawner->traffics.clear();
    else
        spawner->traffics = trafficPoolFor(level);

    scene.createObject("SteeringController")->addComponent<game::SteeringController>();
    if (options.hud)
        buildRaceHud(scene);
    else
        scene.createObject("RaceController")->addComponent<game::HUDManagerNoUI>();
    buildRoad(scene, level);
    addLevelLooks(scene, level);

    // An empty std::function throws when called, so runs without extras skip it.
    if (options.extras) options.extras(scene);
}

}  // namespace

void registerLevelScenes(const RaceOptions& options) {
    for (game::Level level :
         {game::Level::JAPAN, game::Level::SUBURB, game::Level::DESERT, game::Level::FOREST}) {
        // The lambda copies level and options, so the builder can run after the caller's options
        // are gone.
        engine::Engine::get().registerScene(
            std::string(game::GameStateManager::sceneNameFor(level)),
            [level, options](engine::Scene& s) { buildRace(s, level, options); });
    }
}

}  // namespace content
