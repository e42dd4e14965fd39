#pragma once
// The boot's title card: the game's title where the menu has it, a loading bar that fills as the
// pictures and sounds are made, and the menu's background, which fades in once it is painted. The
// menu then opens over the same picture, and its first frame finds the UI's drawing paths ready.

#include <string_view>

#include "engine/core/Component.h"

namespace engine {
class UISprite;
}

namespace game {

class BootScreen : public engine::Component {
  public:
    std::string_view typeName() const override { return "BootScreen"; }

    static constexpr float BACKGROUND_FADE = 0.25f;  // seconds
    // The startup piece that uploads the background, which the background waits for.
    static constexpr std::string_view BACKGROUND_PIECE = "menu background uploaded";

    engine::UISprite* background = nullptr;  // inactive until its picture exists
    engine::UISprite* bar = nullptr;         // grows from the left edge of its track
    float barWidth = 0;                      // UI units, when full
    float barLeft = 0;                       // x of the track's left edge, UI units

    void update() override;

  private:
    float shownFor_ = -1;  // seconds the background has been fading in; below 0: not yet
};

}  // namespace game
