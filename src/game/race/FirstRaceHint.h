#pragma once
// The hint of an installation's first race: "points come from passing close at speed", shown when
// the race starts running, once per installation (saved as seen as soon as it shows). It goes
// away at the first tap (any finger: the mouse, a touch), a press of a pedal's key or button,
// Return or the Back key, or by itself after SHOW_SECONDS of driving. It never
// takes those inputs from the race: the tap still drives and Back still pauses. It does not show
// while the autopilot drives, and a run that ends (a crash) takes it away.

#include <string_view>

#include "engine/core/Component.h"

namespace engine {
class GameObject;
class UILabel;
}  // namespace engine

namespace game {

class FirstRaceHint : public engine::Component {
  public:
    std::string_view typeName() const override { return "FirstRaceHint"; }

    static constexpr float SHOW_SECONDS = 6.0f;  // of running game time

    engine::GameObject* panel = nullptr;  // the hint's panel, hidden until it shows
    engine::UILabel* label = nullptr;

    bool showing = false;
    bool done = false;  // shown and gone, seen before, or not for this race
    float shownSeconds = 0;

    void start() override;
    void update() override;
    virtual void dismiss();
    // The hint's text while it is on screen, else nullptr (for dumps).
    const engine::UILabel* shownLabel() const;

  private:
    static bool dismissInput();
};

}  // namespace game
