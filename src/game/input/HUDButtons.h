#pragma once
// The race HUD's touch buttons, in one shape: each forwards every press change of its widget
// ("OnPress") to one of the HUD's forwarding handlers, looked up when first enabled on the object
// "HUDManager" (which every race scene with buttons has; its absence is a broken build):
//
//   GasButton -> gasPressed, BrakeButton -> brakePressed, SelektorButton -> selektorPressed
//   (the headlight flash and horn), LeftButton -> leftPressed, RightButton -> rightPressed.
//
// The steering pair of the digital layout also follows a sliding finger ("OnDrag"): while the
// finger that pressed one of them is dragged, the button under it is pressed and its twin
// released, so sliding from one to the other switches the steering without lifting the finger;
// a release while over the twin also releases the twin's steering.

#include <string_view>

#include "engine/core/Component.h"

namespace engine {
class GameObject;
}

namespace game {

class HUDManager;

class HUDPressButton : public engine::Component {
  public:
    HUDManager* hudManager = nullptr;

    void awake() override;
    void start() override;
    virtual void OnPress(bool pressed);

  protected:
    using Forward = void (HUDManager::*)(bool);
    explicit HUDPressButton(Forward forward) : forward_(forward) {}
    void forward(Forward f, bool pressed);

  private:
    Forward forward_;
};

class GasButton final : public HUDPressButton {
  public:
    GasButton();
    std::string_view typeName() const override { return "GasButton"; }
};

class BrakeButton final : public HUDPressButton {
  public:
    BrakeButton();
    std::string_view typeName() const override { return "BrakeButton"; }
};

class SelektorButton final : public HUDPressButton {
  public:
    SelektorButton();
    std::string_view typeName() const override { return "SelektorButton"; }
};

class SteeringButton : public HUDPressButton {
  public:
    bool overThis = false;

    void awake() override;
    void OnPress(bool pressed) override;
    virtual void OnDrag();

  protected:
    SteeringButton(Forward own, Forward twin) : HUDPressButton(own), twin_(twin) {}
    // The other button of the pair (set by the scene builder), and whether the finger is over it.
    virtual engine::GameObject* twinButton() const = 0;
    virtual bool& overTwin() = 0;

  private:
    Forward twin_;
};

class LeftButton final : public SteeringButton {
  public:
    LeftButton();
    std::string_view typeName() const override { return "LeftButton"; }

    bool overRight = false;
    engine::GameObject* rightButton = nullptr;

  protected:
    engine::GameObject* twinButton() const override { return rightButton; }
    bool& overTwin() override { return overRight; }
};

class RightButton final : public SteeringButton {
  public:
    RightButton();
    std::string_view typeName() const override { return "RightButton"; }

    bool overLeft = false;
    engine::GameObject* leftButton = nullptr;

  protected:
    engine::GameObject* twinButton() const override { return leftButton; }
    bool& overTwin() override { return overLeft; }
};

}  // namespace game
