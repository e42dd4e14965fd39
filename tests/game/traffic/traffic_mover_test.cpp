// A traffic vehicle's behaviour: following with its braking power, the lane change on a flash,
// blinking out and recycling, the close-pass test, and the ambulance's siren lamps.

#include "TrafficFixture.h"
#include "engine/audio/AudioSource.h"
#include "engine/render/RenderComponents.h"
#include "game/traffic/AmbulanceController.h"
#include "game/traffic/SignalBlinker.h"
#include "game/traffic/TrafficCrashedMover.h"

namespace {

using game::TrafficMover;
using GSM = game::GameStateManager;

struct TrafficBehaviour : TrafficFixture {
    // The pool has to be filled before the build, while the spawn time can only be set after it,
    // when the spawner exists. The huge value keeps random spawns from disturbing the placed
    // vehicles.
    void SetUp() override {
        pool.assign(4, "traffic/sedan0");
        build();
        placeCar(0, 0);
        spawner->nextSpawnTime = 1e9f;  // only the vehicles a test places
        GSM::gameState = game::GameState::RUNNING;
    }
    // The left lamp stands for both. Its own active flag is read, so the state of its parents
    // plays no part.
    static bool stopsLit(const TrafficMover* tm) {
        return tm->gameObject()->findDescendant("stop_left")->activeSelf();
    }
};

TEST_F(TrafficBehaviour, AFollowerBrakesWithItsLifetimePowerAndNeverRunsIntoTheLeader) {
    TrafficMover* leader = spawn(1, 500, 40);
    TrafficMover* follower = spawn(1, 360, 80);
    frames(1);  // both start
    // The first frame has already let both vehicles drive, so the speeds are set again to make the
    // next step start from exact values: 80 - 0.96 = 79.04.
    follower->setInitSpeed(80);
    leader->setInitSpeed(40);
    step();
    // First step: braking power 0.6 x 80 = 48, so the speed falls by 48 x 0.02 at most.
    EXPECT_FLOAT_EQ(follower->FREN_GUCU, 48);
    EXPECT_FLOAT_EQ(follower->MAX_FREN_GUCU, 48);
    EXPECT_NEAR(follower->getSpeed(), 80 - 48 * 0.02f, 1e-4);
    EXPECT_TRUE(follower->isStopsOn);
    EXPECT_TRUE(stopsLit(follower));

    float maxPower = follower->MAX_FREN_GUCU;
    // The origins are 140 apart and close at 40 a second, so without braking the follower would
    // hit within 3.5 s; 6 s is enough to show that it doesn't.
    for (int i = 0; i < 300; ++i) {  // 6 s, before the leader runs 2400 ahead of the car
        step();
        ASSERT_LT(follower->getPosZ() + follower->getFrontLength(),
                  leader->getPosZ() - leader->getBackLength())
            << "ran into the leader at step " << i;
        // The maximum is compared with that of the step before, so even a passing dip would be
        // caught.
        EXPECT_GE(follower->MAX_FREN_GUCU, maxPower);
        maxPower = follower->MAX_FREN_GUCU;
    }
    EXPECT_FLOAT_EQ(follower->MAX_FREN_GUCU, 48) << "the power only ever grows";
    EXPECT_LE(follower->getSpeed(), leader->getSpeed() + 1e-3);

    // An overlapping follower drops to 6 below the leader at once.
    follower->setPosZ(leader->getPosZ() - 5);
    step();
    EXPECT_FLOAT_EQ(follower->getSpeed(), leader->getSpeed() - 6);

    // Braking power survives the vehicle's reset and its next life.
    follower->reset();
    // The filter asks for this very vehicle, because other parked sedans would do just as well for
    // a plain spawn and would have their own braking power.
    TrafficMover* again = spawn(2, 300, 45, [follower](const TrafficMover* t) { return t == follower; });
    ASSERT_EQ(again, follower);
    EXPECT_FLOAT_EQ(again->MAX_FREN_GUCU, 48);
}

// The routine takes off 1 every 0.25 s, five times, so 70 becomes 65 after 1.25 s. The lamps are
// checked in each of the first 45 frames, as a flicker between two decreases would be wrong too.
TEST_F(TrafficBehaviour, StopLampsStayLitWhileSlowingDownWithNobodyAhead) {
    TrafficMover* tm = spawn(0, 300, 70);
    frames(1);
    tm->startRoutine(tm->slowlyDecreaseSpeed());
    for (int i = 0; i < 45; ++i) {  // 0.75 s: the decrease takes 5 x 0.25 s
        frames(1);
        ASSERT_TRUE(stopsLit(tm)) << "frame " << i;
    }
    // This brings the total to 1.75 s, well past the end of the decrease.
    seconds(1);
    EXPECT_FALSE(stopsLit(tm));
    EXPECT_FALSE(tm->slowingDown);
    EXPECT_FLOAT_EQ(tm->getSpeed(), 65);
}

TEST_F(TrafficBehaviour, AFlashedVehicleAtTheEdgeMovesInwardOnceWithItsSignal) {
    struct Case {
        int from, to;
        const char* signal;
    };
    // The two edge lanes have only one neighbour each, so the direction and the signal are fixed:
    // right from lane 0, left from lane 3.
    for (const Case c : {Case{0, 1, "signal_right"}, Case{3, 2, "signal_left"}}) {
        SCOPED_TRACE(c.from);
        TrafficMover* tm = spawn(c.from, 200, 50);
        frames(1);
        auto* lamp = tm->gameObject()->findDescendant(c.signal)->getComponent<engine::Renderer>();
        tm->increaseSwitchLaneSpeed();
        // This grants the permission to change lanes; the vehicle uses it up with the change, as
        // the canSwitchLane check below shows.
        tm->setCanSwitchLane(0);
        int flips = 0;
        bool was = lamp->enabled();
        // The lane number changes while the vehicle is still on its way, so the watch is split:
        // this loop ends with the new number, the next one when the move is complete. Each is
        // limited to 5 s, so a stuck vehicle fails the test instead of hanging it.
        for (int i = 0; i < 60 * 5 && tm->getLaneNo() == c.from; ++i) {
            frames(1);
            // The comparison adds 1 for each change of the lamp, so on, off, on counts as three
            // flips.
            flips += lamp->enabled() != was;
            was = lamp->enabled();
        }
        EXPECT_EQ(tm->getLaneNo(), c.to);
        EXPECT_TRUE(tm->getLaneSwitched());
        for (int i = 0; i < 60 * 5 && tm->getLaneSwitched(); ++i) {
            frames(1);
            // The last lamp state carries over from the first loop, so a flip between the two is
            // not lost.
            flips += lamp->enabled() != was;
            was = lamp->enabled();
        }
        EXPECT_FALSE(tm->getLaneSwitched());
        EXPECT_FALSE(tm->canSwitchLane) << "one flash, one change";
        EXPECT_GE(flips, 3) << "the signal blinked";
        EXPECT_FALSE(lamp->enabled()) << "and stopped";
        const float target = spawner->lanes[static_cast<std::size_t>(c.to)];
        EXPECT_NEAR(tm->getPosX(), target, 0.5f);
        seconds(3);
        EXPECT_EQ(tm->getLaneNo(), c.to) << "no second change";
        // Parking the vehicle leaves the road empty for the second case.
        tm->reset();
    }
}

TEST_F(TrafficBehaviour, AFlashedVehicleWaitsForItsTargetLaneToClear) {
    TrafficMover* tm = spawn(0, 200, 20);
    // Both drive at 20, so the blocker keeps its 30 units of lead and the lane stays occupied for
    // as long as it exists.
    TrafficMover* blocker = spawn(1, 200 + 30, 20);  // alongside, inside the -55 .. +110 check
    frames(1);
    tm->setCanSwitchLane(0);
    seconds(2);
    EXPECT_EQ(tm->getLaneNo(), 0);
    EXPECT_FALSE(tm->getLaneSwitched());
    EXPECT_TRUE(tm->canSwitchLane) << "the permission lasts";
    // Taking the blocker off the road is the only change; the vehicle must then move on the old
    // permission, without a second flash.
    blocker->reset();
    seconds(5);
    EXPECT_EQ(tm->getLaneNo(), 1);
}

TEST_F(TrafficBehaviour, StandingStillOrOffTheRoadBlinksOutAndParks) {
    struct Case {
        const char* name;
        float speed;
        float x;
    };
    for (const Case c : {Case{"standing", 3, -12.5f}, Case{"pushed off the road", 60, 41}}) {
        SCOPED_TRACE(c.name);
        TrafficMover* tm = spawn(1, 300, c.speed);
        // The position is set after the spawn, which puts the vehicle in its lane. At 41 it is
        // past the road's edge, while -12.5 is the ordinary lane position.
        tm->setPosX(c.x);
        frames(1);
        // The vehicle must still be there after one frame, since it has to blink first and may not
        // vanish at once.
        ASSERT_TRUE(tm->enabled());
        bool sawHidden = false;
        for (int i = 0; i < 90 && tm->enabled(); ++i) {
            frames(1);
            // Only renderers on objects called "model" are judged, as other parts may be off for
            // reasons of their own.
            for (const engine::Renderer* r : tm->fullBodyComponents)
                sawHidden |= r->gameObject()->name() == "model" && !r->enabled();
        }
        EXPECT_TRUE(sawHidden) << "blinked";
        EXPECT_FALSE(tm->enabled());
        expectPoolInvariant();
        for (const engine::Renderer* r : tm->fullBodyComponents) {
            if (r->gameObject()->name() == "model") {
                EXPECT_TRUE(r->enabled()) << "visible again when parked";
            }
        }
        // A blink count left over would cut short the blinking in the vehicle's next life.
        EXPECT_FALSE(tm->blinkCarOn);
        EXPECT_EQ(tm->curBlinkNo, 0);
    }
}

// The two distances lie just outside the range a vehicle may keep from the car, 140 behind and
// 2400 ahead. One step must be enough, without any blinking.
TEST_F(TrafficBehaviour, LeftBehindOrTooFarAheadIsRecycledAtOnce) {
    for (const float ahead : {-141.0f, 2401.0f}) {
        SCOPED_TRACE(ahead);
        TrafficMover* tm = spawn(2, 300, 50);
        frames(1);
        tm->setPosZ(car->getPosZ() + ahead);
        step();
        EXPECT_FALSE(tm->enabled());
        expectPoolInvariant();
    }
}

struct NearMiss : TrafficFixture {
    void SetUp() override {
        pool.assign(2, "traffic/sedan0");
        withHud = true;
        build();
        spawner->nextSpawnTime = 1e9f;
        GSM::gameState = game::GameState::RUNNING;
    }
};

// The first case meets every condition and each of the others spoils exactly one, so a failure
// points to the condition concerned.
TEST_F(NearMiss, OnlyACloseOvertakeAtSpeedStartingInTheWindowCounts) {
    struct Case {
        const char* name;
        float speed;       // the player's
        float sideGap;     // between the two bodies
        float startAhead;  // how far the player's origin is ahead of the vehicle's when first judged
        bool knockedAside;
        game::CarState state;
        bool counts;
    };
    const Case cases[] = {
        {"close pass at speed", 150, 8, 16, false, game::CarState::GOING, true},
        {"not above 100", 100, 8, 16, false, game::CarState::GOING, false},
        {"side gap of 10 or more", 150, 10.5f, 16, false, game::CarState::GOING, false},
        {"first reached beyond the window", 150, 8, 37, false, game::CarState::GOING, false},
        {"knocked aside before it is 35 behind", 150, 8, 16, true, game::CarState::GOING, false},
        {"player blinking", 150, 8, 16, false, game::CarState::BLINKING, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The counter is static and the HUD is shared by all cases, so both are emptied before
        // each pass.
        game::CarCollisionDetector::nearMisses = 0;
        hud->wows.clear();
        placeCar(0, 500);
        TrafficMover* tm = spawn(2, 100, 50);
        frames(1);
        GSM::carState = c.state;
        car->setSpeed(c.speed);
        if (c.knockedAside) tm->trafficCrashedMover->setEnabled(true);
        // The car is put to the left of the vehicle. Half widths of 5.5 and 6 with a gap of 8
        // would place the origins 19.5 apart.
        const float carX = tm->getPosX() - (tm->getHalfWidth() + car->getHalfWidth() + c.sideGap);
        // The car is moved 1 unit further ahead per step, measured from where the vehicle is now,
        // as that drives on too. A start at 16 runs to 49 and so crosses the 35 mark; a start at
        // 37 is never inside the window.
        for (float ahead = c.startAhead; ahead < 50; ahead += 1) {
            placeCar(carX, tm->getPosZ() + ahead);
            step();
        }
        EXPECT_EQ(game::CarCollisionDetector::nearMisses, c.counts ? 1 : 0);
        // A hard assertion, because the element is read below.
        ASSERT_EQ(hud->wows.size(), c.counts ? 1u : 0u);
        if (c.counts) {
            EXPECT_FLOAT_EQ(hud->wows[0], tm->getPosX());
        }
        tm->reset();
        EXPECT_FALSE(tm->gectiGitti || tm->yakinGecti || tm->wowScored) << "reset clears the pass";
    }
}

struct Ambulance : TrafficFixture {
    void SetUp() override {
        pool = {"traffic/ambulance0"};
        build();
        spawner->nextSpawnTime = 1e9f;
    }
};

TEST_F(Ambulance, SirenLampsAlternateAndOneSequenceSurvivesAQuickOffOn) {
    // The pool holds this one vehicle, so the front of the parked list is the ambulance. It is
    // never spawned; the siren is switched directly.
    TrafficMover* tm = spawner->passiveTrafficList.front();
    auto* ac = tm->ambulanceController;
    ASSERT_NE(ac, nullptr);
    ASSERT_NE(tm->ambulanceSirenAudioSource, nullptr);
    tm->setSiren(true);
    EXPECT_TRUE(ac->isRunning);
    EXPECT_TRUE(tm->ambulanceSirenAudioSource->enabled());
    // The starting side is not fixed by the test, so later states are compared with it.
    const bool phase = ac->isLeftOn;
    EXPECT_NE(ac->leftSiren->activeSelf(), ac->rightSiren->activeSelf());
    seconds(0.55);
    EXPECT_NE(ac->isLeftOn, phase) << "the lamps swapped after 0.5 s";

    // Off and on again within the half second: the running sequence carries on, no second one.
    const bool before = ac->isLeftOn;
    tm->setSiren(false);
    EXPECT_FALSE(ac->leftSiren->activeSelf());
    EXPECT_FALSE(ac->rightSiren->activeSelf());
    tm->setSiren(true);
    EXPECT_EQ(ac->isLeftOn, before) << "no new sequence flipped the phase";
    // The running sequence swaps at about 1.0 s and 1.5 s, between the checks. A second one would
    // add its own swap and could bring the phase back to where it was.
    seconds(0.5);
    EXPECT_NE(ac->isLeftOn, before);
    seconds(0.5);
    EXPECT_EQ(ac->isLeftOn, before) << "one flip per 0.5 s: a single sequence";

    // A spawn without the siren switches everything off.
    tm->setSiren(false);
    // Longer than one half-second wait, because the sequence outlives the switching off for a
    // moment, and isRunning falls only when it ends.
    seconds(0.6);
    EXPECT_FALSE(ac->isRunning);
    EXPECT_FALSE(ac->leftSiren->activeSelf());
    EXPECT_FALSE(ac->rightSiren->activeSelf());
    EXPECT_FALSE(tm->ambulanceSirenAudioSource->enabled());
}

}  // namespace
