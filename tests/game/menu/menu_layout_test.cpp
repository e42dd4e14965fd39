// The menu against the keys and pads that drive the car: in the menu they press nothing. The keys
// hold no finger anywhere on the screen (the car takes them straight from the devices), so no
// menu button, wherever it lies, is pressed by a held pedal or steering key.

#include <gtest/gtest.h>

#include "content/menu/MenuScene.h"
#include "content/sound/Sounds.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/platform/HeadlessPlatform.h"
#include "engine/prefs/PrefStore.h"
#include "game/input/Controls.h"
#include "game/menu/MManager.h"

namespace {

TEST(MenuLayout, NoDrivingKeyOrPadPedalPressesAMenuButton) {
    engine::PrefStore::instance().deleteAll();
    engine::Input::reset();
    game::Controls::reset();
    engine::HeadlessPlatform platform;
    engine::Engine eng(platform);
    game::ControlsSystem controls;
    eng.addSystem(&controls);
    content::registerSounds();
    content::registerMenuScene();
    eng.loadSceneNow("menu");
    auto* menu = eng.find("MManager")->getComponent<game::MManager>();
    ASSERT_NE(menu, nullptr);
    for (int i = 0; i < 120; ++i) eng.frame(1.0 / 60.0);
    const int before = menu->currentMenu;

    using engine::Key;
    for (Key k : {Key::W, Key::S, Key::A, Key::D, Key::Space}) engine::Input::queueKey(k, true);
    engine::Input::queuePadButton(engine::PadButton::X, true);
    engine::Input::setPadAxis(engine::PadAxis::TriggerRight, 1.0f);
    engine::Input::setPadAxis(engine::PadAxis::TriggerLeft, 1.0f);
    for (int i = 0; i < 60; ++i) {
        eng.frame(1.0 / 60.0);
        ASSERT_EQ(engine::Input::touchCount(), 0) << "frame " << i << ": a finger from a key";
    }
    EXPECT_EQ(menu->currentMenu, before) << "a held key opened or closed a panel";
    EXPECT_EQ(eng.activeScene().name(), "menu");
    EXPECT_FALSE(game::Controls::drive().gas());
    EXPECT_FALSE(game::Controls::drive().brake());
    eng.removeSystem(&controls);
    engine::Input::reset();
}

}  // namespace
