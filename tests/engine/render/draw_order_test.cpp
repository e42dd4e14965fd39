// The renderer's draw order: opaque first, blended far to near, draw queues respected.

#include <vector>

#include <gtest/gtest.h>

#include "engine/render/DrawOrder.h"

namespace {

using engine::DrawKey;

std::vector<std::size_t> order(std::vector<DrawKey> keys) {
    engine::sortForDrawing(keys);
    std::vector<std::size_t> out;
    for (const DrawKey& k : keys) out.push_back(k.index);
    return out;
}

DrawKey key(std::size_t index, bool transparent, float depth, int queue = -1) {
    DrawKey k;
    k.index = index;
    k.transparent = transparent;
    k.viewDepth = depth;
    k.queue = queue >= 0 ? queue : (transparent ? 3000 : 2000);
    return k;
}

TEST(DrawOrder, BlendedItemsComeAfterOpaqueOnesFarthestFirst) {
    // 0: near glass, 1: far wall, 2: far smoke, 3: near wall, 4: middle glass.
    const auto o =
        order({key(0, true, 5), key(1, false, 300), key(2, true, 400), key(3, false, 10), key(4, true, 50)});
    ASSERT_EQ(o.size(), 5u);
    EXPECT_EQ((std::vector<std::size_t>{o[2], o[3], o[4]}), (std::vector<std::size_t>{2, 4, 0}));
    EXPECT_EQ((std::vector<std::size_t>{o[0], o[1]}), (std::vector<std::size_t>{3, 1}))
        << "opaque near to far";
}

TEST(DrawOrder, QueuesOverrideTheDefaultSplit) {
    // Rain forced to 3100 draws after every ordinary blended effect, however near it is; an
    // opaque item pushed into a late queue draws after the earlier blended ones.
    const auto o =
        order({key(0, true, 1, 3100), key(1, true, 900), key(2, false, 20), key(3, false, 5, 3050)});
    EXPECT_EQ(o, (std::vector<std::size_t>{2, 1, 3, 0}));
}

TEST(DrawOrder, TransparentItemsInTheOpaqueQueueStillFollowItsOpaqueOnes) {
    const auto o = order({key(0, true, 10, 2000), key(1, false, 500, 2000)});
    EXPECT_EQ(o, (std::vector<std::size_t>{1, 0}));
}

TEST(DrawOrder, EqualKeysKeepTheirOrderFrameToFrame) {
    // A lamp blinking off and on must not swap places with its twin at the same depth.
    const auto o = order({key(0, true, 40), key(1, true, 40), key(2, true, 40)});
    EXPECT_EQ(o, (std::vector<std::size_t>{0, 1, 2}));
}

}  // namespace
