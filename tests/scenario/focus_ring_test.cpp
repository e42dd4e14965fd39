// The keyboard's focus ring frames the tile or button it is on without covering what is written
// on it: its ring lies outside the face, and it is drawn behind the face and the face's labels.

#include <string>

#include "content/ui/UiArt.h"
#include "engine/ui/Widgets.h"
#include "menu_fixture.h"

namespace {

class FocusRing : public MenuFixture {};

TEST_F(FocusRing, FramesEachCarTileWithoutCoveringItsNameOrPrice) {
    bootToMenu();
    acceptTerms();
    run("click Button_Play\nwait 0.7\n");
    ASSERT_EQ(currentMenu(), 4);
    const auto* frame = object("Sprite_Menu_Focus")->getComponent<engine::UISprite>();
    int tiles = 0;
    for (int step = 0; step < 10; ++step) {
        run(std::string(step < 5 ? "key right" : "key down") + " down\nframes 1\n" +
            (step < 5 ? "key right" : "key down") + " up\nframes 2\n");
        const std::string focused = dump()["menu"].value("focused", "");
        SCOPED_TRACE(focused);
        if (focused.rfind("Car_", 0) != 0) continue;  // the close button
        ++tiles;
        ASSERT_TRUE(frame->visible());
        const auto* tile = object(focused.c_str())->getComponent<engine::UIImageButton>();
        const glm::vec2 ring =
            frame->drawnSize() * 0.5f * glm::vec2(content::FOCUS_FRAME_RING_X, content::FOCUS_FRAME_RING_Y);
        const glm::vec2 face = tile->drawnSize() * 0.5f;
        EXPECT_EQ(frame->uiPosition(), tile->uiPosition());
        EXPECT_GT(ring.x, face.x) << "the ring runs outside the tile's edge";
        EXPECT_GT(ring.y, face.y);
        EXPECT_LT(ring.x, face.x + 20) << "close enough to say which tile it frames";
        EXPECT_LT(ring.y, face.y + 20);
        for (const char* part : {"_Name", "_Price", "_Owned", "_Speed", "_Multiplier"}) {
            const auto* label = object((focused + part).c_str())->getComponent<engine::UILabel>();
            EXPECT_LT(frame->depth, label->depth) << part << " is drawn over the frame's glow";
        }
        EXPECT_LT(frame->depth, tile->depth) << "the tile hides the inner side of the glow";
    }
    EXPECT_GE(tiles, 4) << "the arrows reach the car tiles";
}

}  // namespace
