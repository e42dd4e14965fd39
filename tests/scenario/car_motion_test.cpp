// The motion model of the player's car, measured in headless races.

#include <cmath>

#include <string>
#include <vector>

#include <glm/geometric.hpp>

#include "RaceFixture.h"
#include "content/CarRecords.h"
#include "content/ContentPaths.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/RenderComponents.h"
#include "game/race/Globals.h"
#include "game/sound/SoundManager.h"
#include "game/vehicle/SkidManager.h"
#include "game/vehicle/SpriteManager.h"

namespace {

using GSM = game::GameStateManager;

// Holds full gas for 90 seconds of 60 frames each and checks the settled speed, the highest speed
// and the final gear. With the formula below, a speed rating of 95 gives 95 x 1.7 + 9 = 170.5.
TEST_F(RaceFixture, EveryCarTopsOutAtItsCatalogueSpeed) {
    struct Case {
        int car;
        float top;
        int gear;
    };
    // Top speeds follow speed rating x 1.7 + 9; drag pulls 1.5 x dt below between frames.
    for (const Case c : {Case{0, 170.5f, 6}, Case{3, 255.5f, 7}, Case{6, 289.5f, 7}}) {
        startRace(c.car);
        ASSERT_EQ(GSM::gameState, game::GameState::RUNNING);
        holdGas();
        float peak = 0;
        // Stepping one frame at a time lets peak see every frame's speed, so an overshoot that is
        // gone again by the end would still fail the test.
        for (int f = 0; f < 90 * 60; ++f) {
            frames(1);
            peak = std::max(peak, car()->getSpeed());
        }
        EXPECT_FLOAT_EQ(car()->getMaxSpeed(), c.top) << "car " << c.car;
        EXPECT_EQ(car()->curGear, c.gear) << "car " << c.car;
        EXPECT_LE(peak, c.top);
        // One frame of drag is 1.5 / 60 = 0.025, so car 0 settles at 170.475 and not at 170.5
        // itself.
        EXPECT_NEAR(car()->getSpeed(), c.top - 1.5f / 60.0f, 1e-3) << "car " << c.car;
    }
}

// One race goes through three phases: braking from near top speed, braking at the floor of 25, and
// coasting in first gear. Each phase starts from the speed the one before it left.
TEST_F(RaceFixture, BrakingAndCoastingLoseTheirRates) {
    startRace(0);
    holdGas();
    seconds(40);
    ASSERT_GT(car()->getSpeed(), 160);
    lift(1);
    // The car's own braking model alone: the skid drag has a test of its own.
    car()->gameObject()->getComponent<game::SkidManager>()->setEnabled(false);
    holdBrake();
    float prev = car()->getSpeed();
    // Every braking frame loses 107.5 x dt, plus the 1.5 x dt drag while no gear change animates.
    while (car()->getSpeed() > 25.0f) {
        frames(1);
        // The loss of a single frame times 60 gives the rate per second, which can be compared
        // with 107.5 and 109 directly.
        const float drop = (prev - car()->getSpeed()) * 60.0f;
        // A braking frame takes up to 109 / 60, about 1.82. The margin of 2 leaves out the last
        // frames, where the floor of 25 may cut the loss short.
        if (car()->getSpeed() > 25.0f + 2.0f) {
            const bool brakeOnly = std::fabs(drop - 107.5f) < 0.05f,
                       withDrag = std::fabs(drop - 109.0f) < 0.05f;
            EXPECT_TRUE(brakeOnly || withDrag) << "lost " << drop << " per second";
        }
        // The skid flag has to be up in each braking frame that ends above the floor; the frame
        // that reaches 25 may have cleared it already.
        EXPECT_TRUE(car()->brakeToSkid || car()->getSpeed() <= 25.0f);
        prev = car()->getSpeed();
    }
    EXPECT_FLOAT_EQ(car()->getSpeed(), 25.0f);
    EXPECT_EQ(car()->curGear, 1);
    frames(30);
    EXPECT_FLOAT_EQ(car()->getSpeed(), 25.0f) << "braking at the cruising floor changes nothing";
    EXPECT_EQ(car()->vertical, 0.0f);
    EXPECT_FALSE(car()->brakeToSkid);

    // Coast in first gear (no shifts below 50): 1.5 per second exactly.
    lift(2);
    // Gas brings the car to about 45, above the floor so there is speed to lose, yet below 50 so
    // no gear change disturbs the coast.
    holdGas();
    while (car()->getSpeed() < 45.0f) frames(1);
    lift(1);
    // This frame takes in the lifted finger, so the measurement starts with the gas already off.
    frames(1);
    const float start = car()->getSpeed();
    seconds(2);
    EXPECT_NEAR(start - car()->getSpeed(), 3.0f, 1e-3);
}

// Both fingers stay down for the last half second. Braking at 107.5 per second would take about
// 54, so a loss of more than 40 shows that the brake wins, with room for a late first frame.
TEST_F(RaceFixture, GasAndBrakeTogetherBrake) {
    startRace(0);
    holdGas();
    seconds(5);
    const float v = car()->getSpeed();
    holdBrake();
    seconds(0.5);
    EXPECT_LT(car()->getSpeed(), v - 40);
}

TEST_F(RaceFixture, TouchesOutsideThePedalZonesDoNothing) {
    startRace(0);
    const int w = engine::Screen::width(), h = engine::Screen::height();
    // Exactly on the middle line, and above the gas zone.
    engine::Input::queueTouch(1, static_cast<float>(w / 2), h * 0.1f);
    engine::Input::queueTouch(2, w * 0.75f, h * 0.5f);
    seconds(2);
    // 25 is the cruising floor, the speed the car keeps with neither pedal pressed.
    EXPECT_FLOAT_EQ(car()->getSpeed(), 25.0f);
    EXPECT_FALSE(car()->gasPressed);
    EXPECT_FALSE(car()->brakePressed);
}

TEST_F(RaceFixture, RoadEdgeCostsThirteenOnceUntilTheCarComesBack) {
    startRace(0);
    holdGas();
    while (car()->getSpeed() < 78.0f) frames(1);
    // The gas is released first, because acceleration would hide part of the loss at the edge.
    // From 78, two losses of 13 and the drag still leave the car above the floor of 25.
    lift(1);
    frames(1);
    const float edge = car()->YOL_KENARINA_MESAFE;
    int hits = 0;
    // Holds a tilt until done() is true or maxFrames have run, and counts the edge hits on the
    // way. Drag takes only 0.025 a frame, so a drop of more than 10 in one frame can only be a
    // hit.
    auto steerTo = [&](float tilt, int maxFrames, auto done) {
        engine::Input::setAcceleration({tilt, 0, -1});
        for (int f = 0; f < maxFrames && !done(); ++f) {
            const float before = car()->getSpeed();
            frames(1);
            const float drop = before - car()->getSpeed();
            if (drop > 10) {
                EXPECT_NEAR(drop, 13.0f, 0.03f);  // plus drag, unless a rev animation runs
                ++hits;
            }
        }
    };
    steerTo(1.0f, 120, [] { return false; });  // into the right edge and along it for a while
    EXPECT_FLOAT_EQ(car()->getPosX(), edge);
    EXPECT_EQ(hits, 1);
    // The edge charges again only after the car has come back by more than 1.5, so the gentle tilt
    // stops just past that, at 1.6. The next run into the edge must then be the second hit.
    steerTo(-0.05f, 600, [&] { return car()->getPosX() < edge - 1.6f; });  // back in by more than 1.5
    steerTo(1.0f, 120, [] { return false; });
    EXPECT_EQ(hits, 2);
}

// The finger stays on the gas throughout, so the car stands still only because time does, and
// drives on as soon as O restores the scale.
TEST_F(RaceFixture, PFreezesTimeUntilO) {
    startRace(0);
    holdGas();
    seconds(1);
    engine::Input::queueKey(engine::Key::P, true);
    frames(1);
    engine::Input::queueKey(engine::Key::P, false);
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 0.000001f);
    const float z = car()->getPosZ();
    const double t = engine::Time::time();
    seconds(3);
    // Three seconds at a scale of 0.000001 are 0.000003 seconds of game time, so position and
    // clock may move only within these small tolerances.
    EXPECT_NEAR(car()->getPosZ(), z, 1e-2);
    EXPECT_LT(engine::Time::time() - t, 1e-4);
    engine::Input::queueKey(engine::Key::O, true);
    frames(1);
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.0f);
    seconds(1);
    EXPECT_GT(car()->getPosZ(), z + 50);
}

TEST_F(RaceFixture, ASuddenSpeedDropShiftsDownOneGearPerFrame) {
    startRace(0);
    holdGas();
    seconds(20);
    ASSERT_EQ(car()->curGear, 6);
    lift(1);
    frames(1);
    // Only the speed is set here; the gear is still 6 and has to catch up over the following
    // frames, 5, 4, 3, 2, 1, without skipping one.
    car()->setSpeed(30);  // as a collision would
    for (int expected = 5; expected >= 1; --expected) {
        frames(1);
        EXPECT_EQ(car()->curGear, expected);
    }
}

// Every car's backfire: the up-shifts 2->3, 3->4 and 4->5 play the flame at each exhaust tip of its
// data and one backfire one-shot; 1->2 and 5->6 play none.
TEST_F(RaceFixture, EveryCarBackfiresFromItsExhaustOnTheMiddleUpShifts) {
    for (int c = 0; c < game::Globals::CAR_COUNT; ++c) {
        SCOPED_TRACE("car " + std::to_string(c));
        startRace(c);
        // The expected tips come from the car's own data file, scaled by its width, so the test
        // follows the data when an exhaust is moved.
        const auto tips = content::readExhaustTips(
            content::assetDir() / "cars" / ("car" + std::to_string(c) + ".json"), car()->carWidth);
        game::SpriteManager* flames[2] = {car()->muzzleFlash, car()->muzzleFlashSecond};
        ASSERT_NE(flames[0], nullptr) << "every car has a flame";
        EXPECT_EQ(flames[1] != nullptr, tips.size() == 2);
        for (std::size_t t = 0; t < tips.size(); ++t) {
            // Hung at its tip, behind the car, shooting back along the road.
            const engine::GameObject* anchor =
                game->engine().find(t == 0 ? "muzzle_flash_dummy" : "muzzle_flash_dummy_second");
            ASSERT_NE(anchor, nullptr);
            EXPECT_EQ(anchor->transform()->parent(), car()->transform());
            EXPECT_EQ(anchor->transform()->localPosition, tips[t]);
            const engine::Transform* flame = flames[t]->transform();
            EXPECT_LT(glm::length(flame->position() - anchor->transform()->position()), 1e-4f)
                << "flame " << t;
            EXPECT_LT(flame->position().z, car()->getPosZ() - 8.0f);
            // A dot product below -0.99 keeps the flame within about 8 degrees of straight back.
            EXPECT_LT(glm::dot(flame->rotation() * glm::vec3(0, 0, 1), glm::vec3(0, 0, 1)), -0.99f);
        }
        const engine::AudioSource* sound =
            game->engine().find("SoundManager")->getComponent<game::SoundManager>()->audioBackFire.get();
        seconds(1.0);  // the flames' first run, as the car appears, is over
        holdGas();
        std::vector<int> backfired;
        // The loop body still runs for the frame that reaches gear 6, so the silent 5->6 shift is
        // checked too; the limit of 40 seconds ends the loop for a car that never gets there.
        for (int f = 0, gear = car()->curGear; f < 40 * 60 && gear < 6; ++f) {
            frames(1);
            if (car()->curGear == gear) continue;
            const int from = gear;
            gear = car()->curGear;
            // A flame counts only if it is both playing and drawn, since either could be true
            // alone.
            const bool shown =
                flames[0]->playing && flames[0]->gameObject()->getComponent<engine::Renderer>()->enabled();
            if (shown) backfired.push_back(from);
            for (std::size_t t = 1; t < tips.size(); ++t)
                EXPECT_EQ(flames[t]->playing, shown) << "the second tip flames with the first";
            // One sound for both tips, and only with the flame.
            EXPECT_EQ(sound->oneShotsPlaying(), shown ? 1 : 0) << from << "->" << gear;
        }
        EXPECT_EQ(backfired, (std::vector<int>{2, 3, 4}));
        lift(1);
        frames(1);
    }
}

// The key moves the steering by 0.1 a frame, so 5 frames give -0.5. Ten more would reach -1.5 if
// the ramp did not stop at the first step to reach -1.
TEST_F(RaceFixture, DigitalSteeringRampsAndReturnsToCentre) {
    startRace(0);
    GSM::controllerMode = game::ControllerMode::DIGITAL;
    car()->setLeftPressed(true);
    frames(5);
    EXPECT_NEAR(car()->getHorizontal(), -0.5f, 1e-4);
    frames(10);
    EXPECT_LE(car()->getHorizontal(), -1.0f);
    EXPECT_GT(car()->getHorizontal(), -1.0f - 0.1f) << "no clamp, but never past one step";
    car()->setRightPressed(true);  // both held: back to centre
    // From at most 1.1 away, 11 steps of 0.1 reach the centre, so 12 frames are enough, and the
    // value must rest at exactly 0.
    frames(12);
    EXPECT_FLOAT_EQ(car()->getHorizontal(), 0.0f);
}

TEST_F(RaceFixture, TiltSteersWithSensitivitySix) {
    startRace(0);
    engine::Input::setAcceleration({1.0f / 12.0f, 0, -1});
    frames(1);
    // The tilt is multiplied by 6: 1/12 gives 0.5, while -0.5 would give -3 and is limited to -1
    // below.
    EXPECT_NEAR(car()->getHorizontal(), 0.5f, 1e-5);
    engine::Input::setAcceleration({-0.5f, 0, -1});
    frames(1);
    EXPECT_FLOAT_EQ(car()->getHorizontal(), -1.0f);
    // Full lock moves the car 0.05 x 1005 = 50.25 units a second sideways.
    const float x = car()->getPosX();
    frames(6);
    EXPECT_NEAR(x - car()->getPosX(), 50.25f * 6 / 60, 1e-3);
}

TEST_F(RaceFixture, NearestLaneAndResetFollowTheirRules) {
    startRace(0);
    struct Case {
        float x;
        int lane;
    };
    // Lanes at -37.5, -12.5, 12.5, 37.5; a tie goes to the lower index.
    for (const Case c : {Case{-40, 0}, Case{-25, 0}, Case{0, 1}, Case{12.5f, 2}, Case{30, 3}}) {
        // Only x changes. The position -25 lies 12.5 from both lane 0 and lane 1 and gives 0;
        // likewise 0 lies between lanes 1 and 2 and gives 1.
        auto* t = car()->transform();
        t->setPosition({c.x, t->position().y, t->position().z});
        EXPECT_EQ(car()->getCurLaneNo(), c.lane) << c.x;
    }
    // The drive and the hit state set by hand move gear, speed and state away from their starting
    // values, and the last case left x at 30, so each check after resetCar has something to undo.
    holdGas();
    seconds(10);
    GSM::carHitState = game::CarHitState::TINY_HIT;
    car()->resetCar();
    EXPECT_EQ(car()->curGear, 1);
    EXPECT_FLOAT_EQ(car()->getSpeed(), 25.0f);
    EXPECT_FLOAT_EQ(car()->getPosX(), 0.0f);
    EXPECT_EQ(GSM::carHitState, game::CarHitState::NONE);
}

// The checks straight after startRoutine run no frame in between, so they rely on a routine
// running up to its first wait at once.
TEST_F(RaceFixture, FlasherTogglesTheLightAndTinyFrontHitClearsAfterHalfASecond) {
    startRace(0);
    car()->startRoutine(car()->turnSelektorOn(true));
    EXPECT_TRUE(car()->spotLight->enabled());
    EXPECT_TRUE(car()->lightGround->activeSelf());
    car()->startRoutine(car()->turnSelektorOn(false));
    EXPECT_FALSE(car()->spotLight->enabled());
    car()->startRoutine(car()->tinyHitFront());
    EXPECT_EQ(GSM::carHitState, game::CarHitState::TINY_HIT);
    // The two waits bracket the half second: still hit at 0.45, cleared by 0.55.
    seconds(0.45);
    EXPECT_EQ(GSM::carHitState, game::CarHitState::TINY_HIT);
    seconds(0.1);
    EXPECT_EQ(GSM::carHitState, game::CarHitState::NONE);
}

}  // namespace

namespace {

TEST_F(RaceFixture, DashboardNeedlesAndWheelFollowTheCar) {
    startRace(0);
    holdGas();
    seconds(10);
    game::CarMover* c = car();
    ASSERT_NE(c->needle_speed, nullptr);
    // Degrees of needle travel per unit of speed, from the dial's angles at zero and at its
    // highest value.
    const float s = (c->analogSpeedIndicatorAngleAtMax - c->analogSpeedIndicatorAngleAtZero) /
                    c->maxAnalogSpeedIndicatorValue;
    const float want =
        c->analogSpeedIndicatorAngleAtZero + c->getSpeed() * static_cast<float>(c->needleAxleDir) * s;
    const glm::quat q = c->needle_speed->localRotation;
    // glm::angle gives no direction, so the sign is taken from the z part of the axis before
    // comparing with the wanted angle.
    EXPECT_NEAR(glm::degrees(glm::angle(q)) * (glm::axis(q).z < 0 ? -1.0f : 1.0f), want, 0.05f);
    // Full lock turns the cockpit wheel toward 50 degrees (plus a small wobble).
    engine::Input::setAcceleration({-1, 0, -1});
    seconds(1);
    // Only the size of the angle is compared, so the check does not depend on which direction
    // counts as positive; the tolerance leaves room for the wobble.
    EXPECT_NEAR(std::fabs(c->steerWheelAngle), 50.0f, 0.5f);
}

}  // namespace
