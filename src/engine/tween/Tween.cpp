/*
 * Sets up and advances a single tween. A reset tween counts as done until setValue or setLocalMove
 * arms it, and the chainable setters then fill in timing, channel and handlers. Each step uses up
 * the delay, takes the start position once, turns elapsed time into eased progress, applies it and
 * finally runs completion. The done_ flag is shared by all of this, so a handler can stop the
 * tween in the middle of a step.
 */
#include "engine/tween/Tween.h"

#include <algorithm>
#include <cmath>

#include <glm/common.hpp>  // mix

#include "engine/core/Engine.h"      // sendMessage
#include "engine/core/GameObject.h"  // the moved transform
#include "engine/tween/TweenSystem.h"

namespace engine {

// Leaves serial_ and system_ alone. Assigning nullptr to the functions also releases whatever they
// captured.
void Tween::reset() {
    kind_ = Kind::Value;
    owner_ = nullptr;
    from_ = to_ = value_ = 0;
    moveFrom_ = moveTarget_ = glm::vec3(0.0f);
    relative_ = false;
    duration_ = delay_ = elapsed_ = 0;
    started_ = false;
    done_ = true;
    ease_ = DEFAULT_EASE;
    clock_ = TweenClock::Game;
    channel_ = NO_CHANNEL;
    updateFn_ = nullptr;
    updateTarget_ = nullptr;
    updateHandler_.clear();  // keeps its capacity: a reused tween does not allocate for a name again
    completeFn_ = nullptr;
    completeTarget_ = nullptr;
    completeHandler_.clear();
    completeArg_.kind = HandlerArg::Kind::None;
    completeArg_.i = 0;
    completeArg_.f = 0;
    completeArg_.b = false;
    completeArg_.s.clear();
}

// Does not touch elapsed_, started_ or delay_, so it relies on a preceding reset(). A non-finite
// or negative time becomes 0, which finishes the tween on its first step after the delay.
void Tween::setValue(GameObject* owner, float from, float to, float seconds) {
    kind_ = Kind::Value;
    owner_ = owner;
    from_ = from;
    to_ = to;
    value_ = from;
    duration_ = std::isfinite(seconds) ? std::max(0.0f, seconds) : 0.0f;
    done_ = false;
    if (system_ && owner) system_->watch(owner);
}

void Tween::setLocalMove(GameObject* obj, const glm::vec3& target, bool relative, float seconds) {
    kind_ = Kind::LocalPosition;
    owner_ = obj;
    moveTarget_ = target;
    relative_ = relative;
    duration_ = std::isfinite(seconds) ? std::max(0.0f, seconds) : 0.0f;
    // Without an object there is nothing to move, so the tween stays done and its completion
    // handlers never run.
    done_ = obj == nullptr;
    if (system_ && obj) system_->watch(obj);
}

Tween& Tween::ease(Ease e) {
    ease_ = e;
    return *this;
}

Tween& Tween::delay(float seconds) {
    delay_ = std::isfinite(seconds) ? std::max(0.0f, seconds) : 0.0f;
    return *this;
}

Tween& Tween::clock(TweenClock c) {
    clock_ = c;
    return *this;
}

Tween& Tween::onUpdate(std::function<void(float)> fn) {
    updateFn_ = std::move(fn);
    return *this;
}

Tween& Tween::onUpdate(GameObject* target, std::string_view handler) {
    updateTarget_ = target;
    updateHandler_.assign(handler);
    if (system_ && target) system_->watch(target);
    return *this;
}

Tween& Tween::onComplete(std::function<void()> fn) {
    completeFn_ = std::move(fn);
    return *this;
}

Tween& Tween::onComplete(GameObject* target, std::string_view handler, const HandlerArg& arg) {
    completeTarget_ = target;
    completeHandler_.assign(handler);
    // Copied field by field so that the text goes into the string's existing buffer.
    completeArg_.kind = arg.kind;
    completeArg_.i = arg.i;
    completeArg_.f = arg.f;
    completeArg_.b = arg.b;
    completeArg_.s.assign(arg.s);
    if (system_ && target) system_->watch(target);
    return *this;
}

// Needs the owner, so call it after setValue or setLocalMove; without one the number is stored but
// no other tween is killed.
Tween& Tween::channel(int channel) {
    channel_ = channel;
    if (system_ && owner_ && channel != NO_CHANNEL) system_->killChannel(owner_, channel, this);
    return *this;
}

void Tween::kill() {
    done_ = true;
}

void Tween::applyAt(float eased) {
    if (kind_ == Kind::Value) {
        value_ = eased >= 1.0f ? to_ : from_ + (to_ - from_) * eased;
        if (updateFn_) updateFn_(value_);
    } else {
        if (owner_)
            owner_->transform()->localPosition =
                eased >= 1.0f ? moveTarget_ : glm::mix(moveFrom_, moveTarget_, eased);
        value_ = eased;
        if (updateFn_) updateFn_(eased);
    }
    // Tests done_ again because updateFn_ may just have killed the tween. For a move, the value
    // sent is the eased progress.
    if (updateTarget_ && !updateHandler_.empty() && !done_)
        if (Engine* e = Engine::tryGet())
            e->sendMessage(updateTarget_, updateHandler_, HandlerArg::ofFloat(value_));
}

void Tween::complete() {
    // Set before the handlers run, so they already see the tween as done.
    done_ = true;
    if (completeFn_) completeFn_();
    if (completeTarget_ && !completeHandler_.empty())
        if (Engine* e = Engine::tryGet()) e->sendMessage(completeTarget_, completeHandler_, completeArg_);
}

bool Tween::step(float dt) {
    if (done_) return true;
    if (!std::isfinite(dt) || dt < 0) dt = 0;
    if (delay_ > 0) {
        delay_ -= dt;
        if (delay_ > 0) return false;
        // Time left over from the delay counts towards the tween: with a delay of 0.5, two steps
        // of 0.3 leave 0.1 to advance.
        dt = -delay_;
        delay_ = 0;
    }
    if (!started_) {
        started_ = true;
        if (kind_ == Kind::LocalPosition && owner_) {
            // Read after the delay, so movement during the wait is included. An offset becomes an
            // absolute target here, once: (0, 15, 0) from (5, 0, 0) gives (5, 15, 0).
            moveFrom_ = owner_->transform()->localPosition;
            if (relative_) moveTarget_ = moveFrom_ + moveTarget_;
        }
    }
    elapsed_ += dt;
    const float t = duration_ > 0 ? std::min(elapsed_ / duration_, 1.0f) : 1.0f;
    applyAt(t >= 1.0f ? 1.0f : applyEase(ease_, t));
    // Returning here skips complete(), so a killed tween sends no completion.
    if (done_) return true;  // an update handler killed it
    if (t >= 1.0f) {
        complete();
        return true;
    }
    return false;
}

}  // namespace engine
