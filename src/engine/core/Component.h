#pragma once
// The base of every behaviour. Callbacks are virtual and do nothing by default. The engine calls
// awake when the component is created (at the end of its batch, see Engine::beginBatch), onEnable
// when it becomes enabled with its object active, start once before its first update,
// update/fixedUpdate/lateUpdate while it is enabled and its object active, onDisable when either
// ends, and onDestroy when it goes (docs/architecture.md, "The frame").

#include <coroutine>
#include <string>
#include <string_view>
#include <vector>

#include <spdlog/spdlog.h>  // per-component debug lines

#include "engine/core/Handler.h"

namespace engine {

class GameObject;
class Transform;
class Collider;
class Routine;

class Component {
  public:
    Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;
    virtual ~Component();

    // Components with a lower order start, update and step first; ties keep creation order. By
    // default the type's row in the frame-order table (ExecutionOrder.h). Read once, when the
    // engine first puts the component in its frame.
    virtual int executionOrder() const;
    // The type's name as handlers and dumps print it.
    virtual std::string_view typeName() const = 0;

    virtual void awake() {}
    virtual void onEnable() {}
    virtual void start() {}
    virtual void update() {}
    virtual void fixedUpdate() {}
    virtual void lateUpdate() {}
    virtual void onDisable() {}
    virtual void onDestroy() {}
    virtual void onTriggerEnter(Collider*) {}
    virtual void onTriggerStay(Collider*) {}
    virtual void onTriggerExit(Collider*) {}
    virtual void onApplicationPause(bool) {}

    GameObject* gameObject() const { return owner_; }
    Transform* transform() const;
    bool enabled() const { return enabled_; }
    void setEnabled(bool on);
    // Enabled, and its object active in the hierarchy.
    bool isActiveAndEnabled() const;
    bool started() const { return started_; }
    bool destroyed() const { return destroyed_; }

    // Runs the routine at once up to its first wait; it then belongs to this component.
    void startRoutine(Routine routine);
    void stopAllRoutines();

    // Publishes a handler callable by name (call OBJECT HANDLER [ARG], widgets, the Back key).
    void registerHandler(std::string name, std::function<void()> fn);
    void registerHandler(std::string name, HandlerParam param, std::function<void(const HandlerArg&)> fn);
    const HandlerEntry* findHandler(std::string_view name) const;

    // Per-component debug log flag, off by default: most diagnostic lines of a component go
    // through debugLog and cost one branch while it is off.
    bool logDebug = false;
    template <class... Args>
    void debugLog(spdlog::format_string_t<Args...> fmt, Args&&... args) const {
        if (logDebug) spdlog::info("[{}] {}", typeName(), fmt::format(fmt, std::forward<Args>(args)...));
    }

  private:
    friend class GameObject;
    friend class Engine;
    GameObject* owner_ = nullptr;
    bool enabled_ = true;
    bool started_ = false;
    bool awoken_ = false;
    bool destroyed_ = false;
    int order_ = 0;  // executionOrder(), as read when the component joined the frame
    // Whether onEnable was the last of onEnable/onDisable delivered.
    bool enableDelivered_ = false;
    std::vector<HandlerEntry> handlers_;
};

}  // namespace engine
