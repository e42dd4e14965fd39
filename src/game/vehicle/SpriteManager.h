#pragma once
// A flip-book sprite on a texture sheet (the backfire flames): steps through the sheet's frames at
// fps, left to right, top row first, by moving the material's texture offset.

#include <string_view>

#include "engine/core/Component.h"
#include "engine/routine/Routine.h"

namespace engine {
class Renderer;
}

namespace game {

class SpriteManager : public engine::Component {
  public:
    std::string_view typeName() const override { return "SpriteManager"; }

    int row = 1, column = 1;
    float fps = 30;
    bool destroyable = true;
    float frameDelay = 0, nextFrameTime = 0;
    float curX = 0, curY = 0, hDist = 1, vDist = 1;
    bool playing = false;

    void start() override;
    void update() override;
    virtual void Play();

  private:
    void applyOffset();
    engine::Routine destroyLater();
    engine::Renderer* renderer_ = nullptr;
};

}  // namespace game
