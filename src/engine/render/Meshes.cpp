/*
 * Prepares triangle meshes on the CPU and keeps them in a registry by name. The MeshData methods
 * measure, join and reorder geometry, and clusterTriangles() sorts triangles into grid cells
 * without changing the mesh. In the registry, find() looks among the stored meshes, then among
 * names known to be missing, then asks the generators, and stores what they make through add().
 * Nothing here takes a lock, so callers on several threads must arrange their own.
 */
#include "engine/render/Meshes.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <spdlog/spdlog.h>
#include <glm/common.hpp>
#include <glm/geometric.hpp>

namespace engine {

void MeshData::computeBounds() {
    if (vertices.empty()) {
        boundsMin = boundsMax = glm::vec3(0.0f);
        return;
    }
    // Starting from a real vertex rather than zero keeps the origin out of the box of a mesh that
    // lies away from it.
    boundsMin = boundsMax = vertices.front().position;
    for (const Vertex& v : vertices) {
        boundsMin = glm::min(boundsMin, v.position);
        boundsMax = glm::max(boundsMax, v.position);
    }
}

// Leaves the bounds as they were, so call computeBounds() afterwards unless the mesh goes through
// Meshes::add(). The other mesh must not be this one, as a vector cannot insert its own range.
void MeshData::append(const MeshData& other) {
    const auto base = static_cast<std::uint32_t>(vertices.size());
    vertices.insert(vertices.end(), other.vertices.begin(), other.vertices.end());
    indices.reserve(indices.size() + other.indices.size());
    for (std::uint32_t i : other.indices) indices.push_back(base + i);
}

void MeshData::sortTrianglesNearFirst(const glm::vec3& eye) {
    if (blended) return;
    struct Triangle {
        float distance;
        std::uint32_t a, b, c;
    };
    std::vector<Triangle> triangles;
    triangles.reserve(indices.size() / 3);
    for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
        const glm::vec3 centre = (vertices[indices[i]].position + vertices[indices[i + 1]].position +
                                  vertices[indices[i + 2]].position) /
                                 3.0f;
        const glm::vec3 d = centre - eye;
        // The squared distance sorts the same as the distance and saves a root.
        triangles.push_back({glm::dot(d, d), indices[i], indices[i + 1], indices[i + 2]});
    }
    std::stable_sort(triangles.begin(), triangles.end(),
                     [](const Triangle& x, const Triangle& y) { return x.distance < y.distance; });
    indices.clear();
    for (const Triangle& t : triangles) indices.insert(indices.end(), {t.a, t.b, t.c});
}

std::vector<MeshCluster> clusterTriangles(const MeshData& mesh, std::vector<std::uint32_t>& indices) {
    std::vector<MeshCluster> out;
    glm::vec3 lo(0.0f), hi(0.0f);
    if (!mesh.vertices.empty()) lo = hi = mesh.vertices.front().position;
    for (const Vertex& v : mesh.vertices) {
        lo = glm::min(lo, v.position);
        hi = glm::max(hi, v.position);
    }
    const glm::vec3 size = hi - lo;
    const float longest = std::max({size.x, size.y, size.z});
    const std::size_t triangles = mesh.indices.size() / 3;
    if (longest <= 0 || triangles < 2) return out;
    int cells[3];
    // Each axis gets cells in proportion to its length: a size of (100, 10, 50) gives 4, 1 and 2,
    // the middle one raised from 0 by the clamp.
    for (int a = 0; a < 3; ++a)
        cells[a] = std::clamp(static_cast<int>(std::lround(size[a] / longest * MAX_MESH_CLUSTERS_PER_AXIS)),
                              1, MAX_MESH_CLUSTERS_PER_AXIS);
    const auto total = static_cast<std::size_t>(cells[0] * cells[1] * cells[2]);
    if (total < 2) return out;
    std::vector<std::size_t> cellOf(triangles), start(total + 1, 0);
    for (std::size_t t = 0; t < triangles; ++t) {
        const glm::vec3 c =
            (mesh.vertices[mesh.indices[t * 3]].position + mesh.vertices[mesh.indices[t * 3 + 1]].position +
             mesh.vertices[mesh.indices[t * 3 + 2]].position) /
            3.0f;
        std::size_t cell = 0;
        for (int a = 0; a < 3; ++a) {
            const float u = size[a] > 0 ? (c[a] - lo[a]) / size[a] : 0.0f;
            // A centre on the upper bound has u = 1 and would land one past the last cell without
            // the clamp.
            const int i = std::clamp(static_cast<int>(u * static_cast<float>(cells[a])), 0, cells[a] - 1);
            cell = cell * static_cast<std::size_t>(cells[a]) + static_cast<std::size_t>(i);
        }
        cellOf[t] = cell;
        ++start[cell + 1];
    }
    // Running sums turn counts into first slots: cells holding 2, 0 and 3 triangles give start =
    // 0, 2, 2, 5, and the last entry is the total.
    for (std::size_t c = 1; c <= total; ++c) start[c] += start[c - 1];
    std::vector<std::size_t> next(start.begin(), start.end() - 1);
    std::vector<glm::vec3> cellLo(total, glm::vec3(std::numeric_limits<float>::max())),
        cellHi(total, glm::vec3(std::numeric_limits<float>::lowest()));
    // Overwrites the output while mesh.indices is still to be read, so the caller must not pass
    // the mesh's own list.
    indices.assign(triangles * 3, 0);
    for (std::size_t t = 0; t < triangles; ++t) {
        const std::size_t cell = cellOf[t], at = next[cell]++;
        for (std::size_t k = 0; k < 3; ++k) {
            const std::uint32_t v = mesh.indices[t * 3 + k];
            indices[at * 3 + k] = v;
            cellLo[cell] = glm::min(cellLo[cell], mesh.vertices[v].position);
            cellHi[cell] = glm::max(cellHi[cell], mesh.vertices[v].position);
        }
    }
    for (std::size_t c = 0; c < total; ++c) {
        if (start[c + 1] == start[c]) continue;
        MeshCluster k;
        k.first = static_cast<int>(start[c] * 3);
        k.count = static_cast<int>((start[c + 1] - start[c]) * 3);
        // The sphere surrounds the box of the cell's vertices, not the grid cell, because
        // triangles may reach beyond the cell that holds their centre.
        k.centre = (cellLo[c] + cellHi[c]) * 0.5f;
        k.radius = glm::length(cellHi[c] - cellLo[c]) * 0.5f;
        out.push_back(k);
    }
    return out;
}

Meshes& Meshes::instance() {
    static Meshes m;
    return m;
}

// Replacing a name destroys the old mesh and leaves pointers find() gave for it dangling. Adding
// other names does not, since each mesh has its own allocation.
void Meshes::add(std::string name, MeshData mesh) {
    mesh.computeBounds();
    missing_.erase(name);
    meshes_[std::move(name)] = std::make_unique<MeshData>(std::move(mesh));
}

void Meshes::addGenerator(Generator g) {
    generators_.push_back(std::move(g));
    missing_.clear();  // a new generator may make what was missing
}

const MeshData* Meshes::find(std::string_view name) {
    if (auto it = meshes_.find(std::string(name)); it != meshes_.end()) return it->second.get();
    if (missing_.count(std::string(name))) return nullptr;
    // A generator must not call addGenerator() or clear() from here, as that would change the list
    // being walked.
    for (const Generator& g : generators_) {
        MeshData made;
        if (g(name, made)) {
            add(std::string(name), std::move(made));
            return meshes_[std::string(name)].get();
        }
    }
    spdlog::warn("render: no mesh named '{}'; objects using it are not drawn", name);
    missing_[std::string(name)] = true;
    return nullptr;
}

// Costs as much as find(): it may build the mesh, or log and remember the name as missing.
bool Meshes::has(std::string_view name) {
    return find(name) != nullptr;
}

// Ends the life of the meshes find() handed out, and generators must be registered again.
void Meshes::clear() {
    meshes_.clear();
    generators_.clear();
    missing_.clear();
}

}  // namespace engine
