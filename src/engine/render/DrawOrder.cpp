#include "engine/render/DrawOrder.h"

#include <algorithm>

namespace engine {

void sortForDrawing(std::vector<DrawKey>& keys) {
    std::stable_sort(keys.begin(), keys.end(), [](const DrawKey& a, const DrawKey& b) {
        // A transparent item in the opaque queue still draws after every opaque one of that queue.
        if (a.queue != b.queue) return a.queue < b.queue;
        if (a.transparent != b.transparent) return !a.transparent;
        if (a.transparent) return a.viewDepth > b.viewDepth;
        return a.viewDepth < b.viewDepth;
    });
}

}  // namespace engine
