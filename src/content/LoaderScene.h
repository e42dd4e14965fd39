#pragma once
// The scene "menu_loader": one object with the MenuLoader.

namespace content {

void registerLoaderScene();

}  // namespace content
