// The rocket: it speeds along the road, is destroyed once out of every camera's view, and knocks
// out the vehicle whose volume it enters.

#include "TrafficFixture.h"
#include "game/traffic/RocketMover.h"

namespace {

// Sets up a one-vehicle road with a camera behind the origin; each test fires a hand-built rocket
// into it and steps frames until the rocket is gone or a frame limit runs out.
struct Rocket : TrafficFixture {
    void SetUp() override {
        pool = {"traffic/sedan0"};
        build();
        placeCar(0, 0);
        // Pushes the next timed spawn out of reach, so the only pooled vehicle stays parked until
        // a test calls spawn().
        spawner->nextSpawnTime = 1e9f;
        engine::GameObject* cam = eng->activeScene().createObject("Main Camera");
        cam->transform()->localPosition = {0, 10, -20};
        cam->addComponent<engine::Camera>();
    }
    engine::GameObject* fire(float x, float z) {
        engine::GameObject* r = eng->activeScene().createObject("rocket");
        r->transform()->localPosition = {x, 5, z};
        auto* box = r->addComponent<engine::Collider>();
        box->isTrigger = true;
        box->size = {1, 1, 4};
        r->addComponent<engine::Renderer>()->mesh = "rocket";
        r->addComponent<game::RocketMover>()->explosion = "effects/explosion";
        return r;
    }
};

TEST_F(Rocket, IsDestroyedInTheFirstFrameOutOfView) {
    engine::GameObject* r = fire(0, 100);
    // In world z this is 2980, so a rocket fired from 100 has 2880 units to cover.
    const float far = 3000 - 20;  // the camera's far plane, seen from the camera at z -20
    float lastZ = 0;
    int framesAlive = 0;
    // The lookup comes before r is read, because r must not be used once the rocket is destroyed;
    // the cap of 1800 frames ends the loop if it never is.
    while (eng->find("rocket") && framesAlive < 60 * 30) {
        lastZ = r->transform()->position().z;
        frames(1);
        ++framesAlive;
    }
    ASSERT_EQ(eng->find("rocket"), nullptr) << "destroyed";
    EXPECT_LE(lastZ, far) << "it was in view in the frame before";
    EXPECT_GT(lastZ, far - 20) << "and gone in the first frame out of view (under 20 units a frame)";
    EXPECT_GT(framesAlive, 60 * 5);
}

TEST_F(Rocket, KnocksOutTheVehicleWhoseVolumeItEnters) {
    game::TrafficMover* tm = spawn(1, 400, 40);
    // Takes the vehicle's own x so that the paths meet, starting about 300 units behind it.
    fire(tm->getPosX(), 100);
    for (int i = 0; i < 120 && eng->find("rocket"); ++i) frames(1);
    EXPECT_EQ(eng->find("rocket"), nullptr);
    EXPECT_FALSE(tm->gameObject()->activeSelf()) << "the whole vehicle, parent of the volume";
    engine::GameObject* boom = eng->find("explosion");
    ASSERT_NE(boom, nullptr);
    EXPECT_GT(boom->transform()->position().z, 100);
}

}  // namespace
