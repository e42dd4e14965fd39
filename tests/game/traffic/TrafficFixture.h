#pragma once
// A bare traffic scene: the player's car as a parked body (its CarMover never runs, so tests
// place it and set its speed by hand), the spawner with a pool chosen by the test, an optional
// HUD stand-in that records near misses, and the trigger system. Real traffic templates.

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "content/ContentPaths.h"
#include "content/TrafficTemplates.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/platform/HeadlessPlatform.h"
#include "engine/render/RenderComponents.h"
#include "game/race/GameStateManager.h"
#include "game/race/Globals.h"
#include "game/traffic/RandomCarSpawner.h"
#include "game/traffic/TrafficMover.h"
#include "game/vehicle/CarCollisionDetector.h"
#include "game/vehicle/CarMover.h"

// Records every playWow it receives by name, as the HUD will.
class WowRecorder : public engine::Component {
  public:
    std::string_view typeName() const override { return "WowRecorder"; }
    void awake() override {
        registerHandler("playWow", engine::HandlerParam::Float,
                        [this](const engine::HandlerArg& a) { wows.push_back(static_cast<float>(a.f)); });
    }
    std::vector<float> wows;
};

class TrafficFixture : public ::testing::Test {
  protected:
    engine::HeadlessPlatform platform;
    std::unique_ptr<engine::Engine> eng;
    std::unique_ptr<engine::TriggerSystem> triggers;
    std::vector<std::string> pool;
    bool withHud = false;
    game::CarMover* car = nullptr;
    game::RandomCarSpawner* spawner = nullptr;
    WowRecorder* hud = nullptr;
    // How the spawner component is made (a test may put a recording subclass in its place).
    std::function<game::RandomCarSpawner*(engine::GameObject*)> makeSpawner = [](engine::GameObject* g) {
        return g->addComponent<game::RandomCarSpawner>();
    };

    void TearDown() override {
        eng.reset();
        triggers.reset();
        game::GameStateManager::resetRunState();
        game::Globals::trafficWarmedUp = false;
    }

    // Builds the scene and runs one frame so that everything has started.
    void build(std::uint64_t seed = 7) {
        game::GameStateManager::resetRunState();
        game::Globals::trafficWarmedUp = false;
        engine::Random::seed(seed);
        eng = std::make_unique<engine::Engine>(platform);
        triggers = std::make_unique<engine::TriggerSystem>();
        eng->addSystem(triggers.get());
        content::registerTrafficTemplates(content::assetDir());
        eng->registerScene("traffic", [this](engine::Scene& s) {
            if (withHud) hud = s.createObject("HUDManager")->addComponent<WowRecorder>();
            engine::GameObject* body = s.createObject("body");
            body->setTag("body");
            car = body->addComponent<game::CarMover>();
            car->setEnabled(false);
            car->maxSpeed = 170.5f;
            spawner = makeSpawner(s.createObject("RandomCarSpawner"));
            spawner->traffics = pool;
        });
        eng->loadSceneNow("traffic");
        game::GameStateManager::carState = game::CarState::GOING;
        if (startNow) frames(1);
    }
    // Off: build() stops before the first frame (a test then expects that frame to fail).
    bool startNow = true;

    void frames(int n) {
        for (int i = 0; i < n; ++i) eng->frame(1.0 / 60.0);
    }
    void seconds(double s) { frames(static_cast<int>(std::lround(s * 60))); }
    // Exactly one fixed step.
    void step() { eng->frame(0.02); }

    void placeCar(float x, float z) { car->transform()->setPosition({x, 0, z}); }
    // Puts the first parked vehicle that passes `want` on the road in a lane, zAhead of the car.
    game::TrafficMover* spawn(int lane, float zAhead, float speed,
                              const std::function<bool(const game::TrafficMover*)>& want = nullptr) {
        for (game::TrafficMover* tm : spawner->passiveTrafficList) {
            if (want && !want(tm)) continue;
            spawner->SpawnCar(tm, lane, speed, zAhead);
            tm->intervalForTryChangeSpeed = 1e9f;  // no random speed drift in these tests
            return tm;
        }
        ADD_FAILURE() << "no parked vehicle fits";
        return nullptr;
    }
    static bool ordinary(const game::TrafficMover* tm) {
        return !tm->isBig && !tm->isSpeedy && !tm->isAmbulance;
    }

    // Every pooled vehicle in exactly one list; active ones enabled, parked ones disabled at -2000.
    void expectPoolInvariant() const {
        const auto& a = spawner->activeTrafficList;
        const auto& p = spawner->passiveTrafficList;
        ASSERT_EQ(a.size() + p.size(), pool.size());
        for (const game::TrafficMover* tm : a) {
            EXPECT_EQ(std::count(a.begin(), a.end(), tm), 1);
            EXPECT_EQ(std::count(p.begin(), p.end(), tm), 0);
            EXPECT_TRUE(tm->enabled());
        }
        for (const game::TrafficMover* tm : p) {
            EXPECT_EQ(std::count(p.begin(), p.end(), tm), 1);
            EXPECT_FALSE(tm->enabled());
            EXPECT_FLOAT_EQ(tm->getPosZ(), game::TrafficMover::PARK_Z);
        }
    }
};
