#pragma once
// A small CPU painter for the UI's procedural art: shapes given as signed distance functions
// (negative inside, in pixels) are filled with a paint (a colour per point, so gradients are
// paints too), anti-aliased over one pixel, and composited over what is there. Pixel centres sit
// at (x + 0.5, y + 0.5), y up from the bottom row, as engine::TextureData stores its rows.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/render/Textures.h"

namespace content::art {

using glm::vec2;
using glm::vec4;

// A straight-alpha colour from 0xRRGGBB and an opacity.
inline vec4 hex(std::uint32_t rgb, float a = 1.0f) {
    return {static_cast<float>((rgb >> 16) & 255) / 255.0f, static_cast<float>((rgb >> 8) & 255) / 255.0f,
            static_cast<float>(rgb & 255) / 255.0f, a};
}
inline vec4 withAlpha(vec4 c, float a) {
    c.w = a;
    return c;
}
inline vec4 mix(const vec4& a, const vec4& b, float t) {
    return a + (b - a) * std::clamp(t, 0.0f, 1.0f);
}
inline float smooth01(float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}
// A repeatable hash of a lattice point in [0, 1).
inline float hash(int x, int y, int seed = 0) {
    std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u + static_cast<std::uint32_t>(y) * 668265263u +
                      static_cast<std::uint32_t>(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return static_cast<float>((h ^ (h >> 16)) & 0xFFFFFF) / 16777216.0f;
}
// Smooth value noise in [0, 1) at a point (lattice spacing 1).
inline float noise(vec2 p, int seed = 0) {
    const float fx = std::floor(p.x), fy = std::floor(p.y);
    const int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
    const float tx = smooth01(p.x - fx), ty = smooth01(p.y - fy);
    const float a = hash(ix, iy, seed), b = hash(ix + 1, iy, seed), c = hash(ix, iy + 1, seed),
                d = hash(ix + 1, iy + 1, seed);
    return (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * ty;
}

// ---- shapes: signed distances, negative inside ----

struct Circle {
    vec2 c;
    float r;
    float operator()(vec2 p) const { return glm::length(p - c) - r; }
};
// An ellipse of half axes (a, b), approximately (exact on the axes).
struct Ellipse {
    vec2 c, ab;
    float operator()(vec2 p) const {
        const vec2 q = (p - c) / ab;
        const float l = glm::length(q);
        return (l - 1.0f) * std::min(ab.x, ab.y);
    }
};
// A box of half size h with rounded corners r, turned by angle (radians) about its centre.
struct RoundBox {
    vec2 c, h;
    float r = 0, angle = 0;
    float operator()(vec2 p) const {
        vec2 d = p - c;
        if (angle != 0) {
            const float cs = std::cos(angle), sn = std::sin(angle);
            d = {cs * d.x + sn * d.y, -sn * d.x + cs * d.y};
        }
        const vec2 q = glm::abs(d) - h + vec2(r);
        return glm::length(glm::max(q, vec2(0))) + std::min(std::max(q.x, q.y), 0.0f) - r;
    }
};
// A segment with round ends, half thickness r.
struct Capsule {
    vec2 a, b;
    float r;
    float operator()(vec2 p) const {
        const vec2 pa = p - a, ba = b - a;
        const float t = std::clamp(glm::dot(pa, ba) / std::max(glm::dot(ba, ba), 1e-6f), 0.0f, 1.0f);
        return glm::length(pa - ba * t) - r;
    }
};
// A closed polygon (any winding, even-odd inside).
struct Polygon {
    std::vector<vec2> v;
    float operator()(vec2 p) const {
        float d = 1e9f;
        bool inside = false;
        for (std::size_t i = 0, j = v.size() - 1; i < v.size(); j = i++) {
            const vec2 e = v[j] - v[i], w = p - v[i];
            const float t = std::clamp(glm::dot(w, e) / std::max(glm::dot(e, e), 1e-9f), 0.0f, 1.0f);
            d = std::min(d, glm::length(w - e * t));
            if ((v[i].y > p.y) != (v[j].y > p.y) && p.x < (v[j].x - v[i].x) * (p.y - v[i].y) / (v[j].y - v[i].y) + v[i].x)
                inside = !inside;
        }
        return inside ? -d : d;
    }
};
// A ring: the band of thickness 2 * halfWidth around a shape's outline.
template <class S>
struct Outline {
    S s;
    float halfWidth;
    float operator()(vec2 p) const { return std::fabs(s(p)) - halfWidth; }
};
template <class A, class B>
struct Union {
    A a;
    B b;
    float operator()(vec2 p) const { return std::min(a(p), b(p)); }
};
template <class A, class B>
struct Intersect {
    A a;
    B b;
    float operator()(vec2 p) const { return std::max(a(p), b(p)); }
};
template <class A, class B>
struct Subtract {
    A a;
    B b;
    float operator()(vec2 p) const { return std::max(a(p), -b(p)); }
};
// A shape grown (d > 0) or shrunk by d.
template <class S>
struct Offset {
    S s;
    float d;
    float operator()(vec2 p) const { return s(p) - d; }
};
// An n-pointed star, outer and inner radii, the first point at angle (radians; pi/2 points up).
Polygon star(vec2 c, float outer, float inner, int points = 5, float angle = 1.5707963f);

// ---- paints ----

struct Solid {
    vec4 c;
    vec4 operator()(vec2) const { return c; }
};
// From colour a at point p0 to colour b at p1, constant across.
struct Linear {
    vec2 p0, p1;
    vec4 a, b;
    vec4 operator()(vec2 p) const {
        const vec2 d = p1 - p0;
        return mix(a, b, glm::dot(p - p0, d) / std::max(glm::dot(d, d), 1e-6f));
    }
};
// From colour a at the centre to b at radius r.
struct Radial {
    vec2 c;
    float r;
    vec4 a, b;
    vec4 operator()(vec2 p) const { return mix(a, b, glm::length(p - c) / r); }
};

// The box of pixels a shape can touch: its extent in pixels (inclusive), clipped to the canvas.
struct Box {
    float x0, y0, x1, y1;
};

inline Box bounds(const Polygon& p) {
    Box b{1e9f, 1e9f, -1e9f, -1e9f};
    for (const vec2& v : p.v) {
        b.x0 = std::min(b.x0, v.x);
        b.y0 = std::min(b.y0, v.y);
        b.x1 = std::max(b.x1, v.x);
        b.y1 = std::max(b.y1, v.y);
    }
    return b;
}
inline Box around(vec2 c, vec2 h) {
    return {c.x - h.x, c.y - h.y, c.x + h.x, c.y + h.y};
}
inline Box around(vec2 c, float r) {
    return around(c, vec2(r));
}
// The box of a segment from a to b grown by r (a capsule's).
inline Box span(vec2 a, vec2 b, float r) {
    return {std::min(a.x, b.x) - r, std::min(a.y, b.y) - r, std::max(a.x, b.x) + r, std::max(a.y, b.y) + r};
}

class Canvas {
  public:
    Canvas(int width, int height) : w_(width), h_(height), px_(static_cast<std::size_t>(width * height)) {}
    int width() const { return w_; }
    int height() const { return h_; }
    Box all() const { return {0, 0, static_cast<float>(w_), static_cast<float>(h_)}; }

    // Fills a shape with a paint; feather widens the soft edge (pixels, 1 = crisp anti-aliasing).
    template <class Shape, class Paint>
    void fill(const Shape& shape, const Paint& paint, Box box, float feather = 1.0f) {
        const int x0 = std::max(0, static_cast<int>(std::floor(box.x0 - feather)));
        const int y0 = std::max(0, static_cast<int>(std::floor(box.y0 - feather)));
        const int x1 = std::min(w_ - 1, static_cast<int>(std::ceil(box.x1 + feather)));
        const int y1 = std::min(h_ - 1, static_cast<int>(std::ceil(box.y1 + feather)));
        const float inv = 1.0f / std::max(feather, 1e-3f);
        // In tiles: one distance at a tile's centre tells when the whole tile is outside (skipped)
        // or inside (filled without asking each pixel). The margin allows for shapes whose
        // distance is only close to a true distance (ellipses, curves).
        constexpr int T = 8;
        const float reach = T * 0.7072f * 1.5f + feather;
        for (int ty = y0; ty <= y1; ty += T)
            for (int tx = x0; tx <= x1; tx += T) {
                const int ex = std::min(tx + T - 1, x1), ey = std::min(ty + T - 1, y1);
                const float dc = shape(vec2(static_cast<float>(tx + ex + 1) * 0.5f, static_cast<float>(ty + ey + 1) * 0.5f));
                if (dc > reach) continue;
                const bool inside = dc < -reach;
                for (int y = ty; y <= ey; ++y)
                    for (int x = tx; x <= ex; ++x) {
                        const vec2 p(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
                        const float cov = inside ? 1.0f : std::clamp(0.5f - shape(p) * inv, 0.0f, 1.0f);
                        if (cov <= 0) continue;
                        blend(x, y, paint(p), cov);
                    }
            }
    }
    template <class Shape>
    void fill(const Shape& shape, const vec4& color, Box box, float feather = 1.0f) {
        fill(shape, Solid{color}, box, feather);
    }
    // A glow around a shape: full colour inside, fading to nothing over radius pixels outside;
    // only within box (so a glow can stop at a horizon).
    template <class Shape>
    void glow(const Shape& shape, const vec4& color, float radius, Box box) {
        const int x0 = std::max(0, static_cast<int>(box.x0)), y0 = std::max(0, static_cast<int>(box.y0));
        const int x1 = std::min(w_ - 1, static_cast<int>(box.x1)), y1 = std::min(h_ - 1, static_cast<int>(box.y1));
        constexpr int T = 8;
        const float reach = T * 0.7072f * 1.5f;
        for (int ty = y0; ty <= y1; ty += T)
            for (int tx = x0; tx <= x1; tx += T) {
                const int ex = std::min(tx + T - 1, x1), ey = std::min(ty + T - 1, y1);
                if (shape(vec2(static_cast<float>(tx + ex + 1) * 0.5f, static_cast<float>(ty + ey + 1) * 0.5f)) >
                    radius + reach)
                    continue;
                for (int y = ty; y <= ey; ++y)
                    for (int x = tx; x <= ex; ++x) {
                        const float d = shape(vec2(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f));
                        const float t = 1.0f - std::max(d, 0.0f) / radius;
                        if (t <= 0) continue;
                        blend(x, y, color, t * t);
                    }
            }
    }
    // Paints every pixel (a background).
    template <class Paint>
    void paintAll(const Paint& paint) {
        for (int y = 0; y < h_; ++y)
            for (int x = 0; x < w_; ++x)
                blend(x, y, paint(vec2(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f)), 1.0f);
    }
    // Changes every pixel's straight colour in place: f(colour, point) -> colour.
    template <class F>
    void transform(const F& f) {
        for (int y = 0; y < h_; ++y)
            for (int x = 0; x < w_; ++x) {
                vec4& c = px_[static_cast<std::size_t>(y * w_ + x)];
                vec4 s = c.w > 0 ? vec4(vec3of(c) / c.w, c.w) : vec4(0);
                s = f(s, vec2(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f));
                c = vec4(vec3of(s) * s.w, s.w);
            }
    }
    // Source-over of a straight colour with coverage.
    void blend(int x, int y, const vec4& c, float cov) {
        vec4& d = px_[static_cast<std::size_t>(y * w_ + x)];
        const float a = std::clamp(c.w * cov, 0.0f, 1.0f);
        d = vec4(vec3of(c) * a, a) + d * (1.0f - a);
    }
    // Straight colour at a pixel.
    vec4 at(int x, int y) const {
        const vec4& c = px_[static_cast<std::size_t>(y * w_ + x)];
        return c.w > 0 ? vec4(vec3of(c) / c.w, c.w) : vec4(0);
    }
    // Another canvas drawn over this one, its bottom-left corner at (x, y), whole pixels.
    void draw(const Canvas& src, int x, int y, float opacity = 1.0f);

    engine::TextureData texture(bool repeat = false) const;

  private:
    static glm::vec3 vec3of(const vec4& c) { return {c.x, c.y, c.z}; }
    int w_, h_;
    std::vector<vec4> px_;  // premultiplied
};

}  // namespace content::art
