#pragma once
// Box colliders and the trigger system that reports their contacts.
//
// No rigid bodies: objects are moved by their components, and the only physics is overlap.
// After every fixed step the TriggerSystem finds which boxes overlap and delivers, to the enabled,
// started components of BOTH objects of each pair, with the other collider as argument:
//   onTriggerEnter  in the first step a pair overlaps,
//   onTriggerStay   in every later step while it still overlaps,
//   onTriggerExit   in the first step it no longer does.
// A pair counts only if at least one side is a trigger. Colliders of one object tree (one root)
// never touch each other: a vehicle's own volumes are one body.
// Disabling a collider, or deactivating its object, ends its contacts at once and silently: no
// exit is delivered, and a contact found again later starts with a fresh enter.

#include <cstddef>
#include <string_view>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/Component.h"
#include "engine/core/Engine.h"

namespace engine {

class TriggerSystem;
class GameObject;

// An oriented box around the object: `center` and `size` in the object's local units (scaled
// by its world scale). Its world bounds are the axis-aligned box around the rotated box.
class Collider : public Component {
  public:
    std::string_view typeName() const override { return "Collider"; }

    glm::vec3 center{0.0f};
    glm::vec3 size{1.0f};
    // A trigger reports contacts; a plain box is only found by triggers.
    bool isTrigger = false;

    // The object's tag, which contact handlers read to tell volumes apart.
    std::string_view tag() const;
    // World-space axis-aligned bounds.
    void worldBounds(glm::vec3& min, glm::vec3& max) const;

    void awake() override;
    void onDisable() override;
    void onDestroy() override;

  private:
    friend class TriggerSystem;
    TriggerSystem* system_ = nullptr;
};

// Finds overlaps after each fixed step. One per engine: construct it, then add it to the engine
// (Engine::addSystem); colliders created while it exists register with it. Storage is reserved up
// front so a steady fixed step never allocates.
class TriggerSystem final : public EngineSystem {
  public:
    static constexpr std::size_t RESERVED_COLLIDERS = 1024;
    static constexpr std::size_t RESERVED_CONTACTS = 1024;

    TriggerSystem();
    ~TriggerSystem() override;
    TriggerSystem(const TriggerSystem&) = delete;
    TriggerSystem& operator=(const TriggerSystem&) = delete;

    // The system colliders register with, or nullptr when none exists.
    static TriggerSystem* instance() { return s_instance; }

    void afterFixedStep() override;
    void sceneUnloading() override;

    // Number of pairs in contact now (for tests and dumps).
    std::size_t contactCount() const { return contacts_.size(); }
    bool touching(const Collider* a, const Collider* b) const;

  private:
    friend class Collider;
    struct Contact {
        Collider* a;
        Collider* b;
    };
    enum class EventKind { Enter, Stay, Exit };
    struct Event {
        EventKind kind;
        Collider* a;
        Collider* b;
    };

    void add(Collider* c);
    void remove(Collider* c);
    // Drops every contact of c without callbacks (and any event not yet delivered).
    void dropContacts(const Collider* c);
    static bool live(const Collider* c);
    static void deliver(EventKind kind, Collider* to, Collider* other);

    static inline TriggerSystem* s_instance = nullptr;
    std::vector<Collider*> colliders_;
    std::vector<Contact> contacts_;      // pairs overlapping after the last step
    std::vector<Contact> nextContacts_;  // scratch for the step being judged
    struct Bounds {
        glm::vec3 min, max;
        const GameObject* root;
        bool live;
    };

    std::vector<Event> events_;   // scratch: callbacks of this step, delivered last
    std::vector<Bounds> bounds_;  // scratch: per collider, this step's world box
};

}  // namespace engine
