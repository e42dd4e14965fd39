// Routines: when they resume, and when they stop.

#include <memory>

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/platform/HeadlessPlatform.h"
#include "engine/routine/Routine.h"

namespace {

using engine::Routine;

// Steps coroutines owned by a component through an engine frame by frame and checks when each
// resumes, finishes or is dropped. Owner's routines report through steps and finished, which the
// tests read between frames; routines().activeCount() shows what the engine still holds. A routine
// uses its component after each wait, so it must not be resumed once that component is destroyed.
// Two further tests cover the random stream and the phases of touches and keys.
struct Owner : engine::Component {
    std::string_view typeName() const override { return "Owner"; }
    int steps = 0;
    bool finished = false;
    // Counts before it waits, so n steps take n waits and finished is set one resume after the
    // last step: counter(3) steps at the start and in frames 1 and 2, and finishes in frame 3.
    Routine counter(int n) {
        for (int i = 0; i < n; ++i) {
            ++steps;
            co_await engine::nextFrame();
        }
        finished = true;
    }
    Routine gameWait(double s) {
        co_await engine::waitSeconds(s);
        finished = true;
    }
    Routine realWait(double s) {
        co_await engine::waitRealSeconds(s);
        finished = true;
    }
    Routine disableThenFinish() {
        // Runs before the first wait, so the component is already disabled when the wait has to be
        // resumed.
        setEnabled(false);
        co_await engine::waitSeconds(0.1);
        finished = true;
    }
};

struct RoutineFixture : ::testing::Test {
    engine::HeadlessPlatform platform;
    std::unique_ptr<engine::Engine> eng;
    Owner* owner = nullptr;
    engine::GameObject* obj = nullptr;
    void SetUp() override {
        eng = std::make_unique<engine::Engine>(platform);
        eng->registerScene("s", [](engine::Scene&) {});
        eng->loadSceneNow("s");
        obj = eng->activeScene().createObject("o");
        owner = obj->addComponent<Owner>();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) eng->frame(1.0 / 60.0);
    }
};

TEST_F(RoutineFixture, RunsAtOnceThenOncePerFrame) {
    owner->startRoutine(owner->counter(3));
    EXPECT_EQ(owner->steps, 1) << "a routine runs up to its first wait when started";
    frames(1);
    EXPECT_EQ(owner->steps, 2);
    frames(1);
    EXPECT_EQ(owner->steps, 3);
    EXPECT_FALSE(owner->finished);
    frames(1);
    EXPECT_TRUE(owner->finished);
    EXPECT_EQ(eng->routines().activeCount(), 0u);
}

TEST_F(RoutineFixture, GameWaitsFreezeWithTheTimeScaleAndRealWaitsDoNot) {
    owner->startRoutine(owner->gameWait(0.5));
    // A second Owner on the same object gives each wait its own finished flag.
    Owner* other = obj->addComponent<Owner>();
    other->startRoutine(other->realWait(0.5));
    engine::Time::setTimeScale(1e-8f);
    // 60 frames are 1 s of real time, twice the real wait, while game time moves by about 1e-8 s.
    frames(60);
    EXPECT_FALSE(owner->finished);
    EXPECT_TRUE(other->finished);
    engine::Time::setTimeScale(1);
    // The game wait needs 30 frames. 29 give 0.483 s, still short; two more give 0.517 s, past it,
    // so rounding at exactly 0.5 s does not matter.
    frames(29);
    EXPECT_FALSE(owner->finished);
    frames(2);
    EXPECT_TRUE(owner->finished);
}

TEST_F(RoutineFixture, DestroyOrDeactivateStopsButDisableDoesNot) {
    owner->startRoutine(owner->disableThenFinish());
    frames(10);
    EXPECT_TRUE(owner->finished) << "a disabled component's routine runs on";

    Owner* deactivated = obj->addComponent<Owner>();
    deactivated->startRoutine(deactivated->counter(100));
    frames(2);
    obj->setActive(false);
    // Of its 100 steps just a few are used, so a count that stands still later means the routine
    // was stopped, not that it ran out.
    const int at = deactivated->steps;
    obj->setActive(true);
    frames(5);
    EXPECT_EQ(deactivated->steps, at) << "deactivating the object stops its routines for good";

    engine::GameObject* doomed = eng->activeScene().createObject("d");
    Owner* d = doomed->addComponent<Owner>();
    d->startRoutine(d->counter(100));
    eng->destroy(doomed);
    frames(3);
    // The count covers the whole engine, so it also shows that the routine stopped by the
    // deactivation above is gone, not merely asleep.
    EXPECT_EQ(eng->routines().activeCount(), 0u);
}

TEST(RandomTest, SameSeedSameStreamAndRangesHold) {
    engine::Random::seed(42);
    float a[8];
    for (float& v : a) v = engine::Random::range(0.3f, 0.5f);
    engine::Random::seed(42);
    for (float v : a) {
        EXPECT_EQ(v, engine::Random::range(0.3f, 0.5f));
        EXPECT_GE(v, 0.3f);
        EXPECT_LE(v, 0.5f);
    }
    for (int i = 0; i < 1000; ++i) {
        // For integers the upper bound is excluded, so 0 to 3 can come; the float range above is
        // allowed to reach its upper bound.
        const int r = engine::Random::range(0, 4);
        EXPECT_GE(r, 0);
        EXPECT_LT(r, 4);
    }
    // An empty integer range gives its bound back and does not fail.
    EXPECT_EQ(engine::Random::range(5, 5), 5);
}

TEST_F(RoutineFixture, TouchAndKeyPhasesAdvanceFrameByFrame) {
    using engine::Input;
    // Queued input shows once a frame has run. The 1 is the touch's id, while getTouch(0) below
    // takes an index into the current touches.
    Input::queueTouch(1, 100, 50);
    Input::queueKey(engine::Key::P, true);
    frames(1);
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::getTouch(0).phase, engine::TouchPhase::Began);
    EXPECT_TRUE(Input::getKeyDown(engine::Key::P));
    frames(1);
    EXPECT_EQ(Input::getTouch(0).phase, engine::TouchPhase::Stationary);
    EXPECT_FALSE(Input::getKeyDown(engine::Key::P));
    EXPECT_TRUE(Input::getKey(engine::Key::P));
    // The same id at a new place is a move of the existing touch, not a second one; the delta is
    // (120 - 100, 60 - 50) = (20, 10).
    Input::queueTouch(1, 120, 60);
    frames(1);
    EXPECT_EQ(Input::getTouch(0).phase, engine::TouchPhase::Moved);
    EXPECT_EQ(Input::getTouch(0).deltaPosition, glm::vec2(20, 10));
    Input::queueRelease(1);
    // A released touch is still listed for one frame with phase Ended, so game code can see it,
    // and is gone in the next.
    frames(1);
    EXPECT_EQ(Input::getTouch(0).phase, engine::TouchPhase::Ended);
    frames(1);
    EXPECT_EQ(Input::touchCount(), 0);
    EXPECT_EQ(engine::keyFromName("f9"), engine::Key::F9);
    EXPECT_EQ(engine::keyFromName("escape"), engine::Key::Escape);
    EXPECT_EQ(engine::keyFromName("q"), engine::Key::Q);
    EXPECT_EQ(engine::keyFromName("bogus"), engine::Key::Unknown);
}

}  // namespace
