#include "engine/render/Meshes.h"

#include <algorithm>

#include <spdlog/spdlog.h>
#include <glm/common.hpp>

namespace engine {

void MeshData::computeBounds() {
    if (vertices.empty()) {
        boundsMin = boundsMax = glm::vec3(0.0f);
        return;
    }
    boundsMin = boundsMax = vertices.front().position;
    for (const Vertex& v : vertices) {
        boundsMin = glm::min(boundsMin, v.position);
        boundsMax = glm::max(boundsMax, v.position);
    }
}

void MeshData::append(const MeshData& other) {
    const auto base = static_cast<std::uint32_t>(vertices.size());
    vertices.insert(vertices.end(), other.vertices.begin(), other.vertices.end());
    indices.reserve(indices.size() + other.indices.size());
    for (std::uint32_t i : other.indices) indices.push_back(base + i);
}

Meshes& Meshes::instance() {
    static Meshes m;
    return m;
}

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

bool Meshes::has(std::string_view name) {
    return find(name) != nullptr;
}

void Meshes::clear() {
    meshes_.clear();
    generators_.clear();
    missing_.clear();
}

}  // namespace engine
