#pragma once
// The tween engine: owns the pooled tweens and steps them once per frame, after routines
// (EngineSystem::frameStep): game-time tweens by the scaled frame time, real-time ones by the
// real frame time, so that with the time scale at 1e-8 the first stand still and the others go on.
//
// Lifetime: a tween references up to three objects (its owner, its update target, its completion
// target) and dies, without completing, when any of them is destroyed. Tweens of an inactive
// owner hold still. Handlers called by a tween may start or kill tweens.
//
// Create one after the Engine and add it with Engine::addSystem. Tweens (the static facade)
// starts tweens on the system alive now.

#include <cstddef>
#include <memory>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/Engine.h"  // EngineSystem
#include "engine/tween/Tween.h"

namespace engine {

class GameObject;

class TweenSystem final : public EngineSystem {
  public:
    // Pool capacity made at construction; grows (rarely) past it.
    static constexpr std::size_t INITIAL_POOL = 128;

    TweenSystem();
    ~TweenSystem() override;
    TweenSystem(const TweenSystem&) = delete;
    TweenSystem& operator=(const TweenSystem&) = delete;

    static TweenSystem* instance() { return s_instance; }

    // A new tween, configured by the caller through the chainable setters.
    Tween& valueTo(GameObject* owner, float from, float to, float seconds);
    Tween& moveTo(GameObject* obj, const glm::vec3& localTarget, float seconds);
    Tween& moveBy(GameObject* obj, const glm::vec3& localOffset, float seconds);

    // Kills (without completing) every tween that references the object; with a channel, only
    // the tweens of that owner and channel.
    void killAll(const GameObject* obj);
    void killChannel(const GameObject* owner, int channel, const Tween* except = nullptr);
    void killEverything();
    bool isTweening(const GameObject* obj) const;
    std::size_t activeCount() const;
    // Tween objects made so far (the pool's size).
    std::size_t poolSize() const { return storage_.size(); }

    // Steps every tween; called by the engine after routines.
    void frameStep(float dt, float unscaledDt) override;
    // Steps as frameStep does; for tests that drive the system without an engine frame.
    void step(float gameDt, float realDt) { frameStep(gameDt, realDt); }

    // Called as referenced objects are destroyed (by the anchor component the system attaches).
    void objectDestroyed(const GameObject* obj);

  private:
    friend class Tween;
    Tween& acquire();
    void watch(GameObject* obj);
    void attachAnchors();
    bool objectExists(const GameObject* obj) const;
    void recycleDone();

    std::vector<std::unique_ptr<Tween>> storage_;
    std::vector<Tween*> free_;
    std::vector<Tween*> active_;
    std::vector<GameObject*> unanchored_;  // objects that got their first tween this frame
    std::uint64_t nextSerial_ = 1;
    int stepping_ = 0;
    static inline TweenSystem* s_instance = nullptr;
};

// Starts tweens on the TweenSystem alive now. Without one (a test that set up no tween engine),
// the call is logged once and the returned tween never runs.
class Tweens {
  public:
    static Tween& valueTo(GameObject* owner, float from, float to, float seconds);
    static Tween& moveTo(GameObject* obj, const glm::vec3& localTarget, float seconds);
    static Tween& moveBy(GameObject* obj, const glm::vec3& localOffset, float seconds);
    static void killAll(const GameObject* obj);
    static void killChannel(const GameObject* owner, int channel);
    static bool isTweening(const GameObject* obj);
};

}  // namespace engine
