/*
 * Keeps one process-wide table of named pixel buffers, admitting only those whose byte count
 * matches their size.
 */
#include "engine/render/Textures.h"

#include <spdlog/spdlog.h>

namespace engine {

Textures& Textures::instance() {
    static Textures t;
    return t;
}

void Textures::add(std::string name, TextureData texture) {
    if (texture.width <= 0 || texture.height <= 0 ||
        texture.rgba.size() !=
            static_cast<std::size_t>(texture.width) * static_cast<std::size_t>(texture.height) * 4) {
        spdlog::warn("render: texture '{}' has no or mismatched pixels; not registered", name);
        return;
    }
    // A name already present is overwritten in place, so a pointer from find then sees the new
    // pixels; clear() invalidates it.
    textures_[std::move(name)] = std::move(texture);
}

const TextureData* Textures::find(std::string_view name) const {
    auto it = textures_.find(std::string(name));
    return it == textures_.end() ? nullptr : &it->second;
}

}  // namespace engine
