// A vehicle's own reaction when the player's car (tag "body") drives into its TrafficTrigger
// volume: knocked into coasting unless the player has crashed; shoved forward in every case.

#include "TrafficFixture.h"
#include "game/traffic/TrafficCrashedMover.h"
#include "game/traffic/TrafficTrigger.h"

namespace {

using GSM = game::GameStateManager;

struct TriggerReaction : TrafficFixture {
    engine::Collider* carBox = nullptr;
    void SetUp() override {
        pool = {"traffic/truck0"};
        build();
        spawner->nextSpawnTime = 1e9f;
        carBox = car->gameObject()->addComponent<engine::Collider>();
        carBox->size = {12, 8, 25};
        placeCar(0, -5000);  // far from everything until a test drives it in
        frames(1);
    }
};

TEST_F(TriggerReaction, TheCarKnocksTheVehicleUnlessAlreadyCrashedAndAlwaysShovesIt) {
    struct Case {
        game::CarState state;
        bool knocked;
    };
    for (const Case c : {Case{game::CarState::GOING, true}, Case{game::CarState::CRASHED, false}}) {
        SCOPED_TRACE(static_cast<int>(c.state));
        // A volume carrying the vehicle's own movers, under a parent that the shove moves.
        engine::GameObject* parent = eng->activeScene().createObject("carrier");
        parent->transform()->localPosition = {20, 0, 1000};
        engine::GameObject* vol = eng->activeScene().createObject("vehicle_volume", parent);
        auto* box = vol->addComponent<engine::Collider>();
        box->isTrigger = true;
        box->size = {10, 8, 20};
        auto* tm = vol->addComponent<game::TrafficMover>();
        tm->setEnabled(false);  // stands still: only the reaction moves it
        auto* tcm = vol->addComponent<game::TrafficCrashedMover>();
        tcm->setEnabled(false);
        vol->addComponent<game::TrafficTrigger>();
        tm->setInitSpeed(70);
        frames(1);

        GSM::carState = c.state;
        car->setSpeed(60);
        placeCar(14, 1000 - 20);  // left of the vehicle, nose inside its volume
        frames(1);
        EXPECT_NEAR(parent->transform()->position().z, 1000 + 60 * 0.02f, 1e-3) << "shoved forward";
        EXPECT_EQ(tcm->enabled(), c.knocked);
        if (c.knocked) {
            EXPECT_EQ(tcm->rotateRight, 1) << "hit from its left";
            // The player's speed - 2, then coasting for the rest of the frame (20 a second).
            EXPECT_NEAR(tm->getSpeed(), 58 - 20.0f / 60, 1e-3);
            EXPECT_FLOAT_EQ(vol->transform()->localPosition.z, -1) << "tinyHitFront";
        } else {
            EXPECT_FLOAT_EQ(tm->getSpeed(), 70);
        }
        placeCar(0, -5000);
        frames(1);
        eng->destroy(parent);
        frames(1);
    }
}

TEST_F(TriggerReaction, OnABigVehiclesRearVolumeOnlyTheShoveApplies) {
    game::TrafficMover* truck = spawner->passiveTrafficList.front();
    engine::GameObject* back = truck->gameObject()->findDescendant("back_trigger");
    ASSERT_NE(back->getComponent<game::TrafficTrigger>(), nullptr) << "fitted by the template";
    const float z = truck->getPosZ();
    car->setSpeed(50);
    const glm::vec3 rear = back->transform()->position();
    placeCar(truck->getPosX(), rear.z - 12);
    frames(1);
    EXPECT_NEAR(truck->getPosZ(), z + 50 * 0.02f, 1e-3);
    EXPECT_FALSE(truck->trafficCrashedMover->enabled()) << "its movers are on the parent, not the volume";
}

}  // namespace
