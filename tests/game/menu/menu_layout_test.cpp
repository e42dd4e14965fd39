// The menu's layout against the desktop's pedal keys: W/S and the arrow keys hold fingers at a
// fixed height of the screen in every scene, so no menu button may reach down to that height.

#include <gtest/gtest.h>

#include "content/menu/MenuScene.h"
#include "content/sound/Sounds.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/platform/DesktopControls.h"
#include "engine/platform/HeadlessPlatform.h"
#include "engine/prefs/PrefStore.h"
#include "engine/ui/UIRoot.h"
#include "engine/ui/Widgets.h"
#include "game/menu/MenuButton.h"

namespace {

TEST(MenuLayout, NoButtonLiesWhereThePedalKeysPress) {
    engine::PrefStore::instance().deleteAll();
    engine::HeadlessPlatform platform;
    engine::Engine eng(platform);
    content::registerSounds();
    content::registerMenuScene();
    eng.loadSceneNow("menu");
    const float pedalY = (engine::DesktopControls::PEDAL_Y - 0.5f) * engine::UIRoot::UI_HEIGHT;
    int buttons = 0;
    for (const auto& obj : eng.activeScene().objects()) {
        if (!obj->getComponent<game::MenuButton>()) continue;
        const auto* collider = obj->getComponent<engine::UICollider>();
        const auto* widget = obj->getComponent<engine::UIWidget>();
        ASSERT_NE(collider, nullptr) << obj->name();
        const float h = collider->size.y > 0 ? collider->size.y : (widget ? widget->drawnSize().y : 0.0f);
        const float y = obj->transform()->position().y;
        ++buttons;
        EXPECT_FALSE(y - h / 2 <= pedalY && pedalY <= y + h / 2)
            << obj->name() << " spans " << y - h / 2 << ".." << y + h / 2 << ", the pedals press at "
            << pedalY;
    }
    EXPECT_GT(buttons, 40) << "every panel's buttons were checked";
}

}  // namespace
