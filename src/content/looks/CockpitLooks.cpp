// The player cars as the driver sees them: "car_body<N>" is the cabin (dashboard, dial pod and
// faces, pillars, doors, mirrors, console), "car_hood<N>" the painted outside in view (hood and
// wings, which blink after a revival), "steer_wheel<N>" (each car's own, from the steeringWheel
// entry of its tuning file) and "needle" the moving parts, plus the
// headlight pool "light_ground", and the backfire flame ("muzzle_flash" on the sheet
// "fx/muzzle_flash"). Body space: x to the driver's right, y up from the road, z
// forward from the car's origin; the eye sits near (cameraX, cameraY, -3). "car_outside<N>" is the
// whole car seen from outside in the same paint, for the garage's pictures (content/looks/CarPreviews.h):
// its own proportions, as a showroom would show it, not the cockpit's.

#include <algorithm>
#include <cmath>
#include <string>

#include <glm/common.hpp>
#include <glm/gtc/quaternion.hpp>

#include "content/CarRecords.h"
#include "content/CarTemplates.h"  // MUZZLE_FLASH_COLUMNS, MUZZLE_FLASH_ROWS
#include "content/looks/Looks.h"
#include "engine/render/MeshBuilder.h"
#include "engine/render/Meshes.h"
#include "engine/render/Textures.h"

namespace content {

namespace {

using engine::MeshBuilder;
using engine::MeshData;
using glm::vec2;
using glm::vec3;
using glm::vec4;

// What makes each car recognisable from the seat.
struct CockpitStyle {
    vec4 paint;      // hood and wings
    vec4 dash;       // dashboard
    vec4 trim;       // pod, pillars, console
    vec4 dialFace;   // dial faces
    vec4 dialGlow;   // tick marks and numerals' light
    float hoodDrop;  // how far the hood falls from the windscreen to the nose, scene units
    float bulge;     // height of a raised centre section (muscle cars), 0 for none
    bool stripes;    // twin racing stripes on the hood
    bool carbon;     // a dark, lower, flatter cabin (the fast cars)
};

const CockpitStyle kStyles[7] = {
    // Hatch: cheerful red, grey plastics, big soft dash.
    {{0.80f, 0.12f, 0.10f, 1},
     {0.22f, 0.22f, 0.24f, 1},
     {0.30f, 0.30f, 0.32f, 1},
     {0.05f, 0.05f, 0.06f, 1},
     {0.95f, 0.95f, 0.90f, 1},
     1.2f,
     0,
     false,
     false},
    // Coupe: deep blue, beige leather.
    {{0.10f, 0.22f, 0.62f, 1},
     {0.55f, 0.45f, 0.33f, 1},
     {0.25f, 0.20f, 0.16f, 1},
     {0.92f, 0.90f, 0.84f, 1},
     {0.10f, 0.10f, 0.12f, 1},
     1.0f,
     0,
     false,
     false},
    // Sedan GT: black paint, wood-brown dash, white dials.
    {{0.06f, 0.06f, 0.07f, 1},
     {0.32f, 0.18f, 0.09f, 1},
     {0.12f, 0.12f, 0.13f, 1},
     {0.90f, 0.90f, 0.92f, 1},
     {0.15f, 0.15f, 0.18f, 1},
     0.9f,
     0,
     false,
     false},
    // Roadster: British green, tan dash, cream dials.
    {{0.05f, 0.32f, 0.16f, 1},
     {0.62f, 0.42f, 0.24f, 1},
     {0.20f, 0.14f, 0.10f, 1},
     {0.95f, 0.90f, 0.75f, 1},
     {0.10f, 0.08f, 0.05f, 1},
     1.4f,
     0,
     false,
     false},
    // Phantom: pearl white, black cabin, ice-blue glow.
    {{0.88f, 0.88f, 0.90f, 1},
     {0.08f, 0.08f, 0.09f, 1},
     {0.16f, 0.16f, 0.18f, 1},
     {0.02f, 0.03f, 0.05f, 1},
     {0.35f, 0.75f, 1.00f, 1},
     0.7f,
     0,
     false,
     true},
    // Muscle: orange with black stripes and a power bulge.
    {{0.95f, 0.45f, 0.05f, 1},
     {0.10f, 0.10f, 0.10f, 1},
     {0.22f, 0.22f, 0.22f, 1},
     {0.05f, 0.05f, 0.05f, 1},
     {1.00f, 0.85f, 0.30f, 1},
     0.6f,
     0.55f,
     true,
     false},
    // Hyper: yellow-green, carbon cabin, red glow.
    {{0.75f, 0.85f, 0.05f, 1},
     {0.05f, 0.05f, 0.06f, 1},
     {0.10f, 0.10f, 0.11f, 1},
     {0.02f, 0.02f, 0.02f, 1},
     {1.00f, 0.15f, 0.10f, 1},
     1.6f,
     0,
     true,
     true},
};

constexpr float kPi = 3.14159265f;
// Heights the car templates place the wheel and the needles at (body space).
constexpr float WHEEL_Y = 9.2f, WHEEL_Z = 3.0f, DIAL_Y = 9.8f, DIAL_Z = 4.0f, DIAL_DX = 0.9f;
constexpr float DIAL_R = 0.62f;
// The door mirrors: how far beyond the body's side, their height, their glass (half extents) and
// the glass's z (the face towards the driver).
constexpr float DOOR_MIRROR_OUT = 0.7f, DOOR_MIRROR_Y = 10.6f, DOOR_MIRROR_Z = 4.34f;
constexpr glm::vec2 DOOR_MIRROR_HALF{0.55f, 0.3f};

struct CarShape {
    float w;                // half width
    float front;            // nose, z
    float eyeX, eyeY;       // driver's eye
    float zeroDeg, maxDeg;  // speed dial sweep
    float rpmZeroDeg, rpmMaxDeg;
};

CarShape shapeOf(int car) {
    const game::CarTuning& t = loadedCarRecord(car).tuning;
    return {t.carWidth,
            t.frontLength,
            t.cameraX,
            t.cameraY,
            t.analogSpeedIndicatorAngleAtZero,
            t.analogSpeedIndicatorAngleAtMax,
            t.analogRpmIndicatorAngleAtZero,
            t.analogRpmIndicatorAngleAtMax};
}

// Where the driver's eye sits, in body space.
vec3 eyeOf(const CarShape& s) {
    return {s.eyeX, s.eyeY, -3.0f};
}

// A needle pointing up (local +y) turned by deg about z points at (-sin, cos).
vec3 dialDir(float deg) {
    const float a = deg * kPi / 180.0f;
    return {-std::sin(a), std::cos(a), 0};
}

void dial(MeshBuilder& b, const CockpitStyle& st, vec3 c, float zeroDeg, float maxDeg) {
    b.color(st.dialFace, 0.25f).disc(c, DIAL_R, 32);
    b.color({0.70f, 0.70f, 0.72f, 1}, 0.1f).ring(c + vec3(0, 0, -0.01f), DIAL_R, DIAL_R + 0.08f, 32);
    // Ticks along the sweep, every tenth of it; the last third of the rev dial in red.
    for (int i = 0; i <= 10; ++i) {
        const float t = static_cast<float>(i) / 10.0f;
        const float deg = zeroDeg + (maxDeg - zeroDeg) * t;
        const vec3 d = dialDir(deg);
        const vec3 side(-d.y, d.x, 0);
        const float in = i % 2 == 0 ? 0.42f : 0.50f, out = 0.58f, hw = i % 2 == 0 ? 0.03f : 0.018f;
        const vec3 p0 = c + d * in + vec3(0, 0, -0.015f), p1 = c + d * out + vec3(0, 0, -0.015f);
        b.color(t > 0.75f ? vec4(1, 0.15f, 0.1f, 1) : st.dialGlow, 0.9f)
            .quad(p0 - side * hw, p1 - side * hw, p1 + side * hw, p0 + side * hw);
    }
}

MeshData cabin(int car) {
    const CockpitStyle& st = kStyles[car];
    const CarShape s = shapeOf(car);
    MeshData m;
    MeshBuilder b(m);
    const float w = s.w, ex = s.eyeX;
    const float dashTop = st.carbon ? 8.5f : 8.8f;
    const float screenBase = 7.6f;  // z of the windscreen's foot

    // Dashboard: a long slab under the windscreen, its face towards the driver.
    b.color(st.dash).taperedBox({0, (dashTop + 5.0f) * 0.5f, (4.4f + screenBase) * 0.5f},
                                {w - 0.35f, (dashTop - 5.0f) * 0.5f, (screenBase - 4.4f) * 0.5f}, 0, 0.0f,
                                0.9f);
    // A soft lip along the dash top, a touch lighter so the edge reads against the road.
    b.color(st.dash * 1.25f).box({0, dashTop + 0.05f, 4.65f}, {w - 0.4f, 0.08f, 0.25f});
    // Vents: dark slots on the dash face.
    for (float vx : {ex - 2.9f, -0.9f, 0.9f, -ex + 2.9f})
        b.color({0.03f, 0.03f, 0.03f, 1}).box({vx, dashTop - 1.1f, 4.36f}, {0.55f, 0.22f, 0.05f});

    // The dial pod in front of the driver, its hood shading the faces.
    b.color(st.trim).taperedBox({ex, 9.45f, 4.6f}, {1.6f, 1.0f, 0.45f}, 0.15f, 0, 0.35f);
    b.color(st.trim * 0.8f).box({ex, 10.5f, 4.4f}, {1.65f, 0.06f, 0.45f});
    dial(b, st, {ex - DIAL_DX, DIAL_Y, DIAL_Z + 0.06f}, s.zeroDeg, s.maxDeg);
    dial(b, st, {ex + DIAL_DX, DIAL_Y, DIAL_Z + 0.06f}, s.rpmZeroDeg, s.rpmMaxDeg);

    // Centre console with a glowing screen and a gear lever.
    b.color(st.trim).box({0.2f, 6.8f, 3.2f}, {1.3f, 1.9f, 1.4f});
    b.color(st.dialGlow * 0.7f, 0.85f)
        .quad({-0.7f, 7.3f, 4.33f}, {1.1f, 7.3f, 4.33f}, {1.1f, 8.3f, 4.33f}, {-0.7f, 8.3f, 4.33f});
    b.color({0.05f, 0.05f, 0.05f, 1}).box({0.2f, 7.2f, 1.0f}, {0.12f, 0.9f, 0.12f});

    // A-pillars: from the dash corners up and back to the roof.
    for (float side : {-1.0f, 1.0f}) {
        // The screen's foot is well ahead of the eye but the pillars stand close beside it, as
        // in a real car: they frame the view at about a third of the way to each edge.
        const float x0 = side * (w - 0.35f), x1 = side * (w - 0.9f);
        const vec3 lo0{x0, dashTop, 5.2f}, hi0{x1, 15.6f, 0.6f};
        const vec3 lo1{x0 - side * 0.3f, dashTop, 5.0f}, hi1{x1 - side * 0.28f, 15.6f, 0.4f};
        b.color(st.trim * 0.7f).quad(lo0, lo1, hi1, hi0);
        b.color(st.trim * 0.5f).quad(lo1, lo0 + vec3(0, 0, -0.6f), hi0 + vec3(0, 0, -0.5f), hi1);
    }
    // Roof lining and the windscreen header with the mirror.
    b.color(st.trim * 1.1f).box({0, 15.8f, -1.5f}, {w - 0.8f, 0.2f, 4.2f});
    b.color(st.trim * 0.6f).box({0, 15.45f, 0.8f}, {w - 1.0f, 0.25f, 0.3f});
    b.color({0.05f, 0.05f, 0.05f, 1}).box({0.3f, 13.9f, 2.4f}, {1.1f, 0.3f, 0.1f});
    b.color({0.35f, 0.45f, 0.55f, 1}, 0.3f)
        .quad({-0.7f, 13.65f, 2.29f}, {1.3f, 13.65f, 2.29f}, {1.3f, 14.15f, 2.29f}, {-0.7f, 14.15f, 2.29f});
    b.color({0.05f, 0.05f, 0.05f, 1}).box({0.3f, 14.8f, 1.8f}, {0.1f, 0.7f, 0.1f});

    // Doors with their sills, and the door mirrors out in the air beyond them.
    for (float side : {-1.0f, 1.0f}) {
        b.color(st.dash * 0.9f).box({side * (w - 0.2f), 8.0f, 0.5f}, {0.3f, 2.6f, 6.5f});
        b.color(st.trim).box({side * (w - 0.35f), 10.65f, 0.5f}, {0.3f, 0.12f, 6.5f});
        const float mx = side * (w + DOOR_MIRROR_OUT);
        b.color(st.paint).box({mx, DOOR_MIRROR_Y, 4.6f}, {0.65f, 0.38f, 0.25f});
        b.color({0.55f, 0.65f, 0.75f, 1}, 0.35f)
            .quad({mx - side * DOOR_MIRROR_HALF.x, DOOR_MIRROR_Y - DOOR_MIRROR_HALF.y, DOOR_MIRROR_Z},
                  {mx + side * DOOR_MIRROR_HALF.x, DOOR_MIRROR_Y - DOOR_MIRROR_HALF.y, DOOR_MIRROR_Z},
                  {mx + side * DOOR_MIRROR_HALF.x, DOOR_MIRROR_Y + DOOR_MIRROR_HALF.y, DOOR_MIRROR_Z},
                  {mx - side * DOOR_MIRROR_HALF.x, DOOR_MIRROR_Y + DOOR_MIRROR_HALF.y, DOOR_MIRROR_Z});
        b.color(st.trim * 0.6f).box({side * (w + 0.05f), 10.5f, 4.7f}, {0.12f, 0.1f, 0.12f});
    }
    // Seen from the seat only: nearest first, so the parts in front hide the rest before it is shaded.
    m.sortTrianglesNearFirst(eyeOf(s));
    return m;
}

MeshData hood(int car) {
    const CockpitStyle& st = kStyles[car];
    const CarShape s = shapeOf(car);
    MeshData m;
    MeshBuilder b(m);
    const float w = s.w, z0 = 7.3f, z1 = s.front;
    const float top = st.carbon ? 8.55f : 8.85f, nose = top - st.hoodDrop;
    // The hood: a sloping slab from the windscreen to the nose, a little narrower at the front.
    const int rows = 6;
    for (int i = 0; i < rows; ++i) {
        const float t0 = static_cast<float>(i) / rows, t1 = static_cast<float>(i + 1) / rows;
        // Falls faster near the nose, as hoods do.
        auto y = [&](float t) { return top - (top - nose) * t * t; };
        auto hw = [&](float t) { return (w - 0.3f) - 0.6f * t * t; };
        const float za = z0 + (z1 - z0) * t0, zb = z0 + (z1 - z0) * t1;
        const vec4 shade = st.paint * (1.0f - 0.05f * static_cast<float>(i));
        b.color({shade.x, shade.y, shade.z, 1})
            .quad({-hw(t0), y(t0), za}, {hw(t0), y(t0), za}, {hw(t1), y(t1), zb}, {-hw(t1), y(t1), zb});
        // Wings: the hood's sides roll down to the wheel arches.
        for (float side : {-1.0f, 1.0f}) {
            b.color(st.paint * 0.75f)
                .quad({side * hw(t0), y(t0), za}, {side * (hw(t0) + 0.4f), y(t0) - 1.6f, za},
                      {side * (hw(t1) + 0.4f), y(t1) - 1.6f, zb}, {side * hw(t1), y(t1), zb});
        }
        if (st.stripes) {
            for (float sx : {-0.9f, 0.9f})
                b.color({0.03f, 0.03f, 0.03f, 1})
                    .quad({sx - 0.45f, y(t0) + 0.02f, za}, {sx + 0.45f, y(t0) + 0.02f, za},
                          {sx + 0.45f, y(t1) + 0.02f, zb}, {sx - 0.45f, y(t1) + 0.02f, zb});
        }
    }
    if (st.bulge > 0)
        b.color(st.paint * 0.9f)
            .taperedBox({0, top + st.bulge * 0.5f - 0.3f, (z0 + z1) * 0.5f - 1.0f},
                        {1.6f, st.bulge * 0.5f, (z1 - z0) * 0.35f}, 0.5f, 1.5f, 0.3f);
    // Wipers resting at the windscreen's foot.
    for (float wx : {-2.5f, 1.5f})
        b.color({0.04f, 0.04f, 0.04f, 1}).box({wx, top + 0.08f, z0 + 0.4f}, {1.8f, 0.05f, 0.08f});
    return m;
}

}  // namespace

MeshData steeringWheelMesh(const SteeringWheelStyle& st) {
    // Upright in its local x-y plane, turning about local z (the templates' axle); the hub at the
    // origin's height minus 0.15, as the templates place it.
    MeshData m;
    MeshBuilder b(m);
    const float r = st.diameter * 0.5f, half = st.rimThickness * 0.5f;
    // A flat-bottomed sport wheel cuts the rim with a straight chord this far below the hub.
    const float flatY = -r * 0.72f;
    const int seg = 44;
    for (int i = 0; i < seg; ++i) {
        const float a = 2 * kPi * (static_cast<float>(i) + 0.5f) / seg;
        const vec3 p{-std::sin(a) * r, std::cos(a) * r, 0};
        if (st.flatBottom && p.y < flatY) continue;  // the chord below replaces these
        const glm::quat q = glm::angleAxis(a, vec3(0, 0, 1));
        b.rotation(q).color(st.rim).box(p, {r * kPi / seg * 1.35f, half, half});
    }
    b.rotation(glm::quat(1, 0, 0, 0));
    if (st.flatBottom) {
        const float hw = std::sqrt(std::max(r * r - flatY * flatY, 0.0f));
        b.color(st.rim).box({0, flatY, 0}, {hw, half, half});
    }
    // A marker at the top, so the turning shows.
    b.color(st.marker, 0.3f).box({0, r, -0.05f}, {0.1f, half + 0.04f, half + 0.05f});
    // Hub and spokes: two straight across, three adding one down, four as an X.
    b.color({0.12f, 0.12f, 0.13f, 1}).cylinder({0, -0.15f, 0.1f}, 0.4f, 0.22f, 20);
    b.color({0.25f, 0.25f, 0.27f, 1}, 0.1f).disc({0, -0.15f, -0.13f}, 0.18f, 16);
    auto spoke = [&](float deg) {
        // From the hub's edge to the rim, along the direction deg (0: right, 90: up).
        const float a = glm::radians(deg);
        const vec3 d{std::cos(a), std::sin(a), 0};
        const vec3 hub{0, -0.15f, 0.05f};
        // The lower spoke of a flat-bottomed wheel meets the chord, not the circle.
        const bool down = deg > 260.0f && deg < 280.0f;
        const float from = 0.35f, to = (st.flatBottom && down ? -flatY - 0.15f : r) - half * 0.5f;
        b.rotation(glm::angleAxis(a, vec3(0, 0, 1)))
            .color(st.spoke)
            .box(hub + d * ((from + to) * 0.5f), {(to - from) * 0.5f, 0.12f, 0.09f});
    };
    if (st.spokes == 4) {
        for (float deg : {30.0f, 150.0f, 210.0f, 330.0f}) spoke(deg);
    } else {
        spoke(0);
        spoke(180);
        if (st.spokes == 3) spoke(270);
    }
    b.rotation(glm::quat(1, 0, 0, 0));
    return m;
}

namespace {

MeshData needle() {
    // Points along local +y from the dial's centre; turned about local z by the car.
    MeshData m;
    MeshBuilder b(m);
    b.color({1.0f, 0.30f, 0.08f, 1}, 0.95f)
        .quad({-0.035f, -0.12f, -0.03f}, {0.035f, -0.12f, -0.03f}, {0.008f, 0.56f, -0.03f},
              {-0.008f, 0.56f, -0.03f});
    b.color({0.1f, 0.1f, 0.1f, 1}, 0.1f).disc({0, 0, -0.04f}, 0.08f, 12);
    return m;
}

MeshData lightPool() {
    // The headlights' pool on the road ahead: a soft ellipse, brightest in its middle.
    MeshData m;
    MeshBuilder b(m);
    const int seg = 24;
    const float rx = 28, rz = 34;
    const std::uint32_t c = 0;
    engine::Vertex centre;
    centre.position = {0, 0, 0};
    centre.color = {1.0f, 0.95f, 0.75f, 0.30f};
    centre.glow = 1;
    m.vertices.push_back(centre);
    for (int i = 0; i <= seg; ++i) {
        const float a = 2 * kPi * static_cast<float>(i) / seg;
        engine::Vertex v = centre;
        v.position = {std::cos(a) * rx, 0, std::sin(a) * rz};
        v.color.w = 0;
        m.vertices.push_back(v);
    }
    for (int i = 0; i < seg; ++i) {
        m.indices.push_back(c);
        m.indices.push_back(static_cast<std::uint32_t>(i + 1));
        m.indices.push_back(static_cast<std::uint32_t>(i + 2));
    }
    m.blended = true;
    return m;
}

// The backfire flame: two crossed quads along +z from the exhaust tip (seen from the side and from
// above alike), u along the flame, v across it. Two-sided, self-lit, blended.
MeshData muzzleFlash() {
    constexpr float LENGTH = 4.5f, HALF = 1.1f;
    MeshData m;
    auto quad = [&m](vec3 across, vec3 normal) {
        const auto base = static_cast<std::uint32_t>(m.vertices.size());
        const struct { float along, side; } corners[4] = {{0, -1}, {0, 1}, {1, 1}, {1, -1}};
        for (const auto& c : corners) {
            engine::Vertex v;
            v.position = across * (c.side * HALF) + vec3(0, 0, c.along * LENGTH);
            v.normal = normal;
            v.uv = {c.along, (c.side + 1) * 0.5f};
            v.glow = 1;
            m.vertices.push_back(v);
        }
        for (std::uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) m.indices.push_back(base + i);
    };
    quad({0, 1, 0}, {1, 0, 0});
    quad({1, 0, 0}, {0, 1, 0});
    m.blended = true;
    m.computeBounds();
    return m;
}

// The flame's flip-book: MUZZLE_FLASH_COLUMNS x MUZZLE_FLASH_ROWS frames, read left to right from the
// top row. The flame bursts from the pipe to its full reach in two frames, then shrinks, cools from
// white-yellow to red and fades. Rows are stored bottom to top, as the Textures registry has them.
engine::TextureData muzzleFlashSheet() {
    constexpr int F = 64, COLS = MUZZLE_FLASH_COLUMNS, ROWS = MUZZLE_FLASH_ROWS, FRAMES = COLS * ROWS;
    engine::TextureData t;
    t.width = F * COLS;
    t.height = F * ROWS;
    t.repeat = false;
    t.rgba.assign(static_cast<std::size_t>(t.width * t.height * 4), 0);
    const vec3 red{1.0f, 0.25f, 0.04f}, yellow{1.0f, 0.72f, 0.22f}, white{1.0f, 0.97f, 0.86f};
    for (int k = 0; k < FRAMES; ++k) {
        const float life = static_cast<float>(k) / (FRAMES - 1);
        const float reach =
            k < 2 ? 0.6f + 0.4f * static_cast<float>(k) : 1.0f - 0.55f * (life - 1.0f / 7) / (6.0f / 7);
        const float heat = 1.0f - 0.75f * life;
        const int x0 = (k % COLS) * F, y0 = (ROWS - 1 - k / COLS) * F;
        for (int py = 1; py < F - 1; ++py)  // a clear border: no frame bleeds into the next
            for (int px = 1; px < F - 1; ++px) {
                const float u = (static_cast<float>(px) + 0.5f) / F;
                const float v = (static_cast<float>(py) + 0.5f) / F * 2 - 1;
                if (u >= reach) continue;
                const float s = u / reach;  // 0 at the pipe, 1 at the tip
                float half = 0.75f * std::sqrt(s) * std::pow(1 - s, 0.7f) + 0.15f * (1 - s);
                half *= 1 + 0.15f * std::sin(13 * s + 2.1f * static_cast<float>(k));  // flicker
                const float d = std::fabs(v) / std::max(half, 1e-3f);
                if (d >= 1) continue;
                const float core = (1 - d) * (1 - 0.6f * s) * heat;
                const vec3 c =
                    core < 0.5f ? glm::mix(red, yellow, core * 2) : glm::mix(yellow, white, core * 2 - 1);
                const float a = std::clamp(core * 1.8f, 0.0f, 1.0f);
                const auto i = static_cast<std::size_t>(((y0 + py) * t.width + x0 + px) * 4);
                t.rgba[i] = static_cast<std::uint8_t>(c.x * 255);
                t.rgba[i + 1] = static_cast<std::uint8_t>(c.y * 255);
                t.rgba[i + 2] = static_cast<std::uint8_t>(c.z * 255);
                t.rgba[i + 3] = static_cast<std::uint8_t>(a * 255);
            }
    }
    return t;
}

// The outside's profile: heights from the road, lengths along z (the nose at the tuning's front).
struct OutsideShape {
    float back;        // the tail, z
    float belt;        // top of the lower body
    float roof;        // roof height (open cars: the windscreen's top)
    float screenFoot;  // z where the windscreen meets the hood
    float roofFront, roofBack;
    float tailFoot;  // z where the rear glass meets the deck
    float wheel;     // tyre radius
    bool open, wing, lip;
};

const OutsideShape kOutside[7] = {
    {-11, 6.2f, 12.6f, 6.0f, 1.8f, -8.5f, -10.2f, 2.6f, false, false, false},  // hatch: tall, square tail
    {-12, 5.8f, 10.8f, 6.5f, 1.0f, -3.5f, -8.5f, 2.7f, false, false, false},   // coupe: long fastback
    {-14, 6.0f, 11.4f, 6.5f, 1.5f, -4.0f, -8.0f, 2.8f, false, false, false},   // sedan: three boxes
    {-11, 5.6f, 9.2f, 5.0f, 0, 0, 0, 2.6f, true, false, false},                // roadster: open
    {-13, 5.4f, 9.8f, 7.5f, 0.5f, -3.0f, -9.5f, 2.9f, false, false, false},    // phantom: low and sleek
    {-13, 6.2f, 10.8f, 6.0f, 1.0f, -3.0f, -8.5f, 3.0f, false, false, true},    // muscle: long hood, lip
    {-12, 5.0f, 8.8f, 8.0f, 2.0f, -2.0f, -8.0f, 2.9f, false, true, false},     // hyper: low, big wing
};

// Where the axles sit from the nose and the tail, and the wheels' centres in from the side.
constexpr float FRONT_AXLE_BACK = 4.6f, REAR_AXLE_AHEAD = 4.8f, WHEEL_IN = 0.65f;

void wheel(MeshBuilder& b, int car, vec3 c, bool spokes);

MeshData skidMark() {
    // A tyre's mark on the road, in the mark's own space: it starts at the wheel (x = 0) and runs
    // along +x only, which the car turns to point backwards down the road. The skid lengthens it by
    // its x scale, speed x dt x 8.1 a step, while the car covers speed x dt x speedFactor (3.23) of
    // road: one unit of scale is speedFactor / 8.1 of length, so the mark ends where the skid began
    // and never reaches ahead of the wheel that draws it.
    MeshData m;
    MeshBuilder b(m);
    constexpr float kLengthPerScale = 3.23f / 8.1f;
    constexpr float kHalfWidth = 0.7f;
    b.color({1, 1, 1, 1}).twoSided(false);
    b.quad({0, 0, kHalfWidth}, {kLengthPerScale, 0, kHalfWidth}, {kLengthPerScale, 0, -kHalfWidth},
           {0, 0, -kHalfWidth});
    m.blended = true;
    m.computeBounds();
    return m;
}

MeshData outside(int car, bool withWheels) {
    const CockpitStyle& st = kStyles[car];
    const OutsideShape& o = kOutside[car];
    const CarShape shape = shapeOf(car);
    const float w = shape.w, front = shape.front, back = o.back;
    const float sill = 1.4f, mid = (front + back) * 0.5f;
    const vec4 glass{0.30f, 0.38f, 0.48f, 1}, black{0.04f, 0.04f, 0.045f, 1};
    const vec4 paint = st.paint, trim = st.carbon ? vec4(0.05f, 0.05f, 0.055f, 1) : black;
    MeshData m;
    MeshBuilder b(m);
    // The lower body: the nose slopes back, the tail a little.
    b.color(paint).taperedBox({0, (sill + o.belt) * 0.5f, mid},
                              {w, (o.belt - sill) * 0.5f, (front - back) * 0.5f}, 0.45f, 2.6f, 0.9f);
    b.color(trim).box({0, sill + 0.35f, mid}, {w + 0.05f, 0.4f, (front - back) * 0.5f - 2.5f});  // sills
    b.color(black).box({0, sill + 0.5f, front - 0.45f}, {w - 0.3f, 0.8f, 0.5f});                 // bumper
    b.color(black).box({0, sill + 0.5f, back + 0.35f}, {w - 0.3f, 0.8f, 0.45f});
    b.color(black * 1.6f).box({0, o.belt - 1.9f, front - 1.05f}, {w * 0.45f, 0.55f, 0.35f});  // grille
    for (float side : {-1.0f, 1.0f}) {
        b.color({1.0f, 0.97f, 0.85f, 1}, 0.9f)
            .box({side * (w - 1.5f), o.belt - 1.2f, front - 1.7f}, {1.1f, 0.4f, 0.8f});
        b.color({0.9f, 0.08f, 0.05f, 1}, 0.8f)
            .box({side * (w - 1.3f), o.belt - 1.0f, back + 0.55f}, {1.2f, 0.4f, 0.5f});
        b.color(paint).box({side * (w + 0.45f), o.belt + 0.7f, o.screenFoot - 1.2f},
                           {0.55f, 0.38f, 0.3f});  // mirrors
    }
    if (o.open) {
        // A raked windscreen, the tub with two seats, and roll hoops behind them.
        b.color(glass, 0.15f)
            .taperedBox({0, (o.belt + o.roof) * 0.5f, o.screenFoot - 1.1f},
                        {w - 0.9f, (o.roof - o.belt) * 0.5f, 1.1f}, 0.3f, 2.0f, 0);
        b.color(black).box({0, o.belt + 0.02f, -3.0f}, {w - 1.0f, 0.05f, 5.5f});
        for (float side : {-1.0f, 1.0f}) {
            b.color({0.55f, 0.36f, 0.2f, 1}).box({side * 2.4f, o.belt + 1.0f, -4.5f}, {1.6f, 1.0f, 0.5f});
            b.color(paint).taperedBox({side * 2.4f, o.belt + 0.9f, -6.8f}, {1.7f, 0.9f, 1.5f}, 0.5f, 0.2f,
                                      1.2f);
        }
    } else {
        // Glass all round under a painted roof.
        const float screenRake = o.screenFoot - o.roofFront, tailRake = o.roofBack - o.tailFoot;
        const float c0 = o.tailFoot, c1 = o.screenFoot;
        b.color(glass, 0.2f)
            .taperedBox({0, (o.belt + o.roof) * 0.5f, (c0 + c1) * 0.5f},
                        {w - 0.6f, (o.roof - o.belt) * 0.5f, (c1 - c0) * 0.5f}, 1.1f, screenRake, tailRake);
        b.color(paint * 0.97f)
            .box({0, o.roof + 0.08f, (o.roofFront + o.roofBack) * 0.5f},
                 {w - 1.8f, 0.12f, (o.roofFront - o.roofBack) * 0.5f - 0.15f});
    }
    if (st.bulge > 0)
        b.color(paint * 0.92f)
            .taperedBox({0, o.belt + 0.3f, (o.screenFoot + front) * 0.5f - 0.5f},
                        {1.7f, 0.35f, (front - o.screenFoot) * 0.32f}, 0.5f, 1.5f, 0.3f);
    if (st.stripes) {
        for (float sx : {-0.9f, 0.9f}) {
            b.color({0.03f, 0.03f, 0.03f, 1})
                .box({sx, o.belt + 0.03f, (o.screenFoot + front - 2.6f) * 0.5f},
                     {0.42f, 0.03f, (front - 2.6f - o.screenFoot) * 0.5f});
            if (!o.open)
                b.color({0.03f, 0.03f, 0.03f, 1})
                    .box({sx, o.roof + 0.22f, (o.roofFront + o.roofBack) * 0.5f},
                         {0.42f, 0.03f, (o.roofFront - o.roofBack) * 0.5f - 0.2f});
            b.color({0.03f, 0.03f, 0.03f, 1})
                .box({sx, o.belt + 0.03f, (o.tailFoot + back + 0.9f) * 0.5f},
                     {0.42f, 0.03f, std::max(0.2f, (o.tailFoot - back - 0.9f) * 0.5f)});
        }
    }
    if (o.wing) {
        for (float side : {-1.0f, 1.0f})
            b.color(trim).box({side * (w - 2.2f), o.belt + 1.0f, back + 1.8f}, {0.2f, 1.0f, 0.35f});
        b.color(trim).taperedBox({0, o.belt + 2.1f, back + 1.6f}, {w - 0.5f, 0.2f, 1.5f}, 0, 0.8f, 0);
    }
    if (o.lip) b.color(paint).taperedBox({0, o.belt + 0.3f, back + 0.9f}, {w - 0.8f, 0.3f, 0.6f}, 0, 0.5f, 0);
    // Wheels: tyre, rim and hub, standing a touch proud of the body.
    if (withWheels)
        for (float z : {front - FRONT_AXLE_BACK, back + REAR_AXLE_AHEAD})
            for (float side : {-1.0f, 1.0f}) wheel(b, car, {side * (w - WHEEL_IN), o.wheel, z}, false);
    return m;
}

// One wheel of the outside centred at c: tyre, rim and hub along x; with spokes, two dark bars
// across the rim, so that a wheel that rolls is seen to turn.
void wheel(MeshBuilder& b, int car, vec3 c, bool spokes) {
    const CockpitStyle& st = kStyles[car];
    const float r = kOutside[car].wheel;
    const glm::quat across = glm::angleAxis(kPi / 2, vec3(0, 1, 0));
    b.rotation(across).color({0.05f, 0.05f, 0.05f, 1}).cylinder(c, r, 0.85f, 20);
    b.color(st.carbon ? vec4(0.15f, 0.15f, 0.17f, 1) : vec4(0.72f, 0.73f, 0.76f, 1), 0.1f)
        .cylinder(c, r * 0.64f, 0.92f, 16);
    b.color({0.2f, 0.2f, 0.22f, 1}).cylinder(c, r * 0.22f, 0.96f, 10);
    if (spokes)
        for (float a : {0.0f, kPi / 2})
            b.rotation(glm::angleAxis(a, vec3(1, 0, 0)))
                .color({0.12f, 0.12f, 0.13f, 1})
                .box(c, {0.94f, r * 0.6f, r * 0.09f});
    b.rotation(glm::quat(1, 0, 0, 0));
}

MeshData wheelMesh(int car) {
    MeshData m;
    MeshBuilder b(m);
    wheel(b, car, vec3(0.0f), true);
    return m;
}

// The shadow under the car in the chase view: a flat ellipse of 1 x 1 half extents, dark through
// its middle and soft only at its rim, so that it reads beside the body on a dark road.
MeshData carShadow() {
    MeshData m;
    constexpr int SEG = 24;
    engine::Vertex v;
    v.normal = {0, 1, 0};
    v.glow = 1;
    v.color = {0, 0, 0, 0.62f};
    m.vertices.push_back(v);
    for (const float ring : {0.72f, 1.0f})
        for (int i = 0; i < SEG; ++i) {
            const float a = 2 * kPi * static_cast<float>(i) / SEG;
            v.position = {std::cos(a) * ring, 0, std::sin(a) * ring};
            v.color.w = ring < 1 ? 0.62f : 0.0f;
            m.vertices.push_back(v);
        }
    for (std::uint32_t i = 0; i < SEG; ++i) {
        const std::uint32_t a = 1 + i, b = 1 + (i + 1) % SEG;
        m.indices.insert(m.indices.end(), {0, a, b, a, a + SEG, b + SEG, a, b + SEG, b});
    }
    m.blended = true;
    m.computeBounds();
    return m;
}

// A 1 x 1 quad facing -z (the driver) whose texture runs right to left: a mirror shows the view
// behind it turned left for right.
MeshData mirrorGlass() {
    MeshData m;
    const vec2 corners[4] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
    for (const vec2 c : corners) {
        engine::Vertex v;
        v.position = {c.x, c.y, 0};
        v.normal = {0, 0, -1};
        v.uv = {0.5f - c.x, c.y + 0.5f};
        v.color = {0.92f, 0.95f, 1.0f, 1};
        v.glow = 1;  // lit by what it shows, not by the scene's light
        m.vertices.push_back(v);
    }
    m.indices = {0, 2, 1, 0, 3, 2};
    m.computeBounds();
    return m;
}

}  // namespace

CarOutsideGeometry carOutsideGeometry(int car) {
    const OutsideShape& o = kOutside[std::clamp(car, 0, 6)];
    const CarShape s = shapeOf(car);
    return {s.w - WHEEL_IN, o.wheel, s.front - FRONT_AXLE_BACK, o.back + REAR_AXLE_AHEAD, s.front,
            o.back,         s.w};
}

MirrorPlace doorMirrorPlace(int car) {
    const CarShape s = shapeOf(car);
    // A hair nearer the driver than the painted glass, which shows when the mirror is off.
    return {{-(s.w + DOOR_MIRROR_OUT), DOOR_MIRROR_Y, DOOR_MIRROR_Z - 0.02f}, DOOR_MIRROR_HALF * 2.0f};
}

void registerCockpitLooks() {
    auto& meshes = engine::Meshes::instance();
    for (int i = 0; i < 7; ++i) {
        meshes.add("car_body" + std::to_string(i), cabin(i));
        meshes.add("car_hood" + std::to_string(i), hood(i));
        meshes.add("car_outside" + std::to_string(i), outside(i, true));
        meshes.add("car_shell" + std::to_string(i), outside(i, false));
        meshes.add("car_wheel" + std::to_string(i), wheelMesh(i));
    }
    for (int i = 0; i < 7; ++i)
        meshes.add("steer_wheel" + std::to_string(i), steeringWheelMesh(loadedCarRecord(i).steeringWheel));
    meshes.add("needle", needle());
    meshes.add("mirror_glass", mirrorGlass());
    meshes.add("car_shadow", carShadow());
    meshes.add("light_ground", lightPool());
    meshes.add("skid_mark", skidMark());
    meshes.add("muzzle_flash", muzzleFlash());
    engine::Textures::instance().add("fx/muzzle_flash", muzzleFlashSheet());
}

}  // namespace content
