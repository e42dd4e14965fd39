// The world's looks: road pieces with lane markings, verges, rails and lamps; roadside scenery
// for each piece style, hung on the road pieces so it travels with them; the horizon strip of
// each level; weather sprites; and each level's sky, fog and sun. Scenery is scattered by a
// generator seeded from the mesh name, so every run builds the same world.

#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <spdlog/spdlog.h>
#include <glm/gtc/quaternion.hpp>

#include "content/looks/Looks.h"
#include "content/world/Road.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/render/Environment.h"
#include "engine/render/MeshBuilder.h"
#include "engine/render/Meshes.h"
#include "engine/render/RenderComponents.h"
#include "engine/render/Textures.h"

namespace content {

namespace {

using engine::MeshBuilder;
using engine::MeshData;
using glm::vec3;
using glm::vec4;

constexpr float kPi = 3.14159265f;
constexpr float ROAD_HALF = 50;       // asphalt edge, x
constexpr float LANE = 25;            // lane width
constexpr float DASH = 24, GAP = 26;  // lane dashes, scene units along z
// Markings are tinted by the piece's asphalt colour (about 0.25): this vertex colour brings them
// back to white.
constexpr float MARKING = 3.6f;

bool g_registered = false;

float pieceLength() {
    return roadConfig().pieceLength;
}

struct Rng {
    std::minstd_rand gen;
    explicit Rng(std::string_view seed)
        : gen(static_cast<std::uint32_t>(std::hash<std::string_view>{}(seed) | 1u)) {}
    float operator()(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(gen); }
    bool chance(float p) { return (*this)(0, 1) < p; }
};

MeshData road(float len) {
    MeshData m;
    MeshBuilder b(m);
    b.twoSided(false);  // seen from above only: every quad below faces up
    // The asphalt in patches with a little colour noise: reads as a worn surface, not a sheet.
    Rng rng("asphalt");
    const int cols = 8, rows = std::max(1, static_cast<int>(len / 25));
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            const float x0 = -ROAD_HALF - 4 + (2 * ROAD_HALF + 8) * static_cast<float>(c) / cols;
            const float x1 = -ROAD_HALF - 4 + (2 * ROAD_HALF + 8) * static_cast<float>(c + 1) / cols;
            const float z0 = len * static_cast<float>(r) / rows, z1 = len * static_cast<float>(r + 1) / rows;
            const float n = rng(0.92f, 1.08f);
            // Darker tyre tracks in the middle of each lane.
            const float lanePos = std::fmod(std::fabs((x0 + x1) * 0.5f) + LANE * 0.5f, LANE) / LANE;
            const float track = std::fabs(lanePos - 0.5f) < 0.3f ? 0.93f : 1.0f;
            b.color({n * track, n * track, n * track, 1})
                .quad({x0, 0, z0}, {x0, 0, z1}, {x1, 0, z1}, {x1, 0, z0});
        }
    const vec4 white{MARKING, MARKING, MARKING, 1};
    // Solid edge lines, dashed lane lines between the four lanes.
    for (float side : {-1.0f, 1.0f}) {
        const float x = side * (ROAD_HALF - 2);
        b.color(white).quad({x - 0.6f, 0.03f, 0}, {x - 0.6f, 0.03f, len}, {x + 0.6f, 0.03f, len},
                            {x + 0.6f, 0.03f, 0});
        // Kerbs: a raised lip at the asphalt's edge.
        b.color({2.2f, 2.2f, 2.1f, 1})
            .box({side * (ROAD_HALF + 3), 0.35f, len * 0.5f}, {1.0f, 0.35f, len * 0.5f});
    }
    for (float x : {-LANE, 0.0f, LANE})
        for (float z = 0; z + DASH <= len + 0.01f; z += DASH + GAP)
            b.color(white).quad({x - 0.45f, 0.03f, z}, {x - 0.45f, 0.03f, z + DASH},
                                {x + 0.45f, 0.03f, z + DASH}, {x + 0.45f, 0.03f, z});
    return m;
}

MeshData groundStrip(float len) {
    // 200 wide around its origin; tinted by the verge colour of the piece.
    MeshData m;
    MeshBuilder b(m);
    b.twoSided(false);  // faces up
    Rng rng("ground");
    const int cols = 6, rows = std::max(1, static_cast<int>(len / 50));
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            const float x0 = -100 + 200.0f * static_cast<float>(c) / cols,
                        x1 = -100 + 200.0f * static_cast<float>(c + 1) / cols;
            const float z0 = len * static_cast<float>(r) / rows, z1 = len * static_cast<float>(r + 1) / rows;
            const float n = rng(0.85f, 1.1f);
            b.color({n, n, n, 1}).quad({x0, 0, z0}, {x0, 0, z1}, {x1, 0, z1}, {x1, 0, z0});
        }
    return m;
}

MeshData guardRail(float len) {
    MeshData m;
    MeshBuilder b(m);
    const vec4 steel{0.62f, 0.64f, 0.66f, 1};
    b.color(steel).box({0, 2.6f, len * 0.5f}, {0.2f, 0.6f, len * 0.5f});
    for (float z = 2; z < len; z += 12) b.color(steel * 0.6f).box({0.6f, 1.3f, z}, {0.25f, 1.3f, 0.25f});
    return m;
}

MeshData streetLamp() {
    // A mast with a cross-arm and a lamp either side, so one mesh serves both verges.
    MeshData m;
    MeshBuilder b(m);
    const vec4 pole{0.30f, 0.31f, 0.33f, 1};
    b.rotation(glm::angleAxis(kPi / 2, vec3(1, 0, 0))).color(pole).cylinder({0, 12, 0}, 0.45f, 12, 8);
    b.rotation(glm::quat(1, 0, 0, 0)).color(pole).box({0, 23.8f, 0}, {5.0f, 0.25f, 0.3f});
    for (float side : {-1.0f, 1.0f}) {
        b.color(pole).box({side * 4.6f, 23.6f, 0}, {1.2f, 0.35f, 0.6f});
        b.color({1.0f, 0.88f, 0.6f, 1}, 1.0f).box({side * 4.6f, 23.2f, 0}, {1.0f, 0.08f, 0.45f});
    }
    return m;
}

MeshData parkedCar(int i) {
    // A parked car side-on to nobody in particular: body, cabin, glass, wheels; tinted by the road.
    MeshData m;
    MeshBuilder b(m);
    const float w = 5.5f, l = 11.0f + static_cast<float>(i);
    b.color({1, 1, 1, 1}).taperedBox({0, 3.2f, 0}, {w, 2.2f, l}, 0.3f, 1.0f, 0.8f);
    b.color({0.25f, 0.3f, 0.35f, 1}, 0.05f)
        .taperedBox({0, 6.6f, -1}, {w - 0.6f, 1.2f, l * 0.5f}, 0.8f, 2.0f, 1.5f);
    const glm::quat across = glm::angleAxis(kPi / 2, vec3(0, 1, 0));
    for (float z : {l - 3.5f, -l + 3.5f})
        for (float side : {-1.0f, 1.0f})
            b.rotation(across)
                .color({0.15f, 0.15f, 0.15f, 1})
                .cylinder({side * (w - 0.5f), 1.7f, z}, 1.7f, 0.6f, 12);
    b.rotation(glm::quat(1, 0, 0, 0));
    for (float side : {-1.0f, 1.0f})
        b.color({3, 0.3f, 0.2f, 1}, 1).box({side * (w - 1), 3.5f, -l - 0.05f}, {0.8f, 0.35f, 0.1f});
    return m;
}

void verticalCylinder(MeshBuilder& b, vec3 base, float r, float h, int seg, const vec4& c, float glow = 0) {
    b.rotation(glm::angleAxis(kPi / 2, vec3(1, 0, 0)))
        .color(c, glow)
        .cylinder(base + vec3(0, h * 0.5f, 0), r, h * 0.5f, seg);
    b.rotation(glm::quat(1, 0, 0, 0));
}

void conifer(MeshBuilder& b, vec3 at, float h, bool snowy, Rng& rng) {
    // Hundreds stand in view at once: few sides, a box trunk, snow on the upper tiers only.
    const vec4 green{0.08f * rng(0.8f, 1.2f), 0.22f * rng(0.8f, 1.2f), 0.10f, 1};
    b.color({0.25f, 0.16f, 0.09f, 1}).box(at + vec3(0, h * 0.1f, 0), {h * 0.03f, h * 0.1f, h * 0.03f});
    for (int tier = 0; tier < 3; ++tier) {
        const float t = static_cast<float>(tier);
        const float r = h * (0.28f - 0.07f * t), y = h * (0.18f + 0.24f * t);
        b.color(green).cone(at + vec3(0, y, 0), r, h * 0.42f, 7);
        if (snowy && tier > 0)
            b.color({0.92f, 0.94f, 0.98f, 1}).cone(at + vec3(0, y + h * 0.24f, 0), r * 0.45f, h * 0.19f, 7);
    }
}

void broadTree(MeshBuilder& b, vec3 at, float h, Rng& rng) {
    verticalCylinder(b, at, h * 0.05f, h * 0.5f, 6, {0.32f, 0.22f, 0.12f, 1});
    const vec4 leaf{0.18f * rng(0.8f, 1.2f), 0.42f * rng(0.8f, 1.15f), 0.14f, 1};
    b.color(leaf).taperedBox(at + vec3(0, h * 0.68f, 0), {h * 0.3f, h * 0.25f, h * 0.3f}, h * 0.12f,
                             h * 0.12f, h * 0.12f);
    b.color(leaf * 0.85f)
        .taperedBox(at + vec3(0, h * 0.45f, 0), {h * 0.33f, h * 0.08f, h * 0.33f}, -h * 0.02f, 0, 0);
}

// Which version of a piece's scenery is made: the full one, the one seen from afar, or the one
// seen from farther still (the distances are by scenery() below). Each drops or merges what
// cannot be told apart at its distance and keeps everything else exactly where the full version
// has it: the generator draws the same numbers in each, so no tree or tower moves at a switch.
enum class Version { Full, Far, Farther };

// The city by night: towers on both sides with rows of lit windows and neon signs facing the road.
// From afar the windows on the faces along the road are seen edge-on (a few pixels wide at most):
// each floor's windows there become one lit band of their mean colour. Farther still the faces
// towards oncoming drivers get the same: their windows are a pixel or two across in the fog.
void city(MeshBuilder& b, float len, Rng& rng, Version v) {
    const bool far = v != Version::Full, farther = v == Version::Farther;
    // Windows, signs and shop fronts are seen from the road only: one-sided, wound to face it.
    b.twoSided(false);
    // A wall patch from its lower corner along +z and up, turned towards the road on either side.
    auto roadFacing = [&b](float side, vec3 a, float dz, float dy) {
        const vec3 alongZ = a + vec3(0, 0, dz), up = a + vec3(0, dy, 0), both = a + vec3(0, dy, dz);
        if (side > 0)
            b.quad(a, alongZ, both, up);  // faces -x
        else
            b.quad(a, up, both, alongZ);  // faces +x
    };
    for (float side : {-1.0f, 1.0f}) {
        float z = 0;
        while (z < len - 10) {
            const float depth = rng(25, 45), width = rng(22, 40), h = rng(40, 190);
            const float x = side * (ROAD_HALF + 22 + width * 0.5f + rng(0, 8));
            const float cz = z + depth * 0.5f;
            const float tone = rng(0.10f, 0.22f);
            b.color({tone, tone, tone * 1.15f, 1})
                .box({x, h * 0.5f, cz}, {width * 0.5f, h * 0.5f, depth * 0.5f});
            // Windows on the face towards the road and on the face towards oncoming drivers.
            const float faceX = x - side * (width * 0.5f + 0.1f);
            const vec4 warm{1.0f, 0.82f, 0.45f, 1}, cool{0.55f, 0.75f, 1.0f, 1};
            for (float y = 6; y < h - 4; y += 7) {
                vec4 sum{0.0f};
                float slots = 0, z0 = 0, z1 = 0;
                for (float wz = z + 3; wz < z + depth - 3; wz += 6) {
                    if (slots++ == 0) z0 = wz;
                    z1 = wz + 3.2f;
                    if (!rng.chance(0.55f)) continue;
                    const vec4 c = rng.chance(0.7f) ? warm : cool;
                    const vec4 lit = c * rng(0.6f, 1.0f);
                    if (far) {
                        sum += lit * (3.2f / 6.0f);  // a window's share of its slot
                        continue;
                    }
                    b.color(lit, 1.0f);
                    roadFacing(side, {faceX, y, wz}, 3.2f, 3.6f);
                }
                if (far && sum.w > 0) {
                    b.color({sum.x / slots, sum.y / slots, sum.z / slots, 1}, 1.0f);
                    roadFacing(side, {faceX, y, z0}, z1 - z0, 3.6f);
                }
            }
            const float faceZ = z - 0.1f;
            // Facing -z, towards the drivers coming up the road.
            auto towardsDrivers = [&b, faceZ](float x0, float x1, float y) {
                b.quad({x0, y, faceZ}, {x0, y + 3.6f, faceZ}, {x1, y + 3.6f, faceZ}, {x1, y, faceZ});
            };
            for (float y = 6; y < h - 4; y += 7) {
                // Farther: the floor's lit windows as one band from the first to the last, as
                // bright in all as they were.
                vec4 sum{0.0f};
                float x0 = 0, x1 = 0;
                for (float wx = x - width * 0.5f + 3; wx < x + width * 0.5f - 3; wx += 6) {
                    if (!rng.chance(0.5f)) continue;
                    const vec4 lit = warm * rng(0.6f, 1.0f);
                    if (farther) {
                        if (sum.w == 0) x0 = wx;
                        x1 = wx + 3.2f;
                        sum += lit * 3.2f;
                        continue;
                    }
                    b.color(lit, 1.0f);
                    towardsDrivers(wx, wx + 3.2f, y);
                }
                if (sum.w > 0) {
                    b.color(vec4(vec3(sum) / (x1 - x0), 1), 1.0f);
                    towardsDrivers(x0, x1, y);
                }
            }
            // Neon: a vertical sign on the road face of some towers.
            if (rng.chance(0.6f)) {
                const vec4 neon = rng.chance(0.5f) ? vec4(1.0f, 0.15f, 0.65f, 1) : vec4(0.1f, 0.95f, 1.0f, 1);
                const float sy = rng(8, 18), sz = cz + rng(-depth * 0.3f, depth * 0.3f);
                b.color(neon, 1.0f);
                roadFacing(side, {faceX - side * 0.5f, sy, sz - 2}, 4, rng(14, 30));
            }
            z += depth + rng(2, 10);
        }
        // Shop fronts at street level.
        for (float sz = 5; sz < len; sz += rng(18, 30)) {
            const vec4 shop = rng.chance(0.5f) ? vec4(1.0f, 0.9f, 0.6f, 1) : vec4(0.9f, 0.3f, 0.4f, 1);
            b.color(shop, 0.9f);
            roadFacing(side, {side * (ROAD_HALF + 21.5f), 1, sz}, 10, 5);
        }
    }
    b.twoSided(true);
}

// Houses with gardens behind a white picket fence. The fence's posts, three units apart, are most
// of a piece's triangles; looking down the road from a few hundred units on they overlap on the
// screen into one white band, which is what the far versions draw instead: one board the posts'
// height from the first post to the last. Farther still the doors and windows go too (a pixel
// or two of a wall in the haze).
void suburb(MeshBuilder& b, float len, Rng& rng, Version v) {
    const vec4 white{0.95f, 0.95f, 0.92f, 1};
    const vec3 post{0.2f, 1.8f, 0.35f};  // half extents
    for (float side : {-1.0f, 1.0f}) {
        const float fx = side * (ROAD_HALF + 12);
        b.color(white).box({fx, 2.6f, len * 0.5f}, {0.15f, 0.25f, len * 0.5f});
        float first = 1, last = first;
        for (float z = first; z < len; z += 3) {
            last = z;
            if (v == Version::Full) b.color(white).box({fx, post.y, z}, post);
        }
        if (v != Version::Full) {
            const float z0 = first - post.z, z1 = last + post.z;
            b.color(white).box({fx, post.y, (z0 + z1) * 0.5f}, {post.x, post.y, (z1 - z0) * 0.5f});
        }
        float z = rng(0, 20);
        while (z < len - 30) {
            const float w = rng(30, 42), d = rng(26, 36), h = rng(14, 20);
            const float x = side * (ROAD_HALF + 45 + w * 0.5f);
            const vec4 walls[] = {{0.92f, 0.88f, 0.78f, 1},
                                  {0.75f, 0.82f, 0.88f, 1},
                                  {0.90f, 0.75f, 0.62f, 1},
                                  {0.85f, 0.85f, 0.85f, 1}};
            const vec4 wall = walls[static_cast<int>(rng(0, 3.99f))];
            b.color(wall).box({x, h * 0.5f, z + d * 0.5f}, {w * 0.5f, h * 0.5f, d * 0.5f});
            const vec4 roof = rng.chance(0.5f) ? vec4(0.55f, 0.18f, 0.12f, 1) : vec4(0.25f, 0.25f, 0.28f, 1);
            b.color(roof).taperedBox({x, h + 5, z + d * 0.5f}, {w * 0.5f + 1.5f, 5, d * 0.5f + 1.5f},
                                     w * 0.5f, 0, 0);
            // Door and windows on the road side.
            const float face = x - side * (w * 0.5f + 0.1f);
            if (v != Version::Farther) {
                b.color({0.35f, 0.22f, 0.12f, 1})
                    .quad({face, 0, z + d * 0.5f - 2}, {face, 0, z + d * 0.5f + 2},
                          {face, 8, z + d * 0.5f + 2}, {face, 8, z + d * 0.5f - 2});
                for (float wz : {z + 5, z + d - 9})
                    b.color({0.45f, 0.6f, 0.75f, 1}, 0.2f)
                        .quad({face, 6, wz}, {face, 6, wz + 4}, {face, 11, wz + 4}, {face, 11, wz});
            }
            // Trees in the front gardens.
            if (rng.chance(0.8f))
                broadTree(b, {side * (ROAD_HALF + rng(18, 35)), 0, z + rng(0, d)}, rng(16, 26), rng);
            z += d + rng(12, 30);
        }
    }
}

// Cacti, rocks and sand ridges, and a telegraph line on the right. From afar the round things
// (cacti, their arms, the poles) get fewer sides: two or three pixels wide, they show no roundness.
// An even number of sides keeps their full width across the view. Farther still the arms go
// (under a pixel thick there); the rocks and ridges stay in every version.
void desert(MeshBuilder& b, float len, Rng& rng, Version v) {
    const vec4 rock{0.62f, 0.38f, 0.22f, 1}, cactus{0.22f, 0.45f, 0.20f, 1};
    const int trunkSides = v == Version::Full ? 8 : v == Version::Far ? 6 : 4;
    const int thinSides = v == Version::Full ? 6 : 4;  // arms and poles
    for (float side : {-1.0f, 1.0f}) {
        for (int i = 0; i < 5; ++i) {
            const vec3 at{side * rng(ROAD_HALF + 15, 200), 0, rng(0, len)};
            const float h = rng(8, 18);
            verticalCylinder(b, at, 1.3f, h, trunkSides, cactus);
            for (float arm : {-1.0f, 1.0f}) {
                if (!rng.chance(0.7f)) continue;
                const float ay = h * rng(0.35f, 0.6f), ah = h * rng(0.3f, 0.45f);
                if (v == Version::Farther) continue;
                b.color(cactus).box(at + vec3(arm * 2.0f, ay, 0), {1.6f, 0.9f, 0.9f});
                verticalCylinder(b, at + vec3(arm * 3.2f, ay, 0), 0.9f, ah, thinSides, cactus);
            }
        }
        for (int i = 0; i < 4; ++i) {
            const vec3 at{side * rng(ROAD_HALF + 20, 230), 0, rng(0, len)};
            const float s = rng(4, 16);
            b.color(rock * rng(0.8f, 1.15f))
                .taperedBox(at + vec3(0, s * 0.45f, 0), {s, s * 0.45f, s * 0.8f}, s * 0.3f, s * 0.2f,
                            s * 0.3f);
        }
        // Sand ridges along the far verge.
        const float x = side * rng(150, 230);
        b.color({0.92f, 0.74f, 0.48f, 1}).taperedBox({x, 6, len * 0.5f}, {30, 6, len * 0.45f}, 24, 20, 20);
        // A telegraph line on the right.
        if (side > 0)
            for (float z = 10; z < len; z += 60)
                verticalCylinder(b, {ROAD_HALF + 25, 0, z}, 0.5f, 28, thinSides, {0.35f, 0.25f, 0.15f, 1});
    }
}

// stride > 1 keeps every stride-th tree (the far versions); the kept ones stand where they
// stand in the full version, so switching between versions does not move a tree.
void forest(MeshBuilder& b, float len, Rng& rng, int stride) {
    for (float side : {-1.0f, 1.0f})
        for (int i = 0; i < 34; ++i) {
            const float x = side * (ROAD_HALF + 14 + std::pow(rng(0, 1), 1.6f) * 180);
            const float z = rng(0, len), h = rng(28, 60);
            Rng own("tree" + std::to_string(i) + (side > 0 ? "r" : "l"));
            if (i % stride == 0) conifer(b, {x, 0, z}, h, true, own);
        }
    // Snow banks against the kerbs.
    for (float side : {-1.0f, 1.0f})
        b.color({0.95f, 0.96f, 1.0f, 1})
            .taperedBox({side * (ROAD_HALF + 8), 1.2f, len * 0.5f}, {4, 1.2f, len * 0.5f}, 2.5f, 0, 0);
}

// Beyond this distance (scene units) a piece draws its far version, and beyond the farther one
// its farthest: hundreds of trees, fence posts or windows in view are the heaviest loads of any
// level (a software renderer pays for every small triangle), and far ones blur into the fog
// anyway. Measured from the middle of the piece, 250 long: its near end is 125 nearer.
constexpr float FAR_SCENERY_DISTANCE = 700;
constexpr float FARTHER_SCENERY_DISTANCE = 1400;
// Seven pieces of 250 lie ahead of the one under the camera: nothing of them is left out at full reach.
constexpr float SCENERY_DRAW_DISTANCE = 2200;
// The versions' names: "scenery_forest0", "scenery_forest0@far", "scenery_forest0@far2".
constexpr std::string_view FAR_SUFFIX = "@far", FARTHER_SUFFIX = "@far2";

MeshData scenery(std::string_view style, float len) {
    MeshData m;
    Version v = Version::Full;
    if (style.ends_with(FAR_SUFFIX)) {
        v = Version::Far;
        style.remove_suffix(FAR_SUFFIX.size());
    } else if (style.ends_with(FARTHER_SUFFIX)) {
        v = Version::Farther;
        style.remove_suffix(FARTHER_SUFFIX.size());
    }
    MeshBuilder b(m);
    Rng rng(style);
    if (style.substr(0, 5) == "japan")
        city(b, len, rng, v);
    else if (style.substr(0, 6) == "suburb")
        suburb(b, len, rng, v);
    else if (style.substr(0, 6) == "desert")
        desert(b, len, rng, v);
    else if (style.substr(0, 6) == "forest")
        // Every third tree from afar, every sixth farther: the sixths are among the thirds.
        forest(b, len, rng, v == Version::Full ? 1 : v == Version::Far ? 3 : 6);
    else
        return m;
    if (v != Version::Farther) {
        const std::string name = "scenery_" + std::string(style);
        m.lodMesh = name + std::string(v == Version::Full ? FAR_SUFFIX : FARTHER_SUFFIX);
        m.lodDistance = v == Version::Full ? FAR_SCENERY_DISTANCE : FARTHER_SCENERY_DISTANCE;
    }
    return m;
}

// Horizon strips: far scenery across the whole view, x in [-2600, 2600], depth 0..600.
MeshData terrain(std::string_view name) {
    MeshData m;
    MeshBuilder b(m);
    Rng rng(name);
    if (name == "terrain_city") {
        b.twoSided(false);  // the windows face the driver only
        for (float x = -2600; x < 2600; x += rng(40, 110)) {
            const float w = rng(40, 100), h = rng(120, 650), z = rng(0, 400);
            const float t = rng(0.06f, 0.14f);
            b.color({t, t, t * 1.3f, 1}).box({x, h * 0.5f, z}, {w * 0.5f, h * 0.5f, 20});
            for (float y = 15; y < h - 10; y += 22)
                for (float wx = x - w * 0.5f + 6; wx < x + w * 0.5f - 6; wx += 16)
                    if (rng.chance(0.35f))
                        b.color(vec4(1.0f, 0.8f, 0.45f, 1) * rng(0.5f, 1.0f), 1)
                            .quad({wx, y, z - 20.2f}, {wx, y + 10, z - 20.2f}, {wx + 8, y + 10, z - 20.2f},
                                  {wx + 8, y, z - 20.2f});  // faces -z, towards the driver
            if (h > 450)
                b.color({1, 0.1f, 0.1f, 1}, 1).box({x, h + 6, z}, {2, 6, 2});  // aircraft warning lamp
        }
    } else if (name == "terrain_hills") {
        for (int layer = 0; layer < 2; ++layer) {
            const float z = 250.0f * static_cast<float>(layer);
            const vec4 c = layer == 0 ? vec4(0.30f, 0.52f, 0.25f, 1) : vec4(0.40f, 0.55f, 0.45f, 1);
            for (float x = -2600; x < 2600; x += 100) {
                const float h0 = 60 + 50 * std::sin(x * 0.004f + z) + 30 * std::sin(x * 0.011f);
                const float h1 =
                    60 + 50 * std::sin((x + 100) * 0.004f + z) + 30 * std::sin((x + 100) * 0.011f);
                b.color(c).quad({x, -5, z}, {x + 100, -5, z}, {x + 100, h1 * (1 + 0.6f * layer), z},
                                {x, h0 * (1 + 0.6f * layer), z});
            }
        }
        for (int i = 0; i < 60; ++i) broadTree(b, {rng(-2000, 2000), 0, rng(-100, -20)}, rng(30, 50), rng);
    } else if (name == "terrain_dunes") {
        for (float x = -2600; x < 2600; x += rng(150, 300)) {
            const float w = rng(200, 400), h = rng(40, 110);
            b.color(vec4(0.93f, 0.72f, 0.45f, 1) * rng(0.9f, 1.05f))
                .taperedBox({x, h * 0.5f, rng(0, 200)}, {w * 0.5f, h * 0.5f, 60}, w * 0.42f, 40, 40);
        }
        for (int i = 0; i < 5; ++i) {  // mesas: flat-topped red rock
            const float w = rng(150, 300), h = rng(120, 220);
            b.color({0.70f, 0.35f, 0.20f, 1})
                .taperedBox({rng(-2200, 2200), h * 0.5f, rng(300, 500)}, {w * 0.5f, h * 0.5f, 80}, w * 0.12f,
                            15, 15);
        }
    } else if (name == "terrain_mountains") {
        for (float x = -2800; x < 2800; x += rng(150, 280)) {
            const float h = rng(350, 800), r = rng(220, 380), z = rng(100, 500);
            b.color({0.38f, 0.40f, 0.45f, 1}).cone({x, -10, z}, r, h, 7);
            b.color({0.95f, 0.96f, 1.0f, 1})
                .cone({x, -10 + h * 0.62f, z - 2}, r * 0.38f + 2, h * 0.38f + 2, 7);
        }
        for (int i = 0; i < 90; ++i) {
            Rng& r = rng;
            conifer(b, {r(-2400, 2400), 0, r(-120, 60)}, r(40, 80), true, r);
        }
    } else {
        return m;  // an unknown strip draws nothing; the generator below logs it
    }
    return m;
}

engine::TextureData sprite(int size, bool streak) {
    engine::TextureData t;
    t.width = t.height = size;
    t.repeat = false;
    t.rgba.resize(static_cast<std::size_t>(size * size * 4));
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(size) * 2 - 1;
            const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(size) * 2 - 1;
            // A raindrop is a thin bright line fading at its ends; a flake a soft round dot.
            const float a = streak ? std::max(0.0f, 1 - std::fabs(u) * 3.0f) * std::max(0.0f, 1 - v * v)
                                   : std::max(0.0f, 1 - std::sqrt(u * u + v * v));
            const std::size_t i = static_cast<std::size_t>((y * size + x) * 4);
            t.rgba[i] = t.rgba[i + 1] = t.rgba[i + 2] = 255;
            t.rgba[i + 3] = static_cast<std::uint8_t>(std::clamp(a, 0.0f, 1.0f) * 255);
        }
    return t;
}

}  // namespace

void registerWorldLooks() {
    auto& meshes = engine::Meshes::instance();
    meshes.add("street_lamp", streetLamp());
    for (int i = 0; i < 3; ++i) meshes.add("parked_car" + std::to_string(i), parkedCar(i));
    // Families made on first use, when the road data (piece length) is loaded.
    meshes.addGenerator([](std::string_view name, MeshData& out) {
        constexpr std::string_view road_ = "road_straight_", scenery_ = "scenery_", terrain_ = "terrain_";
        if (name.substr(0, road_.size()) == road_) {
            const float len = std::strtof(std::string(name.substr(road_.size())).c_str(), nullptr);
            if (len < 1) return false;
            out = road(len);
            return true;
        }
        if (name == "ground_strip") {
            out = groundStrip(pieceLength());
            return true;
        }
        if (name == "guard_rail") {
            out = guardRail(pieceLength());
            return true;
        }
        if (name.substr(0, scenery_.size()) == scenery_) {
            out = scenery(name.substr(scenery_.size()), pieceLength());
            return !out.indices.empty();
        }
        if (name.substr(0, terrain_.size()) == terrain_) {
            out = terrain(name);
            return !out.indices.empty();
        }
        return false;
    });
    auto& textures = engine::Textures::instance();
    textures.add("fx/raindrop", sprite(16, true));
    textures.add("fx/snowflake", sprite(16, false));
}

void registerLooks() {
    registerCockpitLooks();
    registerTrafficLooks();
    registerWorldLooks();
    g_registered = true;
}

void unregisterLooks() {
    engine::Meshes::instance().clear();
    engine::Textures::instance().clear();
    g_registered = false;
}

void addLevelLooks(engine::Scene& scene, game::Level level) {
    if (!g_registered) return;  // headless: nothing is drawn, so nothing to dress
    engine::GameObject* env = scene.createObject("Environment");
    auto* e = env->addComponent<engine::Environment>();
    engine::GameObject* sunObj = scene.createObject("Sun");
    auto* sun = sunObj->addComponent<engine::Light>();
    sun->type = engine::Light::Type::Directional;
    // Forward (+z) tipped down and a little to the right: light from behind the driver.
    sunObj->transform()->localRotation = glm::angleAxis(glm::radians(-25.0f), vec3(0, 1, 0)) *
                                         glm::angleAxis(glm::radians(50.0f), vec3(1, 0, 0));
    switch (level) {
        case game::Level::JAPAN:  // a rainy city night
            e->skyTop = {0.02f, 0.02f, 0.06f};
            e->skyHorizon = {0.16f, 0.10f, 0.22f};
            e->fogColor = {0.07f, 0.06f, 0.12f};
            e->fogStart = 120;
            e->fogEnd = 2600;
            e->ambient = {0.16f, 0.16f, 0.22f};
            sun->color = {0.25f, 0.28f, 0.4f};
            break;
        case game::Level::SUBURB:  // a clear summer day
            e->skyTop = {0.20f, 0.42f, 0.85f};
            e->skyHorizon = {0.70f, 0.82f, 0.96f};
            e->fogColor = {0.72f, 0.82f, 0.93f};
            e->fogStart = 500;
            e->fogEnd = 3200;
            e->ambient = {0.42f, 0.44f, 0.48f};
            sun->color = {0.85f, 0.80f, 0.68f};
            break;
        case game::Level::DESERT:  // a hot, hazy sky
            e->skyTop = {0.30f, 0.50f, 0.82f};
            e->skyHorizon = {0.98f, 0.86f, 0.64f};
            e->fogColor = {0.96f, 0.84f, 0.64f};
            e->fogStart = 350;
            e->fogEnd = 3000;
            e->ambient = {0.55f, 0.47f, 0.38f};
            sun->color = {1.0f, 0.90f, 0.70f};
            break;
        case game::Level::FOREST:  // snow under an overcast sky
        default:
            e->skyTop = {0.55f, 0.60f, 0.68f};
            e->skyHorizon = {0.83f, 0.86f, 0.90f};
            e->fogColor = {0.82f, 0.85f, 0.89f};
            e->fogStart = 150;
            e->fogEnd = 2400;
            e->ambient = {0.58f, 0.60f, 0.65f};
            sun->color = {0.40f, 0.40f, 0.45f};
            break;
    }
    // Roadside scenery rides on the road pieces, so it leapfrogs with them.
    // (Collected first: creating objects grows the scene's list being walked.)
    std::vector<engine::GameObject*> pieces;
    for (const auto& obj : scene.objects()) {
        if (obj->name().rfind("yol_set_", 0) != 0) continue;
        for (engine::Transform* piece : obj->transform()->children()) pieces.push_back(piece->gameObject());
    }
    for (engine::GameObject* piece : pieces) {
        const std::string& n = piece->name();
        const std::string style = n.substr(0, n.find('_'));
        engine::GameObject* s = scene.createObject("scenery", piece);
        auto* r = s->addComponent<engine::Renderer>();
        r->mesh = "scenery_" + style;
        // Past every piece ahead at full reach; the lower graphics settings draw less of it.
        r->drawDistance = SCENERY_DRAW_DISTANCE;
    }
}

}  // namespace content
