#pragma once
// The cockpit's live door mirror: a camera at the mirror draws the road behind into a small
// texture that the mirror's glass shows. Both are on while the mirror switch of the graphics
// options is on (engine::GraphicsSettings::mirror) and the race is seen from the driver's seat;
// otherwise the camera draws nothing (it costs nothing) and the painted glass shows.

#include <string_view>

#include "engine/core/Component.h"

namespace engine {
class Camera;
class GameObject;
}  // namespace engine

namespace game {

class RearViewMirror : public engine::Component {
  public:
    std::string_view typeName() const override { return "RearViewMirror"; }

    engine::Camera* mirrorCamera = nullptr;  // set by the car's template
    engine::GameObject* glass = nullptr;

    void start() override;
    void update() override;
    // Whether the mirror is live now.
    static bool wanted();

  private:
    void apply();
};

}  // namespace game
