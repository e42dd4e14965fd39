/*
 * Keeps a list of box colliders and, after each fixed step, compares their world boxes pair by
 * pair to report contacts that begin, last or end. Colliders register in awake() and leave in
 * onDestroy(). afterFixedStep() works in phases: it computes bounds, builds the new contact list,
 * derives events by comparing it with the previous list, swaps the lists and only then delivers.
 * Callbacks can therefore change colliders freely, and each event is checked again just before it
 * is delivered.
 */
#include "engine/physics/Collider.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include <glm/gtc/quaternion.hpp>
#include <glm/mat3x3.hpp>

#include "engine/core/GameObject.h"

namespace engine {

// ---------------------------------------------------------------- Collider

std::string_view Collider::tag() const {
    return gameObject()->tag();
}

void Collider::worldBounds(glm::vec3& min, glm::vec3& max) const {
    const Transform* t = gameObject()->transform();
    const glm::vec3 mid = t->transformPoint(center);
    const glm::vec3 half = 0.5f * size * glm::abs(t->lossyScale());
    // The axis-aligned extent of a rotated box: |R| applied to its half sizes.
    const glm::mat3 r = glm::mat3_cast(t->rotation());
    glm::vec3 ext(0.0f);
    // Each world axis sums what the three local axes add to it. Half sizes of 1 turned 45 degrees
    // about y give x = 0.707 + 0.707 = 1.414, while y stays 1.
    for (int col = 0; col < 3; ++col)
        for (int row = 0; row < 3; ++row) ext[row] += std::fabs(r[col][row]) * half[col];
    min = mid - ext;
    max = mid + ext;
}

void Collider::awake() {
    // The system is looked up only here, so a collider that wakes while none exists stays
    // unregistered and system_ remains null.
    system_ = TriggerSystem::instance();
    if (system_) system_->add(this);
}

void Collider::onDisable() {
    if (system_) system_->dropContacts(this);
}

void Collider::onDestroy() {
    if (system_) system_->remove(this);
    system_ = nullptr;
}

// ---------------------------------------------------------------- TriggerSystem

namespace {

const GameObject* rootOf(const GameObject* g) {
    while (const Transform* p = g->transform()->parent()) g = p->gameObject();
    return g;
}

// The comparisons are strict, so boxes that only share a face do not overlap: for 0..1 and 1..2 on
// one axis, 1 < 1 is false.
template <class B>
bool overlaps(const B& a, const B& b) {
    return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y &&
           a.min.z < b.max.z && b.min.z < a.max.z;
}

}  // namespace

TriggerSystem::TriggerSystem() {
    assert(!s_instance && "one trigger system at a time");
    s_instance = this;
    colliders_.reserve(RESERVED_COLLIDERS);
    contacts_.reserve(RESERVED_CONTACTS);
    nextContacts_.reserve(RESERVED_CONTACTS);
    events_.reserve(RESERVED_CONTACTS);
    bounds_.reserve(RESERVED_COLLIDERS);
}

TriggerSystem::~TriggerSystem() {
    // Colliders may outlive the system; with a null pointer their onDisable() and onDestroy() skip
    // the calls into it.
    for (Collider* c : colliders_) c->system_ = nullptr;
    if (Engine* e = Engine::tryGet()) e->removeSystem(this);
    if (s_instance == this) s_instance = nullptr;
}

void TriggerSystem::add(Collider* c) {
    colliders_.push_back(c);
}

void TriggerSystem::remove(Collider* c) {
    // Contacts hold raw pointers, so they must go before the collider does.
    dropContacts(c);
    colliders_.erase(std::remove(colliders_.begin(), colliders_.end(), c), colliders_.end());
}

void TriggerSystem::dropContacts(const Collider* c) {
    contacts_.erase(std::remove_if(contacts_.begin(), contacts_.end(),
                                   [c](const Contact& k) { return k.a == c || k.b == c; }),
                    contacts_.end());
    // Events still to be delivered in this step are skipped by the liveness check on delivery.
}

bool TriggerSystem::live(const Collider* c) {
    return !c->destroyed() && c->isActiveAndEnabled() && !c->gameObject()->pendingDestroy();
}

// Matches the pair in either order and searches contacts_ linearly. During afterFixedStep() the
// answer depends on the swap: the previous step's contacts before it, this step's after it.
bool TriggerSystem::touching(const Collider* a, const Collider* b) const {
    return std::any_of(contacts_.begin(), contacts_.end(),
                       [a, b](const Contact& k) { return (k.a == a && k.b == b) || (k.a == b && k.b == a); });
}

void TriggerSystem::sceneUnloading() {
    // The scene's colliders remove themselves as they are destroyed; nothing is delivered.
    events_.clear();
}

void TriggerSystem::afterFixedStep() {
    std::vector<Bounds>& bounds = bounds_;
    const std::size_t n = colliders_.size();
    bounds.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        Bounds& b = bounds[i];
        b.live = live(colliders_[i]);
        // The other fields of a skipped entry are left from an earlier step, so the loops below
        // must test live before they use them.
        if (!b.live) continue;
        colliders_[i]->worldBounds(b.min, b.max);
        b.root = rootOf(colliders_[i]->gameObject());
    }

    nextContacts_.clear();
    events_.clear();
    for (std::size_t i = 0; i < n; ++i) {
        if (!bounds[i].live) continue;
        Collider* a = colliders_[i];
        // Starting at i + 1 visits each pair once and never pairs a collider with itself.
        for (std::size_t j = i + 1; j < n; ++j) {
            if (!bounds[j].live) continue;
            Collider* b = colliders_[j];
            if (!a->isTrigger && !b->isTrigger) continue;
            if (bounds[i].root == bounds[j].root) continue;
            if (!overlaps(bounds[i], bounds[j])) continue;
            nextContacts_.push_back({a, b});
            // contacts_ still holds the previous step here, so a pair found in it is a Stay and a
            // new one an Enter.
            events_.push_back({touching(a, b) ? EventKind::Stay : EventKind::Enter, a, b});
        }
    }
    // What was in contact before and is missing now gets an Exit. Pairs removed by dropContacts()
    // are no longer in contacts_, so they produce none.
    for (const Contact& k : contacts_) {
        const bool still = std::any_of(nextContacts_.begin(), nextContacts_.end(), [&k](const Contact& m) {
            return (m.a == k.a && m.b == k.b) || (m.a == k.b && m.b == k.a);
        });
        if (!still) events_.push_back({EventKind::Exit, k.a, k.b});
    }
    // Swapped before delivery, so that dropContacts() called from a callback acts on the current
    // list and the touching() check below sees it.
    contacts_.swap(nextContacts_);

    // Callbacks may enable, disable, deactivate or create colliders; they never see a half-built
    // contact list, and a pair whose collider went dark meanwhile gets nothing more.
    for (std::size_t e = 0; e < events_.size(); ++e) {
        // Copied, and the loop runs by index, because sceneUnloading() clears events_ and may be
        // reached from a callback.
        const Event ev = events_[e];
        for (int side = 0; side < 2; ++side) {
            Collider* to = side == 0 ? ev.a : ev.b;
            Collider* other = side == 0 ? ev.b : ev.a;
            // Tested for each side, since the callbacks of the first side may have disabled either
            // collider.
            if (!live(ev.a) || !live(ev.b)) break;
            // Catches a collider that was disabled and enabled again during delivery: it is live,
            // but its contact is gone. An Exit is exempt because its pair has already left
            // contacts_.
            if (ev.kind != EventKind::Exit && !touching(ev.a, ev.b)) break;
            deliver(ev.kind, to, other);
        }
    }
    events_.clear();
}

void TriggerSystem::deliver(EventKind kind, Collider* to, Collider* other) {
    GameObject* obj = to->gameObject();
    // By index: a callback may add components to the object.
    for (std::size_t i = 0; i < obj->components().size(); ++i) {
        Component* c = obj->components()[i].get();
        // As with fixedUpdate: only components that are enabled and have started.
        if (c->destroyed() || !c->started() || !c->isActiveAndEnabled()) continue;
        switch (kind) {
            case EventKind::Enter:
                c->onTriggerEnter(other);
                break;
            case EventKind::Stay:
                c->onTriggerStay(other);
                break;
            case EventKind::Exit:
                c->onTriggerExit(other);
                break;
        }
    }
}

}  // namespace engine
