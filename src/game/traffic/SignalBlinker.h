#pragma once
// One turn-signal lamp of a traffic vehicle: blinks its renderer on and off while signalling.
// Its "signal_mirror" child (a reflection of the lamp) is kept switched off.

#include <string_view>

#include "engine/core/Component.h"
#include "engine/routine/Routine.h"

namespace engine {
class GameObject;
class Renderer;
class Transform;
}  // namespace engine

namespace game {

class SignalBlinker : public engine::Component {
  public:
    std::string_view typeName() const override { return "SignalBlinker"; }

    float signalLength = 0.3f;  // seconds per on or off phase
    bool signalOn = false;
    float curSignalTimer = 0;
    engine::GameObject* signalMirror = nullptr;
    engine::Transform* signalMirrorTransform = nullptr;

    void awake() override;
    void start() override;

    // Starts or stops blinking. Switching on lights the lamp at once; switching off darkens it
    // and ends the running blink at its next frame.
    virtual void setSignalOn(bool so);
    // The lamp's renderer (on this object), or nullptr.
    engine::Renderer* lamp() const { return lamp_; }

  protected:
    engine::Routine runSignal(bool so);

  private:
    engine::Renderer* lamp_ = nullptr;
};

}  // namespace game
