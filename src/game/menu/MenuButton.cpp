/*
 * Registers a click handler that forwards to a named handler on the target, resolved at each
 * click, so a bad name shows up only then, as a logged warning.
 */
#include "game/menu/MenuButton.h"

#include <spdlog/spdlog.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

namespace game {

void MenuButton::awake() {
    registerHandler("OnClick", [this] { OnClick(); });
}

bool MenuButton::OnClick() {
    if (!target || target->pendingDestroy()) {
        spdlog::warn("MenuButton on '{}': no target for {}", gameObject()->name(), handler);
        return false;
    }
    // Tests whether an argument is set, not its value: 0 is still passed as the whole number 0, so
    // carPressed can receive car 0.
    const engine::HandlerArg arg =
        argument ? engine::HandlerArg::ofInt(*argument) : engine::HandlerArg::none();
    std::string error;
    if (engine::Engine::get().callHandler(target, handler, arg, error)) return true;
    spdlog::warn("MenuButton on '{}': {}", gameObject()->name(), error);
    return false;
}

}  // namespace game
