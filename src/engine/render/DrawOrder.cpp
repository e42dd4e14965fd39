#include "engine/render/DrawOrder.h"

#include <algorithm>

namespace engine {

void sortForDrawing(std::vector<DrawKey>& keys) {
    // std::sort with the item's index as the last key: as stable as a stable sort, without the
    // scratch buffer a stable sort takes from the heap every frame.
    std::sort(keys.begin(), keys.end(), [](const DrawKey& a, const DrawKey& b) {
        // A transparent item in the opaque queue still draws after every opaque one of that queue.
        if (a.queue != b.queue) return a.queue < b.queue;
        if (a.transparent != b.transparent) return !a.transparent;
        if (a.viewDepth != b.viewDepth)
            return a.transparent ? a.viewDepth > b.viewDepth : a.viewDepth < b.viewDepth;
        return a.index < b.index;
    });
}

}  // namespace engine
