#pragma once
// Meshes by name, as CPU data. Content registers them at boot (or a generator that makes a family
// of them on first use: "road_straight_250"); the GL renderer uploads each once, the first time a
// Renderer draws it. Headless runs register nothing and never look here.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

namespace engine {

struct Vertex {
    glm::vec3 position{0.0f};  // object space, scene units
    glm::vec3 normal{0.0f, 1.0f, 0.0f};
    glm::vec2 uv{0.0f};
    glm::vec4 color{1.0f};  // multiplied with the Renderer's colour; linear RGBA
    float glow = 0.0f;      // 0..1: share of the colour that shines by itself (lit windows, lamps)
};

struct MeshData {
    std::vector<Vertex> vertices;
    std::vector<std::uint32_t> indices;  // triangles
    glm::vec3 boundsMin{0.0f}, boundsMax{0.0f};
    // Drawn blended (glows, shadows, headlight pools) even when the Renderer is not marked
    // transparent: the mesh's vertex alpha says how much shows through.
    bool blended = false;
    // Triangles wound counter-clockwise seen from outside, closed or two-sided: the renderer may
    // skip back faces (half the fill of a closed shape). Meshes made by MeshBuilder are.
    bool cullBackFaces = false;
    // A lighter stand-in drawn instead when the object is farther than lodDistance from the
    // camera (scene units); empty: none. The stand-in may name its own, for farther still
    // (lodFor below).
    std::string lodMesh;
    float lodDistance = 0;

    void computeBounds();
    // Appends another mesh (its indices shifted).
    void append(const MeshData& other);
    // Reorders the triangles nearest first as seen from `eye` (object space), by their centres:
    // for an opaque mesh always seen from about there (a cockpit from the driver's seat), the
    // depth test then turns away what nearer parts hide before it is shaded. Blended meshes keep
    // their order.
    void sortTrianglesNearFirst(const glm::vec3& eye);
};

// A part of a large mesh culled, lit and drawn on its own: a run of its (reordered) index list
// and that run's bounding sphere in object space.
struct MeshCluster {
    int first = 0, count = 0;  // indices, a multiple of 3
    glm::vec3 centre{0.0f};
    float radius = 0;
};
constexpr int MAX_MESH_CLUSTERS_PER_AXIS = 4;
constexpr int MAX_MESH_CLUSTERS =
    MAX_MESH_CLUSTERS_PER_AXIS * MAX_MESH_CLUSTERS_PER_AXIS * MAX_MESH_CLUSTERS_PER_AXIS;

// The mesh's triangles grouped by the cell of a grid over its bounds that holds their centres
// (cells about a quarter of the longest side across, at most MAX_MESH_CLUSTERS_PER_AXIS along an
// axis): `indices` gets them cell by cell, each triangle once, and the result the cells that got
// any. Empty (and `indices` untouched) when the grid is one cell. Whether a mesh is worth cutting
// (its size, its triangle count) is the caller's call.
std::vector<MeshCluster> clusterTriangles(const MeshData& mesh, std::vector<std::uint32_t>& indices);

// How many stand-ins an object's mesh may be replaced through in one frame: a chain is short
// (near, far, farther), and one that names itself or loops ends here.
constexpr int MAX_LOD_STEPS = 4;

// What an object whose centre is `distance` from the camera draws instead of `mesh`: its lodMesh
// when the distance is beyond its lodDistance, then that mesh's own by the same rule, and so on
// for at most MAX_LOD_STEPS steps. `find(name)` gives a stand-in or nullptr (none: the chain stops
// at the mesh before). M is any mesh type with lodMesh and lodDistance (MeshData, the renderer's
// uploaded meshes).
template <class M, class Find>
const M* lodFor(const M* mesh, float distance, Find&& find) {
    for (int step = 0; step < MAX_LOD_STEPS && !mesh->lodMesh.empty() && distance > mesh->lodDistance;
         ++step) {
        const M* next = find(mesh->lodMesh);
        if (!next) break;
        mesh = next;
    }
    return mesh;
}

class Meshes {
  public:
    using Generator = std::function<bool(std::string_view name, MeshData& out)>;

    static Meshes& instance();

    void add(std::string name, MeshData mesh);
    // A generator is asked, in registration order, for a name that no mesh has; it returns false
    // for names it does not make. What it makes is kept under that name.
    void addGenerator(Generator g);
    // The mesh of that name, made by a generator if need be; nullptr (logged once) if none.
    const MeshData* find(std::string_view name);
    bool has(std::string_view name);
    void clear();

  private:
    std::unordered_map<std::string, std::unique_ptr<MeshData>> meshes_;
    std::vector<Generator> generators_;
    std::unordered_map<std::string, bool> missing_;
};

}  // namespace engine
