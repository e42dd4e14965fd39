// The menu's small movers: the free-cash button's wiggle and the camera's tilt parallax.

#include <cmath>
#include <memory>

#include <gtest/gtest.h>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/platform/HeadlessPlatform.h"
#include "game/menu/PanelParallax.h"
#include "game/menu/PanelRotator.h"

namespace {

float tiltZ(const engine::Transform* t) {
    return glm::degrees(glm::roll(t->localRotation));
}

struct MenuMotion : ::testing::Test {
    engine::HeadlessPlatform platform;
    std::unique_ptr<engine::Engine> eng;
    game::PanelRotator* rotator = nullptr;
    game::PanelParallax* parallax = nullptr;
    engine::GameObject* cam = nullptr;

    void SetUp() override {
        engine::Input::reset();
        game::PanelRotator::canShake = false;
        eng = std::make_unique<engine::Engine>(platform);
        eng->registerScene("m", [this](engine::Scene& s) {
            rotator = s.createObject("Button_FreeCoins")->addComponent<game::PanelRotator>();
            cam = s.createObject("Main Camera");
            parallax = cam->addComponent<game::PanelParallax>();
            parallax->cameraTransform = cam->transform();
        });
        eng->loadSceneNow("m");
    }
    void TearDown() override {
        eng.reset();
        game::PanelRotator::canShake = false;
        engine::Input::reset();
    }
    void seconds(double s) {
        for (int i = 0; i < static_cast<int>(std::lround(s * 60)); ++i) eng->frame(1.0 / 60.0);
    }
};

TEST_F(MenuMotion, TheButtonWigglesEveryFewSecondsOnlyWhileSwitchedOn) {
    seconds(6);
    EXPECT_FLOAT_EQ(tiltZ(rotator->transform()), 0.0f) << "off: no wiggle";
    EXPECT_FLOAT_EQ(rotator->buttonRotateTimer, 0.0f);

    game::PanelRotator::canShake = true;
    seconds(4.9);
    EXPECT_FLOAT_EQ(tiltZ(rotator->transform()), 0.0f) << "the first wiggle waits rotateDelay";
    seconds(0.2);
    EXPECT_GT(rotator->shakeIntensity, 0.0f);
    EXPECT_LE(rotator->shakeIntensity, game::PanelRotator::SHAKE_START_INTENSITY);
    EXPECT_NE(tiltZ(rotator->transform()), 0.0f);
    EXPECT_LT(std::abs(tiltZ(rotator->transform())), game::PanelRotator::SHAKE_START_INTENSITY);

    // 25.08 degrees at 40.18 per second run out in well under a second; the tilt then holds.
    seconds(1.0);
    EXPECT_LE(rotator->shakeIntensity, 0.0f);
    const float held = tiltZ(rotator->transform());
    seconds(1.0);
    EXPECT_FLOAT_EQ(tiltZ(rotator->transform()), held);
}

TEST_F(MenuMotion, ShakeStartsAWiggleAtOnce) {
    game::PanelRotator::canShake = true;
    rotator->Shake();
    seconds(0.1);
    EXPECT_GT(rotator->shakeIntensity, 0.0f);
    EXPECT_NE(tiltZ(rotator->transform()), 0.0f);
}

TEST_F(MenuMotion, TheCameraRestsAtTheCalibratedTiltAndTurnsTowardAChange) {
    // Calibrated on the first frame to a device held at an angle.
    engine::Input::setAcceleration({0.3f, -0.2f, -0.93f});
    parallax->CalibrateAccellerometer();
    const glm::vec3 rest = parallax->FixAccelleration(0.3f, -0.2f, -0.93f);
    EXPECT_NEAR(rest.x, 0.0f, 1e-4f);
    EXPECT_NEAR(rest.y, 0.0f, 1e-4f);
    seconds(0.5);
    const glm::quat r = cam->transform()->rotation();
    EXPECT_NEAR(std::abs(r.w), 1.0f, 1e-4f) << "held as calibrated: the camera stays at rest";

    // Tilted to the right of the calibrated pose: the camera yaws to the same side.
    const glm::vec3 tilted = glm::normalize(glm::vec3(0.6f, -0.2f, -0.77f));
    engine::Input::setAcceleration(tilted);
    seconds(0.1);
    const glm::vec3 v = parallax->FixAccelleration(tilted.x, tilted.y, tilted.z);
    const float yaw = glm::degrees(glm::yaw(cam->transform()->rotation()));
    EXPECT_GT(v.x, 0.0f);
    EXPECT_GT(yaw, 0.0f);
    EXPECT_LT(yaw, v.x * game::PanelParallax::TILT_TO_DEGREES) << "a damped fraction of the tilt";
}

TEST_F(MenuMotion, WithoutAnAccelerometerTheCameraFollowsTheMouse) {
    auto yaw = [&] { return glm::degrees(glm::yaw(cam->transform()->rotation())); };
    auto pitch = [&] { return glm::degrees(glm::pitch(cam->transform()->rotation())); };
    platform.setHasAccelerometer(false);
    // Whatever the desktop writes into the acceleration is no sensor reading: it is not followed.
    engine::Input::setAcceleration({0.5f, 0.4f, -0.77f});
    seconds(0.5);
    ASSERT_TRUE(parallax->followsMouse());
    EXPECT_NEAR(yaw(), 0.0f, 1e-3f) << "no pointer in the window: at rest";
    EXPECT_NEAR(pitch(), 0.0f, 1e-3f);

    // The pointer up and to the right of the centre turns the camera that way, by a damped part.
    const float w = static_cast<float>(platform.screenWidth()),
                h = static_cast<float>(platform.screenHeight());
    engine::Input::setPointer(true, {0.9f * w, 0.8f * h});
    seconds(0.5);
    EXPECT_GT(yaw(), 0.3f);
    EXPECT_GT(pitch(), 0.2f);
    EXPECT_LT(yaw(), 0.8f * game::PanelParallax::MOUSE_TILT_G * game::PanelParallax::TILT_TO_DEGREES);
    const float right = yaw();
    // Further out than the window's edge reads as the edge.
    engine::Input::setPointer(true, {3.0f * w, 0.5f * h});
    seconds(1.5);
    const float edge = yaw();
    EXPECT_GT(edge, right);
    engine::Input::setPointer(true, {10.0f * w, 0.5f * h});
    seconds(0.5);
    EXPECT_NEAR(yaw(), edge, 1e-3f);

    engine::Input::setPointer(true, {0.1f * w, 0.5f * h});
    seconds(0.5);
    EXPECT_LT(yaw(), -0.3f);
    // Back to the centre, or out of the window: the camera returns to rest.
    engine::Input::setPointer(true, {0.5f * w, 0.5f * h});
    seconds(1.5);
    EXPECT_NEAR(yaw(), 0.0f, 0.05f);
    engine::Input::setPointer(true, {0.9f * w, 0.5f * h});
    seconds(0.5);
    engine::Input::setPointer(false);
    seconds(1.5);
    EXPECT_NEAR(yaw(), 0.0f, 0.05f);
}

TEST_F(MenuMotion, WithAnAccelerometerTheMouseIsIgnored) {
    engine::Input::setPointer(true, {1200.0f, 700.0f});
    seconds(0.5);
    ASSERT_FALSE(parallax->followsMouse());
    EXPECT_NEAR(std::abs(cam->transform()->rotation().w), 1.0f, 1e-5f);
}

TEST(SmoothDamp, ApproachesTheTargetWithoutOvershoot) {
    float v = 0, x = 0;
    float last = 0;
    for (int i = 0; i < 300; ++i) {
        x = game::PanelParallax::smoothDamp(x, 10.0f, v, 0.6f, 0.02f);
        EXPECT_GE(x, last);
        EXPECT_LE(x, 10.0f);
        last = x;
    }
    EXPECT_NEAR(x, 10.0f, 0.01f);
    // One step from rest moves only a small part of the way.
    float v2 = 0;
    const float one = game::PanelParallax::smoothDamp(0.0f, 10.0f, v2, 0.6f, 0.02f);
    EXPECT_GT(one, 0.0f);
    EXPECT_LT(one, 1.0f);
}

}  // namespace
