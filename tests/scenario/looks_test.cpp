// The looks cover the game: every mesh and texture that a race's objects name exists, for every
// level, car and traffic kind, so nothing in the windowed game silently goes undrawn.

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/vector_relational.hpp>

#include "RaceFixture.h"
#include "content/CarRecords.h"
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
        // What a camera draws into is a texture the renderer makes (the mirror's view).
        std::set<std::string> drawn;
        for (const engine::Camera* c : engine::Camera::all())
            if (!c->targetTexture.empty()) drawn.insert(c->targetTexture);
        for (engine::Scene* scene : {&game->engine().activeScene(), &game->engine().survivorScene()})
            for (const auto& obj : scene->objects())
                for (const auto& c : obj->components()) {
                    if (auto* r = dynamic_cast<const engine::Renderer*>(c.get()); r && !r->mesh.empty()) {
                        seen.insert(r->mesh);
                        const engine::MeshData* m = engine::Meshes::instance().find(r->mesh);
                        if (!m || m->indices.empty()) out.insert("mesh " + r->mesh);
                        if (!r->texture.empty() && !engine::Textures::instance().find(r->texture) &&
                            !drawn.count(r->texture))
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
    for (const char* name : {"car_body0", "steer_wheel0", "needle", "traffic_bus", "traffic_ambulance",
                             "road_straight_250", "terrain_city", "terrain_mountains", "scenery_forest0"})
        EXPECT_TRUE(seen.count(name)) << name;
}

// Each piece style's scenery has a far and a farther version, each of fewer triangles than the
// one before and taken at a greater distance, keeping what it keeps where the nearer version has
// it: a tree, post or tower that moved would jump when a piece crosses a switch.
TEST_F(LooksTest, SceneryThinsOutWithDistanceAndNothingMovesAtASwitch) {
    startRace(0, "SUBURB");  // loads the road data, which sizes the pieces
    auto& meshes = engine::Meshes::instance();
    auto find = [&meshes](const std::string& name) { return meshes.find(name); };
    struct Case {
        const char* style;
        // The far versions only leave things out (or join them end to end): each of their
        // corners is one of the nearer version's.
        bool cornersKept;
    };
    const Case cases[] = {{"japan0", false}, {"suburb0", true}, {"desert1", false}, {"forest1", true}};
    for (const Case& c : cases) {
        std::vector<const engine::MeshData*> chain{find(std::string("scenery_") + c.style)};
        ASSERT_NE(chain.back(), nullptr) << c.style;
        while (!chain.back()->lodMesh.empty() && chain.size() <= engine::MAX_LOD_STEPS) {
            chain.push_back(find(chain.back()->lodMesh));
            ASSERT_NE(chain.back(), nullptr) << c.style << ": " << chain[chain.size() - 2]->lodMesh;
        }
        ASSERT_EQ(chain.size(), 3u) << c.style << ": the full version, the far and the farther";
        // What the renderer draws just past each switch: every version gets its turn.
        for (std::size_t i = 0; i < chain.size(); ++i) {
            const float past = i == 0 ? 0 : chain[i - 1]->lodDistance + 1;
            EXPECT_EQ(engine::lodFor(chain[0], past, find), chain[i]) << c.style << " at " << past;
        }
        for (std::size_t i = 1; i < chain.size(); ++i) {
            const engine::MeshData &nearer = *chain[i - 1], &far = *chain[i];
            EXPECT_LT(far.indices.size(), nearer.indices.size()) << c.style << " version " << i;
            // Every corner is one of the nearer version's, or lies within the box of one of the full
            // version's triangles (a wall's window band, a cactus of fewer sides).
            std::set<std::array<long, 3>> corners;
            auto key = [](const glm::vec3& p) {
                return std::array<long, 3>{std::lround(p.x * 100), std::lround(p.y * 100),
                                           std::lround(p.z * 100)};
            };
            for (const engine::Vertex& v : nearer.vertices) corners.insert(key(v.position));
            std::vector<std::pair<glm::vec3, glm::vec3>> boxes;
            const engine::MeshData& full = *chain[0];
            for (std::size_t t = 0; t < full.indices.size(); t += 3) {
                glm::vec3 lo(1e9f), hi(-1e9f);
                for (std::size_t k = 0; k < 3; ++k) {
                    lo = glm::min(lo, full.vertices[full.indices[t + k]].position);
                    hi = glm::max(hi, full.vertices[full.indices[t + k]].position);
                }
                boxes.emplace_back(lo - 0.15f, hi + 0.15f);
            }
            int strays = 0;
            for (const engine::Vertex& v : far.vertices) {
                const glm::vec3 p = v.position;
                const bool onSomething = c.cornersKept
                                             ? corners.count(key(p)) > 0
                                             : std::any_of(boxes.begin(), boxes.end(), [&p](const auto& b) {
                                                   return glm::all(glm::greaterThanEqual(p, b.first)) &&
                                                          glm::all(glm::lessThanEqual(p, b.second));
                                               });
                if (!onSomething && strays++ < 3)
                    ADD_FAILURE() << c.style << " version " << i << ": a corner at " << p.x << ", " << p.y
                                  << ", " << p.z << " where the nearer versions have nothing";
            }
            EXPECT_EQ(strays, 0) << c.style << " version " << i;
        }
    }
}

TEST_F(LooksTest, EveryCarHasItsOwnCockpitHoodAndSteeringWheel) {
    std::set<std::string> seen;
    for (int car = 0; car < 7; ++car) {
        startRace(car, "SUBURB");
        EXPECT_EQ(missing(seen), std::set<std::string>{}) << "car " << car;
        const std::string n = std::to_string(car);
        EXPECT_TRUE(seen.count("car_body" + n) && seen.count("car_hood" + n) && seen.count("steer_wheel" + n))
            << "car " << car;
        // And its outside for the chase view.
        EXPECT_TRUE(seen.count("car_shell" + n) && seen.count("car_wheel" + n)) << "car " << car;
    }
    // Recognisably different: no two hoods, and no two wheels, share their geometry and colours.
    for (const char* part : {"car_hood", "steer_wheel"})
        for (int a = 0; a < 7; ++a)
            for (int b = a + 1; b < 7; ++b) {
                const auto* ha = engine::Meshes::instance().find(part + std::to_string(a));
                const auto* hb = engine::Meshes::instance().find(part + std::to_string(b));
                ASSERT_TRUE(ha && hb);
                const bool same = ha->vertices.size() == hb->vertices.size() &&
                                  ha->vertices.front().color == hb->vertices.front().color &&
                                  ha->boundsMax == hb->boundsMax;
                EXPECT_FALSE(same) << part << ": cars " << a << " and " << b;
            }
}

TEST(SteeringWheelStyle, ReadFromTheCarsFileWithBadValuesClampedOrIgnored) {
    const auto file = std::filesystem::temp_directory_path() / "nearmiss-wheel-style.json";
    struct Case {
        const char* json;
        int spokes;
        float diameter, rimThickness;
        bool flatBottom;
        float rimRed;
    };
    const content::SteeringWheelStyle plain;
    const Case cases[] = {
        // No entry, or not a JSON object at all: the plain wheel.
        {R"({"name": "x"})", plain.spokes, plain.diameter, plain.rimThickness, false, plain.rim.x},
        {"{ broken", plain.spokes, plain.diameter, plain.rimThickness, false, plain.rim.x},
        {R"({"steeringWheel": [1, 2]})", plain.spokes, plain.diameter, plain.rimThickness, false,
         plain.rim.x},
        // Every field given.
        {R"({"steeringWheel": {"spokes": 4, "diameter": 2.5, "rimThickness": 0.2, "flatBottom": true,
             "rim": [0.5, 0.1, 0.1]}})",
         4, 2.5f, 0.2f, true, 0.5f},
        // Out of range: clamped; the wrong type: the default kept.
        {R"({"steeringWheel": {"spokes": 9, "diameter": 0.1, "rimThickness": "thick", "flatBottom": 1,
             "rim": [2, 0, 0]}})",
         4, 2.0f, plain.rimThickness, false, 1.0f},
        {R"({"steeringWheel": {"spokes": 1, "rim": [0.5, 0.1]}})", 2, plain.diameter, plain.rimThickness,
         false, plain.rim.x},
    };
    for (const Case& c : cases) {
        std::ofstream(file) << c.json;
        const content::SteeringWheelStyle st = content::readSteeringWheelStyle(file);
        EXPECT_EQ(st.spokes, c.spokes) << c.json;
        EXPECT_FLOAT_EQ(st.diameter, c.diameter) << c.json;
        EXPECT_FLOAT_EQ(st.rimThickness, c.rimThickness) << c.json;
        EXPECT_EQ(st.flatBottom, c.flatBottom) << c.json;
        EXPECT_FLOAT_EQ(st.rim.x, c.rimRed) << c.json;
    }
    std::filesystem::remove(file);
}

// The exhaust tips of a tuning file: bad entries never leave a car without its backfire.
TEST(ExhaustTips, ReadFromTheCarsFileWithBadTipsMovedOrReplaced) {
    const auto file = std::filesystem::temp_directory_path() / "nearmiss-exhaust.json";
    const glm::vec3 rightRear{3.0f, 1.2f, -8.3f};  // the fallback for a car 6 wide
    struct Case {
        const char* json;
        std::vector<glm::vec3> tips;
    };
    const Case cases[] = {
        {R"({"exhaust": {"first": [-1, 1.5, -8.2], "second": [1, 1.5, -8.2]}})",
         {{-1, 1.5f, -8.2f}, {1, 1.5f, -8.2f}}},
        {R"({"exhaust": {"first": [2, 1, -8]}})", {{2, 1, -8}}},
        // None, not an object, no usable tip: one tip at the right rear.
        {R"({"name": "x"})", {rightRear}},
        {"{ broken", {rightRear}},
        {R"({"exhaust": [1, 2, 3]})", {rightRear}},
        {R"({"exhaust": {"first": [1, 2], "second": "left"}})", {rightRear}},
        // Outside the car: moved onto it; a lone usable second is the first.
        {R"({"exhaust": {"first": [40, -3, 5]}})", {{6, 0, 0}}},
        {R"({"exhaust": {"first": null, "second": [1, 1, -9]}})", {{1, 1, -9}}},
    };
    for (const Case& c : cases) {
        std::ofstream(file) << c.json;
        const std::vector<content::ExhaustTip> tips = content::readExhaustTips(file, 6.0f);
        ASSERT_EQ(tips.size(), c.tips.size()) << c.json;
        for (std::size_t i = 0; i < tips.size(); ++i)
            EXPECT_LT(glm::length(tips[i] - c.tips[i]), 1e-5f) << c.json << " tip " << i;
    }
    std::filesystem::remove(file);
}

TEST(SteeringWheelStyle, AFlatBottomCutsTheLowerRimAndTheDiameterSizesTheWheel) {
    content::SteeringWheelStyle round;
    round.diameter = 3.0f;
    content::SteeringWheelStyle flat = round;
    flat.flatBottom = true;
    const engine::MeshData r = content::steeringWheelMesh(round), f = content::steeringWheelMesh(flat);
    auto lowest = [](const engine::MeshData& m) {
        float y = 1e9f;
        for (const engine::Vertex& v : m.vertices) y = std::min(y, v.position.y);
        return y;
    };
    auto highest = [](const engine::MeshData& m) {
        float y = -1e9f;
        for (const engine::Vertex& v : m.vertices) y = std::max(y, v.position.y);
        return y;
    };
    // Round: as far below the hub as above it; flat: the bottom raised, the top where it was.
    EXPECT_NEAR(lowest(r), -highest(r), 0.3f);
    EXPECT_GT(lowest(f), lowest(r) + 0.3f);
    EXPECT_NEAR(highest(f), highest(r), 1e-4f);
    EXPECT_NEAR(highest(r), 1.5f + round.rimThickness * 0.5f + 0.04f, 0.05f);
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
