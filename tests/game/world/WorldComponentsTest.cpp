// The road's small companions: the terrain strip, the graphics warm-up, render-queue overrides,
// light-map hook-ups and the timed self-destroy.

#include <memory>

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/platform/HeadlessPlatform.h"
#include "engine/render/Lightmap.h"
#include "engine/render/MaterialOverride.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderComponents.h"
#include "game/vehicle/CarMover.h"
#include "game/world/LightmapConnection.h"
#include "game/world/SetRenderQueue.h"
#include "game/world/TerrainMover.h"
#include "game/world/WarmUpGraphics.h"
#include "game/world/destroyAfter.h"

namespace {

// Runs the small world components in a headless engine and inspects the scene after a counted
// number of frames. A test creates its objects, sets the fields it needs and calls frames(), which
// advances the engine by 1/60 s at a time so that components start and update. Fields must be set
// before the first such call after a component is added, since that is when it starts. The
// fixture's body, at z = 500, is the reference point for the terrain strip and the warm-up.
struct WorldFixture : ::testing::Test {
    engine::HeadlessPlatform platform;
    std::unique_ptr<engine::Engine> eng;
    engine::GameObject* body = nullptr;

    void SetUp() override {
        eng = std::make_unique<engine::Engine>(platform);
        eng->registerScene("world", [](engine::Scene&) {});
        eng->loadSceneNow("world");
        // The player's car body, standing still: its mover is not armed, so it never moves itself.
        body = eng->activeScene().createObject("body");
        // No test hands this object to a component; those that follow the car have to find it in
        // the scene.
        body->setTag("body");
        body->addComponent<game::CarMover>()->setEnabled(false);
        body->transform()->setPosition({3, 0, 500});
    }
    // The scene goes with the engine, so body and any other object pointer a test kept is dead
    // after this.
    void TearDown() override { eng.reset(); }
    engine::GameObject* create(const char* name) { return eng->activeScene().createObject(name); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) eng->frame(1.0 / 60);
    }
};

TEST_F(WorldFixture, TheTerrainStripKeepsItsDistanceAheadOfTheCar) {
    engine::GameObject* terrain = create("Terrain");
    terrain->transform()->setPosition({-20, -1, 0});
    terrain->addComponent<game::TerrainMover>();
    frames(1);
    EXPECT_EQ(terrain->transform()->position(), glm::vec3(-20, -1, 500 + 1850));
    // The car moves on all three axes, so a strip that copied x or y would show. One frame is
    // enough for the jump to z = 91850: the strip is placed, not eased.
    body->transform()->setPosition({-7, 2, 90000});
    frames(1);
    EXPECT_EQ(terrain->transform()->position(), glm::vec3(-20, -1, 90000 + 1850)) << "only z follows";
}

TEST_F(WorldFixture, WarmUpShowsEachObjectBesideTheCarForOneFrameInTurn) {
    engine::GameObject* a = create("bridge");
    engine::GameObject* b = create("tunnel");
    a->transform()->setPosition({0, 4, -20000});
    b->transform()->setPosition({5, 6, -30000});
    auto* warm = create("WarmUpGraphics")->addComponent<game::WarmUpGraphics>();
    // The null entry sits between two real ones to show that it costs no frame: b is on show in
    // the second frame, directly after a.
    warm->objects = {a->transform(), nullptr, b->transform()};

    frames(1);  // start: the first object is on show
    // Only x and z change for the showing: x becomes 10 for both objects, whatever their own x, z
    // is the car's 500, and the height stays their own.
    EXPECT_EQ(a->transform()->position(), glm::vec3(10, 4, 500));
    EXPECT_EQ(b->transform()->position(), glm::vec3(5, 6, -30000));
    frames(1);  // back home; a missing entry is skipped; the next one is on show
    EXPECT_EQ(a->transform()->position(), glm::vec3(0, 4, -20000));
    EXPECT_EQ(b->transform()->position(), glm::vec3(10, 6, 500));
    // With nothing left to show, the third frame only puts b back.
    frames(1);
    EXPECT_EQ(b->transform()->position(), glm::vec3(5, 6, -30000));
    frames(10);
    EXPECT_EQ(a->transform()->position(), glm::vec3(0, 4, -20000)) << "runs once";
}

TEST_F(WorldFixture, RenderQueueGoesOnAPrivateMaterialOfWhatTheObjectDraws) {
    struct Case {
        const char* what;
        bool renderer, particles;
        bool overridden;
    };
    for (const Case c : {Case{"renderer", true, false, true}, Case{"particles", false, true, true},
                         Case{"nothing", false, false, false}}) {
        SCOPED_TRACE(c.what);
        engine::GameObject* obj = create(c.what);
        // A second object with a renderer but no SetRenderQueue, there to reveal a queue change
        // that leaks beyond its own object.
        engine::GameObject* sibling = create("sibling");
        sibling->addComponent<engine::Renderer>();
        if (c.renderer) obj->addComponent<engine::Renderer>();
        if (c.particles) obj->addComponent<engine::ParticleSystem>();
        // Added after the renderer or particle system, so that what the object draws is already
        // there when this component starts.
        auto* q = obj->addComponent<game::SetRenderQueue>();
        q->renderQueue = 3100;
        frames(1);
        auto* mat = obj->getComponent<engine::MaterialOverride>();
        EXPECT_EQ(mat != nullptr, c.overridden);
        // Holds for the empty case as well: with nothing to draw there is no override, and mMat is
        // null too.
        EXPECT_EQ(q->mMat, mat);
        if (mat) {
            EXPECT_EQ(mat->renderQueue, 3100);
        }
        EXPECT_EQ(sibling->getComponent<engine::MaterialOverride>(), nullptr) << "shared looks untouched";
    }
}

TEST_F(WorldFixture, LightmapDataComesFromTheOverrideTheConnectionOrTheStoredValues) {
    // Every source has its own scale and offset, so the result tells which one was used.
    const glm::vec4 fromOverride{0.5f, 0.5f, 0.25f, 0}, fromConnected{0.25f, 0.25f, 0, 0.75f},
        stored{1, 0.5f, 0, 0.5f};
    // Makes an object carrying both a renderer and light-map data and returns the renderer,
    // because connections are given as renderers and the data is then found on the same object.
    auto lit = [&](const char* name, int index, glm::vec4 so) {
        engine::GameObject* o = create(name);
        auto* r = o->addComponent<engine::Renderer>();
        auto* d = o->addComponent<engine::LightmapData>();
        d->lightmapIndex = index;
        d->lightmapScaleOffset = so;
        return r;
    };
    engine::Renderer* over = lit("override", 3, fromOverride);
    engine::Renderer* connected = lit("connected", 5, fromConnected);
    // Has a renderer but no light-map data, for the last case below.
    engine::Renderer* unlit = create("unlit")->addComponent<engine::Renderer>();

    struct Case {
        const char* what;
        bool useOverride;
        engine::Renderer* overrideObject;
        engine::Renderer* connectedRenderer;
        int index;
        glm::vec4 scaleOffset;
    };
    // The override counts only when it is both asked for and present; next comes the connected
    // renderer, and the stored values serve only when there is neither. A connected renderer
    // without light-map data still beats the stored index 2: the result is index -1 with scale 1
    // and offset 0.
    for (const Case c : {
             Case{"override wins", true, over, connected, 3, fromOverride},
             Case{"override not asked for", false, over, connected, 5, fromConnected},
             Case{"override asked for but missing", true, nullptr, connected, 5, fromConnected},
             Case{"stored values", false, nullptr, nullptr, 2, stored},
             Case{"source without baked light", false, nullptr, unlit, -1, glm::vec4(1, 1, 0, 0)},
         }) {
        SCOPED_TRACE(c.what);
        engine::GameObject* obj = create("piece");
        obj->addComponent<engine::Renderer>();
        auto* lc = obj->addComponent<game::LightmapConnection>();
        lc->useoverrideObject = c.useOverride;
        lc->overrideObject = c.overrideObject;
        lc->AddRendererConnection(c.connectedRenderer);
        // Stored values are supplied in every case, so the cases with another source also prove
        // that these are passed over.
        lc->AddData(2, stored);
        frames(1);
        auto* data = obj->getComponent<engine::LightmapData>();
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(data->lightmapIndex, c.index);
        EXPECT_EQ(data->lightmapScaleOffset, c.scaleOffset);
    }
}

TEST_F(WorldFixture, DestroyAfterRemovesItsObjectOnceItsTimeIsUp) {
    engine::GameObject* fx = create("sparks");
    auto* d = fx->addComponent<game::destroyAfter>();
    // Chosen between 29/60 = 0.483 and 30/60 = 0.5, so that rounding in the summed frame times
    // cannot shift the frame on which it goes.
    d->destroyTime = 0.49f;
    frames(29);  // 29/60 s < 0.49 s
    // The search includes inactive objects, so one that was merely switched off would not pass for
    // destroyed.
    EXPECT_EQ(eng->activeScene().findIncludingInactive("sparks"), fx);
    EXPECT_FALSE(fx->pendingDestroy());
    frames(1);  // 30/60 s: time is up, and the object goes at the end of the frame
    EXPECT_EQ(eng->activeScene().findIncludingInactive("sparks"), nullptr);

    // Game time: a paused race keeps its effects.
    engine::GameObject* smoke = create("smoke");
    smoke->addComponent<game::destroyAfter>()->destroyTime = 0.1f;
    // At this scale 600 frames, 10 s of real time, add only 0.0000001 s of game time, far short of
    // the 0.1 s needed.
    engine::Time::setTimeScale(1e-8f);
    frames(600);
    EXPECT_NE(eng->activeScene().findIncludingInactive("smoke"), nullptr);
    // The scale belongs to the engine's global time and not to this test's objects, so it must be
    // set back for the frames below and for later tests.
    engine::Time::setTimeScale(1);
    // 7/60 = 0.117 s is clearly past 0.1 s; six frames would land on the limit itself, where
    // rounding decides.
    frames(7);
    EXPECT_EQ(eng->activeScene().findIncludingInactive("smoke"), nullptr);
}

}  // namespace
