// The game's rows of the frame order (engine/core/ExecutionOrder.h): which of its components start,
// update and step before which. A component the table does not list runs at 0, with the HUD, the
// spawner, the sound and the menu. The engine's own rows stand among these: UIRoot at -300 (this
// frame's presses) and NoticeBoard at 900 (last).
//
// Linked whole into every program that links the game (src/game/CMakeLists.txt), so the rows are
// in the table before the first component exists, whether the game boots or a test builds a scene.

#include "engine/core/ExecutionOrder.h"

namespace game {

namespace {

constexpr engine::ExecutionOrderRow FRAME_ORDER[] = {
    // First of all: a replay's decisions of the frame are made before anything reads them, and a
    // recording's frame is opened before the first input is recorded.
    {"ReplayDirector", -1000},
    // Chooses the UI's language as it is created; first in every frame too, ahead of the labels
    // that show the language's texts.
    {"LocalizeAtlas", -400},
    // Lets the ad service deliver what is due before the game's components run, so a completed
    // video reaches them in the frame it is handled.
    {"AdOrganizer", -350},
    // Decides this frame's inputs before anything reads them (the wheel, the car).
    {"Autopilot", -200},
    // Arms the car when it starts, before the car reads the run state in its own start.
    {"GameStateManager", -100},
    // Ahead of the menu's focus and Back key: while it listens for a key to bind, it takes the
    // frame's menu moves, so the arrows and Esc it binds or cancels with move nothing else.
    {"KeyBindingScreen", -100},
    // Turns the wheel before the car reads it, so the car steers by this frame's wheel.
    {"SteeringController", -60},
    // The player's car: moves in its update and fixed step before everything that follows it.
    {"CarMover", -50},
    // Step after the car, so the close-pass test sees this step's car position.
    {"TrafficMover", 10},
    // Follows the car that has moved this frame.
    {"CameraShakerMover", 10},
    // Read the speed the car has this frame.
    {"SpeedStreaks", 10},
    // Keep to the car body that has moved (and turned) this frame.
    {"TerrainMover", 20},
    {"WheelMover", 20},
    {"ShadowMover", 20},
    // Rolls the chase view's wheels by the road the car has covered this frame.
    {"WheelSpin", 20},
    // After the HUD (0), which hides every panel of its own when it starts.
    {"FirstRaceHint", 20},
    // Shake the view after the camera has been placed for the frame.
    {"CameraShaker", 100},
    {"CameraJolt", 100},
    // Places the chase view after the main camera has moved and shaken, taking its shake along.
    {"ChaseCamera", 110},
};

[[maybe_unused]] const bool registered = (engine::ExecutionOrder::add(FRAME_ORDER), true);

}  // namespace

}  // namespace game
