// Traffic vehicles and lamps, made to the sizes of the traffic templates (half width, front and
// back lengths, height; origin on the road under the vehicle's centre, z forward). The player
// mostly sees them from behind, so the rears carry the detail: glass, bumpers, plates and lamp
// housings. Lamps are their own meshes, lit by the templates' emissive colours.

#include <cmath>
#include <string>
#include <string_view>

#include <glm/gtc/quaternion.hpp>

#include "content/TrafficTemplates.h"
#include "content/looks/Looks.h"
#include "engine/render/MeshBuilder.h"
#include "engine/render/Meshes.h"

namespace content {

namespace {

using engine::MeshBuilder;
using engine::MeshData;
using glm::vec3;
using glm::vec4;

constexpr float kPi = 3.14159265f;
// Alpha is 1, so the windows are a solid dark tint; the bodies are modelled without any interior
// behind them.
const vec4 kGlass{0.10f, 0.13f, 0.17f, 1};
const vec4 kBlack{0.04f, 0.04f, 0.045f, 1};
const vec4 kTyre{0.05f, 0.05f, 0.05f, 1};

// Builds two axles, at zFront and zBack, with a wheel on each side. The hub height equals the
// radius r, so the tyres just touch the road at y = 0.
void wheels(MeshBuilder& b, float w, float zFront, float zBack, float r) {
    // A quarter turn about the vertical, which lays the cylinders' axis across the vehicle.
    const glm::quat across = glm::angleAxis(kPi / 2, vec3(0, 1, 0));
    for (float z : {zFront, zBack})
        for (float side : {-1.0f, 1.0f}) {
            b.rotation(across).color(kTyre).cylinder({side * (w - 0.6f), r, z}, r, 0.7f, 14);
            // The hub is a little longer than the tyre and set 0.05 further out, so its face
            // stands proud of the tyre instead of sharing its plane.
            b.color({0.55f, 0.55f, 0.58f, 1}).cylinder({side * (w - 0.55f), r, z}, r * 0.55f, 0.75f, 10);
        }
    // The builder keeps its rotation between shapes, so it goes back to identity here; otherwise
    // whatever the caller adds next would be turned sideways.
    b.rotation(glm::quat(1, 0, 0, 0));
}

// A rear face's furniture: bumper, plate and lamp housings at the back of a body ending at zb.
void rear(MeshBuilder& b, float w, float zb, float lampY, const vec4& paint) {
    // Boxes take a centre and half sizes. Each piece here straddles the plane z = zb, sunk into
    // the body and sticking out behind it, so no face coincides with the body's own.
    b.color(kBlack).box({0, 1.6f, zb - 0.1f}, {w, 0.7f, 0.35f});
    b.color({0.85f, 0.85f, 0.78f, 1}, 0.15f).box({0, lampY - 1.2f, zb - 0.05f}, {1.3f, 0.45f, 0.08f});
    for (float side : {-1.0f, 1.0f})
        b.color({0.35f, 0.04f, 0.04f, 1}, 0.1f)
            .box({side * (w - 1.0f), lampY, zb - 0.05f}, {0.9f, 0.45f, 0.1f});
    (void)paint;
}

// cabinFront and cabinBack are the distances from nose and tail to the foot of the cabin. With f =
// bk = 11, cabinFront 8 and cabinBack 5, the cabin runs from z = -6 to 3. It must be longer than
// 4, or the roof's half length below drops to zero or less.
MeshData car(float w, float f, float bk, float h, const vec4& paint, float cabinFront, float cabinBack,
             bool sporty) {
    MeshData m;
    MeshBuilder b(m);
    const float sill = 1.0f, belt = h * (sporty ? 0.52f : 0.55f);
    // f and bk are both positive lengths from the origin, so half their difference is the middle
    // and half their sum the half length: f = 10, bk = 8 gives centre 1, half length 9, and a body
    // from -8 to 10.
    b.color(paint).taperedBox({0, (sill + belt) * 0.5f, (f - bk) * 0.5f},
                              {w, (belt - sill) * 0.5f, (f + bk) * 0.5f}, 0.25f, 1.2f, 0.8f);
    // The cabin: glass all round under a painted roof.
    const float c0 = -bk + cabinBack, c1 = f - cabinFront;
    b.color(kGlass, 0.05f)
        .taperedBox({0, (belt + h - 0.4f) * 0.5f, (c0 + c1) * 0.5f},
                    {w - 0.5f, (h - 0.4f - belt) * 0.5f, (c1 - c0) * 0.5f}, 0.9f, 2.2f, 1.8f);
    // Sized to the glass's narrowed top: the 2.0 is the mean of its 2.2 and 1.8 tapers, and the
    // shift of -0.2 is half their difference. The roof starts at h - 0.45, overlapping the glass
    // by 0.05 so no gap opens. Change these together with the tapers.
    b.color(paint * 0.95f)
        .box({0, h - 0.25f, (c0 + c1) * 0.5f - 0.2f}, {w - 1.45f, 0.2f, (c1 - c0) * 0.5f - 2.0f});
    rear(b, w, -bk, belt - 0.9f, paint);
    wheels(b, w, f - 3.6f, -bk + 3.6f, 1.7f);
    return m;
}

MeshData boxVan(float w, float f, float bk, float h, const vec4& paint, const vec4& stripe, bool bus) {
    MeshData m;
    MeshBuilder b(m);
    const float floor = 1.2f;
    // A bus is one box from tail to nose. For a van, taking 1.5 off both centre and half length
    // cuts 3 off the front and leaves the tail in place: f = 10, bk = 8 gives -8 to 7.
    b.color(paint).box({0, (floor + h) * 0.5f, (f - bk) * 0.5f - (bus ? 0 : 1.5f)},
                       {w, (h - floor) * 0.5f, (f + bk) * 0.5f - (bus ? 0 : 1.5f)});
    if (!bus) {  // a sloping bonnet and windscreen in front of the box
        // Fills the 3 units left free at the front, from f - 3 to f; the last taper is 0, which
        // keeps the back upright against the box.
        b.color(paint).taperedBox({0, (floor + h * 0.55f) * 0.5f, f - 1.5f},
                                  {w, (h * 0.55f - floor) * 0.5f, 1.5f}, 0.2f, 1.2f, 0);
        b.color(kGlass, 0.05f)
            .quad({-w + 0.4f, h * 0.58f, f - 3.1f}, {w - 0.4f, h * 0.58f, f - 3.1f},
                  {w - 0.6f, h - 0.6f, f - 4.2f}, {-w + 0.6f, h - 0.6f, f - 4.2f});
    }
    // A band of windows down each side, and a rear window.
    const float wy0 = bus ? h * 0.5f : h * 0.55f, wy1 = h - (bus ? 1.5f : 1.2f);
    // The panes reach 0.07 beyond the painted side, since glass in the same plane would flicker
    // against it. For a bus with h = 12 the band runs from y = 6 to 10.5.
    for (float side : {-1.0f, 1.0f})
        b.color(kGlass, bus ? 0.25f : 0.05f)
            .box({side * (w + 0.02f), (wy0 + wy1) * 0.5f, (f - bk) * 0.5f},
                 {0.05f, (wy1 - wy0) * 0.5f, (f + bk) * 0.5f - 1.5f});
    b.color(kGlass, 0.05f).box({0, (wy0 + wy1) * 0.5f, -bk - 0.02f}, {w - 1.0f, (wy1 - wy0) * 0.5f, 0.05f});
    // One box through the whole body, 0.04 larger at the sides and ends, so only its rim shows, as
    // a band around the vehicle.
    b.color(stripe).box({0, h * 0.38f, (f - bk) * 0.5f}, {w + 0.04f, 0.45f, (f + bk) * 0.5f + 0.04f});
    rear(b, w, -bk, h * 0.3f, paint);
    wheels(b, w, f - 4.0f, -bk + 4.0f, 1.9f);
    return m;
}

// The cab takes the front 9 units and the cargo box the rest after a gap of 0.6: with f = bk = 20
// the cab spans 11 to 20 and the cargo -20 to 10.4. The total length must therefore exceed 9.6.
MeshData truck(float w, float f, float bk, float h) {
    MeshData m;
    MeshBuilder b(m);
    const float cabLen = 9.0f;
    const vec4 cab{0.10f, 0.25f, 0.55f, 1}, cargo{0.78f, 0.78f, 0.74f, 1};
    b.color(cab).box({0, h * 0.36f + 0.6f, f - cabLen * 0.5f}, {w - 0.2f, h * 0.36f, cabLen * 0.5f});
    b.color(kGlass, 0.05f).box({0, h * 0.55f, f + 0.02f}, {w - 0.8f, h * 0.13f, 0.05f});
    b.color(cargo).box({0, h * 0.55f + 0.3f, (f - cabLen - 0.6f - bk) * 0.5f},
                       {w, h * 0.45f - 0.3f, (f - cabLen - 0.6f + bk) * 0.5f});
    // Rear doors: two panels with their bars.
    for (float side : {-1.0f, 1.0f}) {
        // Each door covers 0.02w to 0.98w of its half, leaving a narrow seam in the middle where
        // the lighter cargo box shows. The bars sit further back still, so they stand out from the
        // doors.
        b.color(cargo * 0.85f)
            .box({side * w * 0.5f, h * 0.55f + 0.3f, -bk - 0.05f}, {w * 0.48f, h * 0.43f, 0.05f});
        b.color({0.3f, 0.3f, 0.3f, 1})
            .box({side * w * 0.25f, h * 0.55f, -bk - 0.12f}, {0.08f, h * 0.4f, 0.05f});
    }
    b.color(kBlack).box({0, 1.8f, -bk + 1.0f}, {w - 0.5f, 0.35f, 0.2f});  // underrun bar
    wheels(b, w, f - 3.5f, -bk + 4.0f, 2.0f);
    wheels(b, w, -bk + 8.5f, -bk + 4.0f, 2.0f);
    return m;
}

// Takes half sizes and centres the box on its own origin, so the object's position is the middle
// of the lamp.
MeshData lampBox(float hx, float hy, float hz) {
    MeshData m;
    MeshBuilder(m).color({0.25f, 0.05f, 0.03f, 1}, 0.6f).box({0, 0, 0}, {hx, hy, hz});
    return m;
}

// A glow lying on the road or standing as a halo: bright centre fading to nothing.
MeshData glow(float rx, float rz, const vec4& c, bool flat) {
    // A triangle fan around vertex 0. When flat is false the disc stands upright, rz becomes its
    // half height and its normal points backwards, towards a following driver.
    MeshData m;
    const int seg = 16;
    engine::Vertex centre;
    centre.color = c;
    centre.glow = 1;
    centre.normal = flat ? vec3(0, 1, 0) : vec3(0, 0, -1);
    m.vertices.push_back(centre);
    // Runs to seg inclusive: the 17th rim vertex repeats the first, so the last triangle (0, 16,
    // 17) closes the circle without wrapping the index.
    for (int i = 0; i <= seg; ++i) {
        const float a = 2 * kPi * static_cast<float>(i) / seg;
        engine::Vertex v = centre;
        v.position =
            flat ? vec3(std::cos(a) * rx, 0, std::sin(a) * rz) : vec3(std::cos(a) * rx, std::sin(a) * rz, 0);
        // Only position and alpha differ from the centre; interpolating alpha to 0 at the rim
        // makes the fade, which needs the mesh marked as blended below.
        v.color.w = 0;
        m.vertices.push_back(v);
    }
    for (int i = 0; i < seg; ++i) {
        m.indices.push_back(0);
        m.indices.push_back(static_cast<std::uint32_t>(i + 1));
        m.indices.push_back(static_cast<std::uint32_t>(i + 2));
    }
    m.blended = true;
    return m;
}

MeshData explosion() {
    // Crossed fiery discs: reads as a fireball from any side.
    MeshData m;
    MeshBuilder b(m);
    for (int i = 0; i < 4; ++i) {
        // Steps of 45 degrees over a half turn are enough, as a disc turned by 180 degrees covers
        // itself. The centres lie on the y axis, so turning leaves them in place.
        b.rotation(glm::angleAxis(kPi * static_cast<float>(i) / 4, vec3(0, 1, 0)));
        b.color({1.0f, 0.55f, 0.1f, 0.55f}, 1).disc({0, 8, 0}, 9, 18);
        b.color({1.0f, 0.9f, 0.5f, 0.7f}, 1).disc({0, 7, 0}, 4.5f, 14);
    }
    m.blended = true;
    return m;
}

}  // namespace

// Each vehicle is built from the dimensions in its traffic kind, so a resized template reshapes
// its mesh too. Colours and cabin offsets are chosen by mesh name, and a name not listed here gets
// a plain grey car.
void registerTrafficLooks() {
    auto& meshes = engine::Meshes::instance();
    for (const TrafficKind& k : trafficKinds()) {
        const std::string_view name = k.mesh;
        const float w = k.halfWidth, f = k.frontLength, bk = k.backLength, h = k.height;
        MeshData m;
        if (name == "traffic_sedan_a")
            m = car(w, f, bk, h, {0.70f, 0.08f, 0.08f, 1}, 8.0f, 5.0f, false);
        else if (name == "traffic_sedan_b")
            m = car(w, f, bk, h, {0.12f, 0.25f, 0.60f, 1}, 8.5f, 5.0f, false);
        else if (name == "traffic_sedan_c")
            m = car(w, f, bk, h, {0.68f, 0.68f, 0.70f, 1}, 7.5f, 4.5f, false);
        else if (name == "traffic_hatch")
            m = car(w, f, bk, h, {0.90f, 0.75f, 0.10f, 1}, 6.5f, 1.0f, false);
        else if (name == "traffic_sports")
            m = car(w, f, bk, h, {0.20f, 0.75f, 0.25f, 1}, 9.0f, 6.0f, true);
        else if (name == "traffic_minibus")
            m = boxVan(w, f, bk, h, {0.90f, 0.90f, 0.88f, 1}, {0.15f, 0.45f, 0.75f, 1}, false);
        else if (name == "traffic_ambulance")
            m = boxVan(w, f, bk, h, {0.96f, 0.96f, 0.96f, 1}, {0.85f, 0.08f, 0.08f, 1}, false);
        else if (name == "traffic_bus")
            m = boxVan(w, f, bk, h, {0.92f, 0.55f, 0.10f, 1}, {0.95f, 0.95f, 0.92f, 1}, true);
        else if (name == "traffic_truck")
            m = truck(w, f, bk, h);
        else
            m = car(w, f, bk, h, {0.5f, 0.5f, 0.5f, 1}, 8.0f, 5.0f, false);
        meshes.add(k.mesh, std::move(m));
    }
    // Slightly smaller than the housings made by rear() in width and height but deeper, so a lamp
    // centred on its housing shows in front of it.
    meshes.add("stop_lamp", lampBox(0.85f, 0.4f, 0.15f));
    meshes.add("signal_lamp", lampBox(0.4f, 0.3f, 0.15f));
    meshes.add("siren_lamp", lampBox(0.9f, 0.45f, 0.6f));
    meshes.add("flare", glow(2.2f, 1.4f, {1.0f, 0.15f, 0.1f, 0.55f}, false));
    // The flat glows are much longer in z than in x, stretching the light into a streak along the
    // road.
    meshes.add("flare_mirror", glow(1.6f, 5.0f, {1.0f, 0.1f, 0.05f, 0.35f}, true));
    meshes.add("lamp_mirror", glow(1.2f, 3.0f, {1.0f, 0.55f, 0.0f, 0.35f}, true));
    // The same fading disc in black: an ellipse 16 wide and 30 long, darkest in the middle.
    meshes.add("shadow", glow(8.0f, 15.0f, {0, 0, 0, 0.55f}, true));
    meshes.add("explosion", explosion());
}

}  // namespace content
