// The tween engine: eases, value and move tweens, clocks, delays, handlers by name and by
// function, channels, kills, lifetime with objects, and the pool.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/platform/HeadlessPlatform.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenSystem.h"

namespace {

using engine::Ease;
using engine::Tween;
using engine::TweenSystem;

// Counts the handlers a tween calls by name.
class Receiver final : public engine::Component {
  public:
    std::string_view typeName() const override { return "Receiver"; }
    // Handlers are registered in the constructor, so a tween can find "done", "doneWith" and
    // "value" on the object as soon as addComponent returns.
    Receiver() {
        registerHandler("done", [this] { ++done; });
        // Shares the done counter with "done" and also keeps the argument, so a test can check
        // both that the call came and that the bool bound at onComplete arrived with it.
        registerHandler("doneWith", engine::HandlerParam::Bool, [this](const engine::HandlerArg& a) {
            ++done;
            lastBool = a.b;
        });
        registerHandler("value", engine::HandlerParam::Float,
                        [this](const engine::HandlerArg& a) { values.push_back(static_cast<float>(a.f)); });
    }
    int done = 0;
    bool lastBool = false;
    std::vector<float> values;
};

TEST(EaseTest, EveryEaseRunsFromZeroToOne) {
    // Walks the enum by number, which needs the eases to be contiguous from 0 with Spring last. An
    // ease added after Spring would not be covered until this bound is moved.
    for (int i = 0; i <= static_cast<int>(Ease::Spring); ++i) {
        const auto e = static_cast<Ease>(i);
        EXPECT_NEAR(engine::applyEase(e, 0.0f), 0.0f, 1e-5f) << engine::easeName(e);
        EXPECT_NEAR(engine::applyEase(e, 1.0f), 1.0f, 1e-5f) << engine::easeName(e);
        // The name table must round-trip: the name given out for an ease has to read back as that
        // same ease.
        EXPECT_EQ(engine::easeFromName(engine::easeName(e)), e);
    }
    EXPECT_EQ(engine::DEFAULT_EASE, Ease::OutExpo);
    // The lookup accepts an "ease" prefix and, as the next check shows, ignores letter case.
    EXPECT_EQ(engine::easeFromName("easeOutExpo"), Ease::OutExpo);
    EXPECT_EQ(engine::easeFromName("easeinquad"), Ease::InQuad);
    // An unknown name gives an empty result rather than quietly becoming the default ease, so the
    // caller can tell the two apart.
    EXPECT_FALSE(engine::easeFromName("wobble"));
    // Exponential ease-out: most of the way early.
    EXPECT_NEAR(engine::applyEase(Ease::OutExpo, 0.1f), 0.5f, 1e-5f);
    // Worked by hand: 0.5 squared is 0.25 for the way in, and 1 - 0.5 squared is 0.75 for the way
    // out.
    EXPECT_NEAR(engine::applyEase(Ease::InQuad, 0.5f), 0.25f, 1e-6f);
    EXPECT_NEAR(engine::applyEase(Ease::OutQuad, 0.5f), 0.75f, 1e-6f);
    EXPECT_GT(engine::applyEase(Ease::OutBack, 0.7f), 1.0f);  // overshoots
}

TEST(TweenStepTest, AValueTweenIsAStepObjectThatReportsDone) {
    Tween t;
    // No object and no system are involved: the test itself plays the part of the clock by calling
    // step with the seconds to advance.
    t.setValue(nullptr, 10.0f, 20.0f, 1.0f);
    t.ease(Ease::Linear);
    std::vector<float> seen;
    int completed = 0;
    t.onUpdate([&](float v) { seen.push_back(v); }).onComplete([&] { ++completed; });
    // Step returns true once the tween has finished. A quarter of the way from 10 to 20 on a
    // linear ease is 12.5.
    EXPECT_FALSE(t.step(0.25f));
    EXPECT_FLOAT_EQ(t.value(), 12.5f);
    EXPECT_FALSE(t.step(0.5f));
    EXPECT_TRUE(t.step(0.5f));  // past the end: lands exactly on the target
    EXPECT_FLOAT_EQ(t.value(), 20.0f);
    EXPECT_EQ(completed, 1);
    // A finished tween may be stepped again: it goes on reporting done, but calls neither
    // completion nor update a second time, so three values have been seen in all.
    EXPECT_TRUE(t.step(1.0f));
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(seen.size(), 3u);
}

TEST(TweenStepTest, DelayWaitsAndAZeroDurationEndsAtOnce) {
    Tween t;
    // With a zero duration there is no fraction of the way to work out, so the first step past the
    // delay must give the end value outright.
    t.setValue(nullptr, 0.0f, 1.0f, 0.0f);
    t.delay(0.5f);
    // After 0.3 s of the 0.5 s delay the value is still the start value. The next step brings the
    // total to 0.6 s, which ends the delay and the tween together.
    EXPECT_FALSE(t.step(0.3f));
    EXPECT_EQ(t.value(), 0.0f);
    EXPECT_TRUE(t.step(0.3f));
    EXPECT_EQ(t.value(), 1.0f);
}

class TweenEngineTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine_ = std::make_unique<engine::Engine>(platform_);
        tweens_ = std::make_unique<TweenSystem>();
        engine_->addSystem(tweens_.get());
    }
    // The engine was given a raw pointer to the tween system, so it has to go first; the fixture
    // keeps ownership of the system until then.
    void TearDown() override {
        // The time scale is static and outlives the engine. Left changed, it would slow the
        // game-time tweens of whichever test runs next.
        engine::Time::setTimeScale(1.0f);
        engine_.reset();
        tweens_.reset();
    }
    engine::GameObject* object(const std::string& name) { return engine_->activeScene().createObject(name); }
    // Frames have a fixed length, so durations turn into frame counts: 0.5 s is 30 frames and 0.1
    // s is 6.
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine_->frame(1.0 / 60.0);
    }
    engine::HeadlessPlatform platform_;
    std::unique_ptr<engine::Engine> engine_;
    std::unique_ptr<TweenSystem> tweens_;
};

TEST_F(TweenEngineTest, AValueTweenReachesItsTargetInTimeAndCallsHandlersByName) {
    engine::GameObject* obj = object("target");
    auto* r = obj->addComponent<Receiver>();
    float v = 0;
    // The second onUpdate adds to the first instead of replacing it: the lambda and the named
    // handler both receive each value.
    engine::Tweens::valueTo(obj, 0.0f, 1.0f, 0.5f)
        .onUpdate([&v](float x) { v = x; })
        .onUpdate(obj, "value")
        .onComplete(obj, "doneWith", engine::HandlerArg::ofBool(true));
    // One frame short of the end. No ease was set, so the default OutExpo applies: at 29/30 of the
    // time it gives 1 - 2^(-9.67), about 0.9988, which lies between the two bounds.
    frames(29);
    EXPECT_LT(v, 1.0f);
    EXPECT_GT(v, 0.99f);  // exponential ease-out: nearly there
    EXPECT_EQ(r->done, 0);
    frames(1);  // 30 frames = 0.5 s
    EXPECT_EQ(v, 1.0f);
    EXPECT_EQ(r->done, 1);
    EXPECT_TRUE(r->lastBool);
    // One update per frame, including the last one, which carries the exact target.
    EXPECT_EQ(r->values.size(), 30u);
    EXPECT_EQ(r->values.back(), 1.0f);
    frames(5);
    EXPECT_EQ(r->done, 1);
    EXPECT_EQ(tweens_->activeCount(), 0u);
}

TEST_F(TweenEngineTest, GameTimeTweensStandStillWhilePausedAndRealTimeOnesGoOn) {
    engine::GameObject* obj = object("t");
    float game = 0, real = 0;
    engine::Tweens::valueTo(obj, 0, 1, 0.5f).ease(Ease::Linear).onUpdate([&](float x) { game = x; });
    engine::Tweens::valueTo(obj, 0, 1, 0.5f).ease(Ease::Linear).realTime().onUpdate([&](float x) {
        real = x;
    });
    // At this scale 30 frames add up to about 5e-9 s of game time, a fraction of roughly 1e-8 of
    // the tween, well under the bound checked below.
    engine::Time::setTimeScale(1e-8f);
    frames(30);
    EXPECT_LT(game, 1e-5f);
    EXPECT_EQ(real, 1.0f);
    engine::Time::setTimeScale(1.0f);
    frames(30);
    EXPECT_EQ(game, 1.0f);
}

TEST_F(TweenEngineTest, MovesOfTheLocalPositionToATargetAndByAnOffset) {
    engine::GameObject* parent = object("panel-parent");
    engine::GameObject* panel = engine_->activeScene().createObject("panel", parent);
    // The parent's own offset of 100 is there to show that moves work on the local position: it
    // must not turn up in the panel's numbers.
    parent->transform()->localPosition = {100, 0, 0};
    panel->transform()->localPosition = {1, 2, 3};
    // The handler sits on the parent, not on the object being moved, so the completion target is
    // independent of the tween's owner.
    auto* r = parent->addComponent<Receiver>();
    engine::Tweens::moveTo(panel, {1, 15, 3}, 0.35f)
        .delay(0.5f)
        .ease(Ease::InQuad)
        .onComplete(parent, "done");
    frames(30);  // the delay
    EXPECT_EQ(panel->transform()->localPosition, glm::vec3(1, 2, 3));
    frames(21);  // 0.35 s
    EXPECT_EQ(panel->transform()->localPosition, glm::vec3(1, 15, 3));
    EXPECT_EQ(r->done, 1);

    // The offset counts from where the panel stands when the move starts: x goes from 1 to 1501,
    // while y and z keep the values the first move left.
    engine::Tweens::moveBy(panel, {1500, 0, 0}, 0.3f).realTime();
    frames(18);
    EXPECT_EQ(panel->transform()->localPosition, glm::vec3(1501, 15, 3));
}

TEST_F(TweenEngineTest, ANewerMoveOfTheSameObjectReplacesTheOlderOne) {
    engine::GameObject* panel = object("panel");
    auto* r = panel->addComponent<Receiver>();
    engine::Tweens::moveTo(panel, {0, 100, 0}, 1.0f).onComplete(panel, "done");
    frames(10);
    engine::Tweens::moveTo(panel, {0, -50, 0}, 0.2f);
    // Together with the 10 frames before, this is longer than the first move's 60 frames, so it
    // would have completed by now had it survived.
    frames(60);
    EXPECT_EQ(panel->transform()->localPosition, glm::vec3(0, -50, 0));
    EXPECT_EQ(r->done, 0);  // the replaced move never completes

    // Value tweens share a channel only when asked.
    float a = 0, b = 0;
    engine::Tweens::valueTo(panel, 0, 1, 0.2f).onUpdate([&](float x) { a = x; });
    engine::Tweens::valueTo(panel, 0, 2, 0.2f).onUpdate([&](float x) { b = x; });
    frames(12);
    EXPECT_EQ(a, 1.0f);
    EXPECT_EQ(b, 2.0f);
    // Cleared so that a staying at 0 proves the first tween on channel 7 was replaced before it
    // delivered a single value.
    a = b = 0;
    engine::Tweens::valueTo(panel, 0, 1, 0.2f).channel(7).onUpdate([&](float x) { a = x; });
    engine::Tweens::valueTo(panel, 0, 2, 0.2f).channel(7).onUpdate([&](float x) { b = x; });
    frames(12);
    EXPECT_EQ(a, 0.0f);
    EXPECT_EQ(b, 2.0f);
}

TEST_F(TweenEngineTest, KilledTweensDoNotCompleteAndHandlesGoStale) {
    engine::GameObject* obj = object("o");
    auto* r = obj->addComponent<Receiver>();
    engine::TweenHandle h = engine::Tweens::valueTo(obj, 0, 1, 1.0f).onComplete(obj, "done");
    frames(5);
    EXPECT_TRUE(h.alive());
    h.kill();
    EXPECT_FALSE(h.alive());
    // 75 frames in all, past the tween's 60, so a kill that merely hid the tween from the handle
    // would show up as a completion.
    frames(70);
    EXPECT_EQ(r->done, 0);

    // Without a channel the two tweens live side by side on one object, so killAll has more than
    // one to find.
    engine::Tweens::valueTo(obj, 0, 1, 1.0f).onComplete(obj, "done");
    engine::Tweens::valueTo(obj, 0, 1, 1.0f).onComplete(obj, "done");
    EXPECT_TRUE(engine::Tweens::isTweening(obj));
    engine::Tweens::killAll(obj);
    EXPECT_FALSE(engine::Tweens::isTweening(obj));
    frames(70);
    EXPECT_EQ(r->done, 0);
}

TEST_F(TweenEngineTest, TweensDieWithTheirObjectsAndHoldStillWhileInactive) {
    engine::GameObject* a = object("a");
    engine::GameObject* hud = object("hud");
    auto* r = hud->addComponent<Receiver>();
    engine::Tweens::moveTo(a, {0, 10, 0}, 1.0f).onComplete(hud, "done");
    frames(2);
    // Here the tween has already run for two frames. The moved object dies while the completion
    // target stays alive, so silence from the handler shows that the tween went with its owner.
    engine_->destroy(a);
    frames(70);
    EXPECT_EQ(r->done, 0);
    EXPECT_EQ(tweens_->activeCount(), 0u);

    // Destroyed in the same frame the tween started (before it was anchored).
    engine::GameObject* b = object("b");
    engine::Tweens::valueTo(b, 0, 1, 0.1f).onComplete(hud, "done");
    engine_->destroy(b);
    frames(20);
    EXPECT_EQ(r->done, 0);

    // The completion target dies: the tween dies too.
    engine::GameObject* c = object("c");
    engine::GameObject* other = object("other");
    other->addComponent<Receiver>();
    engine::Tweens::valueTo(c, 0, 1, 0.5f).onComplete(other, "done");
    frames(2);
    engine_->destroy(other);
    frames(40);
    EXPECT_EQ(tweens_->activeCount(), 0u);

    engine::GameObject* d = object("d");
    float v = 0;
    engine::Tweens::valueTo(d, 0, 1, 0.5f).ease(Ease::Linear).onUpdate([&](float x) { v = x; });
    frames(6);
    // 6 of the tween's 30 frames have run, so the value is held near 0.2. The 30 inactive frames
    // would have finished it if its clock had kept going.
    d->setActive(false);
    const float held = v;
    frames(30);
    EXPECT_EQ(v, held);
    d->setActive(true);
    frames(30);
    EXPECT_EQ(v, 1.0f);
}

TEST_F(TweenEngineTest, HandlersMayStartAndKillTweens) {
    engine::GameObject* obj = object("o");
    int chain = 0;
    std::function<void()> next;
    next = [&] {
        // Starts a tween from inside another one's completion, so the system has to cope with its
        // set of tweens growing while it delivers callbacks. The count goes 1, 2, 3 and the third
        // call starts nothing.
        if (++chain < 3) engine::Tweens::valueTo(obj, 0, 1, 0.1f).onComplete(next);
    };
    engine::Tweens::valueTo(obj, 0, 1, 0.1f).onComplete(next);
    frames(40);
    EXPECT_EQ(chain, 3);

    engine::TweenHandle victim = engine::Tweens::valueTo(obj, 0, 1, 1.0f);
    engine::Tweens::valueTo(obj, 0, 1, 0.1f).onComplete([&] { victim.kill(); });
    // The killer ends after 6 frames, while the victim would need 60, so a dead handle here can
    // only come from the kill.
    frames(10);
    EXPECT_FALSE(victim.alive());
}

TEST_F(TweenEngineTest, ThePoolIsReusedInASteadyState) {
    engine::GameObject* obj = object("o");
    // Warm-up: each tween lasts 3 frames and each round runs 5, so all 20 are finished before the
    // next round takes slots again.
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 20; ++i)
            engine::Tweens::valueTo(obj, 0, 1, 0.05f).onComplete(obj, "aHandlerNameLongerThanSmallStrings");
        frames(5);
    }
    const auto storage = tweens_->poolSize();
    for (int round = 0; round < 50; ++round) {
        for (int i = 0; i < 20; ++i)
            engine::Tweens::valueTo(obj, 0, 1, 0.05f).onComplete(obj, "aHandlerNameLongerThanSmallStrings");
        frames(5);
    }
    // 50 more rounds must take their slots from those already freed. Growth here would mean that
    // finished tweens are not handed back.
    EXPECT_EQ(tweens_->poolSize(), storage);
    EXPECT_EQ(storage, TweenSystem::INITIAL_POOL);
}

TEST(TweensWithoutASystem, DoNothingAndDoNotCrash) {
    float v = 0;
    // No tween system exists in this test, yet the call must still return something the builder
    // methods can be chained on. The update is simply not called.
    engine::Tweens::valueTo(nullptr, 0, 1, 0.1f).onUpdate([&](float x) { v = x; });
    EXPECT_EQ(v, 0.0f);
    EXPECT_FALSE(engine::Tweens::isTweening(nullptr));
}

}  // namespace
