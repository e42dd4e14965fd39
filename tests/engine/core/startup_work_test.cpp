// Startup work: queued pieces run at frame ends after the first frame is up, in order, never in
// a frame that ran long already, and whatever is left runs before the next scene is built; the
// first scene's own load leaves the queue alone.

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/StartupWork.h"
#include "engine/platform/HeadlessPlatform.h"

namespace {

using namespace std::chrono_literals;

// Makes its frame long (a first draw that builds shader code, say) while armed.
struct SlowFrame : engine::Component {
    std::string_view typeName() const override { return "SlowFrame"; }
    bool armed = false;
    void update() override {
        if (armed) std::this_thread::sleep_for(2 * engine::StartupWork::FRAME_BUDGET + 10ms);
    }
};

struct StartupWorkFixture : ::testing::Test {
    engine::HeadlessPlatform platform;
    std::unique_ptr<engine::Engine> eng;
    engine::StartupWork work;
    std::vector<std::string> ran;
    // What the next scene finds made when it is built.
    std::size_t madeWhenSecondSceneBuilt = 0;

    void SetUp() override {
        eng = std::make_unique<engine::Engine>(platform);
        eng->addSystem(&work);
        eng->registerScene("first",
                           [](engine::Scene& s) { s.createObject("clock")->addComponent<SlowFrame>(); });
        eng->registerScene("second", [this](engine::Scene&) { madeWhenSecondSceneBuilt = ran.size(); });
    }
    void TearDown() override { eng->removeSystem(&work); }
    void queue(const std::string& name, std::chrono::milliseconds cost = 0ms) {
        work.add(name, [this, name, cost] {
            if (cost > 0ms) std::this_thread::sleep_for(cost);
            ran.push_back(name);
        });
    }
    SlowFrame* clock() { return eng->find("clock")->getComponent<SlowFrame>(); }
};

TEST_F(StartupWorkFixture, PiecesRunAtFrameEndsInOrderAndTheRestBeforeTheNextScene) {
    for (const char* n : {"art", "looks", "sounds", "music"}) queue(n, 10ms);
    eng->loadSceneNow("first");  // the first scene comes up: nothing made yet
    EXPECT_TRUE(ran.empty());
    EXPECT_FLOAT_EQ(engine::StartupWork::progress(), 0.0f);
    EXPECT_FALSE(engine::StartupWork::finished("sounds"));

    eng->frame(1.0 / 60.0);
    // One piece at least, more while the frame is young, never all four at 10 ms each.
    ASSERT_FALSE(ran.empty());
    ASSERT_LT(ran.size(), 4u);
    EXPECT_EQ(ran.front(), "art");
    EXPECT_GT(engine::StartupWork::progress(), 0.0f);
    EXPECT_LT(engine::StartupWork::progress(), 1.0f);

    eng->loadSceneNow("second");  // early: the rest is made before the scene is built
    EXPECT_EQ(madeWhenSecondSceneBuilt, 4u);
    EXPECT_EQ(ran, (std::vector<std::string>{"art", "looks", "sounds", "music"}));
    EXPECT_FLOAT_EQ(engine::StartupWork::progress(), 1.0f);
    EXPECT_TRUE(engine::StartupWork::finished("sounds"));
}

TEST_F(StartupWorkFixture, ALongFrameRunsNoPieceAndTheNextOneDoes) {
    eng->loadSceneNow("first");
    queue("a");
    queue("b");
    clock()->armed = true;
    eng->frame(1.0 / 60.0);
    EXPECT_TRUE(ran.empty()) << "a frame already twice its budget long takes no more work";
    EXPECT_FALSE(engine::StartupWork::finished("a"));
    clock()->armed = false;
    eng->frame(1.0 / 60.0);
    EXPECT_EQ(ran, (std::vector<std::string>{"a", "b"})) << "cheap pieces share a frame";
    EXPECT_TRUE(engine::StartupWork::finished("a"));
}

TEST_F(StartupWorkFixture, APieceMayQueueMoreWhichRunAfterIt) {
    eng->loadSceneNow("first");
    work.add("names", [this] {
        ran.push_back("names");
        queue("upload 1");
        queue("upload 2");
    });
    queue("last");
    eng->loadSceneNow("first");  // no frame yet: the queue waits
    EXPECT_TRUE(ran.empty());
    for (int i = 0; i < 10 && work.pending(); ++i) eng->frame(1.0 / 60.0);
    EXPECT_EQ(ran, (std::vector<std::string>{"names", "last", "upload 1", "upload 2"}));
}

TEST(StartupWork, WithNoQueueEverythingCountsAsDone) {
    EXPECT_FLOAT_EQ(engine::StartupWork::progress(), 1.0f);
    EXPECT_TRUE(engine::StartupWork::finished("anything"));
}

}  // namespace
