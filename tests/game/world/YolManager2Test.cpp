// The endless road: laying out, recycling, the set cycle with its repeats, weather emitters,
// night cars and thunder. Camera positions are chosen relative to the first piece's origin at
// z = -L/2, so piece k of the road covers [-L/2 + k L, -L/2 + (k + 1) L).

#include <cmath>
#include <set>

#include "RoadFixture.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/render/Environment.h"
#include "support/LogCapture.h"

namespace {

using nmtest::RoadFixture;
using nmtest::SetSpec;

constexpr float L = nmtest::ROAD_PIECE;
constexpr float START = -L / 2;  // origin of the first piece

TEST_F(RoadFixture, CreationLaysTheFirstSetFromItsFirstPieceAndLeavesTheOthers) {
    build({{3, 2}, {2, 1}}, [this](game::YolManager2&) { pieces[0][0]->setPosition({4, 1.5f, START}); });
    const glm::vec3 untouched = pieces[1][0]->position();
    // The first piece stays where the scene put it, x included; the others follow at x = 0, y kept.
    EXPECT_EQ(pieces[0][0]->position(), glm::vec3(4, 1.5f, START));
    EXPECT_EQ(pieces[0][1]->position(), glm::vec3(0, 1.5f, START + L));
    EXPECT_EQ(pieces[0][2]->position(), glm::vec3(0, 1.5f, START + 2 * L));
    EXPECT_EQ(pieces[1][0]->position(), untouched);
    EXPECT_EQ(yol->activeYolSetNo, 0);
    EXPECT_EQ(yol->activeYol, 0);
    EXPECT_EQ(yol->sonYol, 2);
    EXPECT_EQ(yol->curYolRepeat, 1);
}

TEST_F(RoadFixture, TheRoadUnderTheCameraFollowsTheSetCycle) {
    // 3 pieces x 2, 2 pieces x 1, 4 pieces x 3: a cycle of 6 + 2 + 12 = 20 pieces.
    build({{3, 2}, {2, 1}, {4, 3}});
    const auto expectedSet = [](int k) {
        const int pos = k % 20;
        return pos < 6 ? 0 : pos < 8 ? 1 : 2;
    };
    int lastPassed = -1;
    // Small steps (under a piece length), through three whole cycles.
    for (float z = START + 1; z < START + 60 * L; z += 7) {
        const int activeBefore = yol->activeYol;
        const int setBefore = yol->activeYolSetNo;
        stepAt(z);
        const int k = static_cast<int>(std::floor((z - START) / L));
        ASSERT_EQ(setUnder(z), expectedSet(k)) << "camera at " << z << " over piece " << k;
        // The next piece always lies ahead, and nothing overlaps in front of the camera.
        const float ahead = roadAhead(z);
        ASSERT_GE(ahead, L * 0.5f) << "at " << z;
        for (float a = z; a < z + ahead; a += L / 4) ASSERT_NE(setUnder(a), -2) << "overlap at " << a;
        // Passing moves on by one piece at most.
        const bool passed = yol->activeYol != activeBefore || yol->activeYolSetNo != setBefore;
        if (passed) {
            ASSERT_EQ(k - 1, lastPassed + 1) << "pieces are passed one by one, in order";
            lastPassed = k - 1;
        }
    }
    EXPECT_GE(lastPassed, 58);
}

TEST_F(RoadFixture, APieceCountsAsPassedWithTheCameraExactlyTheDistanceBeyondIt) {
    struct Case {
        float camZ;
        bool passed;
    };
    for (const Case c :
         {Case{START + L - 0.01f, false}, Case{START + L, true}, Case{START + 1.5f * L, true}}) {
        SCOPED_TRACE(c.camZ);
        TearDown();
        SetUp();
        build({{3, 2}, {2, 1}});
        stepAt(c.camZ);
        EXPECT_EQ(yol->activeYol, c.passed ? 1 : 0);
        // Not the last repetition: a passed piece goes to the front of the chain.
        EXPECT_FLOAT_EQ(pieces[0][0]->position().z, c.passed ? START + 3 * L : START);
        EXPECT_EQ(yol->sonYol, c.passed ? 0 : 2);
    }
}

TEST_F(RoadFixture, ASetLaidOnceLaysTheNextSetWhenItsFirstPieceIsPassed) {
    build({{3, 1}, {2, 4}});
    stepAt(START + L);
    // The whole next set lies ahead of the active one at once; the passed piece stays put.
    EXPECT_EQ(pieces[1][0]->position(), glm::vec3(0, 1.5f, START + 3 * L));
    EXPECT_EQ(pieces[1][1]->position(), glm::vec3(0, 1.5f, START + 4 * L));
    EXPECT_FLOAT_EQ(pieces[0][0]->position().z, START);
    EXPECT_EQ(yol->nextActiveYolSetNo, 1);
    stepAt(START + 2 * L);
    stepAt(START + 3 * L);
    // The last piece passed: the next set takes over where it already lies.
    EXPECT_EQ(yol->activeYolSetNo, 1);
    EXPECT_EQ(yol->curYolRepeat, 1);
    EXPECT_EQ(yol->activeYol, 0);
    EXPECT_EQ(yol->sonYol, 1);
    EXPECT_FLOAT_EQ(pieces[1][0]->position().z, START + 3 * L);
    EXPECT_FLOAT_EQ(pieces[1][1]->position().z, START + 4 * L);
}

TEST_F(RoadFixture, AtMostOnePieceIsPassedPerStep) {
    build({{4, 3}, {2, 1}});
    const auto before = positions();
    stepAt(START + 10 * L);  // far beyond several pieces at once
    const auto after = positions();
    int moved = 0;
    for (std::size_t i = 0; i < before.size(); ++i) moved += before[i] != after[i];
    EXPECT_EQ(moved, 1);
    EXPECT_EQ(yol->activeYol, 1);
    // It catches up one step at a time, and then the camera is over the road again.
    for (int i = 0; i < 9; ++i) stepAt(START + 10 * L);
    EXPECT_EQ(setUnder(START + 10 * L), 0);
}

TEST_F(RoadFixture, WeatherEmittersLeapfrogOverTheRoad) {
    struct Case {
        bool snow, rain;
        const char* follows;
    };
    const glm::quat slant = glm::angleAxis(glm::radians(8.0f), glm::vec3(0, 0, 1));
    for (const Case c :
         {Case{true, false, "snow_low_2"}, Case{false, true, "my_rain"}, Case{true, true, "my_rain"}}) {
        SCOPED_TRACE(std::string("snow ") + (c.snow ? "on" : "off") + ", rain " + (c.rain ? "on" : "off"));
        TearDown();
        SetUp();
        build({{3, 2}, {2, 1}}, [&](game::YolManager2& y) {
            y.snowOn = c.snow;
            y.rainOn = c.rain;
            y.rainRotation = slant;
        });
        std::vector<engine::GameObject*> snow, rain;
        for (const auto& o : eng->activeScene().objects()) {
            if (o->name() == "snow_low_2") snow.push_back(o.get());
            if (o->name() == "my_rain") rain.push_back(o.get());
        }
        ASSERT_EQ(snow.size(), c.snow ? 2u : 0u);
        ASSERT_EQ(rain.size(), c.rain ? 2u : 0u);
        for (engine::GameObject* s : snow) EXPECT_EQ(s->transform()->rotation(), glm::quat(1, 0, 0, 0));
        for (engine::GameObject* r : rain) EXPECT_EQ(r->transform()->rotation(), slant);
        ASSERT_EQ(yol->fxParticles[0]->name(), c.follows);
        ASSERT_EQ(yol->fxParticles[1]->name(), c.follows);
        EXPECT_EQ(yol->fxParticles[0]->transform()->position(), glm::vec3(0, 47, START));
        EXPECT_EQ(yol->fxParticles[1]->transform()->position(), glm::vec3(0, 47, START + L));
        const std::vector<glm::vec3> snowAtStart = [&] {
            std::vector<glm::vec3> p;
            for (auto* s : snow) p.push_back(s->transform()->position());
            return p;
        }();

        // Each pass puts the rear emitter one piece ahead of the other, so the pair always stands
        // over the piece under the camera and the next.
        for (int k = 1; k <= 7; ++k) {
            stepAt(START + static_cast<float>(k) * L);
            const float z0 = yol->fxParticles[0]->transform()->position().z;
            const float z1 = yol->fxParticles[1]->transform()->position().z;
            EXPECT_FLOAT_EQ(std::min(z0, z1), START + static_cast<float>(k) * L) << "after pass " << k;
            EXPECT_FLOAT_EQ(std::fabs(z0 - z1), L);
            EXPECT_EQ(yol->activefxNo, k % 2);
        }
        if (c.snow && c.rain) {
            for (std::size_t i = 0; i < snow.size(); ++i)
                EXPECT_EQ(snow[i]->transform()->position(), snowAtStart[i]) << "replaced snow stays put";
        }
    }
}

TEST_F(RoadFixture, NightCarsShowOnePerGroupAndReshuffleOncePerSetCycle) {
    std::vector<engine::Transform*> left, right;
    const glm::vec3 leftAt{-60, 0, 10}, rightAt{60, 0, 20};
    build({{3, 2}, {2, 1}}, [&](game::YolManager2& y) {
        for (int i = 0; i < 3; ++i) {
            left.push_back(eng->activeScene().createObject("L" + std::to_string(i))->transform());
            right.push_back(eng->activeScene().createObject("R" + std::to_string(i))->transform());
        }
        y.isNight = true;
        y.leftCars = left;
        y.rightCars = right;
        y.leftCarPosition = leftAt;
        y.rightCarPosition = rightAt;
    });
    const auto checkShown = [&](const std::vector<engine::Transform*>& group, glm::vec3 at) {
        int shown = 0;
        for (engine::Transform* t : group) {
            if (t->localPosition == at)
                ++shown;
            else
                EXPECT_EQ(t->localPosition, glm::vec3(0, 0, -10000));
        }
        EXPECT_EQ(shown, 1);
    };
    checkShown(left, leftAt);
    checkShown(right, rightAt);

    // Mark every car; a reshuffle parks them all first, so it clears every mark at once.
    std::vector<int> reshuffledAfterPiece;
    std::set<engine::Transform*> chosen;
    for (int k = 1; k <= 8 * 20; ++k) {
        for (auto* group : {&left, &right})
            for (engine::Transform* t : *group) t->localPosition.y = 99;
        stepAt(START + static_cast<float>(k) * L);
        int marked = 0;
        for (auto* group : {&left, &right})
            for (engine::Transform* t : *group) marked += t->localPosition.y == 99;
        ASSERT_TRUE(marked == 0 || marked == 6) << "a reshuffle reaches every car";
        if (marked == 0) {
            reshuffledAfterPiece.push_back(k - 1);
            checkShown(left, leftAt);
            checkShown(right, rightAt);
            for (engine::Transform* t : left)
                if (t->localPosition == leftAt) chosen.insert(t);
        } else {
            for (auto* group : {&left, &right})
                for (engine::Transform* t : *group) t->localPosition.y = 0;
        }
    }
    // A cycle is 3 x 2 + 2 x 1 = 8 pieces; the second piece of each set's last repetition is
    // piece 4 (set 0) and piece 7 (set 1).
    ASSERT_EQ(reshuffledAfterPiece.size(), 40u);
    for (std::size_t i = 0; i < reshuffledAfterPiece.size(); ++i)
        EXPECT_EQ(reshuffledAfterPiece[i], static_cast<int>(i / 2) * 8 + (i % 2 == 0 ? 4 : 7));
    EXPECT_EQ(chosen.size(), 3u) << "every car of a group gets its turn";
}

TEST_F(RoadFixture, ThunderFollowsTheTimerInFixedSteps) {
    engine::Random::seed(7);
    build({{3, 2}, {2, 1}}, [](game::YolManager2& y) { y.rainOn = true; });
    // Counted in fixed steps: one frame of 1/60 s owes less than a step, two owe one.
    eng->frame(1.0 / 60);
    EXPECT_FLOAT_EQ(yol->thunderTimer, 0.0f);
    eng->frame(1.0 / 60);
    EXPECT_FLOAT_EQ(yol->thunderTimer, 0.02f);
    // Paused, no step runs.
    engine::Time::setTimeScale(1e-8f);
    for (int i = 0; i < 600; ++i) eng->frame(1.0 / 60);
    EXPECT_FLOAT_EQ(yol->thunderTimer, 0.02f);
    engine::Time::setTimeScale(1);

    // The first thunder waits the constructed 10 s, then 0.75 s until it sounds.
    while (sound->thunders == 0) eng->frame(1.0 / 60);
    EXPECT_NEAR(engine::Time::time(), 10.77, 0.04);

    std::set<int> intervals;
    double last = engine::Time::time();
    while (sound->thunders < 300) {
        const float interval = yol->thunderInterval;
        const int before = sound->thunders;
        while (sound->thunders == before) eng->frame(1.0 / 60);
        const double gap = engine::Time::time() - last;
        last = engine::Time::time();
        ASSERT_EQ(interval, std::round(interval)) << "whole seconds";
        ASSERT_GE(interval, 4);
        ASSERT_LE(interval, 19);
        EXPECT_NEAR(gap, interval + 0.02, 0.05) << "thunder " << sound->thunders;
        intervals.insert(static_cast<int>(interval));
    }
    EXPECT_EQ(intervals.size(), 16u) << "every whole interval from 4 to 19 occurs";
    EXPECT_EQ(yol->thundersPlayed, sound->thunders);
}

TEST_F(RoadFixture, AThunderClapLightsTheSkyAndTheFlashFades) {
    engine::Random::seed(7);
    build({{3, 2}, {2, 1}}, [](game::YolManager2& y) { y.rainOn = true; });
    auto* env = eng->activeScene().createObject("Environment")->addComponent<engine::Environment>();
    while (sound->thunders == 0) eng->frame(1.0 / 60);
    EXPECT_FLOAT_EQ(env->flash, 1.0f) << "full brightness with the clap";
    for (int i = 0; i < 12; ++i) eng->frame(1.0 / 60);
    EXPECT_GT(env->flash, 0.0f);
    EXPECT_LT(env->flash, 0.6f);
    for (int i = 0; i < 30; ++i) eng->frame(1.0 / 60);
    EXPECT_FLOAT_EQ(env->flash, 0.0f) << "gone within half a second";
}

TEST_F(RoadFixture, WithoutRainNoThunderAndTheTimerStands) {
    build({{3, 2}, {2, 1}}, [](game::YolManager2& y) { y.snowOn = true; });
    for (int i = 0; i < 60 * 30; ++i) eng->frame(1.0 / 60);
    EXPECT_EQ(sound->thunders, 0);
    EXPECT_EQ(yol->thunderTimer, 0.0f);
}

TEST_F(RoadFixture, BrokenRoadSetsStopTheSceneAndBadRepeatsClamp) {
    EXPECT_THROW(build({{3, 2}}), engine::FatalError) << "one set would be laid ahead of itself";
    TearDown();
    SetUp();
    EXPECT_THROW(build({{3, 2}, {0, 1}}), engine::FatalError) << "an empty set";
    TearDown();
    SetUp();
    EXPECT_THROW(build({{1, 2}, {2, 1}}, [](game::YolManager2& y) { y.rainOn = true; }), engine::FatalError)
        << "two emitters need two pieces in the first set";
    TearDown();
    SetUp();

    nmtest::LogCapture log;
    build({{2, 0}, {2, 1}, {2, 1}}, [](game::YolManager2& y) { y.yolRepeats.pop_back(); });
    EXPECT_EQ(yol->yolRepeats, (std::vector<int>{1, 1, 1}));
    EXPECT_TRUE(log.contains("repeat count 0 clamped to 1"));
    EXPECT_TRUE(log.contains("2 repeat counts for 3 road sets"));
    // Set 0 is laid once: its first pass lays set 1 ahead.
    stepAt(START + L);
    EXPECT_FLOAT_EQ(pieces[1][0]->position().z, START + 2 * L);
}

}  // namespace
