/*
 * Registers the "menu_loader" scene, whose builder creates a single object and leaves the rest to
 * its MenuLoader component.
 */
#include "content/LoaderScene.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "game/menu/MenuLoader.h"

namespace content {

void registerLoaderScene() {
    engine::Engine::get().registerScene("menu_loader", [](engine::Scene& s) {
        s.createObject("MenuLoader")->addComponent<game::MenuLoader>();
    });
}

}  // namespace content
