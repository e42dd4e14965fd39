// The per-car record: saved levels read back clamped, choices saved, colours applied to the parts.

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/platform/HeadlessPlatform.h"
#include "engine/prefs/PrefStore.h"
#include "engine/render/RenderComponents.h"
#include "game/save/SaveGameManager.h"
#include "game/save/qnStorage.h"
#include "game/vehicle/CarProperties.h"

namespace {

// Tests game::CarProperties in a headless engine. A test may first write levels through
// SaveGameManager, then make() builds a car with its parts, and the checks read the getters, the
// saved values and the part renderers. The two stores outlive the fixture, so both are emptied
// before and after each test, and saved values have to be written in the test body, ahead of
// make(). The scene must be loaded before make(), which creates its objects in the active one.
struct CarPropertiesTest : ::testing::Test {
    engine::HeadlessPlatform platform;
    engine::Engine eng{platform};
    void SetUp() override {
        engine::PrefStore::instance().deleteAll();
        game::qnStorage::Reset();
        eng.registerScene("s", [](engine::Scene&) {});
        eng.loadSceneNow("s");
    }
    void TearDown() override {
        engine::PrefStore::instance().deleteAll();
        game::qnStorage::Reset();
    }
    game::CarProperties* make(int id, float mostLevels) {
        engine::GameObject* car = eng.activeScene().createObject("car");
        for (const char* part : {"paint", "matte", "glass", "chrome"})
            eng.activeScene().createObject(part, car)->addComponent<engine::Renderer>();
        eng.beginBatch();  // fields are set before awake, as a template sets them
        auto* p = car->addComponent<game::CarProperties>();
        p->carID = id;
        p->maxSpeedUpgradeLevel = p->maxHandlingUpgradeLevel = p->maxBrakingUpgradeLevel = mostLevels;
        p->baseSpeed = 100;
        p->carTransform = car->transform();
        // Two entries in each list make 0 and 1 the valid colour numbers; the tests use 2 and 7 as
        // numbers past the end.
        p->colorMaterials = {{{1, 0, 0, 1}}, {{0, 0, 1, 1}}};
        p->matMaterials = p->camMaterials =
            p->kromMaterials = {{{0.1f, 0.1f, 0.1f, 1}}, {{0.2f, 0.2f, 0.2f, 1}}};
        eng.endBatch();
        return p;
    }
};

TEST_F(CarPropertiesTest, SavedLevelsAreClampedAndChoicesPersist) {
    // Speed 9 lies above the limit of 5 passed to make(), handling 2 lies within it, and braking
    // is left unsaved so that it starts from 0.
    game::SaveGameManager::saveSpeedLevelForCar(3, 9);
    game::SaveGameManager::saveHandlingLevelForCar(3, 2);
    game::SaveGameManager::saveCurColorNoForCar(3, 1);
    game::CarProperties* p = make(3, 5);
    EXPECT_EQ(p->getSpeedLevel(), 5) << "a saved level above the most levels reads as the most";
    EXPECT_EQ(p->getHandlingLevel(), 2);
    EXPECT_EQ(p->getCurColorNo(), 1);
    // Level 5 of 5 adds 25 to the base speed of 100. The clamped level is also the top one, so the
    // current and the maximum value agree.
    EXPECT_FLOAT_EQ(p->getCurSpeed(), 125);
    EXPECT_FLOAT_EQ(p->getMaxSpeedUpgradeValue(), 125);
    p->upBrakingLevel();
    p->setCurWheelNo(2);
    // Read back from the save store and not from the component, so a change that stayed in memory
    // would fail.
    EXPECT_EQ(game::SaveGameManager::getBrakingLevelForCar(3), 1);
    EXPECT_EQ(game::SaveGameManager::getCurWheelNoForCar(3), 2);
    EXPECT_EQ(game::SaveGameManager::getSpeedLevelForCar(4), 0) << "other cars untouched";
}

TEST_F(CarPropertiesTest, ColoursReachTheFourPartsAndFlagsCombine) {
    game::CarProperties* p = make(1, 3);
    p->setCarMaterial(1);
    // Reads the renderer afresh on each call and returns a copy. The lookup result is not checked,
    // so the name must be one of the four parts make() creates.
    auto colour = [&](const char* part) {
        return p->gameObject()->findDescendant(part)->getComponent<engine::Renderer>()->color;
    };
    EXPECT_EQ(colour("paint"), glm::vec4(0, 0, 1, 1));
    EXPECT_EQ(colour("chrome"), glm::vec4(0.2f, 0.2f, 0.2f, 1));
    p->setCarMaterial(7);  // no such colour: nothing changes
    EXPECT_EQ(colour("paint"), glm::vec4(0, 0, 1, 1));
    ASSERT_NE(p->getCarMaterial(0), nullptr);
    EXPECT_EQ(p->getCarMaterial(2), nullptr);
    p->newCar = true;
    p->available = false;
    // Being new takes both the flag and the car not being available; newCar stays true below, and
    // availability alone ends it.
    EXPECT_TRUE(p->isNew());
    p->setAvailable(true);
    EXPECT_FALSE(p->isNew());
    p->cost = 7500;
    p->offerCost = 5000;
    EXPECT_FLOAT_EQ(p->getCost(), 7500) << "no offer is ever active";
}

}  // namespace
