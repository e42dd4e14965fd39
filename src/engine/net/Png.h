#pragma once
// The capped PNG reader. Only PNG is accepted: the signature and the header's dimensions are
// checked before anything is decoded, so a hostile file costs at most its capped size to read.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "engine/net/Texture.h"

namespace engine {

struct PngLimits {
    std::uint64_t maxFileBytes = 8u << 20;  // bytes of the encoded file
    int maxWidth = 2048;                    // pixels
    int maxHeight = 2048;                   // pixels
};

// Decodes a PNG held in memory into out (RGBA). False, with a reason in error and out untouched,
// for anything that is not a PNG within the limits or does not decode.
bool decodePng(const std::uint8_t* data, std::size_t size, const PngLimits& limits, Texture& out,
               std::string& error);

// Reads and decodes a PNG file. A symbolic link, a non-regular file or a file over the size cap is
// refused before it is read. Safe on any thread.
bool loadPngFile(const std::filesystem::path& path, const PngLimits& limits, Texture& out,
                 std::string& error);

}  // namespace engine
