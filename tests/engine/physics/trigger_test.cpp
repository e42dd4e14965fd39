// Trigger volumes: enter / stay / exit reach the components of both objects, with the other
// collider; a pair needs a trigger; disabling or deactivating ends a contact without callbacks;
// colliders of one object tree never touch each other.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/physics/Collider.h"
#include "engine/platform/HeadlessPlatform.h"

namespace {

using engine::Collider;
using engine::GameObject;

// Records every trigger callback as "kind:otherTag".
class Probe : public engine::Component {
  public:
    std::string_view typeName() const override { return "Probe"; }
    void onTriggerEnter(Collider* c) override { log.push_back("enter:" + std::string(c->tag())); }
    void onTriggerStay(Collider* c) override { log.push_back("stay:" + std::string(c->tag())); }
    void onTriggerExit(Collider* c) override { log.push_back("exit:" + std::string(c->tag())); }
    std::vector<std::string> log;
};

// Deactivates the vehicle volume it meets from inside its enter callback, as a rocket does.
class Deactivator : public engine::Component {
  public:
    std::string_view typeName() const override { return "Deactivator"; }
    void onTriggerEnter(Collider* c) override {
        if (c->tag() == "back_trigger") c->gameObject()->setActive(false);
    }
};

struct TriggerFixture : ::testing::Test {
    engine::HeadlessPlatform platform;
    std::unique_ptr<engine::Engine> eng;
    std::unique_ptr<engine::TriggerSystem> triggers;

    void SetUp() override {
        eng = std::make_unique<engine::Engine>(platform);
        triggers = std::make_unique<engine::TriggerSystem>();
        eng->addSystem(triggers.get());
        eng->registerScene("empty", [](engine::Scene&) {});
        eng->loadSceneNow("empty");
    }
    void TearDown() override {
        eng.reset();
        triggers.reset();
    }
    void oneStep() {
        // 0.02 s of frame time: exactly one fixed step.
        eng->frame(0.02);
    }
    GameObject* box(const std::string& tag, glm::vec3 at, bool trigger, GameObject* parent = nullptr) {
        GameObject* g = eng->activeScene().createObject(tag, parent);
        g->setTag(tag);
        g->transform()->localPosition = at;
        auto* c = g->addComponent<Collider>();
        c->isTrigger = trigger;
        c->size = {2, 2, 2};
        return g;
    }
};

TEST_F(TriggerFixture, EnterStayExitReachBothSidesWithTheOtherCollider) {
    GameObject* car = box("body", {0, 0, 0}, false);
    GameObject* vol = box("back_trigger", {10, 0, 0}, true);
    auto* carProbe = car->addComponent<Probe>();
    auto* volProbe = vol->addComponent<Probe>();

    oneStep();
    EXPECT_TRUE(carProbe->log.empty());

    vol->transform()->localPosition = {1.5f, 0, 0};  // boxes overlap by 0.5
    oneStep();
    oneStep();
    oneStep();
    vol->transform()->localPosition = {2.0f, 0, 0};  // touching faces do not overlap
    oneStep();
    oneStep();

    const std::vector<std::string> carExpect{"enter:back_trigger", "stay:back_trigger", "stay:back_trigger",
                                             "exit:back_trigger"};
    const std::vector<std::string> volExpect{"enter:body", "stay:body", "stay:body", "exit:body"};
    EXPECT_EQ(carProbe->log, carExpect);
    EXPECT_EQ(volProbe->log, volExpect);
    EXPECT_EQ(triggers->contactCount(), 0u);
}

TEST_F(TriggerFixture, APairNeedsATriggerAndOneObjectTreeNeverTouchesItself) {
    GameObject* a = box("a", {0, 0, 0}, false);
    GameObject* b = box("b", {0.5f, 0, 0}, false);
    auto* pa = a->addComponent<Probe>();
    auto* pb = b->addComponent<Probe>();
    // Two volumes of one vehicle overlapping each other: one body.
    GameObject* root = eng->activeScene().createObject("vehicle");
    root->transform()->localPosition = {100, 0, 0};
    GameObject* left = box("left_trigger", {0, 0, 0}, true, root);
    GameObject* back = box("back_trigger", {0.5f, 0, 0}, true, root);
    auto* pl = left->addComponent<Probe>();
    auto* pk = back->addComponent<Probe>();
    // Two triggers of different objects do meet.
    GameObject* rocket = box("rocket", {100.5f, 0, 0.5f}, true);
    auto* pr = rocket->addComponent<Probe>();

    oneStep();
    EXPECT_TRUE(pa->log.empty());
    EXPECT_TRUE(pb->log.empty());
    EXPECT_EQ(pl->log, std::vector<std::string>{"enter:rocket"});
    EXPECT_EQ(pk->log, std::vector<std::string>{"enter:rocket"});
    EXPECT_EQ(pr->log.size(), 2u);
}

TEST_F(TriggerFixture, ChildVolumesFollowTheirParentAndScale) {
    GameObject* car = box("body", {0, 0, 0}, false);
    auto* probe = car->addComponent<Probe>();
    GameObject* vehicle = eng->activeScene().createObject("vehicle");
    vehicle->transform()->localPosition = {0, 0, 50};
    GameObject* vol = box("back_trigger", {0, 0, -10}, true, vehicle);  // at z = 40 in the world
    vol->transform()->localScale = {1, 1, 10};                          // 20 deep: z 30 .. 50

    oneStep();
    EXPECT_TRUE(probe->log.empty());
    car->transform()->localPosition = {0, 0, 29.5f};  // car reaches z 30.5
    oneStep();
    ASSERT_EQ(probe->log.size(), 1u);
    vehicle->transform()->localPosition = {0, 0, 60};  // the parent moves on; the volume with it
    oneStep();
    EXPECT_EQ(probe->log.back(), "exit:back_trigger");
}

TEST_F(TriggerFixture, DisablingOrDeactivatingEndsContactsSilently) {
    struct Case {
        const char* name;
        void (*end)(GameObject* vol);
        void (*restore)(GameObject* vol);
    };
    const Case cases[] = {
        {"collider disabled", [](GameObject* v) { v->getComponent<Collider>()->setEnabled(false); },
         [](GameObject* v) { v->getComponent<Collider>()->setEnabled(true); }},
        {"object deactivated", [](GameObject* v) { v->setActive(false); },
         [](GameObject* v) { v->setActive(true); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject* car = box("body", {0, 0, 0}, false);
        GameObject* vol = box("left_trigger", {0.5f, 0, 0}, true);
        auto* probe = car->addComponent<Probe>();
        oneStep();
        oneStep();
        ASSERT_EQ(probe->log, (std::vector<std::string>{"enter:left_trigger", "stay:left_trigger"}));

        c.end(vol);
        oneStep();
        oneStep();
        EXPECT_EQ(probe->log.size(), 2u) << "no exit, no stay after the contact went dark";
        EXPECT_EQ(triggers->contactCount(), 0u);

        // Back on while still overlapping: a new contact, starting with enter.
        c.restore(vol);
        oneStep();
        EXPECT_EQ(probe->log.back(), "enter:left_trigger");
        eng->destroy(car);
        eng->destroy(vol);
        oneStep();
    }
}

TEST_F(TriggerFixture, DisabledComponentsHearNothingAndCallbacksMayDeactivateThePartner) {
    GameObject* rocket = box("rocket", {0, 0, 0}, true);
    rocket->addComponent<Deactivator>();
    GameObject* target = box("back_trigger", {0.5f, 0, 0}, true);
    auto* asleep = target->addComponent<Probe>();
    asleep->setEnabled(false);
    auto* awake = target->addComponent<Probe>();
    GameObject* bystander = box("bystander", {-0.5f, 0, 0}, false);
    auto* bp = bystander->addComponent<Probe>();

    oneStep();
    EXPECT_TRUE(asleep->log.empty());
    // The rocket's enter ran first and switched the target off: no callback reaches it after.
    EXPECT_FALSE(target->activeSelf());
    EXPECT_TRUE(awake->log.empty());
    EXPECT_EQ(bp->log, std::vector<std::string>{"enter:rocket"});
    oneStep();
    EXPECT_EQ(bp->log.back(), "stay:rocket");
}

TEST_F(TriggerFixture, DestroyedCollidersLeaveNoDanglingContact) {
    GameObject* car = box("body", {0, 0, 0}, false);
    auto* probe = car->addComponent<Probe>();
    GameObject* vol = box("back_trigger", {0.5f, 0, 0}, true);
    oneStep();
    eng->destroy(vol);
    oneStep();  // destroyed at the end of this step's work
    oneStep();
    EXPECT_EQ(triggers->contactCount(), 0u);
    EXPECT_EQ(probe->log.front(), "enter:back_trigger");
    for (const std::string& e : probe->log) EXPECT_NE(e, "exit:back_trigger");
}

}  // namespace
