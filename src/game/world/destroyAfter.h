#pragma once
// Destroys its object after a time: for one-shot effects that clean up after themselves.

#include <string_view>

#include "engine/core/Component.h"

namespace game {

class destroyAfter : public engine::Component {
  public:
    std::string_view typeName() const override { return "destroyAfter"; }

    float destroyTime = 5.0f;  // seconds of life, game time
    float timer = 0.0f;        // seconds lived so far

    void update() override;
};

}  // namespace game
