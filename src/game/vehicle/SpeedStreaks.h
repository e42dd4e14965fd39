#pragma once
// Faint streaks at the left and right edges of the screen while the car runs above
// SpeedFeel::STREAKS_FROM: thin white bars that rush outward from the screen's sides, stronger
// with speed. A fixed set of UI sprites made with the HUD: every frame moves them and sets their
// opacity; nothing is created or freed while racing, and a bar at zero opacity is not drawn. No
// streaks with the motion-effects option off, outside a running race, or while paused (they run
// on game time).

#include <array>
#include <string_view>

#include "engine/core/Component.h"

namespace engine {
class UISprite;
}

namespace game {

class CarMover;

class SpeedStreaks : public engine::Component {
  public:
    std::string_view typeName() const override { return "SpeedStreaks"; }

    static constexpr int COUNT = 12;  // half on each side
    static constexpr float MAX_ALPHA = 0.22f;
    static constexpr float THICKNESS = 3.0f;  // UI units
    static constexpr float LENGTH = 150.0f;   // UI units, at the end of a streak's run

    // Set by the scene; each one a "white" sprite (a plain bar).
    std::array<engine::UISprite*, COUNT> streaks{};
    CarMover* carMover = nullptr;
    // The streaks' strength this frame, 0 .. 1 (0: none shown).
    float strength = 0;

    void start() override;
    void update() override;

  private:
    std::array<float, COUNT> run_{};  // each streak's place along its run, 0 .. 1
    bool hidden_ = false;
    void hideAll();
};

}  // namespace game
