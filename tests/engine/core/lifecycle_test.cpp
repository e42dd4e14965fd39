// The component lifecycle, the frame order and deferred destruction, as the engine's contract
// states them. A recording component logs every callback it receives.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/platform/HeadlessPlatform.h"

namespace {

using engine::Engine;
using engine::GameObject;

// Runs an engine on a headless platform in frames of 1/60 s and compares what its components
// received with exact expected sequences. Recorder instances share g_log, so one vector shows how
// callbacks of different components interleave; a test clears it just before the step it judges.
// Counters on the components cover what the log leaves out, such as fixed steps. Later tests look
// at templates, scaled time, scene loads and handlers called by name, and the last one checks a
// component's debug log without an engine.
std::vector<std::string> g_log;

// The per-frame callbacks stay out of the log unless logUpdates is set, and fixedUpdate is counted
// but not logged, so exact comparisons of g_log need not list a line per frame. The order comes
// from the constructor.
class Recorder : public engine::Component {
  public:
    explicit Recorder(std::string tag, int order = 0) : tag_(std::move(tag)), order_(order) {}
    std::string_view typeName() const override { return "Recorder"; }
    int executionOrder() const override { return order_; }
    void awake() override { g_log.push_back(tag_ + ".awake"); }
    void onEnable() override { g_log.push_back(tag_ + ".onEnable"); }
    void start() override { g_log.push_back(tag_ + ".start"); }
    void update() override {
        ++updates;
        if (logUpdates) g_log.push_back(tag_ + ".update");
        if (destroyOnUpdate) engine::Engine::get().destroy(gameObject());
    }
    void fixedUpdate() override {
        ++fixedUpdates;
        // Read here and kept, because the test looks at it after the frame, when deltaTime() need
        // no longer be the fixed step.
        fixedDelta = engine::Time::deltaTime();
    }
    void lateUpdate() override {
        if (logUpdates) g_log.push_back(tag_ + ".lateUpdate");
    }
    void onDisable() override { g_log.push_back(tag_ + ".onDisable"); }
    void onDestroy() override { g_log.push_back(tag_ + ".onDestroy"); }
    int updates = 0, fixedUpdates = 0;
    float fixedDelta = 0;
    bool logUpdates = false;
    bool destroyOnUpdate = false;

  private:
    std::string tag_;
    int order_;
};

// The engine is built on a reference to platform, so platform is declared first and outlives it. A
// scene has to be loaded before a test can ask for activeScene().
struct EngineFixture : ::testing::Test {
    engine::HeadlessPlatform platform;
    std::unique_ptr<Engine> eng;
    void SetUp() override {
        g_log.clear();
        eng = std::make_unique<Engine>(platform);
        eng->registerScene("empty", [](engine::Scene&) {});
        eng->loadSceneNow("empty");
    }
    void TearDown() override {
        // The engine goes before the log is cleared, so anything its teardown logs does not reach
        // the next test.
        eng.reset();
        g_log.clear();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) eng->frame(1.0 / 60.0);
    }
};

TEST_F(EngineFixture, CallbacksArriveInContractOrder) {
    GameObject* obj = eng->activeScene().createObject("a");
    auto* r = obj->addComponent<Recorder>("a");
    r->logUpdates = true;
    EXPECT_EQ(g_log, (std::vector<std::string>{"a.awake", "a.onEnable"}));  // at creation, at once
    frames(1);
    EXPECT_EQ(g_log,
              (std::vector<std::string>{"a.awake", "a.onEnable", "a.start", "a.update", "a.lateUpdate"}));
    g_log.clear();
    r->destroyOnUpdate = true;  // asked during update: the rest of the frame still sees it
    frames(1);
    // The destroy asked for in update takes effect after lateUpdate but within the same frame: one
    // call of frames(1) brings both teardown callbacks, and the object can no longer be found.
    EXPECT_EQ(g_log, (std::vector<std::string>{"a.update", "a.lateUpdate", "a.onDisable", "a.onDestroy"}));
    EXPECT_EQ(eng->activeScene().find("a"), nullptr);
}

TEST_F(EngineFixture, StartRunsInExecutionOrderAndOnlyOnceEnabled) {
    GameObject* obj = eng->activeScene().createObject("o");
    // Added in the reverse of their order values, so creation order alone would give late.start
    // first and fail the test.
    obj->addComponent<Recorder>("late", 10);
    obj->addComponent<Recorder>("early", -10);
    auto* off = obj->addComponent<Recorder>("off");
    off->setEnabled(false);
    // Drops the awake and onEnable lines of creation and the onDisable of "off"; what remains to
    // be seen is start alone.
    g_log.clear();
    frames(1);
    EXPECT_EQ(g_log, (std::vector<std::string>{"early.start", "late.start"}));
    EXPECT_EQ(off->updates, 0);
    g_log.clear();
    off->setEnabled(true);
    frames(2);
    EXPECT_EQ(g_log, (std::vector<std::string>{"off.onEnable", "off.start"}));
    // Two frames give two updates, so the first update comes in the same frame as the delayed
    // start, not one frame later.
    EXPECT_EQ(off->updates, 2);
}

TEST_F(EngineFixture, BatchedCreationAwakesAfterEverythingExists) {
    // A template builds several components; each awake must see its siblings.
    struct Peer : engine::Component {
        std::string_view typeName() const override { return "Peer"; }
        bool sawSibling = false;
        void awake() override { sawSibling = gameObject()->getComponent<Recorder>() != nullptr; }
    };
    eng->registerTemplate("things/pair", [](engine::Scene& s) {
        GameObject* g = s.createObject("pair");
        // Peer is added before its sibling: an awake run inside addComponent would find no
        // Recorder and leave sawSibling false.
        g->addComponent<Peer>();
        g->addComponent<Recorder>("r");
        return g;
    });
    GameObject* g = eng->instantiate("things/pair", {1, 2, 3});
    EXPECT_TRUE(g->getComponent<Peer>()->sawSibling);
    EXPECT_EQ(g->transform()->position(), glm::vec3(1, 2, 3));
    // An unknown template name throws; the caller does not get a null object to check for.
    EXPECT_THROW(eng->instantiate("things/missing"), engine::FatalError);
}

TEST_F(EngineFixture, DeactivationReachesChildrenAndStopsTheirUpdates) {
    GameObject* parent = eng->activeScene().createObject("p");
    GameObject* child = eng->activeScene().createObject("c", parent);
    auto* r = child->addComponent<Recorder>("c");
    // Lets start happen before the log is cleared, so the deactivation is the one thing logged
    // afterwards.
    frames(1);
    g_log.clear();
    parent->setActive(false);
    EXPECT_FALSE(child->activeInHierarchy());
    // The child's own flag is untouched by its parent's, which is why activating the parent alone
    // is enough to enable the child again.
    EXPECT_TRUE(child->activeSelf());
    EXPECT_EQ(g_log, (std::vector<std::string>{"c.onDisable"}));
    const int before = r->updates;
    frames(3);
    EXPECT_EQ(r->updates, before);
    EXPECT_EQ(eng->find("c"), nullptr) << "find sees active objects only";
    parent->setActive(true);
    EXPECT_EQ(g_log.back(), "c.onEnable");
}

TEST_F(EngineFixture, FixedStepsFollowScaledTime) {
    auto* r = eng->activeScene().createObject("f")->addComponent<Recorder>("f");
    frames(1);
    // The first frame's steps are left out of the count, so the 60 frames below are measured
    // alone.
    r->fixedUpdates = 0;
    frames(60);  // one second: 50 steps of 0.02 s
    EXPECT_EQ(r->fixedUpdates, 50);
    EXPECT_FLOAT_EQ(r->fixedDelta, 0.02f) << "inside fixedUpdate the frame time is the fixed step";
    engine::Time::setTimeScale(1e-8f);
    r->fixedUpdates = 0;
    const double t0 = engine::Time::time();
    // 600 frames are 10 s of real time but 10 * 1e-8 = 1e-7 s of game time, under the 1e-6 bound
    // below and far short of one 0.02 s step.
    frames(600);
    EXPECT_EQ(r->fixedUpdates, 0) << "a frozen game runs no fixed step";
    EXPECT_LT(engine::Time::time() - t0, 1e-6);
    // Real time ignores the scale and counts the frames run so far: 1 + 60 + 600 = 661.
    EXPECT_NEAR(engine::Time::realtimeSinceStartup(), 661.0 / 60.0, 1e-9);
    // The scale is set through a static call, not on this test's engine, so it is put back here
    // and not left for later tests.
    engine::Time::setTimeScale(1);
}

TEST_F(EngineFixture, SceneLoadKeepsSurvivorsAndReplacesTheRest) {
    eng->registerScene("next",
                       [](engine::Scene& s) { s.createObject("fresh")->addComponent<Recorder>("fresh"); });
    GameObject* keep = eng->activeScene().createObject("keeper");
    keep->addComponent<Recorder>("keep");
    eng->dontDestroyOnLoad(keep);
    eng->activeScene().createObject("gone")->addComponent<Recorder>("gone");
    frames(1);
    g_log.clear();
    eng->loadScene("next");
    EXPECT_NE(eng->find("gone"), nullptr) << "the load waits for the end of the frame";
    frames(1);
    EXPECT_EQ(eng->activeScene().name(), "next");
    EXPECT_EQ(eng->find("gone"), nullptr);
    EXPECT_EQ(eng->find("keeper"), keep);
    // No "keep" line appears: the survivor is neither disabled nor awoken again. The old scene is
    // torn down before the new one awakes, and fresh.start is absent because the load comes at the
    // end of the frame, after the starts.
    EXPECT_EQ(g_log, (std::vector<std::string>{"gone.onDisable", "gone.onDestroy", "fresh.awake",
                                               "fresh.onEnable"}));
    EXPECT_THROW(eng->loadScene("nowhere"), engine::FatalError);
}

TEST_F(EngineFixture, HandlersAreCalledByNameWithCheckedArguments) {
    struct Buttons : engine::Component {
        std::string_view typeName() const override { return "Buttons"; }
        int car = -1, restarts = 0;
        void awake() override {
            registerHandler("restartPressed", [this] { ++restarts; });
            // The declared Int parameter makes the engine turn the text "3" into a.i = 3 before
            // the handler runs; text that is no number is refused.
            registerHandler("carPressed", engine::HandlerParam::Int,
                            [this](const engine::HandlerArg& a) { car = static_cast<int>(a.i); });
        }
    };
    struct Listener : engine::Component {
        std::string_view typeName() const override { return "Listener"; }
        int presses = 0;
        void awake() override {
            registerHandler("OnPress", engine::HandlerParam::Bool,
                            [this](const engine::HandlerArg&) { ++presses; });
        }
    };
    GameObject* g = eng->activeScene().createObject("menu");
    auto* b = g->addComponent<Buttons>();
    auto* l1 = g->addComponent<Listener>();
    auto* l2 = g->addComponent<Listener>();
    std::string err;
    EXPECT_TRUE(eng->callHandler(g, "carPressed", engine::HandlerArg::ofText("3"), err));
    EXPECT_EQ(b->car, 3);
    EXPECT_TRUE(eng->callHandler(g, "restartPressed", {}, err));
    EXPECT_EQ(b->restarts, 1);
    struct Bad {
        const char* handler;
        engine::HandlerArg arg;
    };
    // Four refusals: text that is no integer, a missing argument, an argument for a handler that
    // takes none, and a name nobody registered.
    for (const Bad& bad : {Bad{"carPressed", engine::HandlerArg::ofText("three")}, Bad{"carPressed", {}},
                           Bad{"restartPressed", engine::HandlerArg::ofText("1")}, Bad{"nothing", {}}}) {
        // Cleared for each case, so a reason left by the previous one cannot pass for this one's.
        err.clear();
        EXPECT_FALSE(eng->callHandler(g, bad.handler, bad.arg, err)) << bad.handler;
        EXPECT_FALSE(err.empty());
    }
    // Still the 3 from the good call: the refused calls never reached the handler.
    EXPECT_EQ(b->car, 3);
    // Unlike callHandler, which reports success and a reason, sendMessage returns how many
    // components received the message; here both Listeners on the object do.
    EXPECT_EQ(eng->sendMessage(g, "OnPress", engine::HandlerArg::ofBool(true)), 2);
    EXPECT_EQ(l1->presses + l2->presses, 2);
    EXPECT_EQ(eng->sendMessage(g, "NoSuchMessage", {}), 0) << "a missing receiver is no error";
}

}  // namespace

#include "support/LogCapture.h"

namespace {

TEST(ComponentLog, DebugLinesPrintOnlyWhileTheFlagIsOn) {
    // Stands on the stack with no game object or engine, so debugLog has to work from the
    // component's own flag and type name.
    struct Chatty : engine::Component {
        std::string_view typeName() const override { return "Chatty"; }
    } chatty;
    nmtest::LogCapture log;
    chatty.debugLog("gear {} at {}", 3, 88.5);
    EXPECT_FALSE(log.contains("gear 3"));
    chatty.logDebug = true;
    chatty.debugLog("gear {} at {}", 3, 88.5);
    EXPECT_TRUE(log.contains("[Chatty] gear 3 at 88.5"));
}

}  // namespace
