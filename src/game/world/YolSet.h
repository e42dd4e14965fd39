#pragma once
// One road set: the pieces that are laid down together, in order along +z. The pieces are scene
// objects; YolManager2 only ever moves them.

#include <span>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"

namespace engine {
class Transform;
}

namespace game {

class YolSet : public engine::Component {
  public:
    std::string_view typeName() const override { return "YolSet"; }

    // The road pieces of this set, rearmost first. Set in the scene; never resized during a race.
    std::vector<engine::Transform*> yolParcalari;

    virtual std::span<engine::Transform* const> getYolParcalari() const { return yolParcalari; }
};

}  // namespace game
