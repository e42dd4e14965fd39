#pragma once
// Small shape makers for procedural content. Every shape is appended to a MeshData with a colour
// and a glow, in the object's space (x right, y up, z forward; scene units), with outward normals
// and triangles wound counter-clockwise seen from outside: the renderer culls back faces of
// opaque meshes. Open surfaces (quads, discs, rings) get a back copy by default, so they show from
// either side whatever order their corners were given in.

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/render/Meshes.h"

namespace engine {

class MeshBuilder {
  public:
    // What it builds is wound for back-face culling, so the mesh is marked for it.
    explicit MeshBuilder(MeshData& out) : out_(out) { out_.cullBackFaces = true; }

    // Colour and glow of the shapes that follow.
    MeshBuilder& color(const glm::vec4& c, float glow = 0.0f) {
        color_ = c;
        glow_ = glow;
        return *this;
    }
    // Whether the open surfaces that follow get a back copy (default true). Turn off for ones
    // seen from one side only (road markings, dial faces) to save their triangles.
    MeshBuilder& twoSided(bool on) {
        twoSided_ = on;
        return *this;
    }
    // A rotation applied (about the shape's own centre) to the shapes that follow.
    MeshBuilder& rotation(const glm::quat& q) {
        rot_ = q;
        return *this;
    }

    // An axis-aligned box (before rotation) centred at c with half extents h.
    void box(const glm::vec3& c, const glm::vec3& h);
    // A box whose top face is narrower: topInset shrinks the top face's x half extent and
    // topFront/topBack pull its front and back edges in (cabins, dunes, roofs).
    void taperedBox(const glm::vec3& c, const glm::vec3& h, float topInsetX, float topFront, float topBack);
    // A flat quad of four corners (counter-clockwise seen from where the normal points).
    void quad(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, const glm::vec3& d);
    // A cylinder along the local axis (0, 0, 1) rotated by the current rotation, centred at c.
    void cylinder(const glm::vec3& c, float radius, float halfLength, int segments = 16);
    // A cone along +y from base centre c.
    void cone(const glm::vec3& c, float radius, float height, int segments = 12);
    // A flat ring (annulus) facing -z (towards a viewer looking along +z), rotated by the rotation.
    void ring(const glm::vec3& c, float innerRadius, float outerRadius, int segments = 32,
              float startDeg = 0.0f, float endDeg = 360.0f);
    // A filled disc facing -z.
    void disc(const glm::vec3& c, float radius, int segments = 24);

  private:
    void vertex(const glm::vec3& p, const glm::vec3& n, const glm::vec2& uv);
    std::uint32_t base() const { return static_cast<std::uint32_t>(out_.vertices.size()); }
    void tri(std::uint32_t a, std::uint32_t b, std::uint32_t c);
    void backFace(std::uint32_t firstVertex, std::uint32_t vertexCount);

    MeshData& out_;
    glm::vec4 color_{1.0f};
    float glow_ = 0.0f;
    bool twoSided_ = true;
    glm::quat rot_{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 centre_{0.0f};
};

}  // namespace engine
