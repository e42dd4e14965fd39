// The menu's background and the level pictures (content/ui/UiArt.h): small painted views down the
// game's road, each with what makes its place unmistakable.

#include <cmath>
#include <vector>

#include "content/ui/UiArtParts.h"

namespace content::art {

namespace {

using glm::vec3;

// A road seen down its middle: lateral position u (-1..1 across the asphalt) and distance z
// (0 at the picture's foot) to a point on the ground.
struct Road {
    vec2 vanish;      // where the road meets the horizon
    float halfWidth;  // the asphalt's half width at the picture's foot, pixels
    float z0 = 4;     // how fast it shrinks: half size at z = z0
    // Dividing by the distance gives the perspective: 1 at the picture's foot (z = 0), a half at z
    // = z0, towards 0 far away. A slightly negative z is nearer than the foot and gives more than
    // 1, as the nearest towers in JAPAN use, but z must stay above -z0 or the division breaks
    // down.
    float scale(float z) const { return z0 / (z0 + z); }
    // Height is counted in half widths of the road, so it shrinks with distance as widths do. With
    // vanish (128, 104), halfWidth 110 and z0 = 3, at(1, 3) has s = 0.5 and lands on (183, 52),
    // halfway up to the horizon.
    vec2 at(float u, float z, float height = 0) const {
        const float s = scale(z);
        return {vanish.x + u * halfWidth * s, vanish.y * (1 - s) + height * halfWidth * s};
    }
    // A strip of the ground between lateral positions and distances.
    Polygon strip(float u0, float u1, float za, float zb) const {
        // The corners run round the outline: across at za, then back at zb. Four are enough
        // because lines of constant u are straight on the picture, all meeting at the vanishing
        // point.
        return Polygon{{at(u0, za), at(u1, za), at(u1, zb), at(u0, zb)}};
    }
};

// Takes the polygon's own bounds as the box to paint in, which suits a plain fill. A glow reaches
// past the shape and needs a wider box, as the road's edge lines in paintMenuBackground show.
template <class P>
void fillPoly(Canvas& cv, const Polygon& p, const P& paint, float feather = 1.0f) {
    cv.fill(p, paint, bounds(p), feather);
}

// Sky: top colour to horizon colour over the picture above y = horizon (ease towards the top).
void sky(Canvas& cv, float horizon, vec4 top, vec4 low, vec4 ground, vec4 near) {
    // The horizon must lie below the canvas's top, since the upper blend divides by h - horizon.
    const float h = static_cast<float>(cv.height());
    cv.paintAll([&](vec2 p) {
        // The square root makes the horizon colour give way quickly: a quarter of the way up the
        // sky the mix is already sqrt(0.25) = 0.5, and the rest of the height goes to the slower
        // half.
        if (p.y >= horizon) return mix(low, top, std::sqrt((p.y - horizon) / (h - horizon)));
        // Below the horizon the blend is linear, from near at the picture's foot to ground at the
        // horizon. This covers the whole canvas, so sky has to be painted before anything else.
        return mix(near, ground, p.y / horizon);
    });
}

// The road itself: asphalt, edge lines and dashed lanes.
void asphalt(Canvas& cv, const Road& r, vec4 nearColor, vec4 farColor, vec4 lines, float zFar = 400) {
    // At zFar = 400 and z0 = 3 the scale is 3/403, about 0.007, so the far end stops less than a
    // pixel short of a horizon at 104 and no gap shows.
    const Polygon road = r.strip(-1, 1, 0, zFar);
    fillPoly(cv, road, Linear{r.at(0, 0), r.at(0, zFar), nearColor, farColor});
    for (float u : {-0.93f, 0.93f}) fillPoly(cv, r.strip(u - 0.025f, u + 0.025f, 0, zFar), lines, 0.8f);
    // Dashes are 1.0 long with gaps of 1.2, measured in road distance, so perspective shortens
    // them by itself. Past z = 60 a dash would be a small fraction of a pixel high, so the loop
    // stops there.
    for (float u : {-0.46f, 0.0f, 0.46f})
        for (float z = 0.3f; z < 60; z += 2.2f)
            fillPoly(cv, r.strip(u - 0.018f, u + 0.018f, z, z + 1.0f), lines, 0.8f);
}

void windows(Canvas& cv, vec2 lo, vec2 hi, float cell, float lit, int seed, vec4 warm, vec4 cool) {
    // Counts dark cells as well, since continue still runs the loop's ++i. The pattern therefore
    // gives every cell its own number, whether or not the ones before it are lit.
    int i = 0;
    for (float y = lo.y + cell; y + cell * 0.6f < hi.y; y += cell * 1.3f)
        for (float x = lo.x + cell * 0.5f; x + cell * 0.7f < hi.x; x += cell, ++i) {
            // One hash decides both whether a cell is lit and its colour. With lit = 0.3, a value
            // under 0.21 is warm, from there to 0.3 cool, and above that the cell stays dark.
            const float h = hash(i, static_cast<int>(y), seed);
            if (h > lit) continue;
            const vec4 c = h < lit * 0.7f ? warm : cool;
            cv.fill(RoundBox{{x + cell * 0.3f, y + cell * 0.35f}, {cell * 0.28f, cell * 0.36f}, 0},
                    withAlpha(c, c.w * (0.6f + 0.4f * hash(i, 3, seed))), around({x + cell * 0.3f, y}, cell));
        }
}

// Darkens the pixels already on the canvas, so it goes after the scene's last shape; whatever is
// painted later keeps its full brightness.
void vignette(Canvas& cv, float strength) {
    const vec2 c(static_cast<float>(cv.width()) * 0.5f, static_cast<float>(cv.height()) * 0.5f);
    cv.transform([&](vec4 px, vec2 p) {
        // Each axis runs from -1 to 1 across the picture, so the squared length is 1 at the middle
        // of an edge and 2 in a corner. With strength 0.6 the colour is multiplied by about 0.7
        // and 0.4 there. Alpha is left alone.
        const vec2 d = (p - c) / c;
        const float k = 1.0f - strength * std::clamp(glm::dot(d, d) * 0.5f, 0.0f, 1.0f);
        return vec4(glm::vec3(px) * k, px.w);
    });
}

// A conifer of height h standing at foot f: tiers of green with snow on their upper edges.
void conifer(Canvas& cv, vec2 f, float h, vec4 green, vec4 snow, int seed) {
    // The trunk reaches from just under the foot to 0.14 h. The lowest tier starts at 0.1 h and is
    // painted afterwards, so it hides the trunk's top.
    cv.fill(RoundBox{f + vec2(0, h * 0.06f), {h * 0.035f, h * 0.08f}, 0}, hex(0x3a2616), around(f, h * 0.2f));
    for (int t = 0; t < 4; ++t) {
        const float tt = static_cast<float>(t);
        // Tiers go from the bottom up and overlap: the first spans 0.1 h to 0.52 h and the second
        // starts at 0.3 h. The last one ends at 0.7 + 0.33 = 1.03 h, so the tree stands slightly
        // taller than h.
        const float base = f.y + h * (0.1f + 0.2f * tt), top = base + h * (0.42f - 0.03f * tt);
        const float w = h * (0.3f - 0.06f * tt) * (0.9f + 0.2f * hash(seed, t, 5));
        const Polygon tier{{{f.x - w, base}, {f.x + w, base}, {f.x, top}}};
        // Lower tiers are mixed further towards black, 0.24 at the bottom down to 0 at the top,
        // which sets the overlapping triangles apart.
        fillPoly(cv, tier, mix(green, hex(0x000000), 0.08f * (3 - tt)));
        // Snow lies on the tier's shoulders.
        const Polygon cap{{{f.x - w * 0.55f, base + (top - base) * 0.45f},
                           {f.x, top},
                           {f.x + w * 0.55f, base + (top - base) * 0.45f},
                           {f.x + w * 0.2f, base + (top - base) * 0.55f},
                           {f.x - w * 0.25f, base + (top - base) * 0.5f}}};
        // The snow goes on before the next tier is painted, so that tier covers the cap's peak and
        // leaves the snow showing at the shoulders.
        fillPoly(cv, cap, snow);
    }
}

// A gabled house at foot centre f, w wide: walls, roof, windows, door.
void house(Canvas& cv, vec2 f, float w, vec4 wall, vec4 roof, int seed) {
    // All sizes follow from w: walls 0.55 w high and a roof of 0.42 w on top, 0.97 w in total. The
    // eaves reach 0.62 w to either side, so a neighbour needs more room than the wall width.
    const float h = w * 0.55f;
    cv.fill(RoundBox{f + vec2(0, h * 0.5f), {w * 0.5f, h * 0.5f}, 0}, wall,
            around(f + vec2(0, h * 0.5f), {w, h}));
    // A faint dark band down the right end of the wall, from 0.38 w to 0.5 w, gives the flat front
    // a shaded side.
    cv.fill(RoundBox{f + vec2(w * 0.5f - w * 0.06f, h * 0.5f), {w * 0.06f, h * 0.5f}, 0},
            hex(0x000000, 0.12f), around(f + vec2(0, h * 0.5f), {w, h}));
    const Polygon r{{{f.x - w * 0.62f, f.y + h}, {f.x + w * 0.62f, f.y + h}, {f.x, f.y + h + w * 0.42f}}};
    fillPoly(cv, r,
             Linear{{f.x, f.y + h + w * 0.42f}, {f.x, f.y + h}, mix(roof, hex(0xffffff), 0.15f), roof});
    // The shadow the eaves throw on the wall: a strip 0.03 w deep right under the roof line,
    // painted over the wall and therefore after it.
    fillPoly(cv,
             Polygon{{{f.x - w * 0.62f, f.y + h},
                      {f.x + w * 0.62f, f.y + h},
                      {f.x + w * 0.6f, f.y + h - w * 0.03f},
                      {f.x - w * 0.6f, f.y + h - w * 0.03f}}},
             hex(0x000000, 0.25f));
    // A chimney on one side of the roof.
    if (seed % 2 == 0)
        cv.fill(RoundBox{{f.x + w * 0.28f, f.y + h + w * 0.3f}, {w * 0.05f, w * 0.1f}, 0}, hex(0x8a4a3a),
                around(f, 2 * w));
    // A window is three layers in a fixed order: a white box for the frame, a smaller glass pane
    // that leaves its edge showing, and a thin white bar that splits the pane.
    for (float side : {-1.0f, 1.0f}) {
        const vec2 c = f + vec2(side * w * 0.27f, h * 0.58f);
        cv.fill(RoundBox{c, {w * 0.12f, w * 0.1f}, 0}, hex(0xffffff), around(c, w * 0.2f));
        cv.fill(RoundBox{c, {w * 0.095f, w * 0.075f}, 0},
                Linear{c + vec2(0, w * 0.1f), c - vec2(0, w * 0.1f), hex(0xcfe8ff), hex(0x6a9ccf)},
                around(c, w * 0.2f));
        cv.fill(RoundBox{c, {w * 0.01f, w * 0.075f}, 0}, hex(0xffffff), around(c, w * 0.2f));
    }
    // Centre and half height are both 0.22 h, so the door stands exactly on the ground line and
    // ends at 0.44 h.
    const vec2 d = f + vec2(0, h * 0.22f);
    cv.fill(RoundBox{d, {w * 0.08f, h * 0.22f}, 0}, mix(roof, hex(0x000000), 0.3f), around(d, w * 0.3f));
}

// Paints the trunk first, up to 0.4 h, then six overlapping discs as the crown, which hide its
// upper end. The seed goes into every position and radius, so callers pass a different one for
// each tree to avoid twins.
void roundTree(Canvas& cv, vec2 f, float h, int seed) {
    cv.fill(RoundBox{f + vec2(0, h * 0.2f), {h * 0.05f, h * 0.2f}, 0}, hex(0x5a3a22), around(f, h));
    const vec4 g0 = hex(0x4a9a3a), g1 = hex(0x2a6a28);
    for (int i = 0; i < 6; ++i) {
        // The discs' centres spread about the trunk's line and sit from 0.55 h upwards; the radius
        // below is at least 0.2 h, which makes them merge into one mass.
        const vec2 c = f + vec2((hash(seed, i, 1) - 0.5f) * h * 0.5f, h * (0.55f + 0.3f * hash(seed, i, 2)));
        const float r = h * (0.2f + 0.1f * hash(seed, i, 3));
        cv.fill(Circle{c, r}, Radial{c + vec2(-r * 0.3f, r * 0.4f), r * 1.6f, g0, g1}, around(c, r));
    }
}

// Paints two rails at 0.35 h and 0.7 h, then the pickets over them. x0 must not exceed x1, so the
// caller sorts the two ends first.
void picketFence(Canvas& cv, float x0, float x1, float y, float h, vec4 color) {
    cv.fill(RoundBox{{(x0 + x1) * 0.5f, y + h * 0.35f}, {(x1 - x0) * 0.5f, h * 0.06f}, 0}, color,
            around({(x0 + x1) * 0.5f, y + h}, {(x1 - x0), 2 * h}));
    cv.fill(RoundBox{{(x0 + x1) * 0.5f, y + h * 0.7f}, {(x1 - x0) * 0.5f, h * 0.06f}, 0}, color,
            around({(x0 + x1) * 0.5f, y + h}, {(x1 - x0), 2 * h}));
    // The floor of 2 pixels keeps far fences from becoming a solid smear and the loop from
    // crawling. A fence 4.8 high would ask for 1.68 and gets 2; one 8 high gets 2.8.
    const float step = std::max(h * 0.35f, 2.0f);
    for (float x = x0; x <= x1; x += step) {
        // A picket is 0.6 of a step wide, leaving 0.4 as the gap. The sides stop at 0.85 h and the
        // fifth point at h makes the tip.
        const Polygon p{{{x - step * 0.3f, y},
                         {x + step * 0.3f, y},
                         {x + step * 0.3f, y + h * 0.85f},
                         {x, y + h},
                         {x - step * 0.3f, y + h * 0.85f}}};
        fillPoly(cv, p, color);
    }
}

// Builds the cactus from capsules of one thickness, a trunk and two bent arms. flip swaps the
// sides of the arms by way of s; the shading is not mirrored, so the light still comes from the
// left.
void saguaro(Canvas& cv, vec2 f, float h, bool flip) {
    const vec4 g = hex(0x3f8a3a), dark = hex(0x23582a);
    const float r = h * 0.09f, s = flip ? -1.0f : 1.0f;
    // The gradient runs across the limb's start, from light at a.x - r to dark at a.x + r, which
    // rounds the upright parts.
    auto limb = [&](vec2 a, vec2 b) {
        cv.fill(Capsule{a, b, r}, Linear{a + vec2(-r, 0), a + vec2(r, 0), g, dark},
                around((a + b) * 0.5f, h));
    };
    // The trunk's axis ends at h - r because the capsule's round cap adds another r, which brings
    // the top to h.
    limb(f, f + vec2(0, h - r));
    // Arms: out, then up.
    const vec2 e1 = f + vec2(s * h * 0.28f, h * 0.42f), e2 = f + vec2(-s * h * 0.24f, h * 0.55f);
    // The arm leaves the trunk at 0.36 h, bends at e1 and climbs to 0.72 h. Both limbs share the
    // point e1, so their round ends form the elbow. The second arm does the same on the other
    // side, a little higher and shorter.
    limb(f + vec2(0, h * 0.36f), e1);
    limb(e1, e1 + vec2(0, h * 0.3f));
    limb(f + vec2(0, h * 0.5f), e2);
    limb(e2, e2 + vec2(0, h * 0.22f));
    cv.fill(Capsule{f + vec2(r * 0.3f, r), f + vec2(r * 0.3f, h - 2 * r), r * 0.12f}, hex(0x1a4a20, 0.6f),
            around(f, h * 1.2f));
}

// Makes an uneven half disc lying on the ground at f: points at every 30 degrees from right to
// left, with a hashed radius for each. The polygon closes along the ground between the last point
// and the first.
void rock(Canvas& cv, vec2 f, float w, int seed) {
    std::vector<vec2> v;
    for (int i = 0; i < 7; ++i) {
        const float a = 3.14159f * static_cast<float>(i) / 6;
        const float rr = w * (0.7f + 0.3f * hash(seed, i, 9));
        // The 0.6 squashes the height, so the rock is wider than it is tall. At the two ends the
        // sine is about 0, which keeps the base level with f.
        v.push_back(f + vec2(std::cos(a) * rr, std::sin(a) * rr * 0.6f));
    }
    const Polygon p{v};
    fillPoly(cv, p,
             Linear{f + vec2(-w * 0.5f, w * 0.5f), f + vec2(w * 0.5f, 0), hex(0xb08a68), hex(0x6a4a38)});
}

}  // namespace

// Paints strictly from back to front, sky, stars, moon, skylines, road, lamps, traffic and
// streaks, because a later shape covers an earlier one. The vignette closes it so that it darkens
// all of them.
Canvas paintMenuBackground() {
    constexpr int W = 1024, H = 576;
    Canvas cv(W, H);
    const float hy = H * 0.44f;
    sky(cv, hy, hex(0x04050d), hex(0x3a1c4e), hex(0x0a0a12), hex(0x050508));
    cv.glow(Ellipse{{W * 0.5f, hy}, {360, 18}}, hex(0xff5a3a, 0.35f), 150, {0, hy, W, hy + 200});
    cv.glow(Ellipse{{W * 0.5f, hy}, {200, 8}}, hex(0xffb070, 0.35f), 60, {0, hy, W, hy + 100});
    // Stars, denser and brighter high up.
    for (int i = 0; i < 260; ++i) {
        // Stars begin 30 pixels above the horizon, clear of the brightest part of the glow. k runs
        // from 0 at the horizon to 1 at the top and drives their brightness.
        const vec2 p(hash(i, 1, 3) * W, hy + 30 + hash(i, 2, 3) * (H - hy - 30));
        const float k = (p.y - hy) / (H - hy);
        // Multiplying two hashes makes small values more common than large ones, so most stars are
        // tiny and a few stand out.
        const float r = 0.5f + 1.1f * hash(i, 4, 3) * hash(i, 5, 3);
        cv.fill(Circle{p, r}, hex(0xdfe6ff, 0.25f + 0.6f * k * hash(i, 6, 3)), around(p, r + 1));
    }
    // The moon, high on the right, with a cool halo.
    const vec2 moon(W * 0.8f, H * 0.82f);
    cv.glow(Circle{moon, 24}, hex(0x9ab0ff, 0.25f), 80, around(moon, 110));
    cv.fill(Circle{moon, 24}, Radial{moon + vec2(-6, 6), 34, hex(0xfffbef), hex(0xd8d4c8)}, around(moon, 25));
    for (int i = 0; i < 5; ++i) {
        const vec2 c = moon + vec2((hash(i, 1, 11) - 0.5f) * 30, (hash(i, 2, 11) - 0.5f) * 30);
        // A patch placed near the rim would stick out into the sky, so it is cut to a circle of
        // 23, just inside the moon's 24.
        cv.fill(Intersect<Circle, Circle>{{c, 3 + 4 * hash(i, 3, 11)}, {moon, 23}}, hex(0x8a8678, 0.18f),
                around(moon, 25));
    }
    // Two skylines on the horizon, lower where the road goes.
    for (int layer = 0; layer < 2; ++layer) {
        const vec4 col = layer == 0 ? hex(0x1d1538) : hex(0x0c0a18);
        float x = -10;
        int i = 0;
        while (x < W) {
            const float bw = 14 + 34 * hash(i, layer, 21);
            // 0 for a building in the middle of the picture and about 1 at its edges.
            const float side = std::fabs(x + bw * 0.5f - W * 0.5f) / (W * 0.5f);
            // Height grows with side, which opens the valley over the road. For the front layer
            // and a hash of 0.8, a building in the middle is 10 * 0.4 = 4 high, halfway out 40 *
            // 0.9 = 36, and at the edge 130 * 1.4 = 182.
            const float bh =
                (layer == 0 ? 18 + 60 * hash(i, 7, 21) : 10 + 150 * hash(i, 8, 21) * side * side) *
                (0.4f + side);
            // The box starts 2 pixels below the horizon so that no bright line of sky shows under
            // the buildings.
            const vec2 lo(x, hy - 2), hi(x + bw, hy + bh);
            cv.fill(RoundBox{(lo + hi) * 0.5f, (hi - lo) * 0.5f, 0}, col, {lo.x, lo.y, hi.x, hi.y});
            windows(cv, lo, hi, layer == 0 ? 4.0f : 5.5f, layer == 0 ? 0.18f : 0.3f, i * 7 + layer,
                    hex(0xffcf7a, 0.55f), hex(0x8fd8ff, 0.5f));
            // A red warning light on the tallest.
            if (layer == 1 && bh > 120)
                cv.glow(Circle{{x + bw * 0.5f, hi.y + 3}, 1.5f}, hex(0xff3030, 0.9f), 6,
                        around({x + bw * 0.5f, hi.y + 3}, 8));
            // The back layer stands almost wall to wall, while the front one leaves wider gaps
            // through which it can be seen.
            x += bw + (layer == 0 ? 1 : 3 + 10 * hash(i, 9, 21));
            ++i;
        }
    }
    // The road: dark asphalt, glowing lines, lamps along both sides and tail lights ahead.
    const Road r{{W * 0.5f, hy}, W * 0.75f, 3.0f};
    // A dark strip three times the road's width goes down first as the ground beside it; the
    // asphalt then covers its middle third.
    fillPoly(cv, r.strip(-3, 3, 0, 600), Linear{{0, 0}, {0, hy}, hex(0x07070b), hex(0x141222)});
    fillPoly(cv, r.strip(-1, 1, 0, 600), Linear{{0, 0}, {0, hy}, hex(0x17181f), hex(0x2a2236)});
    for (float u : {-0.93f, 0.93f}) {
        const Polygon line = r.strip(u - 0.02f, u + 0.02f, 0, 600);
        const Box lb = bounds(line);
        // The box is widened by the glow's reach of 10 on both sides; the line's own bounds would
        // leave no room for the halo.
        cv.glow(line, hex(0x8fa8ff, 0.25f), 10, {lb.x0 - 10, lb.y0, lb.x1 + 10, lb.y1});
        fillPoly(cv, line, Linear{{0, 0}, {0, hy}, hex(0xe8eaff), hex(0x8a7aa8)}, 0.8f);
    }
    // The dashes also fade with distance: alpha is about 0.9 at the nearest one, 0.525 where the
    // scale is a half, and tends to 0.1.
    for (float u : {-0.46f, 0.0f, 0.46f})
        for (float z = 0.2f; z < 80; z += 2.4f)
            fillPoly(cv, r.strip(u - 0.014f, u + 0.014f, z, z + 1.1f),
                     hex(0xd8d8e8, 0.85f * r.scale(z) + 0.1f), 0.8f);
    // A lamp is post, arm, halo, bulb and a pool of light. The distances spread out as they grow,
    // since equal spacing would crowd the far lamps together near the horizon.
    for (float side : {-1.0f, 1.0f})
        for (float z : {0.5f, 2.5f, 5.5f, 10.0f, 17.0f, 28.0f, 45.0f, 75.0f}) {
            // Foot and top share the same u and z and differ in height alone, so the post stands
            // upright. The arm then leans in over the road's edge, from 1.18 to 1.02.
            const vec2 foot = r.at(side * 1.18f, z), top = r.at(side * 1.18f, z, 0.55f);
            const vec2 arm = r.at(side * 1.02f, z, 0.57f);
            const float s = r.scale(z);
            // The minimum sizes here and below keep distant lamps visible. At z = 75 the scale is
            // 3/78, so the post's radius would be 0.19 pixels; it is held at 0.6.
            cv.fill(Capsule{foot, top, std::max(0.6f, 5 * s)}, hex(0x1a1a24), span(foot, top, 6 * s + 1));
            cv.fill(Capsule{top, arm, std::max(0.5f, 3.5f * s)}, hex(0x1a1a24), span(top, arm, 4 * s + 1));
            cv.glow(Circle{arm, std::max(0.8f, 7 * s)}, hex(0xffb050, 0.7f), std::max(4.0f, 70 * s),
                    around(arm, 80 * s + 6));
            cv.fill(Circle{arm, std::max(0.7f, 5 * s)}, hex(0xfff0c0), around(arm, 8 * s + 2));
            // Its pool of light on the asphalt.
            const vec2 pool = r.at(side * 0.8f, z);
            const float spread = std::max(3.0f, 120 * s);
            // The ellipse is much wider than high because the road is seen at a flat angle. The
            // box adds the glow's spread to both half axes.
            cv.glow(Ellipse{pool, {std::max(1.0f, 160 * s), std::max(0.5f, 30 * s)}}, hex(0xffa040, 0.10f),
                    spread, around(pool, {160 * s + spread, 30 * s + spread}));
        }
    // Tail lights of the traffic ahead, each pair with its red smear on the wet road.
    const struct { float u, z; } cars[] = {{-0.7f, 6}, {0.22f, 11}, {0.7f, 24}, {-0.25f, 40}, {0.25f, 70}};
    for (const auto& c : cars) {
        const float s = r.scale(c.z);
        for (float dx : {-0.1f, 0.1f}) {
            const vec2 p = r.at(c.u + dx, c.z, 0.05f);
            cv.glow(Circle{p, 6 * s + 0.5f}, hex(0xff2a2a, 0.8f), 60 * s + 3, around(p, 70 * s + 4));
            cv.fill(Circle{p, 5 * s + 0.5f}, hex(0xffd0d0), around(p, 6 * s + 1));
            // The point on the road 0.8 nearer than the light, which is lower in the picture, so
            // the smear runs down from the lamp towards the viewer.
            const vec2 q = r.at(c.u + dx, c.z - 0.8f);
            // Shifting the centre down by 2 and adding 2 to the half height leaves the top at the
            // lamp and carries the bottom 4 pixels below q.
            cv.fill(RoundBox{(p + q) * 0.5f - vec2(0, 2), {3 * s + 0.4f, (p.y - q.y) * 0.5f + 2}, 2 * s},
                    hex(0xff3030, 0.25f), around((p + q) * 0.5f, 40 * s + 6), 3);
        }
    }
    // Speed streaks towards the vanishing point along the picture's edges.
    for (int i = 0; i < 40; ++i) {
        const float a = (hash(i, 1, 31) - 0.5f) * 2.6f;
        const float side = a < 0 ? -1.0f : 1.0f;
        // The direction points outwards to the chosen side and downwards, so the streaks stay off
        // the sky.
        const vec2 d = glm::normalize(vec2(side * (0.6f + std::fabs(a)), -0.3f - hash(i, 2, 31)));
        // Starting at least 260 pixels out keeps the middle clear. Both ends lie along d from the
        // vanishing point, so the streaks line up with it.
        const vec2 p0 = vec2(W * 0.5f, hy) + d * (260.0f + 300 * hash(i, 3, 31));
        const vec2 p1 = p0 + d * (60.0f + 140 * hash(i, 4, 31));
        cv.fill(Capsule{p0, p1, 0.7f}, hex(0xc8d8ff, 0.07f + 0.08f * hash(i, 5, 31)), span(p0, p1, 2));
    }
    vignette(cv, 0.6f);
    return cv;
}

// Each case paints its whole scene on cv, back to front, with its own vignette last. The shared
// end then copies cv into a card with rounded corners, and that card is what is returned.
Canvas paintLevel(Place place) {
    constexpr int S = 256;
    Canvas cv(S, S);
    switch (place) {
        case Place::JAPAN: {  // a rainy city night: a canyon of towers, lit windows, neon
            const float hy = 104;
            sky(cv, hy, hex(0x05061a), hex(0x4a2260), hex(0x0c0c16), hex(0x08080e));
            cv.glow(Ellipse{{128, hy}, {70, 10}}, hex(0xff4aa0, 0.45f), 70, {0, hy, S, hy + 110});
            // The far skyline in the gap between the towers.
            for (int i = 0; i < 26; ++i) {
                // Blocks 10 wide stand side by side from -4, and the 26th ends at 256, the
                // picture's right edge. At a cell of 2.5 each has room for three columns of
                // windows.
                const float x = static_cast<float>(i) * 10 - 4, bh = 14 + 70 * hash(i, 1, 41);
                cv.fill(RoundBox{{x + 5, hy + bh * 0.5f}, {5, bh * 0.5f}, 0}, hex(0x241c44),
                        around({x + 5, hy + bh * 0.5f}, {6, bh}));
                windows(cv, {x, hy}, {x + 10, hy + bh}, 2.5f, 0.3f, i, hex(0xffd27a, 0.7f),
                        hex(0x9ad8ff, 0.7f));
            }
            const Road r{{128, hy}, 110, 3};
            asphalt(cv, r, hex(0x101018), hex(0x2a2038), hex(0xd0d0e0, 0.75f));
            // Tower faces along both sides of the street, far to near, windows in perspective.
            const vec4 neon[] = {hex(0xff3ea5), hex(0x3ef0ff), hex(0xffd23e),
                                 hex(0xb05aff), hex(0xff6a3a), hex(0x5aff9a)};
            // Distances where one tower ends and the next begins; neighbouring pairs bound a face,
            // so ten values give nine faces a side. The last is negative to carry the nearest
            // tower off the picture, and it must stay above -3, the road's z0.
            const float cuts[] = {60, 34, 20, 12.5f, 8, 5, 3, 1.7f, 0.7f, -0.6f};
            int n = 0;
            for (float side : {-1.0f, 1.0f})
                for (std::size_t k = 0; k + 1 < std::size(cuts); ++k, ++n) {
                    // The near end is held back by 0.12, which leaves a slit between neighbouring
                    // towers. The last face runs from -0.48 to 0.7.
                    const float zb = cuts[k], za = cuts[k + 1] + 0.12f;
                    const float u = side * 1.14f, top = 1.1f + 1.5f * hash(n, 1, 43);
                    const vec4 wall = mix(hex(0x1a1d30), hex(0x2a2240), hash(n, 2, 43));
                    fillPoly(cv, Polygon{{r.at(u, za), r.at(u, zb), r.at(u, zb, top), r.at(u, za, top)}},
                             Linear{r.at(u, za), r.at(u, za, top), wall, mix(wall, hex(0x000000), 0.5f)});
                    fillPoly(cv,
                             Polygon{{r.at(u, za, top), r.at(u, zb, top), r.at(u, zb, top + 0.03f),
                                      r.at(u, za, top + 0.03f)}},
                             hex(0x6a6a90, 0.8f));
                    // Windows: rows of floors, columns along the street.
                    const int cols = 3 + static_cast<int>(hash(n, 3, 43) * 3);
                    // Floors are 0.13 apart with windows 0.07 high, and the last must leave a
                    // margin under the roof. A tower with top = 1.1 gets seven floors.
                    for (float hh = 0.18f; hh + 0.08f < top; hh += 0.13f)
                        for (int c = 0; c < cols; ++c) {
                            const float h = hash(n * 31 + c, static_cast<int>(hh * 100), 44);
                            if (h > 0.55f) continue;
                            // A window fills its column from 0.2 to 0.75, leaving a pier between
                            // columns. For za = 0.82, zb = 1.7 and four columns, the second window
                            // runs from z = 1.084 to 1.205. Stepping in z rather than pixels gives
                            // the right foreshortening.
                            const float z0 =
                                za + (zb - za) * (static_cast<float>(c) + 0.2f) / static_cast<float>(cols);
                            const float z1 =
                                za + (zb - za) * (static_cast<float>(c) + 0.75f) / static_cast<float>(cols);
                            const vec4 lit = h < 0.38f ? hex(0xffd27a, 0.85f) : hex(0x9ad8ff, 0.8f);
                            fillPoly(cv,
                                     Polygon{{r.at(u, z0, hh), r.at(u, z1, hh), r.at(u, z1, hh + 0.07f),
                                              r.at(u, z0, hh + 0.07f)}},
                                     lit, 0.7f);
                        }
                    // A neon sign standing out from the face, towards the street.
                    if (n % 3 == 2 || k == 6 || k == 8) {
                        const vec4 c = neon[n % 6];
                        const float z = za + 0.25f * (zb - za), h0 = 0.35f + 0.4f * hash(n, 4, 43);
                        const vec2 a = r.at(u, z, h0), b = r.at(u - side * 0.16f, z, h0 + 0.75f);
                        // On the right side of the street b lies left of a, so the corners are
                        // sorted first; otherwise the sign's half width would come out negative.
                        const vec2 lo = glm::min(a, b), hi = glm::max(a, b);
                        const RoundBox sign{(lo + hi) * 0.5f, (hi - lo) * 0.5f, 1.5f};
                        cv.glow(sign, withAlpha(c, 0.6f), 8 + (hi.y - lo.y) * 0.4f,
                                around(sign.c, sign.h + vec2(70)));
                        cv.fill(sign, mix(c, hex(0xffffff), 0.3f), around(sign.c, sign.h + vec2(1)));
                        // Four bars stand in for the characters, at 0.65, 0.22, -0.21 and -0.64 of
                        // the sign's half height, so they stay inside it.
                        for (int q = 0; q < 4; ++q)  // characters on the sign
                            cv.fill(
                                RoundBox{sign.c + vec2(0, sign.h.y * (0.65f - 0.43f * static_cast<float>(q))),
                                         {sign.h.x * 0.55f, std::max(0.6f, sign.h.y * 0.08f)},
                                         0},
                                withAlpha(mix(c, hex(0x000000), 0.55f), 0.85f), around(sign.c, sign.h));
                        // Its smear in the wet road.
                        const vec2 ref = r.at(side * 0.8f, z - 0.3f);
                        cv.fill(
                            RoundBox{ref,
                                     {std::max(1.5f, sign.h.x * 1.4f), std::max(3.0f, (hi.y - lo.y) * 0.35f)},
                                     0},
                            withAlpha(c, 0.22f), around(ref, 60), 4);
                    }
                }
            for (int i = 0; i < 160; ++i) {  // rain
                const vec2 p(hash(i, 1, 47) * S, hash(i, 2, 47) * S);
                cv.fill(Capsule{p, p + vec2(-3, -12), 0.45f}, hex(0xc8d8ff, 0.25f),
                        span(p, p + vec2(-3, -12), 2));
            }
            vignette(cv, 0.3f);
            break;
        }
        case Place::SUBURB: {  // a clear summer day: houses, fences, trees
            const float hy = 118;
            sky(cv, hy, hex(0x2f6fd0), hex(0xbfe0f8), hex(0x5fae48), hex(0x3f8e34));
            for (int i = 0; i < 3; ++i) {  // clouds
                const vec2 c(40 + 90 * static_cast<float>(i) + 20 * hash(i, 1, 51),
                             200 + 34 * hash(i, 2, 51));
                // Five overlapping puffs 11 pixels apart, the second and fourth raised by 7, give
                // the cloud its lumpy top.
                for (int k = 0; k < 5; ++k) {
                    const vec2 q = c + vec2((static_cast<float>(k) - 2) * 11, (k % 2) * 7.0f);
                    const float rr = 10 + 5 * hash(i, k, 52);
                    cv.fill(Circle{q, rr},
                            Linear{q + vec2(0, rr), q - vec2(0, rr), hex(0xffffff), hex(0xdde8f4)},
                            around(q, rr));
                }
            }
            for (int i = 0; i < 40; ++i) {  // the tree line far away
                const vec2 c(static_cast<float>(i) * 7, hy + 2 + 6 * hash(i, 1, 53));
                cv.fill(Circle{c, 6 + 4 * hash(i, 2, 53)}, hex(0x4a8a5a), around(c, 11));
            }
            const Road r{{128, hy}, 110, 3};
            fillPoly(cv, r.strip(-1.12f, 1.12f, 0, 400), hex(0xcfcfc8));  // pavements
            asphalt(cv, r, hex(0x55565c), hex(0x8a8c94), hex(0xffffff, 0.9f));
            fillPoly(cv, r.strip(-0.015f, 0.015f, 0, 400), hex(0xf0c020));
            const vec4 walls[] = {hex(0xf4ecd8), hex(0xd8e4f0), hex(0xf0d4c0), hex(0xe8e8e0)};
            const vec4 roofs[] = {hex(0xb0402e), hex(0x4a5a6e), hex(0x7a4a2e), hex(0x8a2e2e)};
            int n = 0;
            // Far houses come first so that nearer ones cover them. The left side takes the even
            // n, and house adds a chimney for an even seed, so the chimneys are on the left.
            for (float z : {12.0f, 6.0f, 2.8f, 0.8f})
                for (float side : {-1.0f, 1.0f}) {
                    const float s = r.scale(z);
                    const vec2 foot = r.at(side * 2.3f, z);
                    // A garden tree between this house and the one beyond.
                    if (z > 1) roundTree(cv, r.at(side * 1.6f, z * 1.45f), 210 * r.scale(z * 1.45f), n + 50);
                    house(cv, foot, 190 * s, walls[n % 4], roofs[(n + 1) % 4], n);
                    const vec2 tree = r.at(side * 3.9f, z + 1.2f);
                    // On the left side the larger u has the smaller x, so the ends are sorted for
                    // picketFence, whose loop would otherwise draw no pickets. The fence follows
                    // the house because it stands in front of it.
                    picketFence(cv, std::min(r.at(side * 1.2f, z).x, r.at(side * 3.4f, z).x),
                                std::max(r.at(side * 1.2f, z).x, r.at(side * 3.4f, z).x),
                                r.at(side * 1.2f, z).y, 24 * s, hex(0xffffff));
                    if (z > 1) roundTree(cv, tree, 170 * r.scale(z + 1.2f), n);
                    ++n;
                }
            vignette(cv, 0.2f);
            break;
        }
        case Place::DESERT: {  // a hot sky over dunes, rocks and cacti
            const float hy = 108;
            sky(cv, hy, hex(0x5a8ccc), hex(0xfae0a8), hex(0xe2ae68), hex(0xcf9450));
            const vec2 sun(190, 200);
            cv.glow(Circle{sun, 18}, hex(0xfff0b0, 0.6f), 70, around(sun, 90));
            cv.fill(Circle{sun, 18}, hex(0xfffbe8), around(sun, 19));
            // Mesas on the horizon: flat-topped red rock with banded faces.
            for (const vec3 m : {vec3(46, 26, 52), vec3(84, 16, 34), vec3(200, 34, 44), vec3(238, 18, 60)}) {
                // Here m holds the centre's x, the half width and the height. The uneven factors
                // left and right keep the outline from looking symmetrical.
                const Polygon p{{{m.x - m.y * 1.5f, hy - 4},
                                 {m.x + m.y * 1.4f, hy - 4},
                                 {m.x + m.y * 0.8f, hy + m.z * 0.75f},
                                 {m.x + m.y * 0.7f, hy + m.z},
                                 {m.x - m.y * 0.75f, hy + m.z},
                                 {m.x - m.y * 0.9f, hy + m.z * 0.7f}}};
                fillPoly(cv, p, Linear{{m.x - m.y, 0}, {m.x + m.y, 0}, hex(0xd0784a), hex(0x9a4a2e)});
                // Bands at a quarter, a half and three quarters of the height. The larger of two
                // distances is inside where both are, so a stripe 1.4 pixels high is cut off at
                // the mesa's outline.
                for (float b = 0.25f; b < 1; b += 0.25f)
                    cv.fill([&](vec2 q) { return std::max(p(q), std::fabs(q.y - (hy + m.z * b)) - 0.7f); },
                            hex(0x7a3420, 0.45f), bounds(p));
            }
            // Dunes: rolling bands of sand, lighter crests.
            for (int layer = 0; layer < 3; ++layer) {
                // Later layers lie lower and have taller waves: bases 102, 76 and 50 with
                // amplitudes 8, 14 and 20. They are painted over the earlier ones, as nearer dunes
                // should be.
                const float base = hy - 6 - 26 * static_cast<float>(layer),
                            amp = 8 + 6 * static_cast<float>(layer);
                const vec4 sand = layer == 0 ? hex(0xe8b878) : layer == 1 ? hex(0xdca060) : hex(0xeab87a);
                const float ph = 1.7f * static_cast<float>(layer);
                auto crest = [&](float x) {
                    return base + amp * std::sin(x * 0.03f + ph) + amp * 0.5f * std::sin(x * 0.071f + ph * 2);
                };
                // The value is negative below the crest, so the fill covers everything under the
                // curve. The two sines add up to at most 1.5 amp, which the box's 2 * amp above
                // the base leaves room for.
                cv.fill([&](vec2 p) { return p.y - crest(p.x); },
                        Linear{{0, base + amp}, {0, base - 40}, mix(sand, hex(0xffffff), 0.15f), sand},
                        {0, 0, S, base + 2 * amp});
            }
            const Road r{{128, hy}, 110, 3};
            asphalt(cv, r, hex(0x5a5660), hex(0x9a8a86), hex(0xf8f0e0, 0.85f));
            for (float u : {-0.93f, 0.93f})
                fillPoly(cv, r.strip(u - 0.03f, u + 0.03f, 0, 400), hex(0xf0c030));
            rock(cv, r.at(-1.9f, 1.5f), 18, 1);
            rock(cv, r.at(1.7f, 5), 10, 2);
            rock(cv, r.at(2.6f, 0.5f), 24, 3);
            saguaro(cv, r.at(-1.7f, 5.5f), 70 * r.scale(5.5f) * 3, false);
            saguaro(cv, r.at(2.1f, 2.2f), 100 * r.scale(2.2f) * 2.4f, true);
            saguaro(cv, r.at(-2.9f, 0.4f), 200 * r.scale(0.4f), true);
            // Heat shimmer over the road's far end.
            cv.fill(Ellipse{{128, hy + 2}, {40, 4}}, hex(0xfff0d0, 0.35f), around({128, hy}, {44, 8}), 4);
            vignette(cv, 0.2f);
            break;
        }
        // FOREST shares its branch with default, so any other value also gets a finished picture.
        case Place::FOREST:
        default: {  // dense conifers in snow under an overcast sky
            const float hy = 120;
            sky(cv, hy, hex(0x9aa6b6), hex(0xe2e7ee), hex(0xe4eaf2), hex(0xf4f7fb));
            for (const vec3 m : {vec3(50, 90, 70), vec3(150, 110, 90), vec3(230, 80, 60)}) {  // mountains
                const Polygon p{{{m.x - m.y, hy}, {m.x + m.y, hy}, {m.x, hy + m.z}}};
                fillPoly(cv, p, Linear{{0, hy + m.z}, {0, hy}, hex(0x8a96a8), hex(0xaab4c2)});
                // At 0.7 of the height the mountain's half width is 0.3 of its base, so the cap's
                // outer corners lie exactly on the slopes. Changing one factor means changing the
                // other.
                const Polygon snow{{{m.x - m.y * 0.3f, hy + m.z * 0.7f},
                                    {m.x, hy + m.z},
                                    {m.x + m.y * 0.3f, hy + m.z * 0.7f},
                                    {m.x + m.y * 0.1f, hy + m.z * 0.62f},
                                    {m.x - m.y * 0.12f, hy + m.z * 0.66f}}};
                fillPoly(cv, snow, hex(0xf8fbff));
            }
            const Road r{{128, hy}, 110, 3};
            asphalt(cv, r, hex(0x4a4e56), hex(0x9aa0aa), hex(0xffffff, 0.7f));
            for (float u : {-1.0f, 1.0f})  // snow banks along the asphalt
                fillPoly(cv, r.strip(u * 1.0f, u * 1.12f, 0, 400), hex(0xffffff));
            // Rows of firs, far and pale to near and dark, crowding both sides of the road.
            int n = 0;
            for (float z : {30.0f, 16.0f, 9.0f, 5.0f, 2.8f, 1.4f})
                for (float side : {-1.0f, 1.0f})
                    for (int k = 0; k < 6; ++k, ++n) {
                        const float u =
                            side * (1.25f + static_cast<float>(k) * 0.55f + 0.3f * hash(n, 1, 61));
                        const float zz = z * (0.9f + 0.2f * hash(n, 2, 61));
                        const float s = r.scale(zz);
                        const vec2 f = r.at(u, zz);
                        // Skips trees well outside the picture but keeps 40 pixels of margin for
                        // branches that reach in. n still advances in the loop's header, so the
                        // remaining trees keep their seeds.
                        if (f.x < -40 || f.x > S + 40) continue;
                        // Fog pales a tree with distance and stops at 0.7, reached at zz = 24.5,
                        // so the farthest row keeps some green against the sky.
                        const float fog = std::clamp(zz / 35.0f, 0.0f, 0.7f);
                        conifer(cv, f, (300 + 80 * hash(n, 3, 61)) * s,
                                mix(hex(0x1e4a2e), hex(0xaab8c4), fog),
                                mix(hex(0xf4f8ff), hex(0xdde4ec), fog), n);
                    }
            for (int i = 0; i < 160; ++i) {  // falling snow
                const vec2 p(hash(i, 1, 67) * S, hash(i, 2, 67) * S);
                const float rr = 0.6f + 1.2f * hash(i, 3, 67);
                cv.fill(Circle{p, rr}, hex(0xffffff, 0.8f), around(p, rr + 1));
            }
            vignette(cv, 0.2f);
            break;
        }
    }
    // A postcard: rounded corners and a light rim, to sit inside the rounded tile.
    Canvas card(S, S);
    const RoundBox edge{{S * 0.5f, S * 0.5f}, {S * 0.5f - 1, S * 0.5f - 1}, 18};
    // Both canvases have the same size, so truncating the position to whole pixels copies cv one
    // to one. The fill leaves what lies outside the rounded edge as the new canvas had it.
    card.fill(
        edge, [&cv](vec2 p) { return cv.at(static_cast<int>(p.x), static_cast<int>(p.y)); }, card.all());
    // The rim is drawn 1.5 pixels inside the edge, and its corner radius shrinks by the same
    // amount, 18 to 16.5, so the two curves stay parallel.
    card.fill(Outline<RoundBox>{{edge.c, edge.h - vec2(1.5f), 16.5f}, 1.2f}, hex(0xdde6f8, 0.55f),
              card.all());
    return card;
}

}  // namespace content::art
