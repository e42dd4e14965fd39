#pragma once
// Tweens: a value between two numbers, or an object's local position, over a time with an ease,
// in game time or real time, with update and completion handlers (by name on a target object, or
// as functions). A tween is a step(dt) object that reports when it is done.
//
//   Tweens::valueTo(channelObj, src->volume(), 0.0f, 0.35f)
//       .realTime()
//       .onUpdate([src](float v) { src->setVolume(v); })
//       .onComplete(soundManagerObj, "pauseMusic");
//   Tweens::moveTo(panel, {0, 15, 0}, 0.35f).delay(0.5f).ease(Ease::InQuad).onComplete(screen, "afterAnim");
//
// The TweenSystem (TweenSystem.h) owns and steps them; Tween objects are pooled, so starting one in
// a steady frame does not touch the heap once the pool has grown to the game's peak.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include <glm/vec3.hpp>

#include "engine/core/Handler.h"
#include "engine/tween/Ease.h"

namespace engine {

class GameObject;
class TweenSystem;

enum class TweenClock { Game, Real };

class Tween {
  public:
    enum class Kind { Value, LocalPosition };
    // Channel 0: none. A tween given a channel kills any other of the same object and channel
    // (without completing it), as a newer move of a widget replaces the older one.
    static constexpr int NO_CHANNEL = 0;
    static constexpr int MOVE_CHANNEL = 1;

    // Handler names get room up front, so that a pooled tween never allocates for a name later.
    Tween() {
        updateHandler_.reserve(NAME_CAPACITY);
        completeHandler_.reserve(NAME_CAPACITY);
        completeArg_.s.reserve(NAME_CAPACITY);
    }
    static constexpr std::size_t NAME_CAPACITY = 47;
    Tween(const Tween&) = delete;
    Tween& operator=(const Tween&) = delete;

    // --- set-up (chainable; takes effect from the next step) ---
    // A value tween from -> to; the object (may be none) owns it: the tween pauses while the
    // object is inactive and dies with it.
    void setValue(GameObject* owner, float from, float to, float seconds);
    // A move of the object's local position to a target, or by an offset. The start is taken
    // when the tween starts (after its delay).
    void setLocalMove(GameObject* obj, const glm::vec3& target, bool relative, float seconds);

    Tween& ease(Ease e);
    Tween& delay(float seconds);
    Tween& clock(TweenClock c);
    Tween& realTime(bool on = true) { return clock(on ? TweenClock::Real : TweenClock::Game); }
    // Every step: the value (value tweens) or the eased progress 0..1 (moves).
    Tween& onUpdate(std::function<void(float)> fn);
    // Every step, sends the value as a Float argument to the named handler of the target object.
    Tween& onUpdate(GameObject* target, std::string_view handler);
    Tween& onComplete(std::function<void()> fn);
    // At the end, sends the named handler (with its argument) to the target object; a missing
    // receiver is no error.
    Tween& onComplete(GameObject* target, std::string_view handler,
                      const HandlerArg& arg = HandlerArg::none());
    Tween& channel(int channel);

    // --- running ---
    // Advances by dt seconds of the tween's clock, applies the value and calls the update
    // handlers; at the end calls the completion handlers. True once done.
    bool step(float dt);
    // Stops the tween where it is, without completing it.
    void kill();
    bool done() const { return done_; }
    bool alive() const { return !done_; }
    Kind kind() const { return kind_; }
    GameObject* owner() const { return owner_; }
    GameObject* updateTarget() const { return updateTarget_; }
    GameObject* completeTarget() const { return completeTarget_; }
    bool references(const GameObject* obj) const {
        return obj && (owner_ == obj || updateTarget_ == obj || completeTarget_ == obj);
    }
    TweenClock clockKind() const { return clock_; }
    int channelId() const { return channel_; }
    float duration() const { return duration_; }
    float elapsed() const { return elapsed_; }
    float value() const { return value_; }
    // A number that changes every time the pooled object is reused (see TweenHandle).
    std::uint64_t serial() const { return serial_; }

  private:
    friend class TweenSystem;
    void reset();
    void applyAt(float eased);
    void complete();

    Kind kind_ = Kind::Value;
    GameObject* owner_ = nullptr;
    float from_ = 0, to_ = 0, value_ = 0;
    glm::vec3 moveFrom_{0.0f}, moveTarget_{0.0f};
    bool relative_ = false;
    float duration_ = 0;
    float delay_ = 0;
    float elapsed_ = 0;
    bool started_ = false;
    bool done_ = true;
    Ease ease_ = DEFAULT_EASE;
    TweenClock clock_ = TweenClock::Game;
    int channel_ = NO_CHANNEL;

    std::function<void(float)> updateFn_;
    GameObject* updateTarget_ = nullptr;
    std::string updateHandler_;
    std::function<void()> completeFn_;
    GameObject* completeTarget_ = nullptr;
    std::string completeHandler_;
    HandlerArg completeArg_;

    std::uint64_t serial_ = 0;
    TweenSystem* system_ = nullptr;
};

// Names a running tween across pool reuse: valid while the tween it named is alive.
struct TweenHandle {
    Tween* tween = nullptr;
    std::uint64_t serial = 0;
    TweenHandle() = default;
    TweenHandle(Tween& t) : tween(&t), serial(t.serial()) {}  // NOLINT: implicit from a started tween
    bool alive() const { return tween && tween->serial() == serial && tween->alive(); }
    void kill() const {
        if (alive()) tween->kill();
    }
};

}  // namespace engine
