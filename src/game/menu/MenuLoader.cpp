#include "game/menu/MenuLoader.h"

#include <spdlog/spdlog.h>

#include "engine/core/Engine.h"
#include "game/race/GameStateManager.h"

namespace game {

std::string MenuLoader::nextSceneName() {
    const std::string& next = GameStateManager::menuToLoad;
    if (next == "game" || next == "restart") return GameStateManager::getSelectedLevelName();
    return next;
}

void MenuLoader::start() {
    const std::string next = nextSceneName();
    auto& eng = engine::Engine::get();
    if (!eng.hasScene(next)) {
        // Nothing in the game sets such a value: a broken build.
        throw engine::FatalError("menu_loader: no scene named '" + next + "'");
    }
    eng.loadScene(next);
}

}  // namespace game
