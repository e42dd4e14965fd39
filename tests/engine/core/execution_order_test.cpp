// The frame-order table: a component that does not answer executionOrder() itself stands where
// its type's row puts it, an unlisted type at 0, and components of one order in creation order.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/ExecutionOrder.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/platform/HeadlessPlatform.h"

namespace {

std::vector<std::string> g_updates;

// Takes its type name from the test, and its order from the table alone.
class Probe : public engine::Component {
  public:
    Probe(std::string_view type, std::string tag) : type_(type), tag_(std::move(tag)) {}
    std::string_view typeName() const override { return type_; }
    void update() override { g_updates.push_back(tag_); }

  private:
    std::string_view type_;
    std::string tag_;
};

TEST(ExecutionOrder, TheTableOrdersComponentsByTheirTypeName) {
    static constexpr engine::ExecutionOrderRow rows[] = {{"ProbeEarly", -5}, {"ProbeLate", 5}};
    engine::ExecutionOrder::add(rows);
    engine::ExecutionOrder::add(rows);  // the same rows again change nothing
    EXPECT_EQ(engine::ExecutionOrder::of("ProbeEarly"), -5);
    EXPECT_EQ(engine::ExecutionOrder::of("Unlisted"), 0);
    EXPECT_EQ(engine::ExecutionOrder::of("UIRoot"), -300) << "the engine's own rows";
    EXPECT_EQ(engine::ExecutionOrder::of("NoticeBoard"), 900);
    const auto all = engine::ExecutionOrder::rows();
    for (std::size_t i = 1; i < all.size(); ++i) EXPECT_LE(all[i - 1].order, all[i].order);

    engine::HeadlessPlatform platform;
    engine::Engine eng(platform);
    eng.registerScene("s", [](engine::Scene&) {});
    eng.loadSceneNow("s");
    g_updates.clear();
    engine::GameObject* obj = eng.activeScene().createObject("o");
    // Created late to early, with two of one order and one the table does not list.
    obj->addComponent<Probe>("ProbeLate", "late");
    obj->addComponent<Probe>("Unlisted", "plain");
    obj->addComponent<Probe>("ProbeEarly", "early 1");
    obj->addComponent<Probe>("ProbeEarly", "early 2");
    eng.frame(1.0 / 60.0);
    EXPECT_EQ(g_updates, (std::vector<std::string>{"early 1", "early 2", "plain", "late"}));
    ASSERT_EQ(eng.frameComponents().size(), 4u);
    EXPECT_EQ(eng.frameComponents().front()->executionOrder(), -5);
}

}  // namespace
