// SingleComponent: found, created, and found again after its scene went away.

#include <memory>

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/platform/HeadlessPlatform.h"
#include "game/services/SingleComponent.h"

namespace {

// A component with no behaviour of its own: scene "a" holds one for Instance() to find, while
// scene "b" holds none, so Instance() has to create it there.
class Promo : public game::SingleComponent<Promo> {
  public:
    std::string_view typeName() const override { return "Promo"; }
};

TEST(SingleComponent, FindsCreatesAndRecreatesAfterDestruction) {
    engine::HeadlessPlatform platform;
    engine::Engine eng(platform);
    eng.registerScene("a", [](engine::Scene& s) { s.createObject("holder")->addComponent<Promo>(); });
    eng.registerScene("b", [](engine::Scene&) {});
    eng.loadSceneNow("a");
    // Has to precede the first Instance() call: the component already exists in the scene, yet
    // this reads true until something asks for it.
    EXPECT_TRUE(Promo::IsDestroyed()) << "nothing asked for it yet";
    Promo* found = Promo::Instance();
    EXPECT_EQ(found->gameObject()->name(), "holder") << "an existing one is found, not a second made";
    EXPECT_EQ(Promo::Instance(), found);

    // Unlike loadSceneNow, this switch gets a frame to run before the checks.
    eng.loadScene("b");
    eng.frame(1.0 / 60.0);
    EXPECT_TRUE(Promo::IsDestroyed()) << "gone with its scene";
    // The earlier pointer died with scene "a", so the new one is not compared with it.
    Promo* made = Promo::Instance();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->gameObject()->name(), "Promo") << "a new object named after the type";
    EXPECT_FALSE(Promo::IsDestroyed());
}

}  // namespace
