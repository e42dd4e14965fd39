// The race's two views and the live mirror, headless: the camera key and the HUD's camera button
// turn the view over, the choice is saved and a restarted game races in it; the chase camera sits
// behind and above the car looking at it; the door mirror is live only from the driver's seat
// with its switch on; the car's outside rolls its wheels; and which view is shown changes
// nothing of the race itself.

#include <string>

#include <glm/geometric.hpp>
#include <nlohmann/json.hpp>

#include "RaceFixture.h"
#include "engine/core/Scene.h"
#include "engine/render/Graphics.h"
#include "engine/render/RenderComponents.h"
#include "game/menu/MirrorSwitch.h"
#include "game/save/SaveGameManager.h"
#include "game/vehicle/WheelMover.h"

namespace {

using View = game::Globals::CameraView;

class CameraViewTest : public RaceFixture {
  protected:
    engine::Camera* camera(const char* object) {
        engine::GameObject* o = game->engine().activeScene().findIncludingInactive(object);
        return o ? o->getComponent<engine::Camera>() : nullptr;
    }
    void tapKey(engine::Key k) {
        engine::Input::queueKey(k, true);
        frames(1);
        engine::Input::queueKey(k, false);
        frames(1);
    }
    // Which cameras draw: the main one, the chase one, the mirror's.
    void expectView(View view, bool mirrorLive) {
        ASSERT_TRUE(camera("Main Camera") && camera("Chase Camera") && camera("MirrorCamera"));
        EXPECT_EQ(game::Globals::cameraView, view);
        EXPECT_EQ(camera("Main Camera")->enabled(), view == View::COCKPIT);
        EXPECT_EQ(camera("Chase Camera")->enabled(), view == View::CHASE);
        EXPECT_EQ(camera("MirrorCamera")->enabled(), mirrorLive);
        engine::GameObject* glass = game->engine().activeScene().findIncludingInactive("door_mirror_glass");
        ASSERT_TRUE(glass);
        EXPECT_EQ(glass->activeSelf(), mirrorLive) << "the live glass shows exactly while its camera draws";
    }
};

TEST_F(CameraViewTest, TheKeyAndTheButtonTurnTheViewOverAndARestartKeepsIt) {
    startRace(0, "SUBURB", false, /*hud=*/true);
    expectView(View::COCKPIT, true);
    tapKey(engine::Key::C);
    expectView(View::CHASE, false);
    EXPECT_EQ(game::SaveGameManager::getCameraView(), "CHASE");

    // A new process on the same data: the chase view from the first frame.
    game::Globals::cameraView = View::COCKPIT;
    startRace(3, "DESERT", false, true);
    expectView(View::CHASE, false);
    // The HUD's key turns it back.
    engine::GameObject* button = game->engine().find("Button_Camera");
    ASSERT_TRUE(button);
    game->engine().sendMessage(button, "OnClick", {});
    frames(1);
    expectView(View::COCKPIT, true);
    EXPECT_EQ(game::SaveGameManager::getCameraView(), "COCKPIT");
}

TEST_F(CameraViewTest, TheMirrorSwitchIsSavedAndTurnsTheMirrorOff) {
    startRace(2, "JAPAN");
    auto* sw = game->engine().activeScene().createObject("switch")->addComponent<game::MirrorSwitch>();
    frames(1);
    game->engine().sendMessage(sw->gameObject(), "mirrorPressed", {});
    frames(1);
    EXPECT_FALSE(engine::GraphicsSettings::mirror());
    EXPECT_FALSE(game::SaveGameManager::getMirror());
    expectView(View::COCKPIT, false);
    // Read back at the next boot, whatever is in memory.
    engine::GraphicsSettings::setMirror(true);
    startRace(2, "JAPAN");
    EXPECT_FALSE(engine::GraphicsSettings::mirror());
    expectView(View::COCKPIT, false);
    engine::GraphicsSettings::setMirror(true);
    game::SaveGameManager::saveMirror(true);
}

TEST_F(CameraViewTest, TheChaseCameraLooksAtTheCarFromBehindAndAboveAndTheWheelsRoll) {
    startRace(5, "FOREST");
    tapKey(engine::Key::C);
    holdGas();
    seconds(3);
    engine::Input::setAcceleration({0.4f, 0, -1});  // a turn to the right
    seconds(0.5);
    const glm::vec3 carPos = car()->transform()->position();
    const engine::Transform* eye = camera("Chase Camera")->transform();
    EXPECT_LT(eye->position().z, carPos.z - 20);
    EXPECT_GT(eye->position().y, carPos.y + 10);
    EXPECT_GT(glm::dot(glm::normalize(carPos - eye->position()), eye->forward()), 0.95f)
        << "the car is near the middle of the picture";
    // The free wheels: the front ones turn with the steering more than the rear ones, and all roll.
    auto yaw = [&](const char* wheel) {
        return game->engine().activeScene().findIncludingInactive(wheel)->transform()->rotation().y;
    };
    EXPECT_GT(std::fabs(yaw("front_left")), std::fabs(yaw("rear_left")) * 1.5f);
    EXPECT_NE(yaw("front_left"), 0.0f);
    // The shadow lies over the road under the body's middle, wherever the car has gone.
    engine::Scene& scene = game->engine().activeScene();
    const glm::vec3 shadow = scene.findIncludingInactive("shadow_car")->transform()->position(),
                    under = scene.findIncludingInactive("shadow_dummy")->transform()->position();
    EXPECT_NEAR(shadow.x, under.x, 1e-3);
    EXPECT_NEAR(shadow.z, under.z, 1e-3);
    EXPECT_NEAR(shadow.y, 0.4f, 1e-3);
    auto* spin = scene.findIncludingInactive("wheel_RR")->getComponent<game::WheelSpin>();
    ASSERT_TRUE(spin);
    EXPECT_NE(spin->angle, 0.0f);
    engine::Input::setAcceleration({0, 0, -1});
    lift(1);
    game::Globals::cameraView = View::COCKPIT;
}

// The same race twice, in traffic with the built-in driver: seen from the seat, then from behind.
TEST_F(CameraViewTest, TheViewChangesNothingOfTheRace) {
    std::string dumps[2];
    for (int run = 0; run < 2; ++run) {
        game.reset();
        game::Globals::cameraView = View::COCKPIT;
        app::Options o = nmtest::quickRaceOptions((dir.path / std::to_string(run)).string(), "JAPAN", 6);
        o.autopilot = true;
        o.seed = 11;
        game = std::make_unique<app::Game>(o);
        game->boot();
        frames(1);
        if (run == 1)
            tapKey(engine::Key::C);
        else
            frames(2);
        seconds(25);
        nlohmann::json j = nlohmann::json::parse(game->dumpJson());
        EXPECT_EQ(j["cameraView"], run == 1 ? "CHASE" : "COCKPIT");
        EXPECT_GT(j["car"]["z"].get<double>(), 1000.0) << "the race went somewhere";
        for (const char* varies : {"saved", "cameraView", "mirror", "realTime"}) j.erase(varies);
        dumps[run] = j.dump();
    }
    EXPECT_EQ(dumps[0], dumps[1]);
    game::Globals::cameraView = View::COCKPIT;
}

}  // namespace
