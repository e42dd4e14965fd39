#pragma once
// The order in which the renderer draws one frame's items: opaque ones first, by draw queue, near
// to far (the cockpit first: what it hides is never shaded, which is what a software renderer
// spends its time on); blended ones after, by queue, farthest first so nearer glass and smoke
// cover what lies behind them. No GL here: tests check the order directly.

#include <cstddef>
#include <vector>

namespace engine {

struct DrawKey {
    int queue = 2000;  // MaterialOverride's renderQueue; 2000 opaque, 3000 blended effects
    bool transparent = false;
    float viewDepth = 0;    // distance along the view direction, scene units (larger is farther)
    std::size_t index = 0;  // the item this key stands for
};

// Sorts in place: opaque before transparent unless a queue says otherwise (lower queues first);
// opaque items of a queue near to far; transparent ones far to near.
// Items with equal keys keep their collection order, so blinking or re-enabled items keep their
// place frame to frame.
void sortForDrawing(std::vector<DrawKey>& keys);

}  // namespace engine
