#pragma once
// The leaderboard and achievements screens of the local game services, for any scene with a UI
// root: "ServiceScreens" (the component), "Panel_Leaderboard" with "Button_Leaderboard_Back" and
// "Panel_Achievements" with "Button_Achievements_Back". Both start hidden; each covers the screen
// beneath it (a backdrop that takes the touches).

namespace engine {
class GameObject;
}

namespace game {
class ServiceScreens;
}

namespace content {

class WidgetBuilder;

// depth: the lowest depth used; the screens take depth .. depth + 9.
game::ServiceScreens* buildServiceScreens(WidgetBuilder& b, engine::GameObject* root, int depth);

}  // namespace content
