#pragma once
// Texture: a decoded image in memory, as the net layer hands it to the game. The renderer uploads
// it when it draws it; until then it is plain pixels.

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

struct Texture {
    enum class Wrap { Repeat, Clamp };

    int width = 0;   // pixels
    int height = 0;  // pixels
    // Rows top to bottom, 4 bytes (R, G, B, A) per pixel: width * height * 4 bytes.
    std::vector<std::uint8_t> rgba;
    Wrap wrap = Wrap::Repeat;
    // The file it was read from, so a renderer may load it itself; may be empty.
    std::string sourcePath;
};

}  // namespace engine
