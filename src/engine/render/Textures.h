#pragma once
// Textures by name, as CPU pixels (RGBA, 8 bits a channel, rows bottom to top). Content registers
// its procedural textures at boot; the GL renderer uploads each the first time something uses it.

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace engine {

struct TextureData {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;  // width * height * 4
    bool repeat = true;              // wrap (road markings) or clamp (sprites)
};

class Textures {
  public:
    static Textures& instance();
    void add(std::string name, TextureData texture);
    // nullptr when no texture has that name.
    const TextureData* find(std::string_view name) const;
    void clear() { textures_.clear(); }

  private:
    std::unordered_map<std::string, TextureData> textures_;
};

}  // namespace engine
