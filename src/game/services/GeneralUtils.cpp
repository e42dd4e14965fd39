/*
 * Opens web and store pages whose addresses live in the settings, and passes share clicks on. The
 * three page methods differ only in the key they hand to openSetting, which reads the setting
 * afresh on each call.
 */
#include "game/services/GeneralUtils.h"

#include <spdlog/spdlog.h>

#include "engine/core/Engine.h"
#include "engine/core/Settings.h"
#include "engine/ui/Localization.h"
#include "engine/ui/Notice.h"
#include "game/promo/CrossPromoManager.h"

namespace game {

bool GeneralUtils::openSetting(std::string_view key) {
    const std::string url = engine::Settings::instance().getString(std::string(key));
    // An empty address is caught here, before CrossPromoManager, so the player gets a notice
    // rather than a click without effect.
    if (url.empty()) {
        spdlog::warn("links: the setting {} holds no address", key);
        engine::Notice::show(engine::Localization::get("notice_link_unavailable"));
        return false;
    }
    return CrossPromoManager::OpenLink(url);
}

bool GeneralUtils::goToAppPage() {
    return openSetting("links.appPage");
}
bool GeneralUtils::openMoreAppsPage() {
    return openSetting("links.moreApps");
}
bool GeneralUtils::goToLumoPage() {
    return openSetting("store.lumo");
}

void ShareButton::awake() {
    registerHandler("OnClick", [this] { OnClick(); });
}

void ShareButton::start() {
    osdManager_ = engine::Engine::get().find("HUDManager");
}

void ShareButton::OnClick() {
    if (osdManager_) engine::Engine::get().sendMessage(osdManager_, "shareScreenPressed", {});
}

}  // namespace game
