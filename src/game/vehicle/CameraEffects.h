#pragma once
// Small camera and scene helpers of the cockpit view: a periodic shake of the main camera, a
// constant-speed mover, and the phone screen-mask preview.

#include <string_view>
#include <vector>

#include "engine/core/Component.h"

namespace engine {
class Camera;
class GameObject;
}  // namespace engine

namespace game {

// Shakes the main camera's view: position and rotation wobble on a phase that runs at `speed`,
// their amounts easing toward targets by dt x damping. Applied after every other update; with the
// motion-effects option off (Globals::motionEffects) the view is left unshaken.
class CameraShaker : public engine::Component {
  public:
    std::string_view typeName() const override { return "CameraShaker"; }

    float shake = 1.5f, rotation = 0.02f, speed = 10;  // current
    float targetShake = 1.5f, targetRotation = 0.02f, targetSpeed = 10;
    float damping = 8;
    float phase = 0;
    float mod1 = 1, mod2 = 1, mod3 = 1;

    void start() override;
    void lateUpdate() override;
    // Targets for driving at a speed; the crash variant jumps there at once and shakes harder.
    virtual void ShakeWithSpeed(float carSpeed);
    virtual void CrashWithSpeed(float carSpeed);

  private:
    engine::Camera* camera_ = nullptr;
};

// Moves its object along world z at 8 units per second.
class CameraMoov : public engine::Component {
  public:
    std::string_view typeName() const override { return "CameraMoov"; }
    float unitsPerSecond = 8;
    void update() override;
};

// A preview of a phone's screen mask: shows or hides its zones by its flags and turns the mask
// with the screen orientation.
class PhoneMask : public engine::Component {
  public:
    enum class Orientation { Portrait, PortraitUpsideDown, LandscapeLeft, LandscapeRight };
    std::string_view typeName() const override { return "PhoneMask"; }

    bool showMask = true, showZones = false, showMargins = false, showReferenceZone = false,
         showHomeBar = false;
    float marginSize = 40;
    Orientation orientation = Orientation::LandscapeLeft;
    engine::GameObject* mask = nullptr;
    engine::GameObject* referenceBackground = nullptr;
    std::vector<engine::GameObject*> zones;  // status bar, safe zone, home bar zone
    engine::GameObject* leftMargin = nullptr;
    engine::GameObject* rightMargin = nullptr;
    engine::GameObject* referenceZone = nullptr;
    engine::GameObject* homeBar = nullptr;

    void update() override;
    static float maskAngleFor(Orientation o);
};

}  // namespace game
