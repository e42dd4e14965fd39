/*
 * On a click, looks through the target's components for the named type and runs its named handler
 * without an argument, returning whether it ran.
 */
#include "game/input/GUIButton.h"

#include <spdlog/spdlog.h>

#include "engine/core/GameObject.h"

namespace game {

void GUIButton::awake() {
    registerHandler("OnClick", [this] { OnClick(); });
}

bool GUIButton::OnClick() {
    if (!instance || instance->pendingDestroy()) {
        spdlog::warn("GUIButton on '{}': no target object for {}.{}", gameObject()->name(), className,
                     functionName);
        return false;
    }
    for (const auto& c : instance->components()) {
        if (c->destroyed() || c->typeName() != className) continue;
        const engine::HandlerEntry* h = c->findHandler(functionName);
        // The search ends at the first live component of the type, so a second one is not tried
        // when this one lacks a usable handler.
        if (!h || h->param != engine::HandlerParam::None) break;
        h->fn(engine::HandlerArg::none());
        return true;
    }
    spdlog::warn("GUIButton on '{}': '{}' has no {}.{}()", gameObject()->name(), instance->name(), className,
                 functionName);
    return false;
}

}  // namespace game
