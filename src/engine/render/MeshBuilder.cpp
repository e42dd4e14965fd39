/*
 * Turns shape parameters into vertices and triangle indices appended to one MeshData. Boxes are
 * put together from quad(), while the round shapes lay down their own vertices and index them
 * relative to the base() read beforehand. Both paths end in vertex(), which applies the current
 * rotation, colour and glow, and in tri(). Shapes with a centre set centre_ before their first
 * vertex and return it to zero when done, so none leaks into the next shape.
 */
#include "engine/render/MeshBuilder.h"

#include <cmath>

#include <glm/geometric.hpp>

namespace engine {

namespace {
constexpr float kPi = 3.14159265358979f;
}

// Turns p about centre_ and n about nothing, since a direction has no position. A quad() called
// directly finds centre_ at zero and so turns about the object's origin.
void MeshBuilder::vertex(const glm::vec3& p, const glm::vec3& n, const glm::vec2& uv) {
    Vertex v;
    v.position = centre_ + rot_ * (p - centre_);
    v.normal = glm::normalize(rot_ * n);
    v.uv = uv;
    v.color = color_;
    v.glow = glow_;
    out_.vertices.push_back(v);
}

void MeshBuilder::tri(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    out_.indices.push_back(a);
    out_.indices.push_back(b);
    out_.indices.push_back(c);
}

void MeshBuilder::quad(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, const glm::vec3& d) {
    const glm::vec3 cr = glm::cross(b - a, d - a);
    // When a, b and d lie on one line, normalising the cross product would give NaN. A taperedBox
    // top inset by its whole half width is such a case.
    const glm::vec3 n = glm::length(cr) > 1e-12f ? glm::normalize(cr) : glm::vec3(0, 1, 0);
    const std::uint32_t i = base();
    vertex(a, n, {0, 0});
    vertex(b, n, {1, 0});
    vertex(c, n, {1, 1});
    vertex(d, n, {0, 1});
    tri(i, i + 1, i + 2);
    tri(i, i + 2, i + 3);
    if (twoSided_) backFace(i, 4);
}

// Expects the shape's triangles to be the last in the index list and to number count - 2, as in a
// fan or strip: a quad's 4 vertices give 2 triangles, a 32-segment ring's 66 give 64.
void MeshBuilder::backFace(std::uint32_t first, std::uint32_t count) {
    // A copy facing the other way, so an open surface shows from both sides with culling on.
    const std::uint32_t copy = base();
    for (std::uint32_t k = 0; k < count; ++k) {
        Vertex v = out_.vertices[first + k];
        v.normal = -v.normal;
        out_.vertices.push_back(v);
    }
    // Fixed before the loop, because tri() lengthens the list by three indices on each pass.
    const std::size_t tris = out_.indices.size();
    for (std::size_t t = tris - 3 * static_cast<std::size_t>(count - 2); t < tris; t += 3) {
        const std::uint32_t a = out_.indices[t] - first + copy, b = out_.indices[t + 1] - first + copy,
                            c = out_.indices[t + 2] - first + copy;
        tri(a, c, b);
    }
}

void MeshBuilder::taperedBox(const glm::vec3& c, const glm::vec3& h, float ix, float tf, float tb) {
    centre_ = c;
    const float x0 = c.x - h.x, x1 = c.x + h.x, y0 = c.y - h.y, y1 = c.y + h.y, z0 = c.z - h.z,
                z1 = c.z + h.z;
    // With c at the origin, h = (2, 1, 3), ix = 0.5, tf = 1 and tb = 0, the top spans x -1.5 to
    // 1.5 and z -3 to 2.
    const float tx0 = x0 + ix, tx1 = x1 - ix, tz0 = z0 + tb, tz1 = z1 - tf;
    // bottom corners b??, top corners t??; x then z
    const glm::vec3 b00{x0, y0, z0}, b10{x1, y0, z0}, b01{x0, y0, z1}, b11{x1, y0, z1};
    const glm::vec3 t00{tx0, y1, tz0}, t10{tx1, y1, tz0}, t01{tx0, y1, tz1}, t11{tx1, y1, tz1};
    const bool wasTwoSided = twoSided_;
    twoSided_ = false;         // a closed box needs no back faces
    quad(t00, t01, t11, t10);  // top (+y)
    quad(b00, b10, b11, b01);  // bottom
    quad(b01, b11, t11, t01);  // front (+z)
    quad(b10, b00, t00, t10);  // back (-z)
    quad(b11, b10, t10, t11);  // right (+x)
    quad(b00, b01, t01, t00);  // left (-x)
    twoSided_ = wasTwoSided;
    centre_ = glm::vec3(0.0f);
}

void MeshBuilder::box(const glm::vec3& c, const glm::vec3& h) {
    taperedBox(c, h, 0, 0, 0);
}

void MeshBuilder::cylinder(const glm::vec3& c, float r, float hl, int seg) {
    centre_ = c;
    const std::uint32_t i0 = base();
    // Runs to seg inclusive: the last pair lies on the first but has u = 1 instead of 0, so the
    // texture does not run backwards over the final segment.
    for (int s = 0; s <= seg; ++s) {
        const float a = 2 * kPi * static_cast<float>(s) / static_cast<float>(seg);
        const glm::vec3 n{std::cos(a), std::sin(a), 0};
        const float u = static_cast<float>(s) / static_cast<float>(seg);
        vertex(c + n * r + glm::vec3(0, 0, -hl), n, {u, 0});
        vertex(c + n * r + glm::vec3(0, 0, hl), n, {u, 1});
    }
    for (int s = 0; s < seg; ++s) {
        const std::uint32_t a = i0 + static_cast<std::uint32_t>(2 * s);
        tri(a, a + 2, a + 1);
        tri(a + 1, a + 2, a + 3);
    }
    for (float side : {-1.0f, 1.0f}) {
        const std::uint32_t ctr = base();
        vertex(c + glm::vec3(0, 0, side * hl), {0, 0, side}, {0.5f, 0.5f});
        for (int s = 0; s <= seg; ++s) {
            const float a = 2 * kPi * static_cast<float>(s) / static_cast<float>(seg);
            vertex(c + glm::vec3(std::cos(a) * r, std::sin(a) * r, side * hl), {0, 0, side}, {0.5f, 0.5f});
        }
        for (int s = 0; s < seg; ++s) {
            const auto a = ctr + 1 + static_cast<std::uint32_t>(s);
            // Angles grow counter-clockwise seen from +z, so the -z cap takes its rim corners in
            // reverse to face outwards.
            if (side > 0)
                tri(ctr, a, a + 1);
            else
                tri(ctr, a + 1, a);
        }
    }
    centre_ = glm::vec3(0.0f);
}

void MeshBuilder::cone(const glm::vec3& c, float r, float height, int seg) {
    centre_ = c;
    const glm::vec3 tip = c + glm::vec3(0, height, 0);
    for (int s = 0; s < seg; ++s) {
        const float a0 = 2 * kPi * static_cast<float>(s) / static_cast<float>(seg);
        const float a1 = 2 * kPi * static_cast<float>(s + 1) / static_cast<float>(seg);
        const glm::vec3 p0 = c + glm::vec3(std::cos(a0) * r, 0, std::sin(a0) * r);
        const glm::vec3 p1 = c + glm::vec3(std::cos(a1) * r, 0, std::sin(a1) * r);
        // The order of the operands matters: swapped, the normal would point in towards the axis.
        const glm::vec3 n = glm::normalize(glm::cross(tip - p0, p1 - p0));
        const std::uint32_t i = base();
        vertex(p0, n, {0, 0});
        vertex(p1, n, {1, 0});
        vertex(tip, glm::normalize(n + glm::vec3(0, 0.5f, 0)), {0.5f, 1});
        tri(i, i + 2, i + 1);
    }
    centre_ = glm::vec3(0.0f);
}

void MeshBuilder::ring(const glm::vec3& c, float ri, float ro, int seg, float startDeg, float endDeg) {
    centre_ = c;
    const std::uint32_t i0 = base();
    const float a0 = startDeg * kPi / 180.0f, a1 = endDeg * kPi / 180.0f;
    for (int s = 0; s <= seg; ++s) {
        // Both ends are included, so 0 to 90 degrees with seg = 3 puts vertex pairs at 0, 30, 60
        // and 90.
        const float a = a0 + (a1 - a0) * static_cast<float>(s) / static_cast<float>(seg);
        const glm::vec3 d{std::cos(a), std::sin(a), 0};
        vertex(c + d * ri, {0, 0, -1}, {0, 0});
        vertex(c + d * ro, {0, 0, -1}, {1, 0});
    }
    for (int s = 0; s < seg; ++s) {
        const std::uint32_t a = i0 + static_cast<std::uint32_t>(2 * s);
        tri(a, a + 1, a + 2);
        tri(a + 1, a + 3, a + 2);
    }
    if (twoSided_) backFace(i0, base() - i0);
    centre_ = glm::vec3(0.0f);
}

void MeshBuilder::disc(const glm::vec3& c, float r, int seg) {
    centre_ = c;
    const std::uint32_t ctr = base();
    vertex(c, {0, 0, -1}, {0.5f, 0.5f});
    for (int s = 0; s <= seg; ++s) {
        const float a = 2 * kPi * static_cast<float>(s) / static_cast<float>(seg);
        vertex(c + glm::vec3(std::cos(a) * r, std::sin(a) * r, 0), {0, 0, -1}, {0.5f, 0.5f});
    }
    // The rim has seg + 1 points, so the last triangle ends on the repeated first point without
    // wrapping its index.
    for (int s = 0; s < seg; ++s)
        tri(ctr, ctr + 1 + static_cast<std::uint32_t>(s), ctr + 2 + static_cast<std::uint32_t>(s));
    if (twoSided_) backFace(ctr, base() - ctr);
    centre_ = glm::vec3(0.0f);
}

}  // namespace engine
