// The mesh registry and the shape makers procedural content is built from.

#include <algorithm>
#include <array>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/render/MeshBuilder.h"
#include "engine/render/Meshes.h"

namespace {

using engine::MeshBuilder;
using engine::MeshData;

// Every triangle's face normal (from its winding) and vertex normals point away from `centre`.
void expectOutward(const MeshData& m, const glm::vec3& centre, const char* what) {
    ASSERT_EQ(m.indices.size() % 3, 0u) << what;
    for (std::size_t i = 0; i < m.indices.size(); i += 3) {
        const glm::vec3 a = m.vertices[m.indices[i]].position, b = m.vertices[m.indices[i + 1]].position,
                        c = m.vertices[m.indices[i + 2]].position;
        const glm::vec3 mid = (a + b + c) / 3.0f;
        const glm::vec3 n = glm::cross(b - a, c - a);
        if (glm::length(n) < 1e-9f) continue;
        EXPECT_GT(glm::dot(n, mid - centre), 0.0f) << what << ": triangle " << i / 3 << " wound inwards";
        EXPECT_GT(glm::dot(m.vertices[m.indices[i]].normal, mid - centre), 0.0f)
            << what << ": normal inwards";
    }
}

TEST(MeshBuilder, ClosedShapesFaceOutwards) {
    {
        MeshData m;
        MeshBuilder(m).box({1, 2, 3}, {1, 0.5f, 2});
        EXPECT_EQ(m.vertices.size(), 24u);
        expectOutward(m, {1, 2, 3}, "box");
        m.computeBounds();
        EXPECT_EQ(m.boundsMin, glm::vec3(0, 1.5f, 1));
        EXPECT_EQ(m.boundsMax, glm::vec3(2, 2.5f, 5));
    }
    {
        MeshData m;
        MeshBuilder(m).taperedBox({0, 1, 0}, {2, 1, 2}, 1.0f, 0.5f, 0.5f);
        expectOutward(m, {0, 1, 0}, "tapered box");
    }
    {
        MeshData m;
        MeshBuilder(m).cylinder({0, 0, 5}, 1.0f, 2.0f, 12);
        expectOutward(m, {0, 0, 5}, "cylinder");
    }
    {
        // Turned on its side, a cylinder still faces out, and lies along the turned axis.
        MeshData m;
        MeshBuilder b(m);
        b.rotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)))
            .cylinder({3, 0, 0}, 0.5f, 2.0f, 10);
        expectOutward(m, {3, 0, 0}, "rotated cylinder");
        m.computeBounds();
        EXPECT_NEAR(m.boundsMax.x - m.boundsMin.x, 4.0f, 1e-4);
        EXPECT_NEAR(m.boundsMax.z - m.boundsMin.z, 1.0f, 1e-4);
    }
}

TEST(MeshBuilder, ColourAndGlowReachTheVertices) {
    MeshData m;
    MeshBuilder(m).color({1, 0, 0, 0.5f}, 0.75f).quad({0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0});
    for (const engine::Vertex& v : m.vertices) {
        EXPECT_EQ(v.color, glm::vec4(1, 0, 0, 0.5f));
        EXPECT_FLOAT_EQ(v.glow, 0.75f);
    }
}

TEST(Meshes, GeneratorsMakeFamiliesOnceAndUnknownNamesStayMissing) {
    auto& meshes = engine::Meshes::instance();
    meshes.clear();
    int made = 0;
    meshes.addGenerator([&](std::string_view name, MeshData& out) {
        if (name.substr(0, 4) != "bar_") return false;
        ++made;
        MeshBuilder(out).box({0, 0, 0}, {std::stof(std::string(name.substr(4))), 1, 1});
        return true;
    });
    const MeshData* a = meshes.find("bar_3");
    ASSERT_NE(a, nullptr);
    EXPECT_FLOAT_EQ(a->boundsMax.x, 3.0f) << "bounds are computed for generated meshes";
    EXPECT_EQ(meshes.find("bar_3"), a);
    EXPECT_EQ(made, 1);
    EXPECT_EQ(meshes.find("nothing"), nullptr);
    EXPECT_EQ(meshes.find("nothing"), nullptr);
    // A mesh added later under a missing name is found.
    MeshData late;
    MeshBuilder(late).box({0, 0, 0}, {1, 1, 1});
    meshes.add("nothing", std::move(late));
    EXPECT_NE(meshes.find("nothing"), nullptr);
    meshes.clear();
}

}  // namespace

namespace {

// A row of boxes along z, 400 long: the renderer cuts such a mesh into clusters.
MeshData rowOfBoxes() {
    MeshData m;
    MeshBuilder b(m);
    for (int i = 0; i < 40; ++i) b.box({(i % 2) ? 30.0f : -30.0f, 2, static_cast<float>(i) * 10}, {2, 2, 2});
    m.computeBounds();
    return m;
}

std::vector<std::array<std::uint32_t, 3>> trianglesOf(const std::vector<std::uint32_t>& indices) {
    std::vector<std::array<std::uint32_t, 3>> t;
    for (std::size_t i = 0; i + 2 < indices.size(); i += 3)
        t.push_back({indices[i], indices[i + 1], indices[i + 2]});
    std::sort(t.begin(), t.end());
    return t;
}

}  // namespace

TEST(MeshClusters, EachTriangleLandsInOneClusterWhoseSphereHoldsIt) {
    const MeshData m = rowOfBoxes();
    std::vector<std::uint32_t> indices;
    const auto clusters = engine::clusterTriangles(m, indices);
    // 400 long, 64 wide: four cells along z, one across.
    ASSERT_EQ(clusters.size(), 4u);
    EXPECT_EQ(trianglesOf(indices), trianglesOf(m.indices));  // the same triangles, each once
    int next = 0;
    for (const engine::MeshCluster& c : clusters) {
        EXPECT_EQ(c.first, next);  // the clusters tile the index list
        EXPECT_EQ(c.count % 3, 0);
        next = c.first + c.count;
        for (int i = c.first; i < c.first + c.count; ++i)
            EXPECT_LE(glm::length(m.vertices[indices[static_cast<std::size_t>(i)]].position - c.centre),
                      c.radius + 1e-3f);
        EXPECT_LT(c.radius, 80.0f);  // a quarter of the row, not the whole of it
    }
    EXPECT_EQ(next, static_cast<int>(indices.size()));
}

TEST(MeshData, TrianglesSortedNearFirstFromAnEyeKeepEveryTriangle) {
    MeshData m = rowOfBoxes();
    const auto before = trianglesOf(m.indices);
    const glm::vec3 eye{0, 2, 500};  // beyond the far end of the row
    m.sortTrianglesNearFirst(eye);
    EXPECT_EQ(trianglesOf(m.indices), before);
    auto distance = [&](std::size_t t) {
        const glm::vec3 c =
            (m.vertices[m.indices[t * 3]].position + m.vertices[m.indices[t * 3 + 1]].position +
             m.vertices[m.indices[t * 3 + 2]].position) /
            3.0f;
        return glm::length(c - eye);
    };
    for (std::size_t t = 1; t < m.indices.size() / 3; ++t) EXPECT_LE(distance(t - 1), distance(t) + 1e-4f);
    // A blended mesh is drawn in the order it was made in.
    MeshData glass = rowOfBoxes();
    glass.blended = true;
    const auto made = glass.indices;
    glass.sortTrianglesNearFirst(eye);
    EXPECT_EQ(glass.indices, made);
}

TEST(MeshLod, AChainOfStandInsIsFollowedStepByStepByEachStepsOwnDistance) {
    std::map<std::string, MeshData> named;
    auto link = [&named](const std::string& name, const std::string& next, float distance) {
        named[name].lodMesh = next;
        named[name].lodDistance = distance;
    };
    link("near", "far", 100);
    link("far", "farther", 300);
    named["farther"];
    link("broken", "gone", 100);  // names a mesh that is not there
    link("loop", "loop", 0);      // names itself
    link("early", "later", 300);  // a farther step set nearer than the first
    link("later", "last", 200);
    named["last"];
    auto find = [&named](const std::string& name) -> const MeshData* {
        const auto it = named.find(name);
        return it == named.end() ? nullptr : &it->second;
    };
    struct Case {
        const char* mesh;
        float distance;
        const char* drawn;
    };
    const Case cases[] = {
        {"near", 0, "near"},       {"near", 100, "near"},  // at the distance: not yet beyond it
        {"near", 101, "far"},      {"near", 300, "far"},    {"near", 301, "farther"},
        {"near", 1e6f, "farther"}, {"far", 301, "farther"}, {"farther", 1e6f, "farther"},
        {"broken", 500, "broken"}, {"loop", 1e6f, "loop"},  // ends, MAX_LOD_STEPS at most
        {"early", 250, "early"},   {"early", 301, "last"},  // both steps at once past the first
    };
    for (const Case& c : cases) {
        const MeshData* drawn = engine::lodFor(find(c.mesh), c.distance, find);
        EXPECT_EQ(drawn, find(c.drawn)) << c.mesh << " at " << c.distance;
    }
    // A loop ends after the steps allowed, each of them a look-up.
    int lookups = 0;
    engine::lodFor(find("loop"), 1e6f, [&](const std::string& name) {
        ++lookups;
        return find(name);
    });
    EXPECT_EQ(lookups, engine::MAX_LOD_STEPS);
}
