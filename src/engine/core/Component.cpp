/*
 * Connects a component to the engine that drives it. Enable changes and routines are forwarded to
 * the one running Engine, so these calls need an engine to exist. Named handlers stay in the
 * component's own list, where Engine's callHandler and sendMessage look them up.
 */
#include "engine/core/Component.h"

#include "engine/core/Engine.h"
#include "engine/core/ExecutionOrder.h"
#include "engine/core/GameObject.h"

namespace engine {

Component::~Component() = default;

int Component::executionOrder() const {
    return ExecutionOrder::of(typeName());
}

Transform* Component::transform() const {
    return owner_->transform();
}

void Component::setEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    // Before awake only the flag changes, and the engine reads it when it delivers the first
    // enable state.
    if (awoken_ && !destroyed_) Engine::get().componentEnabledChanged(this);
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && owner_ && owner_->activeInHierarchy();
}

void Component::startRoutine(Routine routine) {
    Engine::get().routines().start(this, std::move(routine));
}

void Component::stopAllRoutines() {
    Engine::get().routines().stopAll(this);
}

void Component::registerHandler(std::string name, std::function<void()> fn) {
    // The wrapper drops the argument, so both kinds of handler are stored and called alike.
    handlers_.push_back(
        {std::move(name), HandlerParam::None, [f = std::move(fn)](const HandlerArg&) { f(); }});
}

void Component::registerHandler(std::string name, HandlerParam param,
                                std::function<void(const HandlerArg&)> fn) {
    handlers_.push_back({std::move(name), param, std::move(fn)});
}

const HandlerEntry* Component::findHandler(std::string_view name) const {
    for (const auto& h : handlers_)
        if (h.name == name) return &h;
    return nullptr;
}

}  // namespace engine
