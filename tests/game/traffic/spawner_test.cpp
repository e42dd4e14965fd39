// The traffic spawner: the pool, the saw-tooth density ramp, when and where vehicles spawn,
// the free-stretch test and the nearest-vehicle query.

#include "TrafficFixture.h"

namespace {

using game::GameState;
using game::RandomCarSpawner;
using game::TrafficMover;
using GSM = game::GameStateManager;

// The build only creates and parks the vehicles; the warm-up flag needs some running time, which
// is why it is read once straight after the build and again after 0.2 s.
TEST_F(TrafficFixture, ThePoolIsBuiltOnceAndParked) {
    pool = content::trafficPoolFor(game::Level::JAPAN);
    build();
    EXPECT_TRUE(spawner->activeTrafficList.empty());
    expectPoolInvariant();
    // A parked vehicle may not light the road, so the ground glow of each one has to have its
    // renderer switched off.
    for (const TrafficMover* tm : spawner->passiveTrafficList) {
        const engine::GameObject* glow = tm->gameObject()->findDescendant("tr_light_ground");
        ASSERT_NE(glow, nullptr);
        EXPECT_FALSE(glow->getComponent<engine::Renderer>()->enabled());
    }
    EXPECT_FALSE(game::Globals::trafficWarmedUp);
    seconds(0.2);
    EXPECT_TRUE(game::Globals::trafficWarmedUp);
    // Speeds drawn from the player's top speed: 170.5 gives about 43.9 .. 79.5.
    EXPECT_NEAR(spawner->trafficMinSpeed, 43.91f, 0.01f);
    EXPECT_NEAR(spawner->trafficMaxSpeed, 79.5f, 0.01f);
}

// Each case breaks one rule and leaves the others intact, so the message can be tied to that rule.
// For the lanes out of order, -12.5 follows 12.5, and the later element, lanes[2], is the one
// named.
TEST_F(TrafficFixture, BrokenLanesOrAPoolVehicleWithoutVolumesStopTheRaceAtStart) {
    struct Case {
        const char* name;
        std::array<float, 4> lanes;
        const char* templ;
        const char* message;
    };
    const Case cases[] = {
        {"a lane beyond 40", {-41, -12.5f, 12.5f, 37.5f}, "traffic/sedan0", "lanes[0]"},
        {"lanes out of order", {-37.5f, 12.5f, -12.5f, 37.5f}, "traffic/sedan0", "lanes[2]"},
        {"no trigger volumes", {-37.5f, -12.5f, 12.5f, 37.5f}, "test/bare", "test/bare"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pool = {c.templ};
        // The start is held back so that the template and the lanes can still be changed after the
        // build; the error is then expected from the first frame, inside the try block.
        startNow = false;
        build();
        // This template has a mover but no trigger volumes. It is registered in every pass,
        // although only the last case puts it in the pool.
        eng->registerTemplate("test/bare", [](engine::Scene& s) {
            engine::GameObject* g = s.createObject("bare");
            g->addComponent<TrafficMover>();
            return g;
        });
        spawner->lanes = c.lanes;
        try {
            frames(1);
            ADD_FAILURE() << "no error";
        } catch (const engine::FatalError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
        // Called by hand so that the next case builds afresh. GoogleTest calls it once more after
        // the body, so it has to bear a repeated call.
        TearDown();
    }
}

// The cap starts at 8 and gains 1 every 25 s. A pool of 10 holds it at 10 from 50 s on. With 16
// vehicles it reaches 8 + 6 = 14 at 150 s, drops back to 8 at 175 s instead of becoming 15, and is
// 9 again at 200 s. A pool of 5 still reports 8, so the cap may exceed the pool.
TEST_F(TrafficFixture, TheCapClimbsEvery25SecondsAndSawTeethOnlyWithALargePool) {
    struct Case {
        int poolSize;
        // The times must rise within a case, because the loop below only runs the clock forward.
        // They lie half a second or more from a step, so frame rounding can't decide the result.
        std::vector<std::pair<double, int>> capAt;  // game time (s) -> cap
    };
    const Case cases[] = {
        {10, {{24.5, 8}, {25.5, 9}, {49.5, 9}, {50.5, 10}, {120, 10}}},
        {8, {{30, 8}, {80, 8}}},
        {5, {{30, 8}}},
        {16, {{150.5, 14}, {174.5, 14}, {175.5, 8}, {200.5, 9}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.poolSize);
        pool.assign(static_cast<std::size_t>(c.poolSize), "traffic/sedan0");
        build();
        for (const auto& [t, cap] : c.capAt) {
            while (engine::Time::time() < t) frames(1);
            EXPECT_EQ(spawner->maxActiveTrafficNo, cap) << "at " << t << " s";
        }
        TearDown();
    }
}

// Records every spawn as it happens, before the vehicle has driven or followed anyone.
struct SpawnRecord {
    double time;
    int lane;
    // The distance ahead is measured from the player's car at the moment of the spawn.
    float speed, x, ahead;
    bool big, speedy;
};
class RecordingSpawner : public RandomCarSpawner {
  public:
    void SpawnCar(TrafficMover* tm, int laneNo, float speed, float zAhead) override {
        // The base call comes first because the record is read back from the vehicle, not from the
        // arguments, and so shows what the spawn really gave it.
        RandomCarSpawner::SpawnCar(tm, laneNo, speed, zAhead);
        log.push_back({engine::Time::time(), tm->getLaneNo(), tm->getSpeed(), tm->getPosX(),
                       tm->getPosZ() - carMover->getPosZ(), tm->isBig, tm->isSpeedy});
    }
    std::vector<SpawnRecord> log;
};

TEST_F(TrafficFixture, SpawnsOnlyWhileRunningAtMostOncePerIntervalBigOnesRightSpeedyAt105) {
    pool = {"traffic/truck0", "traffic/bus0", "traffic/sports0", "traffic/sedan0",
            "traffic/truck0", "traffic/bus0", "traffic/sports0", "traffic/sedan0"};
    RecordingSpawner* rec = nullptr;
    // The lambda runs during the build and stores the new spawner through the reference, so rec is
    // null until build() has returned.
    makeSpawner = [&rec](engine::GameObject* g) { return rec = g->addComponent<RecordingSpawner>(); };
    build();
    placeCar(0, 0);

    GSM::gameState = GameState::STARTING;
    seconds(5);
    EXPECT_TRUE(rec->log.empty()) << "no spawn during the countdown";

    GSM::gameState = GameState::RUNNING;
    // One minute at 60 frames a second. The cap is checked after every frame, since a brief excess
    // would be gone by the end.
    for (int i = 0; i < 60 * 60; ++i) {
        frames(1);
        EXPECT_LE(static_cast<int>(spawner->activeTrafficList.size()), spawner->maxActiveTrafficNo);
    }
    int big = 0, speedy = 0;
    for (std::size_t i = 0; i < rec->log.size(); ++i) {
        const SpawnRecord& r = rec->log[i];
        // The big flag is tested first, so a vehicle that is both big and speedy would count as
        // big. Big vehicles are checked for their lane only, not for their speed.
        if (r.big) {
            ++big;
            EXPECT_GE(r.lane, 2) << "big vehicle in lane " << r.lane;
        } else if (r.speedy) {
            ++speedy;
            EXPECT_FLOAT_EQ(r.speed, 105);
        } else {
            EXPECT_GE(r.speed, spawner->trafficMinSpeed);
            EXPECT_LE(r.speed, spawner->trafficMaxSpeed);
        }
        EXPECT_GE(r.ahead, 1475);
        EXPECT_LE(r.ahead, 1899);
        // The distance has to be a whole number: 1600 passes, 1600.5 does not.
        EXPECT_FLOAT_EQ(r.ahead, std::round(r.ahead));
        EXPECT_FLOAT_EQ(r.x, spawner->lanes[static_cast<std::size_t>(r.lane)]);
        if (i > 0) {
            // The small allowance absorbs rounding in the summed frame times.
            EXPECT_GE(r.time - rec->log[i - 1].time, spawner->spawnInterval - 1e-4);
        }
    }
    // These counts keep the loop above from passing on an empty or one-sided log.
    EXPECT_GT(big, 5);
    EXPECT_GT(speedy, 5);
    expectPoolInvariant();

    // After a crash (or anything but RUNNING) nothing more spawns.
    GSM::gameState = GameState::FINISHED;
    const std::size_t spawned = rec->log.size();
    seconds(3);
    EXPECT_EQ(rec->log.size(), spawned);
}

// The gap is measured between bodies, not origins. If all lengths were 10 and the vehicle stood at
// z 1000, a check at 1025 would leave 1025 - 10 - 1010 = 5 and be refused, while 1025.5 would be
// free; behind it, 975 is refused and 974.5 is free.
TEST_F(TrafficFixture, AStretchIsFreeOnlyMoreThanFiveUnitsClearOnEitherSide) {
    pool = {"traffic/sedan0", "traffic/sedan0"};
    build();
    placeCar(0, 0);
    TrafficMover* there = spawn(1, 1000, 50);
    // The candidate stays parked: only its lengths matter to the query, and the position comes
    // from checkZ.
    TrafficMover* candidate = spawner->passiveTrafficList.front();
    const float z = there->getPosZ();
    const float f = there->getFrontLength(), b = there->getBackLength();
    const float cf = candidate->getFrontLength(), cb = candidate->getBackLength();
    struct Case {
        const char* name;
        int lane;
        float checkZ;
        bool free;
    };
    const Case cases[] = {
        {"ahead, 5.5 clear", 1, z + f + 5 + cb + 0.5f, true},
        {"ahead, exactly 5 clear", 1, z + f + 5 + cb, false},
        {"ahead, 4 clear", 1, z + f + 4 + cb, false},
        {"behind, 5.5 clear", 1, z - b - 5 - cf - 0.5f, true},
        {"behind, exactly 5 clear", 1, z - b - 5 - cf, false},
        {"overlapping", 1, z, false},
        {"other lane", 2, z, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(spawner->isAreaEmpty(c.lane, c.checkZ, candidate), c.free) << c.name;
}

TEST_F(TrafficFixture, TheNearestVehicleAheadIsTheOneWhoseRearIsNearest) {
    pool.assign(4, "traffic/sedan0");
    build();
    placeCar(0, 0);
    // The farther vehicle is spawned first, so a query that simply took the first match in spawn
    // order would fail.
    TrafficMover* far = spawn(1, 400, 50);
    TrafficMover* nearer = spawn(1, 250, 50);
    TrafficMover* otherLane = spawn(2, 200, 50);
    (void)otherLane;
    const float f = nearer->getFrontLength(), b = nearer->getBackLength();
    // From a searcher at z 100 (front 10, back 10): the window reaches from 111 to 110 + to.
    EXPECT_EQ(spawner->getTrafficAhead(1, 100, 10, 10, 1, 140), nearer);  // rear at 250 - b reaches in
    // The window ends at 110 + to. With a back length of 10 the rear is at 240: to = 129 ends at
    // 239 and misses it, to = 130.5 ends at 240.5 and finds it.
    EXPECT_EQ(spawner->getTrafficAhead(1, 100, 10, 10, 1, 250 - b - 110 - 1), nullptr);
    EXPECT_EQ(spawner->getTrafficAhead(1, 100, 10, 10, 1, 250 - b - 110 + 0.5f), nearer);
    EXPECT_EQ(spawner->getTrafficAhead(1, 260 + f, 10, 10, 1, 500), far);  // the nearer one is behind now
    EXPECT_FLOAT_EQ(spawner->getTrafficSpeedAheadV2(1, 100, 10, 10, 1, 140), nearer->getSpeed());
    // Lane 3 is empty, and -1 is the answer for nobody ahead, so callers must test for it before
    // using the result as a speed.
    EXPECT_FLOAT_EQ(spawner->getTrafficSpeedAheadV2(3, 100, 10, 10, 1, 140), -1);
    // A negative `from` looks back from our rear: a vehicle alongside counts.
    EXPECT_EQ(spawner->getTrafficAhead(1, 250, 10, 10, -55, 110), nearer);
}

}  // namespace
