// The capped PNG loader on any bytes: it decodes within its limits or refuses with a reason.

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/net/Png.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    engine::PngLimits limits;
    limits.maxWidth = 256;  // small caps keep each run quick; the checks are the same
    limits.maxHeight = 256;
    limits.maxFileBytes = 1u << 20;
    engine::Texture tex;
    std::string error;
    if (engine::decodePng(data, size, limits, tex, error)) {
        if (tex.width <= 0 || tex.height <= 0 || tex.width > 256 || tex.height > 256) __builtin_trap();
        if (tex.rgba.size() != static_cast<std::size_t>(tex.width) * static_cast<std::size_t>(tex.height) * 4)
            __builtin_trap();
    } else if (error.empty()) {
        __builtin_trap();
    }
    return 0;
}
