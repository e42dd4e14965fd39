/*
 * Starts, steps and kills tweens that live in a pool. acquire() takes a tween from free_, or makes
 * one, and puts it in active_; frameStep() runs the active ones and recycleDone() hands the
 * finished ones back to free_. Killing a tween only sets done_, so handlers can do it while the
 * step loop walks active_. Objects passed to watch() get an anchor component at the next step,
 * whose onDestroy() reports to objectDestroyed(). The static Tweens functions forward to the
 * current instance.
 */
#include "engine/tween/TweenSystem.h"

#include <algorithm>

#include <spdlog/spdlog.h>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"

namespace engine {

namespace {

// Put on every object a tween refers to: when the object is destroyed, its tweens die with it.
// Attached between frames' work (at the start of the tween step), never while the engine walks
// the object's components.
class TweenAnchor final : public Component {
  public:
    std::string_view typeName() const override { return "TweenAnchor"; }
    void onDestroy() override {
        // Looked up at the time of destruction, as the system may be gone by then.
        if (TweenSystem* s = TweenSystem::instance()) s->objectDestroyed(gameObject());
    }
};

}  // namespace

TweenSystem::TweenSystem() {
    if (s_instance) spdlog::error("tween: a second tween system replaces the first");
    s_instance = this;
    // Tweens are held by unique_ptr, so the raw pointers in free_ and active_ stay valid when
    // storage_ grows past its reserve.
    storage_.reserve(INITIAL_POOL * 2);
    free_.reserve(INITIAL_POOL * 2);
    active_.reserve(INITIAL_POOL * 2);
    unanchored_.reserve(64);
    for (std::size_t i = 0; i < INITIAL_POOL; ++i) {
        storage_.push_back(std::make_unique<Tween>());
        free_.push_back(storage_.back().get());
    }
}

TweenSystem::~TweenSystem() {
    if (Engine* e = Engine::tryGet()) e->removeSystem(this);
    // A newer system may have taken the slot; destroying the older one must not clear it.
    if (s_instance == this) s_instance = nullptr;
}

Tween& TweenSystem::acquire() {
    Tween* t = nullptr;
    if (!free_.empty()) {
        t = free_.back();
        free_.pop_back();
    } else {
        storage_.push_back(std::make_unique<Tween>());
        t = storage_.back().get();
    }
    t->reset();
    // A fresh serial sets this use apart from earlier uses of the same pooled object.
    t->serial_ = nextSerial_++;
    t->system_ = this;
    active_.push_back(t);
    return *t;
}

Tween& TweenSystem::valueTo(GameObject* owner, float from, float to, float seconds) {
    Tween& t = acquire();
    if (owner && owner->pendingDestroy()) return t;  // done at once: the object is going
    t.setValue(owner, from, to, seconds);
    return t;
}

Tween& TweenSystem::moveTo(GameObject* obj, const glm::vec3& localTarget, float seconds) {
    Tween& t = acquire();
    if (!obj || obj->pendingDestroy()) return t;
    t.setLocalMove(obj, localTarget, false, seconds);
    t.channel(Tween::MOVE_CHANNEL);
    return t;
}

Tween& TweenSystem::moveBy(GameObject* obj, const glm::vec3& localOffset, float seconds) {
    Tween& t = acquire();
    if (!obj || obj->pendingDestroy()) return t;
    t.setLocalMove(obj, localOffset, true, seconds);
    t.channel(Tween::MOVE_CHANNEL);
    return t;
}

void TweenSystem::watch(GameObject* obj) {
    if (!obj || obj->getComponent<TweenAnchor>()) return;
    if (std::find(unanchored_.begin(), unanchored_.end(), obj) == unanchored_.end())
        unanchored_.push_back(obj);
}

// Compares addresses only and never dereferences obj, so it can be asked about an object already
// destroyed.
bool TweenSystem::objectExists(const GameObject* obj) const {
    Engine* e = Engine::tryGet();
    if (!e) return false;
    for (Scene* s : {&e->activeScene(), &e->survivorScene()})
        for (const auto& o : s->objects())
            if (o.get() == obj) return true;
    return false;
}

void TweenSystem::attachAnchors() {
    if (unanchored_.empty()) return;
    // Handlers run by anchoring cannot add to the list: anchors have none.
    for (GameObject* obj : unanchored_) {
        // The existence test must come first: pendingDestroy() may be read only once obj is known
        // to be alive.
        if (objectExists(obj) && !obj->pendingDestroy()) {
            if (!obj->getComponent<TweenAnchor>()) obj->addComponent<TweenAnchor>();
        } else {
            objectDestroyed(obj);  // gone before it could be anchored: only pointers are compared
        }
    }
    unanchored_.clear();
}

void TweenSystem::objectDestroyed(const GameObject* obj) {
    for (Tween* t : active_)
        if (!t->done_ && t->references(obj)) t->done_ = true;
    unanchored_.erase(std::remove(unanchored_.begin(), unanchored_.end(), obj), unanchored_.end());
}

void TweenSystem::killAll(const GameObject* obj) {
    for (Tween* t : active_)
        if (!t->done_ && t->references(obj)) t->done_ = true;
}

// The except tween is passed over, so a tween can clear its channel of the others without ending
// itself.
void TweenSystem::killChannel(const GameObject* owner, int channel, const Tween* except) {
    for (Tween* t : active_)
        if (t != except && !t->done_ && t->owner_ == owner && t->channel_ == channel) t->done_ = true;
}

// During a step recycleDone() returns at once, and the tweens marked here are collected when the
// step ends.
void TweenSystem::killEverything() {
    for (Tween* t : active_) t->done_ = true;
    recycleDone();
}

bool TweenSystem::isTweening(const GameObject* obj) const {
    for (const Tween* t : active_)
        if (!t->done_ && t->references(obj)) return true;
    return false;
}

std::size_t TweenSystem::activeCount() const {
    std::size_t n = 0;
    for (const Tween* t : active_)
        if (!t->done_) ++n;
    return n;
}

void TweenSystem::frameStep(float dt, float unscaledDt) {
    attachAnchors();
    ++stepping_;
    // Tweens started by handlers during this step wait for the next one.
    const std::size_t n = active_.size();
    // Walks by index because a handler may append to active_ and move its storage; nothing is
    // removed until the step ends, so the first n entries keep their places.
    for (std::size_t i = 0; i < n; ++i) {
        Tween* t = active_[i];
        if (t->done_) continue;
        if (t->owner_ && !t->owner_->activeInHierarchy()) continue;
        t->step(t->clock_ == TweenClock::Real ? unscaledDt : dt);
    }
    // Must drop before recycleDone(), which does nothing while the count is above zero. With
    // nested steps only the outermost one recycles.
    --stepping_;
    recycleDone();
}

void TweenSystem::recycleDone() {
    if (stepping_ > 0) return;
    // Packs the living tweens to the front in their old order: with done, live, done, live, the
    // two live ones move to slots 0 and 1 and w ends at 2.
    std::size_t w = 0;
    for (std::size_t r = 0; r < active_.size(); ++r) {
        Tween* t = active_[r];
        if (t->done_) {
            t->reset();
            t->serial_ = nextSerial_++;  // outstanding handles go stale
            free_.push_back(t);
        } else {
            active_[w++] = t;
        }
    }
    active_.resize(w);
}

// ---------------------------------------------------------------- facade

namespace {

// One tween shared by the callers that find no system. It is never put in active_, so no step
// reaches it, yet setters can be chained on it without a null test.
Tween& inert() {
    static Tween t;
    static bool warned = false;
    if (!warned) {
        spdlog::warn("tween: no tween system is running; tweens do nothing");
        warned = true;
    }
    return t;
}

}  // namespace

Tween& Tweens::valueTo(GameObject* owner, float from, float to, float seconds) {
    if (TweenSystem* s = TweenSystem::instance()) return s->valueTo(owner, from, to, seconds);
    return inert();
}

Tween& Tweens::moveTo(GameObject* obj, const glm::vec3& localTarget, float seconds) {
    if (TweenSystem* s = TweenSystem::instance()) return s->moveTo(obj, localTarget, seconds);
    return inert();
}

Tween& Tweens::moveBy(GameObject* obj, const glm::vec3& localOffset, float seconds) {
    if (TweenSystem* s = TweenSystem::instance()) return s->moveBy(obj, localOffset, seconds);
    return inert();
}

void Tweens::killAll(const GameObject* obj) {
    if (TweenSystem* s = TweenSystem::instance()) s->killAll(obj);
}

void Tweens::killChannel(const GameObject* owner, int channel) {
    if (TweenSystem* s = TweenSystem::instance()) s->killChannel(owner, channel);
}

bool Tweens::isTweening(const GameObject* obj) {
    if (TweenSystem* s = TweenSystem::instance()) return s->isTweening(obj);
    return false;
}

}  // namespace engine
