// Every sprite the built scenes name has a picture after boot, headless as well: the names are
// read from the menu's and the race HUD's widgets (shown or not), so a sprite added to a scene
// without art fails here. House panels are drawn without textures by design; the car pictures
// are rendered with a window only (tests/e2e/garage_pictures_test.cpp checks them there).

#include <set>
#include <string>

#include "RaceFixture.h"
#include "content/ui/UiArt.h"
#include "engine/core/Scene.h"
#include "engine/render/Textures.h"
#include "engine/ui/Widgets.h"
#include "menu_fixture.h"

namespace {

// Sprite and texture names of every widget of the scenes, with the pressed and disabled looks of
// the buttons.
std::set<std::string> spriteNames(engine::Engine& eng) {
    std::set<std::string> names;
    for (engine::Scene* scene : {&eng.activeScene(), &eng.survivorScene()})
        for (const auto& obj : scene->objects())
            for (const auto& c : obj->components()) {
                if (auto* s = dynamic_cast<const engine::UISprite*>(c.get()))
                    names.insert(s->spriteName);
                else if (auto* b = dynamic_cast<const engine::UIImageButton*>(c.get()))
                    names.insert({b->normalSprite, b->pressedSprite, b->disabledSprite});
                else if (auto* t = dynamic_cast<const engine::UITexture*>(c.get()))
                    names.insert(t->textureName);  // empty until a promotion fills it
            }
    names.erase("");
    return names;
}

// The names with no picture that should have one.
std::set<std::string> unpainted(const std::set<std::string>& names) {
    std::set<std::string> out;
    for (const std::string& n : names) {
        if (content::isHousePanelSprite(n) || content::isCarPreviewSprite(n)) continue;
        if (!engine::Textures::instance().find(n)) out.insert(n);
    }
    return out;
}

class MenuArt : public MenuFixture {};

TEST_F(MenuArt, EverySpriteOfTheMenuHasAPicture) {
    bootToMenu();
    const std::set<std::string> names = spriteNames(game->engine());
    // Sanity of the walk: the scenes' art and house panels were among them.
    for (const char* n : {"menu_background", "flag_Korean", "lock", "level_preview_forest", "car_preview_6", "tile",
                          "white", "close_pressed"})
        EXPECT_TRUE(names.count(n)) << n;
    EXPECT_EQ(unpainted(names), std::set<std::string>{});
    // Headless: no renderer, so no car pictures, and nothing else is amiss for it.
    EXPECT_EQ(engine::Textures::instance().find("car_preview_0"), nullptr);
}

class HudArt : public RaceFixture {};

TEST_F(HudArt, EverySpriteOfTheRaceHudHasAPicture) {
    startRace(3, "FOREST", /*traffic=*/false, /*hud=*/true);
    const std::set<std::string> names = spriteNames(game->engine());
    for (const char* n : {"pedal_gas", "pedal_brake_pressed", "arrow_left", "wheel", "pause", "selektor",
                          "score_up", "check", "cash", "dirty_lens", "white_thunder", "slider_fill", "dialog"})
        EXPECT_TRUE(names.count(n)) << n;
    EXPECT_EQ(unpainted(names), std::set<std::string>{});
}

}  // namespace
