// Skids: which wheels mark and smoke, what a skid costs in speed, the gates, and the marks left on
// the road and taken back.

#include <cmath>

#include <glm/mat4x4.hpp>

#include "RaceFixture.h"
#include "content/looks/Looks.h"
#include "engine/core/Time.h"
#include "engine/render/Meshes.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderComponents.h"
#include "game/vehicle/SkidManager.h"

namespace {

struct SkidRace : RaceFixture {
    game::SkidManager* skid() { return car()->gameObject()->getComponent<game::SkidManager>(); }
    bool marked(const game::SkidManager* s, bool left) {
        return (left ? s->skidLeft : s->skidRight)->activeSelf();
    }
    void reach(float speed) {
        holdGas();
        while (car()->getSpeed() < speed) frames(1);
        lift(1);
        frames(1);
    }
};

TEST_F(SkidRace, HardBrakingMarksAndSmokesBothWheelsAndLeavesTheMarksOnTheRoad) {
    startRace(0);
    reach(150);
    game::SkidManager* s = skid();
    holdBrake();
    frames(6);
    EXPECT_TRUE(marked(s, true));
    EXPECT_TRUE(marked(s, false));
    EXPECT_GT(s->skidLeft->transform()->localScale.x, 1.0f) << "a mark grows while it skids";
    EXPECT_TRUE(s->particleSmokeLeft->isPlaying());
    EXPECT_TRUE(s->particleSmokeRight->isPlaying());
    lift(2);
    frames(3);
    EXPECT_FALSE(s->skidding);
    EXPECT_EQ(s->skidLeft->transform()->parent(), nullptr) << "left lying on the road";
    EXPECT_FALSE(s->particleSmokeLeft->isPlaying());
    // The next skid takes the marks back to the car first.
    reach(150);
    holdBrake();
    frames(2);
    EXPECT_EQ(s->skidLeft->transform()->parent(), car()->transform());
}

TEST_F(SkidRace, FullLockMarksOneSideAboveOneHundredOnly) {
    startRace(0);
    reach(110);
    game::SkidManager* s = skid();
    engine::Input::setAcceleration({1, 0, -1});  // full right: the left wheel skids
    frames(4);
    EXPECT_TRUE(marked(s, true));
    EXPECT_FALSE(marked(s, false));
    engine::Input::setAcceleration({0, 0, -1});
    frames(3);

    startRace(0);
    reach(90);
    engine::Input::setAcceleration({1, 0, -1});
    frames(10);
    EXPECT_FALSE(marked(skid(), true)) << "below 100 full lock leaves no mark";
}

TEST_F(SkidRace, ASkidCostsTwentyAboveTwoHundredTwelveAboveOneTwentyAndNothingBelow) {
    struct Case {
        int car;
        float speed;
        float skidLossPerSecond;
    };
    for (const Case c : {Case{6, 240, 20}, Case{3, 160, 12}, Case{0, 110, 0}}) {
        startRace(c.car);
        reach(c.speed);
        engine::Input::setAcceleration({1, 0, -1});
        frames(2);  // the steering reaches full lock
        const float before = car()->getSpeed();
        frames(12);  // 0.2 s: ten fixed steps, inside the first open window of the smoke gate
        const float lost = (before - car()->getSpeed()) / 0.2f;
        EXPECT_NEAR(lost, c.skidLossPerSecond + 1.5f, 0.8f) << "car " << c.car << " at " << c.speed;
    }
}

// The drawn mark lies flat on the road behind the wheel, from the wheel back to where the skid
// began: a mark whose shape reached forward was stretched by the skid to the horizon, and with the
// body's lean it rose into the sky as a dark smear.
TEST_F(SkidRace, ADrawnMarkRunsFromTheWheelBackToWhereTheSkidBegan) {
    content::registerLooks();
    struct Case {
        const char* how;
        bool brake;
    };
    for (const Case c : {Case{"braking", true}, Case{"full lock", false}}) {
        startRace(6);
        reach(240);
        game::SkidManager* s = skid();
        const float startZ = car()->transform()->position().z;
        if (c.brake)
            holdBrake();
        else
            engine::Input::setAcceleration({1, 0, -1});
        frames(20);
        engine::GameObject* mark = s->skidLeft;
        ASSERT_TRUE(mark->activeSelf()) << c.how;
        const auto* r = mark->getComponent<engine::Renderer>();
        const engine::MeshData* mesh = engine::Meshes::instance().find(r->mesh);
        ASSERT_NE(mesh, nullptr) << c.how;
        const engine::Transform* t = mark->transform();
        const glm::quat rot = t->rotation();
        const glm::vec3 pos = t->position(), scale = t->localScale;
        const float wheelZ = pos.z, carZ = car()->transform()->position().z;
        float minZ = 1e9f, maxZ = -1e9f, maxY = -1e9f;
        for (const engine::Vertex& v : mesh->vertices) {
            const glm::vec3 w = pos + rot * (v.position * scale);
            minZ = std::min(minZ, w.z);
            maxZ = std::max(maxZ, w.z);
            maxY = std::max(maxY, w.y);
        }
        EXPECT_LE(maxZ, wheelZ + 0.5f) << c.how << ": nothing of the mark ahead of its wheel";
        EXPECT_LT(maxZ, carZ) << c.how;
        EXPECT_LT(maxY, 1.0f) << c.how << ": the mark stays on the road";
        const float travelled = carZ - startZ;
        EXPECT_GT(wheelZ - minZ, 0.5f * travelled) << c.how << ": the mark trails the skid";
        EXPECT_LT(wheelZ - minZ, 1.5f * travelled) << c.how << ": and no further back than it began";
        lift(2);
        engine::Input::setAcceleration({0, 0, -1});
        frames(3);
    }
    content::unregisterLooks();
}

TEST_F(SkidRace, ASkidSoundPlaysAtMostEveryHalfSecond) {
    startRace(6);
    reach(280);
    game::SkidManager* s = skid();
    holdBrake();
    // Each sound closes the gate; count how often it closes over 1.2 s of braking from 280.
    int sounds = 0;
    bool open = s->canSkidSound;
    double lastAt = -1, shortestGap = 1e9;
    for (int f = 0; f < 72; ++f) {
        frames(1);
        if (open && !s->canSkidSound) {
            const double now = engine::Time::time();
            if (lastAt >= 0) shortestGap = std::min(shortestGap, now - lastAt);
            lastAt = now;
            ++sounds;
        }
        open = s->canSkidSound;
    }
    EXPECT_GE(sounds, 2);
    EXPECT_LE(sounds, 3);
    EXPECT_GE(shortestGap, 0.5 - 1e-6);
}

}  // namespace
