// The small cockpit helpers: camera shake, the constant mover, the phone mask, the wheels that
// follow the body, the share button and the store links.

#include <memory>

#include <gtest/gtest.h>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Settings.h"
#include "engine/platform/HeadlessPlatform.h"
#include "engine/render/RenderComponents.h"
#include "game/services/GeneralUtils.h"
#include "game/vehicle/CameraEffects.h"
#include "game/vehicle/WheelMover.h"

namespace {

struct Helpers : ::testing::Test {
    // Declared before the engine, which refers to it, so that it is destroyed after the engine.
    engine::HeadlessPlatform platform;
    std::unique_ptr<engine::Engine> eng;
    void SetUp() override {
        eng = std::make_unique<engine::Engine>(platform);
        eng->registerScene("s", [](engine::Scene&) {});
        eng->loadSceneNow("s");
    }
    void frames(int n) {
        // A fixed frame time makes the results repeatable: 60 frames are one second.
        for (int i = 0; i < n; ++i) eng->frame(1.0 / 60.0);
    }
    engine::GameObject* make(const char* name, engine::GameObject* parent = nullptr) {
        return eng->activeScene().createObject(name, parent);
    }
};

// A crash sets the current values at once, while ordinary shaking only sets targets to be
// approached. Both put the speed 20 above the one given: 200 gives 220, 100 gives 120.
TEST_F(Helpers, TheShakeMovesTheViewAndACrashJumpsToItsValues) {
    engine::GameObject* cam = make("Main Camera");
    cam->setTag("MainCamera");
    auto* camera = cam->addComponent<engine::Camera>();
    auto* shaker = make("shaker")->addComponent<game::CameraShaker>();
    shaker->CrashWithSpeed(200);
    EXPECT_FLOAT_EQ(shaker->rotation, 0.2f);
    EXPECT_FLOAT_EQ(shaker->shake, 0.1f);
    EXPECT_FLOAT_EQ(shaker->speed, 220);
    frames(3);
    EXPECT_NE(camera->viewShake, glm::mat4(1.0f)) << "the view is offset";
    frames(120);  // the phase wraps many times; the signs stay plus or minus one
    // The signs are compared exactly, since a factor that drifted from 1 would slowly change the
    // strength of the shake.
    for (float m : {shaker->mod1, shaker->mod2, shaker->mod3}) EXPECT_EQ(std::fabs(m), 1.0f);
    shaker->ShakeWithSpeed(100);
    EXPECT_FLOAT_EQ(shaker->targetShake, 100 * 0.000005f);
    EXPECT_FLOAT_EQ(shaker->targetSpeed, 120);
}

TEST_F(Helpers, TheMoverAndThePhoneMaskDoTheirOneThing) {
    auto* mover = make("m")->addComponent<game::CameraMoov>();
    // One second of game time, so the 8 units checked next are also the speed per second.
    frames(60);
    EXPECT_NEAR(mover->transform()->position().z, 8.0f, 1e-3);
    struct Case {
        game::PhoneMask::Orientation o;
        float degrees;
    };
    // The angle comes from a static function, so all four orientations can be tested without a
    // device that turns.
    for (const Case c : {Case{game::PhoneMask::Orientation::Portrait, 0},
                         Case{game::PhoneMask::Orientation::PortraitUpsideDown, 180},
                         Case{game::PhoneMask::Orientation::LandscapeLeft, -90},
                         Case{game::PhoneMask::Orientation::LandscapeRight, 90}})
        EXPECT_FLOAT_EQ(game::PhoneMask::maskAngleFor(c.o), c.degrees);
    auto* mask = make("mask_holder")->addComponent<game::PhoneMask>();
    mask->mask = make("mask");
    mask->homeBar = make("home_bar");
    // The two flags are set opposite to each other, so mixing up the mask and the home bar would
    // show.
    mask->showMask = false;
    mask->showHomeBar = true;
    frames(1);
    EXPECT_FALSE(mask->mask->activeSelf());
    EXPECT_TRUE(mask->homeBar->activeSelf());
}

TEST_F(Helpers, WheelMeshesRiseAndFallWithTheBodysRoll) {
    engine::GameObject* car = make("car");
    // The reference points are children of the car and turn with it; the objects made next have
    // matching names but no parent.
    for (const char* n :
         {"front_left_dummy", "front_right_dummy", "rear_left_dummy", "rear_right_dummy", "shadow_dummy"})
        make(n, car);
    for (const char* n : {"front_left", "front_right", "rear_left", "rear_right", "shadow_car"}) make(n);
    // The wheels start at height 2, which shows that the roll is added to their resting height and
    // doesn't replace it.
    for (const char* n : {"wheel_FL", "wheel_FR", "wheel_RL", "wheel_RR"})
        make(n, car)->transform()->localPosition.y = 2;
    // Added last, when all the objects it works with exist. The frame that follows lets it start
    // with the body still level.
    car->addComponent<game::WheelMover>();
    frames(1);
    // Roll the body so that the front-left reference point's quaternion z is negative.
    car->transform()->setRotation(glm::angleAxis(glm::radians(-10.0f), glm::vec3(0, 0, 1)));
    frames(1);
    // For a roll of -10 degrees this is sin(-5 degrees), about -0.087, so the front-right wheel
    // drops to 2 - 0.436 = 1.564. The sign decides which side moves.
    const float qz = car->findDescendant("front_left_dummy")->transform()->rotation().z;
    ASSERT_LT(qz, 0);
    EXPECT_NEAR(car->findDescendant("wheel_FR")->transform()->localPosition.y, 2 + 5 * qz, 1e-5);
    EXPECT_FLOAT_EQ(car->findDescendant("wheel_FL")->transform()->localPosition.y, 2)
        << "the other side rests";
}

TEST_F(Helpers, TheShareButtonReachesTheHudAndStoreLinksOpenOnlyWhenSafe) {
    struct Hud : engine::Component {
        std::string_view typeName() const override { return "Hud"; }
        int shares = 0;
        void awake() override {
            registerHandler("shareScreenPressed", [this] { ++shares; });
        }
    };
    auto* hud = make("HUDManager")->addComponent<Hud>();
    engine::GameObject* button = make("WatchAndShare_Button");
    button->addComponent<game::ShareButton>();
    frames(1);
    // The click goes to the button alone; the count rises only if the button passes it on to the
    // HUD.
    eng->sendMessage(button, "OnClick", {});
    EXPECT_EQ(hud->shares, 1);

    auto& s = engine::Settings::instance();
    s.set("links.appPage", "https://store.nearmiss.example/nearmiss");
    s.set("links.moreApps", "file:///etc/passwd");
    s.set("store.lumo", "");
    EXPECT_TRUE(game::GeneralUtils::goToAppPage());
    EXPECT_FALSE(game::GeneralUtils::openMoreAppsPage()) << "only https pages open";
    EXPECT_FALSE(game::GeneralUtils::goToLumoPage());
    // One opened page in total proves that the refused links never reached the platform, and makes
    // the access to element 0 valid.
    ASSERT_EQ(platform.openedUrls().size(), 1u);
    EXPECT_EQ(platform.openedUrls()[0], "https://store.nearmiss.example/nearmiss");
    // The settings are a single shared instance that outlives this test, so the links must not
    // stay behind for others.
    s.clear();
}

}  // namespace
