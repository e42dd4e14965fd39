// The frame order of the game's components, as the engine reads it from its table: every pair of
// types keeps the order they have always run in, and a race scene runs its components that way.

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <string_view>

#include "RaceFixture.h"
#include "engine/core/ExecutionOrder.h"

namespace {

// The orders the components have run at. What matters is the relation of each pair; the numbers
// themselves may move.
const std::map<std::string_view, int> KNOWN_ORDER = {
    {"LocalizeAtlas", -400}, {"AdOrganizer", -350},      {"UIRoot", -300},
    {"Autopilot", -200},     {"GameStateManager", -100}, {"SteeringController", -60},
    {"CarMover", -50},       {"HUDManager", 0},          {"RandomCarSpawner", 0},
    {"TrafficMover", 10},    {"CameraShakerMover", 10},  {"SpeedStreaks", 10},
    {"TerrainMover", 20},    {"WheelMover", 20},         {"ShadowMover", 20},
    {"FirstRaceHint", 20},   {"CameraShaker", 100},      {"CameraJolt", 100},
    {"NoticeBoard", 900},    {"KeyBindingScreen", -100}, {"ReplayDirector", -1000},
    {"WheelSpin", 20},       {"ChaseCamera", 110},
};

int sign(int v) {
    return (v > 0) - (v < 0);
}

TEST(FrameOrder, EveryPairOfTypesKeepsItsOrder) {
    for (const auto& [a, aOrder] : KNOWN_ORDER)
        for (const auto& [b, bOrder] : KNOWN_ORDER)
            EXPECT_EQ(sign(engine::ExecutionOrder::of(a) - engine::ExecutionOrder::of(b)),
                      sign(aOrder - bOrder))
                << a << " and " << b;
    // The table lists nothing the known order does not, so no type moved in unnoticed.
    for (const engine::ExecutionOrderRow& row : engine::ExecutionOrder::rows())
        EXPECT_TRUE(KNOWN_ORDER.count(row.typeName)) << row.typeName << " is new in the frame order";
}

TEST_F(RaceFixture, ARaceRunsItsComponentsInTheTablesOrder) {
    game.reset();
    app::Options o = nmtest::quickRaceOptions(dir.path.string(), "JAPAN", 2);
    o.autopilot = true;  // with the HUD and traffic
    game = std::make_unique<app::Game>(o);
    game->boot();
    game->runFrames(120);

    std::set<std::string_view> seen;
    int previous = std::numeric_limits<int>::min();
    std::string_view previousType = "the frame's start";
    for (const engine::Component* c : game->engine().frameComponents()) {
        const auto known = KNOWN_ORDER.find(c->typeName());
        const int order = known != KNOWN_ORDER.end() ? known->second : 0;
        EXPECT_LE(previous, order) << c->typeName() << " runs after " << previousType;
        previous = order;
        previousType = c->typeName();
        seen.insert(c->typeName());
    }
    // The race holds the ordered types of the cockpit view, so the walk above judged them.
    for (std::string_view type :
         {"LocalizeAtlas", "AdOrganizer", "UIRoot", "Autopilot", "GameStateManager", "SteeringController",
          "CarMover", "TrafficMover", "CameraShakerMover", "SpeedStreaks", "TerrainMover", "FirstRaceHint",
          "CameraJolt", "NoticeBoard"})
        EXPECT_TRUE(seen.count(type)) << type << " is in the race";
}

}  // namespace
