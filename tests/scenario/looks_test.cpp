// The looks cover the game: every mesh and texture that a race's objects name exists, for every
// level, car and traffic kind, so nothing in the windowed game silently goes undrawn.

#include <set>
#include <string>

#include "RaceFixture.h"
#include "content/looks/Looks.h"
#include "engine/core/Scene.h"
#include "engine/render/Environment.h"
#include "engine/render/Meshes.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderComponents.h"
#include "engine/render/Textures.h"

namespace {

class LooksTest : public RaceFixture {
  protected:
    void SetUp() override { content::registerLooks(); }
    void TearDown() override {
        RaceFixture::TearDown();
        content::unregisterLooks();
    }

    // Names of meshes and textures used by the scene's objects that no look provides.
    std::set<std::string> missing(std::set<std::string>& seen) {
        std::set<std::string> out;
        for (engine::Scene* scene : {&game->engine().activeScene(), &game->engine().survivorScene()})
            for (const auto& obj : scene->objects())
                for (const auto& c : obj->components()) {
                    if (auto* r = dynamic_cast<const engine::Renderer*>(c.get()); r && !r->mesh.empty()) {
                        seen.insert(r->mesh);
                        const engine::MeshData* m = engine::Meshes::instance().find(r->mesh);
                        if (!m || m->indices.empty()) out.insert("mesh " + r->mesh);
                        if (!r->texture.empty() && !engine::Textures::instance().find(r->texture))
                            out.insert("texture " + r->texture);
                    }
                    if (auto* p = dynamic_cast<const engine::ParticleSystem*>(c.get());
                        p && !p->texture.empty() && !engine::Textures::instance().find(p->texture))
                        out.insert("texture " + p->texture);
                }
        return out;
    }
};

TEST_F(LooksTest, EveryLevelDrawsWhatItsObjectsName) {
    std::set<std::string> seen;
    for (const char* level : {"JAPAN", "SUBURB", "DESERT", "FOREST"}) {
        startRace(0, level, /*traffic=*/true);
        game->engine().instantiate("effects/explosion");
        seconds(2);
        EXPECT_EQ(missing(seen), std::set<std::string>{}) << level;
        // Each level brings its own sky: a scene without one would fall back to a neutral day.
        int environments = 0;
        for (const auto& obj : game->engine().activeScene().objects())
            if (obj->getComponent<engine::Environment>()) ++environments;
        EXPECT_EQ(environments, 1) << level;
    }
    // Sanity of the walk itself: the cockpit, the traffic and the road were all among them.
    for (const char* name : {"car_body0", "steer_wheel", "needle", "traffic_bus", "traffic_ambulance",
                             "road_straight_250", "terrain_city", "terrain_mountains", "scenery_forest0"})
        EXPECT_TRUE(seen.count(name)) << name;
}

TEST_F(LooksTest, EveryCarHasItsOwnCockpitAndHood) {
    std::set<std::string> seen;
    for (int car = 0; car < 7; ++car) {
        startRace(car, "SUBURB");
        EXPECT_EQ(missing(seen), std::set<std::string>{}) << "car " << car;
        const std::string n = std::to_string(car);
        EXPECT_TRUE(seen.count("car_body" + n) && seen.count("car_hood" + n)) << "car " << car;
    }
    // Recognisably different: no two hoods share their geometry and colours.
    for (int a = 0; a < 7; ++a)
        for (int b = a + 1; b < 7; ++b) {
            const auto* ha = engine::Meshes::instance().find("car_hood" + std::to_string(a));
            const auto* hb = engine::Meshes::instance().find("car_hood" + std::to_string(b));
            ASSERT_TRUE(ha && hb);
            const bool same = ha->vertices.size() == hb->vertices.size() &&
                              ha->vertices.front().color == hb->vertices.front().color &&
                              ha->boundsMax == hb->boundsMax;
            EXPECT_FALSE(same) << "cars " << a << " and " << b;
        }
}

TEST_F(LooksTest, NeedlesPointUpAtRestSoDialAnglesMeanWhatTheTicksSay) {
    // The car turns each needle about its local z from straight up; the dial faces put their
    // ticks where an upward needle turned by the tuning's angles points.
    const engine::MeshData* n = engine::Meshes::instance().find("needle");
    ASSERT_NE(n, nullptr);
    glm::vec3 tip(0, -1e9f, 0);
    for (const engine::Vertex& v : n->vertices)
        if (v.position.y > tip.y) tip = v.position;
    EXPECT_GT(tip.y, 0.4f);
    EXPECT_NEAR(tip.x, 0.0f, 0.05f);
}

TEST_F(LooksTest, HeadlessRacesAreNotDressed) {
    content::unregisterLooks();
    startRace(0, "JAPAN");
    for (const auto& obj : game->engine().activeScene().objects()) {
        EXPECT_EQ(obj->getComponent<engine::Environment>(), nullptr);
        EXPECT_NE(obj->name(), "scenery");
    }
}

}  // namespace
