#pragma once
// The touch buttons' one lookup: the HUD controller on the object "HUDManager", which every race
// scene with buttons has (its absence is a broken build).

#include <string>
#include <string_view>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "game/race/HUDManager.h"

namespace game {

inline HUDManager* findHUDManager(std::string_view who) {
    engine::GameObject* obj = engine::Engine::get().find("HUDManager");
    HUDManager* hud = obj ? obj->getComponent<HUDManager>() : nullptr;
    if (!hud) throw engine::FatalError(std::string(who) + ": no \"HUDManager\" in the scene");
    return hud;
}

}  // namespace game
