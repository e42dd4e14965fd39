// Contacts between the player's car and traffic in a real race scene: crash at 35 faster, light
// rear and side contacts, the rear hold and stall rescue, the revival with its blinking, and a
// race in full traffic in which the pool's invariant holds every frame.

#include <cmath>

#include "RaceFixture.h"
#include "engine/core/Scene.h"
#include "engine/physics/Collider.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderComponents.h"
#include "game/sound/SoundManager.h"
#include "game/traffic/RandomCarSpawner.h"
#include "game/traffic/TrafficCrashedMover.h"
#include "game/traffic/TrafficMover.h"
#include "game/vehicle/CameraShakerMover.h"
#include "game/vehicle/CarCollisionDetector.h"
#include "game/vehicle/CarCrashedMover.h"
#include "game/vehicle/CrashEffects.h"

namespace {

using game::CarState;
using game::TrafficMover;
using GSM = game::GameStateManager;

// Holds the car's and a vehicle's speeds at set values in the next fixed steps, before the
// trigger system judges the contact, so a speed difference is exact when it is tested.
class Pin : public engine::Component {
  public:
    std::string_view typeName() const override { return "Pin"; }
    int executionOrder() const override { return -1000; }
    void fixedUpdate() override {
        if (steps <= 0) return;
        --steps;
        car->setSpeed(carSpeed);
        vehicle->setSpeed(vehicleSpeed);
    }
    game::CarMover* car = nullptr;
    TrafficMover* vehicle = nullptr;
    float carSpeed = 0, vehicleSpeed = 0;
    int steps = 0;
};

struct Contact : RaceFixture {
    game::RandomCarSpawner* spawner = nullptr;
    Pin* pin = nullptr;

    void SetUp() override {
        startRace(0, "JAPAN", true);
        spawner = game->engine().find("RandomCarSpawner")->getComponent<game::RandomCarSpawner>();
        spawner->nextSpawnTime = 1e9f;  // only the vehicles a test places
        pin = game->engine().activeScene().createObject("pin")->addComponent<Pin>();
        pin->car = car();
        for (int i = 0; i < 60 * 6 && GSM::gameState != game::GameState::RUNNING; ++i) frames(1);
        ASSERT_EQ(GSM::gameState, game::GameState::RUNNING) << "the countdown ended";
        // No gas whatever modes earlier races saved: speeds change only as the contacts make them.
        GSM::accelerationMode = game::AccelerationMode::MANUAL;
        car()->setGasPressed(false);
    }
    // Switches the race controller (the HUD, or the HUD-less one) off, so a crash does not end the run.
    void keepRaceGoingAfterACrash() {
        for (const char* name : {"HUDManager", "RaceController"})
            if (engine::GameObject* g = game->engine().find(name))
                for (const auto& c : g->components()) c->setEnabled(false);
    }
    game::SoundManager* sound() {
        return game->engine().find("SoundManager")->getComponent<game::SoundManager>();
    }
    TrafficMover* place(float x, float z) {
        for (TrafficMover* tm : spawner->passiveTrafficList) {
            if (tm->isBig || tm->isSpeedy || tm->isAmbulance) continue;
            spawner->SpawnCar(tm, 1, 40, 300);
            tm->setPosX(x);
            tm->setPosZ(z);
            tm->intervalForTryChangeSpeed = 1e9f;
            return tm;
        }
        ADD_FAILURE() << "no ordinary vehicle parked";
        return nullptr;
    }
    // A vehicle whose rear volume (only) overlaps the car's nose by 2 units.
    TrafficMover* placeAhead() {
        TrafficMover* tm = place(car()->getPosX(), 0);
        const float nose = car()->getPosZ() + car()->getFrontLength();
        tm->setPosZ(nose - 2 + tm->getBackLength() + 1);
        return tm;
    }
    // A vehicle beside the car whose side volume facing it (only) overlaps the car's body.
    TrafficMover* placeBeside(int side) {
        TrafficMover* tm = place(0, car()->getPosZ() + 5);
        const float dx = car()->getHalfWidth() + tm->getHalfWidth() - 0.3f;
        tm->setPosX(car()->getPosX() + static_cast<float>(side) * dx);
        return tm;
    }
    void pinSpeeds(TrafficMover* tm, float carSpeed, float vehicleSpeed, int steps = 1) {
        pin->vehicle = tm;
        pin->carSpeed = carSpeed;
        pin->vehicleSpeed = vehicleSpeed;
        pin->steps = steps;
    }
    std::vector<engine::Renderer*> bodyRenderers() {
        return car()->gameObject()->getComponent<game::CarCollisionDetector>()->fullBodyComponents;
    }
};

TEST_F(Contact, ThirtyFiveFasterIsACrashJustBelowIsALightRearContact) {
    struct Case {
        float carSpeed;
        bool crash;
    };
    for (const Case c : {Case{80, true}, Case{79.9f, false}}) {
        SCOPED_TRACE(c.carSpeed);
        SetUp();
        const int hits = sound()->hitsPlayed();
        TrafficMover* tm = placeAhead();
        pinSpeeds(tm, c.carSpeed, 45);
        frames(2);
        EXPECT_TRUE(tm->trafficCrashedMover->enabled()) << "knocked aside either way";
        EXPECT_TRUE(tm->gameObject()->findDescendant("stop_left")->activeSelf());
        if (c.crash) {
            EXPECT_EQ(GSM::carState, CarState::CRASHED);
            EXPECT_EQ(GSM::timesCrashed, 1);
            EXPECT_FALSE(car()->enabled());
            EXPECT_TRUE(car()->gameObject()->getComponent<game::CarCrashedMover>()->enabled());
        } else {
            EXPECT_EQ(GSM::carState, CarState::GOING);
            EXPECT_EQ(GSM::timesCrashed, 0);
            EXPECT_EQ(GSM::carHitState, game::CarHitState::TINY_HIT);
            EXPECT_EQ(sound()->hitsPlayed(), hits + 1);
            // Held just below the vehicle's speed: the car cannot push through it.
            EXPECT_LT(car()->getSpeed(), tm->getSpeed());
        }
    }
}

// What the player sees of a contact: a crash flashes, jolts the view and throws sparks and debris
// (all over within half a second) while the view stays with the wreck and what it hit; a light
// contact throws a few sparks and scrapes.
TEST_F(Contact, ACrashFlashesJoltsAndThrowsDebrisALightContactOnlySparksAndScrapes) {
    auto* fx = game->engine().find("CrashEffects")->getComponent<game::CrashEffects>();
    ASSERT_NE(fx->sparks, nullptr);
    ASSERT_NE(fx->jolt, nullptr);
    engine::GameObject* camObj = game->engine().findWithTag("MainCamera");
    auto* cam = camObj->getComponent<engine::Camera>();
    auto* follow = camObj->getComponent<game::CameraShakerMover>();

    TrafficMover* side = placeBeside(1);
    pinSpeeds(side, 60, 50);
    frames(2);
    EXPECT_EQ(fx->scrapes(), 1);
    EXPECT_EQ(fx->sparks->burstSerial(), 1);
    EXPECT_EQ(fx->sparks->lastBurstCount(), game::CrashEffects::SCRAPE_SPARKS);
    EXPECT_EQ(fx->debris->burstSerial(), 0) << "no debris from a scrape";
    EXPECT_FLOAT_EQ(fx->flashAlpha(), 0.0f);
    EXPECT_FALSE(fx->jolt->active());
    std::vector<std::string_view> playing;
    sound()->playingChannels(playing);
    EXPECT_NE(std::find(playing.begin(), playing.end(), "audioScrape"), playing.end());
    side->setPosX(side->getPosX() + 40);
    frames(2);

    keepRaceGoingAfterACrash();
    TrafficMover* tm = placeAhead();
    pinSpeeds(tm, 150, 100);
    frames(2);
    ASSERT_EQ(GSM::carState, CarState::CRASHED);
    EXPECT_EQ(fx->crashes(), 1);
    EXPECT_EQ(fx->sparks->burstSerial(), 2);
    EXPECT_EQ(fx->sparks->lastBurstCount(), game::CrashEffects::CRASH_SPARKS);
    EXPECT_EQ(fx->debris->burstSerial(), 1);
    EXPECT_GT(fx->flashAlpha(), 0.3f);
    EXPECT_GT(fx->jolt->amount(), 0.3f);
    EXPECT_NE(cam->viewShake, glm::mat4(1.0f));
    EXPECT_GT(fx->sparks->inheritVelocity.z, 0) << "thrown along with the sliding wreck";
    const float viewToWreck = car()->getPosZ() - camObj->transform()->position().z;

    seconds(0.2);
    EXPECT_FLOAT_EQ(fx->flashAlpha(), 0.0f) << "the flash lasts 0.15 s";
    seconds(0.4);
    EXPECT_FALSE(fx->jolt->active());
    EXPECT_EQ(cam->viewShake, glm::mat4(1.0f)) << "the view is steady again";
    EXPECT_NEAR(car()->getPosZ() - camObj->transform()->position().z, viewToWreck, 0.01f)
        << "the view rides with the wreck";
    EXPECT_GT(follow->getPosZ(), camObj->transform()->position().z + 100)
        << "the camera's place goes on at the car's speed";

    // The revival puts the car ahead of the camera's place, as ever, and the view is back there.
    seconds(0.6);
    ASSERT_EQ(GSM::carState, CarState::BLINKING);
    EXPECT_NEAR(camObj->transform()->position().z, follow->getPosZ(), 0.01f);
    EXPECT_GT(car()->getPosZ(), follow->getPosZ());
}

TEST_F(Contact, PushingAStoppingVehicleEndsInTheStallRescue) {
    TrafficMover* tm = placeAhead();
    pinSpeeds(tm, 70, 45);
    frames(2);
    ASSERT_EQ(GSM::carHitState, game::CarHitState::TINY_HIT);
    auto* box = car()->gameObject()->getComponent<engine::Collider>();
    bool rescued = false;
    for (int i = 0; i < 60 * 4 && !rescued; ++i) {
        frames(1);
        EXPECT_LE(car()->getSpeed(), std::max(tm->getSpeed(), 25.0f) + 1e-3);
        rescued = !box->enabled();
    }
    ASSERT_TRUE(rescued) << "the car came to a stall behind the coasting vehicle";
    EXPECT_EQ(GSM::carState, CarState::GOING) << "the rescue does not change the car state";
    EXPECT_FLOAT_EQ(car()->getPosX(), 0);
    seconds(2.5);
    EXPECT_TRUE(box->enabled()) << "unhittable only while blinking";
}

TEST_F(Contact, SideContactsCostTenEachEntryButKnockAsideOnce) {
    struct Case {
        int side;  // where the vehicle is: +1 to the right of the car (its left volume is touched)
        int rotateRight;
    };
    for (const Case c : {Case{1, 1}, Case{-1, -1}}) {
        SCOPED_TRACE(c.side);
        SetUp();
        TrafficMover* tm = placeBeside(c.side);
        const int hits = sound()->hitsPlayed();
        pinSpeeds(tm, 60, 50);
        frames(2);
        EXPECT_NEAR(car()->getSpeed(), 50, 0.5f);
        EXPECT_EQ(GSM::carHitState, game::CarHitState::TINY_HIT_SIDE);
        EXPECT_TRUE(tm->trafficCrashedMover->enabled());
        EXPECT_EQ(tm->trafficCrashedMover->rotateRight, c.rotateRight);
        EXPECT_EQ(sound()->hitsPlayed(), hits + 1);

        // Out of the volume: the side hit state clears.
        tm->setPosX(tm->getPosX() + static_cast<float>(c.side) * 10);
        frames(2);
        EXPECT_EQ(GSM::carHitState, game::CarHitState::NONE);

        // In again: ten more off, no second knock (no sound).
        tm->setPosX(tm->getPosX() - static_cast<float>(c.side) * 10);
        pinSpeeds(tm, 60, 50);
        frames(2);
        EXPECT_NEAR(car()->getSpeed(), 50, 0.5f);
        EXPECT_EQ(sound()->hitsPlayed(), hits + 1);
    }
}

TEST_F(Contact, ACrashRevivesAfterTheWaitAndBlinksUnhittableBackToGoing) {
    keepRaceGoingAfterACrash();
    TrafficMover* tm = placeAhead();
    pinSpeeds(tm, 100, 40);
    frames(2);
    ASSERT_EQ(GSM::carState, CarState::CRASHED);
    seconds(1.0);
    EXPECT_EQ(GSM::carState, CarState::CRASHED) << "the revival waits 1.05 s";
    seconds(0.1);
    ASSERT_EQ(GSM::carState, CarState::BLINKING);
    EXPECT_TRUE(car()->enabled());
    EXPECT_FLOAT_EQ(car()->getPosX(), 0);
    EXPECT_EQ(GSM::gameState, game::GameState::RUNNING);

    // Blinking: the body toggles, and a contact that would crash does nothing.
    const auto renderers = bodyRenderers();
    ASSERT_FALSE(renderers.empty());
    bool toggled = false;
    TrafficMover* second = placeAhead();
    pinSpeeds(second, 120, 40);
    for (int i = 0; i < 30; ++i) {
        frames(1);
        for (const engine::Renderer* r : renderers) toggled |= !r->enabled();
    }
    EXPECT_TRUE(toggled);
    EXPECT_EQ(GSM::carState, CarState::BLINKING);
    EXPECT_EQ(GSM::timesCrashed, 1);

    seconds(2.0);
    EXPECT_EQ(GSM::carState, CarState::GOING);
    for (const engine::Renderer* r : renderers) EXPECT_TRUE(r->enabled()) << r->gameObject()->name();
}

TEST_F(Contact, WhileBlinkingEntriesDoNothingSideStaysStillCostAndTheRearHoldIsOff) {
    keepRaceGoingAfterACrash();
    pinSpeeds(placeAhead(), 100, 40);
    frames(2);
    seconds(1.1);
    ASSERT_EQ(GSM::carState, CarState::BLINKING);

    TrafficMover* beside = placeBeside(1);
    pinSpeeds(beside, 60, 50);
    frames(2);
    EXPECT_GT(car()->getSpeed(), 59) << "no ten off for an entry while blinking";
    EXPECT_LT(car()->getSpeed(), 60) << "but the stay's 5 x dt";
    EXPECT_EQ(GSM::carHitState, game::CarHitState::NONE);
    EXPECT_FALSE(beside->trafficCrashedMover->enabled());
    beside->reset();

    TrafficMover* ahead = placeAhead();
    pinSpeeds(ahead, 80, 45);
    frames(3);
    EXPECT_GT(car()->getSpeed(), 75) << "not held below the vehicle ahead";
    EXPECT_EQ(GSM::timesCrashed, 1);
}

TEST_F(Contact, ACrashThatEndsTheRunIsNotRevived) {
    TrafficMover* tm = placeAhead();
    pinSpeeds(tm, 100, 40);
    frames(2);
    ASSERT_EQ(GSM::carState, CarState::CRASHED);
    seconds(2);
    EXPECT_EQ(GSM::gameState, game::GameState::FINISHED);
    EXPECT_EQ(GSM::carState, CarState::CRASHED);
    EXPECT_FALSE(car()->enabled());
}

TEST_F(Contact, TheFlasherSendsTheVehicleAheadIntoAnotherLane) {
    const int lane = car()->getCurLaneNo();
    TrafficMover* tm = place(spawner->lanes[static_cast<std::size_t>(lane)], car()->getPosZ() + 100);
    tm->setLaneNo(lane);
    frames(1);
    // What the flasher button does (the HUD's selektorPressed).
    car()->startRoutine(car()->turnSelektorOn(true));
    frames(6);
    car()->startRoutine(car()->turnSelektorOn(false));
    EXPECT_EQ(tm->getLaneNo(), lane) << "the driver's wait before the vehicle reacts (0.3 .. 0.5 s)";
    for (int i = 0; i < 60 * 5 && tm->getLaneNo() == lane; ++i) frames(1);
    EXPECT_NE(tm->getLaneNo(), lane);
    EXPECT_FLOAT_EQ(tm->SWITCH_LANE_SPEED, 0.18f) << "a flashed vehicle moves over faster";
}

// Every pooled vehicle in exactly one list, parked ones disabled at -2000, nothing NaN.
void checkTraffic(const game::RandomCarSpawner& s, std::size_t poolSize, long long frame) {
    const auto& a = s.activeTrafficList;
    const auto& p = s.passiveTrafficList;
    ASSERT_EQ(a.size() + p.size(), poolSize) << "frame " << frame;
    for (const TrafficMover* tm : a) {
        ASSERT_EQ(std::count(p.begin(), p.end(), tm), 0) << "frame " << frame;
        ASSERT_TRUE(tm->enabled()) << "frame " << frame;
        ASSERT_TRUE(std::isfinite(tm->getPosX()) && std::isfinite(tm->getPosZ()) &&
                    std::isfinite(tm->getSpeed()))
            << "frame " << frame;
    }
    for (const TrafficMover* tm : p) {
        ASSERT_EQ(std::count(p.begin(), p.end(), tm), 1) << "frame " << frame;
        ASSERT_FALSE(tm->enabled()) << "frame " << frame;
        ASSERT_FLOAT_EQ(tm->getPosZ(), game::TrafficMover::PARK_Z) << "frame " << frame;
    }
}

class FullTraffic : public RaceFixture, public ::testing::WithParamInterface<const char*> {};

TEST_P(FullTraffic, TheAutopilotRacesFourMinutesAndThePoolStaysWhole) {
    game.reset();
    GSM::resetRunState();
    game::Globals::trafficWarmedUp = false;
    app::Options o;
    o.headless = true;
    o.dataDir = dir.path.string();
    o.level = GetParam();
    o.car = 6;
    o.autopilot = true;
    game = std::make_unique<app::Game>(o);
    game->boot();
    game->runFrames(1);
    auto* s = game->engine().find("RandomCarSpawner")->getComponent<game::RandomCarSpawner>();
    const std::size_t poolSize = s->traffics.size();
    ASSERT_GE(poolSize, 10u);
    std::size_t mostActive = 0;
    for (long long f = 0; f < 60 * 240 && GSM::gameState != game::GameState::FINISHED; ++f) {
        frames(1);
        checkTraffic(*s, poolSize, f);
        if (HasFatalFailure()) return;
        mostActive = std::max(mostActive, s->activeTrafficList.size());
        ASSERT_TRUE(std::isfinite(car()->getSpeed()) && std::isfinite(car()->getPosX()));
    }
    EXPECT_GE(mostActive, 6u) << "the road was busy";
    EXPECT_GT(game::CarCollisionDetector::nearMisses, 0) << "the autopilot brushed past someone";
}

INSTANTIATE_TEST_SUITE_P(Levels, FullTraffic, ::testing::Values("JAPAN", "SUBURB", "DESERT", "FOREST"));

}  // namespace
