/*
 * Boots the game in a fixed order: saved state goes into Globals, the services start, and a timer
 * counted in fixedUpdate then picks the moment to load the menu. The saved state comes first
 * because the menu draws its locks and cash from Globals. The loading, graphics and service steps
 * are static and keep nothing in the component, so they can also run without it.
 */
#include "game/menu/InitAndGoToMenu.h"

#include <optional>
#include <string>

#include <spdlog/spdlog.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/platform/Platform.h"
#include "engine/render/Graphics.h"
#include "game/ads/MyAdmobManager.h"
#include "game/ads/MyVideoAdManager.h"
#include "game/gameservices/MyGameCenterManagerGlobal.h"
#include "game/promo/CrossPromoManager.h"
#include "game/race/Globals.h"
#include "game/save/SaveGameManager.h"
#include "game/save/SecureSaveGameManager.h"

namespace game {

using SSGM = SecureSaveGameManager;

void InitAndGoToMenu::awake() {
    // The object must outlive its first scene, since startServices hands this component to the ad
    // layer as the host of its routines.
    engine::Engine::get().dontDestroyOnLoad(gameObject());
}

void InitAndGoToMenu::loadSavedStateIntoGlobals() {
    // Saved before the read below: with no agreement stored yet, level 1 follows its own saved
    // flag. A save that has the agreement but not this flag gets level 1 unlocked outright.
    if (!SSGM::getAgreement()) SSGM::saveInstalledAfter160(true);
    Globals::hasLevel1 = SSGM::getInstalledAfter160() ? SSGM::getHasLevel1() : true;
    for (int i = 0; i < Globals::CAR_COUNT; ++i)
        Globals::hasCar[static_cast<std::size_t>(i)] = SSGM::getHasCar(i);
    // Set after the loop, so that no saved flag can take away car 0 or the premium car.
    Globals::hasCar[0] = true;
    Globals::hasCar[Globals::PREMIUM_CAR_INDEX] = true;
    // Ownership flags of older versions move to the current keys, with a disk write each boot
    // while they remain set.
    struct Legacy {
        bool (*has)();
        int car;
    };
    for (const Legacy l : {Legacy{&SSGM::getHasCar2, 1}, Legacy{&SSGM::getHasCar3, 2},
                           Legacy{&SSGM::getHasCar4, 3}, Legacy{&SSGM::getHasCar5, 4}}) {
        if (!l.has()) continue;
        Globals::hasCar[static_cast<std::size_t>(l.car)] = true;
        SSGM::saveHasCar(l.car, true, true);
    }
    Globals::hasLevel2 = true;
    Globals::hasLevel3 = SSGM::getHasLevel3();
    Globals::totalCoins = SSGM::getTotalCoins();
    Globals::motionEffects = SaveGameManager::getMotionEffects();
    Globals::cameraView = SaveGameManager::getCameraView() == "CHASE" ? Globals::CameraView::CHASE
                                                                      : Globals::CameraView::COCKPIT;
    applySavedGraphics();
}

void InitAndGoToMenu::applySavedGraphics() {
    const std::string saved = SaveGameManager::getGraphicsQuality();
    const std::optional<engine::GraphicsQuality> q = engine::parseGraphicsQuality(saved);
    if (!q && !saved.empty()) spdlog::warn("graphics: the saved setting '{}' is unknown; using AUTO", saved);
    engine::GraphicsSettings::setQuality(q.value_or(engine::GraphicsQuality::AUTO));
    engine::GraphicsSettings::setMirror(SaveGameManager::getMirror());
}

void InitAndGoToMenu::start() {
    engine::Engine::get().platform().setTargetFrameRate(60);
    loadSavedStateIntoGlobals();
    startServices(*this);
}

void InitAndGoToMenu::startServices(engine::Component& adHost) {
    if (SSGM::getWillAuthGoogle()) MyGameCenterManagerGlobal::Authenticate();
    MyAdmobManager::init(&adHost);
    MyVideoAdManager::Init();
}

void InitAndGoToMenu::fixedUpdate() {
    crossWaitTimer += engine::Time::deltaTime();
    // This object survives the scene change and goes on ticking, so the flag keeps the load to a
    // single request.
    if (loadingStarted) return;
    if (crossWaitTimer > EARLIEST_MENU) {
        CrossPromoManager* promo = CrossPromoManager::Instance();  // created here when nothing made it yet
        // A service that already knows it has nothing to show (no source, a failed fetch, an
        // empty list) is not waited for: the longer wait is only for a promotion on its way.
        if (CrossPromoManager::AServicesInitialized || promo->HasNothingToShow()) {
            loadingStarted = true;
            engine::Engine::get().loadScene("menu");
            return;
        }
    }
    // At 2 s with a promotion still on its way neither branch fires; the first tick past 4 s loads
    // the menu whatever the service says.
    if (crossWaitTimer > LATEST_MENU) {
        loadingStarted = true;
        engine::Engine::get().loadScene("menu");
    }
}

}  // namespace game
